// The database component in server mode against the real MariaDB server.

#include "fakedialogs.h"
#include "sqlquote.h"
#include "testenv.h"
#include "tivra.h"

#include <QtTest>

class TestTivraServer : public QObject
{
    Q_OBJECT

    bool connect(TTivra &t, const testenv::MySqlServer &s)
    {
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
};

void TestTivraServer::rejectedStatementShowsOneBox()
{
    REQUIRE_MYSQL(server);
    notella::FakeDialogs fake;
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(fake.records().isEmpty());
    QVERIFY(!t.DB_Command(QStringLiteral("CREAT TABLE broken (x int)")));
    QCOMPARE(fake.messages().size(), 1);
    const auto &err = t.DBConnection()->LastError;
    QVERIFY(err.code < 0);
    QVERIFY(err.msg.contains(QStringLiteral("SQL syntax")));
    QCOMPARE(fake.messages().first().message.text,
             err.msg + QStringLiteral("\r\n (ERROR CODE: ") + QString::number(err.code) + u')');
    QCOMPARE(fake.messages().first().message.caption, err.src);
}

void TestTivraServer::wrongPasswordFails()
{
    REQUIRE_MYSQL(server);
    notella::FakeDialogs fake;
    TTivra t;
    server.password = QStringLiteral("falsch");
    QVERIFY(!connect(t, server));
    QVERIFY(!t.IsDBConnect());
    QVERIFY(t.DBConnection()->LastError.msg.contains(QStringLiteral("Access denied")));
    QCOMPARE(fake.messages().size(), 1);
    QVERIFY(!t.DBConnection()->LastConnectionString.isEmpty());
}

void TestTivraServer::hostileValuesRoundTrip()
{
    REQUIRE_MYSQL(server);
    TTivra t;
    QVERIFY(connect(t, server));
    QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE IF EXISTS tivra_hostile")));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE tivra_hostile (id INT AUTO_INCREMENT PRIMARY KEY, "
                                        "val LONGTEXT) CHARACTER SET utf8mb4")));
    const QStringList values = {u"Er sagte \"Hallo\" und 'tschüss'"_qs,
                                u"x\"); DROP TABLE tivra_hostile; --"_qs,
                                u"C:\\Briefe\\neu\\"_qs,
                                u"\\\" OR 1=1 -- "_qs,
                                u"Grüße – 100 € 😀"_qs,
                                QString(100 * 1024, u'ß')};
    for (const QString &v : values) {
        QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO tivra_hostile (val) VALUES(%1)")
                                .arg(SqlQuote::literal(v, db_MYSQL))));
        QVERIFY(t.DB_SELECT(QStringLiteral("SELECT val FROM tivra_hostile ORDER BY id DESC LIMIT 1")));
        QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("VAL")), v);
    }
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
    QVERIFY(t.ISTable(QStringLiteral("update_v03")));
    QVERIFY(!t.ISTable(QStringLiteral("gibtsnicht")));
    QStringList views{u"x"_qs};
    QVERIFY(!t.GetAllViews(views));
    QVERIFY(views.isEmpty());
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM Update_v03 WHERE id = -1")));
    QCOMPARE(t.GetLastRowsAffected(), 0);
    QCOMPARE(t.Recordset.Columns, QStringList{u"gruppe"_qs});
    QCOMPARE(t.GetDataTypeAsString(203), QString()); // names exist for the Access kind only
}

QTEST_GUILESS_MAIN(TestTivraServer)
#include "tst_tivra_server.moc"
