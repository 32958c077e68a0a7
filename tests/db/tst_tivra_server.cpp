// The database component in server mode against the real MariaDB server.

#include "fakedialogs.h"
#include "sqlquote.h"
#include "testenv.h"
#include "tivra.h"

#include <QtTest>

// Checks TTivra in its db_MYSQL kind against a live server, looking at what a caller can see:
// return values, message boxes, the affected-row count and the in-memory Recordset. Each test
// opens its own TTivra through connect(), using the server details that REQUIRE_MYSQL puts into a
// variable named server. Statements then go through DB_Command, DB_INSERT, DB_SELECT or DB_Delete,
// and results are read back from Recordset. The tables live in the server's database and can
// outlast a run, so the tests drop them first or create them with IF NOT EXISTS.
class TestTivraServer : public QObject
{
    Q_OBJECT

    bool connect(TTivra &t, const testenv::MySqlServer &s)
    {
        // All settings go in before CreateDBConnection(), which gets no arguments here. The
        // helper's name hides QObject::connect inside this class, so a signal connection would
        // need the qualified name.
        t.SetDBType(db_MYSQL);
        t.SetDBDataSource(s.server());
        t.SetDBInitialDB(s.database);
        t.SetDBUsername(s.user);
        t.SetDBPassword(s.password);
        t.SetDBCanShowMSG(true);
        return t.CreateDBConnection();
    }

private slots:
    void rejectedStatementShowsOneBox();
    void wrongPasswordFails();
    void hostileValuesRoundTrip();
    void schemaQuestions();
    void selectAsText_data();
    void selectAsText();
    void largeTextResult();
};

void TestTivraServer::rejectedStatementShowsOneBox()
{
    REQUIRE_MYSQL(server);
    // Created before the connection, so the records would also show a box raised while connecting.
    notella::FakeDialogs fake;
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(fake.records().isEmpty());
    // The misspelt CREAT is refused by the server; that must give false and exactly one box, not
    // one per layer.
    QVERIFY(!t.DB_Command(QStringLiteral("CREAT TABLE broken (x int)")));
    QCOMPARE(fake.messages().size(), 1);
    const auto &err = t.DBConnection()->LastError;
    QVERIFY(err.code < 0);
    QVERIFY(err.msg.contains(QStringLiteral("SQL syntax")));
    // For a message "m" and code -5 the box reads "m", a line break, then " (ERROR CODE: -5)".
    QCOMPARE(fake.messages().first().message.text,
             err.msg + QStringLiteral("\r\n (ERROR CODE: ") + QString::number(err.code) + u')');
    QCOMPARE(fake.messages().first().message.caption, err.src);
}

void TestTivraServer::wrongPasswordFails()
{
    REQUIRE_MYSQL(server);
    notella::FakeDialogs fake;
    TTivra t;
    // Host, database and user stay right, so the failure comes from the server's login check and
    // not from an unreachable host.
    server.password = QStringLiteral("falsch");
    QVERIFY(!connect(t, server));
    QVERIFY(!t.IsDBConnect());
    QVERIFY(t.DBConnection()->LastError.msg.contains(QStringLiteral("Access denied")));
    QCOMPARE(fake.messages().size(), 1);
    // The connection object remains readable after the failure, including the string it tried.
    QVERIFY(!t.DBConnection()->LastConnectionString.isEmpty());
}

void TestTivraServer::hostileValuesRoundTrip()
{
    REQUIRE_MYSQL(server);
    TTivra t;
    QVERIFY(connect(t, server));
    // Rows left by an earlier run would spoil the count and the delete check at the end.
    QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE IF EXISTS tivra_hostile")));
    // LONGTEXT, because the last value takes 204800 bytes in UTF-8 and TEXT ends at 65535;
    // utf8mb4, because the emoji needs four bytes.
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE tivra_hostile (id INT AUTO_INCREMENT PRIMARY KEY, "
                                        "val LONGTEXT) CHARACTER SET utf8mb4")));
    // Each value strains the literal differently: both quote kinds, a closed VALUES list, a
    // trailing backslash that could swallow the closing quote, a backslash before a quote, a
    // four-byte character, and sheer length.
    const QStringList values = {u"Er sagte \"Hallo\" und 'tschüss'"_qs,
                                u"x\"); DROP TABLE tivra_hostile; --"_qs,
                                u"C:\\Briefe\\neu\\"_qs,
                                u"\\\" OR 1=1 -- "_qs,
                                u"Grüße – 100 € 😀"_qs,
                                QString(100 * 1024, u'ß')};
    for (const QString &v : values) {
        QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO tivra_hostile (val) VALUES(%1)")
                                .arg(SqlQuote::literal(v, db_MYSQL))));
        // AUTO_INCREMENT gives the newest row the highest id, so this reads back the value just
        // inserted.
        QVERIFY(t.DB_SELECT(QStringLiteral("SELECT val FROM tivra_hostile ORDER BY id DESC LIMIT 1")));
        // The column is called val; asking for VAL shows that the lookup ignores case.
        QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("VAL")), v);
    }
    // Six rows prove that the embedded DROP TABLE was stored as text and not run.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM tivra_hostile")));
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("n")), QString::number(values.size()));
    QVERIFY(t.DB_Delete(QStringLiteral("DELETE FROM tivra_hostile")));
    QCOMPARE(t.GetLastRowsAffected(), int(values.size()));
}

void TestTivraServer::schemaQuestions()
{
    REQUIRE_MYSQL(server);
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(t.DB_Command(
        QStringLiteral("CREATE TABLE IF NOT EXISTS Update_v03 (id INT PRIMARY KEY, gruppe TEXT)")));
    // The table was created as Update_v03, so the name must be found in another case too.
    QVERIFY(t.ISTable(QStringLiteral("update_v03")));
    QVERIFY(!t.ISTable(QStringLiteral("gibtsnicht")));
    // The entry put in beforehand shows that GetAllViews() empties the list even when it returns
    // false.
    QStringList views{u"x"_qs};
    QVERIFY(!t.GetAllViews(views));
    QVERIFY(views.isEmpty());
    // No row has id -1: the SELECT still succeeds, with 0 rows and the column name filled in.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM Update_v03 WHERE id = -1")));
    QCOMPARE(t.GetLastRowsAffected(), 0);
    QCOMPARE(t.Recordset.Columns, QStringList{u"gruppe"_qs});
    QCOMPARE(t.GetDataTypeAsString(203), QString()); // names exist for the Access kind only
}

void TestTivraServer::selectAsText_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("castError");

    // NULL reads back as the text NULL, just like the string "NULL" in column d, while an empty
    // string stays empty.
    QTest::newRow("text, NULL and empty")
        << "SELECT \"Grüße\" AS a, NULL AS b, \"\" AS c, \"NULL\" AS d" << QStringList{"a", "b", "c", "d"}
        << QStringList{u"Grüße"_qs, "NULL", "", "NULL"} << false;
    // Values come in German notation, without trailing zeros: 12.50 becomes 12,5 and 2024-02-29
    // becomes 29.02.2024.
    QTest::newRow("numbers, dates and text")
        << "SELECT 42 AS n, CAST(12.50 AS DECIMAL(6,2)) AS d, 1.5e0 AS f, DATE '2024-02-29' AS t, "
           "TIMESTAMP '2024-02-29 13:45:00' AS ts, \"x\" AS s"
        << QStringList{"n", "d", "f", "t", "ts", "s"}
        << QStringList{"42", "12,5", "1,5", "29.02.2024", "29.02.2024 13:45:00", "x"} << false;
    QTest::newRow("one name twice takes the first value")
        << "SELECT \"eins\" AS v, \"zwei\" AS v" << QStringList{"v", "v"} << QStringList{"eins", "eins"}
        << false;
    // The SELECT itself succeeds; the binary column gives empty text and leaves CastError on the
    // recordset.
    QTest::newRow("binary has no text")
        << "SELECT \"a\" AS s, x'00FF' AS b" << QStringList{"s", "b"} << QStringList{"a", ""} << true;
}

// Every value of a SELECT in its text form, whichever way the result is filled.
void TestTivraServer::selectAsText()
{
    QFETCH(QString, select);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, texts);
    QFETCH(bool, castError);
    REQUIRE_MYSQL(server);
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(t.DB_SELECT(select));
    QCOMPARE(t.Recordset.Columns, columns);
    QCOMPARE(t.Recordset.Rows(), 1);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(t.Recordset.GetValue(0, i), texts[i]);
    QCOMPARE(t.DBConnection()->TivraRecordset->LastError.code,
             castError ? ProviderResult::CastError : qint32(0));
}

// Many rows of text, NULL among them, through to the in-memory result; the
// live recordset reads the same, and a failed SELECT keeps the last result.
void TestTivraServer::largeTextResult()
{
    REQUIRE_MYSQL(server);
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE IF EXISTS tivra_large")));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE tivra_large (id INT PRIMARY KEY, a VARCHAR(40), "
                                        "b TEXT) CHARACTER SET utf8mb4")));
    const int rows = 3000;
    // A null QString marks the special rows: a at multiples of 7, b at multiples of 5, so rows 0
    // and 35 have both.
    const auto a = [](int i) { return i % 7 == 0 ? QString() : QStringLiteral("Straße %1").arg(i); };
    const auto b = [](int i) { return i % 5 == 0 ? QString() : QStringLiteral("Köln €%1").arg(i); };
    QString insert = QStringLiteral("INSERT INTO tivra_large VALUES ");
    for (int i = 0; i < rows; ++i) {
        // Builds one statement for all rows, with a comma before each but the first. The last
        // arg() call fills %3 and %4 in one pass, so text put in for %3 is not searched for %4. A
        // null a is written as NULL, a null b as an empty string.
        insert += QStringLiteral("%1(%2, %3, %4)")
                      .arg(i ? QStringLiteral(",") : QString())
                      .arg(i)
                      .arg(a(i).isNull() ? QStringLiteral("NULL") : SqlQuote::literal(a(i), db_MYSQL),
                           b(i).isNull() ? QStringLiteral("\"\"") : SqlQuote::literal(b(i), db_MYSQL));
    }
    QVERIFY(t.DB_INSERT(insert));

    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT a, b FROM tivra_large ORDER BY id")));
    QCOMPARE(t.GetLastRowsAffected(), rows);
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(t.Recordset.GetValue(i, QStringLiteral("A")), a(i).isNull() ? u"NULL"_qs : a(i));
        QCOMPARE(t.Recordset.GetValue(i, 1), b(i).isNull() ? QString() : b(i));
    }
    // One past the last row and one past the last column both give empty text.
    QCOMPARE(t.Recordset.GetValue(rows, 0), QString());
    QCOMPARE(t.Recordset.GetValue(0, 2), QString());

    TTivraRec &live = *t.DBConnection()->TivraRecordset;
    // Filling the in-memory result has run the live recordset to its end, so it must be rewound
    // before reading.
    QVERIFY(live.EOF_());
    QVERIFY(live.MoveFirst());
    QVERIFY(live.MoveNext());
    QCOMPARE(live.GetVal(QStringLiteral("a")), a(1));
    QVariant v;
    QVERIFY(live.GetVal(QStringLiteral("b"), QMetaType::QString, v));
    QCOMPARE(v.toString(), b(1));
    // Counted from the current row 1, six further is row 7, and 7 % 7 == 0 makes its a NULL.
    QVERIFY(live.MoveTO(6));
    QVERIFY(!live.GetVal(QStringLiteral("a"), QMetaType::QString, v)); // row 7 holds NULL
    QCOMPARE(live.GetVal(QStringLiteral("a")), u"NULL"_qs);

    // The copy is taken before the next SELECT replaces t.Recordset, and must keep its 3000 rows
    // afterwards.
    TDBRecordsets copy;
    copy.Assign(t.Recordset);
    QVERIFY(!t.DB_SELECT(QStringLiteral("SELECT a FROM fehlt")));
    QCOMPARE(t.Recordset.Rows(), rows);
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id, a FROM tivra_large WHERE id = 1")));
    QCOMPARE(t.Recordset.Rows(), 1);
    QCOMPARE(t.Recordset.GetValue(0, 1), a(1));
    QCOMPARE(copy.Rows(), rows);
    QCOMPARE(copy.GetValue(rows - 1, 1), b(rows - 1));
}

QTEST_GUILESS_MAIN(TestTivraServer)
#include "tst_tivra_server.moc"
