/*
 * Walks the input once with a cursor, m_pos, that never moves back. next() skips line breaks and
 * lets the following byte decide between brace, escape and text run. Token text is a view into the
 * input, so those bytes must outlive the tokens. readBinary() shares the cursor and must therefore
 * be called directly after the word that announces the bytes, before another next().
 */
#include "rtftokenizer.h"

#include "hexdigit.h"

#include <limits>

namespace
{

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

RtfTokenizer::Token RtfTokenizer::next()
{
    Token t;
    const qsizetype n = m_data.size();
    // Line breaks in RTF are not text.
    while (m_pos < n && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= n)
        return t;
    const char c = m_data[m_pos];
    if (c == '{') {
        ++m_pos;
        t.type = Type::GroupStart;
        return t;
    }
    if (c == '}') {
        ++m_pos;
        t.type = Type::GroupEnd;
        return t;
    }
    if (c != '\\') {
        const qsizetype start = m_pos;
        while (m_pos < n) {
            const char d = m_data[m_pos];
            if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
                break;
            ++m_pos;
        }
        t.type = Type::Text;
        t.text = m_data.sliced(start, m_pos - start);
        return t;
    }
    ++m_pos; // the backslash
    if (m_pos >= n) {
        // A lone backslash at the very end: nothing left to read.
        return t;
    }
    const char d = m_data[m_pos];
    if (isLetter(d)) {
        const qsizetype start = m_pos;
        while (m_pos < n && isLetter(m_data[m_pos]))
            ++m_pos;
        t.type = Type::Word;
        t.text = m_data.sliced(start, m_pos - start);
        bool negative = false;
        // A minus belongs to the number only when a digit follows; in `\b-x` the text "-x" stays
        // for the next token.
        if (m_pos + 1 < n && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        if (m_pos < n && isDigit(m_data[m_pos])) {
            // Gigantic numbers are read to their end but saturate.
            qint64 value = 0;
            while (m_pos < n && isDigit(m_data[m_pos])) {
                // Growth stops once the value passes the int limit, so it stays below about ten
                // times that limit and cannot overflow qint64. 99999999999 ends as 2147483647, or
                // -2147483647 with a minus.
                if (value <= std::numeric_limits<int>::max())
                    value = value * 10 + (m_data[m_pos] - '0');
                ++m_pos;
            }
            if (value > std::numeric_limits<int>::max())
                value = std::numeric_limits<int>::max();
            t.hasParam = true;
            t.param = int(negative ? -value : value);
        }
        // One space ends the word and is swallowed; a second one is text.
        if (m_pos < n && m_data[m_pos] == ' ')
            ++m_pos;
        return t;
    }
    ++m_pos;
    if (d == '\'') {
        const int hi = m_pos < n ? notella::hexDigitValue(m_data[m_pos]) : -1;
        const int lo = m_pos + 1 < n ? notella::hexDigitValue(m_data[m_pos + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
            m_pos += 2;
            t.type = Type::Hex;
            t.byte = uchar(hi * 16 + lo);
            return t;
        }
        // A broken \' escape is dropped; what follows is read as usual.
        t.type = Type::Symbol;
        // Only the backslash and quote are consumed: `\'4g` gives symbol 0, then the text "4g".
        t.symbol = 0;
        return t;
    }
    t.type = Type::Symbol;
    // An escaped CR counts as an escaped LF. In a CRLF pair the LF is skipped by the next call.
    t.symbol = d == '\r' ? '\n' : d;
    return t;
}

QByteArrayView RtfTokenizer::readBinary(qint64 count)
{
    const qsizetype available = m_data.size() - m_pos;
    // A negative count takes nothing, and one beyond the end takes what remains, keeping sliced()
    // in range.
    const qsizetype take = count < 0 ? 0 : (count > available ? available : qsizetype(count));
    const QByteArrayView out = m_data.sliced(m_pos, take);
    m_pos += take;
    return out;
}
