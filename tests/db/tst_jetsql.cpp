// Jet SQL on SQLite: the translation of statements, checked as text where the
// exact form matters and on a real database file where the effect matters, and
// the case-blind LIKE.

#include "jetsql.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <sqlite3.h>

namespace
{

// Rows read before a failing step stay in rows, so a non-empty rows does not prove success; error
// has to be looked at as well.
struct Result {
    QString error; // empty on success
    // Values are in column order: qlonglong, double or QString, and an invalid QVariant for SQL
    // NULL.
    QList<QVariantList> rows;
};

// A database file with the Jet functions, spoken to in Jet SQL.
class Database
{
public:
    // The result of the open call is not kept; isOpen() asks the handle for it. SQLite functions
    // belong to one connection, so they are registered here, before the first statement can need
    // them.
    explicit Database(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        JetSql::registerFunctions(m_db);
    }
    // sqlite3_close() refuses to close while a statement is still alive, so native() has to
    // finalize what it prepares. A null handle is accepted and ignored.
    ~Database() { sqlite3_close(m_db); }
    // Meaningful right after construction. The error code belongs to the connection, so a
    // statement that fails later would turn this false too.
    bool isOpen() const { return m_db && sqlite3_errcode(m_db) == SQLITE_OK; }
    // The object owns the raw handle; a copy would close it a second time.
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // toSqlite() returns nothing but text, so a statement that cannot be translated shows up here
    // as text that SQLite refuses, with the reason in Result::error.
    Result jet(const QString &statement) { return native(JetSql::toSqlite(statement)); }

    Result native(const QString &sql)
    {
        Result result;
        // Kept in a variable because both the bytes and their count are passed on, and the bytes
        // must outlive the prepare call. The count is in bytes: "ü" counts two.
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // Syntax errors and unknown tables or columns end here. SQLite sets stmt to null on
        // failure, so this early return leaves nothing to finalize.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return result;
        }
        int rc;
        // An INSERT or CREATE yields no row and leaves the loop at the first step. Success and
        // failure both end the loop, so rc is examined afterwards.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The switch goes by the type of the stored value, not by the declared type of the
                // column. A date in a DATETIME column is stored as text such as 2020-01-02 and
                // therefore comes back as a QString.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                // Text and blobs both land here. Passing the byte count keeps a zero byte inside
                // the value from cutting it short.
                default:
                    row << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                          sqlite3_column_bytes(stmt, c)));
                }
            }
            result.rows << row;
        }
        // Violated constraints are reported while stepping, not while preparing; the duplicate id
        // in counterTableAutoIncrements() is such a case. The message is copied before another
        // call on the connection can replace it.
        if (rc != SQLITE_DONE)
            result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return result;
    }

    // The single value of a query that must succeed; otherwise a marker that
    // equals no expected value, with the reason in the log.
    QVariant value(const QString &jetStatement)
    {
        const Result r = jet(jetStatement);
        // No row, two rows or two columns count as failure just like an SQL error, so a query that
        // is too wide or too loose cannot pass by its first value.
        if (!r.error.isEmpty() || r.rows.size() != 1 || r.rows[0].size() != 1) {
            qWarning("%s -> %s (%d rows)", qPrintable(JetSql::toSqlite(jetStatement)), qPrintable(r.error),
                     int(r.rows.size()));
            // A null variant would not do as the marker, because null is a legal expectation: NULL
            // LIKE 'a' must yield it.
            return QVariant(QStringLiteral("<no single value>"));
        }
        return r.rows[0][0];
    }

private:
    // Owned. SQLite normally hands out a handle even when opening fails, and that one needs
    // closing too.
    sqlite3 *m_db = nullptr;
};

// A macro and not a function, because QVERIFY2 returns from the function it is written in; inside
// a helper it would leave the helper and let the test run on. The do/while makes it a single
// statement, so it can be the body of a for without braces. The statement argument is expanded
// twice and must have no side effects.
#define JET_OK(db, statement)                                                                                \
    do {                                                                                                     \
        const Result r_ = (db).jet(statement);                                                               \
        QVERIFY2(r_.error.isEmpty(),                                                                         \
                 qPrintable(JetSql::toSqlite(statement) + QStringLiteral(" -> ") + r_.error));               \
    } while (false)

// Jet writes a " inside "..." twice.
QString jetQuoted(const QString &value)
{
    // Copied because replace() edits in place. The text ab"c becomes "ab""c" here, and the
    // translation then turns it into 'ab"c'.
    QString inner = value;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

// Qt Test runs the private slots as tests, calling a slot ending in _data first to fill the table
// for its namesake. init() and cleanup() surround every data row, so each row starts on an empty
// database and the tests can all create a table t without colliding.
class TestJetSql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void translate_data();
    void translate();
    void columnTypes_data();
    void columnTypes();
    void malformedInputIsRejected_data();
    void malformedInputIsRejected();

    void counterTableAutoIncrements();
    void doubleQuotedTextIsAlwaysALiteral();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void selectTop();
    void textJoin();
    void dateLiterals_data();
    void dateLiterals();
    void deleteStar();
    void alterTableAddsColumn();

    void like_data();
    void like();
    void likeWithPatternPerRow();
    void likeRejectsLongEscape();

private:
    // Both are rebuilt for every run. The database file lies inside the directory, so the
    // directory has to outlive the connection.
    QTemporaryDir *m_dir = nullptr;
    Database *m_db = nullptr;
};

void TestJetSql::init()
{
    m_dir = new QTemporaryDir;
    // A failed check returns from init() at once, leaving m_db null, which cleanup() can delete
    // without effect.
    QVERIFY(m_dir->isValid());
    m_db = new Database(m_dir->filePath(QStringLiteral("jet.db")));
    QVERIFY(m_db->isOpen());
}

void TestJetSql::cleanup()
{
    // The connection goes first: the directory's destructor removes the file, and Windows does not
    // delete a file that is still open. Clearing the pointers keeps a later init() that stops
    // halfway from leaving cleanup() an already deleted object.
    delete m_db;
    m_db = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// The complete text is compared, so blanks are part of the expectation: a rewritten token changes
// and the spacing around it stays, as in e0+' ' + e1 becoming e0||' ' || e1.
void TestJetSql::translate_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");

    // Decoded as UTF-8 because some rows contain letters such as ß.
    auto row = [](const char *name, const char *jet, const char *sqlite) {
        QTest::newRow(name) << QString::fromUtf8(jet) << QString::fromUtf8(sqlite);
    };

    // Literals
    row("double quoted", R"(INSERT INTO t (gruppe) VALUES("gruppe"))",
        "INSERT INTO t (gruppe) VALUES('gruppe')");
    // Three quoting cases at once: a doubled " shrinks to one, an apostrophe that needed no escape
    // in double quotes gets doubled, and a literal already in single quotes stays as it is.
    row("doubled quotes", R"(SELECT "ab""c", "it's", 'x''y' FROM t)",
        R"(SELECT 'ab"c', 'it''s', 'x''y' FROM t)");
    // Here "" is an opening and a closing quote, not an escaped quote inside a literal.
    row("empty literals", R"(SELECT "", '' FROM t)", "SELECT '', '' FROM t");

    // TOP
    row("top", "SELECT TOP 2 * FROM t ORDER BY id", "SELECT * FROM t ORDER BY id LIMIT 2");
    // LIMIT goes before the semicolon; behind it, it would start a new statement. Keywords are
    // recognized in either case.
    row("top distinct, semicolon", "select distinct top 10 a from t;", "select distinct a from t LIMIT 10;");
    // The limit has to land before the parenthesis that closes its own sub-select. The one closing
    // (1, 2) comes earlier and must not be taken for it.
    row("top in sub-select",
        "SELECT a FROM t WHERE id IN (SELECT TOP 1 id FROM u WHERE n IN (1, 2) ORDER BY id DESC) ORDER BY a",
        "SELECT a FROM t WHERE id IN (SELECT id FROM u WHERE n IN (1, 2) ORDER BY id DESC LIMIT 1) ORDER BY "
        "a");
    // The opposite case: the TOP is outside, so the limit must pass over both closing parentheses
    // and come last.
    row("top over nested parentheses", "SELECT TOP 5 a FROM t WHERE (b = 1 OR c IN (SELECT d FROM u))",
        "SELECT a FROM t WHERE (b = 1 OR c IN (SELECT d FROM u)) LIMIT 5");
    // Placed after the comment's start, the LIMIT would be part of the comment. The TOP 4 inside
    // it is no keyword.
    row("top before comment", "SELECT TOP 3 a FROM t -- TOP 4\n", "SELECT a FROM t LIMIT 3 -- TOP 4\n");
    // SQLite accepts LIMIT only at the end of a whole UNION, where it would cut the combined
    // result. Wrapping the branch in a sub-select keeps the limit to that branch.
    row("top in union", "SELECT TOP 1 a FROM t UNION SELECT b FROM u",
        "SELECT * FROM (SELECT a FROM t LIMIT 1) UNION SELECT b FROM u");
    // Left as it stands, so that SQLite reports an error instead of returning 10 rows;
    // malformedInputIsRejected() checks that refusal.
    row("top percent untouched", "SELECT TOP 10 PERCENT a FROM t", "SELECT TOP 10 PERCENT a FROM t");
    // The semicolon ends the reach of a TOP, so the two limits do not mix.
    row("two statements", "SELECT TOP 1 a FROM t; SELECT TOP 2 b FROM u",
        "SELECT a FROM t LIMIT 1; SELECT b FROM u LIMIT 2");

    // DELETE
    row("delete star", "DELETE * FROM t WHERE id = 1", "DELETE FROM t WHERE id = 1");
    row("delete table star", "delete t.* from t", "delete from t");
    row("delete bracket star", "DELETE [t].* FROM [t]", "DELETE FROM [t]");
    // A star after FROM is a multiplication and has to survive.
    row("delete plain", "DELETE FROM t WHERE a * 2 = 4", "DELETE FROM t WHERE a * 2 = 4");

    // Dates
    row("dates", "SELECT * FROM t WHERE d >= #1/2/2020# AND d < #2020-12-31 8:05#",
        "SELECT * FROM t WHERE d >= '2020-01-02' AND d < '2020-12-31 08:05:00'");

    // Joining text
    row("plus next to literal", "SELECT e0+' ' + e1 as x FROM t", "SELECT e0||' ' || e1 as x FROM t");
    row("plus after double quoted", R"(SELECT "Herr " + name FROM t)", "SELECT 'Herr ' || name FROM t");
    // Without text in the chain, + remains an addition. The translation sees names, not column
    // types, so a + b stays arithmetic whatever the columns hold.
    row("plus arithmetic", "SELECT a + b, a+1, -a + 2 FROM t", "SELECT a + b, a+1, -a + 2 FROM t");
    // Unlike +, an & joins text without needing a literal in the chain.
    row("ampersand", "SELECT a & b&c FROM t", "SELECT a || b||c FROM t");
    // SQLite binds || tighter than *, so without the parentheses this would be (' ' || a) * b.
    row("literal plus product", "SELECT ' ' + a * b FROM t", "SELECT ' ' || (a * b) FROM t");
    // This + has no text operand: it adds first, and the sum is then joined. The parentheses keep
    // that order under SQLite's precedence.
    row("sum ampersand literal", R"(SELECT a + 1 & "x" FROM t)", "SELECT (a + 1) || 'x' FROM t");
    row("literal ampersand difference", R"(SELECT "Nr. " & a - 1 FROM t)", "SELECT 'Nr. ' || (a - 1) FROM t");
    // The last + has no literal beside it, but what stands to its left is already text, so it
    // becomes a join as well.
    row("chain over names and calls", "SELECT t.a + ', ' + [t].[b] + LEFT(c, 1) FROM t",
        "SELECT t.a || ', ' || [t].[b] || LEFT(c, 1) FROM t");
    // A group containing a join counts as text, which decides the + outside it.
    row("text in parentheses", "SELECT (a + ' ') + b FROM t", "SELECT (a || ' ') || b FROM t");
    // AND ends the chain, so the literals before it do not turn -1 + 2 into a join.
    row("like pattern", "SELECT a FROM t WHERE n LIKE '%' + x + '%' AND m = -1 + 2",
        "SELECT a FROM t WHERE n LIKE '%' || x || '%' AND m = -1 + 2");
    row("update", "UPDATE t SET a = b + ' ' WHERE c = 1", "UPDATE t SET a = b || ' ' WHERE c = 1");
    // The reverse of the group above: text inside a call's parentheses must not affect the + in
    // the next column.
    row("join inside call", "SELECT UPPER(a + 'x'), b + 1 FROM t", "SELECT UPPER(a || 'x'), b + 1 FROM t");

    // Data definition
    row("counter with table key",
        "CREATE TABLE schubkasten ([id] AUTOINCREMENT , [gruppe] text, CONSTRAINT [Index1] PRIMARY KEY "
        "([id]));",
        "CREATE TABLE schubkasten ([id] INTEGER PRIMARY KEY AUTOINCREMENT , [gruppe] VARCHAR(255));");
    // The first word of a definition is the column's name even if it is also a type, so text TEXT
    // (20) becomes text VARCHAR(20). The counter's start and step are dropped, as is WITH
    // COMPRESSION. SQLite allows AUTOINCREMENT only directly on an INTEGER PRIMARY KEY column.
    row("counter with column key, columns named like types",
        "CREATE TABLE t (id COUNTER(1, 1) PRIMARY KEY, text TEXT (20) WITH COMPRESSION NOT NULL, date DATE)",
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, text VARCHAR(20) NOT NULL, date DATETIME)");
    // The constraint precedes the column it names, so the result cannot be produced by looking
    // back at columns already seen. Its comma has to go with it.
    row("key first", "CREATE TABLE t (CONSTRAINT pk PRIMARY KEY (id), id COUNTER, n LONG)",
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER)");
    // A table can have one primary key and the counter needs it, so the composite key becomes
    // UNIQUE, which still refuses duplicate pairs.
    row("counter beside composite key", "CREATE TABLE t (id COUNTER, a LONG, b LONG, PRIMARY KEY (a, b))",
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b INTEGER, UNIQUE (a, b))");
    // With no counter claiming the primary key, the constraint stays and keeps its name.
    row("composite key without counter", "CREATE TABLE t (a LONG, b TEXT, CONSTRAINT pk PRIMARY KEY (a, b))",
        "CREATE TABLE t (a INTEGER, b VARCHAR(255), CONSTRAINT pk PRIMARY KEY (a, b))");
    row("alter add column", "ALTER TABLE t ADD COLUMN x MEMO", "ALTER TABLE t ADD COLUMN x LONGTEXT");
    row("alter add without COLUMN", "ALTER TABLE t ADD x TEXT(50)", "ALTER TABLE t ADD COLUMN x VARCHAR(50)");
    // ADD is followed by a constraint here, not by a column, so the word COLUMN must not be
    // inserted.
    row("alter add constraint", "ALTER TABLE t ADD CONSTRAINT u UNIQUE (x)",
        "ALTER TABLE t ADD CONSTRAINT u UNIQUE (x)");
    row("alter column", "ALTER TABLE t ALTER COLUMN x SHORT", "ALTER TABLE t ALTER COLUMN x SMALLINT");
    // Type words are translated in column definitions only; in a query they are ordinary names.
    row("type words elsewhere", "SELECT text, date, memo FROM t WHERE long = 1 AND counter = 'TEXT'",
        "SELECT text, date, memo FROM t WHERE long = 1 AND counter = 'TEXT'");
    row("index", "CREATE UNIQUE INDEX ix ON t (text, date)", "CREATE UNIQUE INDEX ix ON t (text, date)");

    // What the tokenizer must leave alone
    row("specials inside literal", R"(SELECT 'x -- [y] #1/1/2000# TOP 5 "z' + v FROM t)",
        R"(SELECT 'x -- [y] #1/1/2000# TOP 5 "z' || v FROM t)");
    // The apostrophe is doubled because the delimiter changes; the comment, operator and date
    // marks are plain characters inside the literal.
    row("specials inside double quoted", R"(SELECT "it's -- [no] /* comment */ & + #1/1/2000#" FROM t)",
        "SELECT 'it''s -- [no] /* comment */ & + #1/1/2000#' FROM t");
    // Keywords count as whole words only: topic, tops and deleted_at merely begin like one.
    row("keywords inside names", "SELECT topic, [top 5], deleted_at, selection FROM tops",
        "SELECT topic, [top 5], deleted_at, selection FROM tops");
    // A bracketed name is one token, so neither its + nor its quotes make the expression text.
    row("brackets", R"(SELECT [a+b] + 1, [x "y" 'z'] FROM [my table])",
        R"(SELECT [a+b] + 1, [x "y" 'z'] FROM [my table])");
    row("backquotes", "SELECT `a``b` + 1 FROM t", "SELECT `a``b` + 1 FROM t");
    // Quotes inside comments open no literal; if they did, the rest of the statement would be
    // swallowed.
    row("comments", "SELECT a /* it's \"x\" & TOP 1 */ FROM t -- don't \"y\"\n",
        "SELECT a /* it's \"x\" & TOP 1 */ FROM t -- don't \"y\"\n");
    row("numbers", "SELECT 1e5+2, .5, 0x1F FROM t", "SELECT 1e5+2, .5, 0x1F FROM t");
    // ß must count as part of a word, so that the whole name remains one operand.
    row("umlaut names", "SELECT Straße + ' ' + Ort FROM Adressen",
        "SELECT Straße || ' ' || Ort FROM Adressen");
    row("whitespace and case kept", "  sElEcT\ta ,\n\tb  FrOm  t  ", "  sElEcT\ta ,\n\tb  FrOm  t  ");
}

void TestJetSql::translate()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QCOMPARE(JetSql::toSqlite(jet), sqlite);
}

// Several Jet spellings share one declared type. Text without a length gets 255, while STRING(3)
// keeps its 3; a counter's arguments disappear; DECIMAL(10, 2) loses its inner blank.
void TestJetSql::columnTypes_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("declared");

    const struct {
        const char *jet;
        const char *declared;
    } types[] = {
        {"COUNTER", "INTEGER"},
        {"AutoIncrement(5, 10)", "INTEGER"},
        {"TEXT", "VARCHAR(255)"},
        {"text(50)", "VARCHAR(50)"},
        {"VARCHAR(12)", "VARCHAR(12)"},
        {"CHAR", "VARCHAR(255)"},
        {"CHARACTER", "VARCHAR(255)"},
        {"STRING(3)", "VARCHAR(3)"},
        {"NVARCHAR", "VARCHAR(255)"},
        {"NCHAR(2)", "VARCHAR(2)"},
        {"MEMO", "LONGTEXT"},
        {"LONGTEXT", "LONGTEXT"},
        {"LONGCHAR", "LONGTEXT"},
        {"NOTE", "LONGTEXT"},
        {"NTEXT", "LONGTEXT"},
        {"DATETIME", "DATETIME"},
        {"DATE", "DATETIME"},
        {"TIME", "DATETIME"},
        {"TIMESTAMP", "DATETIME"},
        {"DOUBLE", "DOUBLE"},
        {"FLOAT", "DOUBLE"},
        {"FLOAT8", "DOUBLE"},
        {"NUMBER", "DOUBLE"},
        {"REAL", "SINGLE"},
        {"SINGLE", "SINGLE"},
        {"FLOAT4", "SINGLE"},
        {"CURRENCY", "CURRENCY"},
        {"MONEY", "CURRENCY"},
        {"BIT", "BIT"},
        {"YESNO", "BIT"},
        {"LOGICAL", "BIT"},
        {"BOOLEAN", "BIT"},
        {"BYTE", "TINYINT"},
        {"TINYINT", "TINYINT"},
        {"SHORT", "SMALLINT"},
        {"SMALLINT", "SMALLINT"},
        {"INTEGER2", "SMALLINT"},
        {"LONG", "INTEGER"},
        {"INT", "INTEGER"},
        {"INTEGER", "INTEGER"},
        {"INTEGER4", "INTEGER"},
        {"DECIMAL(10, 2)", "DECIMAL(10,2)"},
        {"NUMERIC(8,3)", "DECIMAL(8,3)"},
        {"IMAGE", "LONGBLOB"},
        {"LONGBINARY", "LONGBLOB"},
        {"OLEOBJECT", "LONGBLOB"},
        {"GENERAL", "LONGBLOB"},
        {"BINARY(16)", "VARBLOB(16)"},
        {"VARBINARY(8)", "VARBLOB(8)"},
        {"GUID", "GUID"},
        {"UNIQUEIDENTIFIER", "GUID"},
    };
    // The Jet spelling doubles as the row's name, so a failure shows which type is concerned.
    for (const auto &t : types)
        QTest::newRow(t.jet) << QString::fromLatin1(t.jet) << QString::fromLatin1(t.declared);
}

// Each type on a real table: SQLite must accept it and keep the declared type.
void TestJetSql::columnTypes()
{
    QFETCH(QString, jet);
    QFETCH(QString, declared);
    // The NOT NULL behind the type checks that the rest of a definition still works after the type
    // was replaced, also where arguments were dropped.
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (name TEXT(10), c %1 NOT NULL)").arg(jet));
    // table_info gives one row per column, with the name at index 1 and the type at index 2. The
    // size check below protects the indexing that follows it.
    const Result info = m_db->native(QStringLiteral("PRAGMA table_info(t)"));
    QCOMPARE(info.rows.size(), 2);
    QCOMPARE(info.rows[1][1].toString(), QStringLiteral("c"));
    QCOMPARE(info.rows[1][2].toString(), declared);
}

void TestJetSql::malformedInputIsRejected_data()
{
    QTest::addColumn<QString>("jet");
    QTest::newRow("unterminated single") << QStringLiteral("SELECT 'abc FROM t");
    QTest::newRow("unterminated double") << QStringLiteral("SELECT \"abc FROM t");
    // The last two quotes read as one escaped quote, so the literal runs on to the end of the
    // statement unclosed.
    QTest::newRow("doubled quote at end") << QStringLiteral("SELECT \"abc\"\" FROM t");
    QTest::newRow("unterminated bracket") << QStringLiteral("SELECT [abc FROM t");
    QTest::newRow("open parenthesis") << QStringLiteral("SELECT (a + ' ' FROM t");
    QTest::newRow("close parenthesis") << QStringLiteral("SELECT a + ' ') FROM t");
    QTest::newRow("top percent") << QStringLiteral("SELECT TOP 10 PERCENT a FROM t");
    // Day 30 is within the range of days but not in February, so a check of ranges alone would let
    // it pass.
    QTest::newRow("no such day") << QStringLiteral("SELECT a FROM t WHERE d = #2/30/2021#");
    // The month comes first; the 13 must not be rescued by swapping it with the day.
    QTest::newRow("month 13") << QStringLiteral("SELECT a FROM t WHERE d = #13/1/2021#");
    QTest::newRow("hour 24") << QStringLiteral("SELECT a FROM t WHERE d = #1/1/2021 24:00#");
    QTest::newRow("words in date") << QStringLiteral("SELECT a FROM t WHERE d = #abc#");
    QTest::newRow("unclosed date") << QStringLiteral("SELECT a FROM t WHERE d = #abc");
    // The table is called u because the test has already created t; a second t would fail for that
    // reason and prove nothing.
    QTest::newRow("counter args not numbers") << QStringLiteral("CREATE TABLE u (id COUNTER(x))");
}

void TestJetSql::malformedInputIsRejected()
{
    QFETCH(QString, jet);
    // Supplies the table and columns the statements name, so that a rejection is not merely due to
    // a missing table.
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (a TEXT, d DATETIME)"));
    const Result r = m_db->jet(jet);
    // Should SQLite accept the input, the message shows the translation it accepted.
    QVERIFY2(!r.error.isEmpty(), qPrintable(JetSql::toSqlite(jet)));
}

void TestJetSql::counterTableAutoIncrements()
{
    // The ids run 1 and 2, then 2 is deleted. The largest remaining id is 1, so a plain INTEGER
    // PRIMARY KEY would give 2 to the next row; the expected 3 shows that AUTOINCREMENT came
    // through the translation.
    JET_OK(*m_db, QStringLiteral("CREATE TABLE schubkasten ([id] AUTOINCREMENT , [gruppe] text, "
                                 "CONSTRAINT [Index1] PRIMARY KEY ([id]));"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES(\"eins\")"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO schubkasten ([gruppe]) VALUES (\"zwei\")"));
    JET_OK(*m_db, QStringLiteral("DELETE * FROM schubkasten WHERE id = 2"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES (\"drei\")"));

    const Result r = m_db->jet(QStringLiteral("SELECT id, gruppe FROM schubkasten ORDER BY id"));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // AUTOINCREMENT never hands out a number twice, even after a delete.
    const QList<QVariantList> expected = {{1LL, QStringLiteral("eins")}, {3LL, QStringLiteral("drei")}};
    QCOMPARE(r.rows, expected);
    // Id 1 is taken, so this insert must fail: the column is a real key although the table
    // constraint was folded into it.
    QVERIFY(
        !m_db->jet(QStringLiteral("INSERT INTO schubkasten (id, gruppe) VALUES (1, 'x')")).error.isEmpty());
}

void TestJetSql::doubleQuotedTextIsAlwaysALiteral()
{
    // The column and one stored value share the name gruppe. SQLite by itself reads a
    // double-quoted word as a column if one of that name exists.
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, gruppe TEXT(20))"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (gruppe) VALUES(\"gruppe\")"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (gruppe) VALUES(\"andere\")"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT gruppe FROM t WHERE id = 1")),
             QVariant(QStringLiteral("gruppe")));
    // Read as a column name, "gruppe" = gruppe would be true on every row.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t WHERE \"gruppe\" = gruppe")), QVariant(1LL));
    // Taken as a column, "id" would give the number 2 instead of the text.
    QCOMPARE(m_db->value(QStringLiteral("SELECT \"id\" FROM t WHERE id = 2")),
             QVariant(QStringLiteral("id")));
}

void TestJetSql::hostileValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // The values imitate whatever ends a literal or starts something else in either dialect. The
    // last character of the Grüße line lies beyond 16 bits: four bytes in UTF-8 and two units in a
    // QString.
    const char *values[] = {
        "it's",
        "a \"quoted\" word",
        "\"\"",
        "''",
        "x'); DROP TABLE t; --",
        "x\"); DROP TABLE t; --",
        "back\\slash\\",
        "/* no comment */ -- none either",
        "#1/1/2000# [bracket` TOP 5 + 1 & 2",
        "semi;colon;",
        "line\nbreak\ttab",
        "Grüße, Straße, € and 𝄞",
        "",
    };
    // The line break is replaced in the row's name only; the value under test keeps it.
    for (const char *v : values)
        QTest::newRow(QString::fromUtf8(v).replace(u'\n', u' ').toUtf8().constData()) << QString::fromUtf8(v);
}

void TestJetSql::hostileValuesRoundTrip()
{
    QFETCH(QString, value);
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, v MEMO)"));
    // A single arg() call, so a %1 occurring inside the value would not be substituted again.
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (v) VALUES (%1)").arg(jetQuoted(value)));
    QCOMPARE(m_db->value(QStringLiteral("SELECT v FROM t")), QVariant(value));
    // Reading back tests the literal in VALUES; this tests the same literal in a comparison, where
    // it must equal the stored text exactly.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = %1").arg(jetQuoted(value))),
             QVariant(1LL));
    // Shows that the table still exists and that the value added one row.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t")), QVariant(1LL));
}

void TestJetSql::selectTop()
{
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, n LONG)"));
    // Inserted out of order, so that a limit applied without the sorting would return 5 and 3
    // instead of 9 and 5.
    for (int n : {5, 3, 9, 1})
        JET_OK(*m_db, QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(n));

    Result r = m_db->jet(QStringLiteral("SELECT TOP 2 n FROM t ORDER BY n DESC;"));
    QCOMPARE(r.rows, (QList<QVariantList>{{9LL}, {5LL}}));

    // The limit belongs to the sub-select, not to the outer query.
    r = m_db->jet(
        QStringLiteral("SELECT n FROM t WHERE n NOT IN (SELECT TOP 1 n FROM t ORDER BY n) ORDER BY n"));
    // The sub-select yields the smallest value, 1, and the other three remain.
    QCOMPARE(r.rows, (QList<QVariantList>{{3LL}, {5LL}, {9LL}}));

    // The first branch matches 5 and 9 and keeps one of them; the second adds 3 and 1, which makes
    // three rows. Which of 5 and 9 survives is not fixed without an ORDER BY in that branch, so
    // the test compares the count. A limit on the whole union would leave one row.
    r = m_db->jet(
        QStringLiteral("SELECT TOP 1 n FROM t WHERE n > 4 UNION SELECT n FROM t WHERE n < 4 ORDER BY 1"));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.rows.size(), 3);
}

void TestJetSql::textJoin()
{
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, e0 TEXT, e1 TEXT, n LONG)"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (e0, e1, n) VALUES (\"Max\", \"Muster\", 4)"));

    // Left as +, SQLite would add the texts as numbers and return 0.
    QCOMPARE(m_db->value(QStringLiteral("SELECT e0+' ' + e1 as x FROM t")),
             QVariant(QStringLiteral("Max Muster")));
    QCOMPARE(m_db->value(QStringLiteral("SELECT \"Herr \" + e1 FROM t")),
             QVariant(QStringLiteral("Herr Muster")));
    QCOMPARE(m_db->value(QStringLiteral("SELECT e0 & e1 FROM t")), QVariant(QStringLiteral("MaxMuster")));
    // Jet joins after the arithmetic: "Nr. " & (n * 2 + 1)
    QCOMPARE(m_db->value(QStringLiteral("SELECT \"Nr. \" & n * 2 + 1 FROM t")),
             QVariant(QStringLiteral("Nr. 9")));
    // Without parentheses SQLite would join first and compute 4 + '1!', which is 5, losing the
    // exclamation mark.
    QCOMPARE(m_db->value(QStringLiteral("SELECT n + 1 & \"!\" FROM t")), QVariant(QStringLiteral("5!")));
    QCOMPARE(m_db->value(QStringLiteral("SELECT n + 1 FROM t")), QVariant(5LL));
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t WHERE e1 LIKE \"%\" + \"ust\" + \"%\"")),
             QVariant(1LL));
}

// The stored form is zero-padded text with the year first, so comparing it as text also orders it
// by time. A literal without a time gets none added.
void TestJetSql::dateLiterals_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("stored");
    QTest::newRow("m/d/yyyy") << QStringLiteral("#1/2/2020#") << QStringLiteral("2020-01-02");
    QTest::newRow("with time") << QStringLiteral("#12/31/1999 23:5:7#")
                               << QStringLiteral("1999-12-31 23:05:07");
    QTest::newRow("without seconds") << QStringLiteral("#3/4/2021 7:30#")
                                     << QStringLiteral("2021-03-04 07:30:00");
    QTest::newRow("pm") << QStringLiteral("#3/4/2021 7:30 PM#") << QStringLiteral("2021-03-04 19:30:00");
    // 12 am is hour 0, so adding 12 for pm is not the whole rule.
    QTest::newRow("12 am") << QStringLiteral("#3/4/2021 12:10:00 am#")
                           << QStringLiteral("2021-03-04 00:10:00");
    // A four-digit first part marks the year-month-day order. 2024 is a leap year, so February 29
    // is valid.
    QTest::newRow("iso") << QStringLiteral("#2024-02-29#") << QStringLiteral("2024-02-29");
    // Blanks just inside the # marks are ignored, and the single-digit month and day are padded.
    QTest::newRow("iso with time") << QStringLiteral("# 2024-2-9 01:02:03 #")
                                   << QStringLiteral("2024-02-09 01:02:03");
    QTest::newRow("two-digit year") << QStringLiteral("#5/6/98#") << QStringLiteral("1998-05-06");
}

void TestJetSql::dateLiterals()
{
    QFETCH(QString, jet);
    QFETCH(QString, stored);
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, d DATETIME)"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (d) VALUES (%1)").arg(jet));
    QCOMPARE(m_db->value(QStringLiteral("SELECT d FROM t")), QVariant(stored));
    // SQLite compares these dates as text, so a match depends on the literal being translated to
    // the same form in VALUES and in WHERE.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t WHERE d = %1").arg(jet)), QVariant(1LL));
}

void TestJetSql::deleteStar()
{
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER, n LONG)"));
    // n runs from 1 to 4. The first delete removes 4, the second removes 1, and the last, without
    // a condition, empties the table, which gives the counts 3, 2 and 0.
    for (int n = 1; n <= 4; ++n)
        JET_OK(*m_db, QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(n));
    JET_OK(*m_db, QStringLiteral("DELETE * FROM t WHERE n > 3"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t")), QVariant(3LL));
    JET_OK(*m_db, QStringLiteral("DELETE t.* FROM t WHERE n = 1"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t")), QVariant(2LL));
    JET_OK(*m_db, QStringLiteral("DELETE * FROM t"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM t")), QVariant(0LL));
}

void TestJetSql::alterTableAddsColumn()
{
    JET_OK(*m_db, QStringLiteral("CREATE TABLE t (id COUNTER)"));
    JET_OK(*m_db, QStringLiteral("ALTER TABLE t ADD x TEXT(50)"));
    JET_OK(*m_db, QStringLiteral("ALTER TABLE [t] ADD COLUMN [y] MEMO"));
    JET_OK(*m_db, QStringLiteral("INSERT INTO t (x, y) VALUES (\"a\", \"b\")"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT x & y FROM t")), QVariant(QStringLiteral("ab")));
    // Added columns follow the existing ones in the order of the ALTER statements: id at 0, x at
    // 1, y at 2.
    const Result info = m_db->native(QStringLiteral("PRAGMA table_info(t)"));
    QCOMPARE(info.rows.size(), 3);
    QCOMPARE(info.rows[1][2].toString(), QStringLiteral("VARCHAR(50)"));
    QCOMPARE(info.rows[2][2].toString(), QStringLiteral("LONGTEXT"));
}

void TestJetSql::like_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // The default-constructed null equals what native() delivers for SQL NULL, so a null result is
    // told apart from "no match".
    const QVariant yes(1LL), no(0LL), null;
    auto row = [](const char *expr, const QVariant &v) {
        QTest::newRow(expr) << QString::fromUtf8(expr) << v;
    };

    row("'Müller' LIKE '%MÜLL%'", yes);
    row("'MÜLLER' LIKE 'müller'", yes);
    // Case is ignored, accents are not: ü and u remain different letters.
    row("'Müller' LIKE 'Muller'", no);
    row("'Ärger' LIKE 'ä%'", yes);
    row("'Москва' LIKE '%МОСК%'", yes);
    row("'ΣΟΦΙΑ' LIKE 'σοφια'", yes);
    row("'Straẞe' LIKE 'STRAßE'", yes); // capital sharp s
    row("'abc' LIKE 'ABC'", yes);
    row("'abc' LIKE 'ab'", no);
    row("'ab' LIKE 'abc'", no);
    row("'Müller' LIKE 'M_ller'", yes); // ü is two bytes, one character
    row("'M😀ller' LIKE 'M_ller'", yes);
    row("'Mller' LIKE 'M_ller'", no);
    row("'' LIKE '%'", yes);
    row("'' LIKE '_'", no);
    row("'' LIKE ''", yes);
    // The first attempt fails at the c of abc, so the matcher has to return to the % and try
    // further on.
    row("'abcabd' LIKE '%abd'", yes);
    row("'aXbXc' LIKE 'a%b%c'", yes);
    row("'aXbXd' LIKE 'a%b%c'", no);
    // The first ab fits the pattern but leaves text over; the match has to be tried again at the
    // second.
    row("'abab' LIKE '%a_'", yes);
    row("'xyz' LIKE '%%%z'", yes);
    row("'100%' LIKE '100!%' ESCAPE '!'", yes);
    row("'1000' LIKE '100!%' ESCAPE '!'", no);
    row("'_a' LIKE '!_A' ESCAPE '!'", yes);
    row("'xa' LIKE '!_a' ESCAPE '!'", no);
    row("'a!b' LIKE 'a!!b' ESCAPE '!'", yes);
    // An escape with nothing after it matches nothing, not even the text before it.
    row("'ab' LIKE 'ab!' ESCAPE '!'", no);
    // The escape is compared exactly, without folding case: ä is an ordinary letter here, and Ä
    // makes the % literal.
    row("'Ä%' LIKE 'äÄ%' ESCAPE 'Ä'", yes);
    row("'ÄX' LIKE 'äÄ%' ESCAPE 'Ä'", no);
    row("NULL LIKE 'a'", null);
    row("'a' LIKE NULL", null);
    row("'a' LIKE 'a' ESCAPE NULL", null);
    row("123 LIKE '12%'", yes);
    row("'a' NOT LIKE 'A'", no);
    // Plain ASCII text is matched byte by byte until a byte that is not ASCII.
    row("'aaab' LIKE '%AAB'", yes);
    row("'xxabcxabd' LIKE '%ABD%'", yes);
    row("'xxabcxab' LIKE '%ABD%'", no);
    row("'abcÄ' LIKE 'abc'", no);
    row("'abcÄ' LIKE 'ABC%'", yes);
    row("'xyz äbc' LIKE '%ÄBC'", yes);
    row("'aÄ' LIKE 'a_'", yes);
    row("'ab' LIKE 'a_'", yes);
    row("'\u212Aelvin' LIKE 'kelvin'", yes); // Kelvin sign folds to k
    row("'kelvin' LIKE '\u212AELVIN'", yes);
    row("'Ma\u017Fe' LIKE '%MASE'", yes); // long s folds to s
    // Folding replaces one character by one character, so ß does not match SS.
    row("'Tag auf Tag: Grüße' LIKE '%GRÜSSE%'", no);
    row("'Tag auf Tag: Grüße' LIKE '%GRÜßE%'", yes);
    row("'Tag auf Tag: Grüße' LIKE '%tag:%'", yes);
    row("'0123456789abcdefKulanz' LIKE '%kulanz'", yes); // past whole words of eight bytes
    row("'0123456789abcdefKulan' LIKE '%kulanz'", no);
    row("'0123456789abcdef-x' LIKE '%-X'", yes);
    // "%word%" with an ASCII word is searched sixteen places at a time: the
    // word at the start, across a block's end, at the very end, almost there.
    row("'KULANZregelung, danach 0123456789abcdef0123456789' LIKE '%kulanz%'", yes);
    row("'0123456789abcKulanz0123456789abcdef0123456789' LIKE '%kulanz%'", yes);
    row("'0123456789abcdef0123456789abcdef0123456789kuLANZ' LIKE '%kulanz%'", yes);
    row("'0123456789abcdef0123456789abcdef0123456789kulan' LIKE '%kulanz%'", no);
    row("'Kxlanz Kulxnz kulanX 0123456789abcdef0123456789abcdef' LIKE '%kulanz%'", no);
    // @ and ` differ in the same single bit as an upper and a lower case ASCII letter. Ignoring
    // that bit for every byte would wrongly match them.
    row("'0123456789abcdef0123456789abcdef @x 0123456789' LIKE '%`x%'", no); // no letters: exact bytes
    // The escaped % belongs to the word searched for, which is "0% "; the next row has 1000 and
    // must fail.
    row("'0123456789abcdef0123456789abcdef 100% 0123456789' LIKE '%0!% %' ESCAPE '!'", yes);
    row("'0123456789abcdef0123456789abcdef 1000 0123456789' LIKE '%0!% %' ESCAPE '!'", no);
    // Bytes above ASCII: the word found among them, or a character that folds into it.
    row("'Grüße 0123456789abcdef0123456789abcdef Kulanz ä' LIKE '%KULANZ%'", yes);
    row("'Grüße 0123456789abcdef0123456789abcdef Kulanz' LIKE '%kulanz%'", yes);
    row("'Grüße 0123456789abcdef0123456789abcdef Kulan z' LIKE '%kulanz%'", no);
}

void TestJetSql::like()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    // The expression needs no table and goes through the translation too, so its literals must
    // also survive that.
    QCOMPARE(m_db->value(QStringLiteral("SELECT ") + expression), expected);
}

// The compiled pattern is kept between rows; it must follow a pattern that
// changes from row to row, and an escape that does.
void TestJetSql::likeWithPatternPerRow()
{
    // The expected result is stored beside its inputs, so one query can check the whole table
    // while the pattern changes under it.
    JET_OK(*m_db, QStringLiteral("CREATE TABLE p (id COUNTER, txt TEXT, pat TEXT, esc TEXT, expected LONG)"));
    // Rows 1 and 2 are equal and row 3 changes the pattern. Rows 4 and 5 keep the pattern a!%b and
    // change the escape: with ! the % is literal and a%b matches, with # the ! is an ordinary
    // character and it does not.
    const char *rows[] = {
        R"(("Müller", "%ÜLL%", "!", 1))", R"(("Müller", "%ÜLL%", "!", 1))", R"(("Müller", "%xyz%", "!", 0))",
        R"(("a%b", "a!%b", "!", 1))",     R"(("a%b", "a!%b", "#", 0))",     R"(("a%b", "a#%b", "#", 1))",
        R"(("axb", "a#%b", "#", 0))",     R"(("ÖL", "öl", "!", 1))",        R"(("", "_", "!", 0))",
    };
    for (const char *row : rows)
        JET_OK(*m_db,
               QStringLiteral("INSERT INTO p (txt, pat, esc, expected) VALUES ") + QString::fromUtf8(row));

    // Selects the rows that disagree, so a failure shows their ids.
    Result r = m_db->jet(QStringLiteral("SELECT id FROM p WHERE (txt LIKE pat ESCAPE esc) <> expected"));
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.rows, QList<QVariantList>{});

    // A constant pattern with an escape that changes from row to row.
    r = m_db->jet(QStringLiteral("SELECT txt LIKE 'a!%b' ESCAPE esc FROM p WHERE id IN (4, 5) ORDER BY id"));
    QCOMPARE(r.rows, (QList<QVariantList>{{1LL}, {0LL}}));

    // A constant pattern over many rows, as a search does.
    r = m_db->jet(QStringLiteral("SELECT COUNT(*) FROM p WHERE txt LIKE '%ü%'"));
    // The three Müller rows match.
    QCOMPARE(r.rows, (QList<QVariantList>{{3LL}}));
}

void TestJetSql::likeRejectsLongEscape()
{
    const Result r = m_db->jet(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE '!!'"));
    QVERIFY(r.error.contains(QStringLiteral("ESCAPE")));
    // An empty escape is an error as well, unlike ESCAPE NULL, which makes the result null.
    QVERIFY(!m_db->jet(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE ''")).error.isEmpty());
}

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestJetSql)
#include "tst_jetsql.moc"
