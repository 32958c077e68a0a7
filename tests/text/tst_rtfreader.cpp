// Reading RTF that other programs write, and RTF that is damaged.
//
// tests/data/rtf holds the fixtures: lo_*.rtf are LibreOffice 7.4's own output
// (`soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf` on the
// pages in sources/); word_style.rtf and wordpad_style.rtf are written by hand
// in the way those programs write. Each has an .expected description of the
// document it must give.

#include "docdump.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "textimages.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace
{

// An unreadable file and an empty one both come back as an empty array, so callers must check for
// emptiness; fixtures() does so before it parses anything.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The picture is encoded in memory, so the tests hold the exact bytes they embed and can compare
// them with what the reader stored.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Goes through the blocks in document order, so index n is the nth picture. A fragment is a run of
// characters with one format: two identical pictures side by side would count once, which is why
// pictureForms() puts a letter between its pictures.
QList<QTextImageFormat> images(const QTextDocument &doc)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                out << it.fragment().charFormat().toImageFormat();
        }
    }
    return out;
}

// Gives the format of the first character of the first match. The search ignores case and matches
// inside words, so a test document must not hold the same letters earlier. A word that is not
// found gives an empty format.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &word)
{
    QTextCursor c = doc.find(word);
    if (c.isNull())
        return {};
    // A cursor reports the format of the character before it, so it has to stand one position
    // behind the start of the match.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its table. The names of such a pair must stay in step, or the rows no longer reach their
// test.
class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    void fixtures_data();
    void fixtures();
    void text_data();
    void text();
    void characterStateChanges();
    void highlightColours_data();
    void highlightColours();
    void pictureForms();
    void brokenInput_data();
    void brokenInput();
    void hostileInputStaysFast();
    void notRtfLoadsAsPlainText();
};

void TestRtfReader::fixtures_data()
{
    // "name" is the file name without its ending; "warning" is the exact message expected, where
    // an empty string means that the reader must stay silent.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::newRow("LibreOffice: characters, paragraphs, link, picture")
        << QStringLiteral("lo_formatting") << QString();
    QTest::newRow("LibreOffice: nested and numbered lists") << QStringLiteral("lo_lists") << QString();
    QTest::newRow("LibreOffice: merged cells and a nested table") << QStringLiteral("lo_tables") << QString();
    QTest::newRow("Word: list levels, fields, shapes, nested table, row properties last")
        << QStringLiteral("word_style") << QString();
    QTest::newRow("WordPad: old numbering, metafile picture")
        << QStringLiteral("wordpad_style")
        << QStringLiteral("Ein Bild in einem nicht unterstützten Format (etwa WMF oder EMF) wird als graues "
                          "Feld gezeigt.");
}

void TestRtfReader::fixtures()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    // The macro has to be a string literal, because it is joined to "/rtf/" at compile time.
    const QString base = QStringLiteral(NOTELLA_TEST_DATA "/rtf/") + name;
    const QByteArray rtf = readFile(base + QStringLiteral(".rtf"));
    // Trimming removes the line break at the end of the file, which would otherwise become an
    // extra empty line in the comparison below. The dump is not trimmed, so it must not end in a
    // line break itself.
    const QString expected = QString::fromUtf8(readFile(base + QStringLiteral(".expected"))).trimmed();
    // A missing fixture is caught here and not mistaken for a parsing error.
    QVERIFY(!rtf.isEmpty());
    QVERIFY(!expected.isEmpty());
    QTextDocument doc;
    QString actualWarning;
    QVERIFY(RtfReader::read(rtf, &doc, &actualWarning));
    QCOMPARE(actualWarning, warning);
    // Comparing lists of lines lets a failure name the first line that differs, not just two long
    // strings.
    QCOMPARE(docdump::dump(doc).split(u'\n'), expected.split(u'\n'));
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("\\uc2 skips two fallback bytes")
        << QByteArray("{\\rtf1 \\uc2 A\\u8364\\'80\\'80B\\uc1 \\u916?C}") << QStringLiteral("A€BΔC");
    QTest::newRow("\\uc0 has no fallback") << QByteArray("{\\rtf1\\uc0\\u8364 x}") << QStringLiteral("€x");
    QTest::newRow("\\uc is scoped to its group")
        << QByteArray("{\\rtf1{\\uc0\\u8364}\\u8364?x}") << QStringLiteral("€€x");
    // Three characters are due to be skipped, but the brace comes first and cancels the rest, so
    // "ab" outside the group survives.
    QTest::newRow("fallback ends at a group end")
        << QByteArray("{\\rtf1\\uc3{\\u8364}ab}") << QStringLiteral("€ab");
    QTest::newRow("code page 1251") << QByteArray(
                                           "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                                    << QStringLiteral("Привет");
    QTest::newRow("code page 1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}")
                                    << QStringLiteral("šč");
    QTest::newRow("code page 1253") << QByteArray("{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2}")
                                    << QStringLiteral("αβ");
    QTest::newRow("code page 1254") << QByteArray("{\\rtf1\\ansi\\ansicpg1254 \\'fe\\'f0}")
                                    << QStringLiteral("şğ");
    QTest::newRow("code page 437 by \\pc") << QByteArray("{\\rtf1\\pc \\'81\\'84}") << QStringLiteral("üä");
    QTest::newRow("code page 850 by \\pca") << QByteArray("{\\rtf1\\pca \\'9c\\'e1}") << QStringLiteral("£ß");
    QTest::newRow("euro in 1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'80}") << QStringLiteral("€");
    // Raw bytes above 127 must decode like \' escapes. The literal is split before "e" because C++
    // would otherwise read \xdfe as one hex escape.
    QTest::newRow("8-bit text in the code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 Gr\xfc\xdf"
                                                               "e}")
                                                 << QStringLiteral("Grüße");
    // 82 and a0 are two halves of one character, so bytes from neighbouring \' escapes must be
    // gathered before they are decoded.
    QTest::newRow("double-byte code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}") << QStringLiteral("あい");
    // The font in force picks the table: e4 is "ä" under \f0, which names no charset, while e1 and
    // e2 under \f1 are Greek letters because charset 161 stands for Greek.
    QTest::newRow("font charset decides the code page")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Arial Greek;}}\\f0 a\\'e4 "
                      "\\f1\\'e1\\'e2}")
        << QStringLiteral("aä αβ");
    // The star tells a reader to drop a destination it does not know, along with the groups nested
    // in it.
    QTest::newRow("starred unknown destination skipped")
        << QByteArray("{\\rtf1 A{\\*\\unbekannt geheim {\\b auch}}B}") << QStringLiteral("AB");
    QTest::newRow("text-free destinations skipped")
        << QByteArray(
               "{\\rtf1{\\info{\\title Titel}{\\author Autor}}{\\stylesheet{\\s0 Normal;}}{\\header Kopf}"
               "{\\footer Fuss}{\\footnote Fussnote}{\\*\\bkmkstart m}Text}")
        << QStringLiteral("Text");
    QTest::newRow("unknown control words ignored")
        << QByteArray("{\\rtf1\\foo\\bar42 A\\baz-3 B\\paperw11906\\margl1134 C}") << QStringLiteral("ABC");
    QTest::newRow("field shows its result")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 7}} Seiten}")
        << QStringLiteral("7 Seiten");
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 A{\\v versteckt}B\\v C\\v0 D}")
                                 << QStringLiteral("ABD");
    // The blank after a control word only ends that word, so none appears around the dashes and
    // quotes in the result.
    QTest::newRow("special characters")
        << QByteArray(
               "{\\rtf1 a\\~b\\emdash c\\endash d\\lquote e\\rquote f\\ldblquote g\\rdblquote h\\bullet}")
        << (QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b—c–d‘e’f“g”h•"));
    // The backslash stands before a CR LF pair, which must count as one paragraph end and not two.
    QTest::newRow("escaped specials, backslash-newline ends a paragraph")
        << QByteArray("{\\rtf1 a\\\\b\\{c\\}\\\r\nd}") << QStringLiteral("a\\b{c}\nd");
    QTest::newRow("\\upr takes the Unicode alternative")
        << QByteArray("{\\rtf1{\\upr{ANSI}{\\*\\ud{Uni\\u8364 ?}}}}") << QStringLiteral("Uni€");
    QTest::newRow("tab and line break") << QByteArray("{\\rtf1 a\\tab b\\line c}")
                                        << (QStringLiteral("a\tb") + QChar(0x2028) + QStringLiteral("c"));
    // A line break in the file joins "zusam" and "men". After \par the CR LF is dropped too, so
    // the blank that follows is real text and stays in front of "neu".
    QTest::newRow("line breaks in the file are no text")
        << QByteArray("{\\rtf1 zusam\r\nmen\\par\r\n neu}") << QStringLiteral("zusammen\n neu");
    QTest::newRow("last paragraph without \\par") << QByteArray("{\\rtf1 Hallo}") << QStringLiteral("Hallo");
    QTest::newRow("groups do not end paragraphs")
        << QByteArray("{\\rtf1 {A}{B}\\par C}") << QStringLiteral("AB\nC");
    QTest::newRow("\\page and \\sect end paragraphs")
        << QByteArray("{\\rtf1 A\\page B\\sect C}") << QStringLiteral("A\nB\nC");
    // The writer's ready-made number or bullet is dropped in both forms, \pntext and \listtext,
    // since it would otherwise show up as typed text.
    QTest::newRow("list number texts are not shown")
        << QByteArray("{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Punkt\\par{\\listtext "
                      "1.\\tab}Zwei}")
        << QStringLiteral("Punkt\nZwei");
    // \shptxt is read although it sits in a starred group, while the shape's property names and
    // values are not. \shprslt holds a substitute for the same shape and would repeat its content.
    QTest::newRow("text box of a shape")
        << QByteArray("{\\rtf1 A{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}"
                      "{\\shptxt Kasten\\par}}{\\shprslt Ersatz}}B}")
        << QStringLiteral("AKasten\nB");
    // Negative values wrap at 65536: -560 is U+FDD0 and -559 is U+FDD1, which QTextDocument uses
    // for frame boundaries, and -4 is U+FFFC, its mark for an embedded object. As text they would
    // corrupt the structure of the document.
    QTest::newRow("Qt's structure characters never enter as text")
        << QByteArray("{\\rtf1 a\\u-560?\\u-559?\\u-4?\\u8233?\\u10?\\u65279?b}") << QStringLiteral("ab");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &doc, &warning));
    QCOMPARE(warning, QString());
    // Built block by block because toPlainText() turns U+2028 into a line feed and a no-break
    // space into a blank, which would hide differences the rows check for.
    QString plain;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        plain += (b == doc.begin() ? QString() : QStringLiteral("\n")) + b.text();
    QCOMPARE(plain, text);
}

void TestRtfReader::characterStateChanges()
{
    // One run of text carries its state from letter to letter, so each check also proves that the
    // earlier settings were undone. \fs counts half points: \fs40 is 20 pt. Colour index 2 is blue
    // both in this table and in Word's fixed list, so the result for X does not depend on how
    // \highlight is understood.
    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Mono;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\deff0 "
                           "\\f1\\b\\i\\ul\\strike\\super\\fs40\\cf1\\highlight2 X"
                           "\\b0\\i0\\ulnone\\strike0\\nosupersub\\fs20\\cf0\\highlight0 Y"
                           "\\b\\sub\\cb1 Z\\plain W{\\chcbpat2\\ul V}U\\b\\up6 T}";
    QTextDocument doc;
    QVERIFY(RtfReader::read(rtf, &doc));
    // Checked first, because formatOf() can only find the letters if all of them arrived.
    QCOMPARE(doc.toPlainText(), QStringLiteral("XYZWVUT"));
    const QString x = docdump::chars(doc, formatOf(doc, QStringLiteral("X")));
    QCOMPARE(x, QStringLiteral("Liberation Mono,20.0,b,i,u,s,sup,fg#ff0000,bg#0000ff"));
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("Y"))), QStringLiteral("Liberation Mono,10.0"));
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("Z"))),
             QStringLiteral("Liberation Mono,10.0,b,sub,bg#ff0000"));
    // \plain returns to the default font at 12 points, nothing else.
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("W"))), QStringLiteral("Liberation Sans,12.0"));
    // The shading and underline of V are set inside a group and must be gone again at U.
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("V"))),
             QStringLiteral("Liberation Sans,12.0,u,bg#0000ff"));
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("U"))), QStringLiteral("Liberation Sans,12.0"));
    QCOMPARE(docdump::chars(doc, formatOf(doc, QStringLiteral("T"))),
             QStringLiteral("Liberation Sans,12.0,b,sup"));
}

// Word's \highlight is one of its sixteen fixed colours; the rich edit control
// and this program's earlier files meant an entry of the colour table.
void TestRtfReader::highlightColours_data()
{
    QTest::addColumn<QByteArray>("generator");
    QTest::addColumn<QString>("expected");
    // Index 7 is yellow in Word's list but #008000 in the table built by highlightColours(), so
    // the colour shows which meaning was chosen. Without a generator Word's meaning holds.
    QTest::newRow("word") << QByteArray("{\\*\\generator Microsoft Word 11.0.8134;}") << u"bg#ffff00"_qs;
    QTest::newRow("no generator") << QByteArray() << u"bg#ffff00"_qs;
    QTest::newRow("wordpad") << QByteArray("{\\*\\generator Riched20 10.0.19041}") << u"bg#008000"_qs;
    QTest::newRow("this program") << QByteArray("{\\*\\generator Notella;}") << u"bg#008000"_qs;
}

void TestRtfReader::highlightColours()
{
    QFETCH(QByteArray, generator);
    QFETCH(QString, expected);
    // The table begins with an empty entry 0. Red, blue, black and three greys fill 1 to 6, which
    // puts #008000 at index 7.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green0\\blue0;"
                     "\\red0\\green0\\blue255;\\red0\\green0\\blue0;\\red10\\green10\\blue10;"
                     "\\red20\\green20\\blue20;\\red30\\green30\\blue30;\\red0\\green128\\blue0;}";
    // The generator group comes before the first \highlight, so the reader knows the writer by the
    // time it must choose a meaning.
    rtf += generator;
    rtf += "\\f0\\fs20 {\\highlight7 X}Y}";
    QTextDocument doc;
    QVERIFY(RtfReader::read(rtf, &doc));
    QCOMPARE(docdump::chars(doc, formatOf(doc, u"X"_qs)), u"Liberation Sans,10.0,"_qs + expected);
    QCOMPARE(docdump::chars(doc, formatOf(doc, u"Y"_qs)), u"Liberation Sans,10.0"_qs);

    // What this program writes reads back as the same colour, whatever reads it:
    // shading from the colour table, never \highlight.
    const QByteArray written = RtfWriter::write(doc);
    QVERIFY(!written.contains("\\highlight"));
    QVERIFY(written.contains("\\chcbpat"));
    QTextDocument again;
    QVERIFY(RtfReader::read(written, &again));
    // The written file goes back through the same reader, so a change to how either side treats
    // \chcbpat shows up here.
    QCOMPARE(docdump::chars(again, formatOf(again, u"X"_qs)), u"Liberation Sans,10.0,"_qs + expected);
}

void TestRtfReader::pictureForms()
{
    const QByteArray png = pngBytes(30, 20);
    QByteArray spacedHex = png.toHex();
    // Works from the end to the front, so an insertion does not shift the places still to come.
    // The number of hex digits is even and the step is 7, so breaks fall in turn at odd and even
    // places; at the odd ones they separate the two digits of a single byte.
    for (qsizetype i = spacedHex.size() - 7; i > 0; i -= 7)
        spacedHex.insert(i, i % 2 ? "\r\n" : " ");
    QImage dibSource(4, 3, QImage::Format_RGB32);
    dibSource.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    dibSource.save(&buffer, "BMP");
    const QByteArray dib = bmp.mid(14); // a DIB is a BMP without its file header

    // The same PNG appears as hex and as raw data. After \bin come the length, one blank, then
    // exactly that many bytes, which may include braces or backslashes and must not be parsed.
    // Picture d is a PNG labelled as JPEG, and its \nonshppict twin must be skipped, or it would
    // add a fifth picture.
    const QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picw30\\pich20 " + spacedHex +
                           "}"
                           "b{\\pict\\pngblip\\picwgoal900\\pichgoal600\\picscalex200\\picscaley200\\bin" +
                           QByteArray::number(png.size()) + " " + png +
                           "}"
                           "c{\\pict\\dibitmap0\\picw4\\pich3 " +
                           dib.toHex() +
                           "}"
                           "d{\\*\\shppict{\\pict\\jpegblip " +
                           png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}e}";
    QTextDocument doc;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &doc, &warning));
    QCOMPARE(warning, QString());
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("abcde"));
    const QList<QTextImageFormat> found = images(doc);
    QCOMPARE(found.size(), 4);
    // Hex with line breaks and blanks, and raw \bin data, give the same bytes.
    QCOMPARE(TextImages::encoded(doc, found[0].name()).bytes, png);
    // Equal data gets the same name, so a repeated picture is stored once.
    QCOMPARE(found[1].name(), found[0].name());
    // Without a goal size no width is set, and an unset width reads as 0; \picw alone does not
    // count as a display size.
    QCOMPARE(found[0].width(), 0.0);
    QCOMPARE(found[1].width(), 120.0); // 900 twips at 200 %
    // A pixel is 15 twips here: 600 / 15 = 40, doubled by the scale to 80.
    QCOMPARE(found[1].height(), 80.0);
    const TextImages::Encoded fromDib = TextImages::encoded(doc, found[2].name());
    // The bitmap without a file header is converted to PNG and must keep its 4 by 3 pixels.
    QCOMPARE(fromDib.kind, TextImages::Kind::Png);
    QCOMPARE(fromDib.pixels, QSize(4, 3));
    // The bytes decide the kind, whatever the blip says.
    QCOMPARE(TextImages::encoded(doc, found[3].name()).kind, TextImages::Kind::Png);
}

void TestRtfReader::brokenInput_data()
{
    // "recovered" lists pieces of text that must survive the damage; "warns" says whether the
    // reader must report a problem. Reading has to succeed in all rows.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("recovered");
    QTest::addColumn<bool>("warns");
    const QByteArray png = pngBytes(8, 8).toHex();
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 Hallo {\\b Welt") << QStringList{"Hallo Welt"}
                                     << true;
    QTest::newRow("extra closing braces")
        << QByteArray("{\\rtf1 Hallo}} Welt}") << QStringList{"Hallo", "Welt"} << true;
    // 40 hex digits are 20 bytes: the picture breaks off soon after the PNG signature, and its
    // group is never closed.
    QTest::newRow("truncated hex picture at the end")
        << QByteArray("{\\rtf1 Vor {\\pict\\pngblip " + png.left(40)) << QStringList{"Vor"} << true;
    QTest::newRow("truncated hex picture, text after it")
        << QByteArray("{\\rtf1 Vor {\\pict\\pngblip " + png.left(png.size() / 2) + "} Nach}")
        << QStringList{"Vor", "Nach"} << true;
    QTest::newRow("odd number of hex digits")
        << QByteArray("{\\rtf1 A{\\pict\\pngblip " + png + "f}B}") << QStringList{"AB"} << false;
    // An unknown code page must not cost the text: fc and df still decode as "ü" and "ß", but the
    // user is warned.
    QTest::newRow("unknown code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg99999 Gr\\'fc\\'dfe}") << QStringList{"Grüße"} << true;
    QTest::newRow("gigantic numbers")
        << QByteArray("{\\rtf1\\fs99999999999999999999999 Text\\li-99999999999999\\u99999999999 x"
                      "{\\uc99999999\\u-99999999999 abc}\\sl999999999999 Ende\\par}")
        << QStringList{"Text", "Ende"} << false;
    QTest::newRow("gigantic table numbers")
        << QByteArray("{\\rtf1\\trowd\\cellx999999999999\\cellx-99999999999\\trgaph99999999999\\pard\\intbl"
                      "\\itap99999999 A\\nestcell\\nestrow\\pard\\intbl B\\cell\\row C}")
        << QStringList{"A", "B", "C"} << false;
    // The announced length runs far past the end of the input, so it must be limited to what is
    // there before anything is copied or reserved.
    QTest::newRow("gigantic \\bin at the end")
        << QByteArray("{\\rtf1 Vor{\\pict\\pngblip\\bin99999999999999 abc}") << QStringList{"Vor"} << true;
    QTest::newRow("negative \\bin") << QByteArray("{\\rtf1 A\\bin-5 B}") << QStringList{"AB"} << false;
    // With 100000 open groups, a reader that called itself for each one could exhaust the stack.
    QTest::newRow("deep nesting") << (QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "Tief")
                                  << QStringList{"Tief"} << true;
    QTest::newRow("many cells in one row")
        << (QByteArray("{\\rtf1\\trowd") + QByteArray("\\cellx100").repeated(500) + "\\pard\\intbl " +
            QByteArray("x\\cell ").repeated(500) + "\\row}")
        << QStringList{"x"} << false;
    QTest::newRow("table without \\row")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B") << QStringList{"A", "B"}
        << true;
    QTest::newRow("\\cell outside a table") << QByteArray("{\\rtf1 A\\cell B\\row C\\nestcell D\\nestrow E}")
                                            << QStringList{"A", "B", "C", "D", "E"} << false;
    QTest::newRow("decreasing cell boundaries")
        << QByteArray(
               "{\\rtf1\\trowd\\cellx3000\\cellx1000\\cellx1000\\pard\\intbl A\\cell B\\cell C\\cell\\row}")
        << QStringList{"A", "B", "C"} << false;
    // Both cells claim to continue a merge that no cell began; their text must still appear.
    QTest::newRow("vertical merge without a start")
        << QByteArray(
               "{\\rtf1\\trowd\\clvmrg\\cellx1000\\clmrg\\cellx2000\\pard\\intbl A\\cell B\\cell\\row}")
        << QStringList{"A", "B"} << false;
    QTest::newRow("lone backslash at the end") << QByteArray("{\\rtf1 Ende\\") << QStringList{"Ende"} << true;
    // An escape without two valid digits gives no character, and the "zz" behind it stays as
    // ordinary text.
    QTest::newRow("bad hex escapes") << QByteArray("{\\rtf1 a\\'zz b\\'4}") << QStringList{"a", "zz b"}
                                     << false;
    // The length is given because the constructor would otherwise stop at the NUL: seven
    // characters up to the blank, then A, NUL, B and the brace make 11.
    QTest::newRow("NUL bytes") << QByteArray("{\\rtf1 A\0B}", 11) << QStringList{"AB"} << false;
    // -10179 is D83D and -8704 is DE00, the two halves of a pair, but the "x" between them leaves
    // each one alone. Each becomes U+FFFD.
    QTest::newRow("broken surrogate pair")
        << QByteArray("{\\rtf1 \\u-10179?x\\u-8704?}")
        << QStringList{QString(QChar(0xFFFD)) + "x" + QChar(0xFFFD)} << false;
    QTest::newRow("list override that does not exist")
        << QByteArray("{\\rtf1\\pard\\ls7\\ilvl99 Punkt\\par}") << QStringList{"Punkt"} << false;
    // The first byte of \leveltext gives its length: 255 is announced but only one placeholder
    // follows, so the length must be checked before it is used as an index.
    QTest::newRow("leveltext longer than it is")
        << QByteArray(
               "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'ff\\'00;}}\\listid1}}"
               "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 Eins\\par}")
        << QStringList{"Eins"} << false;
    QTest::newRow("empty groups only") << QByteArray("{\\rtf1{}{}{{}}}") << QStringList{""} << false;
    QTest::newRow("text only after the end")
        << QByteArray("{\\rtf1}Nachtrag") << QStringList{"Nachtrag"} << false;
}

void TestRtfReader::brokenInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, recovered);
    QFETCH(bool, warns);
    QTextDocument doc;
    QString warning;
    QVERIFY(RtfReader::read(rtf, &doc, &warning));
    // Only the presence of a warning is compared, not its wording.
    QCOMPARE(!warning.isEmpty(), warns);
    // The mark of an embedded picture is removed so that text on both sides of it joins up, as in
    // "AB".
    const QString text = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    // The pieces are looked for one by one, so neither their order nor additional text between
    // them is checked.
    for (const QString &part : recovered)
        QVERIFY2(text.contains(part),
                 qPrintable(QStringLiteral("missing \"%1\" in \"%2\"").arg(part, text.left(200))));
}

void TestRtfReader::hostileInputStaysFast()
{
    // Shapes of input that make careless parsers quadratic; each is about 1 MB.
    const QList<QByteArray> inputs = {
        "{\\rtf1 " + QByteArray("{\\b x}{\\i y}").repeated(75000),
        "{\\rtf1 " + QByteArray("{\\fs1 a}{\\fs2 b}{\\fs3 c}").repeated(40000),
        "{\\rtf1\\trowd\\cellx100\\pard\\intbl " + QByteArray("a\\cell\\row ").repeated(20000),
        "{\\rtf1 " + QByteArray("\\pard\\intbl\\itap12 x\\nestcell ").repeated(30000),
        "{\\rtf1 " + QByteArray(1000000, '{'),
    };
    // Only the time counts, so the result of read() is ignored. Each input gets a fresh document
    // and its own limit of 20 seconds; destroying the document is not measured.
    for (const QByteArray &rtf : inputs) {
        QElapsedTimer timer;
        timer.start();
        QTextDocument doc;
        RtfReader::read(rtf, &doc);
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }
}

void TestRtfReader::notRtfLoadsAsPlainText()
{
    QTextDocument doc;
    // Old content shows that a failed read replaces the document and does not append to it.
    QTextCursor(&doc).insertText(QStringLiteral("vorher"));
    QString warning;
    // False means "not RTF", yet the document is filled all the same, so callers must not take
    // false for an untouched document.
    QVERIFY(!RtfReader::read(QByteArray("Gr\xc3\xbc\xc3\x9f"
                                        "e\nzweite Zeile"),
                             &doc, &warning));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Grüße\nzweite Zeile"));
    QCOMPARE(warning, QStringLiteral("Der Text ist kein RTF und wurde als reiner Text geladen."));
    // Not UTF-8: the single-byte code page.
    QVERIFY(!RtfReader::read(QByteArray("Gr\xfc\xdf"
                                        "e \x80"),
                             &doc));
    // The byte fc cannot occur in UTF-8, so the whole text falls back to the code page, where 80
    // is the euro sign.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Grüße €"));
    // Empty input is not RTF either, but there is nothing to report. The variable still holds the
    // message from the first call, so this also checks that read() clears it.
    QVERIFY(!RtfReader::read(QByteArray(), &doc, &warning));
    QCOMPARE(doc.toPlainText(), QString());
    QCOMPARE(warning, QString());
}

// Supplies main() with an application object. The moc file has to be included below because the
// Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
