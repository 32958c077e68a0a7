#pragma once
// The parser's state, shared by rtfparser.cpp (groups, text, destinations,
// paragraphs and tables) and rtfcontrolwords.cpp (what each control word does).

#include "rtfcodepages.h"
#include "rtfkeywords.h"
#include "rtfmodel.h"
#include "rtfparser.h"
#include "rtftokenizer.h"

#include <array>
#include <QHash>
#include <QPair>

namespace Rtf::detail
{

constexpr int kMaxTwips = 31680; // 22 inches, the largest page RTF knows
constexpr int kMaxTableEntries = 4096;
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
constexpr int kMaxInstructionLength = 4096;

enum class Dest : unsigned char {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Pict,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    FieldInst,
    Pn,
    PnBefore,
    PnAfter,
    NestTableProps,
    ShapeInst, // text skipped, but pictures and text boxes inside still count
    Generator, // the name of the program that wrote the file
};

enum class Blip { None, Png, Jpeg, Dib, Unsupported };

struct Group {
    Dest dest = Dest::Normal;
    bool owner = false; // this group opened its destination
    bool star = false;
    bool upr = false; // \upr: children are alternatives, only \ud counts
    bool uprChild = false;
    Dest uprDest = Dest::Normal;
    int uc = 1;
    CharState chars;
    ParState par;
};

struct Level {
    int nfc = 0;
    QString text;
};

struct ListDef {
    std::array<Level, 9> levels;
    int count = 0;
    int id = 0;
};

struct Picture {
    QByteArray data;
    int nibble = -1;
    Blip blip = Blip::None;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
};

struct OpenTable {
    Table *table = nullptr;
    Row row;
    Cell cell;
};

enum class BorderTarget { None, Cell, Row, Other };

class Parser
{
public:
    Parser(QByteArrayView rtf, Document &doc) : m_doc(doc), m_tok(rtf) {}
    void run();

private:
    Group &top() { return m_stack.back(); }
    void setDest(Dest d)
    {
        top().dest = d;
        top().owner = true;
    }

    void groupStart();
    void groupEnd();
    void endOfDestination(Group &group, Group &parent);
    void onWord(const RtfTokenizer::Token &t);
    // The families of control words; each returns false for a word not its own.
    bool markerWord(Kw kw, const RtfTokenizer::Token &t);
    bool documentWord(Kw kw, const RtfTokenizer::Token &t);
    bool destinationWord(Kw kw, const RtfTokenizer::Token &t);
    bool listWord(Kw kw, const RtfTokenizer::Token &t);
    bool numberingWord(Kw kw, const RtfTokenizer::Token &t);
    bool fontTableWord(Kw kw, const RtfTokenizer::Token &t);
    bool characterWord(Kw kw, const RtfTokenizer::Token &t);
    bool paragraphWord(Kw kw, const RtfTokenizer::Token &t);
    bool specialCharacterWord(Kw kw, const RtfTokenizer::Token &t);
    bool tableWord(Kw kw, const RtfTokenizer::Token &t);
    bool pictureWord(Kw kw, const RtfTokenizer::Token &t);
    void onSymbol(char symbol);
    void onHex(uchar byte);
    void onText(QByteArrayView bytes);
    void unicode(int value);
    void queue(QByteArrayView bytes);
    void flush();
    void deliver(const QString &text);
    void appendToParagraph(const QString &text);

    int codePage();
    void startFont(int number);
    void commitFont();
    void commitColor();
    void finishPicture(const Group &parent);
    int linkOf(const QString &instruction);
    // Whether \highlight names a colour table entry rather than one of Word's colours.
    bool highlightIsTableIndex() const;
    // A grey field with a cross, as PNG, for a picture that cannot be drawn.
    static QByteArray placeholderPicture(int goalWidth, int goalHeight);
    QTextListFormat listFormat(int override, int level);
    void borderWord(Kw kw, int param);

    static int depthOf(const ParState &par);
    void endParagraph(int depth);
    std::vector<Item> &container(int depth);
    void closeTable();
    void finishRow(OpenTable &open, int depth);
    void onCell(int depth);
    void onRow(int depth);
    void startRowDefinition();
    RowDef &rowDef() { return m_rowDefs[m_defDepth]; }
    void finish();

    Document &m_doc;
    RtfTokenizer m_tok;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    bool m_unbalanced = false;
    bool m_tooDeep = false;

    int m_codePage = 1252;
    bool m_unknownCodePage = false;
    int m_deff = -1;
    RtfCodePages m_codePages;
    QByteArray m_pending;
    int m_pendingCodePage = 1252;
    int m_ucSkip = 0;

    bool m_fontOpen = false;
    int m_fontNumber = -1;
    QString m_fontName;
    int m_fontCharset = 0;
    int m_fontCpg = 0;
    QHash<int, int> m_fontCodePages;

    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    Picture m_pict;
    int m_brokenPictures = 0;
    int m_unsupportedPictures = 0;
    QString m_generator;
    QHash<QPair<int, int>, QByteArray> m_placeholders; // by goal width and height

    ListDef m_list;
    Level m_level;
    QString m_levelText;
    QHash<int, ListDef> m_lists;
    int m_overrideId = 0;
    int m_overrideLs = 0;
    QHash<int, int> m_overrides;

    QString m_instruction;
    PnState m_pn;
    PnState m_lastPn;
    int m_lastPnKey = 0;
    int m_pnKeys = 0;

    Paragraph m_para;
    std::vector<OpenTable> m_open;
    std::array<RowDef, kMaxTableDepth + 1> m_rowDefs;
    int m_defDepth = 1;
    CellDef m_cellDef;
    BorderTarget m_borderTarget = BorderTarget::None;
    Border m_side;
    int m_sideIndex = 0;
};

} // namespace Rtf::detail
