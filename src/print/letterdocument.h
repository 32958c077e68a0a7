#pragma once
// The printable letter: style tables, a body of blocks, an optional footer and
// the page set-up. Built afresh for every preview rebuild by
// LetterDocumentBuilder (letterdocumentbuilder.h), painted by LetterRenderer
// (letterrenderer.h) and written as RTF by letterrtf.h. No widgets here.

#include "letter.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace notella
{

// A character style. An invalid colour means the default (black).
struct TextStyle {
    QString name;
    QString fontName;
    double size = 11; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color;
    bool operator==(const TextStyle &) const = default;
};

// Justified paragraphs set their last line flush left. Centred exists only for
// message text that brings it.
enum class ParaAlignment { Left, Right, Justify, Center };

struct ParaStyle {
    QString name;
    ParaAlignment alignment = ParaAlignment::Justify;
    bool noWrap = false;
    bool operator==(const ParaStyle &) const = default;
};

// Fixed text style numbers.
namespace TextStyles
{
enum : int {
    Normal = 0,      // "Normal text"
    Bold = 1,        // "dick": subject, bold values, fold mark
    ReturnLine = 2,  // "absenderadresse"
    Exclus = 3,      // "exclus": design 3 letterhead name
    Exclus2 = 4,     // "exclus2": design 3 letterhead line, fax labels
    FaxTitle = 5,    // "faxoben": fax title, design 4 letterhead name
    Footer = 6,      // "Font Style": footers
    FixedCount = 15, // styles the message text needs follow from here
};
}

// Paragraph style numbers.
namespace ParaStyles
{
enum : int {
    Justified = 0,   // "Paragraph Style"
    Date = 1,        // "Datum", right
    TextArea = 2,    // "Textbereich", justified
    Left = 3,        // "Paragraph Style", left
    Right = 4,       // "rechtsbuendig"
    NoWrap = 5,      // "Paragraph Style", justified, no word wrap
    BottomRight = 6, // "Unten_rechts", justified
    FixedCount = 7,
};
}

// The fixed tables every build starts from.
std::vector<TextStyle> standardTextStyles();
std::vector<ParaStyle> standardParaStyles();

enum class PictureAlign { Baseline, Middle };

// A run is text in one text style, or an inline picture. A picture's size is
// in pixels at 96 per inch, which is how it is printed everywhere.
// Forced line breaks inside a paragraph are QChar::LineSeparator in text.
struct Run {
    int textStyle = 0;
    QString text;
    QImage picture; // non-null: this run is a picture and text is empty
    QSizeF pictureSize;
    PictureAlign pictureAlign = PictureAlign::Baseline;
    bool isPicture() const { return !picture.isNull(); }
};

struct Paragraph {
    int paraStyle = 0;
    // The text style of the paragraph mark, which sizes an empty line.
    int markStyle = 0;
    std::vector<Run> runs;
    // A letterhead line that is set smaller rather than wrapped when it is
    // wider than the text (down to kOneLineMinPoints, then it wraps).
    bool oneLine = false;
    bool isEmpty() const { return runs.empty(); }
    // All text runs joined; a picture counts as U+FFFC.
    QString text() const;
};

// A horizontal line across the text width, 1 pixel, solid, black.
struct Rule {
};

struct Table;

// A table line in pixels at 96 per inch; style is a QTextFrameFormat::BorderStyle.
struct TableLine {
    double width = 0; // 0: no line
    int style = 1;    // solid
    QColor color;     // invalid: black
    bool operator==(const TableLine &) const = default;
};

struct TableCell {
    std::vector<Paragraph> paragraphs;
    // Tables inside the cell (message tables only); tableBefore[i] is the
    // index of the paragraph tables[i] stands before, paragraphs.size() for
    // the end of the cell.
    std::vector<Table> tables;
    std::vector<size_t> tableBefore;
    // A merged cell spans from its top left position; the cells it covers stay empty.
    int rowSpan = 1;
    int columnSpan = 1;
    // Sides set on the cell itself (top, left, bottom, right); unset sides take the table's line.
    std::optional<TableLine> sides[4];
    QColor background;
    bool alignMiddle = false;
    bool alignBottom = false;

    // Appends one paragraph per line of text (CR, LF or CR LF); the first gets
    // firstParaStyle, the others otherParaStyle. An empty text appends one
    // empty paragraph.
    void addLines(const QString &text, int textStyle, int firstParaStyle, int otherParaStyle);
    // Appends one paragraph whose lines are the lines of text, joined by
    // forced line breaks.
    void addBlock(const QString &text, int textStyle, int paraStyle);
    // An inline picture at its own pixel size in the last paragraph (one is
    // opened when the cell is empty). False, and nothing added, for a null image.
    bool addPicture(const QImage &image, PictureAlign align);
};

struct Table {
    int rows = 1;
    int columns = 1;
    std::vector<TableCell> cells; // row by row, rows * columns
    double widthPercent = 100;    // of the text width
    // Preferred width per column as a percentage of the table width; 0 lets
    // the column share what the others leave.
    std::vector<double> columnPercent;
    double cellPadding = 0; // pixels at 96 per inch
    // A message table as the editor showed it: these override widthPercent
    // and columnPercent when set (pixels at 96 per inch, 0: not set).
    double fixedWidthPx = 0;
    std::vector<double> columnFixedPx;
    TableLine border;                              // the table's own line; width 0: none
    ParaAlignment alignment = ParaAlignment::Left; // where a narrower table stands
    // A design table (letterhead, footer, fax) keeps white right of each
    // column and sets justified text flush left; a message table is laid
    // out as the editor showed it.
    bool message = false;

    Table() = default;
    Table(int rows, int columns);
    TableCell &cell(int row, int column);
    const TableCell &cell(int row, int column) const;
};

using Block = std::variant<Paragraph, Rule, Table>;

// Page set-up in millimetres. The paper itself is the printer's (A4 portrait
// in normal use) and is given to the renderer.
struct PageSetup {
    QMarginsF marginsMm{20, 20, 20, 20}; // left, top, right, bottom
    double footerBottomMm = 10;          // footer's bottom edge above the page edge
    bool operator==(const PageSetup &) const = default;
};

// The smallest size a one-line paragraph is set in before it wraps.
inline constexpr double kOneLineMinPoints = 6;

// Body block indexes of what must show through a window envelope's address
// field: the sender return line (when there is one) and the recipient lines.
struct AddressBlocks {
    int first = -1;
    int last = -1;
    int returnLine = -1; // first, when there is a return line
    bool isValid() const { return first >= 0 && last >= first; }
};

struct LetterDocument {
    std::vector<TextStyle> textStyles = standardTextStyles();
    std::vector<ParaStyle> paraStyles = standardParaStyles();
    std::vector<Block> body;
    std::vector<Block> footer; // printed at the bottom of every page when not empty
    PageSetup page;
    AddressBlocks address;

    // Back to the fixed style tables, an empty body and footer, default page set-up.
    void clear();
    bool isEmpty() const;
};

// The preview's font choice; every build ends by setting it on all styles.
struct LayoutFont {
    QString name = QStringLiteral("Tahoma");
    int size = 10; // points
    bool operator==(const LayoutFont &) const = default;
};

// The seven designs in the order of the preview's design list.
enum class LetterDesign : int {
    StandardLeft = 0, // "Standarddesign - nur links"
    StandardBoth = 1, // "Standarddesign - beidseitig"
    Letterhead = 2,   // "Design für Briefpapier"
    Exclusive = 3,    // "Exklusivdesign"
    BusinessI = 4,    // "Geschäftsdesign I"
    BusinessLogo = 5, // "Geschäftsdesign II mit Logo"
    Fax = 6,          // "Telefax"
};
constexpr int kLetterDesignCount = 7;

struct LetterDesignInfo {
    QString caption;
    double topMarginMm = 20;
    bool footer = false;
    bool pdfAllowed = false; // "Als PDF speichern" enabled after a build
    bool faxAllowed = false; // "Fritz! Fax-Übergabe" enabled after a build
};

// The design's row of the design table; design numbers outside 0..6 give design 0.
LetterDesignInfo letterDesignInfo(int design);
// The seven captions in list order.
QStringList letterDesignCaptions();

// What a build reads of the letter: the letter record, taken from the
// composition window at the start of every build, with the message as RTF and
// the "Anlagen :" check box. A field is empty only when it is the empty string.
// The record's datum prints "dd.MM.yyyy" (a null date prints nothing); its
// schuber is the folder it is filed in (the PDF's keywords), not printed.
struct LetterLayoutInput : Letter {
    // The message as RTF (damaged RTF builds what is readable); it stands in
    // for the record's stored form, which a build never reads.
    QByteArray nachricht;
    bool enclosures = false; // the "Anlagen :" check box
};

// The record with its message turned from the stored form back into RTF.
LetterLayoutInput layoutInputFromLetter(const Letter &letter, bool enclosures);

} // namespace notella
