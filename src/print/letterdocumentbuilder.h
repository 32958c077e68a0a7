#pragma once
// Writes a LetterDocument through a cursor, the shared blocks of the letter
// designs and one whole build (buildLetterDocument).

#include "letterdocument.h"

#include <QByteArray>
#include <QString>

class QTextBlock;
class QTextDocument;
class QTextTable;
class TTivra;

namespace notella
{

class LetterDocumentBuilder
{
public:
    enum class Target { Body, Footer };

    // Writes into doc.body or doc.footer; message styles are appended to
    // doc's style tables. An empty target gets one empty open paragraph, as
    // an empty document starts with; otherwise the cursor continues after
    // the last block (a paragraph there stays open).
    explicit LetterDocumentBuilder(LetterDocument &doc, Target target = Target::Body);

    LetterDocument &document() { return m_doc; }
    int textStyle() const { return m_textStyle; }
    int paraStyle() const { return m_paraStyle; }
    // Whether a paragraph is open (false right after a rule or a table).
    bool hasOpenParagraph() const { return m_open; }
    // The block index of the open paragraph, opening one if none is open.
    int openParagraphIndex();
    // Marks the open paragraph as a letterhead line that shrinks rather than wraps.
    void setOneLine();

    // Text written from now on uses text style n.
    void setTextStyle(int n);
    // The open paragraph and all paragraphs opened from now on use style n.
    void setParaStyle(int n);
    // Appends text to the open paragraph (opening one if none is open). CR,
    // LF and CR LF are one line break each, also when CR and LF come in two
    // calls: it closes the open paragraph and opens an empty one; with no
    // paragraph open it only opens one.
    void write(const QString &text);
    // Block items: an empty open paragraph is replaced by the item, a
    // non-empty one is closed and the item follows. No paragraph is open
    // afterwards.
    void insertRule();
    void insertTable(const Table &table);
    // An inline picture at the image's pixel size in the open paragraph
    // (opening one if needed). A null image adds nothing and returns false.
    bool insertPicture(const QImage &image, PictureAlign align);
    // The message text: its first paragraph continues the open paragraph,
    // its last stays open. Alignment, bold, italic, underline, strike-out and
    // colour are kept (missing combinations are appended as styles);
    // pictures keep their display size; list items get their bullet or
    // number; tables keep their widths, lines, merged and nested cells.
    // Damaged RTF gives what the reader recovers; text that is no RTF at all
    // is written as plain text.
    void insertRichText(const QByteArray &rtf);
    void insertRichText(const QTextDocument &message);

private:
    std::vector<Block> &blocks();
    Paragraph &openParagraph();
    void lineBreak();
    void appendText(const QString &text);
    void placeBlock(Block block);
    int textStyleFor(const TextStyle &style);
    void fillParagraph(Paragraph &p, const QTextBlock &block, const QTextDocument &message);
    Table tableFrom(QTextTable *source, const QTextDocument &message);
    int paraStyleFor(ParaAlignment alignment);

    LetterDocument &m_doc;
    Target m_target;
    int m_textStyle = 0;
    int m_paraStyle = 0;
    bool m_open = false;
    bool m_afterCr = false;
};

// What designs need besides the letter: files beside the program, the
// database (design 6 looks up the sender id) and the page count of the
// previous build (design 6 proposes it).
struct LetterBuildContext {
    QString programFolder; // with a trailing separator
    TTivra *database = nullptr;
    int previousPageCount = 0;
};

// Shared blocks of designs 0 to 5.
// Return line in text style 2: a0 · a1 · a3 · a4 (a0 or a1 alone when only
// one is given), then a line break; nothing at all when a0 and a1 are empty.
void writeSenderReturnLine(LetterDocumentBuilder &b, const LetterLayoutInput &in);
// One empty line, then the recipient's window block of five lines (six with
// anredeempf), empty lines at its end, then three line breaks.
void writeRecipientBlock(LetterDocumentBuilder &b, const LetterLayoutInput &in);
// Place and date, subject, salutation, message, closing, signature name,
// and the enclosures when the flag is set.
void writeLetterTail(LetterDocumentBuilder &b, const LetterLayoutInput &in);

// Every text style gets the font's name and size, then styles 2..6 get
// their fixed sizes 6, 14, 8, 20, 8. Emphasis and colour stay.
void applyLayoutFont(LetterDocument &doc, const LayoutFont &font);

// A design builder writes the body through `body` and, for designs 4 and 5,
// the footer through `footer`.
using DesignBuilder = void (*)(LetterDocumentBuilder &body, LetterDocumentBuilder &footer,
                               const LetterLayoutInput &in, const LetterBuildContext &context);

void buildDesign0(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);
void buildDesign1(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);
void buildDesign2(LetterDocumentBuilder &body, LetterDocumentBuilder &footer, const LetterLayoutInput &in,
                  const LetterBuildContext &context);

// The builder of a design number (letterdesigns.cpp keeps the list); null
// for a number that has none.
DesignBuilder designBuilder(int design);

// One build: empty body and footer, reset the style tables, set the design's
// top margin, run its builder, apply the font. Nothing in the input makes
// it fail. Pagination is the renderer's (letterrenderer.h).
void buildLetterDocument(LetterDocument &doc, int design, const LetterLayoutInput &in, const LayoutFont &font,
                         const LetterBuildContext &context = {});

// The date as the letter prints it: "dd.MM.yyyy", empty for a null date.
QString letterDateText(const QDate &date);

} // namespace notella
