// Envelope documents, the envelope window, its printer paper and a real print.

#include "clock.h"
#include "cupspdf.h"
#include "envelope.h"
#include "envelopewindow.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "qtprinters.h"

#include <QDir>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace notella;
using printtest::fixtureLetter;
using printtest::lines;

namespace
{

// Gives the recipient lines of an envelope whose last body block is the address table. The body
// must not be empty, and std::get throws if the last block is a plain paragraph, as it is for
// format 3. Column 1 holds the recipient; column 0 is a spacer.
QStringList tableLines(const LetterDocument &doc)
{
    QStringList out;
    const Table &t = std::get<Table>(doc.body.back());
    for (const Paragraph &p : t.cell(0, 1).paragraphs)
        out << p.text();
    return out;
}

} // namespace

class TestEnvelopes : public QObject
{
    Q_OBJECT

private slots:
    void formats();
    void dinLang_senderAndRecipient();
    void recipientNameLine_data();
    void recipientNameLine();
    void c4_recipientOnly();
    void fontChoiceKeepsSizes();
    void window_showsFormat0AndRebuilds();
    void window_paperFailureIsReported();
    void window_printsThroughCups();
};

// The number is both the row in the window's list and the argument of buildEnvelope(), so the
// order of the formats is fixed here.
void TestEnvelopes::formats()
{
    QCOMPARE(envelopeFormat(0).listEntry, QStringLiteral("Briefumschlag normal [DIN lang]"));
    QCOMPARE(envelopeFormat(1).listEntry, QStringLiteral("Briefumschlag klein [DIN C6]"));
    QCOMPARE(envelopeFormat(2).listEntry, QStringLiteral("Briefumschlag mittel [DIN C5]"));
    QCOMPARE(envelopeFormat(3).listEntry, QStringLiteral("Briefumschlag groß [DIN C4]"));
    // C4 is used upright; the C5 format lies on its side.
    QCOMPARE(envelopeFormat(3).orientation, QPageLayout::Portrait);
    QCOMPARE(envelopeFormat(2).orientation, QPageLayout::Landscape);
    // The Qt page sizes are the DIN ones.
    QCOMPARE(QPageSize(envelopeFormat(0).pageSize).size(QPageSize::Millimeter), QSizeF(110, 220));
    QCOMPARE(QPageSize(envelopeFormat(1).pageSize).size(QPageSize::Millimeter), QSizeF(114, 162));
    QCOMPARE(QPageSize(envelopeFormat(2).pageSize).size(QPageSize::Millimeter), QSizeF(162, 229));
    QCOMPARE(QPageSize(envelopeFormat(3).pageSize).size(QPageSize::Millimeter), QSizeF(229, 324));
}

void TestEnvelopes::dinLang_senderAndRecipient()
{
    LetterLayoutInput in = fixtureLetter();
    in.a2 = QStringLiteral("Postfach 7");
    LetterDocument doc;
    buildEnvelope(doc, 0, in, QStringLiteral("Tahoma"));
    // lines() yields one entry per body block and puts "[Tabelle]" for a table, so an index in
    // this list is the vertical position on the envelope.
    const QStringList l = lines(doc.body);
    // Five sender lines, four empty ones, then the recipient table in line 10.
    QCOMPARE(l,
             (QStringList{in.a0, in.a1, in.a2, in.a3, in.a4, {}, {}, {}, {}, QStringLiteral("[Tabelle]")}));
    const Table &t = std::get<Table>(doc.body.back());
    // The empty first column takes 55 percent of the width and so pushes the recipient to the
    // right.
    QCOMPARE(t.columnPercent.front(), 55.0);
    QVERIFY(t.cell(0, 0).paragraphs.empty());
    // Four lines for five recipient fields: e2 of the fixture leaves no blank line between name
    // and street.
    QCOMPARE(tableLines(doc), (QStringList{in.e0, in.e1, in.e3, in.e4}));
    QCOMPARE(t.cell(0, 1).paragraphs[0].runs[0].textStyle, int(TextStyles::Bold));
    QCOMPARE(doc.page.marginsMm, QMarginsF(20, 20, 20, 10));

    // Without any sender line the recipient block stays where it was.
    in.a0 = in.a1 = in.a2 = in.a3 = in.a4 = QString();
    // The same document is filled again, so buildEnvelope() has to replace the old body. Index 9
    // is once more five sender lines plus four empty ones, though all nine are now blank.
    buildEnvelope(doc, 0, in, QStringLiteral("Tahoma"));
    QCOMPARE(lines(doc.body).indexOf(QStringLiteral("[Tabelle]")), 9);
    buildEnvelope(doc, 2, in, QStringLiteral("Tahoma"));
    // On C5 the table comes after 18 blocks. If the DIN lang body were still there, the search
    // would stop at its table, at index 9.
    QCOMPARE(lines(doc.body).indexOf(QStringLiteral("[Tabelle]")), 18);
}

// The form of address shares a line with the name. Without a name the whole line goes, so "Herrn"
// never stands alone; without a form of address no leading space is left.
void TestEnvelopes::recipientNameLine_data()
{
    QTest::addColumn<QString>("anredeempf");
    QTest::addColumn<QString>("e1");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("form of address and name")
        << "Herrn"
        << "Max Muster" << QStringList{"Beispiel AG", "Herrn Max Muster", "Nebenweg 2", "54321 Beispielort"};
    QTest::newRow("form of address without name")
        << "Herrn"
        << "" << QStringList{"Beispiel AG", "Nebenweg 2", "54321 Beispielort"};
    QTest::newRow("name only") << ""
                               << "Max Muster"
                               << QStringList{"Beispiel AG", "Max Muster", "Nebenweg 2", "54321 Beispielort"};
}

void TestEnvelopes::recipientNameLine()
{
    QFETCH(QString, anredeempf);
    QFETCH(QString, e1);
    QFETCH(QStringList, expected);
    LetterLayoutInput in = fixtureLetter();
    in.anredeempf = anredeempf;
    in.e1 = e1;
    LetterDocument doc;
    buildEnvelope(doc, 1, in, QStringLiteral("Arial"));
    QCOMPARE(tableLines(doc), expected);
    // One block lower than on DIN lang, and the same in each data row, since the name line changes
    // only the inside of the table.
    QCOMPARE(lines(doc.body).indexOf(QStringLiteral("[Tabelle]")), 10);
}

// C4 has neither sender nor table: eight empty paragraphs move the recipient down, and its four
// lines are ordinary paragraphs at index 8 to 11.
void TestEnvelopes::c4_recipientOnly()
{
    const LetterLayoutInput in = fixtureLetter();
    LetterDocument doc;
    buildEnvelope(doc, 3, in, QStringLiteral("Tahoma"));
    QCOMPARE(lines(doc.body), (QStringList{{}, {}, {}, {}, {}, {}, {}, {}, in.e0, in.e1, in.e3, in.e4}));
    // Starts at the first recipient line, as the eight before it are only spacing.
    for (size_t i = 8; i < doc.body.size(); ++i)
        QCOMPARE(std::get<Paragraph>(doc.body[i]).runs[0].textStyle, int(TextStyles::Bold));
}

// The chosen font replaces the name in every text style, while the sizes of 11 and 12 points and
// the bold attribute stay.
void TestEnvelopes::fontChoiceKeepsSizes()
{
    LetterDocument doc;
    buildEnvelope(doc, 0, fixtureLetter(), QStringLiteral("Times New Roman"));
    for (const TextStyle &s : doc.textStyles)
        QCOMPARE(s.fontName, QStringLiteral("Times New Roman"));
    QCOMPARE(doc.textStyles[0].size, 11.0);
    QCOMPARE(doc.textStyles[1].size, 12.0);
    QVERIFY(doc.textStyles[1].bold);
}

// Follows the window through show, a change of format and a change of font, and counts how often
// it asks for the letter's data.
void TestEnvelopes::window_showsFormat0AndRebuilds()
{
    FakeDialogs fake;
    QPrinter printer; // no queue behind it: every rebuild reports the paper
    printer.setOutputFormat(QPrinter::PdfFormat);
    EnvelopeWindow w;
    LetterLayoutInput in = fixtureLetter();
    in.anredeempf = QStringLiteral("Frau");
    int reads = 0;
    // The window gets a function and not a copy of the data, so each rebuild sees the current
    // letter; the counter shows when it is called.
    w.setEnvironment({[&] {
                          ++reads;
                          return in;
                      },
                      &printer});
    // Format and font are both changed before the window is shown: showing it resets the format to
    // row 0 but keeps the font.
    w.designList()->setCurrentRow(2);
    w.fontButton(3)->setChecked(true);
    // Selecting the format and font above may already have read the data, so the count starts anew
    // just before show().
    reads = 0;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.designList()->currentRow(), 0);
    // The prefix ends in a space, ready to be put straight before the name.
    QCOMPARE(w.namePrefix(), QStringLiteral("Frau "));
    QCOMPARE(reads, 1);
    // The font choice stays as it was left.
    QCOMPARE(w.document().textStyles[0].fontName, QStringLiteral("Times New Roman"));
    QCOMPARE(lines(w.document().body).indexOf(QStringLiteral("[Tabelle]")), 9);
    QCOMPARE(w.renderer().pageCount(), 1);
    // The 110 × 220 sheet turned to landscape.
    QCOMPARE(w.renderer().paperSizeMm(), QSizeF(220, 110));

    w.designList()->setCurrentRow(3);
    QCOMPARE(w.renderer().paperSizeMm(), QSizeF(229, 324));
    QVERIFY(lines(w.document().body).indexOf(QStringLiteral("[Tabelle]")) < 0);
    w.fontButton(4)->setChecked(true);
    QCOMPARE(w.document().textStyles[1].fontName, QStringLiteral("Calibri"));
    // One read for show(), one for the new format and one for the new font; each change rebuilds
    // exactly once.
    QCOMPARE(reads, 3);
    QCOMPARE(w.fontButton(0)->text(), QStringLiteral("Tahoma (Standard)"));
    QCOMPARE(w.printButton()->toolTip(),
             QStringLiteral("Druckt das Dokument mit den gewünschten Parametern."));
    w.close();
}

void TestEnvelopes::window_paperFailureIsReported()
{
    FakeDialogs fake;
    // Declared before the window, which is handed its address, so it is still alive when the
    // window is destroyed.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    EnvelopeWindow w;
    w.setEnvironment({[] { return fixtureLetter(); }, &printer});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Comparing the whole list also makes sure that the failure is reported once and not several
    // times while the window opens.
    QCOMPARE(fake.messageTexts(),
             QStringList{QStringLiteral(
                 "Fehler beim Setzen der Druckereinstellungen - bitte nehmen Sie die Einstellungen "
                 "unter \"Drucker einstellen\" selbst vor!")});
    // The envelope is laid out all the same.
    QCOMPARE(w.renderer().pageCount(), 1);
    w.close();
}

// Sends a real job to a CUPS queue and checks the printer settings, the job name and the resulting
// PDF. Without the environment variable for the queue the test is skipped.
void TestEnvelopes::window_printsThroughCups()
{
    const QString queue = qEnvironmentVariable("NOTELLA_TEST_PRINTER");
    if (queue.isEmpty())
        QSKIP("NOTELLA_TEST_PRINTER is not set: the test command starts CUPS with a cups-pdf queue");
    // The variable may contain a literal $HOME that no shell has expanded, so it is replaced here.
    const QString out =
        QDir(qEnvironmentVariable("NOTELLA_TEST_PDF_OUT").replace(QStringLiteral("$HOME"), QDir::homePath()))
            .absolutePath();
    QDir().mkpath(out);
    // The date becomes part of the job name, so it is fixed: 4 March 2021 gives the 04032021
    // looked for below.
    Clock::setFixed(QDateTime(QDate(2021, 3, 4), QTime(9, 0)));
    // The queue's own paper comes from CUPS.
    QtPrinters cups;
    setPlatformPrinters(&cups);
    // Declared after cups, so on every way out, a failed check included, the global pointer is
    // reset before the object it points to is destroyed.
    const auto platformPrinters = qScopeGuard([] { setPlatformPrinters(nullptr); });

    FakeDialogs fake;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(queue);
    LetterLayoutInput in = fixtureLetter();
    in.e1 = QStringLiteral("Dr. Umschlag Test");
    EnvelopeWindow w;
    w.setEnvironment({[&] { return in; }, &printer});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With a real queue the paper can be set, so the message that window_paperFailureIsReported()
    // expects must not appear.
    QVERIFY2(fake.messages().isEmpty(), qPrintable(fake.messageTexts().join(u'\n')));
    w.designList()->setCurrentRow(2);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::EnvelopeC5);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // A file left by an earlier run must not pass for this job's.
    for (const QString &old :
         QDir(out).entryList({QStringLiteral("*DrUmschlagTest_04032021*.pdf")}, QDir::Files))
        QFile::remove(QDir(out).filePath(old));
    // The answer has to be queued before the click, because the dialog is answered while click()
    // is still running.
    fake.enqueue(true);
    w.printButton()->click();
    QVERIFY(!w.isVisible()); // a confirmed print closes the window
    // Built from company, name and date. Spaces and the full stop are dropped, so "Dr. Umschlag
    // Test" becomes DrUmschlagTest, and the file patterns use that form.
    QCOMPARE(printer.docName(), QStringLiteral("Schreiben_BeispielAG_DrUmschlagTest_04032021"));
    // Closing puts the printer back on A4 portrait for the letters.
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);

    // cups-pdf names the file after the job title.
    const QString pdf = testenv::awaitPrintedPdf(out, QStringLiteral("*DrUmschlagTest_04032021*.pdf"));
    QVERIFY2(!pdf.isEmpty(), "cups-pdf wrote no complete file");
    // cups-pdf re-encodes the fonts, so only the page is checked: one C5 envelope.
    const QString info = testenv::pdfInfo(pdf);
    // The line break in the pattern belongs to the check: without it, 10 or 12 pages would match
    // as well.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // C5, 162 × 229 mm; the queue's PDF keeps the sheet upright and turns the content.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+(459 x 649|649 x 459) pts"))),
             qPrintable(info));
    QFile::remove(pdf);
}

QTEST_MAIN(TestEnvelopes)
#include "tst_envelopes.moc"
