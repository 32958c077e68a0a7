// The letter leaving the program: pagination and painting, the PDF writer
// (read back with poppler and qpdf), printing to a PDF printer and the RTF
// export read back by the program's own reader.

#include "cupspdf.h"
#include "fixture.h"
#include "letterdocumentbuilder.h"
#include "letterrenderer.h"
#include "letterrtf.h"
#include "pdflines.h"
#include "pdfwriter.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textimages.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

using namespace notella;
using printtest::fixtureLetter;
using printtest::longMessage;

namespace
{
// Returns what the tool wrote to standard output, read as UTF-8. A failure comes back as a string
// such as "<pdfinfo failed: ...>" instead of stopping the test, so the caller's next content check
// fails and prints the reason. A check that something is absent therefore needs a positive check
// on the same text beside it.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The wait is limited to one minute and also returns false when the program could not be
    // started, so a missing tool ends up in the same error string as a non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds the fixture letter in one of the designs. With messageLines at 0 the fixture's own
// message stays; a positive count replaces it with that many numbered paragraphs, which is how the
// tests control the number of pages.
LetterDocument letter(int design, int messageLines, const LayoutFont &font = {})
{
    LetterLayoutInput in = fixtureLetter();
    if (messageLines > 0)
        in.nachricht = longMessage(messageLines);
    LetterDocument doc;
    buildLetterDocument(doc, design, in, font);
    return doc;
}

// A message as the extended editor leaves it: a table of fixed width with
// fixed columns and a table nested in a cell, a full-width table whose first
// row is one merged cell with only a bottom line, a bulleted list and a
// picture; all in a font the layout font must override.
QByteArray richMessage()
{
    // The text is set in Courier New 14 throughout, so that any of it surviving in the printed
    // letter or the export shows up as a wrong font.
    QTextDocument message;
    QTextCharFormat courier;
    courier.setFontFamilies({QStringLiteral("Courier New")});
    courier.setFontPointSize(14);
    QTextCursor c(&message);
    c.setBlockCharFormat(courier);
    c.insertText(QStringLiteral("Vorher"), courier);
    // Takes the cursor by reference because insertTable() moves it into the first cell of the new
    // table. Callers therefore fetch a fresh cursor from the table before they write behind it.
    auto table = [&](QTextCursor &at, int rows, int columns) {
        QTextTableFormat f;
        f.setBorder(1);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        f.setBorderCollapse(true);
        f.setCellPadding(3);
        f.setCellSpacing(0);
        return at.insertTable(rows, columns, f);
    };
    auto put = [&](QTextTable *t, int r, int col, const QString &text) {
        t->cellAt(r, col).firstCursorPosition().insertText(text, courier);
    };
    QTextTable *fixed = table(c, 2, 2);
    // format() hands out a copy, so the widths take effect only through the setFormat() call
    // below. The column widths add up to the table width: 100 + 300 = 400.
    QTextTableFormat f = fixed->format();
    f.setWidth(QTextLength(QTextLength::FixedLength, 400));
    f.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 300)});
    fixed->setFormat(f);
    put(fixed, 0, 0, QStringLiteral("Links"));
    put(fixed, 0, 1, QStringLiteral("Rechts"));
    put(fixed, 1, 0, QStringLiteral("Unten"));
    // The nested table goes into the lower right cell, the 300 px column, and fills it by its
    // width of 100 percent. The PDF checks of the last test rely on this place.
    QTextCursor in = fixed->cellAt(1, 1).firstCursorPosition();
    QTextTable *nested = table(in, 1, 2);
    f = nested->format();
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    nested->setFormat(f);
    put(nested, 0, 0, QStringLiteral("Innen"));
    put(nested, 0, 1, QStringLiteral("Daneben"));

    // The last position of the table lies in its last cell; one block further is the paragraph
    // after the table. Without that step "Zwischen" and the next table would land inside the cell.
    QTextCursor after = fixed->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    after.insertText(QStringLiteral("Zwischen"), courier);
    QTextTable *wide = table(after, 2, 3);
    f = wide->format();
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Switches off the border that the helper set for the whole table, so that the line under the
    // header cell is the only one left.
    f.setBorder(0);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    wide->setFormat(f);
    QTextTableCellFormat bottom;
    bottom.setBottomBorder(1);
    bottom.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // The line is set on the first cell before the merge, and the merged cell takes over the
    // format of its top left cell. The call below joins one row by three columns, starting at row
    // 0, column 0.
    wide->cellAt(0, 0).setFormat(bottom);
    wide->mergeCells(0, 0, 1, 3);
    put(wide, 0, 0, QStringLiteral("Kopf"));
    put(wide, 1, 0, QStringLiteral("Eins"));
    put(wide, 1, 1, QStringLiteral("Zwei"));
    put(wide, 1, 2, QStringLiteral("Drei"));

    QTextCursor end = wide->lastCursorPosition();
    end.movePosition(QTextCursor::NextBlock);
    end.insertText(QStringLiteral("Liste:"), courier);
    end.insertBlock();
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // Turns the current, still empty paragraph into the first list item. The next insertBlock()
    // copies the paragraph's format and so continues the list.
    end.createList(bullets);
    end.insertText(QStringLiteral("Punkt eins"), courier);
    end.insertBlock();
    end.insertText(QStringLiteral("Punkt zwei"), courier);
    // An explicit empty block format ends the list; a plain insertBlock() would make the picture a
    // third bullet.
    end.insertBlock(QTextBlockFormat(), courier);
    QImage picture(48, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded as PNG in memory, since it is registered with the document as bytes.
    // The name that add() returns links the image character to those bytes.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QTextImageFormat image;
    image.setName(TextImages::add(&message, png));
    end.insertImage(image);
    return RtfWriter::write(message);
}

// Searches depth first through all frames below the given one and returns the first table whose
// top left cell starts with a paragraph of exactly this text, or null. Nested tables are child
// frames of their outer table, so "Innen" is found inside the table that starts with "Links".
QTextTable *tableHolding(QTextFrame *frame, const QString &text)
{
    for (QTextFrame *child : frame->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        if (table && table->cellAt(0, 0).firstCursorPosition().block().text() == text)
            return table;
        // Runs for a table that did not match as well as for other frames, because the wanted
        // table may sit in one of its cells.
        if (QTextTable *inner = tableHolding(child, text))
            return inner;
    }
    return nullptr;
}

// Every position of `needles` in `text`, which must appear in this order.
void verifyInOrder(const QString &text, const QStringList &needles)
{
    // The search goes on behind each hit, so a repeated needle needs a further occurrence: "Muster
    // GmbH" followed by "Muster GmbH · Max Muster" is not satisfied by a single line. A failed
    // check leaves only this helper; the test is marked as failed, but its caller carries on.
    qsizetype from = 0;
    for (const QString &needle : needles) {
        const qsizetype at = text.indexOf(needle, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" missing or out of order").arg(needle)));
        from = at + needle.size();
    }
}

// Rows (in mm from the top) of the page image that hold dark pixels in the x range.
QList<double> darkRowsMm(const QImage &image, double dpi, double xFromMm, double xToMm)
{
    // Each row is entered once, from top to bottom, so first() is the highest and last() the
    // lowest dark row. At 100 dpi, 20 mm becomes column 78, and row 1130 is reported as 287.0 mm.
    QList<double> rows;
    const int x0 = int(xFromMm / 25.4 * dpi);
    // The right edge is cut to the image width, as pixel() must not be asked for a column outside
    // the image.
    const int x1 = std::min(image.width(), int(xToMm / 25.4 * dpi));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                rows << y * 25.4 / dpi;
                break;
            }
        }
    }
    return rows;
}

// Paints one page, counted from 0, on an A4 image. At 100 dpi that is 826 × 1169 pixels, both
// sides rounded down.
QImage paint(const LetterRenderer &renderer, int page, double dpi, const PagePaintOptions &options)
{
    QImage image(int(210 / 25.4 * dpi), int(297 / 25.4 * dpi), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the callers look for dark ones, so the paper has to
    // be filled white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.paintPage(painter, page, QRectF(image.rect()), options);
    // The painter has to finish before the image leaves the function, since it may not outlive the
    // device it paints on.
    painter.end();
    return image;
}
} // namespace

// Qt Test runs the private slots in the order declared here. Every test builds its own letter and
// shares only the temporary folder, so each output file needs a name of its own. The subfolder
// "fehlt" must never be created, because two tests use it as the target that cannot be written.
class TestLetterOutput : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot by its name before all others and skips the tests when it fails,
    // which is why the needed programs are looked up here.
    void initTestCase();
    void threePageLetterPaginates();
    void footerFoldMarkAndPictures();
    void pdfWithOutlines();
    void pdfWithoutOutlinesAndEmptyDocument();
    void pdfFromRtfFile();
    void printsToPdfPrinter();
    void printsThroughCups();
    void rtfExportReadsBack();
    void messageTablesListsAndPicturesPrint();

private:
    // Removed together with the written files when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestLetterOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "qpdf"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
}

void TestLetterOutput::threePageLetterPaginates()
{
    const LetterDocument doc = letter(1, 130);
    LetterRenderer renderer;
    renderer.setDocument(doc);
    // The expected count depends on the 130 lines, the design and the default font together;
    // changing one of them moves the page breaks that the checks below rely on.
    QCOMPARE(renderer.pageCount(), 3);
    const auto positions = renderer.blockPositions();
    QCOMPARE(positions.size(), doc.body.size());
    int page = 0;
    double top = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        // A block is either on a later page or, on the same page, no higher than the one before.
        // On a new page the top may start over at a smaller value.
        const auto &p = positions[i];
        // In order, inside the margins, never split over the page end.
        QVERIFY(p.page > page || (p.page == page && p.topMm >= top));
        QVERIFY2(
            p.topMm >= 20 - 0.01 && p.topMm + p.heightMm <= 297 - 20 + 0.01,
            qPrintable(QStringLiteral("block %1 at %2 mm, %3 mm high").arg(i).arg(p.topMm).arg(p.heightMm)));
        page = p.page;
        top = p.topMm;
    }
    QCOMPARE(positions.front().page, 0);
    QCOMPARE(positions.front().topMm, 20.0); // the table starts at the top margin
    QCOMPARE(positions.back().page, 2);
    // Each page is full before the next begins: the next page starts with
    // a block that did not fit below the last one.
    for (size_t i = 1; i < positions.size(); ++i) {
        // The previous block's end plus the next block's height must pass the lower margin at 297
        // - 20 = 277 mm. If the previous block ends at 270 mm, a next one of 8 mm gives 278 and
        // had to move; one of 5 mm gives 275 and should have stayed.
        if (positions[i].page != positions[i - 1].page)
            QVERIFY(positions[i - 1].topMm + positions[i - 1].heightMm + positions[i].heightMm > 277 - 0.01);
    }
    // A bigger font needs more pages, a smaller one fewer.
    renderer.setDocument(letter(1, 130, LayoutFont{QStringLiteral("Tahoma"), 14}));
    QVERIFY(renderer.pageCount() > 3);
    renderer.setDocument(letter(1, 130, LayoutFont{QStringLiteral("Tahoma"), 7}));
    QVERIFY(renderer.pageCount() < 3);
}

void TestLetterOutput::footerFoldMarkAndPictures()
{
    LetterDocument doc = letter(0, 0);
    // This builder appends to the footer, while the one below, made without a target, writes to
    // the body of the same document.
    LetterDocumentBuilder footer(doc, LetterDocumentBuilder::Target::Footer);
    footer.insertRule();
    Table table(1, 4);
    table.columnPercent = {25, 25, 25, 25};
    table.cellPadding = 2;
    table.cell(0, 0).addLines(QStringLiteral("Fußzeile\nzweite Zeile"), TextStyles::Footer,
                              ParaStyles::NoWrap, ParaStyles::NoWrap);
    footer.insertTable(table);
    // A picture of 96 × 96 pixels prints one inch square.
    LetterDocumentBuilder body(doc);
    QImage square(96, 96, QImage::Format_RGB32);
    square.fill(Qt::black);
    body.write(QStringLiteral("\n"));
    QVERIFY(body.insertPicture(square, PictureAlign::Baseline));
    // Called after the footer and the picture are added, so that the additions are in the document
    // when the font is applied.
    applyLayoutFont(doc, LayoutFont{});

    LetterRenderer renderer;
    renderer.setDocument(doc);
    QCOMPARE(renderer.pageCount(), 1);
    const double dpi = 100;
    const QImage plain = paint(renderer, 0, dpi, {});
    // The footer's last line ends 10 mm above the page edge.
    const QList<double> rows = darkRowsMm(plain, dpi, 20, 190);
    QVERIFY(!rows.isEmpty());
    // The page ends at 297 mm, so the last dark row is expected near 287. The half millimetre on
    // top covers about two pixel rows of 0.254 mm each.
    QVERIFY2(rows.last() > 280 && rows.last() <= 287.5, qPrintable(QString::number(rows.last())));
    // The picture: a black square one inch (25.4 mm) each way. The rule's
    // row is a much longer run and is not counted.
    int widest = 0;
    // Counts the rows whose longest dark run has the size of the picture, which gives the height,
    // while the longest of these runs gives the width.
    int squareRows = 0;
    for (int y = 0; y < plain.height(); ++y) {
        int run = 0, rowWidest = 0;
        for (int x = 0; x < plain.width(); ++x) {
            // A lighter pixel sets the run back to 0, so only unbroken black counts. The limit of
            // 64 is stricter than the one in darkRowsMm() and leaves out the grey edges of
            // smoothed letters.
            run = qGray(plain.pixel(x, y)) < 64 ? run + 1 : 0;
            rowWidest = std::max(rowWidest, run);
        }
        // The square is about 100 pixels wide at 100 dpi. The lower bound drops rows holding
        // nothing but text strokes, the upper one the rule.
        if (rowWidest > 50 && rowWidest < 300) {
            ++squareRows;
            widest = std::max(widest, rowWidest);
        }
    }
    // One inch is as many pixels as the dpi value, so dpi itself is the expected length, with two
    // pixels allowed for rounding at the edges.
    QVERIFY2(std::abs(widest - dpi) <= 2, qPrintable(QString::number(widest)));
    QVERIFY2(std::abs(squareRows - dpi) <= 2, qPrintable(QString::number(squareRows)));

    // The fold mark stands left of the margin, about 98 mm down at 600 dpi,
    // and only when asked for.
    QVERIFY(darkRowsMm(plain, dpi, 0, 15).isEmpty());
    PagePaintOptions mark;
    mark.foldMark = true;
    // The mark's place is worked out for 600 dpi although the image has 100: 2325 / 600 × 25.4 is
    // 98.4 mm, so the dark rows must lie between 98.4 and 104.4 mm.
    mark.foldMarkDpi = 600;
    const QList<double> markRows = darkRowsMm(paint(renderer, 0, dpi, mark), dpi, 0, 15);
    QVERIFY(!markRows.isEmpty());
    QVERIFY2(markRows.first() > 2325 / 600.0 * 25.4 && markRows.last() < 2325 / 600.0 * 25.4 + 6,
             qPrintable(QString::number(markRows.first())));
}

void TestLetterOutput::pdfWithOutlines()
{
    const LetterDocument doc = letter(0, 130);
    TRichViewPDF pdf;
    // The writer is given the address of the letter, so the letter is declared first and outlives
    // it.
    pdf.RichView = &doc;
    pdf.CreateOutlines = true;
    QStringList launched;
    // Replaces the opening of the file by a note in a list, so the test can see whether a launch
    // was asked for without starting a viewer.
    pdf.launcher = [&](const QString &path) { launched << path; };
    // The name is requested with the ending .txt on purpose: the writer has to exchange it for
    // .pdf and report the real path through writtenFile().
    const QString requested = m_dir.filePath(QStringLiteral("brief.txt"));
    QVERIFY2(pdf.SaveToPDFFile(requested), qPrintable(pdf.errorString()));
    const QString file = m_dir.filePath(QStringLiteral("brief.pdf"));
    QCOMPARE(pdf.writtenFile(), file);
    QVERIFY(launched.isEmpty()); // AutoLaunch is off
    // After a successful save no partial file may remain beside the finished one.
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));

    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The line end in the pattern matters: without it a count of 30 or more pages starting with a
    // 3 would match as well.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Quillo Notella\\n"))),
             qPrintable(info));

    // The option keeps the columns side by side as on the page, and the final "-" sends the text
    // to standard output, where run() collects it.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    verifyInOrder(text, {"Muster GmbH", "Telefon 0123 456", "Muster GmbH · Max Muster · Hauptstraße 1",
                         "Beispiel AG", "54321 Beispielort", "Musterstadt, den 14.12.2020", "Ihre Anfrage",
                         "Sehr geehrte Frau Beispiel,", "Absatz 1.", "Absatz 60.", "Absatz 130.",
                         "Mit freundlichen Grüßen", "Max Muster"});
    // pdftotext ends each page with a form feed, including the last, so three pages give three of
    // them.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);

    // Real text in embedded fonts.
    const QString fonts = run(QStringLiteral("pdffonts"), {file});
    // The first two rows of the listing are the column titles and the line of dashes; the fonts
    // start after them.
    const QStringList fontRows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!fontRows.isEmpty(), qPrintable(fonts));
    for (const QString &row : fontRows)
        QVERIFY2(row.contains(QStringLiteral(" yes ")), qPrintable(fonts));

    // Margins of 17 mm left and 15 mm top: the first word's box.
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), file, QStringLiteral("-")});
    // Finds the first word on page 1. The box is in points of 1/72 inch, so a left edge of 48.2
    // becomes 48.2 / 72 × 25.4 = 17.0 mm.
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"")).match(bbox);
    QVERIFY2(word.hasMatch(), qPrintable(bbox.left(500)));
    const double left = word.captured(1).toDouble() / 72 * 25.4;
    const double top = word.captured(2).toDouble() / 72 * 25.4;
    QVERIFY2(std::abs(left - 17) < 1, qPrintable(QString::number(left)));
    // The top of the box may lie somewhat below the 15 mm margin, depending on the line height,
    // hence the wide range upwards and the narrow one downwards.
    QVERIFY2(top >= 15 - 0.5 && top < 20, qPrintable(QString::number(top)));

    const QString json = run(QStringLiteral("qpdf"),
                             {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), file});
    const QJsonArray outlines =
        QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("outlines")).toArray();
    QCOMPARE(outlines.size(), 1);
    const QJsonObject top1 = outlines.at(0).toObject();
    // The title carries the name of the written file, brief.pdf, not the requested brief.txt.
    QCOMPARE(top1.value(QStringLiteral("title")).toString(), QStringLiteral("Seiten der brief.pdf"));
    const QJsonArray kids = top1.value(QStringLiteral("kids")).toArray();
    QCOMPARE(kids.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(kids.at(i).toObject().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Seite %1").arg(i + 1));
        // qpdf counts the target pages from 1, so the entry at index 0, "Seite 1", has to lead to
        // page 1.
        QCOMPARE(kids.at(i).toObject().value(QStringLiteral("destpageposfrom1")).toInt(), i + 1);
    }
}

void TestLetterOutput::pdfWithoutOutlinesAndEmptyDocument()
{
    const LetterDocument doc = letter(1, 0);
    TRichViewPDF pdf;
    pdf.RichView = &doc;
    pdf.AutoLaunch = true;
    QStringList launched;
    pdf.launcher = [&](const QString &path) { launched << path; };
    const QString file = m_dir.filePath(QStringLiteral("kurz.pdf"));
    QVERIFY2(pdf.SaveToPDFFile(file), qPrintable(pdf.errorString()));
    // Comparing with a list of one entry also proves that the file was launched only once.
    QCOMPARE(launched, QStringList{file});
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    const QString json = run(QStringLiteral("qpdf"),
                             {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), file});
    QCOMPARE(
        QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("outlines")).toArray().size(),
        0);
    // The two-column letterhead keeps its columns: telephone right of the name.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Muster GmbH\\s+Telefon 0123 456"))),
             qPrintable(text));

    // Nothing to write: no file, no failure.
    LetterDocument empty;
    TRichViewPDF none;
    none.RichView = &empty;
    const QString nothing = m_dir.filePath(QStringLiteral("leer.pdf"));
    QVERIFY(none.SaveToPDFFile(nothing));
    QVERIFY(!QFile::exists(nothing));

    // A folder that does not exist: a German message, no file.
    TRichViewPDF bad;
    bad.RichView = &doc;
    // Has to stand before the call that triggers the warning. Qt Test also fails the test if the
    // announced message never comes, so the text must match exactly.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!bad.SaveToPDFFile(m_dir.filePath(QStringLiteral("fehlt/brief.pdf"))));
    QVERIFY2(bad.errorString().contains(QStringLiteral("PDF-Datei")), qPrintable(bad.errorString()));
}

void TestLetterOutput::pdfFromRtfFile()
{
    // The preview's path: the body as an RTF file, loaded into the writer.
    const LetterDocument doc = letter(0, 3);
    const QString rtf = m_dir.filePath(QStringLiteral("rtf.tmp"));
    QString error;
    QVERIFY2(saveLetterBodyRtf(doc, rtf, &error), qPrintable(error));
    TRichViewPDF pdf;
    // RichView is not set here; the content comes from the loaded file alone.
    QVERIFY(pdf.LoadRTFFromFile(rtf));
    QVERIFY(pdf.SaveToPDFFile(m_dir.filePath(QStringLiteral("0.pdf"))));
    const QString text =
        run(QStringLiteral("pdftotext"), {m_dir.filePath(QStringLiteral("0.pdf")), QStringLiteral("-")});
    verifyInOrder(text, {"Muster GmbH", "Ihre Anfrage", "Absatz 3.", "Max Muster"});
    QVERIFY(!pdf.LoadRTFFromFile(m_dir.filePath(QStringLiteral("gibtsnicht.tmp"))));
}

void TestLetterOutput::printsToPdfPrinter()
{
    const LetterDocument doc = letter(2, 130);
    LetterRenderer renderer;
    renderer.setDocument(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("gedruckt.pdf"));
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString error;
    // The page range counts from 1 and includes both ends: 2 to 3 of a three-page letter prints
    // two pages.
    QVERIFY2(renderer.print(printer, 2, 3, &error), qPrintable(error));
    QVERIFY(!printer.fullPage()); // the caller's setting is back
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY(!text.contains(QStringLiteral("Ihre Anfrage"))); // page 1 left out
    // Besides the order, this proves that text was extracted at all, without which the check for
    // the missing subject would mean nothing.
    verifyInOrder(text, {"Absatz 100.", "Absatz 130.", "Max Muster"});
    // The fold mark is printed on each page: a "-" left of the margin, about
    // 98 mm down (at the printer's resolution).
    const QString bbox =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Matches only words that consist of a single "-". Dashes in the text itself are sorted out
    // below by their position on the page.
    const QRegularExpression dash(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>-</word>"));
    int marks = 0;
    for (auto it = dash.globalMatch(bbox); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x = m.captured(1).toDouble() / 72 * 25.4;
        const double y = m.captured(2).toDouble() / 72 * 25.4;
        // The box is converted from points to millimetres before it is compared: the mark must
        // stand in the outer 10 mm at the left, between 90 and 105 mm down.
        if (x < 10 && y > 90 && y < 105)
            ++marks;
    }
    QCOMPARE(marks, 2);
}

void TestLetterOutput::printsThroughCups()
{
    const QString queue = qEnvironmentVariable("NOTELLA_TEST_PRINTER");
    const QString outDir = qEnvironmentVariable("NOTELLA_TEST_PDF_OUT");
    // The test needs a running print queue and the folder it writes to, so it is skipped where
    // either variable is unset.
    if (queue.isEmpty() || outDir.isEmpty())
        QSKIP("no CUPS test queue (scripts/test-services.sh start)");
    const LetterDocument doc = letter(0, 130);
    LetterRenderer renderer;
    renderer.setDocument(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    // Makes sure that the job really goes to the queue; in PDF format Qt would write a file itself
    // and the print system would not be tested.
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    // The time in milliseconds makes the title unique. The finished file is looked up by this
    // title, so an older job's output cannot be taken for this one.
    const QString title = QStringLiteral("NotellaBriefTest%1").arg(QDateTime::currentMSecsSinceEpoch());
    printer.setDocName(title);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString error;
    // A range of 0 to 0 prints the whole letter, as the three pages checked below show.
    QVERIFY2(renderer.print(printer, 0, 0, &error), qPrintable(error));
    const QString printed =
        testenv::awaitPrintedPdf(QDir(outDir).absolutePath(), QStringLiteral("*%1*.pdf").arg(title));
    QVERIFY2(!printed.isEmpty(), "cups-pdf wrote no complete file");
    const QString info = testenv::pdfInfo(printed);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // A4 measures 595.28 × 841.89 points. The pattern accepts sizes rounded down as well as up,
    // with or without decimals.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[45](\\.[0-9]+)? x 84[12]"))),
             qPrintable(info));
    // The queue's output folder lies outside the temporary folder and is not cleared with it. The
    // file stays when a check above fails, since the test returns there.
    QFile::remove(printed);
}

void TestLetterOutput::rtfExportReadsBack()
{
    LetterDocument doc = letter(1, 2);
    LetterDocumentBuilder body(doc);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    body.insertPicture(picture, PictureAlign::Middle);
    body.insertRule();
    body.write(QStringLiteral("Nach der Linie"));

    const QByteArray rtf = letterBodyToRtf(doc);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // The name of the internal marker must not reach the file; the rule has to appear as a bottom
    // border of a paragraph instead, which is what \brdrb stands for.
    QVERIFY(!rtf.contains("NotellaRuleMarker"));
    QVERIFY(rtf.contains("\\brdrb"));
    QTextDocument back;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &back, &warning));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));

    // The letterhead table with its two columns, the left one half the width.
    QTextTable *table = nullptr;
    // Keeps the first table among the top-level frames; the cast gives null for frames of other
    // kinds, and later tables no longer replace it.
    for (QTextFrame *frame : back.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("Muster GmbH"));
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Telefon 0123 456"));
    QVERIFY(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignRight);

    verifyInOrder(back.toPlainText(),
                  {"Muster GmbH · Max Muster", "Beispiel AG", "Musterstadt, den 14.12.2020", "Ihre Anfrage",
                   "Absatz 2.", "Max Muster", "Nach der Linie"});
    // The flags start as false and are set only where the paragraph or picture is found, so a
    // missing paragraph fails the test just like a wrong format.
    bool dateRight = false, subjectBold = false, fontSet = false, pictureFound = false;
    for (QTextBlock block = back.begin(); block.isValid(); block = block.next()) {
        if (block.text() == QStringLiteral("Musterstadt, den 14.12.2020"))
            dateRight = block.blockFormat().alignment() & Qt::AlignRight;
        if (block.text() == QStringLiteral("Ihre Anfrage")) {
            const QTextCharFormat f = block.begin().fragment().charFormat();
            subjectBold = f.fontWeight() >= QFont::Bold;
            // value(0) gives an empty string when no font family is set, where at(0) would break
            // off. No font was passed to letter(), so Tahoma in 10 points is the default being
            // checked.
            fontSet = f.fontFamilies().toStringList().value(0) == QStringLiteral("Tahoma") &&
                      f.fontPointSize() == 10;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it)
            pictureFound = pictureFound || it.fragment().charFormat().isImageFormat();
    }
    QVERIFY(dateRight);
    QVERIFY(subjectBold);
    QVERIFY(fontSet);
    QVERIFY(pictureFound);

    QString error;
    QVERIFY(!saveLetterBodyRtf(doc, m_dir.filePath(QStringLiteral("fehlt/brief.rtf")), &error));
    QVERIFY(error.contains(QStringLiteral("kann nicht geschrieben werden")));
}

void TestLetterOutput::messageTablesListsAndPicturesPrint()
{
    LetterLayoutInput in = fixtureLetter();
    in.nachricht = richMessage();
    LetterDocument doc;
    buildLetterDocument(doc, 0, in, LayoutFont{QStringLiteral("Tahoma"), 10});

    // The letter's own model: the tables with their widths, merge and nesting.
    const Table *fixed = nullptr;
    const Table *wide = nullptr;
    for (const Block &block : doc.body) {
        // Only tables that came from the message count, which leaves out the letterhead. The first
        // one found becomes fixed, the next wide, in the order richMessage() inserts them; the
        // nested table belongs to a cell and is not met in this loop.
        if (const auto *t = std::get_if<Table>(&block); t && t->message)
            (fixed ? wide : fixed) = t;
    }
    QVERIFY(fixed && wide);
    QCOMPARE(fixed->fixedWidthPx, 400.0);
    QCOMPARE(fixed->columnFixedPx, (std::vector<double>{100, 300}));
    QCOMPARE(fixed->cell(1, 1).tables.size(), size_t(1));
    QCOMPARE(wide->cell(0, 0).columnSpan, 3);
    // Entry 2 is the bottom side, the only one to which richMessage() gave a line. It is tested
    // for presence before its width is read.
    QVERIFY(wide->cell(0, 0).sides[2] && wide->cell(0, 0).sides[2]->width == 1);

    // RTF export, read back: the same tables, the list marker, the picture,
    // and the layout font on the text in the cells.
    const QByteArray rtf = letterBodyToRtf(doc);
    // \trowd starts the definition of a table row, and \nestrow ends a row of a nested table, so
    // both kinds of table must be in the export.
    QVERIFY(rtf.contains("\\trowd") && rtf.contains("\\nestrow"));
    QTextDocument back;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &back, &warning));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
    QTextTable *fixedBack = tableHolding(back.rootFrame(), QStringLiteral("Links"));
    QVERIFY(fixedBack);
    QCOMPARE(fixedBack->format().width(), QTextLength(QTextLength::FixedLength, 400));
    QCOMPARE(fixedBack->format().columnWidthConstraints(),
             (QList<QTextLength>{QTextLength(QTextLength::FixedLength, 100),
                                 QTextLength(QTextLength::FixedLength, 300)}));
    // Takes the format of the first piece of text in the cell. It was written in Courier New 14
    // and must come back in the layout font, Tahoma 10.
    const QTextCharFormat cellText =
        fixedBack->cellAt(0, 1).firstCursorPosition().block().begin().fragment().charFormat();
    QCOMPARE(cellText.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(cellText.fontPointSize(), 10.0);
    QVERIFY(tableHolding(back.rootFrame(), QStringLiteral("Innen")));
    QTextTable *wideBack = tableHolding(back.rootFrame(), QStringLiteral("Kopf"));
    QVERIFY(wideBack);
    QCOMPARE(wideBack->cellAt(0, 0).columnSpan(), 3);
    QCOMPARE(wideBack->format().width(), QTextLength(QTextLength::PercentageLength, 100));
    QCOMPARE(wideBack->cellAt(0, 0).format().toTableCellFormat().bottomBorder(), 1.0);
    // toPlainText() leaves out the markers of real lists, so the bullet is found only if the
    // export wrote it as a character of the paragraph.
    QVERIFY2(back.toPlainText().contains(QStringLiteral("\u2022 Punkt eins")),
             qPrintable(back.toPlainText()));
    QVERIFY(back.toPlainText().contains(QStringLiteral("\u2022 Punkt zwei")));
    bool pictureFound = false;
    for (QTextBlock block = back.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            pictureFound = pictureFound || it.fragment().charFormat().isImageFormat();
    }
    QVERIFY(pictureFound);

    // The PDF: the columns stand where their widths put them.
    LetterRenderer renderer;
    renderer.setDocument(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("tabellen.pdf"));
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString error;
    QVERIFY2(renderer.print(printer, 0, 0, &error), qPrintable(error));
    const std::vector<printtest::PdfLine> lines = printtest::pdfLines(file, &error);
    QVERIFY2(!lines.empty(), qPrintable(error));
    // Returns a line with empty text when nothing matches exactly, so the callers check the text
    // before they trust the positions.
    auto word = [&](const QString &text) -> printtest::PdfLine {
        // pdftotext may join cells of one row into one line: find the word's own box.
        for (const printtest::PdfLine &line : lines) {
            if (line.text == text)
                return line;
        }
        return {};
    };
    // A pixel is 1/96 inch, or about 0.265 mm. The 100 px column is thus 26.5 mm wide and the 400
    // px table 105.8 mm.
    const double pxToMm = 25.4 / 96;
    const printtest::PdfLine links = word(QStringLiteral("Links")), rechts = word(QStringLiteral("Rechts"));
    const printtest::PdfLine unten = word(QStringLiteral("Unten")), innen = word(QStringLiteral("Innen"));
    const printtest::PdfLine daneben = word(QStringLiteral("Daneben"));
    QVERIFY2(!links.text.isEmpty() && !rechts.text.isEmpty() && !innen.text.isEmpty() &&
                 !daneben.text.isEmpty(),
             "cell texts missing from the PDF");
    // Both words stand behind the same cell padding, which cancels out in the difference and
    // leaves the pure column width.
    QVERIFY2(std::abs(rechts.left - links.left - 100 * pxToMm) < 0.6,
             qPrintable(QStringLiteral("Links %1, Rechts %2").arg(links.left).arg(rechts.left)));
    QVERIFY(std::abs(rechts.top - links.top) < 0.3);
    // The nested table's two columns share the 300 px column.
    QVERIFY(innen.top > links.bottom && innen.top - unten.top < 6);
    // Half of the 300 px column is 150 px, or 39.7 mm. The second nested word must therefore stand
    // more than 26.5 mm right of the first, yet still left of the outer table's right edge.
    QVERIFY2(innen.left > rechts.left - 1 && daneben.left - innen.left > 100 * pxToMm &&
                 daneben.left < links.left + 400 * pxToMm,
             qPrintable(QStringLiteral("Innen %1, Daneben %2").arg(innen.left).arg(daneben.left)));
    // The full-width table: three equal columns across the text width.
    const printtest::PdfLine eins = word(QStringLiteral("Eins")), zwei = word(QStringLiteral("Zwei"));
    const printtest::PdfLine drei = word(QStringLiteral("Drei"));
    // Taken from the margins of the document, so the check follows the design. With margins of 20
    // mm on both sides, for example, the text would be 170 mm wide and each column 56.7 mm.
    const double textWidthMm = 210 - doc.page.marginsMm.left() - doc.page.marginsMm.right();
    QVERIFY2(std::abs(zwei.left - eins.left - textWidthMm / 3) < 1.0,
             qPrintable(QStringLiteral("Eins %1, Zwei %2").arg(eins.left).arg(zwei.left)));
    QVERIFY(std::abs(drei.left - zwei.left - textWidthMm / 3) < 1.0);
    // The bullet and its text have to be on one line in the PDF too, so the marker may not be
    // placed in a separate paragraph.
    const printtest::PdfLine *bullet = printtest::findLine(lines, QStringLiteral("\u2022 Punkt eins"));
    QVERIFY(bullet);
}

// Supplies main() with an application object, which fonts and painting need. The include after it
// brings in the generated code for the Q_OBJECT class, which is declared in a source file and not
// in a header.
QTEST_MAIN(TestLetterOutput)
#include "tst_letteroutput.moc"
