// The list order's table of the embedded database: a folder's first rows
// through it must be exactly those of the statement that sorts every letter,
// for recipients that collate alike, share long beginnings or are no text,
// at every cut, and stay so while letters are stored, changed, moved and
// deleted; a table that fell behind or whose keys another ICU version made
// is made afresh at start.

#include "archivesql.h"
#include "germanorder.h"
#include "programfixture.h"
#include "schema.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "tivra.h"
#include "tivraconnect.h"

#include <memory>
#include <optional>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace notella;

namespace
{

const QString Columns = QStringLiteral("id, e0, e1, datum, betreff");

// Recipients that collate alike or equal, differ only after a long common
// beginning, order by number, end in blanks, or are no text at all.
const QList<std::optional<QString>> Firms = {
    std::nullopt,
    QString(),
    QStringLiteral("Öko GmbH"),
    QStringLiteral("oko GmbH"),
    QStringLiteral("Oeko AG"),
    QStringLiteral("Straße AG"),
    QStringLiteral("Strasse AG"),
    QStringLiteral("Anlage 9"),
    QStringLiteral("Anlage 10"),
    QStringLiteral("Abel "),
    QStringLiteral("Abel\t"),
    QStringLiteral("Abel"),
    QString(60, u'x') + QStringLiteral(" Ende B"),
    QString(60, u'x') + QStringLiteral(" Ende A"),
    QString(60, u'X') + QStringLiteral(" Ende a"),
    QStringLiteral("Żabka"),
    QStringLiteral("Ελλάς"),
};
const QStringList Names = {QStringLiteral("Müller"), QStringLiteral("Muller"), QStringLiteral("Abel")};
const QStringList Folders = {QStringLiteral("Allgemein"), QStringLiteral("Privates")};

QString literal(const std::optional<QString> &v)
{
    return v ? SqlQuote::literal(*v, db_MSAccess) : QStringLiteral("NULL");
}

QList<QStringList> rows(TTivra &db, const QString &select)
{
    QList<QStringList> out;
    if (!db.DB_SELECT(select))
        return {{QStringLiteral("failed: ") + select}};
    for (int r = 0; r < db.Recordset.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < db.Recordset.Columns.size(); ++c)
            row << db.Recordset.GetValue(r, c);
        out << row;
    }
    return out;
}

sqlite3 *handle(TTivra &db)
{
    auto *provider = dynamic_cast<SqlCipherProvider *>(db.DBConnection()->OleConnect.get());
    return provider ? provider->handle() : nullptr;
}

} // namespace

class TestListOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameRowsAsSortingEverything();
    void keptInStepByTriggers();
    void tableThatFellBehindIsMadeAfresh();

private:
    // Every folder (and all letters) at several cuts, both ways.
    void compareAllCuts();
    void insertLetters(int from, int count);

    QTemporaryDir m_dir;
    int m_file = 0;
    std::unique_ptr<TTivra> m_db;
};

void TestListOrder::init()
{
    m_db = std::make_unique<TTivra>();
    QVERIFY(testenv::newDataFile(*m_db, m_dir.filePath(QStringLiteral("data%1.zvd").arg(++m_file))));
}

void TestListOrder::cleanup()
{
    m_db.reset();
}

void TestListOrder::insertLetters(int from, int count)
{
    for (int i = from; i < from + count; ++i)
        QVERIFY(m_db->DB_Command(
            QStringLiteral("INSERT INTO dokumente (betreff, e0, e1, schuber) VALUES (%1, %2, %3, %4)")
                .arg(SqlQuote::literal(QStringLiteral("Brief %1").arg(i), db_MSAccess),
                     literal(Firms[i % Firms.size()]),
                     SqlQuote::literal(Names[(i / Firms.size()) % Names.size()], db_MSAccess),
                     SqlQuote::literal(Folders[(i / 7) % Folders.size()], db_MSAccess))));
}

void TestListOrder::compareAllCuts()
{
    QVERIFY(m_db->ISTable(QString::fromLatin1(GermanOrder::ListOrder::Table)));
    const QList<std::optional<QString>> folders = {std::nullopt, Folders[0], Folders[1],
                                                   QStringLiteral("Leer")};
    for (const std::optional<QString> &folder : folders) {
        for (const int limit : {1, 2, 5, 13, 40, 250}) {
            const QString columns = QStringLiteral("TOP %1 ").arg(limit) + Columns;
            const QList<QStringList> expected =
                rows(*m_db, archive::folderSelect(columns, folder, db_MSAccess));
            const QList<QStringList> actual =
                rows(*m_db, archive::listOrderFolderSelect(columns, folder, limit));
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("folder %1, first %2")
                                                        .arg(folder.value_or(QStringLiteral("(alle)")))
                                                        .arg(limit)));
        }
    }
}

void TestListOrder::sameRowsAsSortingEverything()
{
    addLocalArchiveTables(*m_db);
    insertLetters(0, 120);
    // A recipient that is a number sorts before every text.
    QVERIFY(m_db->DB_Command(QStringLiteral("INSERT INTO dokumente (betreff, e0, e1, schuber) VALUES "
                                            "('Zahl', 4711, 'Abel', 'Allgemein')")));
    // A letter in no folder is listed with all letters only.
    QVERIFY(m_db->DB_Command(QStringLiteral("INSERT INTO dokumente (betreff, e0, e1, schuber) VALUES "
                                            "('Ohne Ordner', 'Aaron', 'Abel', NULL)")));
    compareAllCuts();
}

void TestListOrder::keptInStepByTriggers()
{
    insertLetters(0, 60); // before the table: filled when it is made
    addLocalArchiveTables(*m_db);
    insertLetters(60, 40);
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente SET e0='Aaron' WHERE id IN (5, 17, 80)")));
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente SET e0=NULL WHERE id=33")));
    QVERIFY(m_db->DB_Command(QStringLiteral(
        "UPDATE dokumente SET e1='Zeta', betreff='Neu', datum='02.03.2026' WHERE id IN (7, 70)")));
    QVERIFY(
        m_db->DB_Command(QStringLiteral("UPDATE dokumente SET schuber='Privates' WHERE id IN (1, 2, 90)")));
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente SET id=500 WHERE id=3")));
    QVERIFY(m_db->DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id IN (4, 12, 61)")));
    // Each letter has exactly its row, with the key of its recipient now.
    const QString drift =
        QStringLiteral("SELECT count(*) AS n FROM dokumente d LEFT JOIN dokumente_ordnung o ON o.id=d.id "
                       "WHERE o.id IS NULL OR o.schuber IS NOT IFNULL(d.schuber, X'') OR o.e0 IS NOT d.e0 OR "
                       "o.e1 IS NOT d.e1 "
                       "OR o.datum IS NOT d.datum OR o.betreff IS NOT d.betreff OR "
                       "o.schluessel IS NOT deutsch_schluessel(d.e0)");
    QCOMPARE(rows(*m_db, drift), (QList<QStringList>{{QStringLiteral("0")}}));
    QCOMPARE(rows(*m_db, QStringLiteral("SELECT count(*) AS n FROM dokumente_ordnung")),
             rows(*m_db, QStringLiteral("SELECT count(*) AS n FROM dokumente")));
    compareAllCuts();
}

void TestListOrder::tableThatFellBehindIsMadeAfresh()
{
    insertLetters(0, 30);
    addLocalArchiveTables(*m_db);
    // A writer without the triggers (another program, an older version).
    QVERIFY(handle(*m_db));
    QCOMPARE(
        sqlite3_exec(handle(*m_db), "DROP TRIGGER temp.dokumente_ordnung_neu", nullptr, nullptr, nullptr),
        SQLITE_OK);
    insertLetters(30, 10);
    QVERIFY(!GermanOrder::ListOrder::current(handle(*m_db)));
    addLocalArchiveTables(*m_db); // the next start
    QVERIFY(GermanOrder::ListOrder::current(handle(*m_db)));
    insertLetters(40, 10); // and the triggers are back
    compareAllCuts();

    // Keys made by another ICU version may sort otherwise: made afresh too.
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente_ordnung_art SET art='1:00000000'")));
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente_ordnung SET schluessel=X'01'")));
    QVERIFY(!GermanOrder::ListOrder::current(handle(*m_db)));
    addLocalArchiveTables(*m_db);
    QVERIFY(GermanOrder::ListOrder::current(handle(*m_db)));
    compareAllCuts();
}

QTEST_MAIN(TestListOrder)
#include "tst_listorder.moc"
