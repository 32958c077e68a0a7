/*
 * Applies RTF control words to the parser's state. onWord() first settles fallback characters,
 * ignorable destinations and skipped groups, then offers the word to the family methods in turn
 * until one returns true. Character and paragraph formatting goes into the group on top of the
 * stack, while list, font, picture, border and cell definitions gather in members of the parser.
 * Many words act differently by the destination of the current group, so the words that set it
 * must come before those that rely on it.
 */
#include "rtfparser_p.h"

#include <algorithm>

namespace Rtf::detail
{

namespace
{

// Bounds measures that may be negative, such as indents. Measures that may not are clamped from 0
// in their own case.
int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

} // namespace

// flush() runs first, before the word can change the state that pending text belongs to. The
// checks that follow return early, so a family sees only words that count.
void Parser::onWord(const RtfTokenizer::Token &t)
{
    flush();
    const Kw kw = keyword(t.text);
    if (m_ucSkip > 0) {
        // A control word inside the fallback of \uN counts as one character.
        --m_ucSkip;
        // The bytes after \bin are raw and may contain braces or backslashes. They must be
        // consumed even where the word is ignored, or the tokenizer would read them as RTF.
        if (kw == Kw::k_bin)
            m_tok.readBinary(t.param);
        return;
    }
    Group &g = top();
    // \* marks a destination that a reader may ignore when it does not know it. The words listed
    // are understood and go on to the families; any other turns the group into a skipped one.
    // Clearing the flag limits this to the first word after the mark.
    if (g.star) {
        g.star = false;
        switch (kw) {
        case Kw::k_listtable:
        case Kw::k_listoverridetable:
        case Kw::k_shppict:
        case Kw::k_shpinst:
        case Kw::k_nesttableprops:
        case Kw::k_pn:
        case Kw::k_fldinst:
        case Kw::k_ud:
        case Kw::k_generator:
            break;
        default:
            setDest(Dest::Skip);
            return;
        }
    }
    if (g.dest == Dest::Skip) {
        if (kw == Kw::k_bin) {
            m_tok.readBinary(t.param);
        } else if (kw == Kw::k_ud && g.uprChild) {
            g.dest = g.uprDest;
            g.owner = false;
        }
        return;
    }

    // Each word belongs to one family; the first that knows it handles it.
    using Family = bool (Parser::*)(Kw, const RtfTokenizer::Token &);
    // Tried in this order. Kw::Unknown is claimed by markerWord(), the first entry, so unknown
    // words end the search at once.
    static constexpr Family kFamilies[] = {
        &Parser::markerWord,    &Parser::documentWord,  &Parser::destinationWord,
        &Parser::listWord,      &Parser::numberingWord, &Parser::fontTableWord,
        &Parser::characterWord, &Parser::paragraphWord, &Parser::specialCharacterWord,
        &Parser::tableWord,     &Parser::pictureWord};
    for (const Family family : kFamilies) {
        if ((this->*family)(kw, t))
            return;
    }
}

// Words that only mark a group, and destinations nobody reads.
bool Parser::markerWord(Kw kw, const RtfTokenizer::Token &t)
{
    switch (kw) {
    // Accepted without action, so the content of such a group goes on into the destination already
    // set.
    case Kw::Unknown:
    case Kw::k_rtf:
    case Kw::k_ud:
    case Kw::k_shp:
    case Kw::k_shppict:
    case Kw::k_field:
    case Kw::k_fldrslt:
    case Kw::k_object:
    case Kw::k_result:
        break;
    case Kw::SkipDestination:
        setDest(Dest::Skip);
        break;
    default:
        return false;
    }
    return true;
}

// The document's character set, default font and Unicode words.
bool Parser::documentWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    case Kw::k_ansi:
        m_codePage = 1252;
        break;
    case Kw::k_mac:
        m_codePage = 10000;
        break;
    case Kw::k_pc:
        m_codePage = 437;
        break;
    case Kw::k_pca:
        m_codePage = 850;
        break;
    case Kw::k_ansicpg: {
        bool known = true;
        // Decoding one byte is a trial that shows whether Qt knows the page. The separate test of
        // p is needed because decode() accepts 0 and reads it as 1252.
        m_codePages.decode(p, "A", &known);
        if (!known || p <= 0) {
            m_unknownCodePage = true;
            m_codePage = 1252;
        } else {
            m_codePage = p;
        }
        break;
    }
    // The font goes into the outermost group as well, so it still holds once the current group has
    // closed. \plain returns to m_deff later.
    case Kw::k_deff:
        m_deff = p;
        g.chars.font = p;
        m_stack.front().chars.font = p;
        break;
    case Kw::k_uc:
        g.uc = std::clamp(p, 0, 16);
        break;
    case Kw::k_u:
        unicode(p);
        break;
    default:
        return false;
    }
    return true;
}

// Words that open a destination: tables of fonts and colours, pictures, fields, shapes.
bool Parser::destinationWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    switch (kw) {
    case Kw::k_fonttbl:
        setDest(Dest::FontTable);
        break;
    case Kw::k_colortbl:
        setDest(Dest::ColorTable);
        // -1 lies outside the 0 to 255 stored by \red, \green and \blue, so a component not yet
        // given can be told from 0.
        m_red = m_green = m_blue = -1;
        break;
    case Kw::k_pict:
        setDest(Dest::Pict);
        // Drops the format, sizes and data of the picture before.
        m_pict = Picture{};
        break;
    case Kw::k_shpinst:
        setDest(Dest::ShapeInst);
        break;
    // Returns from a shape's instructions to normal text, so the words in a text box are read like
    // the body.
    case Kw::k_shptxt:
        setDest(Dest::Normal);
        break;
    case Kw::k_fldinst:
        setDest(Dest::FieldInst);
        m_instruction.clear();
        break;
    case Kw::k_upr:
        g.upr = true;
        break;
    case Kw::k_nesttableprops:
        setDest(Dest::NestTableProps);
        break;
    case Kw::k_generator:
        setDest(Dest::Generator);
        m_generator.clear();
        break;
    default:
        return false;
    }
    return true;
}

// The list table, its overrides and a paragraph's list membership.
bool Parser::listWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    case Kw::k_listtable:
        setDest(Dest::ListTable);
        break;
    // List words count only inside their proper parent: \list in the list table, \listlevel in
    // \list, \leveltext in \listlevel. Elsewhere the first two change nothing, while a stray
    // \leveltext has its group skipped so that its text does not reach the document.
    case Kw::k_list:
        if (g.dest == Dest::ListTable) {
            setDest(Dest::List);
            m_list = ListDef{};
        }
        break;
    case Kw::k_listlevel:
        if (g.dest == Dest::List) {
            setDest(Dest::ListLevel);
            m_level = Level{};
        }
        break;
    case Kw::k_leveltext:
        if (g.dest == Dest::ListLevel) {
            setDest(Dest::LevelText);
            m_levelText.clear();
        } else {
            setDest(Dest::Skip);
        }
        break;
    // Both words fill one field, so the later one in the file wins.
    case Kw::k_levelnfc:
    case Kw::k_levelnfcn:
        if (g.dest == Dest::ListLevel)
            m_level.nfc = p;
        break;
    case Kw::k_listoverridetable:
        setDest(Dest::ListOverrideTable);
        break;
    case Kw::k_listoverride:
        if (g.dest == Dest::ListOverrideTable) {
            setDest(Dest::ListOverride);
            m_overrideId = m_overrideLs = 0;
        }
        break;
    // Inside \list this gives the list its id; inside \listoverride it refers to a list by that
    // id.
    case Kw::k_listid:
        if (g.dest == Dest::List)
            m_list.id = p;
        else if (g.dest == Dest::ListOverride)
            m_overrideId = p;
        break;
    // In the override table \ls numbers the override; in a paragraph it refers to one. Negative
    // references become 0.
    case Kw::k_ls:
        if (g.dest == Dest::ListOverride)
            m_overrideLs = p;
        else
            g.par.listOverride = std::max(p, 0);
        break;
    case Kw::k_ilvl:
        // Nine levels, matching the nine slots the builder keeps per list.
        g.par.listLevel = std::clamp(p, 0, 8);
        break;
    default:
        return false;
    }
    return true;
}

// Paragraph numbering of the older kind (\pn).
bool Parser::numberingWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    case Kw::k_pn:
        setDest(Dest::Pn);
        // Starts from a clean state, so nothing carries over from the numbering of an earlier
        // paragraph.
        m_pn = PnState{};
        m_pn.active = true;
        break;
    case Kw::k_pntxtb:
        // Only directly inside \pn does the group hold the text before or after the number;
        // anywhere else it is skipped.
        setDest(g.dest == Dest::Pn ? Dest::PnBefore : Dest::Skip);
        break;
    case Kw::k_pntxta:
        setDest(g.dest == Dest::Pn ? Dest::PnAfter : Dest::Skip);
        break;
    case Kw::k_pnlvl:
        // \pnlvl counts from 1 and the level is kept from 0: \pnlvl3 becomes 2. Decimal is merely
        // the default, so a kind already set, for instance by \pnucrm, stays.
        m_pn.level = std::clamp(p - 1, 0, 8);
        if (m_pn.kind == 0)
            m_pn.kind = QTextListFormat::ListDecimal;
        break;
    case Kw::k_pnlvlblt:
        // Kind 0 is what \pnlvl and \pnlvlbody take for not chosen, so either of them after this
        // word switches to decimal.
        m_pn.kind = 0;
        break;
    case Kw::k_pnlvlbody:
        if (m_pn.kind == 0)
            m_pn.kind = QTextListFormat::ListDecimal;
        break;
    case Kw::k_pnlvlcont:
        // The word marks a paragraph that continues an item without a number of its own, so
        // numbering is switched off for it.
        m_pn.active = false;
        break;
    case Kw::k_pndec:
        m_pn.kind = QTextListFormat::ListDecimal;
        break;
    case Kw::k_pnucltr:
        m_pn.kind = QTextListFormat::ListUpperAlpha;
        break;
    case Kw::k_pnlcltr:
        m_pn.kind = QTextListFormat::ListLowerAlpha;
        break;
    case Kw::k_pnucrm:
        m_pn.kind = QTextListFormat::ListUpperRoman;
        break;
    case Kw::k_pnlcrm:
        m_pn.kind = QTextListFormat::ListLowerRoman;
        break;
    default:
        return false;
    }
    return true;
}

// Entries of the font and colour tables.
bool Parser::fontTableWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    // In the font table \f opens the entry of that number; elsewhere it selects the font for the
    // text that follows.
    case Kw::k_f:
        if (g.dest == Dest::FontTable)
            startFont(p);
        else
            g.chars.font = p;
        break;
    case Kw::k_fcharset:
        if (g.dest == Dest::FontTable)
            m_fontCharset = p;
        break;
    case Kw::k_cpg:
        if (g.dest == Dest::FontTable)
            m_fontCpg = p;
        break;
    // Accepted in any destination, but \colortbl resets all three components when a table begins.
    case Kw::k_red:
        m_red = std::clamp(p, 0, 255);
        break;
    case Kw::k_green:
        m_green = std::clamp(p, 0, 255);
        break;
    case Kw::k_blue:
        m_blue = std::clamp(p, 0, 255);
        break;
    default:
        return false;
    }
    return true;
}

// Character formatting.
bool Parser::characterWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    // A toggle without a number switches on and only 0 switches off: \b and \b1 give true, \b0
    // gives false.
    const bool on = !t.hasParam || p != 0;
    switch (kw) {
    case Kw::k_plain:
        g.chars = CharState{};
        // Back to the font named by \deff, which need not be the one a new CharState holds.
        g.chars.font = m_deff;
        break;
    case Kw::k_b:
        g.chars.bold = on;
        break;
    case Kw::k_i:
        g.chars.italic = on;
        break;
    case Kw::k_ul:
    case Kw::k_uld:
    case Kw::k_uldash:
    case Kw::k_uldashd:
    case Kw::k_uldashdd:
    case Kw::k_uldb:
    case Kw::k_ulhwave:
    case Kw::k_ulldash:
    case Kw::k_ulth:
    case Kw::k_ulthd:
    case Kw::k_ulthdash:
    case Kw::k_ulthdashd:
    case Kw::k_ulthdashdd:
    case Kw::k_ulthldash:
    case Kw::k_ululdbwave:
    case Kw::k_ulw:
    case Kw::k_ulwave:
        g.chars.underline = on;
        break;
    case Kw::k_ulnone:
        g.chars.underline = false;
        break;
    case Kw::k_strike:
    case Kw::k_striked:
        g.chars.strike = on;
        break;
    case Kw::k_v:
        g.chars.hidden = on;
        break;
    case Kw::k_super:
        g.chars.vertical = 1;
        break;
    case Kw::k_sub:
        g.chars.vertical = 2;
        break;
    case Kw::k_nosupersub:
        g.chars.vertical = 0;
        break;
    case Kw::k_up:
        g.chars.vertical = on ? 1 : 0;
        break;
    case Kw::k_dn:
        g.chars.vertical = on ? 2 : 0;
        break;
    case Kw::k_fs:
        // Half points: a missing number means 12 pt, and the limits allow 1 to 1638 pt.
        g.chars.halfPoints = t.hasParam ? std::clamp(p, 2, 3276) : 24;
        break;
    case Kw::k_cf:
        // -1 matches no table entry, so the builder leaves the text colour unset; 0 is looked up
        // like any other index.
        g.chars.color = std::clamp(p, -1, kMaxTableEntries);
        break;
    case Kw::k_cb:
    case Kw::k_chcbpat:
        // Index 0 is "no background".
        g.chars.background = p > 0 ? std::min(p, kMaxTableEntries) : 0;
        break;
    case Kw::k_highlight:
        // Word means one of its sixteen highlight colours; the rich edit
        // control and this program's earlier versions meant a colour table entry.
        if (highlightIsTableIndex()) {
            g.chars.background = p > 0 ? std::min(p, kMaxTableEntries) : 0;
            // The builder prefers highlight to background, so an earlier highlight has to go for
            // the table colour to show.
            g.chars.highlight = 0;
        } else {
            g.chars.highlight = p >= 1 && p <= 16 ? p : 0;
        }
        break;
    default:
        return false;
    }
    return true;
}

// Paragraph formatting and breaks.
bool Parser::paragraphWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    const bool on = !t.hasParam || p != 0;
    switch (kw) {
    case Kw::k_pard:
        // Clears list membership, \intbl and \itap along with the indents, so a paragraph in a
        // table must state these again after \pard.
        g.par = ParState{};
        break;
    // Section and page breaks end the paragraph just as \par does, and the break itself is not
    // passed on. In other destinations, such as a font table, the words do nothing.
    case Kw::k_par:
    case Kw::k_sect:
    case Kw::k_page:
        if (g.dest == Dest::Normal)
            endParagraph(depthOf(g.par));
        break;
    case Kw::k_line:
        // U+2028 is the line separator at which Qt breaks a line inside a block, so the paragraph
        // is not split.
        deliver(QString(QChar(0x2028)));
        break;
    case Kw::k_tab:
        deliver(QStringLiteral("\t"));
        break;
    case Kw::k_ql:
        g.par.align = 0;
        break;
    case Kw::k_qr:
        g.par.align = 1;
        break;
    case Kw::k_qc:
        g.par.align = 2;
        break;
    case Kw::k_qj:
    // Distributed text has no counterpart in the builder and is treated as justified.
    case Kw::k_qd:
        g.par.align = 3;
        break;
    case Kw::k_li:
    case Kw::k_lin:
        g.par.left = clampTwips(p);
        break;
    case Kw::k_ri:
    case Kw::k_rin:
        g.par.right = clampTwips(p);
        break;
    case Kw::k_fi:
        g.par.first = clampTwips(p);
        break;
    case Kw::k_sb:
        g.par.before = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::k_sa:
        g.par.after = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::k_sl:
        // The sign is kept on purpose: the builder reads a negative value as an exact line height
        // and a positive one as a minimum or a multiple.
        g.par.lineSpacing = clampTwips(p);
        break;
    case Kw::k_slmult:
        g.par.lineMultiple = on;
        break;
    case Kw::k_intbl:
        g.par.inTable = on;
        break;
    case Kw::k_itap:
        // Limiting the depth also limits the recursion between items() and table() in the builder.
        g.par.nesting = std::clamp(p, 0, kMaxTableDepth);
        break;
    default:
        return false;
    }
    return true;
}

// Words that stand for one character.
bool Parser::specialCharacterWord(Kw kw, const RtfTokenizer::Token &t)
{
    // These go out as Unicode text rather than as bytes, so the document's code page does not
    // affect them.
    switch (kw) {
    case Kw::k_emdash:
        deliver(QString(QChar(0x2014)));
        break;
    case Kw::k_endash:
        deliver(QString(QChar(0x2013)));
        break;
    case Kw::k_bullet:
        deliver(QString(QChar(0x2022)));
        break;
    case Kw::k_lquote:
        deliver(QString(QChar(0x2018)));
        break;
    case Kw::k_rquote:
        deliver(QString(QChar(0x2019)));
        break;
    case Kw::k_ldblquote:
        deliver(QString(QChar(0x201C)));
        break;
    case Kw::k_rdblquote:
        deliver(QString(QChar(0x201D)));
        break;
    case Kw::k_emspace:
        deliver(QString(QChar(0x2003)));
        break;
    case Kw::k_enspace:
        deliver(QString(QChar(0x2002)));
        break;
    case Kw::k_qmspace:
        deliver(QString(QChar(0x2005)));
        break;
    case Kw::k_zwj:
        deliver(QString(QChar(0x200D)));
        break;
    case Kw::k_zwnj:
        deliver(QString(QChar(0x200C)));
        break;
    default:
        return false;
    }
    return true;
}

// Rows, cells and their borders.
bool Parser::tableWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    case Kw::k_trowd:
        startRowDefinition();
        break;
    // Closes the definition of one cell: the collected m_cellDef gets its right edge, is filed and
    // starts empty again. Words such as \clmrg or \clcbpat must therefore come before their
    // \cellx. Definitions beyond kMaxCellsPerRow are dropped, and the builder gives cells without
    // one a default width.
    case Kw::k_cellx:
        m_cellDef.right = p; // the builder works on boundaries in 64 bits
        if (rowDef().cells.size() < size_t(kMaxCellsPerRow))
            rowDef().cells.push_back(m_cellDef);
        m_cellDef = CellDef{};
        // Border words after this point can no longer reach a side of the cell just filed.
        m_borderTarget = BorderTarget::None;
        break;
    case Kw::k_clmgf:
        m_cellDef.mergeFirst = true;
        break;
    case Kw::k_clmrg:
        m_cellDef.mergeNext = true;
        break;
    case Kw::k_clvmgf:
        m_cellDef.vmergeFirst = true;
        break;
    case Kw::k_clvmrg:
        m_cellDef.vmergeNext = true;
        break;
    case Kw::k_clcbpat:
        m_cellDef.background = std::clamp(p, 0, kMaxTableEntries);
        break;
    case Kw::k_clvertalt:
        m_cellDef.valign = 0;
        break;
    case Kw::k_clvertalc:
        m_cellDef.valign = 1;
        break;
    case Kw::k_clvertalb:
        m_cellDef.valign = 2;
        break;
    case Kw::k_clftsWidth:
        // Needs no clamping, since the builder acts on 1, 2 and 3 and ignores other values.
        m_cellDef.widthType = p;
        break;
    case Kw::k_clwWidth:
        m_cellDef.width = std::clamp(p, 0, 4 * kMaxTwips);
        break;
    case Kw::k_trgaph:
        // Serves as the cell padding when neither the row nor its first cell states one.
        rowDef().gap = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::k_trleft:
        rowDef().left = clampTwips(p);
        break;
    case Kw::k_trpaddl:
        // The left padding stands for all sides, because the builder sets one padding for the
        // whole table.
        rowDef().padding = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::k_clpadl:
        m_cellDef.padding = std::clamp(p, 0, kMaxTwips);
        break;
    case Kw::k_trql:
        rowDef().align = 0;
        break;
    case Kw::k_trqc:
        rowDef().align = 1;
        break;
    case Kw::k_trqr:
        rowDef().align = 2;
        break;
    case Kw::k_trftsWidth:
        rowDef().widthType = p;
        break;
    case Kw::k_trwWidth:
        rowDef().width = std::clamp(p, 0, 4 * kMaxTwips);
        break;
    // Selects the side that the \brdr words after it describe. Starting with an empty Border keeps
    // style, width and colour of the previous side from carrying over.
    case Kw::k_clbrdrt:
    case Kw::k_clbrdrl:
    case Kw::k_clbrdrb:
    case Kw::k_clbrdrr:
        m_borderTarget = BorderTarget::Cell;
        m_sideIndex = kw == Kw::k_clbrdrt   ? Top
                      : kw == Kw::k_clbrdrl ? Left
                      : kw == Kw::k_clbrdrb ? Bottom
                                            : Right;
        m_side = Border{};
        break;
    case Kw::k_trbrdrt:
    case Kw::k_trbrdrl:
    case Kw::k_trbrdrb:
    case Kw::k_trbrdrr:
    case Kw::k_trbrdrh:
    case Kw::k_trbrdrv:
        m_borderTarget = BorderTarget::Row;
        // The side index follows from the order of the enumerators: \trbrdrt gives 0 and \trbrdrv
        // gives 5. The assertion guards the distance between the two, not the order of those in
        // between.
        static_assert(int(Kw::k_trbrdrv) - int(Kw::k_trbrdrt) == 5);
        m_sideIndex = int(kw) - int(Kw::k_trbrdrt);
        m_side = Border{};
        // Set even when \brdrnone follows. The builder then takes the table's border from
        // tableSides alone and does not derive one from the cells.
        rowDef().tableBorderGiven = true;
        break;
    case Kw::k_brdrt:
    case Kw::k_brdrl:
    case Kw::k_brdrb:
    case Kw::k_brdrr:
    case Kw::k_box:
        // Paragraph borders are not read. Without this target their \brdr words would change the
        // table side selected last.
        m_borderTarget = BorderTarget::Other;
        break;
    case Kw::k_brdrs:
    case Kw::k_brdrth:
    case Kw::k_brdrsh:
    case Kw::k_brdrdb:
    case Kw::k_brdrdot:
    case Kw::k_brdrdash:
    case Kw::k_brdrdashd:
    case Kw::k_brdrdashdd:
    case Kw::k_brdrengrave:
    case Kw::k_brdremboss:
    case Kw::k_brdrinset:
    case Kw::k_brdroutset:
    case Kw::k_brdrhair:
    case Kw::k_brdrnone:
    case Kw::k_brdrw:
    case Kw::k_brdrcf:
        borderWord(kw, p);
        break;
    case Kw::k_cell:
        onCell(1);
        break;
    case Kw::k_nestcell:
        // \cell and \row close at depth 1, whereas the nested forms lie at 2 or deeper. A missing
        // or too small \itap is therefore raised to 2.
        onCell(std::max(2, depthOf(g.par)));
        break;
    case Kw::k_row:
        onRow(1);
        break;
    case Kw::k_nestrow:
        onRow(std::max(2, depthOf(g.par)));
        break;
    default:
        return false;
    }
    return true;
}

// A picture's format, size and binary data.
bool Parser::pictureWord(Kw kw, const RtfTokenizer::Token &t)
{
    Group &g = top();
    const int p = t.param;
    switch (kw) {
    case Kw::k_pngblip:
        m_pict.blip = Blip::Png;
        break;
    case Kw::k_jpegblip:
        m_pict.blip = Blip::Jpeg;
        break;
    case Kw::k_dibitmap:
        m_pict.blip = Blip::Dib;
        break;
    case Kw::k_emfblip:
    case Kw::k_wmetafile:
    case Kw::k_pmmetafile:
    case Kw::k_macpict:
    case Kw::k_wbitmap:
        m_pict.blip = Blip::Unsupported;
        break;
    // Goals are in twips, and 0 makes the builder fall back on the picture's own size. The scales
    // below are percentages of at least 1.
    case Kw::k_picwgoal:
        m_pict.goalWidth = std::clamp(p, 0, 4 * kMaxTwips);
        break;
    case Kw::k_pichgoal:
        m_pict.goalHeight = std::clamp(p, 0, 4 * kMaxTwips);
        break;
    case Kw::k_picscalex:
        m_pict.scaleX = std::clamp(p, 1, 1000);
        break;
    case Kw::k_picscaley:
        m_pict.scaleY = std::clamp(p, 1, 1000);
        break;
    case Kw::k_bin: {
        // Reading comes before the checks, because the bytes must leave the input even when they
        // lie outside a picture or would exceed kMaxPictureBytes. In that case the picture keeps
        // what it had.
        const QByteArrayView data = m_tok.readBinary(p);
        if (g.dest == Dest::Pict && m_pict.data.size() + data.size() <= kMaxPictureBytes) {
            m_pict.data.append(data.data(), data.size());
            // Forgets a half-read hex byte, so its first digit cannot pair with one after the
            // binary data.
            m_pict.nibble = -1;
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

// Changes m_side and stores an adjusted copy in the selected side after each word. No closing word
// is needed, and a later word, such as a width after a style, simply stores the side again.
void Parser::borderWord(Kw kw, int param)
{
    if (m_borderTarget != BorderTarget::Cell && m_borderTarget != BorderTarget::Row)
        return;
    switch (kw) {
    case Kw::k_brdrnone:
        m_side.style = 0;
        m_side.width = 0;
        break;
    case Kw::k_brdrdb:
        m_side.style = QTextFrameFormat::BorderStyle_Double;
        break;
    case Kw::k_brdrdot:
        m_side.style = QTextFrameFormat::BorderStyle_Dotted;
        break;
    case Kw::k_brdrdash:
        m_side.style = QTextFrameFormat::BorderStyle_Dashed;
        break;
    case Kw::k_brdrdashd:
        m_side.style = QTextFrameFormat::BorderStyle_DotDash;
        break;
    case Kw::k_brdrdashdd:
        m_side.style = QTextFrameFormat::BorderStyle_DotDotDash;
        break;
    case Kw::k_brdrengrave:
        m_side.style = QTextFrameFormat::BorderStyle_Groove;
        break;
    case Kw::k_brdremboss:
        m_side.style = QTextFrameFormat::BorderStyle_Ridge;
        break;
    case Kw::k_brdrinset:
        m_side.style = QTextFrameFormat::BorderStyle_Inset;
        break;
    case Kw::k_brdroutset:
        m_side.style = QTextFrameFormat::BorderStyle_Outset;
        break;
    case Kw::k_brdrw:
        m_side.width = std::clamp(param, 0, 255);
        break;
    case Kw::k_brdrcf:
        m_side.color = std::clamp(param, 0, kMaxTableEntries);
        break;
    default:
        // Reached by \brdrs, \brdrth, \brdrsh and \brdrhair, which all become a plain solid line;
        // their width comes from \brdrw.
        m_side.style = QTextFrameFormat::BorderStyle_Solid;
        break;
    }
    // A style without a width is a hairline.
    Border side = m_side;
    // 15 twips are one pixel in the builder. The value goes into the copy only, so m_side still
    // shows that no width was given.
    if (side.style != 0 && side.width == 0)
        side.width = 15;
    // Style 0 means no line, so an empty side is stored. m_side keeps its width and colour for a
    // style word that may still follow.
    if (side.style == 0)
        side = Border{};
    if (m_borderTarget == BorderTarget::Cell)
        m_cellDef.sides[m_sideIndex] = side;
    else
        rowDef().tableSides[m_sideIndex] = side;
}

} // namespace Rtf::detail
