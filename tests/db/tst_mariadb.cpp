// The MariaDB provider against a real server on loopback (scripts/test-services.sh).

#include "mariadbprovider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace
{

// Text as the program writes it into SQL: double quotes, both the quote and
// the backslash doubled.
QString quoted(QString s)
{
    // Doubling the backslash comes first and the quote second, and neither step adds the other's
    // character, so nothing is doubled twice. The text a"b\c becomes "a""b\\c" with its outer
    // quotes, and the server reads the original five characters back. The scheme depends on the
    // session's sql_mode, which sessionSettings pins down.
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

} // namespace

// Tests MariaDbProvider in two groups. The parse tests check how a connection string is split up,
// without a server; the others open real connections to the server named by environment variables.
// initTestCase reads those variables and creates a database named after the process id, the tests
// leave their tables in it, and cleanupTestCase drops it. Server tests open their own providers,
// mostly through connect(), so no session state passes from one test to the next. Tests with a
// _data function run once for each row, and those share the tables left behind by earlier rows.
class TestMariaDb : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase and read by the server tests and by the _data functions that
    // build connection strings. An empty m_db means that no database was named yet.
    QString m_host, m_user, m_password, m_db;
    int m_port = 0;

    // Builds the string in the form the program uses, with the port after a comma in SERVER. An
    // empty database leaves "DATABASE=" in the text, which connects without a current database.
    QString connectionString(const QString &database) const
    {
        // The last three values go in through one arg() call, which replaces them in a single
        // pass. With separate calls, a percent sign and digit inside the user name or password
        // could be taken for a placeholder.
        return QStringLiteral(
                   "DRIVER={MySQL ODBC 5.1 Driver};SERVER=%1,%2;DATABASE=%3;User ID=%4;Password=%5")
            .arg(m_host)
            .arg(m_port)
            .arg(database, m_user, m_password);
    }

    // Opens a new provider that belongs to the caller. Both credential arguments are empty, so
    // user and password come from the connection string. A failed open throws out of here, so a
    // returned provider has been opened.
    std::unique_ptr<MariaDbProvider> connect(const QString &database)
    {
        auto p = std::make_unique<MariaDbProvider>();
        p->open(connectionString(database), QString(), QString());
        return p;
    }
    std::unique_ptr<MariaDbProvider> connect() { return connect(m_db); }

    // Returns the first column of the first row, for statements known to yield at least one row.
    // An SQL NULL comes back as an invalid QVariant, which connectForms uses to recognise a
    // missing current database.
    static QVariant scalar(ProviderConnection &c, const QString &sql)
    {
        auto rs = c.query(sql);
        rs->moveFirst();
        return rs->value(0);
    }

    // The call must fail with a closed-object error, not crash or reach a server.
    static void expectClosed(ProviderConnection &c)
    {
        // Both signs are needed: the flag must say closed, and a query must fail with
        // ObjectClosed. A broken but still open connection would report Fail instead, as
        // killedConnection shows for the first call after the loss.
        QVERIFY(!c.isOpen());
        try {
            c.query(QStringLiteral("SELECT 1"));
            QFAIL("query on a closed connection did not throw");
        } catch (const ProviderException &e) {
            QCOMPARE(e.error().code, ProviderResult::ObjectClosed);
        }
    }

private slots:
    void initTestCase()
    {
        const QByteArray host = qgetenv("NOTELLA_TEST_MYSQL_HOST");
        const QByteArray port = qgetenv("NOTELLA_TEST_MYSQL_PORT");
        const QByteArray user = qgetenv("NOTELLA_TEST_MYSQL_USER");
        // Host, port and user must not be empty, and the DB variable has to be set, though its
        // value is not used here. The password is not checked, so an account without one works
        // too.
        if (host.isEmpty() || port.isEmpty() || user.isEmpty() ||
            !qEnvironmentVariableIsSet("NOTELLA_TEST_MYSQL_DB"))
            QFAIL("NOTELLA_TEST_MYSQL_HOST/_PORT/_USER/_PASSWORD/_DB are not set; start the server with "
                  "scripts/test-services.sh start DIR and source DIR/env");
        m_host = QString::fromLocal8Bit(host);
        m_port = port.toInt();
        m_user = QString::fromLocal8Bit(user);
        m_password = qEnvironmentVariable("NOTELLA_TEST_MYSQL_PASSWORD");
        // A database of this run alone, so runs side by side never meet.
        m_db = QStringLiteral("notella_tst_maria_%1").arg(QCoreApplication::applicationPid());
        // The new database does not exist yet, so this connection names none; asking for it would
        // fail with "Unknown database".
        auto admin = connect(QString());
        // Process ids are reused, so a run that ended before its cleanup may have left a database
        // of the same name.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_db));
        // utf8mb4 as the default character set applies to the tables the tests create later. The
        // server's plain three-byte utf8 could not store the emoji rows of hostileTextRoundTrip.
        admin->execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_db));
    }

    void cleanupTestCase()
    {
        // m_db is still empty if initTestCase gave up before naming the database; there is then
        // nothing to drop and perhaps no server to ask.
        if (m_db.isEmpty())
            return;
        auto admin = connect(QString());
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_db));
        // tablesAndViews creates this second database. IF EXISTS covers runs in which that test
        // was not selected or failed early.
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1_schema").arg(m_db));
    }

    // The first three columns are the input of MariaDbTarget::parse, the other five the expected
    // target. The values of a row must follow the column order and types exactly, which is why
    // ports are written as 0u or 3307u.
    void parseTarget_data()
    {
        QTest::addColumn<QString>("cs");
        QTest::addColumn<QString>("userArg");
        QTest::addColumn<QString>("passwordArg");
        QTest::addColumn<QString>("host");
        QTest::addColumn<uint>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        const QString none;
        // Port 0 in the result means that the string named none. Keys that do not describe the
        // target, such as DRIVER, are passed over.
        QTest::newRow("host only") << "DRIVER={MySQL ODBC 5.1 Driver};SERVER=db.example;DATABASE=briefe"
                                   << none << none << "db.example" << 0u << "briefe" << none << none;
        QTest::newRow("colon port") << "SERVER=db:3307" << none << none << "db" << 3307u << none << none
                                    << none;
        QTest::newRow("comma port") << "SERVER=db,3308" << none << none << "db" << 3308u << none << none
                                    << none;
        QTest::newRow("PORT key") << "SERVER=db;PORT=3309" << none << none << "db" << 3309u << none << none
                                  << none;
        // When both places name a port, the one attached to the host is taken: 3307 here, and the
        // 9 is dropped. The mixed-case "Port" also shows that keys are matched without regard to
        // case.
        QTest::newRow("port in SERVER wins")
            << "SERVER=db:3307;Port=9" << none << none << "db" << 3307u << none << none << none;
        // The brackets separate the address from its port. They are removed from the host, so
        // [::1]:3310 gives host ::1 and port 3310.
        QTest::newRow("bracketed v6")
            << "SERVER=[::1]:3310" << none << none << "::1" << 3310u << none << none << none;
        // Without brackets, the last colon of an IPv6 address must not be read as a port
        // separator; the whole text stays the host and the port stays 0.
        QTest::newRow("bare v6") << "SERVER=fe80::1" << none << none << "fe80::1" << 0u << none << none
                                 << none;
        QTest::newRow("no server") << "DATABASE=x" << none << none << none << 0u << "x" << none << none;
        // Blanks around the server and database names are cut off, but the password keeps its own
        // on both sides, since they may be part of it.
        QTest::newRow("credentials from string")
            << "SERVER= db ;DATABASE= briefe ;User ID=anna;Password= geheim " << none << none << "db" << 0u
            << "briefe"
            << "anna"
            << " geheim ";
        // Braces protect a value that contains separators: the semicolon and the equals sign
        // inside {a;b=c} belong to the password, and the braces themselves are removed. UID and
        // PWD are accepted in place of User ID and Password.
        QTest::newRow("UID/PWD, braced")
            << "SERVER=db;UID=bert;PWD={a;b=c}" << none << none << "db" << 0u << none << "bert"
            << "a;b=c";
        // User and password passed as arguments override those in the string, so carl and pw
        // replace anna and x.
        QTest::newRow("arguments win") << "SERVER=db;User ID=anna;Password=x"
                                       << "carl"
                                       << "pw"
                                       << "db" << 0u << none << "carl"
                                       << "pw";
    }

    void parseTarget()
    {
        QFETCH(QString, cs);
        QFETCH(QString, userArg);
        QFETCH(QString, passwordArg);
        // parse needs no provider object and no connection, so these rows check the splitting
        // alone.
        const MariaDbTarget t = MariaDbTarget::parse(cs, userArg, passwordArg);
        QTEST(t.host, "host");
        QTEST(t.port, "port");
        QTEST(t.database, "database");
        QTEST(t.user, "user");
        QTEST(t.password, "password");
    }

    // The valid range is 1 to 65535, and 65536 is the first value above it. A written 0 is refused
    // as well, because 0 in a parsed target already stands for "no port given".
    void parseRejectsBadPort_data()
    {
        QTest::addColumn<QString>("cs");
        QTest::newRow("letters") << "SERVER=db:abc";
        QTest::newRow("zero") << "SERVER=db,0";
        QTest::newRow("too big") << "SERVER=db:65536";
        QTest::newRow("negative key") << "SERVER=db;PORT=-1";
    }

    void parseRejectsBadPort()
    {
        QFETCH(QString, cs);
        QVERIFY_THROWS_EXCEPTION(ProviderException, MariaDbTarget::parse(cs, QString(), QString()));
        // The same string goes through open() to show that the parse error reaches the caller and
        // leaves the provider closed, instead of the port being dropped and a default used.
        MariaDbProvider p;
        QVERIFY_THROWS_EXCEPTION(ProviderException, p.open(cs, QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(!p.isOpen());
    }

    // Every way of naming the server reaches it, and credentials come from
    // where they are given.
    void connectForms_data()
    {
        // These rows use the host, port and credentials that initTestCase read. QtTest calls _data
        // functions after it, so the members are filled by then.
        QTest::addColumn<QString>("cs");
        QTest::addColumn<bool>("credentialsAsArguments");
        QTest::addColumn<QString>("database");

        // The credentials are appended to the finished strings below, not passed through their
        // arg() calls, so a percent sign in the password cannot be taken for a placeholder there.
        const QString creds = QStringLiteral(";User ID=%1;Password=%2").arg(m_user, m_password);
        const QString hp = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
        QTest::newRow("host:port") << "SERVER=" + hp + ";DATABASE=" + m_db + creds << false << m_db;
        QTest::newRow("host,port")
            << QStringLiteral("SERVER=%1,%2;DATABASE=%3").arg(m_host).arg(m_port).arg(m_db) + creds << false
            << m_db;
        // The string holds no credentials, so this row connects only if the arguments of open()
        // are used.
        QTest::newRow("PORT key, arguments")
            << QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=%1;PORT=%2;DATABASE=%3")
                   .arg(m_host)
                   .arg(m_port)
                   .arg(m_db)
            << true << m_db;
        // With a port, "localhost" goes over TCP instead of the local socket.
        QTest::newRow("localhost with port")
            << QStringLiteral("SERVER=localhost:%1;DATABASE=%2").arg(m_port).arg(m_db) + creds << false
            << m_db;
        // An empty DATABASE value must select no database instead of failing. SELECT DATABASE()
        // then returns NULL.
        QTest::newRow("no database") << "SERVER=" + hp + ";DATABASE=" + creds << false << QString();
    }

    void connectForms()
    {
        QFETCH(QString, cs);
        QFETCH(bool, credentialsAsArguments);
        QFETCH(QString, database);
        MariaDbProvider p;
        if (credentialsAsArguments)
            p.open(cs, m_user, m_password);
        else
            p.open(cs, QString(), QString());
        QVERIFY(p.isOpen());
        const QVariant current = scalar(p, QStringLiteral("SELECT DATABASE()"));
        // An invalid QVariant stands for SQL NULL, so validity has to match whether a database was
        // asked for. Comparing the text alone would not tell NULL from an empty string.
        QCOMPARE(current.isValid(), !database.isEmpty());
        QCOMPARE(current.toString(), database);
        // CURRENT_USER() returns user@host, and the host part depends on which account entry
        // matched. The user and the @ are therefore all that is compared.
        QVERIFY(scalar(p, QStringLiteral("SELECT CURRENT_USER()")).toString().startsWith(m_user + u'@'));
        p.close();
        QVERIFY(!p.isOpen());
    }

    // The session is the same whatever the server's defaults are.
    void sessionSettings()
    {
        auto p = connect();
        auto rs = p->query(QStringLiteral("SELECT @@SESSION.sql_mode, @@character_set_client, "
                                          "@@character_set_connection, @@character_set_results"));
        rs->moveFirst();
        // The whole list is compared because modes missing from it matter too. With ANSI_QUOTES,
        // double quotes would enclose names and not text; with NO_BACKSLASH_ESCAPES, a doubled
        // backslash would be stored as two. Either would break what quoted() writes.
        // STRICT_TRANS_TABLES is what overlongTextIsRejected relies on.
        QCOMPARE(rs->value(0).toString(), QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
        // Columns 1 to 3 are the character sets for sent statements, for literals and for results.
        // If one of them differed, text would be converted on the way in or out.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(rs->value(i).toString(), QStringLiteral("utf8mb4"));
        // version() names the client library, not the server, so the test fixes the major version
        // and leaves the rest open.
        QVERIFY(p->version().startsWith(QStringLiteral("MariaDB Connector/C 3.")));
    }

    // serverCode is the number expected in the error text. 1045 and 1049 are sent by the server,
    // while 2002 comes from the client library, because no server ever answered.
    void openFailures_data()
    {
        QTest::addColumn<QString>("cs");
        QTest::addColumn<int>("serverCode");
        QTest::addColumn<QString>("serverText");

        QTest::newRow("wrong password")
            << QStringLiteral("SERVER=%1,%2;DATABASE=%3;User ID=%4;Password=falsch")
                   .arg(m_host)
                   .arg(m_port)
                   .arg(m_db, m_user)
            << 1045 << "Access denied for user";
        QTest::newRow("unknown database") << connectionString(QStringLiteral("gibt_es_nicht")) << 1049
                                          << "Unknown database 'gibt_es_nicht'";
        // Port 1 on loopback: nothing listens there and the refusal is immediate.
        QTest::newRow("unreachable port")
            << QStringLiteral("SERVER=127.0.0.1:1;User ID=%1;Password=%2").arg(m_user, m_password) << 2002
            << "Can't connect to server on '127.0.0.1'";
    }

    // A failed open leaves nothing open, not even the connection that was there before.
    void openFailures()
    {
        QFETCH(QString, cs);
        QFETCH(int, serverCode);
        QFETCH(QString, serverText);
        // The provider starts out connected, so that the failing open has a connection to give up.
        // expectClosed at the end would prove less on a provider that was never open.
        auto p = connect();
        try {
            p->open(cs, QString(), QString());
            QFAIL("open did not throw");
        } catch (const ProviderException &e) {
            QCOMPARE(e.error().code, ProviderResult::Fail);
            QCOMPARE(e.error().source, QStringLiteral("MariaDB Connector/C"));
            // For code 1045 the description has to begin with "[MariaDB][1045] ", including the
            // blank. The message text follows it, and is searched for a fragment only, as it also
            // holds names that vary by setup.
            const QString prefix = QStringLiteral("[MariaDB][%1] ").arg(serverCode);
            QVERIFY2(e.error().description.startsWith(prefix), qPrintable(e.error().description));
            QVERIFY2(e.error().description.contains(serverText), qPrintable(e.error().description));
        }
        expectClosed(*p);
    }

    void statementErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("serverCode");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("syntax") << "SELEC 1" << 1064 << "You have an error in your SQL syntax";
        // Two statements in one call are refused: one statement per call.
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << 1064 << "near 'SELECT 2'";
        // The expected text begins in the middle of the quoted name, because the server puts the
        // database name before the table, and that name differs with each run.
        QTest::newRow("missing table") << "SELECT * FROM fehlt" << 1146 << "fehlt' doesn't exist";
    }

    void statementErrors()
    {
        QFETCH(QString, sql);
        QFETCH(int, serverCode);
        QFETCH(QString, serverText);
        auto p = connect();
        // query() and execute() must report the same error in the same form, so each row runs
        // through both on one connection.
        for (bool asQuery : {true, false}) {
            try {
                if (asQuery)
                    p->query(sql);
                else
                    p->execute(sql);
                QFAIL("statement did not throw");
            } catch (const ProviderException &e) {
                QCOMPARE(e.error().code, ProviderResult::Fail);
                const QString &d = e.error().description;
                QVERIFY2(d.startsWith(QStringLiteral("[MariaDB][%1] ").arg(serverCode)), qPrintable(d));
                QVERIFY2(d.contains(serverText), qPrintable(d));
            }
            // A statement error is no connection error.
            QVERIFY(p->isOpen());
            // A flag alone would not show that the connection can still be used. This query proves
            // that the failed statement left no unread answer behind that would disturb the next
            // one.
            QCOMPARE(scalar(*p, QStringLiteral("SELECT 7")).toLongLong(), 7);
        }
    }

    // Each text goes through quoted() into an SQL literal and has to come back unchanged. The rows
    // cover characters that could end the literal, start an escape or a comment, or be damaged by
    // a wrong character set.
    void hostileTextRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslash") << QStringLiteral("a\"b\\c");
        QTest::newRow("every quote") << QStringLiteral("'\"`''\"\"\\'\\\"");
        // If the last backslash were not doubled, it would escape the closing quote, and the
        // literal would run on into the rest of the statement.
        QTest::newRow("trailing backslash") << QStringLiteral("C:\\Briefe\\");
        // Once doubled, each pair such as \n reaches the server as an escaped backslash followed
        // by a letter, so it is stored as two characters and not as a line break.
        QTest::newRow("backslash escapes stay text") << QStringLiteral("\\n\\t\\0\\%\\_");
        QTest::newRow("injection") << QStringLiteral("x\"; DROP TABLE hostile; -- ");
        QTest::newRow("comments") << QStringLiteral("-- eins\n/* zwei */ # drei");
        QTest::newRow("umlauts") << QStringLiteral("Grüße aus Köln, Straße ÄÖÜ äöü ß");
        QTest::newRow("euro") << QStringLiteral("Betrag: 1.234,56 €");
        QTest::newRow("emoji") << QStringLiteral("Danke 😀👍🏽 🇩🇪");
        QTest::newRow("control characters") << QStringLiteral("Zeile 1\r\nZeile 2\tEnde\x1b");
        QTest::newRow("empty") << QStringLiteral("");
        QString big;
        // size() counts UTF-16 units, so the text has at least 102400 of them and takes even more
        // bytes in UTF-8, because of the umlauts, the euro signs and the emoji.
        while (big.size() < 100 * 1024)
            big += QStringLiteral("Sehr geehrte Frau Müller; \"Zitat\" \\ 10 € 😀 -- ");
        QTest::newRow("100 kB") << big;
    }

    void hostileTextRoundTrip()
    {
        QFETCH(QString, text);
        auto p = connect();
        // MEDIUMTEXT is needed for the last row: TEXT ends at 65535 bytes, and strict mode would
        // refuse the 100 kB text.
        p->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS hostile (id INT PRIMARY KEY, v MEDIUMTEXT)"));
        // All rows share this table and insert id 1, so the row of the previous run has to go, or
        // the primary key would reject the insert.
        p->execute(QStringLiteral("DELETE FROM hostile"));
        QCOMPARE(p->execute(QStringLiteral("INSERT INTO hostile (id, v) VALUES (1, %1)").arg(quoted(text))),
                 1);

        auto rs = p->query(QStringLiteral("SELECT v, CHAR_LENGTH(v) FROM hostile WHERE id = 1"));
        QCOMPARE(rs->rowCount(), 1);
        rs->moveFirst();
        QVERIFY(rs->value(0).isValid()); // the empty text is no NULL
        QCOMPARE(rs->value(0).toString(), text);
        // The server counts the same characters: nothing was stored double-encoded.
        QCOMPARE(rs->value(1).toLongLong(), qlonglong(text.toUcs4().size()));
        // The literal also finds the row again, so it means the same in a WHERE.
        QCOMPARE(
            scalar(*p, QStringLiteral("SELECT COUNT(*) FROM hostile WHERE v = %1").arg(quoted(text))).toInt(),
            1);
    }

    // Strict mode: text that does not fit is an error, not silently cut.
    void overlongTextIsRejected()
    {
        // "zu lang" has seven characters and the column holds five. Without strict mode the server
        // would store the first five and merely warn.
        auto p = connect();
        p->execute(QStringLiteral("CREATE TABLE overlong (v VARCHAR(5))"));
        try {
            p->execute(QStringLiteral("INSERT INTO overlong (v) VALUES (\"zu lang\")"));
            QFAIL("over-long text was accepted");
        } catch (const ProviderException &e) {
            QVERIFY2(e.error().description.startsWith(QStringLiteral("[MariaDB][1406] ")),
                     qPrintable(e.error().description));
        }
        // The refused INSERT must not leave a shortened row behind, and the connection must still
        // answer.
        QCOMPARE(scalar(*p, QStringLiteral("SELECT COUNT(*) FROM overlong")).toInt(), 0);
    }

    // One row per column type: the declaration, an SQL literal, and what the provider should
    // report. Many integer rows use an end of their range, where a wrong width or sign would show.
    void fieldTypes_data()
    {
        QTest::addColumn<QString>("decl");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size"); // -1: not checked
        QTest::addColumn<QVariant>("value");

        // The two helpers fix the type inside the QVariant. fieldTypes compares that type as well,
        // so signed columns must give qlonglong and unsigned ones qulonglong, whatever their
        // width.
        const auto ll = [](qlonglong v) { return QVariant(v); };
        const auto ull = [](qulonglong v) { return QVariant(v); };
        // The size of an integer column is its display width, sign included: 4 has room for -128,
        // and the unsigned 3 in the next row for 255.
        QTest::newRow("tinyint") << "TINYINT"
                                 << "-128" << 16 << 4 << ll(-128);
        QTest::newRow("tinyint unsigned") << "TINYINT UNSIGNED"
                                          << "255" << 17 << 3 << ull(255);
        QTest::newRow("smallint") << "SMALLINT"
                                  << "-32768" << 2 << 6 << ll(-32768);
        QTest::newRow("smallint unsigned") << "SMALLINT UNSIGNED"
                                           << "65535" << 18 << 5 << ull(65535);
        QTest::newRow("mediumint") << "MEDIUMINT"
                                   << "-8388608" << 3 << 9 << ll(-8388608);
        QTest::newRow("int") << "INT"
                             << "-2147483648" << 3 << 11 << ll(-2147483648LL);
        QTest::newRow("int unsigned") << "INT UNSIGNED"
                                      << "4294967295" << 19 << 10 << ull(4294967295ULL);
        QTest::newRow("bigint") << "BIGINT"
                                << "-9223372036854775808" << 20 << 20
                                << ll(std::numeric_limits<qlonglong>::min());
        QTest::newRow("bigint unsigned")
            << "BIGINT UNSIGNED"
            << "18446744073709551615" << 21 << 20 << ull(std::numeric_limits<qulonglong>::max());
        // FLOAT is delivered as a double, like DOUBLE. 1.5 has an exact binary form, so the
        // comparison is not upset by rounding.
        QTest::newRow("float") << "FLOAT"
                               << "1.5" << 4 << -1 << QVariant(1.5);
        QTest::newRow("double") << "DOUBLE"
                                << "-2.5e100" << 5 << -1 << QVariant(-2.5e100);
        // The literal has 30 significant digits, far more than the 15 to 17 a double can carry.
        // The value is therefore delivered as text, with every digit in place.
        QTest::newRow("decimal keeps every digit")
            << "DECIMAL(30,10)"
            << "12345678901234567890.0123456789" << 131 << -1
            << QVariant(QStringLiteral("12345678901234567890.0123456789"));
        QTest::newRow("date") << "DATE"
                              << "'2024-02-29'" << 133 << -1 << QVariant(QDate(2024, 2, 29));
        // A zero date is not NULL: it arrives as a valid QVariant that holds a null QDate, while
        // the NULL in the second table row arrives as an invalid QVariant. The server accepts the
        // literal because the session's sql_mode does not include NO_ZERO_DATE.
        QTest::newRow("zero date") << "DATE"
                                   << "'0000-00-00'" << 133 << -1 << QVariant(QDate());
        QTest::newRow("time") << "TIME"
                              << "'13:45:30'" << 134 << -1 << QVariant(QTime(13, 45, 30));
        // The server's TIME reaches beyond 24 hours, but QTime does not. 100:00:00 becomes a null
        // QTime instead of being wrapped to 04:00:00.
        QTest::newRow("time over a day") << "TIME"
                                         << "'100:00:00'" << 134 << -1 << QVariant(QTime());
        QTest::newRow("datetime") << "DATETIME"
                                  << "'2024-12-31 23:59:58'" << 135 << -1
                                  << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
        QTest::newRow("datetime(3)") << "DATETIME(3)"
                                     << "'2024-01-02 03:04:05.678'" << 135 << -1
                                     << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)));
        QTest::newRow("zero datetime") << "DATETIME"
                                       << "'0000-00-00 00:00:00'" << 135 << -1 << QVariant(QDateTime());
        // The explicit NULL matters: depending on a server setting, a plain TIMESTAMP column is
        // NOT NULL and turns an inserted NULL into the current time. fieldTypes needs a column
        // that really takes NULL.
        QTest::newRow("timestamp") << "TIMESTAMP NULL"
                                   << "'2020-06-15 08:00:00'" << 135 << -1
                                   << QVariant(QDateTime(QDate(2020, 6, 15), QTime(8, 0)));
        QTest::newRow("year") << "YEAR"
                              << "2024" << 2 << -1 << ll(2024);
        // The size is given in characters as declared. In utf8mb4 a character takes up to four
        // bytes, so a size in bytes would be 200 here and not 50.
        QTest::newRow("varchar counts characters")
            << "VARCHAR(50)"
            << "\"Grüße\"" << 202 << 50 << QVariant(QStringLiteral("Grüße"));
        QTest::newRow("char") << "CHAR(10)"
                              << "\"ab\"" << 202 << 10 << QVariant(QStringLiteral("ab"));
        // The size of an ENUM is the length of its longest member, 4 for "nein". For the SET below
        // it is the length of all members joined by commas, 3 for "a,b".
        QTest::newRow("enum") << "ENUM('ja','nein')"
                              << "\"nein\"" << 202 << 4 << QVariant(QStringLiteral("nein"));
        QTest::newRow("set") << "SET('a','b')"
                             << "\"a,b\"" << 202 << 3 << QVariant(QStringLiteral("a,b"));
        QTest::newRow("text") << "TEXT"
                              << "\"€\"" << 203 << -1 << QVariant(QStringLiteral("€"));
        // LONGTEXT can hold 4294967295 bytes, which does not fit the signed 32-bit size field, so
        // the reported size stops at the largest qint32.
        QTest::newRow("longtext") << "LONGTEXT"
                                  << "\"x\"" << 203 << std::numeric_limits<qint32>::max()
                                  << QVariant(QStringLiteral("x"));
        // The length is passed explicitly because the data begins with a zero byte, where a plain
        // C string would end.
        QTest::newRow("varbinary") << "VARBINARY(16)"
                                   << "x'00FF41'" << 204 << 16 << QVariant(QByteArray("\x00\xff\x41", 3));
        // BINARY fills short values with zero bytes up to the declared length, and the provider
        // must hand over that padding: two bytes go in and four come out.
        QTest::newRow("binary pads") << "BINARY(4)"
                                     << "x'0102'" << 204 << 4 << QVariant(QByteArray("\x01\x02\x00\x00", 4));
        // The bytes C3 A4 would be "ä" in UTF-8. A binary column must return them as a QByteArray,
        // not decoded to text.
        QTest::newRow("blob") << "BLOB"
                              << "x'C3A4'" << 205 << 65535 << QVariant(QByteArray("\xc3\xa4", 2));
        // A single bit is read as a bool. Wider BIT columns arrive as raw bytes, so b'101' in the
        // next row gives one byte with the value 5.
        QTest::newRow("bit(1)") << "BIT(1)"
                                << "b'1'" << 11 << -1 << QVariant(true);
        QTest::newRow("bit(8)") << "BIT(8)"
                                << "b'101'" << 204 << -1 << QVariant(QByteArray("\x05", 1));
    }

    // Type code, size, nullability and value of one column; its NULL reads as
    // an invalid QVariant.
    void fieldTypes()
    {
        QFETCH(QString, decl);
        QFETCH(QString, literal);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, value);
        auto p = connect();
        // Every data row needs the table with another column type, so the one from the row before
        // is dropped.
        p->execute(QStringLiteral("DROP TABLE IF EXISTS types"));
        p->execute(QStringLiteral("CREATE TABLE types (id INT NOT NULL, v %1)").arg(decl));
        // Row 1 carries the value and row 2 a NULL in the same column. ORDER BY id in the query
        // fixes which of them is read first.
        p->execute(QStringLiteral("INSERT INTO types VALUES (1, %1), (2, NULL)").arg(literal));

        auto rs = p->query(QStringLiteral("SELECT id, v FROM types ORDER BY id"));
        QCOMPARE(rs->fields().size(), 2);
        const ProviderField &id = rs->fields()[0];
        QCOMPARE(id.name, QStringLiteral("id"));
        QCOMPARE(id.type, qint16(AdoType::adInteger));
        QVERIFY(!id.nullable);
        const ProviderField &f = rs->fields()[1];
        QCOMPARE(f.name, QStringLiteral("v"));
        QCOMPARE(int(f.type), type);
        // Rows with size -1 leave the size open; for all others it must match exactly.
        if (size >= 0)
            QCOMPARE(f.definedSize, size);
        QVERIFY(f.nullable);

        QCOMPARE(rs->rowCount(), 2);
        rs->moveFirst();
        const QVariant got = rs->value(1);
        // The stored type is compared first, because QVariant's == converts between numeric types
        // and would accept a signed 255 where an unsigned one is expected.
        QCOMPARE(got.metaType(), value.metaType());
        QCOMPARE(got, value);
        rs->moveNext();
        QVERIFY(!rs->value(1).isValid());
    }

    void expressionFields()
    {
        auto p = connect();
        auto rs = p->query(QStringLiteral("SELECT NULL AS nichts, \"Text\" AS t, 1 + 1 AS zwei"));
        // A bare NULL has no type of its own in SQL; the provider reports it as nullable text, so
        // callers still get a usable type code.
        QCOMPARE(rs->fields()[0].type, qint16(AdoType::adVarWChar));
        QVERIFY(rs->fields()[0].nullable);
        QCOMPARE(rs->fields()[1].type, qint16(AdoType::adVarWChar));
        // The size of a text literal is its length in characters: 4 for "Text".
        QCOMPARE(rs->fields()[1].definedSize, 4);
        QVERIFY(!rs->fields()[1].nullable);
        rs->moveFirst();
        QVERIFY(!rs->value(0).isValid());
        QCOMPARE(rs->value(1), QVariant(QStringLiteral("Text")));
        QCOMPARE(rs->value(2).toLongLong(), 2);
        // The alias was written as "zwei", so finding it as "ZWEI" shows that field names are
        // matched without regard to case.
        QCOMPARE(rs->fieldIndex(QStringLiteral("ZWEI")), 2);
    }

    void affectedRows()
    {
        auto p = connect();
        // Each count depends on the rows the statements before it left, so the order matters.
        // Creating a table affects no rows and returns 0.
        QCOMPARE(p->execute(QStringLiteral("CREATE TABLE affected (id INT PRIMARY KEY, v INT)")), 0);
        QCOMPARE(p->execute(QStringLiteral("INSERT INTO affected VALUES (1,0),(2,0),(3,0),(4,0),(5,0)")), 5);
        QCOMPARE(p->execute(QStringLiteral("UPDATE affected SET v = 1 WHERE id <= 3")), 3);
        // Rows the UPDATE matched count, even those it leaves as they were.
        QCOMPARE(p->execute(QStringLiteral("UPDATE affected SET v = 1 WHERE id <= 4")), 4);
        QCOMPARE(p->execute(QStringLiteral("UPDATE affected SET v = 2 WHERE id > 99")), 0);
        // This removes rows 4 and 5. The repeated DELETE then finds nothing, and the last one
        // removes the remaining three.
        QCOMPARE(p->execute(QStringLiteral("DELETE FROM affected WHERE id > 3")), 2);
        QCOMPARE(p->execute(QStringLiteral("DELETE FROM affected WHERE id > 3")), 0);
        QCOMPARE(p->execute(QStringLiteral("DELETE FROM affected")), 3);
    }

    // A call of the other kind than the statement must leave the connection in step.
    void resultsOfTheOtherKind()
    {
        auto p = connect();
        p->execute(QStringLiteral("CREATE TABLE kinds (id INT)"));
        p->execute(QStringLiteral("INSERT INTO kinds VALUES (1),(2),(3)"));
        p->execute(QStringLiteral("CREATE PROCEDURE kinds_proc() SELECT id FROM kinds ORDER BY id"));

        // A statement without rows yields a recordset object that is closed, not a null pointer.
        // Callers can ask isOpen(), and moving in it throws.
        auto none = p->query(QStringLiteral("UPDATE kinds SET id = id"));
        QVERIFY(!none->isOpen());
        QVERIFY_THROWS_EXCEPTION(ProviderException, none->moveFirst());

        // execute() has no way to hand out rows, so it returns 0 here. The rows still have to be
        // taken off the connection, or the client library would refuse the next command as out of
        // sync.
        QCOMPARE(p->execute(QStringLiteral("SELECT id FROM kinds")), 0);
        // A CALL sends the rows of the procedure and then a separate closing status. Both must be
        // consumed in execute() and in query(), as the statements after each call depend on it.
        QCOMPARE(p->execute(QStringLiteral("CALL kinds_proc()")), 0);
        auto rs = p->query(QStringLiteral("CALL kinds_proc()"));
        QCOMPARE(rs->rowCount(), 3);
        QCOMPARE(scalar(*p, QStringLiteral("SELECT COUNT(*) FROM kinds")).toInt(), 3);
    }

    void tablesAndViews()
    {
        // A separate database keeps the lists exact, since m_db fills up with the tables of the
        // other tests. cleanupTestCase builds the same name to drop it, so the suffix must agree
        // in both places.
        const QString db = m_db + QStringLiteral("_schema");
        {
            auto admin = connect(QString());
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db));
            admin->execute(QStringLiteral("CREATE DATABASE %1").arg(db));
            // No current database: nothing to list.
            QVERIFY(admin->tables().isEmpty());
            QVERIFY(admin->views().isEmpty());
        }
        auto p = connect(db);
        p->execute(QStringLiteral("CREATE TABLE kunden (id INT)"));
        p->execute(QStringLiteral("CREATE TABLE adressen (id INT)"));
        p->execute(QStringLiteral("CREATE VIEW v_kunden AS SELECT id FROM kunden"));

        const QList<SchemaEntry> tables = p->tables();
        // The view must not appear here: three objects were created, and two of them are tables.
        QCOMPARE(tables.size(), 2);
        // "adressen" was created second but is listed first, so the list is sorted by name and not
        // by creation.
        QCOMPARE(tables[0].name, QStringLiteral("adressen"));
        QCOMPARE(tables[1].name, QStringLiteral("kunden"));
        for (const SchemaEntry &e : tables)
            QCOMPARE(e.type, QStringLiteral("TABLE"));
        const QList<SchemaEntry> views = p->views();
        QCOMPARE(views.size(), 1);
        QCOMPARE(views[0].name, QStringLiteral("v_kunden"));
        QCOMPARE(views[0].type, QStringLiteral("VIEW"));

        // The server's own catalogue lists as system tables.
        auto sys = connect(QStringLiteral("information_schema"));
        // The contents of information_schema vary with the server, so the test asks for the common
        // type and one known table instead of a fixed count.
        const QList<SchemaEntry> sysTables = sys->tables();
        QVERIFY(!sysTables.isEmpty());
        QVERIFY(std::all_of(sysTables.begin(), sysTables.end(),
                            [](const SchemaEntry &e) { return e.type == u"SYSTEM TABLE"; }));
        QVERIFY(std::any_of(sysTables.begin(), sysTables.end(),
                            [](const SchemaEntry &e) { return e.name == u"TABLES"; }));
        QVERIFY(sys->views().isEmpty());
    }

    // The number selects which call of the provider is the first to meet the dead connection. Each
    // of the three has to notice the loss by itself.
    void killedConnection_data()
    {
        QTest::addColumn<int>("call");
        QTest::newRow("query") << 0;
        QTest::newRow("execute") << 1;
        QTest::newRow("tables") << 2;
    }

    // The server drops the session: the next call says so and the provider is closed.
    void killedConnection()
    {
        QFETCH(int, call);
        auto victim = connect();
        // The id must be fetched while the session still lives; it is how the second connection
        // names its target.
        const qlonglong id = scalar(*victim, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        QVERIFY(id > 0);

        auto killer = connect();
        killer->execute(QStringLiteral("KILL %1").arg(id));
        // KILL returns before the session is gone; wait until the server forgot it.
        QElapsedTimer timer;
        timer.start();
        // The wait is bounded: the list is asked every 20 ms, and after 10 seconds the test fails
        // instead of hanging.
        while (
            scalar(
                *killer,
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
                .toInt() > 0) {
            QVERIFY2(timer.elapsed() < 10000, "the killed session stays in the process list");
            QThread::msleep(20);
        }
        QVERIFY(victim->isOpen()); // nobody has noticed yet

        try {
            if (call == 0)
                victim->query(QStringLiteral("SELECT 1"));
            else if (call == 1)
                victim->execute(QStringLiteral("DO 1"));
            else
                victim->tables();
            QFAIL("call on a killed connection did not throw");
        } catch (const ProviderException &e) {
            // The first call after the loss reports Fail with a MariaDB message. The error number
            // is left open, and only the beginning of the text is compared.
            QCOMPARE(e.error().code, ProviderResult::Fail);
            QVERIFY2(e.error().description.startsWith(QStringLiteral("[MariaDB][")),
                     qPrintable(e.error().description));
        }
        // From now on the provider knows it is closed, so further calls give ObjectClosed instead
        // of another connection error.
        expectClosed(*victim);
        QVERIFY_THROWS_EXCEPTION(ProviderException, victim->execute(QStringLiteral("DO 1")));
        victim->close(); // closing twice is harmless

        // The provider opens again on the same object.
        victim->open(connectionString(m_db), QString(), QString());
        // A working query shows that nothing of the lost session is left in the object after
        // open().
        QCOMPARE(scalar(*victim, QStringLiteral("SELECT 1")).toInt(), 1);
    }
};

// Generates a main() with a QCoreApplication, so the test runs without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestMariaDb)
#include "tst_mariadb.moc"
