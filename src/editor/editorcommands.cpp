/*
 * Carries out the editing commands of a rich text editor on the QTextCursor or document passed in:
 * character and paragraph formats, tables, lists, pictures, search and zoom steps. Nothing is
 * remembered between calls; the state is read from the document each time. Toggles ask
 * selectionFormat what the selection has in common and merge back a format holding just the
 * changed property. Table commands mostly start from cellBlock, which turns selection or cursor
 * into a range of cells, and list commands work paragraph by paragraph. A picture is one character
 * whose format names an image resource of the document.
 */
#include "editorcommands.h"

#include "textimages.h"

#include <algorithm>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace notella::editor
{

namespace
{

void merge(QTextCursor &cursor, const QTextCharFormat &format)
{
    // Changes just the properties that format holds. Without a selection it sets the format for
    // the text typed next.
    cursor.mergeCharFormat(format);
}

// The format that the selection carries throughout (for a toggle's state):
// without a selection the cursor's own format.
QTextCharFormat selectionFormat(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return cursor.charFormat();
    QTextCharFormat common;
    bool first = true;
    // Each flag starts true and falls with the first character that lacks the property. A partly
    // bold selection therefore counts as not bold: the first toggle makes it bold throughout, the
    // second removes it.
    bool bold = true, italic = true, underline = true, strike = true, sup = true, sub = true;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextCursor probe(cursor.document());
    // charFormat describes the character before the position, hence the shift by one: a selection
    // from 3 to 5 probes 4 and 5, which are the characters at 3 and 4.
    for (int pos = start + 1; pos <= end; ++pos) {
        probe.setPosition(pos);
        const QTextCharFormat f = probe.charFormat();
        if (first) {
            // Properties not recomputed below, such as colour or family, come from the first
            // character alone and say nothing about the rest.
            common = f;
            first = false;
        }
        bold = bold && f.fontWeight() >= QFont::Bold;
        italic = italic && f.fontItalic();
        underline = underline && f.fontUnderline();
        strike = strike && f.fontStrikeOut();
        sup = sup && f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
        sub = sub && f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    }
    common.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    common.setFontItalic(italic);
    common.setFontUnderline(underline);
    common.setFontStrikeOut(strike);
    common.setVerticalAlignment(sup   ? QTextCharFormat::AlignSuperScript
                                : sub ? QTextCharFormat::AlignSubScript
                                      : QTextCharFormat::AlignNormal);
    return common;
}

void setVertical(QTextCursor &cursor, QTextCharFormat::VerticalAlignment alignment)
{
    // Both positions share one property, so choosing superscript on subscript text switches over
    // directly, and choosing the present one again returns to normal.
    const bool on = selectionFormat(cursor).verticalAlignment() == alignment;
    QTextCharFormat f;
    f.setVerticalAlignment(on ? QTextCharFormat::AlignNormal : alignment);
    merge(cursor, f);
}

// A range of cells as first index and count, so its last row is row + rows - 1. A null table means
// that the cursor stands outside a table, and the numbers are then meaningless.
struct CellBlock {
    QTextTable *table = nullptr;
    int row = 0, rows = 0, column = 0, columns = 0;
};

// The selected block of cells, or the cursor's cell.
CellBlock cellBlock(const QTextCursor &cursor)
{
    CellBlock b;
    b.table = cursor.currentTable();
    if (!b.table)
        return b;
    cursor.selectedTableCells(&b.row, &b.rows, &b.column, &b.columns);
    // Qt reports -1 when no whole cells are selected. The cursor's cell then counts with its full
    // span: a cell at row 3 spanning two rows gives row 3, rows 2, and insertRow adds at 5.
    if (b.rows <= 0 || b.columns <= 0) {
        const QTextTableCell cell = b.table->cellAt(cursor);
        b.row = cell.row();
        b.column = cell.column();
        b.rows = cell.rowSpan();
        b.columns = cell.columnSpan();
    }
    return b;
}

void selectCells(QTextCursor &cursor, QTextTable *table, int row1, int col1, int row2, int col2)
{
    // The anchor goes to the start of the first cell and the position to the end of the last; with
    // two different cells Qt treats this as a selection of cells.
    cursor.setPosition(table->cellAt(row1, col1).firstCursorPosition().position());
    cursor.setPosition(table->cellAt(row2, col2).lastCursorPosition().position(), QTextCursor::KeepAnchor);
}

QTextListFormat::Style styleFor(bool numbered, int level)
{
    static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                     QTextListFormat::ListSquare};
    static const QTextListFormat::Style numbers[] = {
        QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha, QTextListFormat::ListLowerRoman};
    // Styles repeat after three levels: level 5 gives (5 - 1) % 3 = 1, a circle or a lower-case
    // letter. Levels below 1 are treated as 1.
    const int i = std::max(0, level - 1) % 3;
    return numbered ? numbers[i] : bullets[i];
}

bool isNumbered(QTextListFormat::Style style)
{
    // Includes the upper-case styles that styleFor does not produce, so that a list which has one
    // still counts as numbered.
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
           style == QTextListFormat::ListUpperRoman;
}

QList<QTextBlock> selectedBlocks(const QTextCursor &cursor)
{
    // Collected before the callers change anything, so their edits do not disturb the walk. Both
    // ends belong to it: a paragraph counts even when the selection merely ends at its start.
    QList<QTextBlock> blocks;
    QTextDocument *doc = cursor.document();
    QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        blocks.append(b);
        if (b == last)
            break;
    }
    return blocks;
}

void leaveList(QTextBlock block)
{
    if (QTextList *list = block.textList())
        list->remove(block);
    QTextCursor c(block);
    // Read after the removal, because QTextList::remove adds the list's indent to the paragraph;
    // the 0 below takes it back. Starting from the paragraph's own format keeps its alignment, as
    // setBlockFormat replaces everything.
    QTextBlockFormat f = block.blockFormat();
    f.setIndent(0);
    f.setObjectIndex(-1);
    c.setBlockFormat(f);
}

// Puts block into a list of the given level and kind: the list of an earlier
// item of that level when the items between are deeper, else a new one.
void putAtLevel(QTextBlock block, int level, bool numbered)
{
    for (QTextBlock prev = block.previous(); prev.isValid(); prev = prev.previous()) {
        QTextList *list = prev.textList();
        if (!list || list->format().indent() < level)
            break;
        if (list->format().indent() == level) {
            // Adding moves the paragraph out of its former list. It takes the style of the list it
            // joins, and numbered is not used then. With levels 2, 3, 3 above and level 2 wanted,
            // the search passes both 3s and joins the 2; a level 1 or a plain paragraph in between
            // ends it.
            list->add(block);
            return;
        }
    }
    QTextListFormat f;
    f.setIndent(level);
    f.setStyle(styleFor(numbered, level));
    QTextCursor c(block);
    c.createList(f);
}

void toggleList(QTextCursor &cursor, bool numbered)
{
    cursor.beginEditBlock();
    QTextList *list = cursor.currentList();
    // The list at the cursor's position decides for the whole selection. If its kind is the one
    // asked for, the selected paragraphs leave their lists.
    if (list && isNumbered(list->format().style()) == numbered) {
        for (const QTextBlock &b : selectedBlocks(cursor))
            leaveList(b);
    } else if (list) {
        // The other kind restyles the list as a whole, including items outside the selection, and
        // keeps its level.
        QTextListFormat f = list->format();
        f.setStyle(styleFor(numbered, f.indent()));
        list->setFormat(f);
    } else {
        QTextListFormat f;
        f.setIndent(1);
        f.setStyle(styleFor(numbered, 1));
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

bool changeLevel(QTextCursor &cursor, int delta)
{
    if (!cursor.currentList())
        return false;
    cursor.beginEditBlock();
    // Goes from top to bottom, so a moved paragraph can take in the next one: of two level 1 items
    // moved deeper, the first may open a level 2 list, and the second finds and joins it.
    for (const QTextBlock &b : selectedBlocks(cursor)) {
        QTextList *list = b.textList();
        if (!list)
            continue;
        const int level = list->format().indent() + delta;
        // One step out from level 1 gives 0, which ends list membership. Going deeper stops at 9.
        if (level < 1)
            leaveList(b);
        else
            putAtLevel(b, std::min(level, 9), isNumbered(list->format().style()));
    }
    cursor.endEditBlock();
    return true;
}

QSize naturalSize(const QTextDocument *doc, const QTextImageFormat &format)
{
    // The size comes from the stored image, not from the format. A resource that is no image gives
    // an invalid size, for which isEmpty() is true; resizePicture relies on that.
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (v.canConvert<QImage>())
        return v.value<QImage>().size();
    return {};
}

} // namespace

// ---- Characters and paragraphs ------------------------------------------------

void setNormal(QTextCursor &cursor)
{
    QTextCharFormat f;
    // The plain values are set explicitly, since a merge leaves unmentioned properties alone.
    // Family, size and colours therefore survive.
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    merge(cursor, f);
}

void toggleBold(QTextCursor &cursor)
{
    QTextCharFormat f;
    // Heavier weights than Bold count as bold too and go back to Normal.
    f.setFontWeight(selectionFormat(cursor).fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    merge(cursor, f);
}

void toggleItalic(QTextCursor &cursor)
{
    QTextCharFormat f;
    f.setFontItalic(!selectionFormat(cursor).fontItalic());
    merge(cursor, f);
}

void toggleUnderline(QTextCursor &cursor)
{
    QTextCharFormat f;
    f.setFontUnderline(!selectionFormat(cursor).fontUnderline());
    merge(cursor, f);
}

void toggleStrikeOut(QTextCursor &cursor)
{
    QTextCharFormat f;
    f.setFontStrikeOut(!selectionFormat(cursor).fontStrikeOut());
    merge(cursor, f);
}

void toggleSuperscript(QTextCursor &cursor)
{
    setVertical(cursor, QTextCharFormat::AlignSuperScript);
}

void toggleSubscript(QTextCursor &cursor)
{
    setVertical(cursor, QTextCharFormat::AlignSubScript);
}

void setFontFamily(QTextCursor &cursor, const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    merge(cursor, f);
}

void setFontSize(QTextCursor &cursor, qreal points)
{
    // QTextCharFormat accepts positive point sizes only, so others are dropped here.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    merge(cursor, f);
}

void setTextColor(QTextCursor &cursor, const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    merge(cursor, f);
}

void setBackgroundColor(QTextCursor &cursor, const QColor &color)
{
    // An invalid colour is the request to remove the background, which takes the longer way below.
    if (color.isValid()) {
        QTextCharFormat f;
        f.setBackground(color);
        merge(cursor, f);
        return;
    }
    // mergeCharFormat cannot remove a property: set each fragment's format anew.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // Without a selection only the format for the text typed next is changed.
    if (start == end) {
        QTextCharFormat f = cursor.charFormat();
        f.clearBackground();
        cursor.setCharFormat(f);
        return;
    }
    cursor.beginEditBlock();
    QTextCursor c(cursor.document());
    // One character at a time, because setCharFormat on the whole selection would give it a single
    // format and lose differences in font or colour. With the cursor at pos + 1, charFormat
    // describes the character at pos. The edit block makes it one undo step.
    for (int pos = start; pos < end; ++pos) {
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = c.charFormat();
        if (f.hasProperty(QTextFormat::BackgroundBrush)) {
            f.clearBackground();
            c.setCharFormat(f);
        }
    }
    cursor.endEditBlock();
}

void setAlignment(QTextCursor &cursor, Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    // Merged, so that indent and list membership of the paragraphs stay.
    cursor.mergeBlockFormat(f);
}

QList<int> fontSizes()
{
    return {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}

// ---- Tables -------------------------------------------------------------------

QTextTable *insertTable(QTextCursor &cursor, int rows, int columns)
{
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderBrush(QColor(Qt::black));
    // Collapsed borders without spacing make neighbouring cells share one line.
    f.setBorderCollapse(true);
    f.setCellPadding(3);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    return cursor.insertTable(rows, columns, f);
}

bool setColumnWidths(QTextTable *table, const QList<qreal> &widths, qreal tableScale)
{
    if (!table || widths.size() != table->columns() || tableScale <= 0)
        return false;
    qreal sum = 0;
    // Everything is checked before the table is touched, so false means no change. Written as !(w
    // > 0), the test also rejects NaN.
    for (qreal w : widths) {
        if (!(w > 0))
            return false;
        sum += w;
    }
    QTextTableFormat format = table->format();
    QList<QTextLength> constraints;
    // Only the proportions count for the columns: widths of 100 and 300 become 25 and 75 percent.
    for (qreal w : widths)
        constraints.append(QTextLength(QTextLength::PercentageLength, w * 100.0 / sum));
    format.setColumnWidthConstraints(constraints);
    if (tableScale != 1.0) {
        const QTextLength width = format.width();
        // The scale applies to the kind of width the table already has: 80 percent scaled by 1.5
        // would be 120 and is held at 100, while a fixed 400 scaled by 0.5 becomes 200. A table
        // without a set width gets the sum of the given widths, scaled, as a fixed one.
        if (width.type() == QTextLength::PercentageLength)
            format.setWidth(QTextLength(QTextLength::PercentageLength,
                                        std::clamp(width.rawValue() * tableScale, 5.0, 100.0)));
        else if (width.type() == QTextLength::FixedLength)
            format.setWidth(QTextLength(QTextLength::FixedLength, width.rawValue() * tableScale));
        else
            format.setWidth(QTextLength(QTextLength::FixedLength, sum * tableScale));
    }
    table->setFormat(format);
    return true;
}

bool parseTableSize(const QString &text, int *columns, int *rows)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,3})\\s*(?:[xX*×]|\\s)\\s*(\\d{1,3})\\s*$"));
    // Columns come first: "3x4" and "3 4" both mean 3 columns and 4 rows. "34" has no separator
    // and fails, and "0x5" or "51x2" fail the range test. The outputs are written only on success.
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const int c = m.captured(1).toInt();
    const int r = m.captured(2).toInt();
    if (c < 1 || c > 50 || r < 1 || r > 50)
        return false;
    *columns = c;
    *rows = r;
    return true;
}

bool selectRow(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    // Widens the block to the full width of the table while keeping its rows: a selection in rows
    // 1 and 2 selects both rows completely.
    selectCells(cursor, b.table, b.row, 0, b.row + b.rows - 1, b.table->columns() - 1);
    return true;
}

bool selectColumn(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    selectCells(cursor, b.table, 0, b.column, b.table->rows() - 1, b.column + b.columns - 1);
    return true;
}

bool insertRow(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    // Inserts below the whole block, not below its first row: rows 1 and 2 selected put the new
    // row at 3.
    b.table->insertRows(b.row + b.rows, 1);
    return true;
}

bool deleteRow(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    // The block was copied as numbers beforehand, so the selection can go before the cells it
    // spans are removed.
    cursor.clearSelection();
    b.table->removeRows(b.row, b.rows);
    return true;
}

bool insertColumn(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    // To the right of the whole block, with a merged cell counted by its full span.
    b.table->insertColumns(b.column + b.columns, 1);
    return true;
}

bool deleteColumn(QTextCursor &cursor)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    cursor.clearSelection();
    b.table->removeColumns(b.column, b.columns);
    return true;
}

bool mergeCells(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    int row = 0, rows = 0, column = 0, columns = 0;
    cursor.selectedTableCells(&row, &rows, &column, &columns);
    // Needs a real selection of at least two cells. Without one the counts are -1, and the
    // cursor's own cell is not used in its place as cellBlock would do.
    if (!table || rows <= 0 || columns <= 0 || rows * columns < 2)
        return false;
    table->mergeCells(cursor);
    return true;
}

bool splitCell(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(cursor);
    // An unmerged cell has nothing to split; a merged one is reduced to a span of one row and one
    // column.
    if (cell.rowSpan() == 1 && cell.columnSpan() == 1)
        return false;
    table->splitCell(cell.row(), cell.column(), 1, 1);
    return true;
}

bool setBorders(QTextCursor &cursor, Borders borders)
{
    const CellBlock b = cellBlock(cursor);
    if (!b.table)
        return false;
    QTextTable *table = b.table;
    cursor.beginEditBlock();
    // These two concern the whole table, whatever is selected; the other choices work on the
    // selected block or the cursor's cell.
    if (borders == Borders::None || borders == Borders::All) {
        QTextTableFormat tf = table->format();
        tf.setBorder(borders == Borders::All ? 1 : 0);
        tf.setBorderStyle(borders == Borders::All ? QTextFrameFormat::BorderStyle_Solid
                                                  : QTextFrameFormat::BorderStyle_None);
        tf.setBorderBrush(QColor(Qt::black));
        tf.setBorderCollapse(true);
        table->setFormat(tf);
        // The single lines set before no longer apply.
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns a merged cell for each grid position it covers. Handling it only
                // at its top left position visits it once.
                if (cell.row() != r || cell.column() != c)
                    continue;
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                for (auto p : {QTextFormat::TableCellTopBorder, QTextFormat::TableCellBottomBorder,
                               QTextFormat::TableCellLeftBorder, QTextFormat::TableCellRightBorder,
                               QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                               QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle})
                    f.clearProperty(p);
                cell.setFormat(f);
            }
        }
        cursor.endEditBlock();
        return true;
    }
    const int lastRow = b.row + b.rows - 1;
    const int lastColumn = b.column + b.columns - 1;
    for (int r = b.row; r <= lastRow; ++r) {
        for (int c = b.column; c <= lastColumn; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const bool top = r == b.row;
            // Measured at the last row the cell covers: in a block of rows 0 to 2, a cell at row 1
            // spanning two rows gives 1 + 2 - 1 = 2 and so touches the bottom edge.
            const bool bottom = cell.row() + cell.rowSpan() - 1 >= lastRow;
            const bool left = c == b.column;
            const bool right = cell.column() + cell.columnSpan() - 1 >= lastColumn;
            bool onTop = false, onBottom = false, onLeft = false, onRight = false;
            switch (borders) {
            case Borders::Inner:
                // Inner lines are drawn as bottom and right edges only, so that none is set twice.
                // In a block of 2 by 2 the first cell gets both, its right neighbour the bottom,
                // the one below it the right, and the last none.
                onBottom = !bottom;
                onRight = !right;
                break;
            case Borders::Outer:
                onTop = top;
                onBottom = bottom;
                onLeft = left;
                onRight = right;
                break;
            case Borders::Left:
                onLeft = left;
                break;
            case Borders::Right:
                onRight = right;
                break;
            case Borders::Top:
                onTop = top;
                break;
            case Borders::Bottom:
                onBottom = bottom;
                break;
            default:
                break;
            }
            // Starts from the cell's present format, so lines set by earlier calls stay and
            // choices add up. None or All clears them.
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            const QBrush black{QColor(Qt::black)};
            if (onTop) {
                f.setTopBorder(1);
                f.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                f.setTopBorderBrush(black);
            }
            if (onBottom) {
                f.setBottomBorder(1);
                f.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                f.setBottomBorderBrush(black);
            }
            if (onLeft) {
                f.setLeftBorder(1);
                f.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                f.setLeftBorderBrush(black);
            }
            if (onRight) {
                f.setRightBorder(1);
                f.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                f.setRightBorderBrush(black);
            }
            cell.setFormat(f);
        }
    }
    cursor.endEditBlock();
    return true;
}

bool moveInTable(QTextCursor &cursor, CellMove move)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(cursor);
    int rows = table->rows();
    const int columns = table->columns();
    // Spans are included: a merged cell that reaches the bottom right corner is the last one
    // although its own row and column are smaller.
    const bool lastCell = cell.row() + cell.rowSpan() >= rows && cell.column() + cell.columnSpan() >= columns;
    // Finds the next cell in reading order: from the last of three columns c starts at 3, so the
    // search goes on at column 0 of the next row. Positions covered by a merged cell are passed
    // over. The lambda captures rows by reference and therefore sees a row appended below.
    const auto next = [&]() -> QTextTableCell {
        int r = cell.row();
        int c = cell.column() + cell.columnSpan();
        while (r < rows) {
            for (; c < columns; ++c) {
                const QTextTableCell n = table->cellAt(r, c);
                if (n.row() == r && n.column() == c)
                    return n;
            }
            ++r;
            c = 0;
        }
        return {};
    };
    // The mirror of next: from column 0 it goes on at the last column of the row above. Before the
    // first cell it returns an invalid cell.
    const auto previous = [&]() -> QTextTableCell {
        int r = cell.row();
        int c = cell.column() - 1;
        while (r >= 0) {
            for (; c >= 0; --c) {
                const QTextTableCell n = table->cellAt(r, c);
                if (n.row() == r && n.column() == c)
                    return n;
            }
            --r;
            c = columns - 1;
        }
        return {};
    };
    QTextTableCell target;
    bool atEnd = false;
    switch (move) {
    case CellMove::Next:
        if (lastCell) {
            // Moving on from the last cell extends the table. rows must be read again, or next()
            // would stop at the old end and find no target.
            table->appendRows(1);
            rows = table->rows();
        }
        target = next();
        break;
    case CellMove::Previous:
        target = previous();
        break;
    case CellMove::Up:
        // Leaves the cell only from its first paragraph; otherwise false is returned and the
        // cursor stays put. Down tests the last paragraph in the same way.
        if (cursor.block() != cell.firstCursorPosition().block() || cell.row() == 0)
            return false;
        target = table->cellAt(cell.row() - 1, cell.column());
        break;
    case CellMove::Down:
        if (cursor.block() != cell.lastCursorPosition().block() || cell.row() + cell.rowSpan() >= rows)
            return false;
        // Steps past the full span: from a cell at row 1 spanning two rows the target is row 3.
        target = table->cellAt(cell.row() + cell.rowSpan(), cell.column());
        break;
    case CellMove::Left:
        if (cursor.hasSelection() || cursor.position() != cell.firstCursorPosition().position())
            return false;
        target = previous();
        // Going left enters the previous cell at its end, as moving back through text would. The
        // other moves enter at the start.
        atEnd = true;
        break;
    case CellMove::Right:
        if (cursor.hasSelection() || cursor.position() != cell.lastCursorPosition().position())
            return false;
        target = next();
        break;
    }
    // Reached with an invalid target when there is no cell before the first or, for Right, after
    // the last. Unlike Next, Right adds no row.
    if (!target.isValid())
        return false;
    cursor.setPosition(atEnd ? target.lastCursorPosition().position()
                             : target.firstCursorPosition().position());
    return true;
}

// ---- Lists --------------------------------------------------------------------

void toggleBullets(QTextCursor &cursor)
{
    toggleList(cursor, false);
}

void toggleNumbering(QTextCursor &cursor)
{
    toggleList(cursor, true);
}

bool nextLevel(QTextCursor &cursor)
{
    return changeLevel(cursor, +1);
}

bool previousLevel(QTextCursor &cursor)
{
    return changeLevel(cursor, -1);
}

// ---- Pictures -----------------------------------------------------------------

bool insertPicture(QTextCursor &cursor, const QString &fileName, qreal maxWidth)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // Data of a kind that sniff does not recognise is converted to PNG, provided Qt can read it.
    // Recognised data is kept byte for byte.
    if (TextImages::sniff(bytes) == TextImages::Kind::None) {
        QImage image;
        if (!image.loadFromData(bytes))
            return false;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return false;
        bytes = buffer.data();
    }
    QSize size;
    const QString name = TextImages::add(cursor.document(), bytes, &size);
    // An empty size must stop here, as the height below is divided by the width.
    if (name.isEmpty() || size.isEmpty())
        return false;
    QTextImageFormat f;
    f.setName(name);
    qreal width = size.width();
    // Limits the shown size while keeping the proportions: 1200 by 800 with a maxWidth of 600 is
    // shown as 600 by 400. A maxWidth of 0 or less sets no limit.
    if (maxWidth > 0 && width > maxWidth)
        width = maxWidth;
    f.setWidth(width);
    f.setHeight(width * size.height() / size.width());
    cursor.insertImage(f);
    return true;
}

bool selectPictureAt(QTextCursor &cursor, int position)
{
    QTextCursor c(cursor.document());
    c.setPosition(position);
    // Steps over the character at position, after which charFormat describes exactly that
    // character. At the end of the document there is none and the step fails. The caller's cursor
    // is replaced only when a picture is found.
    if (!c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
        return false;
    if (!c.charFormat().isImageFormat())
        return false;
    cursor = c;
    return true;
}

QSizeF pictureSize(const QTextCursor &cursor)
{
    // A picture is a single character, so other selection lengths give an invalid size.
    // resizePicture and movePicture use that as their test for a selected picture.
    if (!cursor.hasSelection() || cursor.selectionEnd() - cursor.selectionStart() != 1)
        return {};
    QTextCursor c(cursor.document());
    // Placed after the character whichever way the caller's selection runs; at its start,
    // charFormat would describe the character before.
    c.setPosition(cursor.selectionEnd());
    const QTextCharFormat f = c.charFormat();
    if (!f.isImageFormat())
        return {};
    const QTextImageFormat image = f.toImageFormat();
    QSizeF size(image.width(), image.height());
    const QSize natural = naturalSize(cursor.document(), image);
    // A side that the format leaves unset is taken from the stored image. If that is missing too,
    // the size stays empty.
    if (size.width() <= 0)
        size.setWidth(natural.width());
    if (size.height() <= 0)
        size.setHeight(natural.height());
    return size;
}

bool resizePicture(QTextCursor &cursor, qreal width)
{
    if (pictureSize(cursor).isEmpty() || width < 1)
        return false;
    QTextCursor c(cursor.document());
    c.setPosition(cursor.selectionStart());
    c.setPosition(cursor.selectionEnd(), QTextCursor::KeepAnchor);
    QTextImageFormat f = c.charFormat().toImageFormat();
    const QSize natural = naturalSize(cursor.document(), f);
    // The picture's own proportions, not the shown ones, so that repeated
    // resizing never drifts through rounding.
    const qreal ratio =
        natural.isEmpty() ? f.height() / f.width() : qreal(natural.height()) / natural.width();
    f.setWidth(width);
    // A stored image of 800 by 600 has the ratio 0.75, so a width of 400 gives a height of 300.
    // Without a stored image, the first test has ensured that the format holds both sides, so the
    // ratio never divides by 0.
    f.setHeight(width * ratio);
    c.setCharFormat(f);
    return true;
}

bool movePicture(QTextCursor &cursor, int position)
{
    if (pictureSize(cursor).isEmpty())
        return false;
    const int from = cursor.selectionStart();
    // Dropping the picture directly before or after itself changes nothing and counts as done.
    if (position == from || position == from + 1)
        return true;
    QTextCursor c(cursor.document());
    c.setPosition(from + 1);
    // Taken before the removal, which deletes the character carrying it. The format refers to the
    // image by name, so the picture data need not be added again.
    const QTextImageFormat f = c.charFormat().toImageFormat();
    c.beginEditBlock();
    c.setPosition(from);
    c.setPosition(from + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // Removing the character shifts what follows by one: a picture moved from 5 to 9 is inserted
    // at 8, one moved from 5 to 2 at 2.
    c.setPosition(position > from ? position - 1 : position);
    c.insertImage(f);
    c.endEditBlock();
    // The insertion leaves c behind the new character; selecting back over it keeps the moved
    // picture selected for the caller.
    cursor.setPosition(c.position() - 1);
    cursor.setPosition(c.position(), QTextCursor::KeepAnchor);
    return true;
}

// ---- Find and replace ------------------------------------------------------------

bool findNext(QTextCursor &cursor, const QString &text)
{
    if (text.isEmpty())
        return false;
    // Starts behind the current selection, so repeated calls go from match to match. After the
    // last one the search begins again at the top, and a lone match is found anew. No flags are
    // passed, so case is ignored.
    QTextCursor found = cursor.document()->find(text, cursor);
    if (found.isNull())
        found = cursor.document()->find(text, 0);
    if (found.isNull())
        return false;
    cursor = found;
    return true;
}

int replaceAll(QTextDocument *document, const QString &text, const QString &replacement)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    QTextCursor found = document->find(text, 0);
    while (!found.isNull()) {
        found.insertText(replacement);
        ++count;
        // Goes on behind the inserted text, so a replacement that contains the search text does
        // not loop: replacing "a" by "aa" ends. The edit block around the loop makes all
        // replacements one undo step.
        found = document->find(text, found);
    }
    edit.endEditBlock();
    return count;
}

// ---- Zoom -------------------------------------------------------------------------

namespace
{
// Must stay ascending, since zoomIn takes the first larger step and zoomOut the last smaller one.
// The ends, 25 and 500, also stand as limits in the functions below.
constexpr int ZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400, 500};
}

int zoomIn(int percent)
{
    // Values between two steps go to the nearest step above: 110 becomes 125.
    for (int step : ZoomSteps)
        if (step > percent)
            return step;
    return 500;
}

int zoomOut(int percent)
{
    int result = 25;
    // 110 becomes 100; at 25 or less no step is smaller and the initial 25 stays.
    for (int step : ZoomSteps)
        if (step < percent)
            result = step;
    return result;
}

int zoomToFit(qreal length, qreal available)
{
    if (length <= 0 || available <= 0)
        return 100;
    // Cut to a whole percent so that rounding up cannot exceed the space: 500 available for 700
    // gives 71. Sizes that are not positive give 100 above.
    return std::clamp(int(available * 100 / length), 25, 500);
}

} // namespace notella::editor
