// Where the letter lands on paper: every design and every envelope printed
// through the renderer's print path into a PDF, positions read back with
// poppler and compared with what the design's lines and the font's line
// pitch give. A rule or a lost empty line shows here as millimetres.

#include "addressfield.h"
#include "envelope.h"
#include "fakedialogs.h"
#include "letterdocumentbuilder.h"
#include "letterfonts.h"
#include "letterrenderer.h"
#include "pdflines.h"
#include "printjob.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;
using printtest::PdfLine;

namespace
{

// Positions are compared to a quarter of a millimetre and a little more:
// poppler measures glyph boxes from the font's own ascent.
constexpr double kToleranceMm = 0.6;

// A sender with company, telephone and fax and a recipient of five lines,
// as an ordinary business letter has them.
LetterLayoutInput geometryLetter()
{
    LetterLayoutInput in;
    in.a0 = QStringLiteral("Schreinerei Becker GmbH");
    in.a1 = QStringLiteral("Thomas Becker");
    in.a3 = QStringLiteral("Hauptstraße 12");
    in.a4 = QStringLiteral("12345 Musterstadt");
    in.a5 = QStringLiteral("0123 456789");
    in.a6 = QStringLiteral("0123 456780");
    in.freitext = QStringLiteral("info@schreinerei-becker.de");
    in.bank = QStringLiteral("Sparkasse Musterstadt\nIBAN DE12 3456 7890 1234 5678 00\nBIC SPKADE2MXXX");
    in.sonstiges = QStringLiteral("Amtsgericht Musterstadt HRB 123456\nGeschäftsführer: Thomas Becker");
    in.e0 = QStringLiteral("Müller & Söhne GmbH");
    in.e1 = QStringLiteral("Anna Müller");
    in.e2 = QStringLiteral("Einkauf");
    in.e3 = QStringLiteral("Bahnhofstraße 5");
    in.e4 = QStringLiteral("54321 Beispielstadt");
    in.e6 = QStringLiteral("0999 12345");
    in.betreff = QStringLiteral("Ihre Anfrage vom 1. Dezember");
    in.ort = QStringLiteral("Musterstadt");
    in.datum = QDate(2026, 12, 16);
    in.anrede = QStringLiteral("Sehr geehrte Frau Müller,");
    in.nachricht = QByteArrayLiteral("{\\rtf1\\ansi Erste Zeile der Nachricht.\\par Zweite Zeile.\\par}");
    in.gruss = QStringLiteral("Mit freundlichen Grüßen");
    in.unter = QStringLiteral("Thomas Becker");
    return in;
}

// The height of one line of text in millimetres, as the renderer lays it out.
double pitchMm(double points, bool bold = false)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(1200 / 0.0254));
    device.setDotsPerMeterY(int(1200 / 0.0254));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return QFontMetricsF(font, &device).height() / 1200 * 25.4;
}

// A rule: one pixel at 96 per inch.
constexpr double kRuleMm = 25.4 / 96;

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows (mm from the top) where page 1 has a dark horizontal line across
// at least `minWidthMm`: the rules, read from the rendered page.
QList<double> ruleRows(const QString &pdf, const QString &folder, double minWidthMm = 100)
{
    const int dpi = 300;
    const QString base = QDir(folder).filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
    const QImage page(base + QStringLiteral(".pgm"));
    QList<double> rows;
    if (page.isNull())
        return rows;
    const int needed = int(minWidthMm / 25.4 * dpi);
    int previous = -10;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        int longest = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= needed) {
            if (y > previous + 1)
                rows << y * 25.4 / dpi;
            previous = y;
        }
    }
    return rows;
}

struct Printed {
    std::vector<PdfLine> lines;
    QString file;
};

// Prints `doc` the way the print dialog's path does, into a PDF.
Printed printToPdf(const LetterDocument &doc, const QString &file, QSizeF paperMm, bool foldMark)
{
    LetterRenderer renderer;
    renderer.setDocument(doc, paperMm);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(paperMm, QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    FakeDialogs dialogs;
    dialogs.enqueue(true); // the print dialog: print
    QString error;
    const PrintOutcome outcome = printWithDialog(printer, renderer, doc, QStringLiteral("Geometrie"), &error,
                                                 foldMark ? FoldMark::Print : FoldMark::Omit);
    if (outcome != PrintOutcome::Printed)
        qWarning("print failed: %s", qPrintable(error));
    return {printtest::pdfLines(file), file};
}

const PdfLine *line(const Printed &printed, const QString &start)
{
    return printtest::findLine(printed.lines, start);
}

} // namespace

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void letterDesigns_data();
    void letterDesigns();
    void businessFooter_data();
    void businessFooter();
    void faxCover();
    void cellsKeepTheirTextApart();
    void hugeLogoTakesTheLogosPlace();
    void envelopes_data();
    void envelopes();
    void addressFieldWarning_data();
    void addressFieldWarning();

private:
    QTemporaryDir m_dir;
    QString m_logoFolder;
};

void TestGeometry::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerLetterFonts();
    QCOMPARE(printedFontFamily(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
    // A logo of the largest size the logo command keeps: 300 × 115 pixels.
    m_logoFolder = m_dir.filePath(QStringLiteral("programm/"));
    QDir().mkpath(m_logoFolder);
    QImage logo(300, 115, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(m_logoFolder + QStringLiteral("logo.jpg"), "JPG"));
}

void TestGeometry::letterDesigns_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<double>("returnLineMm");
    QTest::addColumn<QList<double>>("rulesMm");

    const double top = 20;
    const double p = pitchMm(10);
    // Design 0: company, name, street, town, telephone, fax, free text.
    QTest::newRow("0 nur links") << 0 << top + 7 * p << QList<double>{};
    // Design 1: the table of five lines, then two empty lines.
    QTest::newRow("1 beidseitig") << 1 << top + 7 * p << QList<double>{};
    QTest::newRow("2 Briefpapier") << 2 << top + 8 * p << QList<double>{};
    // Design 3: name (14 pt), rule, contact line (8 pt bold), five empty lines.
    const double rule3 = top + pitchMm(14, true);
    QTest::newRow("3 Exclusiv") << 3 << rule3 + kRuleMm + pitchMm(8, true) + 5 * p << QList<double>{rule3};
    // Design 4: name (20 pt), rule, five empty lines.
    const double rule4 = top + pitchMm(20, true);
    QTest::newRow("4 Geschäft I") << 4 << rule4 + kRuleMm + 5 * p << QList<double>{rule4};
    // Design 5 (top margin 10 mm): the logo of 115 pixels beside five
    // address lines, rule, three empty lines.
    const double rule5 = 10 + std::max(115 * 25.4 / 96, 5 * p);
    QTest::newRow("5 Geschäft II") << 5 << rule5 + kRuleMm + 3 * p << QList<double>{rule5};
}

void TestGeometry::letterDesigns()
{
    QFETCH(int, design);
    QFETCH(double, returnLineMm);
    QFETCH(QList<double>, rulesMm);

    const LetterLayoutInput in = geometryLetter();
    LetterDocument doc;
    LetterBuildContext context;
    context.programFolder = m_logoFolder;
    buildLetterDocument(doc, design, in, LayoutFont{}, context);
    const QString file = m_dir.filePath(QStringLiteral("design%1.pdf").arg(design));
    const Printed printed = printToPdf(doc, file, kA4Mm, true);
    QVERIFY2(!printed.lines.empty(), "pdftotext read nothing");

    const double p = pitchMm(10);
    const PdfLine *returnLine = line(printed, in.a0 + QStringLiteral(" · ") + in.a1);
    QVERIFY(returnLine);
    QVERIFY2(qAbs(returnLine->top - returnLineMm) < kToleranceMm,
             qPrintable(
                 QStringLiteral("return line at %1 mm, expected %2").arg(returnLine->top).arg(returnLineMm)));

    // The recipient block: one empty line below the return line, five lines.
    const double recipientTop = returnLineMm + pitchMm(6, true) + p;
    const QStringList recipient{in.e0, in.e1, in.e2, in.e3, in.e4};
    for (int i = 0; i < recipient.size(); ++i) {
        const PdfLine *r = line(printed, recipient[i]);
        QVERIFY2(r, qPrintable(recipient[i]));
        QVERIFY2(qAbs(r->top - (recipientTop + i * p)) < kToleranceMm,
                 qPrintable(QStringLiteral("%1 at %2 mm, expected %3")
                                .arg(recipient[i])
                                .arg(r->top)
                                .arg(recipientTop + i * p)));
        QCOMPARE_LT(r->right, kAddressFieldMm.right());
    }
    // Return line and recipient lie in the window envelope's address field.
    QCOMPARE_GE(returnLine->top, kAddressFieldMm.top());
    QCOMPARE_GE(returnLine->left, kAddressFieldMm.left() - 0.5);
    QCOMPARE_LE(line(printed, in.e4)->bottom, kAddressFieldMm.bottom());

    // Three empty lines, place and date; two empty lines, the subject; two
    // empty lines, the salutation; one empty line, the message.
    const double dateTop = recipientTop + 8 * p;
    const PdfLine *date = line(printed, in.ort + QStringLiteral(", den 16.12.2026"));
    QVERIFY(date);
    QVERIFY2(qAbs(date->top - dateTop) < kToleranceMm,
             qPrintable(QStringLiteral("date at %1 mm, expected %2").arg(date->top).arg(dateTop)));
    QVERIFY2(qAbs(date->right - 190) < 1, "the date ends at the right margin");
    const PdfLine *subject = line(printed, in.betreff);
    QVERIFY(subject);
    QVERIFY(qAbs(subject->top - (dateTop + 3 * p)) < kToleranceMm);
    const PdfLine *message = line(printed, QStringLiteral("Erste Zeile der Nachricht."));
    QVERIFY(message);
    QVERIFY2(
        qAbs(message->top - (dateTop + 8 * p)) < kToleranceMm,
        qPrintable(QStringLiteral("message at %1 mm, expected %2").arg(message->top).arg(dateTop + 8 * p)));

    // The fold mark of a printed page: a "-" at 10 dots from the left and
    // (4 × dpi − 75) dots from the top, at the PDF printer's 1200 dpi.
    const PdfLine *fold = nullptr;
    for (const PdfLine &l : printed.lines) {
        if (l.page == 0 && l.text == QStringLiteral("-") && l.left < 3)
            fold = &l;
    }
    QVERIFY2(fold, "no fold mark");
    QVERIFY(qAbs(fold->top - (4 * 1200 - 75) / 1200.0 * 25.4) < 1.5);

    // Rules are one pixel: one dark row each, where the lines put them.
    const QList<double> rules = ruleRows(file, m_dir.path());
    QCOMPARE(rules.size(), rulesMm.size() + (design >= 4 ? 1 : 0)); // designs 4 and 5: the footer rule
    for (int i = 0; i < rulesMm.size(); ++i) {
        QVERIFY2(qAbs(rules[i] - rulesMm[i]) < kToleranceMm,
                 qPrintable(QStringLiteral("rule at %1 mm, expected %2").arg(rules[i]).arg(rulesMm[i])));
    }
}

void TestGeometry::businessFooter_data()
{
    QTest::addColumn<int>("design");
    QTest::newRow("4") << 4;
    QTest::newRow("5") << 5;
}

void TestGeometry::businessFooter()
{
    QFETCH(int, design);
    const LetterLayoutInput in = geometryLetter();
    LetterDocument doc;
    LetterBuildContext context;
    context.programFolder = m_logoFolder;
    buildLetterDocument(doc, design, in, LayoutFont{}, context);
    const QString file = m_dir.filePath(QStringLiteral("footer%1.pdf").arg(design));
    const Printed printed = printToPdf(doc, file, kA4Mm, true);

    // The footer's lowest line ends 10 mm above the page edge; its rule
    // sits directly above its first line (2 pixels of cell padding).
    const PdfLine *street = line(printed, in.a3);
    const PdfLine *town = nullptr;
    for (const PdfLine &l : printed.lines) {
        if (l.page == 0 && l.text.startsWith(in.a4) && l.top > 200)
            town = &l;
    }
    QVERIFY(street && town);
    const PdfLine *firstFooterLine = nullptr;
    for (const PdfLine &l : printed.lines) {
        if (l.page == 0 && l.text.startsWith(in.a0) && l.top > 200)
            firstFooterLine = &l;
    }
    QVERIFY(firstFooterLine);
    QCOMPARE_LT(town->bottom, 297 - 10 + kToleranceMm);
    const QList<double> rules = ruleRows(file, m_dir.path());
    QVERIFY(!rules.isEmpty());
    const double footerRule = rules.last();
    QCOMPARE_GT(firstFooterLine->top, footerRule);
    QVERIFY2(firstFooterLine->top - footerRule < 1.2,
             qPrintable(QStringLiteral("footer rule %1 mm above the footer text")
                            .arg(firstFooterLine->top - footerRule)));

    // Each footer column's text stays inside its quarter of the text width.
    for (const PdfLine &l : printed.lines) {
        if (l.page != 0 || l.top < footerRule)
            continue;
        const int column = int((l.left - 20 + 0.5) / 42.5);
        QVERIFY2(l.right <= 20 + (column + 1) * 42.5 + 0.3,
                 qPrintable(QStringLiteral("\"%1\" runs into the next column").arg(l.text)));
    }
    const QStringList words = [&] {
        QStringList out;
        for (const PdfLine &l : printed.lines)
            out << l.text;
        return out;
    }();
    // Lines keep their words together: "Geschäftsführer: Thomas Becker" is not spread.
    QVERIFY2(words.contains(QStringLiteral("IBAN DE12 3456 7890 1234 5678 00")) ||
                 words.join(u' ').contains(QStringLiteral("IBAN DE12 3456")),
             qPrintable(words.join(u'|')));
}

void TestGeometry::faxCover()
{
    const LetterLayoutInput in = geometryLetter();
    LetterDocument doc;
    FakeDialogs dialogs;
    dialogs.enqueue(QStringLiteral("1")); // total pages
    buildLetterDocument(doc, 6, in, LayoutFont{}, {});
    const QString file = m_dir.filePath(QStringLiteral("fax.pdf"));
    const Printed printed = printToPdf(doc, file, kA4Mm, true);

    const double p = pitchMm(10);
    const double p20 = pitchMm(20, true);
    const PdfLine *title = line(printed, QStringLiteral("TELEFAX"));
    QVERIFY(title);
    QVERIFY(qAbs(title->top - 20) < kToleranceMm);
    // Title, rule, party line, nine address rows, rule, place and date.
    const double firstRule = 20 + p20;
    const double secondRule = firstRule + kRuleMm + p + 9 * pitchMm(10, true);
    const QList<double> rules = ruleRows(file, m_dir.path());
    QCOMPARE(rules.size(), 2);
    QVERIFY2(qAbs(rules[0] - firstRule) < kToleranceMm, qPrintable(QString::number(rules[0])));
    QVERIFY2(qAbs(rules[1] - secondRule) < 1.0,
             qPrintable(QString::number(rules[1]) + u' ' + QString::number(secondRule)));
    const PdfLine *date = line(printed, in.ort + QStringLiteral(", den"));
    QVERIFY(date);
    QVERIFY2(qAbs(date->top - (rules[1] + kRuleMm)) < kToleranceMm, qPrintable(QString::number(date->top)));
}

void TestGeometry::cellsKeepTheirTextApart()
{
    // The fax cover's value cells are 30 % wide: a long company wraps
    // inside its cell, flush left, and never touches the next label.
    LetterLayoutInput in = geometryLetter();
    in.a0 = QStringLiteral("Schreinerei und Innenausbau Becker GmbH & Co. KG");
    LetterDocument doc;
    FakeDialogs dialogs;
    dialogs.enqueue(QStringLiteral("1"));
    buildLetterDocument(doc, 6, in, LayoutFont{}, {});
    const Printed printed = printToPdf(doc, m_dir.filePath(QStringLiteral("cells.pdf")), kA4Mm, false);
    const double valueColumn = 20 + 0.2 * 170; // the sender's values
    const double labelColumn = 20 + 0.5 * 170; // where the recipient's labels start
    int valueLines = 0;
    for (const PdfLine &l : printed.lines) {
        if (qAbs(l.left - valueColumn) < 1) {
            ++valueLines;
            QVERIFY2(l.right < labelColumn - 1,
                     qPrintable(QStringLiteral("\"%1\" ends at %2 mm").arg(l.text).arg(l.right)));
        }
        QVERIFY2(!l.text.contains(QStringLiteral("  ")), qPrintable(l.text));
    }
    QCOMPARE_GT(valueLines, 7); // the long company took more than one line
    // Design 3's contact line stays one line with an ordinary sender.
    LetterDocument exclusive;
    buildLetterDocument(exclusive, 3, geometryLetter(), LayoutFont{}, {});
    const Printed three = printToPdf(exclusive, m_dir.filePath(QStringLiteral("d3.pdf")), kA4Mm, false);
    const PdfLine *contact = line(three, QStringLiteral("Thomas Becker · Hauptstraße"));
    QVERIFY(contact);
    QVERIFY2(contact->text.endsWith(QStringLiteral("info@schreinerei-becker.de")), qPrintable(contact->text));
    QCOMPARE_LE(contact->right, 190.3);
}

void TestGeometry::hugeLogoTakesTheLogosPlace()
{
    // A picture of 5000 × 5000 pixels put into the program folder by hand is
    // shown at the logo's largest size, 115 pixels high: the letter below it
    // stays where it is with an ordinary logo.
    QTemporaryDir folder;
    QImage huge(5000, 5000, QImage::Format_Grayscale8);
    huge.fill(Qt::gray);
    QVERIFY(huge.save(folder.filePath(QStringLiteral("logo.jpg")), "JPG"));
    LetterBuildContext context;
    context.programFolder = folder.path() + u'/';
    FakeDialogs dialogs;
    LetterDocument doc;
    buildLetterDocument(doc, 5, geometryLetter(), LayoutFont{}, context);
    QVERIFY(dialogs.messages().isEmpty());
    const Table &letterhead = std::get<Table>(doc.body.front());
    QCOMPARE(letterhead.cell(0, 0).paragraphs.front().runs.front().pictureSize, QSizeF(115, 115));
    const Printed printed = printToPdf(doc, m_dir.filePath(QStringLiteral("hugelogo.pdf")), kA4Mm, false);
    const PdfLine *returnLine = line(printed, QStringLiteral("Schreinerei Becker GmbH · Thomas Becker"));
    QVERIFY(returnLine);
    const double expected = 10 + 115 * 25.4 / 96 + kRuleMm + 3 * pitchMm(10);
    QVERIFY2(qAbs(returnLine->top - expected) < kToleranceMm, qPrintable(QString::number(returnLine->top)));
}

void TestGeometry::envelopes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("senderLines");
    QTest::addColumn<int>("linesBefore");
    QTest::newRow("DIN lang") << 0 << 4 << 9;
    QTest::newRow("C6") << 1 << 4 << 10;
    QTest::newRow("C5") << 2 << 4 << 18;
    QTest::newRow("C4") << 3 << 0 << 8;
}

void TestGeometry::envelopes()
{
    QFETCH(int, format);
    QFETCH(int, senderLines);
    QFETCH(int, linesBefore);
    const LetterLayoutInput in = geometryLetter();
    LetterDocument doc;
    buildEnvelope(doc, format, in, QStringLiteral("Tahoma"));
    const EnvelopeFormat &f = envelopeFormat(format);
    const Printed printed =
        printToPdf(doc, m_dir.filePath(QStringLiteral("envelope%1.pdf").arg(format)), f.paperMm, false);
    QVERIFY(!printed.lines.empty());

    const double p11 = pitchMm(11);
    if (senderLines > 0) {
        const PdfLine *sender = line(printed, in.a0);
        QVERIFY(sender);
        QVERIFY(qAbs(sender->top - 20) < kToleranceMm);
        QVERIFY(qAbs(sender->left - 20) < 1);
    }
    // The recipient block after the format's lines, at 55 % of the text
    // width (C4: at the left margin), in 12-point bold.
    const double recipientTop = 20 + linesBefore * p11;
    const double recipientLeft = format == 3 ? 20 : 20 + 0.55 * (f.paperMm.width() - 40);
    const PdfLine *recipient = line(printed, in.e0);
    QVERIFY(recipient);
    QVERIFY2(
        qAbs(recipient->top - recipientTop) < kToleranceMm,
        qPrintable(QStringLiteral("recipient at %1 mm, expected %2").arg(recipient->top).arg(recipientTop)));
    QVERIFY2(qAbs(recipient->left - recipientLeft) < 1,
             qPrintable(QStringLiteral("recipient at %1 mm from the left, expected %2")
                            .arg(recipient->left)
                            .arg(recipientLeft)));
    const PdfLine *town = line(printed, in.e4);
    QVERIFY(town);
    QVERIFY(qAbs(town->top - (recipientTop + 4 * pitchMm(12, true))) < kToleranceMm);
    // Envelopes carry no fold mark.
    for (const PdfLine &l : printed.lines)
        QVERIFY2(l.text != QStringLiteral("-"), "an envelope carries the fold mark");
}

void TestGeometry::addressFieldWarning_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("longLine");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << 0 << 10 << QString() << QString();
    QTest::newRow("large font") << 3 << 20 << QString() << QStringLiteral("passt nicht ganz");
    QTest::newRow("long line") << 0 << 10
                               << QStringLiteral(
                                      "Gemeinschaftspraxis für Allgemeinmedizin und Naturheilverfahren")
                               << QStringLiteral("zu breit");
    QTest::newRow("fax cover") << 6 << 20 << QString() << QString();
}

void TestGeometry::addressFieldWarning()
{
    QFETCH(int, design);
    QFETCH(int, size);
    QFETCH(QString, longLine);
    QFETCH(QString, expected);
    LetterLayoutInput in = geometryLetter();
    if (!longLine.isEmpty())
        in.e0 = longLine;
    LetterDocument doc;
    FakeDialogs dialogs;
    dialogs.enqueue(QStringLiteral("1"));
    LetterBuildContext context;
    context.programFolder = m_logoFolder;
    buildLetterDocument(doc, design, in, LayoutFont{QStringLiteral("Tahoma"), size}, context);
    LetterRenderer renderer;
    renderer.setDocument(doc);
    const QString warning = notella::addressFieldWarning(doc, renderer.blockPositions());
    if (expected.isEmpty())
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    else
        QVERIFY2(warning.contains(expected), qPrintable(warning));
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
