/*
 * Writes a parsed RTF model into a QTextDocument inside one edit block. build() runs a Builder,
 * whose items() walks paragraphs and tables in order; table() lays out a grid, gives each cell a
 * cursor of its own and calls items() again for the content, so nested tables recurse. Character
 * formats and pictures are cached per Builder. The flag fresh travels along and says whether the
 * cursor stands in an unused block, which the next paragraph takes over instead of inserting one.
 */
#include "rtfbuilder.h"

#include "rtfparser.h"
#include "textimages.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>

namespace Rtf
{

// Lets CharState serve as the key of m_formats. A field missing here costs only collisions, but a
// field hashed here and ignored by the equality of CharState would break lookups.
size_t qHash(const CharState &s, size_t seed = 0)
{
    return qHashMulti(seed, s.font, s.halfPoints, s.bold, s.italic, s.underline, s.strike, s.hidden,
                      s.vertical, s.color, s.background, s.highlight, s.link);
}

namespace
{

// A twip is 1/1440 inch, so this equals 96 pixels per inch: 720 twips become 48 pixels.
constexpr double kTwipsPerPixel = 15.0;
// Above this many columns table() gives up boundary positions and places cells by their index.
constexpr int kMaxGridColumns = 63;

// The open lists of one frame or cell: per list key, the QTextList of each level.
using Lists = QHash<int, std::array<QTextList *, 9>>;

// A cell of one row after horizontal merging, with its boundaries in twips. def is that of the
// first RTF cell in it; the pointers refer into the model.
struct Logical {
    qint64 left = 0;
    qint64 right = 0;
    CellDef def;
    std::vector<const Cell *> cells; // the first one, then cells merged into it
};

// A cell at its final grid position. rowSpan grows while later rows continue a vertical merge, and
// cells gathers the RTF cells whose text ends up here.
struct Placed {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    CellDef def;
    std::vector<const Cell *> cells;
};

// Tells whether a merged-away cell still holds something to keep: a table, a picture or text
// beyond white space.
bool hasContent(const Cell &cell)
{
    for (const Item &item : cell.items) {
        if (item.table)
            return true;
        for (const Inline &in : item.paragraph.inlines) {
            if (in.image >= 0 || !in.text.trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

// Holds the state of a single build. It changes the model: warnings are appended and picture bytes
// released, so the same model cannot supply its pictures twice.
class Builder
{
public:
    Builder(Document &model, QTextDocument *doc) : m_model(model), m_doc(doc) {}
    void run();

private:
    void items(QTextCursor &cursor, const std::vector<Item> &list, Lists &lists, bool &fresh);
    void paragraph(QTextCursor &cursor, const Paragraph &p, Lists &lists, bool fresh);
    bool table(QTextCursor &cursor, const Table &t);
    void image(QTextCursor &cursor, const Inline &in);
    QTextCharFormat charFormat(const CharState &s);
    QTextBlockFormat blockFormat(const Paragraph &p) const;
    QColor color(int index) const;

    Document &m_model;
    QTextDocument *m_doc;
    QHash<CharState, QTextCharFormat> m_formats;
    QHash<int, QString> m_imageNames;
    QHash<int, QSize> m_imageSizes;
    // Remembered until the end of run(), so several bad pictures give one warning.
    bool m_brokenImage = false;
};

// Starts with fresh set because an empty document already has one block, which the first paragraph
// fills. The edit block makes all insertions a single undo step.
void Builder::run()
{
    QTextCursor cursor(m_doc);
    cursor.beginEditBlock();
    Lists lists;
    bool fresh = true;
    items(cursor, m_model.items, lists, fresh);
    cursor.endEditBlock();
    if (m_brokenImage)
        m_model.warnings << QStringLiteral("Ein beschädigtes Bild wurde übergangen.");
    m_model.warnings.removeDuplicates();
}

// Serves the document's top level and the inside of cells, each with its own lists and fresh flag,
// so items in a cell do not join a list outside it. Lists stay open across a table.
void Builder::items(QTextCursor &cursor, const std::vector<Item> &list, Lists &lists, bool &fresh)
{
    for (const Item &item : list) {
        if (item.table) {
            // Qt keeps a block before and after every table; the one after
            // takes the next paragraph.
            if (table(cursor, *item.table))
                fresh = true;
        } else {
            paragraph(cursor, item.paragraph, lists, fresh);
            fresh = false;
        }
    }
}

// Word's sixteen highlight colours, by their \highlight number.
QColor highlightColor(int index)
{
    static constexpr QRgb kColors[16] = {0x000000, 0x0000ff, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000,
                                         0xffff00, 0xffffff, 0x000080, 0x008080, 0x008000, 0x800080,
                                         0x800000, 0x808000, 0x808080, 0xc0c0c0};
    // Number 1 sits at index 0, so 6 gives 0xff0000, red. Anything outside 1 to 16 gives an
    // invalid colour, which charFormat() skips.
    return index >= 1 && index <= 16 ? QColor(kColors[index - 1]) : QColor();
}

// A negative or too large index gives an invalid QColor; brushes are set only when the result is
// valid.
QColor Builder::color(int index) const
{
    if (index < 0 || size_t(index) >= m_model.colors.size())
        return {};
    return m_model.colors[index];
}

// Translates each distinct state once and serves repeats from m_formats. Attributes that are off
// stay unset rather than being written as false.
QTextCharFormat Builder::charFormat(const CharState &s)
{
    auto it = m_formats.constFind(s);
    if (it != m_formats.constEnd())
        return *it;
    QTextCharFormat f;
    const QString family = m_model.fonts.value(s.font);
    if (!family.isEmpty())
        f.setFontFamilies({family});
    // RTF counts font sizes in half points: 24 gives 12 pt.
    f.setFontPointSize(s.halfPoints / 2.0);
    if (s.bold)
        f.setFontWeight(QFont::Bold);
    if (s.italic)
        f.setFontItalic(true);
    if (s.underline)
        f.setFontUnderline(true);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QColor c = color(s.color); c.isValid())
        f.setForeground(c);
    // A highlight wins over a background. For both, 0 means not set, whereas a text colour of 0 is
    // looked up in the table.
    if (const QColor c = s.highlight > 0 ? highlightColor(s.highlight) : QColor(); c.isValid())
        f.setBackground(c);
    else if (const QColor c = s.background > 0 ? color(s.background) : QColor(); c.isValid())
        f.setBackground(c);
    if (s.link >= 0 && s.link < m_model.links.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_model.links[s.link]);
    }
    m_formats.insert(s, f);
    return f;
}

// Converts twips to pixels and leaves zero values unset. Alignment 0 sets nothing either, so the
// document's default applies.
QTextBlockFormat Builder::blockFormat(const Paragraph &p) const
{
    QTextBlockFormat f;
    switch (p.par.align) {
    case 1:
        f.setAlignment(Qt::AlignRight);
        break;
    case 2:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    // A list indents its items itself.
    if (p.listKey == 0) {
        if (p.par.left)
            f.setLeftMargin(p.par.left / kTwipsPerPixel);
        if (p.par.first)
            f.setTextIndent(p.par.first / kTwipsPerPixel);
    }
    if (p.par.right)
        f.setRightMargin(p.par.right / kTwipsPerPixel);
    if (p.par.before)
        f.setTopMargin(p.par.before / kTwipsPerPixel);
    if (p.par.after)
        f.setBottomMargin(p.par.after / kTwipsPerPixel);
    // With lineMultiple a positive value counts 240ths of a line: 360 gives 150 percent. Without
    // it 300 is a minimum height of 20 pixels. A negative value is an exact height whatever
    // lineMultiple says, so -300 is fixed at 20 pixels.
    if (p.par.lineSpacing != 0) {
        if (p.par.lineMultiple && p.par.lineSpacing > 0)
            f.setLineHeight(p.par.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.par.lineSpacing > 0)
            f.setLineHeight(p.par.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.par.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    return f;
}

// Sets the block format first, then list membership, then the text. Reusing a fresh block avoids
// an empty line at the start of the document, at the start of a cell and after a table.
void Builder::paragraph(QTextCursor &cursor, const Paragraph &p, Lists &lists, bool fresh)
{
    const QTextBlockFormat block = blockFormat(p);
    // A copy, because inside a cell its background is stripped below without touching the cached
    // format.
    QTextCharFormat mark = charFormat(p.mark);
    if (fresh) {
        cursor.setBlockFormat(block);
        // The first block of a table cell carries the cell's format (spans,
        // background) as its character format: merge, never replace.
        if (cursor.currentTable())
            mark.clearProperty(QTextFormat::BackgroundBrush);
        cursor.mergeBlockCharFormat(mark);
    } else {
        // The format is built from scratch and so carries no list; a plain insertBlock() would
        // continue the list of the paragraph before.
        cursor.insertBlock(block, mark);
    }
    if (p.listKey != 0) {
        auto &levels = lists[p.listKey];
        // The array has nine slots, and a new key starts with all of them null.
        const int level = std::clamp(p.par.listLevel, 0, 8);
        // An item on a higher level ends the lists below it; they restart.
        for (int l = level + 1; l < 9; ++l)
            levels[l] = nullptr;
        // The first item at a level opens a QTextList and later ones join it, even with other
        // paragraphs in between. Levels 0, 1, 0, 1 give one outer list and two inner ones, since
        // the second 0 cleared the slot of level 1.
        if (levels[level])
            levels[level]->add(cursor.block());
        else
            levels[level] = cursor.createList(p.listFormat);
    }
    for (const Inline &in : p.inlines) {
        if (in.image >= 0)
            image(cursor, in);
        else
            cursor.insertText(in.text, charFormat(in.chars));
    }
}

// Adds a picture to the document at its first use and refers to it by name afterwards. The size is
// remembered because the bytes are released right away.
void Builder::image(QTextCursor &cursor, const Inline &in)
{
    if (in.image < 0 || size_t(in.image) >= m_model.images.size())
        return;
    Image &im = m_model.images[in.image];
    if (!m_imageNames.contains(in.image)) {
        QSize size;
        const QString name = TextImages::add(m_doc, im.bytes, &size);
        // An empty name is stored too, so a picture that failed is not tried again after its bytes
        // are gone.
        m_imageNames.insert(in.image, name);
        m_imageSizes.insert(in.image, size);
        im.bytes = QByteArray(); // the document holds them now
        if (name.isEmpty())
            m_brokenImage = true;
    }
    const QString name = m_imageNames.value(in.image);
    const QSize natural = m_imageSizes.value(in.image);
    if (name.isEmpty() || natural.isEmpty())
        return;
    // A goal size in twips wins over the picture's own pixels, then the scale in percent applies:
    // 3000 twips at 50 percent give 200 * 0.5 = 100 pixels. The floor of 1 keeps tiny pictures
    // from vanishing.
    double w = im.goalWidth > 0 ? im.goalWidth / kTwipsPerPixel : natural.width();
    double h = im.goalHeight > 0 ? im.goalHeight / kTwipsPerPixel : natural.height();
    w = std::max(1.0, w * im.scaleX / 100.0);
    h = std::max(1.0, h * im.scaleY / 100.0);
    QTextImageFormat f;
    f.setName(name);
    // A difference below half a pixel is treated as rounding and no size is written.
    if (std::abs(w - natural.width()) >= 0.5 || std::abs(h - natural.height()) >= 0.5) {
        f.setWidth(w);
        f.setHeight(h);
    }
    cursor.insertImage(f);
}

// Works in stages: join horizontal merges, form the column grid, assign cells to grid slots,
// derive the table format, insert the table, merge, fill. Returns false with the cursor unmoved
// when there are no rows or columns; otherwise the cursor ends in the block behind the table.
bool Builder::table(QTextCursor &cursor, const Table &t)
{
    if (t.rows.empty())
        return false;

    // Cells of each row with their boundaries; \clmrg cells join the one
    // before, but their boundaries still define grid columns.
    std::vector<std::vector<Logical>> rows;
    rows.reserve(t.rows.size());
    std::vector<qint64> bounds;
    std::vector<Logical> raw; // every RTF cell on its own, for the column widths
    size_t widest = 0;
    for (const Row &row : t.rows) {
        std::vector<Logical> out;
        qint64 x = row.def.left;
        // The left edge is a boundary too, so a row that starts further in leaves the grid columns
        // before it empty.
        bounds.push_back(x);
        for (size_t k = 0; k < row.cells.size(); ++k) {
            // A row may have more cells than definitions; each extra one gets a default definition
            // and a width of 1440 twips, one inch.
            CellDef def = k < row.def.cells.size() ? row.def.cells[k] : CellDef{};
            // Missing or backward boundaries give a column of at least one twip
            // and at most kMaxColumnTwips.
            qint64 right = k < row.def.cells.size() ? def.right : x + 1440;
            // With x at 2000, a stated edge of 1500 becomes 2001. Boundaries thus rise strictly
            // within a row and each cell covers at least one grid column.
            right = std::clamp(right, x + 1, x + kMaxColumnTwips);
            bounds.push_back(right);
            raw.push_back(Logical{x, right, def, {}});
            // A continuation with no cell before it, or one also marked as first, starts a cell of
            // its own.
            if (def.mergeNext && !def.mergeFirst && !out.empty()) {
                out.back().right = right;
                out.back().cells.push_back(&row.cells[k]);
            } else {
                out.push_back(Logical{x, right, def, {&row.cells[k]}});
            }
            x = right;
        }
        widest = std::max(widest, out.size());
        rows.push_back(std::move(out));
    }

    // The column grid: every distinct boundary of every row.
    std::sort(bounds.begin(), bounds.end());
    // Boundaries 0, 1000, 3000 in one row and 0, 2000, 3000 in another give the grid 0, 1000,
    // 2000, 3000. That is three columns, and the first row's second cell spans two of them.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // By index, each cell takes one column and the longest row sets the count. Fewer than two
    // boundaries means that no row has a cell, and columns becomes 0.
    const bool byIndex = bounds.size() < 2 || bounds.size() - 1 > size_t(kMaxGridColumns);
    const int columns = byIndex ? int(widest) : int(bounds.size()) - 1;
    const int rowCount = int(rows.size());
    if (columns <= 0)
        return false;
    // Finds an exact match, since the left and right edge of each cell went into bounds.
    auto column = [&](qint64 x) {
        return int(std::lower_bound(bounds.begin(), bounds.end(), x) - bounds.begin());
    };

    std::vector<Placed> placed;
    // For each grid slot the index into placed of the cell covering it, or -1 while it is free.
    std::vector<int> owner(size_t(rowCount) * columns, -1);
    auto at = [&](int r, int c) -> int & { return owner[size_t(r) * columns + c]; };
    for (int r = 0; r < rowCount; ++r) {
        for (size_t k = 0; k < rows[r].size(); ++k) {
            const Logical &cell = rows[r][k];
            const int col = byIndex ? int(k) : column(cell.left);
            int span = byIndex ? 1 : std::max(1, column(cell.right) - col);
            if (col >= columns)
                continue;
            span = std::min(span, columns - col);
            // A continued vertical merge extends the cell above only if that cell starts in the
            // same column, ends in the row just above and finds its whole width free here. Its
            // text then joins that cell; otherwise it is placed like an ordinary cell.
            if (cell.def.vmergeNext && r > 0) {
                const int o = at(r - 1, col);
                if (o >= 0 && placed[o].col == col && placed[o].row + placed[o].rowSpan == r) {
                    bool free = true;
                    for (int c = col; c < col + placed[o].colSpan; ++c)
                        free = free && at(r, c) < 0;
                    if (free) {
                        placed[o].rowSpan++;
                        for (int c = col; c < col + placed[o].colSpan; ++c)
                            at(r, c) = o;
                        placed[o].cells.insert(placed[o].cells.end(), cell.cells.begin(), cell.cells.end());
                        continue;
                    }
                }
            }
            if (at(r, col) >= 0) {
                // Overlapping cells in a broken table: keep the text in the cell already there.
                Placed &into = placed[at(r, col)];
                into.cells.insert(into.cells.end(), cell.cells.begin(), cell.cells.end());
                continue;
            }
            // Shortens the span to the free slots so that cells never overlap. The slot at col was
            // found free above, so at least one remains.
            int free = 0;
            while (free < span && at(r, col + free) < 0)
                ++free;
            span = free;
            const int index = int(placed.size());
            placed.push_back(Placed{r, col, 1, span, cell.def, cell.cells});
            for (int c = col; c < col + span; ++c)
                at(r, c) = index;
        }
    }

    // Qt keeps one format per table, so alignment, padding, border and width come from the first
    // row.
    const RowDef &first = t.rows.front().def;
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    // A negative padding counts as not given and gap takes its place; the first cell's own padding
    // overrides both.
    int padding = first.padding >= 0 ? first.padding : first.gap;
    if (!first.cells.empty() && first.cells.front().padding >= 0)
        padding = first.cells.front().padding;
    format.setCellPadding(padding / kTwipsPerPixel);
    if (first.align == 1)
        format.setAlignment(Qt::AlignHCenter);
    else if (first.align == 2)
        format.setAlignment(Qt::AlignRight);
    // The table's own lines as written; without them, the widest line of the
    // first row, and cells that differ carry their own.
    Border border;
    if (first.tableBorderGiven) {
        for (const Border &side : first.tableSides) {
            // Strictly greater, so the first of equally wide sides decides style and colour.
            if (side.width > border.width)
                border = side;
        }
    } else {
        for (const CellDef &def : first.cells) {
            for (const Border &side : def.sides) {
                if (side.width > border.width)
                    border = side;
            }
        }
    }
    if (border.width > 0) {
        format.setBorder(border.width / kTwipsPerPixel);
        // The parser already stores QTextFrameFormat values in style, so the cast needs no
        // mapping.
        format.setBorderStyle(QTextFrameFormat::BorderStyle(border.style));
        if (const QColor c = color(border.color); c.isValid())
            format.setBorderBrush(c);
    } else {
        // QTextTableFormat starts with a border of 1, so zero has to be set.
        format.setBorder(0);
    }
    // Columns start with the distance between their boundaries. By index they stay at variable
    // length, because boundaries and columns no longer correspond.
    QList<QTextLength> widths(columns);
    std::vector<bool> decided(columns, false);
    for (int c = 0; c < columns; ++c) {
        if (!byIndex)
            widths[c] =
                QTextLength(QTextLength::FixedLength,
                            std::min<qint64>(bounds[c + 1] - bounds[c], kMaxColumnTwips) / kTwipsPerPixel);
    }
    // The first cell that covers exactly one grid column and has a known width type decides that
    // column. Type 2 counts fiftieths of a percent, so 2500 gives 50 percent; type 1 is automatic;
    // type 3 keeps the boundary distance from above.
    for (const Logical &cell : raw) {
        const int col = byIndex ? -1 : column(cell.left);
        if (col < 0 || col >= columns || column(cell.right) != col + 1 || decided[col])
            continue;
        if (cell.def.widthType == 2) {
            widths[col] = QTextLength(QTextLength::PercentageLength, cell.def.width / 50.0);
            decided[col] = true;
        } else if (cell.def.widthType == 1) {
            widths[col] = QTextLength();
            decided[col] = true;
        } else if (cell.def.widthType == 3) {
            decided[col] = true;
        }
    }
    format.setColumnWidthConstraints(widths);
    if (first.widthType == 2 && first.width > 0)
        format.setWidth(QTextLength(QTextLength::PercentageLength, first.width / 50.0));
    else if (first.widthType == 3 && first.width > 0)
        format.setWidth(QTextLength(QTextLength::FixedLength, first.width / kTwipsPerPixel));

    QTextTable *qt = cursor.insertTable(rowCount, columns, format);
    // All merges come before any text, so mergeCells joins only empty cells.
    for (const Placed &p : placed) {
        if (p.rowSpan > 1 || p.colSpan > 1)
            qt->mergeCells(p.row, p.col, p.rowSpan, p.colSpan);
    }
    for (const Placed &p : placed) {
        QTextTableCell cell = qt->cellAt(p.row, p.col);
        // Starts from the present format because it holds the spans set by mergeCells; a new one
        // would lose them.
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        bool changed = false;
        if (const QColor c = p.def.background > 0 ? color(p.def.background) : QColor(); c.isValid()) {
            cellFormat.setBackground(c);
            changed = true;
        }
        if (p.def.valign == 1 || p.def.valign == 2) {
            cellFormat.setVerticalAlignment(p.def.valign == 1 ? QTextCharFormat::AlignMiddle
                                                              : QTextCharFormat::AlignBottom);
            changed = true;
        }
        // Each side is compared with the table's border. Both widths are twips divided by the same
        // constant, so equal widths compare equal as doubles.
        const double tablePixels = format.border();
        const int tableStyle = tablePixels > 0 ? int(format.borderStyle()) : 0;
        const QColor tableColor = tablePixels > 0 ? color(border.color) : QColor();
        static constexpr QTextFormat::Property widthOf[] = {
            QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
            QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
        static constexpr QTextFormat::Property styleOf[] = {
            QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
        static constexpr QTextFormat::Property brushOf[] = {
            QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
            QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
        for (int side = 0; side < 4; ++side) {
            const Border &b = p.def.sides[side];
            const double pixels = b.width / kTwipsPerPixel;
            const int style = pixels > 0 ? b.style : 0;
            const QColor c = pixels > 0 ? color(b.color) : QColor();
            if (pixels == tablePixels && style == tableStyle && c == tableColor)
                continue;
            // Where the table has a border and this side has none, width 0 and style None are
            // written out.
            cellFormat.setProperty(widthOf[side], pixels);
            cellFormat.setProperty(styleOf[side],
                                   pixels > 0 ? style : int(QTextFrameFormat::BorderStyle_None));
            if (c.isValid())
                cellFormat.setProperty(brushOf[side], QBrush(c));
            changed = true;
        }
        // Must precede the text, because paragraph() merges into the format it finds in the cell's
        // first block.
        if (changed)
            cell.setFormat(cellFormat);
        QTextCursor inner = cell.firstCursorPosition();
        // Shared by all RTF cells that ended up here, so their text follows on as further
        // paragraphs.
        Lists lists;
        bool fresh = true;
        for (size_t i = 0; i < p.cells.size(); ++i) {
            // Merged-away cells should be empty; text found there is kept all the same.
            if (i == 0 || hasContent(*p.cells[i]))
                items(inner, p.cells[i]->items, lists, fresh);
        }
    }
    // The caller's cursor has to leave the table, or the next paragraph would land in its last
    // cell.
    cursor = qt->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    return true;
}

} // namespace

// Needs an empty doc: the cursor starts at the beginning, and the first paragraph reformats the
// block there.
void build(Document &model, QTextDocument *doc)
{
    Builder(model, doc).run();
}

} // namespace Rtf
