// The letter document as the builder writes it: the cursor rules, the shared
// blocks, designs 0 to 2 and the font override, checked line by line.

#include "fixture.h"
#include "letterdocumentbuilder.h"
#include "textimages.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace notella;
using printtest::fixtureLetter;
using printtest::lines;
using printtest::returnLineIndex;

namespace
{
// The index counts blocks of every kind, so tables and rules shift it. A wrong index ends in an
// exception and not in undefined reads: at() throws beyond the end, and std::get throws when the
// block is no paragraph. The reference points into the document and is good only while its body
// stays unchanged.
const Paragraph &paragraph(const LetterDocument &doc, int index)
{
    return std::get<Paragraph>(doc.body.at(size_t(index)));
}

// Each call starts from a new document, so nothing carries over between designs or rows. Leaving
// out the font passes a default LayoutFont, the state without an override.
LetterDocument build(int design, const LetterLayoutInput &in, const LayoutFont &font = {})
{
    LetterDocument doc;
    buildLetterDocument(doc, design, in, font);
    return doc;
}

// Gives an empty list for n = 0, so the result can be added to other lists without a special case.
QStringList repeat(const QString &text, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << text;
    return out;
}
} // namespace

class TestLetterDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots by itself. A slot ending in _data fills the table for the
    // slot of the same name, which then runs once per row, so both names must change together.
    void writeCountsEachLineBreakOnce_data();
    void writeCountsEachLineBreakOnce();
    void blockItemsTakeThePlaceOfAnEmptyParagraph();
    void paraStyleAppliesToTheOpenParagraph();
    void richTextJoinsTheOpenParagraph();
    void richTextKeepsPicturesAndSurvivesDamage();
    void returnLine_data();
    void returnLine();
    void recipientBlock_data();
    void recipientBlock();
    void tailWithEnclosures();
    void design0SenderBlock_data();
    void design0SenderBlock();
    void design1Table_data();
    void design1Table();
    void design2ShowsSenderOnlyInReturnLine();
    void fontOverride();
    void emptyLetterBuildsEveryDesign();
};

// Calls separated by "|" are separate write() calls.
void TestLetterDocument::writeCountsEachLineBreakOnce_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("LF CR is two") << "a\n\rb" << QStringList{"a", "", "b"};
    // The builder has to remember across calls that the last character was a CR. Here the LF
    // opening the second call completes that break, giving two lines and not three.
    QTest::newRow("CR LF split over calls") << "a\r|\nb" << QStringList{"a", "b"};
    // Text after the CR ends that memory: "x" stands between them, so the LF counts as a break of
    // its own and three lines result.
    QTest::newRow("CR then text then LF") << "a\r|x\nb" << QStringList{"a", "x", "b"};
    // Two breaks make three paragraphs, because a break opens the next paragraph at once, even
    // when no text follows.
    QTest::newRow("trailing break leaves open paragraph") << "a\n\n" << QStringList{"a", "", ""};
    QTest::newRow("nothing") << "" << QStringList{""};
    QTest::newRow("text across calls") << "ab|cd" << QStringList{"abcd"};
}

void TestLetterDocument::writeCountsEachLineBreakOnce()
{
    QFETCH(QString, calls);
    QFETCH(QStringList, expected);
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    // split() keeps empty parts, so the row "nothing" still makes one write() call with an empty
    // string and expects one empty paragraph.
    for (const QString &call : calls.split(QLatin1Char('|')))
        b.write(call);
    QCOMPARE(lines(doc.body), expected);
}

void TestLetterDocument::blockItemsTakeThePlaceOfAnEmptyParagraph()
{
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    // The new document's empty first paragraph gives way to the table, which is why the list below
    // starts with the table and not with an empty line. No paragraph is open afterwards.
    b.insertTable(Table(1, 2));
    QVERIFY(!b.hasOpenParagraph());
    b.write(QStringLiteral("\n")); // only opens a paragraph after a block item
    QCOMPARE(lines(doc.body), (QStringList{"[Tabelle]", ""}));
    b.insertRule(); // replaces the empty paragraph
    b.insertRule(); // no paragraph open: follows
    b.write(QStringLiteral("x"));
    b.insertRule(); // closes "x"
    // After the rule the first break merely opens a paragraph and the second one ends it, so two
    // breaks add two empty lines here, not three.
    b.write(QStringLiteral("\n\n"));
    QCOMPARE(lines(doc.body), (QStringList{"[Tabelle]", "[Regel]", "[Regel]", "x", "[Regel]", "", ""}));

    // A picture is a run inside the open paragraph, not a block of its own. The null image is
    // refused with false and must leave no run behind, hence exactly one run below. Without a
    // given size, the picture takes its pixel size, 4 by 3.
    QVERIFY(b.insertPicture(QImage(4, 3, QImage::Format_RGB32), PictureAlign::Middle));
    QVERIFY(!b.insertPicture(QImage(), PictureAlign::Baseline));
    const Paragraph &last = std::get<Paragraph>(doc.body.back());
    QCOMPARE(last.runs.size(), size_t(1));
    QCOMPARE(last.runs[0].pictureSize, QSizeF(4, 3));
    QCOMPARE(last.runs[0].pictureAlign, PictureAlign::Middle);
}

void TestLetterDocument::paraStyleAppliesToTheOpenParagraph()
{
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    b.write(QStringLiteral("eins\nzwei"));
    // A paragraph style reaches back over the whole open paragraph, so "zwei" turns right-aligned
    // although it was written before the call. "eins" is already closed and keeps its style, while
    // "drei" inherits the new one.
    b.setParaStyle(ParaStyles::Right);
    b.write(QStringLiteral("\ndrei"));
    // A text style, unlike a paragraph style, affects only what is written afterwards. " fett"
    // therefore starts a second run in the same paragraph, and "drei" stays as it was.
    b.setTextStyle(TextStyles::Bold);
    b.write(QStringLiteral(" fett"));
    QCOMPARE(paragraph(doc, 0).paraStyle, ParaStyles::Justified);
    QCOMPARE(paragraph(doc, 1).paraStyle, ParaStyles::Right);
    QCOMPARE(paragraph(doc, 2).paraStyle, ParaStyles::Right);
    QCOMPARE(paragraph(doc, 2).runs.size(), size_t(2));
    QCOMPARE(paragraph(doc, 2).runs[1].textStyle, TextStyles::Bold);
}

void TestLetterDocument::richTextJoinsTheOpenParagraph()
{
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    b.setParaStyle(ParaStyles::Justified);
    b.write(QStringLiteral("A"));
    // The message has three \par marks and so four paragraphs. The first continues the line
    // holding "A", and the last has no closing \par, so it stays open for the "B" written next.
    b.insertRichText(
        QByteArrayLiteral("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}"
                          "\\qj Eins\\par\\pard\\qr {\\b Zwei} {\\cf1 rot}\\par\\pard\\qc Drei\\par"
                          "\\pard{\\i\\ul\\strike Vier}}"));
    b.write(QStringLiteral("B\nC"));
    QCOMPARE(lines(doc.body), (QStringList{"AEins", "Zwei rot", "Drei", "VierB", "C"}));
    // The cursor's own styles are back after the message.
    QCOMPARE(paragraph(doc, 4).paraStyle, ParaStyles::Justified);
    QCOMPARE(paragraph(doc, 4).runs[0].textStyle, TextStyles::Normal);

    const auto &styles = doc.textStyles;
    const auto &paras = doc.paraStyles;
    // A paragraph stores its style as an index into the document's tables. The tests look up the
    // entry to check what the message's formatting became.
    QCOMPARE(paras[size_t(paragraph(doc, 1).paraStyle)].alignment, ParaAlignment::Right);
    QCOMPARE(paras[size_t(paragraph(doc, 2).paraStyle)].alignment, ParaAlignment::Center);
    // Formatting without a matching fixed style is appended to the table, so its index lies at or
    // above FixedCount. The same holds for the red text below.
    QVERIFY(paragraph(doc, 2).paraStyle >= ParaStyles::FixedCount); // no fixed style is centred
    const Paragraph &two = paragraph(doc, 1);
    QVERIFY(styles[size_t(two.runs[0].textStyle)].bold);
    // The last run is used because the blank between "Zwei" and "rot" may form a run of its own,
    // which makes a fixed index unreliable.
    QCOMPARE(styles[size_t(two.runs.back().textStyle)].color, QColor(255, 0, 0));
    QVERIFY(two.runs.back().textStyle >= TextStyles::FixedCount);
    const TextStyle &four = styles[size_t(paragraph(doc, 3).runs[0].textStyle)];
    QVERIFY(four.italic && four.underline && four.strikeOut && !four.bold);
}

void TestLetterDocument::richTextKeepsPicturesAndSurvivesDamage()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QTextDocument message;
    QTextCursor cursor(&message);
    cursor.insertText(QStringLiteral("Bild: "));
    QTextImageFormat format;
    format.setName(TextImages::add(&message, png));
    // The wanted size of 60 by 40 differs from the picture's 30 by 20 pixels on purpose. The check
    // below shows that the size in the text format wins over the pixel size.
    format.setWidth(60);
    format.setHeight(40);
    cursor.insertImage(format);

    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    b.insertRichText(message);
    const Paragraph &p = paragraph(doc, 0);
    QCOMPARE(p.runs.size(), size_t(2));
    QVERIFY(p.runs[1].isPicture());
    QCOMPARE(p.runs[1].pictureSize, QSizeF(60, 40));

    // A picture that cannot be decoded is left out; damaged RTF keeps the readable text.
    LetterDocument damaged;
    LetterDocumentBuilder d(damaged);
    // Two kinds of damage at once: picture data that is no PNG, and groups left open at the end.
    // The text before, between and after them has to survive.
    d.insertRichText(QByteArrayLiteral("{\\rtf1 vorher {\\pict\\pngblip 00ff00ff} nachher\\par {\\b halb"));
    // The lines are joined and searched for words, so the test does not depend on how blanks and
    // breaks around the damage come out.
    const QString text = lines(damaged.body).join(QLatin1Char('|'));
    QVERIFY2(text.contains(QStringLiteral("vorher")) && text.contains(QStringLiteral("nachher")) &&
                 text.contains(QStringLiteral("halb")),
             qPrintable(text));
    for (const Block &block : damaged.body) {
        // std::get also demands that each block is a paragraph; a table or rule in this result
        // would throw.
        for (const Run &run : std::get<Paragraph>(block).runs)
            QVERIFY(!run.isPicture());
    }
    // Text that is no RTF is written as it stands.
    LetterDocument plain;
    LetterDocumentBuilder pb(plain);
    pb.insertRichText(QByteArrayLiteral("nur Text"));
    QCOMPARE(lines(plain.body), QStringList{"nur Text"});
}

void TestLetterDocument::returnLine_data()
{
    QTest::addColumn<QString>("a0");
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("a3");
    QTest::addColumn<QStringList>("expected");
    const QString street = QStringLiteral("Weg 1");
    const QString town = QStringLiteral("1 Ort");
    // The trailing empty entry in the expected lists is the paragraph opened by the break that
    // ends the return line.
    QTest::newRow("company and name") << "Firma"
                                      << "Name" << street << QStringList{"Firma · Name · Weg 1 · 1 Ort", ""};
    QTest::newRow("company only") << "Firma"
                                  << "" << street << QStringList{"Firma · Weg 1 · 1 Ort", ""};
    QTest::newRow("name only") << ""
                               << "Name" << street << QStringList{"Name · Weg 1 · 1 Ort", ""};
    QTest::newRow("neither: nothing, no break") << ""
                                                << "" << street << QStringList{""};
    // Street and town keep their place even when empty, so the separators around the missing
    // street stay and two blanks meet between the dots. Company and name, by contrast, drop out
    // together with their separator.
    QTest::newRow("empty street framed") << ""
                                         << "Name"
                                         << "" << QStringList{"Name ·  · 1 Ort", ""};
    Q_UNUSED(town);
}

void TestLetterDocument::returnLine()
{
    QFETCH(QString, a0);
    QFETCH(QString, a1);
    QFETCH(QString, a3);
    QFETCH(QStringList, expected);
    LetterLayoutInput in;
    in.a0 = a0;
    in.a1 = a1;
    in.a2 = QStringLiteral("Postfach"); // never part of the line
    in.a3 = a3;
    in.a4 = QStringLiteral("1 Ort");
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    writeSenderReturnLine(b, in);
    QCOMPARE(lines(doc.body), expected);
    // A single expected line means nothing was written. That paragraph need not hold a run, so
    // reading runs[0] is left out for it.
    if (expected.size() > 1)
        QCOMPARE(paragraph(doc, 0).runs[0].textStyle, TextStyles::ReturnLine);
}

void TestLetterDocument::recipientBlock_data()
{
    QTest::addColumn<LetterLayoutInput>("in");
    QTest::addColumn<QStringList>("block");
    LetterLayoutInput empty;
    // The block has a fixed height so that the text below stays in place: five lines, or six with
    // a form of address. Filled lines move up and the gaps collect at the end, as in "two of
    // five": two lines of text, then three empty ones.
    QTest::newRow("all empty: five empty lines") << empty << repeat(QString(), 5);
    LetterLayoutInput full = fixtureLetter();
    full.e2 = QStringLiteral("Etage 3");
    // A filled e5 must not show up; the five expected lines come from the other fields.
    full.e5 = QStringLiteral("nie gedruckt");
    QTest::newRow("five lines") << full
                                << QStringList{"Beispiel AG", "Erika Beispiel", "Etage 3", "Nebenweg 2",
                                               "54321 Beispielort"};
    LetterLayoutInput gaps = fixtureLetter();
    gaps.anredeempf = QStringLiteral("Frau");
    QTest::newRow("form of address: six lines, gap at the end")
        << gaps
        << QStringList{"Beispiel AG", "Frau", "Erika Beispiel", "Nebenweg 2", "54321 Beispielort", ""};
    LetterLayoutInput few;
    few.e1 = QStringLiteral("Name");
    few.e4 = QStringLiteral("Ort");
    QTest::newRow("two of five") << few << QStringList{"Name", "Ort", "", "", ""};
}

void TestLetterDocument::recipientBlock()
{
    QFETCH(LetterLayoutInput, in);
    QFETCH(QStringList, block);
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    writeRecipientBlock(b, in);
    b.write(QStringLiteral("danach"));
    // One empty line stands before the block and three after it. With five lines that makes 1 + 5
    // + 3 = 9 lines before the next text, or 10 with a form of address. The last test relies on
    // the 9.
    const QStringList expected = QStringList{""} + block + repeat(QString(), 3) + QStringList{"danach"};
    QCOMPARE(lines(doc.body), expected);
}

void TestLetterDocument::tailWithEnclosures()
{
    LetterLayoutInput in = fixtureLetter();
    // Without a place the date line keeps its comma and starts with it.
    in.ort.clear();
    in.enclosures = true;
    // The CR LF between the entries must count as one break; counted twice, it would put an empty
    // line between "Rechnung" and "Lieferschein".
    in.anlagen = QStringLiteral("Rechnung\r\nLieferschein");
    LetterDocument doc;
    LetterDocumentBuilder b(doc);
    writeLetterTail(b, in);
    const QStringList expected{", den 14.12.2020",
                               "",
                               "",
                               "Ihre Anfrage",
                               "",
                               "",
                               "Sehr geehrte Frau Beispiel,",
                               "",
                               "Erste Zeile der Nachricht.",
                               "Zweite Zeile.",
                               "",
                               "Mit freundlichen Grüßen",
                               "",
                               "",
                               "",
                               "Max Muster",
                               "",
                               "",
                               "Anlagen:",
                               "Rechnung",
                               "Lieferschein"};
    QCOMPARE(lines(doc.body), expected);
    QCOMPARE(paragraph(doc, 0).paraStyle, ParaStyles::Date);
    // The date style must not leak into the lines after it, just as the subject's bold must be
    // gone again by the salutation.
    QCOMPARE(paragraph(doc, 1).paraStyle, ParaStyles::Justified);
    QCOMPARE(paragraph(doc, 3).runs[0].textStyle, TextStyles::Bold);
    QCOMPARE(paragraph(doc, 6).runs[0].textStyle, TextStyles::Normal);

    in.enclosures = false;
    LetterDocument without;
    LetterDocumentBuilder w(without);
    writeLetterTail(w, in);
    // The first 17 entries, 0 to 16, end with the empty paragraph after "Max Muster". The second
    // empty line and all that follows belong to the enclosures.
    QCOMPARE(lines(without.body), expected.mid(0, 17));
}

void TestLetterDocument::design0SenderBlock_data()
{
    // Street, town, telephone, fax and free text hold one line each even when empty, while
    // company, name and a2 take a line only when filled. The block thus has five lines plus one
    // for each of those three. Five lines are padded to seven, but six stay six, so a block with
    // one of them filled is shorter than one with none.
    QTest::addColumn<QStringList>("fields"); // a0, a1, a2, a3, a4, a5, a6, freitext
    QTest::addColumn<QStringList>("block");
    QTest::newRow("street and town: padded to seven") << QStringList{"", "", "", "Weg 1", "1 Ort", "", "", ""}
                                                      << QStringList{"Weg 1", "1 Ort", "", "", "", "", ""};
    QTest::newRow("company, street, town: six, no padding")
        << QStringList{"Firma", "", "", "Weg 1", "1 Ort", "", "", ""}
        << QStringList{"Firma", "Weg 1", "1 Ort", "", "", ""};
    QTest::newRow("eight lines") << QStringList{"Firma", "Name", "Postfach", "", "", "11", "22", "web"}
                                 << QStringList{"Firma", "Name",       "Postfach",   "",
                                                "",      "Telefon 11", "Telefax 22", "web"};
    QTest::newRow("fax without telephone keeps its place")
        << QStringList{"", "Name", "", "Weg 1", "1 Ort", "", "22", ""}
        << QStringList{"Name", "Weg 1", "1 Ort", "", "Telefax 22", ""};
}

void TestLetterDocument::design0SenderBlock()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, block);
    LetterLayoutInput in = fixtureLetter();
    in.a0 = fields[0];
    in.a1 = fields[1];
    in.a2 = fields[2];
    in.a3 = fields[3];
    in.a4 = fields[4];
    in.a5 = fields[5];
    in.a6 = fields[6];
    in.freitext = fields[7];
    const LetterDocument doc = build(0, in);
    const QStringList body = lines(doc.body);
    QCOMPARE(body.mid(0, block.size()), block);
    const bool hasReturnLine = !in.a0.isEmpty() || !in.a1.isEmpty();
    // The return line follows the block directly (line 8 after 5 and 7
    // lines, 7 after 6, 9 after 8); without one the recipient block moves up.
    QCOMPARE(returnLineIndex(doc), hasReturnLine ? int(block.size()) : -1);
    const int recipient = int(block.size()) + (hasReturnLine ? 1 : 0);
    // The recipient block brings its own leading empty line, so its first text is one line further
    // down.
    QCOMPARE(body.mid(recipient, 2), (QStringList{"", "Beispiel AG"}));
}

void TestLetterDocument::design1Table_data()
{
    QTest::addColumn<LetterLayoutInput>("in");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    // The left cell is filled up to five lines. In the right cell, the free text follows an empty
    // line.
    QTest::newRow("fixture") << fixtureLetter()
                             << QStringList{"Muster GmbH", "Max Muster", "Hauptstraße 1", "12345 Musterstadt",
                                            ""}
                             << QStringList{"Telefon 0123 456", "Telefax 0123 457", "",
                                            "info@muster.example"};
    LetterLayoutInput bare = fixtureLetter();
    bare.a5.clear();
    bare.a6.clear();
    bare.freitext.clear();
    bare.a0.clear();
    // Without any contact data the right cell still holds one empty paragraph. Free text alone, in
    // the next row, keeps the empty line above it.
    QTest::newRow("no contact") << bare
                                << QStringList{"Max Muster", "Hauptstraße 1", "12345 Musterstadt", "", ""}
                                << QStringList{""};
    LetterLayoutInput free = bare;
    free.freitext = QStringLiteral("web");
    QTest::newRow("free text only") << free
                                    << QStringList{"Max Muster", "Hauptstraße 1", "12345 Musterstadt", "", ""}
                                    << QStringList{"", "web"};
}

void TestLetterDocument::design1Table()
{
    QFETCH(LetterLayoutInput, in);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    const LetterDocument doc = build(1, in);
    const auto &table = std::get<Table>(doc.body.at(0));
    QCOMPARE(table.rows, 1);
    QCOMPARE(table.columns, 2);
    QCOMPARE(table.widthPercent, 100.0);
    QCOMPARE(table.columnPercent.at(0), 50.0);
    QCOMPARE(table.cellPadding, 0.0);
    // A cell holds paragraphs directly and not blocks, so its text is collected here without
    // lines().
    const auto cellLines = [](const TableCell &cell) {
        QStringList out;
        for (const Paragraph &p : cell.paragraphs)
            out << p.text();
        return out;
    };
    QCOMPARE(cellLines(table.cell(0, 0)), left);
    QCOMPARE(cellLines(table.cell(0, 1)), right);
    // Only paragraphs with text are right-aligned; the empty ones in this cell keep the default
    // style.
    for (const Paragraph &p : table.cell(0, 1).paragraphs)
        QCOMPARE(p.paraStyle, p.runs.empty() ? ParaStyles::Justified : ParaStyles::Right);
    // Below the table: two empty lines, then the return line.
    QCOMPARE(lines(doc.body).mid(1, 2), (QStringList{"", ""}));
    // The table counts as one block at index 0 and the empty lines take 1 and 2. Each row has a
    // sender name, so the return line is present in all of them.
    QCOMPARE(returnLineIndex(doc), 3);
}

void TestLetterDocument::design2ShowsSenderOnlyInReturnLine()
{
    const LetterLayoutInput in = fixtureLetter();
    const LetterDocument doc = build(2, in);
    const QStringList body = lines(doc.body);
    QCOMPARE(body.mid(0, 8), repeat(QString(), 8));
    QCOMPARE(returnLineIndex(doc), 8);
    // The lines from the return line on: the recipient block with its leading empty line, its
    // fifth line left empty, three empty lines, then the start of the letter's tail.
    const QStringList expected =
        QStringList{"Muster GmbH · Max Muster · Hauptstraße 1 · 12345 Musterstadt", ""} +
        QStringList{"Beispiel AG", "Erika Beispiel", "Nebenweg 2", "54321 Beispielort", ""} +
        repeat(QString(), 3) + QStringList{"Musterstadt, den 14.12.2020", "", "", "Ihre Anfrage"};
    QCOMPARE(body.mid(8, expected.size()), expected);
    // Telephone digits and street are searched for because the sender's town and name may rightly
    // appear elsewhere, the town for instance in the date line.
    for (int i = 0; i < body.size(); ++i) {
        if (i != 8)
            QVERIFY2(!body[i].contains(QStringLiteral("0123")) &&
                         !body[i].contains(QStringLiteral("Hauptstraße")),
                     qPrintable(body[i]));
    }
    QVERIFY(doc.footer.empty());
    QCOMPARE(doc.page.marginsMm, QMarginsF(20, 20, 20, 20));
}

void TestLetterDocument::fontOverride()
{
    LetterLayoutInput in = fixtureLetter();
    // The message brings its own font and size, \fs28 being 14 points as RTF counts half points.
    // Both have to give way to the override, while bold has to survive.
    in.nachricht = QByteArrayLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}"
                                     "\\f0\\fs28\\b Fett\\b0  normal\\par}");
    const LetterDocument doc = build(0, in, LayoutFont{QStringLiteral("Arial"), 20});
    for (const TextStyle &style : doc.textStyles)
        QCOMPARE(style.fontName, QStringLiteral("Arial"));
    // The override's font name reaches every style, but its size does not: the return line, both
    // Exclus styles and the footer stay at 6, 14, 8 and 8 points while the others listed take 20.
    const std::pair<int, double> sizes[] = {{TextStyles::Normal, 20},    {TextStyles::Bold, 20},
                                            {TextStyles::ReturnLine, 6}, {TextStyles::Exclus, 14},
                                            {TextStyles::Exclus2, 8},    {TextStyles::FaxTitle, 20},
                                            {TextStyles::Footer, 8},     {14, 20}};
    for (const auto &[index, size] : sizes)
        QCOMPARE(doc.textStyles.at(size_t(index)).size, size);
    // Guards the loop: without it the test would pass even if the message's paragraph were
    // missing.
    bool found = false;
    for (const Block &block : doc.body) {
        const auto *p = std::get_if<Paragraph>(&block);
        if (!p || !p->text().startsWith(QStringLiteral("Fett")))
            continue;
        found = true;
        // Bold comes from the message, name and size from the override. The text after \b0 is the
        // second run and must point to a style that is not bold.
        const TextStyle &bold = doc.textStyles.at(size_t(p->runs.at(0).textStyle));
        QVERIFY(bold.bold);
        QCOMPARE(bold.size, 20.0);
        QCOMPARE(bold.fontName, QStringLiteral("Arial"));
        QVERIFY(!doc.textStyles.at(size_t(p->runs.at(1).textStyle)).bold);
    }
    QVERIFY(found);
    // The build starts from the fixed tables every time.
    LetterDocument again = doc;
    buildLetterDocument(again, 2, fixtureLetter(), LayoutFont{});
    QCOMPARE(again.textStyles.size(), build(2, fixtureLetter()).textStyles.size());
    QVERIFY(again.textStyles.size() < doc.textStyles.size());
    QCOMPARE(again.textStyles[0].fontName, QStringLiteral("Tahoma"));
    QCOMPARE(again.textStyles[0].size, 10.0);
}

void TestLetterDocument::emptyLetterBuildsEveryDesign()
{
    LetterLayoutInput in;
    // The heading for enclosures is printed even though the list itself is empty, which leaves an
    // empty last line.
    in.enclosures = true;
    for (int design = 0; design <= 2; ++design) {
        const LetterDocument doc = build(design, in);
        QCOMPARE(returnLineIndex(doc), -1);
        const QStringList body = lines(doc.body);
        // Place and date are both empty, so this remainder is the whole line and can be found by
        // exact match.
        const int date = int(body.indexOf(QStringLiteral(", den ")));
        // Sender block (7 lines, 1 table + 2 empty, 8 empty), then recipient: 1 + 5 + 3.
        const int head = design == 0 ? 7 : design == 1 ? 3 : 8;
        // With no company and no name the return line and its break are missing, so the
        // recipient's nine lines follow the head directly. The date lands at index 16, 12 or 17
        // for designs 0, 1 and 2.
        QCOMPARE(date, head + 9);
        QCOMPARE(body.last(), QString());
        QVERIFY(body.contains(QStringLiteral("Anlagen:")));
    }
}

// Creates the application object before the tests run, which text documents and their fonts need.
// The class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestLetterDocument)
#include "tst_letterdocument.moc"
