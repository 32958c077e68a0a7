/*
 * Turns a Jet statement into SQLite's dialect by attaching edits to its tokens, so that text
 * nobody edits, blanks and comments included, comes out as it went in. The constructor splits the
 * text and indexes parentheses and clause ends. run then goes over all expressions to settle which
 * operators join text, rewrites each statement (column types, keys, TOP, DELETE *), and writes the
 * tokens out with their edits. Both passes put text around the same tokens, so their order
 * matters. Constructs the code does not recognise are left for SQLite to judge.
 */
#include "jetsql.h"
#include "jetsqltokenizer.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <vector>

using namespace JetSql::detail;

namespace
{

// ---------------------------------------------------------------------------
// Column types

enum class TypeClass {
    // The values index kDeclaredTypes, so a new class needs its declaration at the same place
    // there.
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

// Names are in capitals because mapType compares them exactly with the upper-cased word from the
// statement.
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
// This catches a missing or extra entry as long as Guid stays last; it cannot notice two entries
// in the wrong order.
static_assert(std::size(kDeclaredTypes) == size_t(TypeClass::Guid) + 1);

// ---------------------------------------------------------------------------
// The rewriter. Positions named k are indices into m_sig, the tokens that are
// neither blanks nor comments.

struct Expr {
    // Both ends are positions and both are included. A parenthesised term spans its parentheses
    // and keeps topOp at -1, so it is not wrapped a second time.
    int first = -1;
    int last = -1;
    int topOp = -1;      // the operator at the root; -1 for a single term
    bool join = false;   // the root operator joins text
    bool isText = false; // known to give text: a literal or a join
};

// Deeper nesting is left as it is: SQLite's parser gives up at about 100.
constexpr int kMaxDepth = 128;

// Holds the state of one translation. The token list keeps its length after construction, so raw
// indices and positions stay valid while edits are added and tokens are marked as removed. Call
// run once: a second call would insert the same parentheses and LIMITs again.
class Translator
{
public:
    explicit Translator(const QString &sql) : m_sql(sql), m_tok(tokenize(sql, m_edits)) { index(); }

    QString run()
    {
        // Expressions come first, so that a LIMIT lands behind a parenthesis added at the same
        // token: SELECT TOP 3 a FROM t ORDER BY b & c+d ends in b || (c+d) LIMIT 3. In the other
        // order the LIMIT would stand inside the parenthesis.
        processRegion(0, count(), 0);
        int begin = 0;
        for (int k = 0; k <= count(); ++k) {
            // The step at k == count() closes a last statement that has no semicolon. A semicolon
            // inside parentheses does not split.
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
            // Only the token's own text is dropped by removal; what was inserted before and after
            // it is still written.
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
            // Recorded before a '(' is pushed and before a ')' is popped: the opening one counts
            // as outside, its closing one as inside. After a '(' that is never closed nothing is
            // top level any more.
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
        // Going left, a matched ')' starts an inner level and saves the end of the outer one,
        // which its '(' restores. In SELECT a FROM (SELECT b FROM c) d the positions 4 to 8 get 8,
        // the ')', and all others get 10, the count.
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
        // A token that already has an edit from the tokenizer, such as "text" or a date, keeps it,
        // so insertions go around its replacement text.
        Token &t = m_tok[m_sig[k]];
        if (t.edit < 0) {
            t.edit = int(m_edits.size());
            m_edits.emplace_back();
        }
        return m_edits[t.edit];
    }
    // Does not check k, which must lie in 0..count()-1. The tests is and isOp do check, so they
    // may be used to look past either end.
    Kind kind(int k) const { return m_tok[m_sig[k]].kind; }
    QStringView text(int k) const
    {
        // This is the source spelling even where an edit replaces it: an & still reads as & here,
        // which combine relies on to tell it from a written ||.
        const Token &t = m_tok[m_sig[k]];
        return QStringView(m_sql).mid(t.pos, t.len);
    }
    bool is(int k, const char *word) const
    {
        // Only bare words match, so a column written [Top] or "Select" is never taken for a
        // keyword.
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
        // A number token may also hold a point, an exponent or trailing letters; 1.5, 1e3 and
        // 12abc all fail this test.
        return std::all_of(t.begin(), t.end(), [](QChar c) { return isDigit(c.unicode()); });
    }
    // The ')' that closes the '(' at k, or end when it is missing before end.
    int closing(int k, int end) const
    {
        // Either result serves as an exclusive end for the contents, so callers can walk them
        // without asking whether the ')' was there.
        const int m = m_match[k];
        return m >= 0 && m < end ? m : end;
    }

    // Takes indices into m_tok, not positions, and includes both ends; blanks and comments between
    // them go too.
    void removeRaw(int fromRaw, int toRaw)
    {
        for (int i = fromRaw; i <= toRaw && i < int(m_tok.size()); ++i)
            m_tok[i].removed = true;
    }
    // Removes the tokens k1..k2 and the blanks that follow them.
    void removeWithTrailingSpace(int k1, int k2)
    {
        // The range reaches up to the next significant token, so a comment in between is removed
        // as well. After the last one it runs to the end of the text.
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
        // Text already inserted before or after the token is kept; only its own spelling changes.
        Edit &e = edit(k);
        e.replaced = true;
        e.out = text;
    }

    // --- Expressions: + and & that join text -----------------------------

    static bool isStopWord(QStringView w)
    {
        // These words cannot be operands. If SELECT could, SELECT -x & y would parse as SELECT
        // minus x and come out as (SELECT -x) || y. MOD is here because precedence reads it as an
        // operator. LEFT and RIGHT are not, so LEFT(a, 2) is parsed as a function call.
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
    // The same signs are also binary. Position decides: parseTerm asks before an operand,
    // parseExpr looks for an operator after a complete one.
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
        // Comparisons, AND, OR and the like give -1 and so end an expression. In a = 'x' + b the
        // walk parses a, steps over the = and then parses 'x' + b on its own.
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
        // Only parentheses add depth. Recursion through operators is bounded by itself, as each
        // nested parseExpr asks for a higher precedence.
        if (depth > kMaxDepth)
            return false;
        bool single = false;
        int k = begin;
        while (k < end) {
            if (startsTerm(k)) {
                const Expr e = parseExpr(k, end, 1, depth);
                // The expression must fill the whole region: ('a' & b) counts as text for an
                // operator outside, ('a', b) does not.
                single = k == begin && e.last == end - 1 && e.isText;
                // An expression covers at least the token it starts at, even for a sign without an
                // operand, so the walk moves forward.
                k = e.last + 1;
            } else {
                ++k;
            }
        }
        return single;
    }

    // Climbs by precedence: takes operators at least as strong as minPrecedence and leaves weaker
    // ones to the caller. In 1 + 2 & 'x' the sum is complete before the & is seen, which gives (1
    // + 2) || 'x'. An operator without a term behind it ends the expression, and processRegion
    // steps over it.
    Expr parseExpr(int k, int end, int minPrecedence, int depth)
    {
        Expr lhs = parseTerm(k, end, depth);
        while (lhs.last + 1 < end) {
            const int op = lhs.last + 1;
            const int prec = precedence(op);
            if (prec < minPrecedence || op + 1 >= end || !startsTerm(op + 1))
                break;
            // Asking for one more than prec groups equal operators from the left, so in 'a' + b +
            // c the first join already makes the left side text for the second +.
            const Expr rhs = parseExpr(op + 1, end, prec + 1, depth);
            lhs = combine(lhs, op, rhs);
        }
        return lhs;
    }

    // Reads any signs and the operand behind them. When no operand follows, the signs alone form
    // the term.
    Expr parseTerm(int k, int end, int depth)
    {
        const int first = k;
        while (k < end && isUnary(k))
            ++k;
        if (k >= end || !startsPrimary(k))
            return Expr{first, k - 1};
        Expr e = parsePrimary(k, end, depth);
        // A sign makes a number of its operand, so the text mark is dropped: -'5' + 1 stays an
        // addition.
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
            // Without a closing parenthesis the term takes everything up to end, so the tokens
            // already walked are not parsed again.
            e.last = close < end ? close : end - 1;
            break;
        }
        case Kind::Word:
            if (k + 1 < end && kind(k + 1) == Kind::LParen) { // a function call
                const int close = closing(k + 1, end);
                // The arguments are walked for joins of their own, but the type of the result is
                // unknown. Left(a, 1) + b therefore keeps its +.
                processRegion(k + 2, close, depth + 1);
                e.last = close < end ? close : end - 1;
                break;
            }
            [[fallthrough]];
        case Kind::Bracket:
            // Takes a qualified name such as t.[Unit Price] or t.* as one term; otherwise the star
            // would be read as a multiplication.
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

    // Decides what one operator means once both sides are parsed. A + joins only when a side is
    // known to be text; between two plain columns it stays arithmetic. In b + c + 'a' the first +
    // is kept and the second joins, which gives (b + c) || 'a'.
    Expr combine(const Expr &lhs, int op, const Expr &rhs)
    {
        const QStringView o = text(op);
        const bool join = o == u"&" || o == u"||" || (o == u"+" && (lhs.isText || rhs.isText));
        // A || in the source already has SQLite's meaning, so it and its operands are left alone.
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

    // Prepending and appending keep a later, wider pair outside an earlier one at the same token.
    // The two edits are fetched one after the other because making the second can move the first.
    void wrap(const Expr &e)
    {
        edit(e.first).before.prepend(u'(');
        edit(e.last).after.append(u')');
    }

    // --- Statements ------------------------------------------------------

    void rewriteStatement(int begin, int end)
    {
        // The statement may be parenthesised, so its first keyword is looked for behind the
        // opening parentheses. An empty one, as between two semicolons, ends here.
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
        // Visits each SELECT at whatever depth, so subqueries and the SELECT of an INSERT get
        // their own LIMIT.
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
        // Without a whole number behind it, TOP may be a column name, so the SELECT stays as it
        // is; so does TOP n PERCENT.
        if (t + 1 >= end || !is(t, "TOP") || !isInteger(t + 1) || is(t + 2, "PERCENT"))
            return;
        // For a subquery this is its closing parenthesis, which keeps the LIMIT inside it.
        const int stop = std::min(t + 2 < count() ? m_levelEnd[t + 2] : count(), end);
        bool compound = is(stop, "UNION") || is(stop, "INTERSECT") || is(stop, "EXCEPT");
        // Looks behind this SELECT, past the ALL of UNION ALL, since the last member has no UNION
        // after it but belongs to a compound all the same.
        const int prev = select > begin && is(select - 1, "ALL") ? select - 2 : select - 1;
        if (prev >= begin && (is(prev, "UNION") || is(prev, "INTERSECT") || is(prev, "EXCEPT")))
            compound = true;

        const QString n = text(t + 1).toString();
        removeWithTrailingSpace(t, t + 1);
        // The LIMIT goes right behind the last significant token. At the end of the text, a
        // trailing -- comment would swallow it.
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
        // The star must be followed by FROM, and only a table name of one part is recognised
        // before it; other forms stay untouched.
        if (isOp(k, "*") && is(k + 1, "FROM")) {
            removeWithTrailingSpace(k, k);
        } else if (k + 3 < end && (kind(k) == Kind::Word || kind(k) == Kind::Bracket) &&
                   kind(k + 1) == Kind::Dot && isOp(k + 2, "*") && is(k + 3, "FROM")) {
            removeWithTrailingSpace(k, k + 2);
        }
    }

    bool startsTableConstraint(int k) const
    {
        // Tells a constraint from a column definition by its first word. A column named [Primary]
        // is a bracket token and still counts as a column.
        return is(k, "CONSTRAINT") || is(k, "PRIMARY") || is(k, "UNIQUE") || is(k, "FOREIGN") ||
               is(k, "CHECK");
    }

    // A name without its [brackets] or `backquotes`, for comparing names.
    QString plainName(int k) const
    {
        // Lets [ID] and ID compare equal. Other tokens, and a bracket that is never closed, come
        // back as written.
        const QStringView t = text(k);
        if (kind(k) == Kind::Bracket && m_tok[m_sig[k]].terminated && t.size() >= 2)
            return t.mid(1, t.size() - 2).toString();
        return t.toString();
    }

    struct TypeSpan {
        // When no type was recognised this is the position where one was expected, and nothing has
        // been edited.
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
        // Types of several words are reduced to one name that the table knows. The test is looks
        // beyond end, so last is checked against it afterwards.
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
        // Numbers stand at even distances from last and commas at odd ones: for DECIMAL(10,2) the
        // distances 2, 3 and 4 hold 10, the comma and 2.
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
        // Types that take no length lose a plain list: LONG(4) becomes INTEGER. A list that is not
        // plain stays behind the new name.
        bool consumeArgs = hasArgs && plainArgs;
        switch (type->cls) {
        case TypeClass::Text:
        case TypeClass::Binary:
            // TEXT becomes VARCHAR(255) and TEXT(50) becomes VARCHAR(50).
            if (!hasArgs)
                declared += QStringLiteral("(255)");
            else if (plainArgs && args.size() == 1)
                declared += u'(' + args[0] + u')';
            else
                consumeArgs = false;
            break;
        case TypeClass::Decimal:
            // DECIMAL(10) becomes DECIMAL(10,0).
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
        // The first token carries the whole declaration, and the other words of the type go with
        // the blanks between them. Arguments that were not consumed lie after the returned end.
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

    // Maps the column types first and then settles the keys, because a key may be declared before
    // the counter column that decides its fate.
    void createTable(int k, int end)
    {
        int open = k;
        while (open < end && kind(open) != Kind::LParen)
            ++open;
        if (open >= end)
            return;
        const int close = closing(open, end);

        struct Element {
            // end is exclusive: it is the position of the comma or of the closing parenthesis
            // behind the element.
            int begin, end;
            int typeEnd = -1; // -1 for a table constraint
        };
        std::vector<Element> elements;
        int start = open + 1;
        for (int j = open + 1; j < close; ++j) {
            if (kind(j) == Kind::LParen) {
                // Jumps over nested parentheses, so the comma in DECIMAL(10,2) does not split a
                // column.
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
        // Without a counter no declaration brings a primary key of its own, so the keys can stay
        // as written.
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
                        // The counter's new type already says PRIMARY KEY, so the written one goes
                        // with its constraint name and sort order: ID COUNTER CONSTRAINT pk
                        // PRIMARY KEY becomes ID INTEGER PRIMARY KEY AUTOINCREMENT.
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
            // Skips the word CONSTRAINT and the name after it to reach the kind of constraint.
            const int pk = is(el.begin, "CONSTRAINT") ? el.begin + 2 : el.begin;
            if (pk + 2 >= el.end || !is(pk, "PRIMARY") || !is(pk + 1, "KEY") || kind(pk + 2) != Kind::LParen)
                continue;
            // True when the list holds one name, the counter's: with the '(' at pk + 2, the ')'
            // must be at pk + 4 and end the element.
            const bool onCounterAlone = pk + 4 == el.end - 1 && kind(pk + 4) == Kind::RParen &&
                                        plainName(pk + 3).compare(counterName, Qt::CaseInsensitive) == 0;
            if (onCounterAlone && elements.size() > 1) {
                if (i > 0) // with the comma before it
                    removeRaw(m_sig[el.begin - 1], m_sig[el.end - 1]);
                else // with the comma and blanks after it
                    removeRaw(m_sig[el.begin], m_sig[el.end + 1] - 1);
            } else if (!onCounterAlone) {
                // PRIMARY KEY (ID, Line) becomes UNIQUE (ID, Line), and a constraint name before
                // it is kept.
                replace(pk, QStringLiteral("UNIQUE"));
                removeWithLeadingSpace(pk + 1, pk + 1);
            }
        }
    }

    // Handles ADD and ALTER of a column; other actions, and ADD with a constraint, pass through.
    // ALTER TABLE t ADD c TEXT becomes ALTER TABLE t ADD COLUMN c VARCHAR(255).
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
        // column is now at the column's name, and a type is mapped only when something follows it.
        if (column + 1 < end) {
            const TypeSpan type = mapType(column + 1, end);
            dropCompression(type.end, end);
        }
    }

    // A reference, not a copy: the caller's string must live as long as the translator.
    const QString &m_sql;
    std::vector<Edit> m_edits; // before m_tok: the tokenizer fills both
    std::vector<Token> m_tok;
    // Leads from a position to the index in m_tok, in rising order; the three lists below have one
    // entry for each position.
    std::vector<int> m_sig;
    std::vector<int> m_match;     // per position: the matching parenthesis or -1
    std::vector<bool> m_topLevel; // per position: outside all parentheses
    std::vector<int> m_levelEnd;  // per position: where its level's clauses end
};

} // namespace

namespace JetSql
{

QString toSqlite(const QString &statement)
{
    // The temporary translator is gone when this line ends, well before the statement it refers
    // to.
    return Translator(statement).run();
}

} // namespace JetSql
