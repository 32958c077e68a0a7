/*
 * Turns a QTextDocument into RTF bytes: the body is written first and the header last. A single
 * Writer flattens the root frame into a list of blocks and tables and appends them to one body
 * buffer; a table's cells go back through the same path one level deeper, so tables can nest.
 * While the body grows, fonts, colours and lists get their numbers on first use, in tables shared
 * by the whole Writer. The header declares those tables and must stand first in the output, so
 * run() builds it once the body is complete and then joins the two.
 */
#include "rtfwriter.h"

#include "rtfescape.h"
#include "rtfmodel.h"
#include "textimages.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <vector>

using RtfEscape::appendText;
using RtfEscape::appendWord;

namespace
{

// Qt lays text out in device-independent pixels at 96 per inch; RTF measures in
// twips, 1440 per inch.
int twips(double px)
{
    // 1440 / 96 = 15 twips per pixel, so 10 px become 150. Fractions are rounded to the nearest
    // twip.
    return qRound(px * 15.0);
}

// Width of the text area when the document sets none: A4 with 2.5 cm margins.
constexpr int kDefaultTextWidth = 9071;

// One step of the output: a table when `table` is set, otherwise the paragraph in `block`. Code
// that reads an Item must test `table` first, because the block is then invalid.
struct Item {
    QTextBlock block;
    QTextTable *table = nullptr;
};

// Blocks and tables of a frame or a cell in order; other frames are flattened.
void collect(QTextFrame::iterator it, std::vector<Item> &out)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            // A table stays one item because writeTable walks its cells itself. The content of
            // another frame joins the same list, so such a frame leaves no trace of its own border
            // or margins.
            if (auto *table = qobject_cast<QTextTable *>(frame))
                out.push_back({{}, table});
            else
                collect(frame->begin(), out);
        } else if (it.currentBlock().isValid()) {
            out.push_back({it.currentBlock(), nullptr});
        }
    }
}

// Gives the RTF \levelnfc code of a list style. Styles without a case, the disc among them, count
// as bullets.
int levelNumberFormat(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return 0;
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 23; // bullet
    }
}

// Each result is a single UTF-16 unit; header() relies on that when it writes 1 as the length of
// the level text.
QString bulletText(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        return QString(QChar(0x2022));
    }
}

// Derived from levelNumberFormat so that the bullet written in a paragraph and the level declared
// in header() cannot disagree.
bool isBullet(QTextListFormat::Style style)
{
    return levelNumberFormat(style) == 23;
}

// An explicitly empty suffix counts as set and gives a bare number; only a missing property falls
// back to the dot.
QString numberSuffix(const QTextListFormat &format)
{
    // Qt numbers "1." when the format names no suffix.
    return format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
}

// Good for one run(): the body and the tables are never cleared. It keeps a reference to the
// document, which must outlive it.
class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc), m_defaultFont(doc.defaultFont())
    {
        // Registered before any text so that the default font gets number 0, which \deff0 in the
        // header and the fallback for empty names in fontIndex refer to.
        fontIndex(m_defaultFont.family());
    }

    QByteArray run();

private:
    void writeItems(const std::vector<Item> &items, int depth, int width, const char *lastTerminator);
    void writeBlock(const QTextBlock &block, int depth, const char *terminator);
    void writeTable(QTextTable *table, int depth, int width);
    QByteArray borderWords(double width, QTextFrameFormat::BorderStyle style, const QBrush &brush);
    QByteArray rowDefinition(QTextTable *table, int row, const std::vector<int> &bounds,
                             const std::vector<QTextLength> &constraints);
    void writeCharFormat(QByteArray &out, const QTextCharFormat &format);
    bool writeImage(const QTextImageFormat &format);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    int listIndex(QTextList *list);
    QByteArray header();

    const QTextDocument &m_doc;
    QFont m_defaultFont;
    QByteArray m_body;
    // The position in this list is the font's \f number, so entries may only be appended.
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    // Opaque colours; the one at position i has colour number i + 1.
    std::vector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    // The list at position i has number i + 1, used for both \ls and \listid.
    std::vector<QTextList *> m_lists;
    // Keyed by the list object, so two lists with equal formats keep separate numbers and count
    // separately.
    QHash<QTextList *, int> m_listIndex;
};

int Writer::fontIndex(const QString &name)
{
    // Font names are text inside the font table, ended by a semicolon.
    QString family = RtfEscape::printable(name).trimmed();
    family.remove(u';');
    // The constructor's call passes this test even with an empty name, since the table is still
    // empty then. Entry 0 therefore exists whenever a later empty name returns it.
    if (family.isEmpty() && !m_fonts.isEmpty())
        return 0;
    // Looked up by the cleaned name, the same one that is stored, so "A;B" and "AB" share one
    // entry.
    auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int index = int(m_fonts.size());
    m_fonts.append(family);
    m_fontIndex.insert(family, index);
    return index;
}

int Writer::colorIndex(const QColor &color)
{
    // The RTF colour table has no transparency. Forcing alpha to opaque makes a half-transparent
    // red and a solid red share one entry.
    const QRgb rgb = color.rgb() | 0xFF000000u;
    auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.push_back(rgb);
    const int index = int(m_colors.size()); // entry 0 is the automatic colour
    m_colorIndex.insert(rgb, index);
    return index;
}

int Writer::listIndex(QTextList *list)
{
    auto it = m_listIndex.constFind(list);
    if (it != m_listIndex.constEnd())
        return *it;
    m_lists.push_back(list);
    // Taken after the push, so numbering starts at 1, as header() counts when it writes the list
    // tables.
    const int index = int(m_lists.size());
    m_listIndex.insert(list, index);
    return index;
}

QByteArray Writer::run()
{
    std::vector<Item> items;
    collect(m_doc.rootFrame()->begin(), items);
    int width = kDefaultTextWidth;
    // A document without a set width reports a negative one and keeps the default. Otherwise both
    // margins are taken off: 600 px with a margin of 4 gives 592 px, or 8880 twips. The floor of
    // one inch keeps the width positive for very narrow documents.
    if (m_doc.textWidth() > 0)
        width = std::max(twips(m_doc.textWidth() - 2 * m_doc.documentMargin()), 1440);
    writeItems(items, 0, width, "\\par");
    QByteArray out = header();
    out += m_body;
    // Closes the {\rtf1 group that header() leaves open.
    out += "}\n";
    return out;
}

// `depth` is the table nesting: 0 for body text, 1 in a cell of an outer table, 2 in a table
// inside that cell. `width` is the room in twips that a table may fill. `lastTerminator` ends the
// last item in place of \par, because a cell's last paragraph is closed by its cell mark and not
// by a paragraph mark.
void Writer::writeItems(const std::vector<Item> &items, int depth, int width, const char *lastTerminator)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        if (items[i].table) {
            writeTable(items[i].table, depth + 1, width);
            // A cell must end with a paragraph; Qt always puts one after a table.
            if (last && depth > 0) {
                // The closing paragraph belongs to the enclosing cell, so it uses this call's
                // depth and not the table's. At depth 1 it reads \pard\intbl\cell.
                m_body += "\\pard\\intbl";
                if (depth > 1)
                    appendWord(m_body, "\\itap", depth);
                m_body += lastTerminator;
                m_body += '\n';
            }
        } else {
            writeBlock(items[i].block, depth, last ? lastTerminator : "\\par");
        }
    }
}

void Writer::writeBlock(const QTextBlock &block, int depth, const char *terminator)
{
    const QTextBlockFormat format = block.blockFormat();
    // A reference to the body, not a copy: writeImage appends to m_body directly, and its picture
    // must land between the text runs written here.
    QByteArray &out = m_body;
    // Paragraph properties carry over in RTF until they are reset. Starting from \pard lets the
    // code below leave out every value that is zero.
    out += "\\pard";
    if (depth > 0)
        out += "\\intbl";
    // \intbl alone means nesting level 1, so \itap is needed only from level 2 on.
    if (depth > 1)
        appendWord(out, "\\itap", depth);
    switch (format.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight:
        out += "\\qr";
        break;
    case Qt::AlignHCenter:
        out += "\\qc";
        break;
    case Qt::AlignJustify:
        out += "\\qj";
        break;
    default:
        out += "\\ql";
        break;
    }
    QTextList *list = block.textList();
    if (list) {
        // Qt counts list indents from 1, RTF levels from 0 to 8. Indent 1 becomes level 0, and
        // anything above 9 stays at level 8.
        const int level = std::clamp(list->format().indent() - 1, 0, 8);
        appendWord(out, "\\ls", listIndex(list));
        appendWord(out, "\\ilvl", level);
        appendWord(out, "\\fi", -360);
        appendWord(out, "\\li", 720 * (level + 1));
    } else {
        // `indent` counts steps of the document's indent width: a margin of 10 px and 2 steps of
        // 40 px make 90 px, or \li1350.
        const double left = format.leftMargin() + format.indent() * m_doc.indentWidth();
        if (int li = twips(left))
            appendWord(out, "\\li", li);
        if (int fi = twips(format.textIndent()))
            appendWord(out, "\\fi", fi);
    }
    if (int ri = twips(format.rightMargin()))
        appendWord(out, "\\ri", ri);
    if (int sb = twips(format.topMargin()))
        appendWord(out, "\\sb", sb);
    if (int sa = twips(format.bottomMargin()))
        appendWord(out, "\\sa", sa);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (format.lineHeight() > 0 && qRound(format.lineHeight()) != 100) {
            // With \slmult1 the value is in 240ths of a line, so percent times 2.4: 150 % becomes
            // \sl360. 100 % is single spacing and needs no word.
            appendWord(out, "\\sl", qRound(format.lineHeight() * 2.4));
            out += "\\slmult1";
        }
        break;
    case QTextBlockFormat::MinimumHeight: // \slN: at least N twips
        if (int sl = twips(format.lineHeight()); sl > 0)
            appendWord(out, "\\sl", sl);
        break;
    case QTextBlockFormat::FixedHeight: // \sl-N: exactly N twips
        if (int sl = twips(format.lineHeight()); sl > 0)
            appendWord(out, "\\sl", -sl);
        break;
    default:
        break;
    }
    if (list) {
        // For readers without list support: the number or bullet as text.
        const QTextListFormat::Style style = list->format().style();
        out += "{\\listtext\\pard\\plain ";
        // itemText gives the number as the list shows it, including its prefix and suffix.
        appendText(out, isBullet(style) ? bulletText(style) : list->itemText(block));
        out += "\\tab}";
    } else {
        out += ' ';
    }

    // Stays false when the paragraph has no fragments, or only pictures that could not be written
    // and text that hasText() rejects; the paragraph is then ended as an empty one.
    bool written = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat charFormat = fragment.charFormat();
        if (charFormat.isImageFormat()) {
            // Neighbouring pictures with the same format form one fragment with one character for
            // each, so a length of 3 means the picture three times. writeImage stands left of the
            // || so that it runs for each of them, even after one has succeeded.
            for (int n = 0; n < fragment.length(); ++n)
                written = writeImage(charFormat.toImageFormat()) || written;
            continue;
        }
        if (!RtfEscape::hasText(fragment.text()))
            continue;
        written = true;
        // An anchor without an address, such as a named target, is written as ordinary text.
        const QString href = charFormat.isAnchor() ? charFormat.anchorHref() : QString();
        if (!href.isEmpty()) {
            out += "{\\field{\\*\\fldinst{HYPERLINK \"";
            QString quoted = href;
            // A double quote in the address would end the quoted argument of HYPERLINK early, so
            // a"b is written as a%22b.
            quoted.replace(u'"', QStringLiteral("%22"));
            appendText(out, quoted);
            out += "\"}}{\\fldrslt";
        }
        // The braces confine the character format to this run; the next fragment starts again from
        // the paragraph's state and need not switch anything off.
        out += '{';
        writeCharFormat(out, charFormat);
        // Ends the last control word. Without the space, \b followed by the text "old" would be
        // read as the unknown word \bold.
        out += ' ';
        appendText(out, fragment.text());
        out += '}';
        if (!href.isEmpty())
            out += "}}";
    }
    if (!written) {
        // An empty paragraph takes its height from the paragraph mark's format.
        out += '{';
        writeCharFormat(out, block.charFormat());
        // The mark stands inside the braces, since the character format ends at the closing one. A
        // paragraph with content puts it outside.
        out += terminator;
        out += '}';
    } else {
        out += terminator;
    }
    out += '\n';
}

void Writer::writeCharFormat(QByteArray &out, const QTextCharFormat &format)
{
    // Attributes the format leaves unset are taken from the document's default font, so each run
    // names its font and size in full.
    const QFont font = format.font().resolve(m_defaultFont);
    appendWord(out, "\\f", fontIndex(font.family()));
    // A font sized in pixels reports a point size of -1. At 96 pixels per inch one pixel is 0.75
    // pt, so 16 px become 12 pt; with neither size known, 12 pt is used.
    double points = font.pointSizeF();
    if (points <= 0)
        points = font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 12.0;
    // \fs counts half points: 10.5 pt becomes \fs21.
    appendWord(out, "\\fs", std::max(1, qRound(points * 2)));
    // RTF knows bold only as on or off, so weights from DemiBold up become bold and lighter ones
    // are dropped.
    if (font.weight() >= QFont::DemiBold)
        out += "\\b";
    if (font.italic())
        out += "\\i";
    const bool underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                               ? format.underlineStyle() != QTextCharFormat::NoUnderline
                               : font.underline();
    if (underline)
        out += "\\ul";
    if (font.strikeOut())
        out += "\\strike";
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    // The brush needs both tests: the property may be set to an empty brush, which has no colour
    // to write. colorIndex may add an entry to the colour table here.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        appendWord(out, "\\cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        // Shading from the colour table: \highlight would mean Word's fixed colours there.
        const int index = colorIndex(format.background().color());
        appendWord(out, "\\chcbpat", index);
        appendWord(out, "\\cb", index);
    }
}

// Appends the picture to the body and returns true, or writes nothing and returns false when the
// document yields no usable image data.
bool Writer::writeImage(const QTextImageFormat &format)
{
    const TextImages::Encoded image = TextImages::encoded(m_doc, format.name());
    // Also guards the divisions below: past this point both pixel sides are at least 1.
    if (image.bytes.isEmpty() || image.pixels.isEmpty())
        return false;
    // Qt keeps the aspect ratio when only one side is given.
    double w = format.width();
    double h = format.height();
    // With no size in the format, one image pixel counts as one layout pixel, so 200 pixels become
    // 3000 twips.
    if (w <= 0 && h <= 0) {
        w = image.pixels.width();
        h = image.pixels.height();
    } else if (w <= 0) {
        // A picture of 400 x 200 pixels with only a height of 100 gets a width of 100 * 400 / 200
        // = 200.
        w = h * image.pixels.width() / image.pixels.height();
    } else if (h <= 0) {
        h = w * image.pixels.height() / image.pixels.width();
    }
    QByteArray &out = m_body;
    out += image.kind == TextImages::Kind::Png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
    // \picw and \pich give the pixels of the stored image, the two goal words the size on the page
    // in twips.
    appendWord(out, "\\picw", image.pixels.width());
    appendWord(out, "\\pich", image.pixels.height());
    appendWord(out, "\\picwgoal", twips(w));
    appendWord(out, "\\pichgoal", twips(h));
    out += '\n';
    const QByteArray hex = image.bytes.toHex();
    // Breaks the digits into lines of 128, which is 64 bytes each; RTF readers skip line ends
    // inside picture data.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += hex.mid(i, 128);
        out += '\n';
    }
    out += '}';
    return true;
}

// `depth` is the nesting level of this table's cells, starting at 1, and `width` is the room
// around it in twips. Column widths are settled first, since every row definition and every nested
// table depends on them.
void Writer::writeTable(QTextTable *table, int depth, int width)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    if (columns <= 0 || table->rows() <= 0)
        return;
    // Without a width of its own the table fills the room it has. 50 % of 9071 gives 4536.
    int tableWidth = width;
    const QTextLength tw = format.width();
    if (tw.type() == QTextLength::FixedLength)
        tableWidth = twips(tw.rawValue());
    else if (tw.type() == QTextLength::PercentageLength)
        tableWidth = qRound(width * tw.rawValue() / 100.0);

    std::vector<QTextLength> constraints(columns);
    const QList<QTextLength> given = format.columnWidthConstraints();
    // Constraints count only when there is one for each column. Otherwise all columns keep the
    // default, a variable length.
    if (given.size() == columns)
        constraints.assign(given.begin(), given.end());
    std::vector<int> widths(columns, 0);
    int used = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        if (constraints[c].type() == QTextLength::FixedLength)
            widths[c] = twips(constraints[c].rawValue());
        else if (constraints[c].type() == QTextLength::PercentageLength)
            widths[c] = qRound(tableWidth * constraints[c].rawValue() / 100.0);
        else
            ++variable;
        // A variable column still has width 0 here, so the sum covers only the fixed and
        // percentage columns.
        used += widths[c];
    }
    for (int c = 0; c < columns; ++c) {
        // Variable columns share what is left: a 9000 table with one fixed column of 3000 and two
        // variable ones gives each of those 3000. `variable` cannot be 0 here, as this column was
        // counted above.
        if (constraints[c].type() == QTextLength::VariableLength)
            widths[c] = std::max(tableWidth - used, 0) / variable;
        // The lower limit of 1 applies when nothing is left to share. It keeps each right edge
        // beyond the one before it.
        widths[c] = std::clamp(widths[c], 1, Rtf::kMaxColumnTwips);
    }
    // Right edges measured from the table's left side, as \cellx wants them: widths 3000, 2000 and
    // 4000 become 3000, 5000 and 9000.
    std::vector<int> bounds(columns);
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        x += widths[c];
        bounds[c] = x;
    }

    for (int r = 0; r < table->rows(); ++r) {
        // Built once for each row; an outer table writes it before the cells, a nested one after
        // them.
        const QByteArray definition = rowDefinition(table, r, bounds, constraints);
        if (depth == 1) {
            m_body += definition;
            m_body += '\n';
        }
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            const char *terminator = depth == 1 ? "\\cell" : "\\nestcell";
            // cellAt returns the merged cell for every position it covers, while row() and
            // column() name its top left corner. The test lets the content be written once, at
            // that corner.
            if (cell.row() == r && cell.column() == c) {
                std::vector<Item> items;
                collect(cell.begin(), items);
                // From the right edge of the last column spanned to that of the column before the
                // cell. With edges 3000, 5000 and 9000, a cell in column 1 spanning two columns is
                // 6000 wide.
                const int cellWidth = bounds[c + cell.columnSpan() - 1] - (c > 0 ? bounds[c - 1] : 0);
                // Even a cell without content must be closed, because a row needs as many cell
                // marks as its definition has \cellx words.
                if (items.empty()) {
                    m_body += "\\pard\\intbl";
                    if (depth > 1)
                        appendWord(m_body, "\\itap", depth);
                    m_body += terminator;
                    m_body += '\n';
                } else {
                    writeItems(items, depth, cellWidth, terminator);
                }
            } else {
                // Covered by a merged cell: an empty cell carrying the merge flag.
                m_body += "\\pard\\intbl";
                if (depth > 1)
                    appendWord(m_body, "\\itap", depth);
                m_body += terminator;
                m_body += '\n';
            }
        }
        if (depth == 1) {
            m_body += "\\row\n";
        } else {
            // Nested rows carry their definition at their end.
            m_body += "{\\*\\nesttableprops ";
            m_body += definition;
            // \nestrow ends the nested row. Readers that know nested tables ignore the
            // \nonesttables group; others take its \par as a line break between rows.
            m_body += "\\nestrow}{\\nonesttables\\par}\n";
        }
    }
}

// Gives the words that follow a side word such as \clbrdrt, with `width` in pixels. An empty
// result means no line, and rowDefinition tests for that.
QByteArray Writer::borderWords(double width, QTextFrameFormat::BorderStyle borderStyle, const QBrush &brush)
{
    QByteArray border;
    if (width <= 0 || borderStyle == QTextFrameFormat::BorderStyle_None)
        return border;
    // Solid is also the result for a style that has no case below.
    const char *style = "\\brdrs";
    switch (borderStyle) {
    case QTextFrameFormat::BorderStyle_Dotted:
        style = "\\brdrdot";
        break;
    case QTextFrameFormat::BorderStyle_Dashed:
        style = "\\brdrdash";
        break;
    case QTextFrameFormat::BorderStyle_Double:
        style = "\\brdrdb";
        break;
    case QTextFrameFormat::BorderStyle_DotDash:
        style = "\\brdrdashd";
        break;
    case QTextFrameFormat::BorderStyle_DotDotDash:
        style = "\\brdrdashdd";
        break;
    case QTextFrameFormat::BorderStyle_Groove:
        style = "\\brdrengrave";
        break;
    case QTextFrameFormat::BorderStyle_Ridge:
        style = "\\brdremboss";
        break;
    case QTextFrameFormat::BorderStyle_Inset:
        style = "\\brdrinset";
        break;
    case QTextFrameFormat::BorderStyle_Outset:
        style = "\\brdroutset";
        break;
    default:
        break;
    }
    border += style;
    // A hairline thinner than half a twip would round to 0, so at least 1 is written; 1 px gives
    // \brdrw15.
    appendWord(border, "\\brdrw", std::max(1, twips(width)));
    if (brush.style() != Qt::NoBrush)
        appendWord(border, "\\brdrcf", colorIndex(brush.color()));
    return border;
}

// Builds everything from \trowd up to the last \cellx, without cell content. `bounds` and
// `constraints` hold one entry for each column. Colours met here enter the colour table, so this
// too has to run before header().
QByteArray Writer::rowDefinition(QTextTable *table, int row, const std::vector<int> &bounds,
                                 const std::vector<QTextLength> &constraints)
{
    const QTextTableFormat format = table->format();
    QByteArray out = "\\trowd";
    const int padding = twips(format.cellPadding());
    appendWord(out, "\\trgaph", padding);
    out += "\\trleft0";
    for (const char *side : {"\\trpaddl", "\\trpaddr", "\\trpaddt", "\\trpaddb"})
        appendWord(out, side, padding);
    // Unit 3 declares the four padding values above to be twips.
    out += "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";
    switch (format.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        out += "\\trqc";
        break;
    case Qt::AlignRight:
        out += "\\trqr";
        break;
    default:
        out += "\\trql";
        break;
    }
    // The table's own line, then each cell's sides as the editor shows them:
    // a side set on the cell wins over the table's line.
    const QByteArray tableLine =
        borderWords(format.border(), format.borderStyle(),
                    format.hasProperty(QTextFormat::FrameBorderBrush) ? format.borderBrush() : QBrush());
    // Written also when there is none, so that a reader does not take a
    // cell's own line for the table's.
    for (const char *side : {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr", "\\trbrdrh", "\\trbrdrv"}) {
        out += side;
        out += tableLine.isEmpty() ? QByteArray("\\brdrnone") : tableLine;
    }
    const QTextLength tw = format.width();
    if (tw.type() == QTextLength::PercentageLength) {
        appendWord(out, "\\trftsWidth", 2);
        // Unit 2 counts fiftieths of a percent, so 50 % is written as 2500. Unit 3 below is twips.
        appendWord(out, "\\trwWidth", qRound(tw.rawValue() * 50));
    } else if (tw.type() == QTextLength::FixedLength) {
        appendWord(out, "\\trftsWidth", 3);
        appendWord(out, "\\trwWidth", std::clamp(twips(tw.rawValue()), 1, Rtf::kMaxColumnTwips));
    }
    for (int c = 0; c < int(bounds.size()); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        // A merge starts with the "gf" flag and goes on with "mrg". For a cell two rows high, the
        // first row gets \clvmgf and the second, where cell.row() is still the first, gets
        // \clvmrg. Columns work the same way, and a cell spanning both ways carries both flags.
        if (cell.rowSpan() > 1)
            out += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        if (cell.columnSpan() > 1)
            out += cell.column() == c ? "\\clmgf" : "\\clmrg";
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        switch (cellFormat.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle:
            out += "\\clvertalc";
            break;
        case QTextCharFormat::AlignBottom:
            out += "\\clvertalb";
            break;
        default:
            out += "\\clvertalt";
            break;
        }
        // Pairs each side's RTF word with the three Qt properties that can override it, so one
        // loop handles all four sides.
        static constexpr struct {
            const char *word;
            QTextFormat::Property width, style, brush;
        } sides[] = {
            {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        for (const auto &side : sides) {
            if (!cellFormat.hasProperty(side.width) && !cellFormat.hasProperty(side.style) &&
                !cellFormat.hasProperty(side.brush)) {
                if (!tableLine.isEmpty()) {
                    out += side.word;
                    out += tableLine;
                }
                continue;
            }
            // Each part is inherited by itself: a cell that sets only a colour for a side still
            // takes width and style from the table.
            const double width =
                cellFormat.hasProperty(side.width) ? cellFormat.doubleProperty(side.width) : format.border();
            const auto style = cellFormat.hasProperty(side.style)
                                   ? QTextFrameFormat::BorderStyle(cellFormat.intProperty(side.style))
                                   : format.borderStyle();
            QBrush brush =
                cellFormat.hasProperty(side.brush) ? cellFormat.brushProperty(side.brush) : QBrush();
            if (!cellFormat.hasProperty(side.brush) && format.hasProperty(QTextFormat::FrameBorderBrush))
                brush = format.borderBrush();
            const QByteArray line = borderWords(width, style, brush);
            // A width of 0 set on the cell ends up here with no words, so that side gets none even
            // when the table has a line.
            if (!line.isEmpty()) {
                out += side.word;
                out += line;
            }
        }
        if (cellFormat.hasProperty(QTextFormat::BackgroundBrush) &&
            cellFormat.background().style() != Qt::NoBrush)
            appendWord(out, "\\clcbpat", colorIndex(cellFormat.background().color()));
        const QTextLength &constraint = constraints[c];
        if (constraint.type() == QTextLength::PercentageLength) {
            appendWord(out, "\\clftsWidth", 2);
            appendWord(out, "\\clwWidth", qRound(constraint.rawValue() * 50));
        } else if (constraint.type() == QTextLength::FixedLength) {
            appendWord(out, "\\clftsWidth", 3);
            // Taken from the edges rather than from the constraint, so the value includes the
            // limits applied in writeTable and agrees with \cellx.
            appendWord(out, "\\clwWidth", bounds[c] - (c > 0 ? bounds[c - 1] : 0));
        } else {
            appendWord(out, "\\clftsWidth", 1);
        }
        // \cellx completes the definition of one cell, so all of the cell's properties have to
        // come before it.
        appendWord(out, "\\cellx", bounds[c]);
    }
    return out;
}

// Reads the font, colour and list tables, so it is correct only after the body has been written.
// The outer group stays open for the body.
QByteArray Writer::header()
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deflang1031\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        appendWord(out, "{\\f", i);
        out += "\\fnil\\fcharset0 ";
        appendText(out, m_fonts[i]);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, which makes the first stored colour number 1.
    out += "}\n{\\colortbl;";
    for (QRgb rgb : m_colors) {
        appendWord(out, "\\red", qRed(rgb));
        appendWord(out, "\\green", qGreen(rgb));
        appendWord(out, "\\blue", qBlue(rgb));
        out += ';';
    }
    out += "}\n";
    if (!m_lists.empty()) {
        out += "{\\*\\listtable\n";
        for (size_t i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat format = m_lists[i]->format();
            const int id = int(i) + 1;
            appendWord(out, "{\\list\\listtemplateid", id);
            out += '\n';
            const int nfc = levelNumberFormat(format.style());
            // A Qt list has one format, so all nine levels repeat it and differ only in
            // placeholder and indent. A paragraph selects its level with \ilvl.
            for (int level = 0; level < 9; ++level) {
                appendWord(out, "{\\listlevel\\levelnfc", nfc);
                appendWord(out, "\\levelnfcn", nfc);
                out += "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1{\\leveltext";
                // Level text starts with its length, here one character. A bullet contains no
                // number, so \levelnumbers stays empty.
                if (nfc == 23) {
                    out += "\\'01";
                    appendText(out, bulletText(format.style()));
                    out += ";}{\\levelnumbers;}";
                } else {
                    const QString prefix = RtfEscape::printable(format.numberPrefix()).left(100);
                    const QString suffix = RtfEscape::printable(numberSuffix(format)).left(100);
                    // Prefix, one placeholder for the number, and suffix: "(" and ")" give 3,
                    // written \'03. The cuts to 100 characters keep the sum at 201 or less, which
                    // fits two hex digits.
                    const qsizetype length = std::min<qsizetype>(prefix.size() + 1 + suffix.size(), 255);
                    out += "\\'";
                    out += QByteArray::number(int(length), 16).rightJustified(2, '0');
                    appendText(out, prefix);
                    // The placeholder is a character whose code is the level itself, \'00 to \'08.
                    out += "\\'0";
                    out += char('0' + level);
                    appendText(out, suffix);
                    out += ";}{\\levelnumbers\\'";
                    // Position of the placeholder within the text, counted from 1: after a prefix
                    // of one character it is \'02.
                    out += QByteArray::number(int(std::min<qsizetype>(prefix.size() + 1, 255)), 16)
                               .rightJustified(2, '0');
                    out += ";}";
                }
                appendWord(out, "\\fi", -360);
                appendWord(out, "\\li", 720 * (level + 1));
                out += "}\n";
            }
            appendWord(out, "\\listid", id);
            out += "}\n";
        }
        out += "}\n{\\*\\listoverridetable";
        // \ls in a paragraph names an override, not a list. Override n points to list n and
        // changes nothing, so one number serves for both.
        for (size_t i = 0; i < m_lists.size(); ++i) {
            appendWord(out, "{\\listoverride\\listid", int(i) + 1);
            appendWord(out, "\\listoverridecount0\\ls", int(i) + 1);
            out += '}';
        }
        out += "}\n";
    }
    out += "{\\*\\generator Notella;}\\viewkind4\\uc1\n";
    return out;
}

} // namespace

namespace RtfWriter
{

// A new Writer for each call, so no font, colour or list numbers carry over from one document to
// the next.
QByteArray write(const QTextDocument &doc)
{
    return Writer(doc).run();
}

} // namespace RtfWriter
