// German list order and the exact text comparison of the duplicate checks,
// on a real SQLCipher file and on the MariaDB server (Unicode and latin1 tables).

#include "fakedialogs.h"
#include "germanorder.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "testenv.h"
#include "tivra.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// In the order a German reader expects; inserted shuffled.
const QStringList GermanNames = {u"Abel"_qs,  u"Ärztehaus Nord"_qs, u"becker"_qs, u"Muller"_qs, u"Müller"_qs,
                                 u"Özkan"_qs, u"Strasse"_qs,        u"Straße"_qs, u"Zander"_qs};

// The process id keeps test runs that share one server apart. Within a run the name stays the
// same, so creating, filling, reading and dropping all reach the same table.
QString table()
{
    return QStringLiteral("namen_%1").arg(QCoreApplication::applicationPid());
}

// Each row also gets "Ort " plus its name in the second column, which checkSameText counts on. A
// failed insert marks the test as failed but leaves only this helper, not its caller.
void insertNames(TTivra &db, const QStringList &names)
{
    QStringList shuffled = names;
    // Without the shuffle, rows returned in insertion order could pass for sorted ones.
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    for (const QString &n : std::as_const(shuffled))
        QVERIFY(db.DB_INSERT(QStringLiteral("INSERT INTO %1 (name, ort) VALUES (%2, %3)")
                                 .arg(table(), SqlQuote::literal(n, db.DBType()),
                                      SqlQuote::literal(u"Ort "_qs + n, db.DBType()))));
}

QStringList sortedNames(TTivra &db, const QStringList &columns)
{
    // The ORDER BY text is appended directly to the table name, so orderBy has to bring its own
    // leading space. The marker returned on failure matches no expected list, so the caller's
    // comparison fails and shows it.
    if (!db.DB_SELECT(QStringLiteral("SELECT name FROM ") + table() +
                      GermanOrder::orderBy(columns, db.DBType())))
        return {u"<Fehler>"_qs};
    QStringList out;
    for (int row = 0; row < db.Recordset.Rows(); ++row)
        out << db.Recordset.GetValue(row, 0);
    return out;
}

// Stored text, the text asked for, and whether the duplicate check sees them as the same.
struct SameCase {
    QString stored;
    QString probe;
    bool same;
};
// The false pairs differ in one respect each: umlaut, case, trailing space, ß against ss. The last
// pair holds quotes and a backslash, which must survive the quoting of either database.
const QList<SameCase> SameCases = {
    {u"Müller"_qs, u"Müller"_qs, true},   {u"Müller"_qs, u"Muller"_qs, false},
    {u"Müller"_qs, u"müller"_qs, false},  {u"Müller"_qs, u"Müller "_qs, false},
    {u"Straße"_qs, u"Strasse"_qs, false}, {u"Max \"Mäx\" C:\\"_qs, u"Max \"Mäx\" C:\\"_qs, true},
};

// Empties the table for each case, so callers must be finished with their own rows.
void checkSameText(TTivra &db)
{
    for (const SameCase &c : SameCases) {
        QVERIFY(db.DB_Delete(QStringLiteral("DELETE FROM ") + table()));
        insertNames(db, {c.stored});
        // The condition on ort is built from the stored text and should hold in each case, leaving
        // the name to decide. With "Müller" stored and "Muller" asked for, ort matches, name does
        // not, and no row comes back.
        QVERIFY(db.DB_SELECT(QStringLiteral("SELECT name FROM %1 WHERE %2 AND %3")
                                 .arg(table(), GermanOrder::sameText(u"name"_qs, c.probe, db.DBType()),
                                      GermanOrder::sameText(u"ort"_qs, u"Ort "_qs + c.stored, db.DBType()))));
        QVERIFY2(db.Recordset.Rows() == (c.same ? 1 : 0), qPrintable(c.stored + u" / "_qs + c.probe));
    }
}

} // namespace

class TestGermanOrder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void embedded()
    {
        // Declared before the connection, so it is still there when the connection is destroyed.
        notella::FakeDialogs fake;
        const QString file = m_dir.filePath(u"data.zvd"_qs);
        SqlCipherProvider::createDatabase(file, u"kiwo"_qs);
        TTivra db;
        QVERIFY(db.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, u"kiwo"_qs, false));
        // An index as the program's files have them: written byte-wise, not in the list order.
        QVERIFY(db.DB_Command(QStringLiteral("CREATE TABLE %1 ([id] AUTOINCREMENT, [name] text, [ort] text, "
                                             "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")
                                  .arg(table())));
        QVERIFY(db.DB_Command(QStringLiteral("CREATE INDEX %1_name ON %1 (name)").arg(table())));
        insertNames(db, GermanNames);
        QCOMPARE(sortedNames(db, {u"name"_qs}), GermanNames);

        // Numbers in numeric order, and the second column decides only among equal first ones.
        QVERIFY(db.DB_Delete(QStringLiteral("DELETE FROM ") + table()));
        insertNames(db, {u"Anlage 10"_qs, u"Anlage 9"_qs, u"anlage 2"_qs});
        // Byte order would give the exact reverse: "Anlage 10", "Anlage 9", "anlage 2", since "1"
        // sorts before "9" and capitals before small letters.
        QCOMPARE(sortedNames(db, {u"name"_qs}),
                 (QStringList{u"anlage 2"_qs, u"Anlage 9"_qs, u"Anlage 10"_qs}));
        QVERIFY(db.DB_Command(QStringLiteral("UPDATE %1 SET ort = \"Ort\"").arg(table())));
        QVERIFY(db.DB_Command(
            QStringLiteral("UPDATE %1 SET ort = \"Öhringen\" WHERE name = \"Anlage 10\"").arg(table())));
        // "Öhringen" sorts like "Ohringen", before "Ort", so "Anlage 10" leads although its name
        // is last. The other two tie on "Ort" and fall back to their names.
        QCOMPARE(sortedNames(db, {u"ort"_qs, u"name"_qs}),
                 (QStringList{u"Anlage 10"_qs, u"anlage 2"_qs, u"Anlage 9"_qs}));

        checkSameText(db);
        QVERIFY(fake.records().isEmpty());
    }

    // Runs server() once per character set, and both runs use the same table name.
    void server_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::newRow("utf8mb4") << u"utf8mb4"_qs;
        QTest::newRow("latin1 (older tables)") << u"latin1"_qs;
    }

    void server()
    {
        QFETCH(QString, charset);
        REQUIRE_MYSQL(server);
        notella::FakeDialogs fake;
        TTivra db;
        db.SetDBType(db_MYSQL);
        db.SetDBDataSource(server.server());
        db.SetDBInitialDB(server.database);
        db.SetDBUsername(server.user);
        db.SetDBPassword(server.password);
        // This call takes no arguments, so the setters above must come first.
        QVERIFY(db.CreateDBConnection());
        db.DB_Command(QStringLiteral("DROP TABLE IF EXISTS ") + table());
        // The server's default collation ignores accents in "=" and ORDER BY.
        QVERIFY(db.DB_Command(QStringLiteral("CREATE TABLE %1 (id INT AUTO_INCREMENT PRIMARY KEY, name TEXT, "
                                             "ort TEXT, INDEX (name(64))) CHARACTER SET %2")
                                  .arg(table(), charset)));
        insertNames(db, GermanNames);
        QCOMPARE(sortedNames(db, {u"name"_qs}), GermanNames);
        checkSameText(db);
        // Unlike the file in the temporary directory, a server table would outlive the test.
        QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE ") + table()));
        QVERIFY(fake.records().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGermanOrder)
#include "tst_germanorder.moc"
