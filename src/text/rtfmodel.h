#pragma once
// What the RTF parser makes of a file before it becomes a QTextDocument:
// paragraphs and tables as RTF describes them, with the table grid, merges and
// lists still in RTF's terms. The builder turns it into Qt's structures.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextListFormat>

#include <memory>
#include <vector>

namespace Rtf
{

// The widest table column either side writes or reads, in twips, so that
// boundaries never overflow and a saved table reads back exactly.
constexpr int kMaxColumnTwips = 1 << 20;

// Character formatting in RTF units; indices refer to the font and colour tables.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0; // 0 baseline, 1 superscript, 2 subscript
    int color = -1;   // -1: no colour given
    int background = 0;
    int highlight = 0; // 1-16: Word's fixed highlight colours; 0: none
    int link = -1;     // index into Document::links
    bool operator==(const CharState &) const = default;
};

// Old-style (Word 6, WordPad) paragraph numbering from {\pn ...}.
struct PnState {
    bool active = false;
    int kind = 0; // 0 bullet, else a QTextListFormat::Style of a numbered list
    int level = 0;
    QString before;
    QString after;
    bool operator==(const PnState &) const = default;
};

// Paragraph formatting in twips.
struct ParState {
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool inTable = false;
    int nesting = 0; // \itap
    int listOverride = 0;
    int listLevel = 0;
    PnState pn;
};

struct Inline {
    QString text;
    CharState chars;
    int image = -1; // index into Document::images; text is empty then
};

struct Paragraph {
    ParState par;
    CharState mark; // format of the paragraph mark, which sizes an empty line
    std::vector<Inline> inlines;
    int listKey = 0; // paragraphs with the same key and level share a list
    QTextListFormat listFormat;
};

struct Table;

struct Item {
    Paragraph paragraph;
    std::unique_ptr<Table> table; // set: this item is a table
};

struct Border {
    int width = 0;  // twips; 0 = none
    int style = 0;  // QTextFrameFormat::BorderStyle
    int color = -1; // -1: no colour given
};

// Sides of a cell in the order RTF and the writer name them.
enum Side { Top, Left, Bottom, Right };

struct CellDef {
    int right = 0; // \cellx
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vmergeFirst = false;
    bool vmergeNext = false;
    int background = 0;
    int valign = 0;    // 0 top, 1 centre, 2 bottom
    int widthType = 0; // \clftsWidth: 1 auto, 2 fiftieths of a percent, 3 twips
    int width = 0;
    int padding = -1; // \clpadl in twips when given
    Border sides[4];  // \clbrdrt, l, b, r; a side not given has none
};

struct RowDef {
    std::vector<CellDef> cells;
    int left = 0;
    int gap = 0;
    int padding = -1;  // \trpaddl in twips when given
    int align = 0;     // 0 left, 1 centre, 2 right
    int widthType = 0; // \trftsWidth: 2 fiftieths of a percent, 3 twips, else none
    int width = 0;
    bool tableBorderGiven = false; // \trbrdr*: the table's own lines, cells may differ
    Border tableSides[6];          // t, l, b, r, inner horizontal, inner vertical
};

struct Cell {
    std::vector<Item> items;
};

struct Row {
    std::vector<Cell> cells;
    RowDef def;
};

struct Table {
    std::vector<Row> rows;
};

struct Image {
    QByteArray bytes;  // PNG or JPEG
    int goalWidth = 0; // twips; 0 = natural size
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

struct Document {
    std::vector<Item> items;
    std::vector<Image> images;
    QHash<int, QString> fonts;
    std::vector<QColor> colors; // invalid entries are the automatic colour
    QStringList links;
    QStringList warnings;
};

} // namespace Rtf
