/*
 * Drives the tokens of an RTF file through a stack of groups and fills a Document. Bytes of text
 * are queued, decoded together by flush and handed to deliver, which sorts them by the destination
 * of the top group; a group boundary therefore flushes before it touches the stack. endParagraph
 * moves the collected inlines into the container for their table depth, while onCell and onRow
 * turn such containers into cells and rows. finish closes whatever is still open and turns the
 * flags and counters gathered on the way into warnings.
 */
#include "rtfparser.h"

#include "hexdigit.h"
#include "rtfescape.h"
#include "rtfparser_p.h"
#include "textimages.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace Rtf
{

namespace detail
{

namespace
{

// Of the control characters only the tab passes. U+2028 passes as well, so a line break inside a
// paragraph is kept.
bool keepChar(char16_t u)
{
    if (u < 0x20)
        return u == u'\t';
    // Qt's own structure characters must never enter a document as text.
    return u != 0x7F && u != 0xFDD0 && u != 0xFDD1 && u != 0xFFFC && u != 0x2029 && u != 0xFEFF;
}

// A device-independent bitmap (\dibitmap) is a BMP file without its file header.
QByteArray dibToPng(const QByteArray &dib)
{
    if (dib.size() < 12)
        return {};
    const auto *p = reinterpret_cast<const uchar *>(dib.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    // The file header has to name the offset of the pixels, so everything between the header and
    // the pixels is measured first.
    qint64 palette = 0;
    qint64 masks = 0;
    if (headerSize == 12) {
        const quint16 bits = qFromLittleEndian<quint16>(p + 10);
        // Palette entries take three bytes after this short header, so 8 bits give 256 * 3 = 768
        // bytes.
        palette = bits <= 8 ? (qint64(1) << bits) * 3 : 0;
    } else {
        // The fields read below reach up to byte 36, so this check keeps them inside the data.
        if (dib.size() < 40)
            return {};
        const quint16 bits = qFromLittleEndian<quint16>(p + 14);
        const quint32 compression = qFromLittleEndian<quint32>(p + 16);
        const quint32 used = qFromLittleEndian<quint32>(p + 32);
        // An explicit colour count wins over the one implied by the depth. Entries are four bytes
        // here, and above 8 bits there is no implied palette.
        palette = (used ? qint64(used) : (bits <= 8 ? (qint64(1) << bits) : 0)) * 4;
        // With bit-field compression, a 40-byte header is followed by three 4-byte colour masks;
        // longer headers contain them.
        if (compression == 3 && headerSize == 40)
            masks = 12;
    }
    // A 40-byte header at 8 bits without an explicit count gives 14 + 40 + 0 + 1024 = 1078.
    const qint64 offset = 14 + qint64(headerSize) + masks + palette;
    if (offset > 14 + qint64(dib.size()))
        return {};
    // The 14-byte file header is the signature, the file size, four reserved zero bytes and the
    // pixel offset, with the numbers in little-endian order.
    QByteArray bmp("BM");
    char buf[4];
    qToLittleEndian<quint32>(quint32(14 + dib.size()), buf);
    bmp.append(buf, 4);
    bmp.append(4, '\0');
    qToLittleEndian<quint32>(quint32(offset), buf);
    bmp.append(buf, 4);
    bmp += dib;
    QImage image;
    if (!image.loadFromData(bmp, "BMP") || image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QTextListFormat::Style bulletStyle(QChar c)
{
    switch (c.unicode()) {
    case u'o':
    case 0x25E6:
    case 0x25CB:
        return QTextListFormat::ListCircle;
    case 0x25AA:
    case 0x25A0:
    case 0x00A7: // Wingdings square in Word's lists
    case 0xF0A7:
    case 0xF0A8:
    case 0xF06E:
        return QTextListFormat::ListSquare;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Numbering kinds without a case of their own fall back to decimal, so the paragraphs still count.
QTextListFormat::Style numberStyle(int nfc)
{
    switch (nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    default:
        return QTextListFormat::ListDecimal;
    }
}

} // namespace

void Parser::run()
{
    m_stack.reserve(64);
    // The bottom group stands for the file itself. groupEnd refuses to pop it, so there is a
    // current group even after surplus closing braces.
    m_stack.push_back(Group{});
    // container opens at most kMaxTableDepth tables, so this room suffices for the whole run.
    m_open.reserve(kMaxTableDepth + 1);
    for (;;) {
        const RtfTokenizer::Token t = m_tok.next();
        switch (t.type) {
        case RtfTokenizer::Type::End:
            finish();
            return;
        case RtfTokenizer::Type::GroupStart:
            groupStart();
            break;
        case RtfTokenizer::Type::GroupEnd:
            groupEnd();
            break;
        case RtfTokenizer::Type::Word:
            onWord(t);
            break;
        case RtfTokenizer::Type::Symbol:
            onSymbol(t.symbol);
            break;
        case RtfTokenizer::Type::Hex:
            onHex(t.byte);
            break;
        case RtfTokenizer::Type::Text:
            onText(t.text);
            break;
        }
    }
}

void Parser::groupStart()
{
    // Pending bytes belong to the outer group and must be decoded with its font and destination
    // before the new group is on top.
    flush();
    m_ucSkip = 0;
    // Groups past the limit are merely counted. Their content acts on the deepest group kept, and
    // groupEnd has to use up the count before it pops again.
    if (int(m_stack.size()) >= kMaxGroupDepth) {
        ++m_overflow;
        m_tooDeep = true;
        return;
    }
    // Starting from a copy makes the child inherit formatting and destination, and popping it
    // restores the parent's. The flags cleared below describe a single group and must not be
    // inherited.
    Group g = top();
    g.owner = false;
    g.star = false;
    g.uprChild = false;
    if (top().upr) {
        // The ANSI alternative of \upr is skipped; its \ud child restores the destination.
        g.upr = false;
        g.uprChild = true;
        g.uprDest = top().dest;
        g.dest = Dest::Skip;
    }
    m_stack.push_back(std::move(g));
}

void Parser::groupEnd()
{
    flush();
    m_ucSkip = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1) {
        m_unbalanced = true;
        return;
    }
    Group &group = m_stack.back();
    // The last font entry may lack its semicolon. If it was committed already, the call does
    // nothing.
    if (group.dest == Dest::FontTable)
        commitFont();
    // Inner groups inherit dest but not owner, so a destination ends once, with the group that
    // opened it. This must come before the pop, as both references point into the stack.
    if (group.owner)
        endOfDestination(group, m_stack[m_stack.size() - 2]);
    m_stack.pop_back();
}

void Parser::endOfDestination(Group &group, Group &parent)
{
    switch (group.dest) {
    case Dest::Pict:
        finishPicture(parent);
        break;
    case Dest::List:
        m_lists.insert(m_list.id, m_list);
        break;
    case Dest::ListLevel:
        // Levels beyond the array are dropped, and count stays the number of filled levels, which
        // listFormat relies on.
        if (m_list.count < int(m_list.levels.size()))
            m_list.levels[m_list.count++] = m_level;
        break;
    case Dest::LevelText:
        m_level.text = m_levelText;
        break;
    case Dest::ListOverride:
        // Number 0 means "no list" in endParagraph, so such an override could not be used.
        if (m_overrideLs > 0 && m_overrides.size() < kMaxTableEntries)
            m_overrides.insert(m_overrideLs, m_overrideId);
        break;
    case Dest::FieldInst:
        // The link goes to the enclosing group because the visible result of the field is a
        // sibling that opens later and copies its formatting from there.
        parent.chars.link = linkOf(m_instruction);
        break;
    case Dest::Pn:
        // Passed to the parent for the same reason: the paragraph's text follows after this group
        // has closed.
        parent.par.pn = m_pn;
        break;
    default:
        break;
    }
}

void Parser::onSymbol(char symbol)
{
    if (symbol == 0)
        return;
    if (symbol == '*') {
        top().star = true;
        return;
    }
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}': {
        const char c = symbol;
        // Escaped braces and backslashes join the queue like plain bytes, so they keep their place
        // and are decoded with their neighbours.
        onText(QByteArrayView(&c, 1));
        return;
    }
    case '~':
        // deliver bypasses the queue, so the bytes read before this character have to go out
        // first. The same holds for the cases below.
        flush();
        deliver(QString(QChar(0x00A0)));
        return;
    case '-':
        flush();
        deliver(QString(QChar(0x00AD)));
        return;
    case '_':
        flush();
        deliver(QString(QChar(0x2011)));
        return;
    case '\n':
        // A backslash at the end of a line ends the paragraph, as \par does.
        flush();
        if (top().dest == Dest::Normal)
            endParagraph(depthOf(top().par));
        return;
    case '\t':
        flush();
        deliver(QStringLiteral("\t"));
        return;
    default:
        return;
    }
}

void Parser::onHex(uchar byte)
{
    // One \'xx is one fallback character, however many source characters it takes.
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    const Dest dest = top().dest;
    if (dest == Dest::Pict || dest == Dest::Skip)
        return;
    if (dest == Dest::LevelText && byte < 0x20) {
        // Level numbers and the length in \leveltext are raw values, not text.
        flush();
        m_levelText += QChar(char16_t(byte));
        return;
    }
    const char c = char(byte);
    queue(QByteArrayView(&c, 1));
}

void Parser::onText(QByteArrayView bytes)
{
    if (m_ucSkip > 0) {
        // With one character left to skip, "?abc" becomes "abc"; a fallback longer than this token
        // goes on into the next.
        const qsizetype k = std::min<qsizetype>(m_ucSkip, bytes.size());
        bytes = bytes.sliced(k);
        m_ucSkip -= int(k);
        if (bytes.isEmpty())
            return;
    }
    switch (top().dest) {
    case Dest::Pict:
        for (char c : bytes) {
            const int v = notella::hexDigitValue(c);
            if (v < 0)
                continue;
            // The first digit waits in nibble, even across tokens, since the hex data may be split
            // anywhere. Digits 8 and 9 give 8 * 16 + 9 = 137. At the size limit further digits are
            // ignored.
            if (m_pict.nibble < 0) {
                m_pict.nibble = v;
            } else if (m_pict.data.size() < kMaxPictureBytes) {
                m_pict.data += char(m_pict.nibble * 16 + v);
                m_pict.nibble = -1;
            }
        }
        return;
    case Dest::Normal:
    case Dest::FontTable:
    case Dest::ColorTable:
    case Dest::LevelText:
    case Dest::FieldInst:
    case Dest::PnBefore:
    case Dest::PnAfter:
    case Dest::Generator:
        queue(bytes);
        return;
    default:
        return;
    }
}

// Pending bytes must be flushed before this call, or they would end up behind the character.
void Parser::unicode(int value)
{
    // Undoes the signed 16-bit notation: -255 becomes 65281, which is U+FF01. What is still out of
    // range turns into a question mark.
    if (value < 0)
        value += 65536;
    const char16_t unit = value >= 0 && value <= 0xFFFF ? char16_t(value) : u'?';
    deliver(QString(QChar(unit)));
    // The number of fallback characters to skip is inherited through the groups; onText, onHex and
    // onSymbol count it down.
    m_ucSkip = top().uc;
}

// The current font's code page comes first; a font without a usable one takes the document's.
int Parser::codePage()
{
    auto it = m_fontCodePages.constFind(top().chars.font);
    if (it != m_fontCodePages.constEnd() && *it > 0)
        return *it;
    return m_codePage;
}

// Collecting bytes lets a multi-byte character that arrives in pieces be decoded whole: in code
// page 932, \'82 and \'a0 together make one kana. A batch has one code page, so a change of code
// page flushes first.
void Parser::queue(QByteArrayView bytes)
{
    const int cp = codePage();
    if (!m_pending.isEmpty() && cp != m_pendingCodePage)
        flush();
    m_pendingCodePage = cp;
    m_pending.append(bytes.data(), bytes.size());
}

void Parser::flush()
{
    if (m_pending.isEmpty())
        return;
    bool known = true;
    const QString text = m_codePages.decode(m_pendingCodePage, m_pending, &known);
    if (!known)
        m_unknownCodePage = true;
    m_pending.clear();
    deliver(text);
}

void Parser::deliver(const QString &text)
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Normal:
        if (!g.chars.hidden)
            appendToParagraph(text);
        break;
    case Dest::FontTable:
        for (QChar c : text) {
            if (c == u';')
                commitFont();
            else if (m_fontOpen && m_fontName.size() < 256)
                m_fontName += c;
        }
        break;
    case Dest::ColorTable:
        // The colour table's values do not come from its text; a semicolon there completes an
        // entry.
        for (QChar c : text) {
            if (c == u';')
                commitColor();
        }
        break;
    case Dest::LevelText:
        // Tested before the append, the limit marks where growth stops and is not an exact
        // greatest length. The buffers below work the same way.
        if (m_levelText.size() < 256)
            m_levelText += text;
        break;
    case Dest::FieldInst:
        if (m_instruction.size() < kMaxInstructionLength)
            m_instruction += text;
        break;
    case Dest::PnBefore:
        if (m_pn.before.size() < 32)
            m_pn.before += text;
        break;
    case Dest::PnAfter:
        if (m_pn.after.size() < 32)
            m_pn.after += text;
        break;
    case Dest::Generator:
        if (m_generator.size() < 256)
            m_generator += text;
        break;
    default:
        break;
    }
}

void Parser::appendToParagraph(const QString &text)
{
    QString clean;
    // The text is copied only if it contains a character to drop.
    const QString *use = &text;
    for (QChar c : text) {
        if (!keepChar(c.unicode())) {
            clean.reserve(text.size());
            for (QChar d : text) {
                if (keepChar(d.unicode()))
                    clean += d;
            }
            use = &clean;
            break;
        }
    }
    if (use->isEmpty())
        return;
    const CharState &chars = top().chars;
    if (!m_para.inlines.empty()) {
        Inline &last = m_para.inlines.back();
        // Equal formatting extends the last run. This also brings the two halves of a surrogate
        // pair, delivered one by one, into the same string, where endParagraph can see them as a
        // pair. An image takes no text.
        if (last.image < 0 && last.chars == chars) {
            last.text += *use;
            return;
        }
    }
    m_para.inlines.push_back(Inline{*use, chars, -1});
}

void Parser::startFont(int number)
{
    // Saves a preceding entry that was not closed by a semicolon.
    commitFont();
    m_fontOpen = true;
    m_fontNumber = number;
    m_fontName.clear();
    m_fontCharset = 0;
    m_fontCpg = 0;
}

void Parser::commitFont()
{
    if (!m_fontOpen)
        return;
    m_fontOpen = false;
    const QString name = RtfEscape::printable(m_fontName).trimmed();
    if (m_fontNumber < 0 || name.isEmpty() || m_doc.fonts.size() >= kMaxTableEntries)
        return;
    m_doc.fonts.insert(m_fontNumber, name);
    // An explicit code page outranks the character set. codePage ignores a result that is not
    // positive.
    int cp = m_fontCpg > 0 ? m_fontCpg : RtfCodePages::codePageOfCharset(m_fontCharset);
    m_fontCodePages.insert(m_fontNumber, cp);
}

void Parser::commitColor()
{
    if (m_doc.colors.size() < size_t(kMaxTableEntries)) {
        // -1 means that a component was not given. An entry with none of them is the automatic
        // colour, yet it still takes a place, because \cf and its relatives count entries from the
        // start of the table. In ";\red255;" the first entry is automatic and the second is (255,
        // 0, 0).
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_doc.colors.push_back(QColor());
        else
            m_doc.colors.push_back(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
}

void Parser::finishPicture(const Group &parent)
{
    // Pictures in other destinations, such as skipped ones, leave no trace in the document.
    if (parent.dest != Dest::Normal && parent.dest != Dest::ShapeInst)
        return;
    QByteArray bytes = std::move(m_pict.data);
    m_pict.data = QByteArray();
    // The bytes decide the format, not the control word, so a picture with a wrong label is still
    // accepted. Conversion and placeholder are tried only if no known format is found.
    TextImages::Kind kind = TextImages::sniff(bytes);
    if (kind == TextImages::Kind::None && m_pict.blip == Blip::Dib) {
        bytes = dibToPng(bytes);
        kind = TextImages::sniff(bytes);
    }
    if (kind == TextImages::Kind::None && m_pict.blip == Blip::Unsupported) {
        // A metafile cannot be drawn here; a grey field of its size keeps its
        // place in the text, so the reader sees that something is missing.
        ++m_unsupportedPictures;
        // Drawn once a size; a file full of metafiles of odd sizes gets the small field.
        const bool known = m_placeholders.contains({m_pict.goalWidth, m_pict.goalHeight});
        const QPair<int, int> size = known || m_placeholders.size() < 16
                                         ? qMakePair(m_pict.goalWidth, m_pict.goalHeight)
                                         : qMakePair(0, 0);
        // Sizes are reused from this map. Once 16 are stored, a new size is replaced by (0, 0), so
        // the map holds at most 17 pictures.
        auto it = m_placeholders.find(size);
        if (it == m_placeholders.end())
            it = m_placeholders.insert(size, placeholderPicture(size.first, size.second));
        bytes = *it;
        kind = TextImages::sniff(bytes);
    }
    if (kind == TextImages::Kind::None) {
        // An empty group that names no format is not counted as a broken picture.
        if (!bytes.isEmpty() || m_pict.blip != Blip::None)
            ++m_brokenPictures;
        return;
    }
    if (parent.chars.hidden)
        return;
    // The image is stored first, so that its index in the inline is the new size minus one.
    m_doc.images.push_back(
        Image{std::move(bytes), m_pict.goalWidth, m_pict.goalHeight, m_pict.scaleX, m_pict.scaleY});
    m_para.inlines.push_back(Inline{QString(), parent.chars, int(m_doc.images.size()) - 1});
}

QByteArray Parser::placeholderPicture(int goalWidth, int goalHeight)
{
    // Twips to pixels; without a size, a small field.
    const int w = goalWidth > 0 ? std::clamp(goalWidth / 15, 8, 1000) : 96;
    // An inch has 1440 twips, so 15 make a pixel at 96 dpi: 1440 gives 96, while 30 gives 2 and is
    // raised to 8.
    const int h = goalHeight > 0 ? std::clamp(goalHeight / 15, 8, 1000) : 64;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xe0, 0xe0, 0xe0));
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&image);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(0, 0, w - 1, h - 1);
        p.drawLine(0, 0, w - 1, h - 1);
        p.drawLine(0, h - 1, w - 1, 0);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Judges by the start of the generator's name, ignoring case, so "Riched20" matches "Riched".
// Without a generator the answer is false.
bool Parser::highlightIsTableIndex() const
{
    const QString name = m_generator.trimmed();
    for (const char16_t *writer : {u"Notella", u"Riched", u"Msftedit"})
        if (name.startsWith(QStringView(writer), Qt::CaseInsensitive))
            return true;
    return false;
}

int Parser::linkOf(const QString &instruction)
{
    QStringView rest = QStringView(instruction).trimmed();
    if (!rest.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return -1;
    rest = rest.mid(9).trimmed();
    QString target;
    // Each pass removes at least one character, so the loop ends even on malformed instructions.
    // The first target found wins: "a.htm" \l "p" yields a.htm.
    while (!rest.isEmpty()) {
        if (rest.startsWith(u'\\')) {
            // A switch such as \l (place in the document) or \o "tip" and its argument.
            const bool local = rest.size() > 1 && rest[1] == u'l';
            rest = rest.mid(2).trimmed();
            if (rest.startsWith(u'"')) {
                const qsizetype end = rest.indexOf(u'"', 1);
                // \l "part2" becomes #part2. If the closing quote is missing, the argument runs to
                // the end.
                if (local && target.isEmpty())
                    target = u'#' + rest.mid(1, end < 0 ? -1 : end - 1).toString();
                rest = end < 0 ? QStringView() : rest.mid(end + 1).trimmed();
            }
            continue;
        }
        if (rest.startsWith(u'"')) {
            const qsizetype end = rest.indexOf(u'"', 1);
            if (target.isEmpty())
                target = rest.mid(1, end < 0 ? -1 : end - 1).toString();
            rest = end < 0 ? QStringView() : rest.mid(end + 1).trimmed();
            continue;
        }
        // A target without quotes ends at the next space.
        qsizetype end = rest.indexOf(u' ');
        if (target.isEmpty())
            target = rest.left(end < 0 ? rest.size() : end).toString();
        rest = end < 0 ? QStringView() : rest.mid(end + 1).trimmed();
    }
    if (target.isEmpty() || m_doc.links.size() >= kMaxTableEntries)
        return -1;
    m_doc.links.append(target);
    return int(m_doc.links.size()) - 1;
}

QTextListFormat Parser::listFormat(int override, int level)
{
    QTextListFormat format;
    // RTF levels start at 0, Qt's indents at 1.
    format.setIndent(level + 1);
    format.setStyle(QTextListFormat::ListDisc);
    auto o = m_overrides.constFind(override);
    // A number without an override entry is tried as the list's own id. If that fails too, or the
    // level is not defined, a plain disc remains.
    auto def = m_lists.constFind(o != m_overrides.constEnd() ? *o : override);
    if (def == m_lists.constEnd() || level >= def->count)
        return format;
    const Level &lv = def->levels[level];
    // \leveltext: a length, then text in which values 0 to 8 stand for level numbers.
    QString text = lv.text;
    if (!text.isEmpty()) {
        // For \'02\'00. the stored text is U+0002, U+0000 and a dot; the length 2 keeps the last
        // two, and a closing semicolon falls away.
        const int length = text[0].unicode();
        text = text.mid(1, length);
    }
    if (text.endsWith(u';'))
        text.chop(1);
    if (lv.nfc == 23 || lv.nfc == 255) {
        // A bullet level without text uses U+2022, which gives a disc.
        format.setStyle(bulletStyle(text.isEmpty() ? QChar(0x2022) : text[0]));
        return format;
    }
    format.setStyle(numberStyle(lv.nfc));
    qsizetype first = -1;
    qsizetype last = -1;
    // Finds the outermost placeholders. What lies between them, as in "1.1.", is dropped, since a
    // Qt list numbers its own level. "(", U+0000, ")" gives the prefix "(" and the suffix ")".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 9) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0) {
        const QString prefix = RtfEscape::printable(text.left(first));
        const QString suffix = RtfEscape::printable(text.mid(last + 1));
        if (!prefix.isEmpty())
            format.setNumberPrefix(prefix);
        // A dot is Qt's default suffix. An empty suffix has to be set, or Qt would show that dot.
        if (suffix != QLatin1String("."))
            format.setNumberSuffix(suffix);
    }
    return format;
}

int Parser::depthOf(const ParState &par)
{
    // \itap outranks \intbl; a paragraph with \intbl alone is at depth 1.
    const int depth = par.nesting > 0 ? par.nesting : (par.inTable ? 1 : 0);
    return std::min(depth, kMaxTableDepth);
}

void Parser::endParagraph(int depth)
{
    Group &g = top();
    Paragraph p = std::move(m_para);
    m_para = Paragraph{};
    // The formatting is taken when the paragraph ends, because in RTF the properties in force at
    // \par apply to the whole paragraph.
    p.par = g.par;
    p.mark = g.chars;
    if (p.par.listOverride > 0) {
        p.listKey = p.par.listOverride;
        p.listFormat = listFormat(p.par.listOverride, p.par.listLevel);
        // A paragraph of a real list interrupts old-style numbering, so the same numbering
        // afterwards begins a new list.
        m_lastPnKey = 0;
    } else if (p.par.pn.active) {
        // Old-style numbering has no list identity: consecutive paragraphs
        // with the same numbering form one list.
        if (m_lastPnKey == 0 || !(m_lastPn == p.par.pn))
            m_lastPnKey = --m_pnKeys;
        m_lastPn = p.par.pn;
        // These keys count downwards, while the keys of real lists are positive.
        p.listKey = m_lastPnKey;
        p.par.listLevel = p.par.pn.level;
        p.listFormat.setIndent(p.par.pn.level + 1);
        if (p.par.pn.kind == 0) {
            p.listFormat.setStyle(
                bulletStyle(p.par.pn.before.isEmpty() ? QChar(0x2022) : p.par.pn.before[0]));
        } else {
            // kind already holds the Qt style, so no mapping through numberStyle is needed.
            p.listFormat.setStyle(QTextListFormat::Style(p.par.pn.kind));
            const QString before = RtfEscape::printable(p.par.pn.before);
            const QString after = RtfEscape::printable(p.par.pn.after);
            if (!before.isEmpty())
                p.listFormat.setNumberPrefix(before);
            if (after != QLatin1String("."))
                p.listFormat.setNumberSuffix(after);
        }
    } else {
        m_lastPnKey = 0;
    }
    // Lone surrogates from broken \u pairs would make invalid text.
    for (Inline &in : p.inlines) {
        QString &s = in.text;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            // A valid pair is stepped over as a whole; any other surrogate is replaced in place,
            // so the length does not change.
            if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                s[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    container(depth).push_back(Item{std::move(p), nullptr});
}

// Opens or closes tables until exactly depth of them are open, then returns where the next item
// belongs: the document at depth 0, otherwise the current cell of the innermost table. Going from
// 0 to 2 puts the second table into the first one's cell.
std::vector<Item> &Parser::container(int depth)
{
    depth = std::clamp(depth, 0, kMaxTableDepth);
    while (int(m_open.size()) > depth)
        closeTable();
    while (int(m_open.size()) < depth) {
        std::vector<Item> &parent = m_open.empty() ? m_doc.items : m_open.back().cell.items;
        Item item;
        item.table = std::make_unique<Table>();
        // Taken before the item moves. The table lives on the heap, so the pointer stays valid
        // when the item moves and the vector grows.
        Table *table = item.table.get();
        parent.push_back(std::move(item));
        m_open.push_back(OpenTable{table, {}, {}});
    }
    return m_open.empty() ? m_doc.items : m_open.back().cell.items;
}

void Parser::closeTable()
{
    // The number of open tables is the depth of the last one, and so the index of its row
    // definition.
    finishRow(m_open.back(), int(m_open.size()));
    m_open.pop_back();
}

void Parser::finishRow(OpenTable &open, int depth)
{
    // Content that was not closed by a cell mark still becomes a cell, or joins the last one when
    // the row is full.
    if (!open.cell.items.empty()) {
        if (open.row.cells.size() < size_t(kMaxCellsPerRow)) {
            open.row.cells.push_back(std::move(open.cell));
        } else {
            auto &into = open.row.cells.back().items;
            std::move(open.cell.items.begin(), open.cell.items.end(), std::back_inserter(into));
        }
        open.cell = Cell{};
    }
    if (!open.row.cells.empty()) {
        // The definition is copied, not moved, so following rows without a new one use it again.
        // Rows without cells are not stored.
        open.row.def = m_rowDefs[std::clamp(depth, 1, kMaxTableDepth)];
        open.table->rows.push_back(std::move(open.row));
    }
    open.row = Row{};
}

void Parser::onCell(int depth)
{
    depth = std::clamp(depth, 1, kMaxTableDepth);
    // Called even without text, so that an empty cell still gets a paragraph. It also brings the
    // open tables to this depth, which makes the index below valid.
    endParagraph(depth);
    OpenTable &open = m_open[depth - 1];
    if (open.row.cells.size() < size_t(kMaxCellsPerRow)) {
        open.row.cells.push_back(std::move(open.cell));
    } else {
        // Cells past the limit keep their text in the row's last cell.
        auto &into = open.row.cells.back().items;
        std::move(open.cell.items.begin(), open.cell.items.end(), std::back_inserter(into));
    }
    open.cell = Cell{};
}

void Parser::onRow(int depth)
{
    depth = std::clamp(depth, 1, kMaxTableDepth);
    // An empty paragraph here would make finishRow add a surplus cell to the row.
    if (!m_para.inlines.empty())
        endParagraph(depth);
    // Needed even if no paragraph was ended: it closes deeper tables and makes sure that this one
    // is open.
    container(depth);
    finishRow(m_open[depth - 1], depth);
}

void Parser::startRowDefinition()
{
    int depth = 1;
    // Properties of a nested table describe depth 2 or more, even if the paragraph does not state
    // its nesting.
    if (top().dest == Dest::NestTableProps)
        depth = std::max(2, depthOf(top().par));
    m_defDepth = std::clamp(depth, 1, kMaxTableDepth);
    // The old definition is dropped together with any half-read cell, so nothing of it leaks into
    // the new row.
    m_rowDefs[m_defDepth] = RowDef{};
    m_cellDef = CellDef{};
    m_borderTarget = BorderTarget::None;
}

void Parser::finish()
{
    // The last bytes have to be decoded before the test for a remaining paragraph below.
    flush();
    if (m_stack.size() > 1 || m_overflow > 0)
        m_unbalanced = true;
    if (!m_para.inlines.empty())
        endParagraph(depthOf(top().par));
    // Closing runs from the innermost table outwards and stores unfinished rows, so text in a
    // truncated table is kept.
    while (!m_open.empty())
        closeTable();
    if (m_unbalanced)
        m_doc.warnings << QStringLiteral(
            "Die RTF-Daten sind unvollständig: die Klammern sind nicht ausgeglichen.");
    if (m_tooDeep)
        m_doc.warnings << QStringLiteral("Zu tief verschachtelte RTF-Gruppen wurden übergangen.");
    if (m_unknownCodePage)
        m_doc.warnings << QStringLiteral("Unbekannte Codepage: der Text wurde als Windows-1252 gelesen.");
    if (m_brokenPictures > 0)
        m_doc.warnings << QStringLiteral("Ein beschädigtes Bild wurde übergangen.");
    if (m_unsupportedPictures > 0)
        m_doc.warnings << QStringLiteral(
            "Ein Bild in einem nicht unterstützten Format (etwa WMF oder EMF) wird als graues Feld "
            "gezeigt.");
}

} // namespace detail

// Expects an empty doc: colours are appended, and the file's colour numbers count from the start
// of the list.
void parse(QByteArrayView rtf, Document &doc)
{
    detail::Parser(rtf, doc).run();
}

} // namespace Rtf
