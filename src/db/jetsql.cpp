#include "jetsql.h"

#include <QChar>
#include <QDate>
#include <QStringList>
#include <QStringView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// Tokens

enum class Kind {
    Space,
    Comment,
    Word, // identifier or keyword
    Number,
    String,  // 'text'
    Quoted,  // "text": a literal in Jet, never an identifier
    Bracket, // [name] or `name`
    Date,    // #m/d/yyyy#
    Param,   // ?, ?1, :name, @name, $name
    Op,
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    BadHash, // a '#' that opens no valid date
};

struct Token {
    qsizetype pos = 0;
    qsizetype len = 0;
    Kind kind = Kind::Op;
    bool terminated = true; // literals and brackets: closing character found
    bool removed = false;
    int edit = -1; // into the list of edits; most tokens have none
};

// What changes at one token: its own text, and text inserted around it.
struct Edit {
    bool replaced = false;
    QString out;
    QString before;
    QString after;
};

// The character classes follow SQLite's tokenizer, so that both sides agree on
// where a word ends: every character beyond ASCII may be part of a name.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isIdStart(char16_t c)
{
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
    const QStringView rest = s.mid(i).trimmed();
    int hour = hms[0];
    if (!rest.isEmpty()) {
        const bool am = rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
        const bool pm = rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
        if ((!am && !pm) || hour < 1 || hour > 12)
            return std::nullopt;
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
        if ((c != u'/' && c != u'-') || (p == 1 && c != separator))
            return std::nullopt;
        separator = c;
    }
    if (i != datePart.size())
        return std::nullopt;

    int year, month, day;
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

std::vector<Token> tokenize(QStringView s, std::vector<Edit> &edits)
{
    std::vector<Token> tokens;
    auto replaceWith = [&](Token &t, QString text) {
        t.edit = int(edits.size());
        edits.push_back(Edit{true, std::move(text), {}, {}});
    };
    const qsizetype n = s.size();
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
        if (t.kind == Kind::Quoted && t.terminated)
            replaceWith(t, singleQuoted(s.mid(t.pos, t.len)));
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// ---------------------------------------------------------------------------
// Column types

enum class TypeClass {
    Counter,
    Text,
    Memo,
    DateTime,
    Double,
    Single,
    Currency,
    Bit,
    Byte,
    Short,
    Long,
    Decimal,
    LongBinary,
    Binary,
    Guid,
};

struct JetType {
    const char *name;
    TypeClass cls;
};

// clang-format off
constexpr JetType kJetTypes[] = {
    {"COUNTER", TypeClass::Counter}, {"AUTOINCREMENT", TypeClass::Counter}, {"IDENTITY", TypeClass::Counter},
    {"TEXT", TypeClass::Text}, {"VARCHAR", TypeClass::Text}, {"CHAR", TypeClass::Text},
    {"CHARACTER", TypeClass::Text}, {"STRING", TypeClass::Text}, {"NVARCHAR", TypeClass::Text},
    {"NCHAR", TypeClass::Text}, {"ALPHANUMERIC", TypeClass::Text},
    {"MEMO", TypeClass::Memo}, {"LONGTEXT", TypeClass::Memo}, {"LONGCHAR", TypeClass::Memo},
    {"NOTE", TypeClass::Memo}, {"NTEXT", TypeClass::Memo},
    {"DATETIME", TypeClass::DateTime}, {"DATE", TypeClass::DateTime}, {"TIME", TypeClass::DateTime},
    {"TIMESTAMP", TypeClass::DateTime},
    {"DOUBLE", TypeClass::Double}, {"FLOAT", TypeClass::Double}, {"FLOAT8", TypeClass::Double},
    {"NUMBER", TypeClass::Double}, {"IEEEDOUBLE", TypeClass::Double},
    {"REAL", TypeClass::Single}, {"SINGLE", TypeClass::Single}, {"FLOAT4", TypeClass::Single},
    {"IEEESINGLE", TypeClass::Single},
    {"CURRENCY", TypeClass::Currency}, {"MONEY", TypeClass::Currency},
    {"BIT", TypeClass::Bit}, {"YESNO", TypeClass::Bit}, {"LOGICAL", TypeClass::Bit},
    {"LOGICAL1", TypeClass::Bit}, {"BOOLEAN", TypeClass::Bit},
    {"BYTE", TypeClass::Byte}, {"TINYINT", TypeClass::Byte}, {"INTEGER1", TypeClass::Byte},
    {"SHORT", TypeClass::Short}, {"SMALLINT", TypeClass::Short}, {"INTEGER2", TypeClass::Short},
    {"LONG", TypeClass::Long}, {"INT", TypeClass::Long}, {"INTEGER", TypeClass::Long},
    {"INTEGER4", TypeClass::Long},
    {"DECIMAL", TypeClass::Decimal}, {"NUMERIC", TypeClass::Decimal}, {"DEC", TypeClass::Decimal},
    {"IMAGE", TypeClass::LongBinary}, {"LONGBINARY", TypeClass::LongBinary},
    {"OLEOBJECT", TypeClass::LongBinary}, {"GENERAL", TypeClass::LongBinary},
    {"BINARY", TypeClass::Binary}, {"VARBINARY", TypeClass::Binary},
    {"GUID", TypeClass::Guid}, {"UNIQUEIDENTIFIER", TypeClass::Guid},
};
// clang-format on

// The declared type per class, in the order of TypeClass. Text, Binary and
// Decimal get their length or precision appended.
constexpr const char *kDeclaredTypes[] = {
    "INTEGER PRIMARY KEY AUTOINCREMENT",
    "VARCHAR",
    "LONGTEXT",
    "DATETIME",
    "DOUBLE",
    "SINGLE",
    "CURRENCY",
    "BIT",
    "TINYINT",
    "SMALLINT",
    "INTEGER",
    "DECIMAL",
    "LONGBLOB",
    "VARBLOB",
    "GUID",
};
static_assert(std::size(kDeclaredTypes) == size_t(TypeClass::Guid) + 1);

// ---------------------------------------------------------------------------
// The rewriter. Positions named k are indices into m_sig, the tokens that are
// neither blanks nor comments.

struct Expr {
    int first = -1;
    int last = -1;
    int topOp = -1;      // the operator at the root; -1 for a single term
    bool join = false;   // the root operator joins text
    bool isText = false; // known to give text: a literal or a join
};

// Deeper nesting is left as it is: SQLite's parser gives up at about 100.
constexpr int kMaxDepth = 128;

class Translator
{
public:
    explicit Translator(const QString &sql) : m_sql(sql), m_tok(tokenize(sql, m_edits)) { index(); }

    QString run()
    {
        processRegion(0, count(), 0);
        int begin = 0;
        for (int k = 0; k <= count(); ++k) {
            if (k == count() || (kind(k) == Kind::Semicolon && m_topLevel[k])) {
                rewriteStatement(begin, k);
                begin = k + 1;
            }
        }
        QString out;
        out.reserve(m_sql.size() + 32);
        for (const Token &t : m_tok) {
            const Edit *e = t.edit >= 0 ? &m_edits[t.edit] : nullptr;
            if (e)
                out += e->before;
            if (!t.removed)
                out += e && e->replaced ? QStringView(e->out) : QStringView(m_sql).mid(t.pos, t.len);
            if (e)
                out += e->after;
        }
        return out;
    }

private:
    void index()
    {
        std::vector<int> open;
        for (int i = 0; i < int(m_tok.size()); ++i) {
            const Kind kd = m_tok[i].kind;
            if (kd == Kind::Space || kd == Kind::Comment)
                continue;
            const int k = int(m_sig.size());
            m_sig.push_back(i);
            m_match.push_back(-1);
            m_topLevel.push_back(open.empty());
            if (kd == Kind::LParen) {
                open.push_back(k);
            } else if (kd == Kind::RParen && !open.empty()) {
                m_match[k] = open.back();
                m_match[open.back()] = k;
                open.pop_back();
            }
        }
        // Where the clauses at each position's level end: at the ')' that closes
        // the level, a ';', or UNION and its kind. One pass from the right.
        m_levelEnd.assign(m_sig.size(), count());
        std::vector<int> outer;
        int current = count();
        for (int k = count() - 1; k >= 0; --k) {
            const Kind kd = kind(k);
            if (kd == Kind::RParen && m_match[k] >= 0) {
                outer.push_back(current);
                current = k;
            } else if (kd == Kind::LParen) {
                if (m_match[k] >= 0 && !outer.empty()) {
                    current = outer.back();
                    outer.pop_back();
                } else {
                    current = count(); // never closed: the rest belongs to it
                }
            } else if (kd == Kind::RParen || kd == Kind::Semicolon || is(k, "UNION") || is(k, "INTERSECT") ||
                       is(k, "EXCEPT")) {
                current = k;
            }
            m_levelEnd[k] = kd == Kind::RParen || kd == Kind::Semicolon ? k : current;
        }
    }

    int count() const { return int(m_sig.size()); }
    // The edit of the token at k, made on first use. Invalidates earlier ones.
    Edit &edit(int k)
    {
        Token &t = m_tok[m_sig[k]];
        if (t.edit < 0) {
            t.edit = int(m_edits.size());
            m_edits.emplace_back();
        }
        return m_edits[t.edit];
    }
    Kind kind(int k) const { return m_tok[m_sig[k]].kind; }
    QStringView text(int k) const
    {
        const Token &t = m_tok[m_sig[k]];
        return QStringView(m_sql).mid(t.pos, t.len);
    }
    bool is(int k, const char *word) const
    {
        return k >= 0 && k < count() && kind(k) == Kind::Word &&
               text(k).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(int k, const char *op) const
    {
        return k >= 0 && k < count() && kind(k) == Kind::Op && text(k) == QLatin1String(op);
    }
    bool isInteger(int k) const
    {
        if (k >= count() || kind(k) != Kind::Number)
            return false;
        const QStringView t = text(k);
        return std::all_of(t.begin(), t.end(), [](QChar c) { return isDigit(c.unicode()); });
    }
    // The ')' that closes the '(' at k, or end when it is missing before end.
    int closing(int k, int end) const
    {
        const int m = m_match[k];
        return m >= 0 && m < end ? m : end;
    }

    void removeRaw(int fromRaw, int toRaw)
    {
        for (int i = fromRaw; i <= toRaw && i < int(m_tok.size()); ++i)
            m_tok[i].removed = true;
    }
    // Removes the tokens k1..k2 and the blanks that follow them.
    void removeWithTrailingSpace(int k1, int k2)
    {
        const int to = k2 + 1 < count() ? m_sig[k2 + 1] - 1 : int(m_tok.size()) - 1;
        removeRaw(m_sig[k1], to);
    }
    // Removes the tokens k1..k2 and the blanks before them.
    void removeWithLeadingSpace(int k1, int k2)
    {
        const int from = k1 > 0 ? m_sig[k1 - 1] + 1 : 0;
        removeRaw(from, m_sig[k2]);
    }
    void replace(int k, const QString &text)
    {
        Edit &e = edit(k);
        e.replaced = true;
        e.out = text;
    }

    // --- Expressions: + and & that join text -----------------------------

    static bool isStopWord(QStringView w)
    {
        static const char *const words[] = {
            "SELECT",    "FROM",   "WHERE",  "AS",       "AND",         "OR",     "NOT",
            "XOR",       "EQV",    "IMP",    "IS",       "IN",          "LIKE",   "BETWEEN",
            "ON",        "JOIN",   "GROUP",  "ORDER",    "BY",          "HAVING", "UNION",
            "INTERSECT", "EXCEPT", "ALL",    "DISTINCT", "DISTINCTROW", "TOP",    "PERCENT",
            "CASE",      "WHEN",   "THEN",   "ELSE",     "END",         "SET",    "VALUES",
            "INTO",      "ESCAPE", "EXISTS", "ASC",      "DESC",        "LIMIT",  "OFFSET",
            "MOD",       "INNER",  "OUTER",  "CROSS",    "INSERT",      "UPDATE", "DELETE",
        };
        for (const char *word : words)
            if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    bool isUnary(int k) const { return isOp(k, "-") || isOp(k, "+") || isOp(k, "~"); }
    bool startsPrimary(int k) const
    {
        switch (kind(k)) {
        case Kind::Number:
        case Kind::String:
        case Kind::Quoted:
        case Kind::Bracket:
        case Kind::Date:
        case Kind::Param:
        case Kind::LParen:
            return true;
        case Kind::Word:
            return !isStopWord(text(k));
        default:
            return false;
        }
    }
    bool startsTerm(int k) const { return isUnary(k) || startsPrimary(k); }

    // Jet's binding strength of a binary operator at k; -1 when k is none.
    int precedence(int k) const
    {
        if (kind(k) == Kind::Word)
            return is(k, "MOD") ? 4 : -1;
        if (kind(k) != Kind::Op)
            return -1;
        const QStringView o = text(k);
        if (o == u"^")
            return 7;
        if (o == u"*" || o == u"/" || o == u"%")
            return 6;
        if (o == u"\\")
            return 5;
        if (o == u"+" || o == u"-")
            return 3;
        if (o == u"&" || o == u"||")
            return 2;
        return -1;
    }

    // Walks the tokens begin..end-1 of one nesting level. True when they form
    // a single expression that gives text.
    bool processRegion(int begin, int end, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        bool single = false;
        int k = begin;
        while (k < end) {
            if (startsTerm(k)) {
                const Expr e = parseExpr(k, end, 1, depth);
                single = k == begin && e.last == end - 1 && e.isText;
                k = e.last + 1;
            } else {
                ++k;
            }
        }
        return single;
    }

    Expr parseExpr(int k, int end, int minPrecedence, int depth)
    {
        Expr lhs = parseTerm(k, end, depth);
        while (lhs.last + 1 < end) {
            const int op = lhs.last + 1;
            const int prec = precedence(op);
            if (prec < minPrecedence || op + 1 >= end || !startsTerm(op + 1))
                break;
            const Expr rhs = parseExpr(op + 1, end, prec + 1, depth);
            lhs = combine(lhs, op, rhs);
        }
        return lhs;
    }

    Expr parseTerm(int k, int end, int depth)
    {
        const int first = k;
        while (k < end && isUnary(k))
            ++k;
        if (k >= end || !startsPrimary(k))
            return Expr{first, k - 1};
        Expr e = parsePrimary(k, end, depth);
        if (first != k)
            e = Expr{first, e.last};
        return e;
    }

    Expr parsePrimary(int k, int end, int depth)
    {
        Expr e{k, k};
        switch (kind(k)) {
        case Kind::String:
        case Kind::Quoted:
            e.isText = true;
            break;
        case Kind::LParen: {
            const int close = closing(k, end);
            e.isText = processRegion(k + 1, close, depth + 1);
            e.last = close < end ? close : end - 1;
            break;
        }
        case Kind::Word:
            if (k + 1 < end && kind(k + 1) == Kind::LParen) { // a function call
                const int close = closing(k + 1, end);
                processRegion(k + 2, close, depth + 1);
                e.last = close < end ? close : end - 1;
                break;
            }
            [[fallthrough]];
        case Kind::Bracket:
            while (e.last + 2 < end && kind(e.last + 1) == Kind::Dot &&
                   (kind(e.last + 2) == Kind::Word || kind(e.last + 2) == Kind::Bracket ||
                    isOp(e.last + 2, "*")))
                e.last += 2;
            break;
        default:
            break;
        }
        return e;
    }

    Expr combine(const Expr &lhs, int op, const Expr &rhs)
    {
        const QStringView o = text(op);
        const bool join = o == u"&" || o == u"||" || (o == u"+" && (lhs.isText || rhs.isText));
        if (join && o != u"||") {
            replace(op, QStringLiteral("||"));
            // SQLite's || binds tighter than any arithmetic; Jet's join does not.
            if (lhs.topOp >= 0 && !lhs.join)
                wrap(lhs);
            if (rhs.topOp >= 0 && !rhs.join)
                wrap(rhs);
        }
        return Expr{lhs.first, rhs.last, op, join, join};
    }

    void wrap(const Expr &e)
    {
        edit(e.first).before.prepend(u'(');
        edit(e.last).after.append(u')');
    }

    // --- Statements ------------------------------------------------------

    void rewriteStatement(int begin, int end)
    {
        int first = begin;
        while (first < end && kind(first) == Kind::LParen)
            ++first;
        if (first >= end)
            return;
        if (is(first, "CREATE") && first + 1 < end && is(first + 1, "TABLE"))
            createTable(first + 2, end);
        else if (is(first, "ALTER") && first + 1 < end && is(first + 1, "TABLE"))
            alterTable(first + 2, end);
        else if (is(first, "DELETE"))
            deleteStar(first + 1, end);
        for (int k = begin; k < end; ++k)
            if (is(k, "SELECT"))
                selectTop(k, begin, end);
    }

    // SELECT [DISTINCT] TOP n ... becomes SELECT [DISTINCT] ... LIMIT n.
    void selectTop(int select, int begin, int end)
    {
        int t = select + 1;
        while (t < end && (is(t, "DISTINCT") || is(t, "DISTINCTROW") || is(t, "ALL")))
            ++t;
        if (t + 1 >= end || !is(t, "TOP") || !isInteger(t + 1) || is(t + 2, "PERCENT"))
            return;
        const int stop = std::min(t + 2 < count() ? m_levelEnd[t + 2] : count(), end);
        bool compound = is(stop, "UNION") || is(stop, "INTERSECT") || is(stop, "EXCEPT");
        const int prev = select > begin && is(select - 1, "ALL") ? select - 2 : select - 1;
        if (prev >= begin && (is(prev, "UNION") || is(prev, "INTERSECT") || is(prev, "EXCEPT")))
            compound = true;

        const QString n = text(t + 1).toString();
        removeWithTrailingSpace(t, t + 1);
        const int last = stop - 1;
        if (compound) {
            // SQLite takes LIMIT only after the last member of a UNION.
            edit(select).before.prepend(QStringLiteral("SELECT * FROM ("));
            edit(last).after.append(QStringLiteral(" LIMIT ") + n + u')');
        } else {
            edit(last).after.append(QStringLiteral(" LIMIT ") + n);
        }
    }

    // DELETE * FROM t and DELETE t.* FROM t become DELETE FROM t.
    void deleteStar(int k, int end)
    {
        if (isOp(k, "*") && is(k + 1, "FROM")) {
            removeWithTrailingSpace(k, k);
        } else if (k + 3 < end && (kind(k) == Kind::Word || kind(k) == Kind::Bracket) &&
                   kind(k + 1) == Kind::Dot && isOp(k + 2, "*") && is(k + 3, "FROM")) {
            removeWithTrailingSpace(k, k + 2);
        }
    }

    bool startsTableConstraint(int k) const
    {
        return is(k, "CONSTRAINT") || is(k, "PRIMARY") || is(k, "UNIQUE") || is(k, "FOREIGN") ||
               is(k, "CHECK");
    }

    // A name without its [brackets] or `backquotes`, for comparing names.
    QString plainName(int k) const
    {
        const QStringView t = text(k);
        if (kind(k) == Kind::Bracket && m_tok[m_sig[k]].terminated && t.size() >= 2)
            return t.mid(1, t.size() - 2).toString();
        return t.toString();
    }

    struct TypeSpan {
        int end = 0; // the first position after the type
        bool counter = false;
    };

    // Maps the Jet column type at k (the tokens before end) to its SQLite
    // declaration.
    TypeSpan mapType(int k, int end)
    {
        if (k >= end || kind(k) != Kind::Word)
            return {k, false};
        int last = k;
        QString name = text(k).toString().toUpper();
        if (name == u"DOUBLE" && is(k + 1, "PRECISION")) {
            last = k + 1;
        } else if ((name == u"CHAR" || name == u"CHARACTER") && is(k + 1, "VARYING")) {
            last = k + 1;
        } else if (name == u"NATIONAL" && (is(k + 1, "CHAR") || is(k + 1, "CHARACTER") ||
                                           is(k + 1, "VARCHAR") || is(k + 1, "TEXT"))) {
            last = is(k + 2, "VARYING") ? k + 2 : k + 1;
            name = QStringLiteral("NCHAR");
        }
        if (last >= end)
            return {k, false};
        const JetType *type = nullptr;
        for (const JetType &candidate : kJetTypes)
            if (name == QLatin1String(candidate.name))
                type = &candidate;
        if (!type)
            return {k, false};

        // Arguments: only a list of plain integers is understood; anything
        // else stays for SQLite to judge.
        QStringList args;
        bool plainArgs = false;
        int argsClose = -1;
        if (last + 1 < end && kind(last + 1) == Kind::LParen) {
            argsClose = m_match[last + 1];
            if (argsClose > 0 && argsClose < end) {
                plainArgs = true;
                for (int a = last + 2; a < argsClose; ++a) {
                    const bool wantNumber = (a - last) % 2 == 0;
                    if (wantNumber ? !isInteger(a) : kind(a) != Kind::Comma) {
                        plainArgs = false;
                        break;
                    }
                    if (wantNumber)
                        args << text(a).toString();
                }
                // "(1," leaves a dangling comma
                plainArgs = plainArgs && !args.isEmpty() && kind(argsClose - 1) != Kind::Comma;
            } else {
                argsClose = -1;
            }
        }
        const bool hasArgs = argsClose > 0;

        QString declared = QLatin1String(kDeclaredTypes[int(type->cls)]);
        bool consumeArgs = hasArgs && plainArgs;
        switch (type->cls) {
        case TypeClass::Text:
        case TypeClass::Binary:
            if (!hasArgs)
                declared += QStringLiteral("(255)");
            else if (plainArgs && args.size() == 1)
                declared += u'(' + args[0] + u')';
            else
                consumeArgs = false;
            break;
        case TypeClass::Decimal:
            if (!hasArgs)
                declared += QStringLiteral("(18,0)");
            else if (plainArgs && args.size() <= 2)
                declared += u'(' + args[0] + u',' + (args.size() == 2 ? args[1] : QStringLiteral("0")) + u')';
            else
                consumeArgs = false;
            break;
        default:
            break;
        }
        const int spanEnd = consumeArgs ? argsClose : last;
        replace(k, declared);
        removeRaw(m_sig[k] + 1, m_sig[spanEnd]);
        return {spanEnd + 1, type->cls == TypeClass::Counter};
    }

    // Jet's WITH COMPRESSION (or WITH COMP) on text columns means nothing to SQLite.
    void dropCompression(int begin, int end)
    {
        for (int k = begin; k + 1 < end; ++k)
            if (is(k, "WITH") && (is(k + 1, "COMPRESSION") || is(k + 1, "COMP")))
                removeWithLeadingSpace(k, k + 1);
    }

    void createTable(int k, int end)
    {
        int open = k;
        while (open < end && kind(open) != Kind::LParen)
            ++open;
        if (open >= end)
            return;
        const int close = closing(open, end);

        struct Element {
            int begin, end;
            int typeEnd = -1; // -1 for a table constraint
        };
        std::vector<Element> elements;
        int start = open + 1;
        for (int j = open + 1; j < close; ++j) {
            if (kind(j) == Kind::LParen) {
                j = closing(j, close);
            } else if (kind(j) == Kind::Comma) {
                elements.push_back({start, j});
                start = j + 1;
            }
        }
        elements.push_back({start, close});

        int counter = -1;
        QString counterName;
        for (int i = 0; i < int(elements.size()); ++i) {
            Element &el = elements[i];
            if (el.begin >= el.end || startsTableConstraint(el.begin))
                continue;
            const TypeSpan type = mapType(el.begin + 1, el.end);
            el.typeEnd = type.end;
            dropCompression(type.end, el.end);
            if (type.counter && counter < 0) {
                counter = i;
                counterName = plainName(el.begin);
            }
        }
        if (counter < 0)
            return;

        // SQLite allows one primary key, and an autoincrement column must be it.
        // Another key on the counter alone goes; any other becomes UNIQUE.
        for (int i = 0; i < int(elements.size()); ++i) {
            const Element &el = elements[i];
            if (el.begin >= el.end)
                continue;
            if (el.typeEnd >= 0) {
                for (int j = el.typeEnd; j + 1 < el.end; ++j) {
                    if (!is(j, "PRIMARY") || !is(j + 1, "KEY"))
                        continue;
                    if (i == counter) {
                        const int from = j - 2 >= el.typeEnd && is(j - 2, "CONSTRAINT") ? j - 2 : j;
                        const int to = is(j + 2, "ASC") || is(j + 2, "DESC") ? j + 2 : j + 1;
                        removeWithLeadingSpace(from, std::min(to, el.end - 1));
                    } else {
                        replace(j, QStringLiteral("UNIQUE"));
                        removeWithLeadingSpace(j + 1, j + 1);
                    }
                }
                continue;
            }
            const int pk = is(el.begin, "CONSTRAINT") ? el.begin + 2 : el.begin;
            if (pk + 2 >= el.end || !is(pk, "PRIMARY") || !is(pk + 1, "KEY") || kind(pk + 2) != Kind::LParen)
                continue;
            const bool onCounterAlone = pk + 4 == el.end - 1 && kind(pk + 4) == Kind::RParen &&
                                        plainName(pk + 3).compare(counterName, Qt::CaseInsensitive) == 0;
            if (onCounterAlone && elements.size() > 1) {
                if (i > 0) // with the comma before it
                    removeRaw(m_sig[el.begin - 1], m_sig[el.end - 1]);
                else // with the comma and blanks after it
                    removeRaw(m_sig[el.begin], m_sig[el.end + 1] - 1);
            } else if (!onCounterAlone) {
                replace(pk, QStringLiteral("UNIQUE"));
                removeWithLeadingSpace(pk + 1, pk + 1);
            }
        }
    }

    void alterTable(int k, int end)
    {
        if (k >= end)
            return;
        int j = k + 1; // past the table name, which may be qualified
        while (j + 1 < end && kind(j) == Kind::Dot)
            j += 2;
        if (j + 1 >= end)
            return;
        int column = j + 1;
        if (is(j, "ADD")) {
            if (is(column, "COLUMN"))
                ++column;
            else if (startsTableConstraint(column))
                return;
            else
                edit(column).before.prepend(QStringLiteral("COLUMN ")); // SQLite requires the word
        } else if (is(j, "ALTER")) {
            if (is(column, "COLUMN"))
                ++column;
        } else {
            return;
        }
        if (column + 1 < end) {
            const TypeSpan type = mapType(column + 1, end);
            dropCompression(type.end, end);
        }
    }

    const QString &m_sql;
    std::vector<Edit> m_edits; // before m_tok: the tokenizer fills both
    std::vector<Token> m_tok;
    std::vector<int> m_sig;
    std::vector<int> m_match;     // per position: the matching parenthesis or -1
    std::vector<bool> m_topLevel; // per position: outside all parentheses
    std::vector<int> m_levelEnd;  // per position: where its level's clauses end
};

// ---------------------------------------------------------------------------
// LIKE

constexpr char32_t kAnyRun = 0xFFFFFFFF; // %
constexpr char32_t kAnyOne = 0xFFFFFFFE; // _

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Decodes UTF-8 into code points, folded when asked. A byte that belongs to no
// valid sequence becomes U+DC80..U+DCFF, so it still equals only itself.
template <bool Fold> size_t decodeUtf8(const unsigned char *s, size_t n, char32_t *out)
{
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        // Letters are mostly ASCII: a tight loop without branches on the case.
        while (i < n && s[i] < 0x80) {
            const unsigned char c = s[i++];
            out[o++] = Fold ? char32_t(c + (unsigned(c - 'A') < 26u ? 32 : 0)) : char32_t(c);
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        size_t len = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        bool valid = len > 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (valid && len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (valid && len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            valid = false;
        if (!valid) {
            out[o++] = 0xDC00 | c;
            ++i;
            continue;
        }
        out[o++] = Fold ? fold(cp) : cp;
        i += len;
    }
    return o;
}

struct LikePattern {
    bool hasEscape = false;
    char32_t escape = 0;
    bool never = false; // ends in a lone escape character
    std::vector<char32_t> items;
};

std::unique_ptr<LikePattern> compilePattern(const unsigned char *s, size_t n, bool hasEscape, char32_t escape)
{
    auto p = std::make_unique<LikePattern>();
    p->hasEscape = hasEscape;
    p->escape = escape;
    std::vector<char32_t> raw(n);
    raw.resize(decodeUtf8<false>(s, n, raw.data()));
    p->items.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char32_t c = raw[i];
        if (hasEscape && c == escape) {
            if (++i == raw.size()) {
                p->never = true;
                break;
            }
            p->items.push_back(fold(raw[i]));
        } else if (c == '%') {
            if (p->items.empty() || p->items.back() != kAnyRun)
                p->items.push_back(kAnyRun);
        } else if (c == '_') {
            p->items.push_back(kAnyOne);
        } else {
            p->items.push_back(fold(c));
        }
    }
    return p;
}

// Text decoded into folded code points.
struct DecodedText {
    const char32_t *t;
    size_t n;
    bool at(size_t i, char32_t *c) const
    {
        *c = t[i];
        return true;
    }
    size_t next(size_t from, char32_t want) const { return size_t(std::find(t + from, t + n, want) - t); }
};

// Text read straight from its UTF-8 bytes while they are plain ASCII (stored
// messages are 7-bit RTF), folded byte by byte; at() fails at the first byte
// that is not ASCII, since characters of several bytes and their folding need
// the decoded form.
struct AsciiText {
    const unsigned char *s;
    size_t n;
    bool at(size_t i, char32_t *c) const
    {
        const unsigned char b = s[i];
        *c = char32_t(b + (unsigned(b - 'A') < 26u ? 32 : 0));
        return !(b & 0x80);
    }
    // The first position from `from` whose byte folds to `want` or is not
    // ASCII; eight bytes at a time, since a search skips through whole messages.
    size_t next(size_t from, char32_t want) const
    {
        // A character that is not ASCII can only start at a byte that is not.
        const bool ascii = want < 0x80;
        // A folded byte equals a lower-case letter when the byte with bit 5 set does.
        const bool letter = want >= 'a' && want <= 'z';
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const std::uint64_t caseBits = letter ? 0x2020202020202020u : 0;
        const std::uint64_t wanted = ascii ? ones * want : 0;
        size_t i = from;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            const std::uint64_t v = (w | caseBits) ^ wanted;
            if ((w & highs) || (ascii && ((v - ones) & ~v & highs)))
                break;
        }
        for (; i < n; ++i) {
            const unsigned char x = s[i];
            if ((x & 0x80) || (ascii && (letter ? char32_t(x | 0x20) : char32_t(x)) == want))
                break;
        }
        return i;
    }
};

enum class Match { No, Yes, Undecided };

// Greedy matching with one point to return to: after each %, the rest of the
// pattern is tried at successive text positions. Linear for the usual %word%.
// Undecided when the text could not be read at some position.
template <typename Text> Match matches(const LikePattern &pattern, const Text &text)
{
    if (pattern.never)
        return Match::No;
    const char32_t *p = pattern.items.data();
    const size_t pn = pattern.items.size();
    const size_t tn = text.n;
    size_t pi = 0, ti = 0;
    size_t starP = size_t(-1), starT = 0;
    while (ti < tn) {
        char32_t c;
        if (!text.at(ti, &c))
            return Match::Undecided;
        if (pi < pn && (p[pi] == kAnyOne || p[pi] == c)) {
            ++pi;
            ++ti;
        } else if (pi < pn && p[pi] == kAnyRun) {
            if (pi + 1 == pn) // a trailing % takes whatever follows
                return Match::Yes;
            starP = pi++;
            starT = ti;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            ++starT;
            if (p[pi] != kAnyOne) // skip straight to the next candidate
                starT = text.next(starT, p[pi]);
            ti = starT;
        } else {
            return Match::No;
        }
    }
    while (pi < pn && p[pi] == kAnyRun)
        ++pi;
    return pi == pn ? Match::Yes : Match::No;
}

void deletePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

// like(pattern, text [, escape]): SQLite calls "a LIKE b" as like(b, a).
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const unsigned char *patternText = sqlite3_value_text(argv[0]);
    const size_t patternBytes = size_t(sqlite3_value_bytes(argv[0]));
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const size_t textBytes = size_t(sqlite3_value_bytes(argv[1]));
    if (!patternText || !text)
        return; // NULL
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const size_t eBytes = size_t(sqlite3_value_bytes(argv[2]));
        char32_t decoded[4];
        if (eBytes == 0 || eBytes > 4 || decodeUtf8<false>(e, eBytes, decoded) != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
        escape = decoded[0];
    }

    // The pattern is compiled once per statement as long as it stays the same.
    std::unique_ptr<LikePattern> fresh;
    const auto *pattern = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern || pattern->hasEscape != hasEscape || pattern->escape != escape) {
        fresh = compilePattern(patternText, patternBytes, hasEscape, escape);
        pattern = fresh.get();
    }

    Match hit = matches(*pattern, AsciiText{text, textBytes});
    if (hit == Match::Undecided) {
        // One buffer per thread for the folded text; searches run over many rows.
        thread_local std::unique_ptr<char32_t[]> buffer;
        thread_local size_t capacity = 0;
        std::unique_ptr<char32_t[]> large;
        char32_t *folded;
        if (textBytes > (size_t(1) << 20)) {
            large.reset(new char32_t[textBytes]);
            folded = large.get();
        } else {
            if (capacity < textBytes || !buffer) {
                capacity = std::max(textBytes, size_t(4096));
                buffer.reset(new char32_t[capacity]);
            }
            folded = buffer.get();
        }
        hit = matches(*pattern, DecodedText{folded, decodeUtf8<true>(text, textBytes, folded)});
    }
    sqlite3_result_int(ctx, hit == Match::Yes ? 1 : 0);

    if (fresh) // after use: SQLite may free it at once
        sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);
}

} // namespace

namespace JetSql
{

QString toSqlite(const QString &statement)
{
    return Translator(statement).run();
}

void registerFunctions(sqlite3 *db)
{
    if (!db)
        return;
    int flags = SQLITE_UTF8;
#ifdef SQLITE_DETERMINISTIC
    flags |= SQLITE_DETERMINISTIC;
#endif
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace JetSql
