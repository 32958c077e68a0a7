// Writing the message document as RTF and reading it back: every feature of
// the editor survives the round trip, and the output stays 7-bit.

#include "docdump.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textimages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>

using DocBuilder = std::function<void(QTextDocument &)>;
// Lets a builder function be stored in a test data column and fetched again by QFETCH.
Q_DECLARE_METATYPE(DocBuilder)

namespace
{

// Draws the same pixels for the same size, with a gradient and a curve so that the encoders have
// real content to work on.
QImage testImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    // The fill covers the whole image, whose pixels are undefined after construction.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::red);
    p.drawEllipse(image.rect().adjusted(2, 2, -2, -2));
    return image;
}

// Returns the file bytes of the picture. The buffer writes straight into `bytes` and must be open
// before save(). The 90 sets the quality for JPEG; PNG stays lossless with it.
QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// Starts from an empty format, so just the properties set by the callback are present and the rest
// comes from the document's default font.
QTextCharFormat chars(std::function<void(QTextCharFormat &)> set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

// The cast matters where char is signed: byte 0x80 would be negative there and pass the
// comparison. An empty array counts as 7-bit.
bool isSevenBit(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Builds paragraphs that differ in margins, alignment and the three kinds of line height, followed
// by cases at the edge: an empty paragraph with its own font size and an empty end.
void paragraphs(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat left;
    left.setLeftMargin(30);
    // A negative first line indent makes a hanging paragraph: its first line starts at 30 - 12 =
    // 18.
    left.setTextIndent(-12);
    left.setTopMargin(6);
    left.setBottomMargin(10);
    // A new document already has one block, so the first paragraph formats that one instead of
    // inserting another.
    c.setBlockFormat(left);
    c.insertText(QStringLiteral("Links mit Einzug"));
    for (Qt::Alignment a : {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify}) {
        QTextBlockFormat f;
        f.setAlignment(a);
        f.setRightMargin(20);
        // Passing a format starts the paragraph from it alone; insertBlock() without one would
        // carry on the previous paragraph's settings.
        c.insertBlock(f);
        c.insertText(QStringLiteral("Absatz ausgerichtet %1").arg(int(a)));
    }
    QTextBlockFormat spaced;
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // Indent levels are separate from the left margin in Qt; the dump adds both, so the reader may
    // return either form.
    spaced.setIndent(2);
    c.insertBlock(spaced);
    c.insertText(QStringLiteral("Anderthalbzeilig, zwei Stufen eingerückt"));
    QTextBlockFormat atLeast;
    atLeast.setLineHeight(20, QTextBlockFormat::MinimumHeight);
    c.insertBlock(atLeast);
    c.insertText(QStringLiteral("Mindestens 20 Pixel hoch"));
    QTextBlockFormat exactly;
    exactly.setLineHeight(16, QTextBlockFormat::FixedHeight);
    c.insertBlock(exactly);
    c.insertText(QStringLiteral("Genau 16 Pixel hoch"));
    // An empty paragraph has no text to carry its font size, so the 20 points must survive in the
    // block's character format.
    c.insertBlock(QTextBlockFormat(), chars([](QTextCharFormat &f) { f.setFontPointSize(20); }));
    c.insertBlock();
    // U+2028 breaks the line inside the paragraph, so this must come back as one block and not as
    // two.
    c.insertText(QStringLiteral("Nach zwei leeren Zeilen,\tmit Tab") + QChar(0x2028) +
                 QStringLiteral("und Zeilenumbruch"));
    // Ends on an empty paragraph, to tell a final paragraph break that belongs to the document
    // from one that only closes the last paragraph.
    c.insertBlock();
}

// Sets each attribute on its own first and then all together on one word. Each run after the first
// brings its own format, so an attribute that is not switched off again would show in the next
// run.
void characters(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("normal "));
    c.insertText(QStringLiteral("fett "), chars([](auto &f) { f.setFontWeight(QFont::Bold); }));
    c.insertText(QStringLiteral("kursiv "), chars([](auto &f) { f.setFontItalic(true); }));
    c.insertText(QStringLiteral("unterstrichen "), chars([](auto &f) { f.setFontUnderline(true); }));
    c.insertText(QStringLiteral("durchgestrichen "), chars([](auto &f) { f.setFontStrikeOut(true); }));
    c.insertText(QStringLiteral("hoch"),
                 chars([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
    c.insertText(QStringLiteral("tief"),
                 chars([](auto &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
    c.insertBlock();
    c.insertText(QStringLiteral("Serif 10,5 "), chars([](auto &f) {
                     f.setFontFamilies({QStringLiteral("Liberation Serif")});
                     // RTF counts font sizes in half points, so 10.5 is a size it can hold exactly
                     // (21).
                     f.setFontPointSize(10.5);
                 }));
    c.insertText(QStringLiteral("Mono 20 "), chars([](auto &f) {
                     f.setFontFamilies({QStringLiteral("Liberation Mono")});
                     f.setFontPointSize(20);
                 }));
    c.insertText(QStringLiteral("rot "), chars([](auto &f) { f.setForeground(QColor(200, 10, 20)); }));
    c.insertText(QStringLiteral("gelb hinterlegt "),
                 chars([](auto &f) { f.setBackground(QColor(255, 255, 0)); }));
    c.insertText(QStringLiteral("alles"), chars([](auto &f) {
                     f.setFontWeight(QFont::Bold);
                     f.setFontItalic(true);
                     f.setFontUnderline(true);
                     f.setFontStrikeOut(true);
                     f.setForeground(QColor(0, 0, 128));
                     f.setBackground(QColor(200, 255, 200));
                     f.setFontFamilies({QStringLiteral("DejaVu Sans")});
                     f.setFontPointSize(7);
                 }));
    c.insertBlock();
    c.insertText(QStringLiteral("Verweis"), chars([](auto &f) {
                     f.setAnchor(true);
                     // The address contains ? and &, which must come back unchanged.
                     f.setAnchorHref(QStringLiteral("https://example.org/a?b=c&d"));
                     f.setFontUnderline(true);
                 }));
}

// Covers three ranges by paragraph: characters inside Windows-1252, characters beyond it, and
// those with a meaning in RTF or a special form of their own.
void unicodeText(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Grüße aus Köln: 12 € – „Zitat“ ‚halb‘ ÄÖÜäöüß"));
    c.insertBlock();
    // The emoji needs two UTF-16 units, and U+FFFD lies above 32767, where RTF's signed 16-bit
    // numbers turn negative.
    c.insertText(QStringLiteral("Ελληνικά, Русский, 日本語, ") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                 QStringLiteral(" und ") + QChar(0xFFFD));
    c.insertBlock();
    // Backslash and braces are RTF syntax. The no-break space, the soft hyphen and the no-break
    // hyphen look like ordinary or no characters, so losing them would hardly be noticed by eye.
    c.insertText(QStringLiteral("Sonderzeichen \\ { } ' \" ; ? geschützt:") + QChar(0x00A0) +
                 QStringLiteral("ok") + QChar(0x00AD) + QStringLiteral("Trenn") + QChar(0x2011) +
                 QStringLiteral("strich"));
}

// Builds a bulleted list with two nested ones, then five more lists in other styles, with plain
// paragraphs around them.
void lists(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Vorher"));
    c.insertBlock();
    QTextListFormat disc;
    disc.setStyle(QTextListFormat::ListDisc);
    // createList() takes the current block into the new list, so the block has to be inserted
    // beforehand.
    QTextList *outer = c.createList(disc);
    c.insertText(QStringLiteral("Punkt eins"));
    c.insertBlock();
    c.insertText(QStringLiteral("Punkt zwei"));
    c.insertBlock();
    QTextListFormat alpha;
    alpha.setStyle(QTextListFormat::ListLowerAlpha);
    alpha.setIndent(2);
    alpha.setNumberSuffix(QStringLiteral(")"));
    // insertBlock() left this block in the outer list; createList() moves it to the new one.
    c.createList(alpha);
    c.insertText(QStringLiteral("Unterpunkt a"));
    c.insertBlock();
    c.insertText(QStringLiteral("Unterpunkt b"));
    c.insertBlock();
    // Goes back to the first list instead of starting a third, so the reader must recognise that
    // the items before and after the nested list belong together.
    outer->add(c.block());
    c.insertText(QStringLiteral("Punkt drei"));
    c.insertBlock();
    QTextListFormat circle;
    circle.setStyle(QTextListFormat::ListCircle);
    circle.setIndent(2);
    c.createList(circle);
    c.insertText(QStringLiteral("Kreis"));
    // A fresh block format leaves the list; insertBlock() alone would continue it.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Dazwischen"));
    for (auto style :
         {QTextListFormat::ListDecimal, QTextListFormat::ListUpperRoman, QTextListFormat::ListUpperAlpha,
          QTextListFormat::ListLowerRoman, QTextListFormat::ListSquare}) {
        // The fresh format keeps the lists apart, so each style begins its own list.
        c.insertBlock(QTextBlockFormat());
        QTextListFormat f;
        f.setStyle(style);
        if (style == QTextListFormat::ListUpperRoman)
            f.setNumberPrefix(QStringLiteral("("));
        c.createList(f);
        c.insertText(QStringLiteral("erstes"));
        c.insertBlock();
        c.insertText(QStringLiteral("zweites"));
    }
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Nachher"));
}

// Gives each cell a text made of tag, row and column, so "z12" stands in row 1, column 2 and a
// misplaced cell shows in the comparison. The cursor is left inside the new table, so callers must
// move out of it before they add text behind it.
QTextTable *fillTable(QTextCursor &c, int rows, int columns, const QString &tag)
{
    QTextTableFormat f;
    f.setBorder(1);
    f.setCellPadding(3);
    QTextTable *t = c.insertTable(rows, columns, f);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col)
            t->cellAt(r, col).firstCursorPosition().insertText(
                QStringLiteral("%1%2%3").arg(tag).arg(r).arg(col));
    }
    return t;
}

// Builds a 4x4 table with merged cells, mixed column widths and cell formats, and below it a
// second one without lines.
void tables(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Vor der Tabelle"));
    QTextTable *t = fillTable(c, 4, 4, QStringLiteral("z"));
    QTextTableFormat f = t->format();
    // One width of each kind, with a variable one between fixed ones, so the kinds must be kept
    // per column.
    f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                 QTextLength(QTextLength::PercentageLength, 25), QTextLength(),
                                 QTextLength(QTextLength::FixedLength, 60)});
    f.setAlignment(Qt::AlignHCenter);
    f.setBorder(2);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
    // format() returned a copy; the changes take effect only here.
    t->setFormat(f);
    t->mergeCells(0, 0, 1, 2); // horizontal
    t->mergeCells(1, 3, 3, 1); // vertical
    t->mergeCells(2, 0, 2, 2); // both at once
    QTextTableCellFormat green;
    green.setBackground(QColor(200, 255, 200));
    t->cellAt(0, 0).setFormat(green);
    QTextTableCellFormat middle;
    middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    t->cellAt(1, 3).setFormat(middle);
    // Gives one cell two paragraphs and a change of format within the first, so the end of a
    // paragraph must not be taken for the end of the cell.
    QTextCursor cell = t->cellAt(1, 1).lastCursorPosition();
    cell.insertText(QStringLiteral(" fett"), chars([](auto &f) { f.setFontWeight(QFont::Bold); }));
    cell.insertBlock();
    cell.insertText(QStringLiteral("zweiter Absatz"));
    QTextCursor after = t->lastCursorPosition();
    // The table's last position lies in its last cell; the next block is the one behind the table.
    after.movePosition(QTextCursor::NextBlock);
    after.insertText(QStringLiteral("Nach der Tabelle"));
    after.insertBlock();
    QTextTable *plain = fillTable(after, 1, 2, QStringLiteral("p"));
    QTextTableFormat none = plain->format();
    none.setBorder(0);
    plain->setFormat(none);
}

// Puts tables three levels deep, with text after each inner one, so the reader must return to the
// right cell when a nested table ends.
void nestedTables(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextTable *outer = fillTable(c, 2, 2, QStringLiteral("a"));
    QTextCursor in = outer->cellAt(0, 1).lastCursorPosition();
    QTextTable *inner = fillTable(in, 2, 3, QStringLiteral("b"));
    // Covers rows 0-1 and columns 1-2, up to the edge of the 2x3 table, which leaves column 0 with
    // the only single cells.
    inner->mergeCells(0, 1, 2, 2);
    QTextTableCellFormat blue;
    blue.setBackground(QColor(180, 200, 255));
    inner->cellAt(1, 0).setFormat(blue);
    QTextCursor deep = inner->cellAt(1, 0).lastCursorPosition();
    QTextTable *third = fillTable(deep, 1, 2, QStringLiteral("c"));
    QTextCursor afterThird = third->lastCursorPosition();
    afterThird.movePosition(QTextCursor::NextBlock);
    afterThird.insertText(QStringLiteral("nach drittem"));
    QTextCursor afterInner = inner->lastCursorPosition();
    afterInner.movePosition(QTextCursor::NextBlock);
    afterInner.insertText(QStringLiteral("nach innerer Tabelle"));
    // Returns to the outer level and adds a list below the text already in that cell.
    QTextCursor listCell = outer->cellAt(1, 0).lastCursorPosition();
    listCell.insertBlock();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDecimal);
    listCell.createList(lf);
    listCell.insertText(QStringLiteral("Liste in Zelle"));
}

// Tables as the editor makes them: full width with free columns, a fixed
// width with fixed columns, and single cell lines on a table without lines
// ("Alle Rahmen aus", then "Unterer Rahmen") and on one with them.
void tableWidthsAndCellBorders(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextTable *full = fillTable(c, 2, 3, QStringLiteral("v"));
    QTextTableFormat f = full->format();
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    f.setBorder(0);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    full->setFormat(f);
    QTextTableCellFormat bottom;
    bottom.setBottomBorder(1);
    bottom.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    bottom.setBottomBorderBrush(QColor(Qt::black));
    // Only the last row gets a line. With the table's own lines off, these cells show it in the
    // dump as b=1.0/3#000000 and 0 on the other sides.
    for (int col = 0; col < 3; ++col)
        full->cellAt(1, col).setFormat(bottom);

    QTextCursor after = full->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    after.insertText(QStringLiteral("zwischen"));
    QTextTable *fixed = fillTable(after, 2, 2, QStringLiteral("f"));
    // Read anew from this table, so the width and missing lines of the first do not carry over.
    f = fixed->format();
    f.setWidth(QTextLength(QTextLength::FixedLength, 300));
    // The columns add up to the table's width: 120 + 180 = 300.
    f.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 120), QTextLength(QTextLength::FixedLength, 180)});
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(QColor(Qt::black));
    fixed->setFormat(f);
    QTextTableCellFormat sides;
    // Switches one side off and changes another, while right and bottom stay unset and take the
    // table's line. The cell dumps as t=3.0/4#ff0000 l=0 b=1.0/3#000000 r=1.0/3#000000.
    sides.setLeftBorder(0);
    sides.setTopBorder(3);
    sides.setTopBorderStyle(QTextFrameFormat::BorderStyle_Double);
    sides.setTopBorderBrush(QColor(Qt::red));
    fixed->cellAt(1, 1).setFormat(sides);

    QTextCursor last = fixed->lastCursorPosition();
    last.movePosition(QTextCursor::NextBlock);
    QTextTable *half = fillTable(last, 1, 2, QStringLiteral("h"));
    f = half->format();
    f.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    f.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 30), QTextLength(QTextLength::PercentageLength, 70)});
    half->setFormat(f);
}

// Builds pictures at natural size, stretched, with one side given and from a bare image, since
// each takes a different way to its bytes or its size.
void pictures(QTextDocument &doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("PNG: "));
    QTextImageFormat png;
    png.setName(TextImages::add(&doc, encode(testImage(40, 30), "PNG")));
    c.insertImage(png);
    c.insertText(QStringLiteral(" skaliert: "));
    // 80x20 breaks the proportions of the 40x30 picture on purpose, so both sides must be stored.
    // The same resource is used twice at different sizes.
    png.setWidth(80);
    png.setHeight(20);
    c.insertImage(png);
    c.insertBlock();
    QTextImageFormat jpeg;
    jpeg.setName(TextImages::add(&doc, encode(testImage(64, 48), "JPEG")));
    // Only the width is set; the height follows from the proportions as 32 * 48 / 64 = 24.
    jpeg.setWidth(32);
    c.insertImage(jpeg);
    c.insertText(QStringLiteral(" JPEG halb so breit"));
    // A picture pasted as a bare QImage resource, without encoded bytes.
    const QUrl pasted(QStringLiteral("pasted:1"));
    doc.addResource(QTextDocument::ImageResource, pasted, testImage(10, 10));
    QTextImageFormat bare;
    bare.setName(pasted.toString());
    c.insertImage(bare);
}

} // namespace

// QtTest runs each slot as a test and calls a slot named with _data first, to fill the rows of the
// test it belongs to.
class TestRtf : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void escapes_data();
    void escapes();
    void picturesKeepTheirBytes();
    void headerDeclaresCodePageAndTables();
    void readingReplacesDocument();
    void writerDropsWhatRtfCannotCarry();
};

void TestRtf::roundTrip_data()
{
    QTest::addColumn<DocBuilder>("build");
    QTest::newRow("empty") << DocBuilder([](QTextDocument &) {});
    QTest::newRow("paragraphs") << DocBuilder(paragraphs);
    QTest::newRow("characters") << DocBuilder(characters);
    QTest::newRow("unicode") << DocBuilder(unicodeText);
    QTest::newRow("lists") << DocBuilder(lists);
    QTest::newRow("tables with merges") << DocBuilder(tables);
    QTest::newRow("nested tables") << DocBuilder(nestedTables);
    QTest::newRow("table widths and cell borders") << DocBuilder(tableWidthsAndCellBorders);
    QTest::newRow("pictures") << DocBuilder(pictures);
    // Mixes features in one document, where numbering of fonts and colours and nesting have to
    // work side by side.
    QTest::newRow("everything") << DocBuilder([](QTextDocument &doc) {
        characters(doc);
        QTextCursor end(&doc);
        // A new cursor stands at the start of the document, so without this step the rest would go
        // in front of the text.
        end.movePosition(QTextCursor::End);
        end.insertBlock();
        end.insertText(QStringLiteral("Tabelle folgt"));
        QTextTable *t = fillTable(end, 2, 2, QStringLiteral("e"));
        QTextCursor in = t->cellAt(1, 1).lastCursorPosition();
        fillTable(in, 1, 1, QStringLiteral("n"));
        QTextImageFormat img;
        img.setName(TextImages::add(&doc, encode(testImage(12, 8), "PNG")));
        t->cellAt(0, 0).lastCursorPosition().insertImage(img);
    });
}

// Writes, reads and writes again. The structure is compared with the original first, the bytes of
// both writings last.
void TestRtf::roundTrip()
{
    QFETCH(DocBuilder, build);
    QTextDocument doc;
    build(doc);
    const QByteArray rtf = RtfWriter::write(doc);
    QVERIFY2(isSevenBit(rtf), "the RTF must be 7-bit text");
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));

    QTextDocument back;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &back, &warning));
    // Output of the own writer must not give the reader cause for a warning.
    QCOMPARE(warning, QString());
    // Compared as lists of lines, so a failure names the first line that differs instead of
    // showing two whole dumps.
    QCOMPARE(docdump::dump(back).split(u'\n'), docdump::dump(doc).split(u'\n'));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    // A second save of the loaded letter writes the same bytes.
    QCOMPARE(RtfWriter::write(back), rtf);
}

void TestRtf::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // The euro sign is U+20AC in Unicode but has the single byte 0x80 in the code page, so the
    // byte is written and not the code point.
    QTest::newRow("euro is 0x80 in Windows-1252") << QStringLiteral("€") << QByteArray("\\'80");
    QTest::newRow("umlaut") << QStringLiteral("Ä") << QByteArray("\\'c4");
    QTest::newRow("low quote") << QStringLiteral("„") << QByteArray("\\'84");
    QTest::newRow("greek beyond the code page") << QStringLiteral("Δ") << QByteArray("\\u916?");
    // The number is a signed 16-bit value: 65533 - 65536 = -3.
    QTest::newRow("above 32767 is negative") << QString(QChar(0xFFFD)) << QByteArray("\\u-3?");
    // U+1F600 is the pair D83D DE00: 55357 - 65536 = -10179 and 56832 - 65536 = -8704.
    QTest::newRow("outside the BMP as surrogates")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("RTF specials") << QStringLiteral("a\\b{c}") << QByteArray("a\\\\b\\{c\\}");
    // The space ends the control word and is not text, so "b" must come back without a space
    // before it.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("line break") << (QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"))
                                << QByteArray("a\\line b");
}

void TestRtf::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    QTextCursor(&doc).insertText(text);
    const QByteArray rtf = RtfWriter::write(doc);
    // Looks for the sequence anywhere in the output, so the header may change; a failure prints
    // the whole RTF.
    QVERIFY2(rtf.contains(expected), rtf.constData());
    QVERIFY(isSevenBit(rtf));
    QTextDocument back;
    RtfReader::read(rtf, &back);
    // Looks at the first block only, so a line break that came back as a new paragraph fails here.
    QCOMPARE(back.begin().text(), text);
}

// Checks that pictures are stored as the bytes they were added with, not encoded again, which
// would lose quality with each JPEG save.
void TestRtf::picturesKeepTheirBytes()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    const QByteArray jpeg = encode(testImage(50, 40), "JPEG");
    const QByteArray png = encode(testImage(20, 10), "PNG");
    for (const QByteArray &bytes : {jpeg, png}) {
        QTextImageFormat f;
        f.setName(TextImages::add(&doc, bytes));
        QVERIFY(!f.name().isEmpty());
        c.insertImage(f);
    }
    const QByteArray rtf = RtfWriter::write(doc);
    // The goal sizes are in twips, 15 to a pixel at 96 dpi: 50 * 15 = 750 and 40 * 15 = 600.
    QVERIFY(rtf.contains("{\\pict\\jpegblip\\picw50\\pich40\\picwgoal750\\pichgoal600"));
    QVERIFY(rtf.contains("{\\pict\\pngblip\\picw20\\pich10\\picwgoal300\\pichgoal150"));
    QVERIFY(!rtf.contains("\\bin"));
    // The first 64 bytes as 128 lower case hex digits in one piece, so a line break within them
    // would fail the test.
    QVERIFY(rtf.contains(jpeg.toHex().left(128)));

    QTextDocument back;
    QVERIFY(RtfReader::read(rtf, &back));
    QList<QByteArray> found;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // The two pictures have different names and so different formats, which keeps them in
            // separate fragments.
            if (it.fragment().charFormat().isImageFormat())
                found << TextImages::encoded(back, it.fragment().charFormat().toImageFormat().name()).bytes;
        }
    }
    QCOMPARE(found, QList<QByteArray>({jpeg, png}));
    // Painting uses the decoded image, never the bytes again.
    const QString name = back.begin().begin().fragment().charFormat().toImageFormat().name();
    QCOMPARE(back.resource(QTextDocument::ImageResource, QUrl(name)).userType(), int(QMetaType::QImage));
}

void TestRtf::headerDeclaresCodePageAndTables()
{
    QTextDocument doc;
    // The default font must become font 0, the one \deff0 refers to; the other font used then gets
    // number 1.
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("x"), chars([](auto &f) {
                     f.setForeground(Qt::red);
                     f.setFontFamilies({QStringLiteral("Liberation Serif")});
                 }));
    const QByteArray rtf = RtfWriter::write(doc);
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"), rtf.constData());
    QVERIFY(rtf.contains(
        "{\\fonttbl{\\f0\\fnil\\fcharset0 Liberation Sans;}{\\f1\\fnil\\fcharset0 Liberation Serif;}}"));
    // The empty entry before the first semicolon is the automatic colour, number 0, so red is
    // number 1 and is used as \cf1.
    QVERIFY(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;}"));
    // 11 points are written as 22 half points.
    QVERIFY(rtf.contains("{\\f1\\fs22\\cf1 x}"));
    QVERIFY(rtf.trimmed().endsWith('}'));
}

void TestRtf::readingReplacesDocument()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("alter Brief"));
    // Makes sure there is something to undo; otherwise the check after reading would prove
    // nothing.
    QVERIFY(doc.isUndoAvailable());
    QVERIFY(RtfReader::read("{\\rtf1\\ansi neuer Brief\\par}", &doc));
    // The final \par closes the paragraph and must not leave an empty one behind it, which would
    // add a line break here.
    QCOMPARE(doc.toPlainText(), QStringLiteral("neuer Brief"));
    // Undo must not bring the previous letter back.
    QVERIFY(!doc.isUndoAvailable());
    // Clearing the history must not leave undo switched off for the edits that follow.
    QVERIFY(doc.isUndoRedoEnabled());
}

void TestRtf::writerDropsWhatRtfCannotCarry()
{
    // Control characters pasted into the editor, odd font names, list
    // affixes and column widths: what RTF cannot hold is dropped on the first
    // save, and every later save writes the same bytes.
    QTextDocument doc;
    QTextCursor c(&doc);
    // The literal is split because "b" is a hex digit: in one piece, \x03b would be read as a
    // single character.
    c.insertText(QStringLiteral("a\x03"
                                "b\x7f"),
                 chars([](auto &f) { f.setFontFamilies({QStringLiteral("\x01 Ari;al ")}); }));
    c.insertBlock();
    c.insertText(QStringLiteral("\x02\x1f"));
    c.insertBlock();
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDecimal);
    list.setNumberPrefix(QStringLiteral("\x0e("));
    list.setNumberSuffix(QStringLiteral(")\x0e"));
    c.createList(list);
    c.insertText(QStringLiteral("Punkt"));
    c.insertBlock(QTextBlockFormat());
    QTextTableFormat tf;
    // One column far below a pixel and one far beyond a page; the bytes of the second save show
    // that the widths settle at once.
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 0.05), QTextLength(QTextLength::FixedLength, 100000)});
    c.insertTable(1, 2, tf);

    const QByteArray first = RtfWriter::write(doc);
    QVERIFY(isSevenBit(first));
    QTextDocument back;
    QVERIFY(RtfReader::read(first, &back));
    // The second writing is compared with the first, not the document with the original, because
    // the first save is allowed to change it.
    QCOMPARE(RtfWriter::write(back), first);
    QCOMPARE(back.begin().text(), QStringLiteral("ab"));
    // The control character, the outer spaces and the semicolon are gone. A semicolon ends an
    // entry in the font table, so it could not stay in a name.
    QCOMPARE(back.begin().begin().fragment().charFormat().font().family(), QStringLiteral("Arial"));
    // The paragraph of nothing but control characters loses its text but remains as a paragraph.
    QCOMPARE(back.begin().next().text(), QString());
    QTextList *readList = back.begin().next().next().textList();
    // Stops before the null pointer would be used, if the third paragraph came back without a
    // list.
    QVERIFY(readList);
    // The brackets around the number survive; only the control characters next to them are
    // dropped.
    QCOMPARE(readList->itemText(back.begin().next().next()), QStringLiteral("(1)"));
}

// Creates the application object that fonts and text documents rely on before the tests run.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
