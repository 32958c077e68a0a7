#pragma once
// The extended editor's commands on a text cursor, without widgets: character
// and paragraph formats, tables, lists, pictures, find and replace, and the
// cursor moves between table cells. The window's tool bar only calls these.

#include <QList>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextTable;

namespace notella::editor
{

// ---- Characters and paragraphs ------------------------------------------------

// Bold, italic, underline, strike-through, superscript and subscript off; the
// font and colours stay.
void setNormal(QTextCursor &cursor);
// Word-processor toggles: on when the selection does not carry it throughout.
void toggleBold(QTextCursor &cursor);
void toggleItalic(QTextCursor &cursor);
void toggleUnderline(QTextCursor &cursor);
void toggleStrikeOut(QTextCursor &cursor);
void toggleSuperscript(QTextCursor &cursor);
void toggleSubscript(QTextCursor &cursor);
void setFontFamily(QTextCursor &cursor, const QString &family);
void setFontSize(QTextCursor &cursor, qreal points);
void setTextColor(QTextCursor &cursor, const QColor &color);
// An invalid colour removes the background.
void setBackgroundColor(QTextCursor &cursor, const QColor &color);
void setAlignment(QTextCursor &cursor, Qt::Alignment alignment);

// The font sizes offered in the size list (from 8 up).
QList<int> fontSizes();

// ---- Tables -------------------------------------------------------------------

// Inserts a table with thin borders at the cursor; inside a cell the new table
// is nested in it.
QTextTable *insertTable(QTextCursor &cursor, int rows, int columns);
// Parses "3 x 4" (columns x rows, also "3*4" or "3 4"); false for anything
// else or sizes outside 1..50.
bool parseTableSize(const QString &text, int *columns, int *rows);

// The commands below work on the innermost table around the cursor and return
// false when the cursor is in none (or the command cannot apply).
bool selectRow(QTextCursor &cursor);
bool selectColumn(QTextCursor &cursor);
bool insertRow(QTextCursor &cursor);    // below the current row
bool deleteRow(QTextCursor &cursor);    // the selected rows or the current one
bool insertColumn(QTextCursor &cursor); // right of the current column
bool deleteColumn(QTextCursor &cursor); // the selected columns or the current one
bool mergeCells(QTextCursor &cursor);   // needs a selection of several cells
bool splitCell(QTextCursor &cursor);    // undoes a merge of the current cell

// Resizing with the mouse. widths are the columns' shown widths (any unit);
// the columns keep them as shares of the table, so a table as wide as the page
// stays so. tableScale changes the table's own width by that factor (1: the
// same width); a table of a page share stays within the page. False when the
// number of widths does not match or a width is not positive.
bool setColumnWidths(QTextTable *table, const QList<qreal> &widths, qreal tableScale = 1.0);

enum class Borders { None, All, Inner, Outer, Left, Right, Top, Bottom };
// Sets the borders of the selected cells (or of the current cell): None and
// All replace every border of the whole table; the others switch on the
// named lines of the selected block of cells.
bool setBorders(QTextCursor &cursor, Borders borders);

// Spreadsheet-like moves inside a table. Next at the last cell appends a row.
enum class CellMove { Next, Previous, Up, Down, Left, Right };
// Moves the cursor; false when the move leaves the table or the cursor is in
// none (then the key does what it does in text).
bool moveInTable(QTextCursor &cursor, CellMove move);

// ---- Lists --------------------------------------------------------------------

// Bullets or numbering on the selected paragraphs; again on such a list removes it.
void toggleBullets(QTextCursor &cursor);
void toggleNumbering(QTextCursor &cursor);
// One level deeper or higher; the top level leaves the list. False outside a list.
bool nextLevel(QTextCursor &cursor);
bool previousLevel(QTextCursor &cursor);

// ---- Pictures -----------------------------------------------------------------

// Inserts the picture file at the cursor; PNG and JPEG are kept as they are,
// other formats (BMP) are stored as PNG. A picture wider than maxWidth is
// shown smaller, in proportion. False when the file is no picture.
bool insertPicture(QTextCursor &cursor, const QString &fileName, qreal maxWidth);
// The picture at the cursor (the character after it, or the selected one);
// false when there is none. The cursor is set to select it.
bool selectPictureAt(QTextCursor &cursor, int position);
// The shown size of the selected picture.
QSizeF pictureSize(const QTextCursor &cursor);
// Gives the selected picture a new width; the height follows the picture's
// own aspect ratio. False when no picture is selected.
bool resizePicture(QTextCursor &cursor, qreal width);
// Moves the selected picture to position (as in the document before the move).
bool movePicture(QTextCursor &cursor, int position);

// ---- Find and replace ------------------------------------------------------------

// Selects the next occurrence after the cursor, from the start once the end is
// reached; false when the text does not occur.
bool findNext(QTextCursor &cursor, const QString &text);
// Replaces every occurrence in one undo step; returns how many.
int replaceAll(QTextDocument *document, const QString &text, const QString &replacement);

// ---- Zoom -------------------------------------------------------------------------

int zoomIn(int percent);  // the next step up, at most 500
int zoomOut(int percent); // the next step down, at least 25
// The zoom at which length (at 100 %) fills available, within 25..500.
int zoomToFit(qreal length, qreal available);

} // namespace notella::editor
