/*
 * Cuts a Jet statement into tokens that lie end to end over the whole text, blanks and comments
 * included, so writing them out in order gives the statement back. tokenize picks the kind of each
 * token from its first one or two characters and moves past it. Where SQLite needs another
 * spelling, it adds an Edit to the caller's list and stores the index in the token; the source
 * text is never changed. The helpers above it check date literals and requote "text", and a date
 * they refuse is not an error but a lone '#' token.
 */
#include "jetsqltokenizer.h"

#include <QChar>
#include <QDate>

#include <optional>

namespace JetSql::detail
{

namespace
{

bool isIdStart(char16_t c)
{
    // Both halves of a surrogate pair are beyond 0x80, so a name with characters outside the basic
    // plane stays one word.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool isIdChar(char16_t c)
{
    return isIdStart(c) || isDigit(c) || c == u'$';
}
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Reads up to maxDigits ASCII digits at i; the count read, 0 when none.
int readNumber(QStringView s, qsizetype &i, int maxDigits, int &value)
{
    // More than maxDigits digits give -1, not a shortened number, so callers test for <= 0 to
    // catch both a missing and an overlong one.
    int digits = 0;
    value = 0;
    while (i < s.size() && isDigit(s[i].unicode())) {
        if (++digits > maxDigits)
            return -1;
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
    }
    return digits;
}

// The time of day after a date: h:m or h:m:s, optionally followed by AM or PM.
std::optional<QString> jetTime(QStringView s)
{
    int hms[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        // A colon must be followed by digits: "10:" comes back here for a second number, reads
        // none and fails.
        if (readNumber(s, i, 2, hms[count]) <= 0)
            return std::nullopt;
        ++count;
        if (i < s.size() && s[i] == u':' && count < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (count < 2)
        return std::nullopt;
    // Whatever follows the numbers must be exactly AM or PM, so a fourth part as in "1:2:3:4" is
    // refused here.
    const QStringView rest = s.mid(i).trimmed();
    int hour = hms[0];
    if (!rest.isEmpty()) {
        const bool am = rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
        const bool pm = rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder puts 12 at the start of its half day: 12 AM gives 0, 12 PM gives 12 and 3
        // PM gives 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23 || hms[1] > 59 || hms[2] > 59)
        return std::nullopt;
    return QString::asprintf("%02d:%02d:%02d", hour, hms[1], hms[2]);
}

// The text between the two '#' of a date literal: m/d/yyyy or yyyy-mm-dd, each
// optionally with a time. Gives the SQLite literal, or nothing when invalid.
std::optional<QString> jetDate(QStringView s)
{
    s = s.trimmed();
    // The first blank parts date from time. Since the ends are trimmed, a blank found here has
    // some text after it, which must then be a valid time.
    const qsizetype blank = s.indexOf(u' ');
    const QStringView datePart = blank < 0 ? s : s.left(blank);
    int part[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    qsizetype i = 0;
    QChar separator;
    for (int p = 0; p < 3; ++p) {
        digits[p] = readNumber(datePart, i, 4, part[p]);
        if (digits[p] <= 0)
            return std::nullopt;
        if (p == 2)
            break;
        if (i >= datePart.size())
            return std::nullopt;
        const QChar c = datePart[i++];
        // The second separator must equal the first, so 1/2-2024 is refused.
        if ((c != u'/' && c != u'-') || (p == 1 && c != separator))
            return std::nullopt;
        separator = c;
    }
    if (i != datePart.size())
        return std::nullopt;

    int year, month, day;
    // Four leading digits mean year first; otherwise the order is month, day, year. So 2024-03-05
    // and 3/5/2024 both give '2024-03-05'.
    if (digits[0] == 4) {
        year = part[0];
        month = part[1];
        day = part[2];
        if (digits[1] > 2 || digits[2] > 2)
            return std::nullopt;
    } else {
        if (digits[0] > 2 || digits[1] > 2 || digits[2] == 3)
            return std::nullopt;
        month = part[0];
        day = part[1];
        year = part[2];
        if (digits[2] <= 2) // Windows' century window for two-digit years
            year += year < 30 ? 2000 : 1900;
    }
    // A year written with four digits skips the century window, so 0050 is still 50 here and is
    // refused. QDate turns down days such as 2/30.
    if (year < 100 || !QDate(year, month, day).isValid())
        return std::nullopt;

    QString literal = QString::asprintf("'%04d-%02d-%02d", year, month, day);
    if (blank >= 0) {
        const std::optional<QString> time = jetTime(s.mid(blank + 1).trimmed());
        if (!time)
            return std::nullopt;
        literal += u' ' + *time;
    }
    literal += u'\'';
    return literal;
}

// "ab""c" becomes 'ab"c'.
QString singleQuoted(QStringView quoted)
{
    // Needs a terminated token, since the last character is dropped as the closing quote. A single
    // quote inside must be doubled for SQLite: "it's" becomes 'it''s'.
    const QStringView inner = quoted.mid(1, quoted.size() - 2);
    QString out;
    out.reserve(inner.size() + 2);
    out += u'\'';
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'"') {
            out += c;
            ++i; // the second of a doubled pair
        } else if (c == u'\'') {
            out += QLatin1String("''");
        } else {
            out += c;
        }
    }
    out += u'\'';
    return out;
}

} // namespace

std::vector<Token> tokenize(QStringView s, std::vector<Edit> &edits)
{
    std::vector<Token> tokens;
    auto replaceWith = [&](Token &t, QString text) {
        // The index is taken before the push, so it is that of the new edit.
        t.edit = int(edits.size());
        edits.push_back(Edit{true, std::move(text), {}, {}});
    };
    const qsizetype n = s.size();
    // Reading past the end gives 0, which is no digit, quote or name character. That lets the
    // branches look ahead, and the digit loops run, without a bounds check.
    auto at = [&](qsizetype k) -> char16_t { return k < n ? s[k].unicode() : char16_t(0); };
    qsizetype i = 0;
    while (i < n) {
        Token t;
        t.pos = i;
        const char16_t c = at(i);
        if (isSpace(c)) {
            t.kind = Kind::Space;
            while (i < n && isSpace(at(i)))
                ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            t.kind = Kind::Comment;
            while (i < n && at(i) != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            t.kind = Kind::Comment;
            i += 2;
            while (i < n && !(at(i) == u'*' && at(i + 1) == u'/'))
                ++i;
            i = std::min(n, i + 2);
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            t.kind = c == u'\'' ? Kind::String : c == u'"' ? Kind::Quoted : Kind::Bracket;
            t.terminated = false;
            ++i;
            while (i < n) {
                if (at(i) == c) {
                    // A doubled quote belongs to the literal. Without a closing one the token
                    // takes the rest of the text and stays marked as not terminated.
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    t.terminated = true;
                    break;
                }
                ++i;
            }
        } else if (c == u'[') {
            t.kind = Kind::Bracket;
            t.terminated = false;
            ++i;
            // Brackets know no doubling: the first ']' ends the name.
            while (i < n && at(i) != u']')
                ++i;
            if (i < n) {
                ++i;
                t.terminated = true;
            }
        } else if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            t.kind = Kind::Number;
            while (isDigit(at(i)))
                ++i;
            if (at(i) == u'.') {
                ++i;
                while (isDigit(at(i)))
                    ++i;
            }
            // The e counts as an exponent only with a digit behind it, after an optional sign. In
            // "1e+x" the number token ends after the e, which the last loop takes in.
            if ((at(i) == u'e' || at(i) == u'E') &&
                (isDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isDigit(at(i + 2))))) {
                i += 2;
                while (isDigit(at(i)))
                    ++i;
            }
            // "12abc" is one bad token for SQLite; keep it whole here too.
            while (i < n && isIdChar(at(i)))
                ++i;
        } else if (c == u'#') {
            // At most 64 characters are searched for the closing '#', within one line, so a text
            // full of lone '#' is not scanned to its end for each of them.
            qsizetype close = i + 1;
            while (close < n && close - i <= 64 && at(close) != u'#' && at(close) != u'\n')
                ++close;
            std::optional<QString> date;
            if (at(close) == u'#')
                date = jetDate(s.mid(i + 1, close - i - 1));
            if (date) {
                t.kind = Kind::Date;
                replaceWith(t, *date);
                i = close + 1;
            } else {
                // SQLite would read "#abc" as a parameter; a lone '#' it rejects.
                t.kind = Kind::BadHash;
                replaceWith(t, QStringLiteral("# "));
                // Only the '#' itself is taken; the text after it is split into tokens as usual.
                ++i;
            }
        } else if (isIdStart(c)) {
            t.kind = Kind::Word;
            while (i < n && isIdChar(at(i)))
                ++i;
        } else if (c == u'?') {
            t.kind = Kind::Param;
            ++i;
            while (isDigit(at(i)))
                ++i;
        } else if ((c == u':' || c == u'@' || c == u'$') && isIdChar(at(i + 1))) {
            t.kind = Kind::Param;
            ++i;
            while (i < n && isIdChar(at(i)))
                ++i;
        } else {
            ++i;
            switch (c) {
            case u'(':
                t.kind = Kind::LParen;
                break;
            case u')':
                t.kind = Kind::RParen;
                break;
            case u',':
                t.kind = Kind::Comma;
                break;
            case u'.':
                t.kind = Kind::Dot;
                break;
            case u';':
                t.kind = Kind::Semicolon;
                break;
            default: {
                t.kind = Kind::Op;
                const char16_t d = at(i);
                if ((c == u'<' && (d == u'=' || d == u'>' || d == u'<')) ||
                    (c == u'>' && (d == u'=' || d == u'>')) || ((c == u'!' || c == u'=') && d == u'=') ||
                    (c == u'|' && d == u'|'))
                    ++i;
                if (c == u'&') { // Jet's text join; SQLite's & is a bitwise and
                    replaceWith(t, QStringLiteral("||"));
                }
            }
            }
        }
        t.len = i - t.pos;
        // Unterminated "text has no closing quote to strip, so it keeps its own spelling.
        if (t.kind == Kind::Quoted && t.terminated)
            replaceWith(t, singleQuoted(s.mid(t.pos, t.len)));
        tokens.push_back(std::move(t));
    }
    return tokens;
}

} // namespace JetSql::detail
