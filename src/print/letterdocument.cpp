/*
 * Holds the data model of a letter before it is drawn: style tables, paragraphs made of runs,
 * table cells, and the facts about each design. layoutInputFromLetter() turns a stored letter into
 * layout input; LetterDocument::clear() gives a fresh document with the standard styles, whose
 * body then takes paragraphs and tables. Text enters cells through addLines() or addBlock(), which
 * both break it up with splitLines().
 */
#include "letterdocument.h"

#include "storedform.h"

namespace notella
{

namespace
{
TextStyle textStyle(const char *name, const char *font, double size, bool bold = false, bool italic = false,
                    bool underline = false, bool strikeOut = false)
{
    TextStyle s;
    s.name = QString::fromUtf8(name);
    s.fontName = QString::fromUtf8(font);
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.underline = underline;
    s.strikeOut = strikeOut;
    return s;
}

// CR LF is replaced first; the other way round, each pair would count as two breaks. Empty text
// gives a list with one empty string, so callers still produce one paragraph.
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
} // namespace

std::vector<TextStyle> standardTextStyles()
{
    return {
        textStyle("Normal text", "Courier New", 11),
        textStyle("dick", "Courier New", 11, true),
        textStyle("absenderadresse", "Courier New", 6, true, false, true),
        textStyle("exclus", "Courier New", 14, true),
        textStyle("exclus2", "Courier New", 8, true),
        textStyle("faxoben", "Courier New", 20, true),
        textStyle("Font Style", "Arial", 8),
        textStyle("Underline", "Arial", 11, false, false, true),
        textStyle("StrikeOut", "Arial", 11, false, false, false, true),
        textStyle("Italic", "Arial", 11, false, true),
        textStyle("Italic Bold", "Arial", 11, true, true),
        textStyle("Italic Bold Underline", "Arial", 11, true, true, true),
        textStyle("Bold Underline", "Arial", 11, true, false, true),
        textStyle("Italic Underline", "Arial", 11, false, true, true),
        textStyle("Font Style aufzaehler", "Tahoma", 11),
    };
}

// Three entries share the name "Paragraph Style", so a name doesn't identify a style; paragraphs
// refer to styles by number, and the order has to stay.
std::vector<ParaStyle> standardParaStyles()
{
    const QString plain = QStringLiteral("Paragraph Style");
    return {
        {plain, ParaAlignment::Justify, false},
        {QStringLiteral("Datum"), ParaAlignment::Right, false},
        {QStringLiteral("Textbereich"), ParaAlignment::Justify, false},
        {plain, ParaAlignment::Left, false},
        {QStringLiteral("rechtsbuendig"), ParaAlignment::Right, false},
        {plain, ParaAlignment::Justify, true},
        {QStringLiteral("Unten_rechts"), ParaAlignment::Justify, false},
    };
}

// A picture counts as one character: a run "ab", a picture and a run "c" give a length of 4.
QString Paragraph::text() const
{
    QString out;
    for (const Run &run : runs)
        out += run.isPicture() ? QString(QChar::ObjectReplacementCharacter) : run.text;
    return out;
}

// Each line becomes its own paragraph, added after those already there. Two lines with a blank one
// between give three paragraphs, the middle one without a run but with its markStyle set.
void TableCell::addLines(const QString &text, int textStyle, int firstParaStyle, int otherParaStyle)
{
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        Paragraph p;
        p.paraStyle = i == 0 ? firstParaStyle : otherParaStyle;
        p.markStyle = textStyle;
        if (!lines[i].isEmpty())
            p.runs.push_back(Run{textStyle, lines[i], {}, {}, PictureAlign::Baseline});
        paragraphs.push_back(std::move(p));
    }
}

// Keeps the lines in one paragraph by joining them with line separators, where addLines() would
// start a new paragraph for each.
void TableCell::addBlock(const QString &text, int textStyle, int paraStyle)
{
    Paragraph p;
    p.paraStyle = paraStyle;
    p.markStyle = textStyle;
    const QString joined = splitLines(text).join(QChar::LineSeparator);
    if (!joined.isEmpty())
        p.runs.push_back(Run{textStyle, joined, {}, {}, PictureAlign::Baseline});
    paragraphs.push_back(std::move(p));
}

// A null image changes nothing. Otherwise the picture goes behind the text of the last paragraph
// and takes its mark style.
bool TableCell::addPicture(const QImage &image, PictureAlign align)
{
    if (image.isNull())
        return false;
    if (paragraphs.empty())
        paragraphs.emplace_back();
    Run run;
    run.picture = image;
    run.pictureSize = QSizeF(image.size());
    run.pictureAlign = align;
    run.textStyle = paragraphs.back().markStyle;
    paragraphs.back().runs.push_back(std::move(run));
    return true;
}

// Sizes below 1 become 1. this-> picks the corrected members instead of the parameters of the same
// name, so Table(0, 2) gets two cells; for that, rows and columns must be declared before cells
// and columnPercent.
Table::Table(int rows, int columns)
    : rows(std::max(rows, 1)), columns(std::max(columns, 1)),
      cells(size_t(this->rows) * size_t(this->columns)), columnPercent(size_t(this->columns), 0.0)
{
}

// Cells lie row by row. at() checks against the whole table, not the row: with four columns,
// cell(0, 4) is index 4, the same as cell(1, 0).
TableCell &Table::cell(int row, int column)
{
    return cells.at(size_t(row) * size_t(columns) + size_t(column));
}

const TableCell &Table::cell(int row, int column) const
{
    return cells.at(size_t(row) * size_t(columns) + size_t(column));
}

void LetterDocument::clear()
{
    textStyles = standardTextStyles();
    paraStyles = standardParaStyles();
    body.clear();
    footer.clear();
    page = PageSetup();
    address = AddressBlocks();
}

// Looks at the body only. A table counts as content even when its cells are empty.
bool LetterDocument::isEmpty() const
{
    for (const Block &block : body) {
        if (const auto *p = std::get_if<Paragraph>(&block)) {
            if (!p->isEmpty())
                return false;
        } else {
            return false;
        }
    }
    return true;
}

LetterDesignInfo letterDesignInfo(int design)
{
    switch (design) {
    case 1:
        return {QStringLiteral("Standarddesign - beidseitig"), 20, false, true, false};
    case 2:
        return {QStringLiteral("Design für Briefpapier"), 20, false, false, false};
    case 3:
        return {QStringLiteral("Exklusivdesign"), 20, false, false, false};
    case 4:
        return {QStringLiteral("Geschäftsdesign I"), 20, true, false, false};
    case 5:
        return {QStringLiteral("Geschäftsdesign II mit Logo"), 10, true, false, false};
    case 6:
        return {QStringLiteral("Telefax"), 20, false, false, true};
    default:
        return {QStringLiteral("Standarddesign - nur links"), 20, false, true, false};
    }
}

QStringList letterDesignCaptions()
{
    QStringList out;
    for (int i = 0; i < kLetterDesignCount; ++i)
        out << letterDesignInfo(i).caption;
    return out;
}

LetterLayoutInput layoutInputFromLetter(const Letter &letter, bool enclosures)
{
    LetterLayoutInput in;
    static_cast<Letter &>(in) = letter;
    // LetterLayoutInput has a nachricht of its own that hides the one in Letter. The assignment
    // above filled the inherited one with the stored form; clearing it leaves the RTF as the only
    // copy in the input.
    in.Letter::nachricht.clear();
    in.nachricht = StoredForm::toRtf(letter.nachricht);
    in.enclosures = enclosures;
    return in;
}

} // namespace notella
