// The archive's parallel search on real data files: the letters it finds and
// their order must be those of the single statement, also for equal
// recipients, hits in every id range and more hits than the list shows; where
// it cannot run, the single statement answers.

#include "archivesearch.h"
#include "archivesql.h"
#include "datamode.h"
#include "schema.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "tivra.h"

#include <memory>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace notella;

namespace
{

const QString Columns = archiveColumnList(DataMode::Local); // TOP 250

struct Letter {
    QString betreff;
    QString message;
    std::optional<QString> e0; // nullopt: not written, NULL
    QString e1;
};

void insert(TTivra &db, const Letter &l)
{
    QString columns = QStringLiteral("datum, warum, betreff, nachricht, e1, schuber");
    QString values = QStringList{SqlQuote::literal(QStringLiteral("01.02.2026"), db_MSAccess),
                                 SqlQuote::literal(QStringLiteral("Schreiben an ") + l.e1, db_MSAccess),
                                 SqlQuote::literal(l.betreff, db_MSAccess),
                                 SqlQuote::literal(l.message, db_MSAccess),
                                 SqlQuote::literal(l.e1, db_MSAccess),
                                 SqlQuote::literal(QStringLiteral("Allgemein"), db_MSAccess)}
                         .join(u',');
    if (l.e0) {
        columns += QStringLiteral(", e0");
        values += u',' + SqlQuote::literal(*l.e0, db_MSAccess);
    }
    QVERIFY(db.DB_Command(QStringLiteral("INSERT INTO dokumente (%1) VALUES (%2)").arg(columns, values)));
}

// Recipients that collate alike or equal: umlauts, case, NULL and empty firms.
const QList<std::optional<QString>> Firms = {std::nullopt, QString(), QStringLiteral("Öko GmbH"),
                                             QStringLiteral("oko GmbH"), QStringLiteral("Oeko AG")};
const QStringList Names = {QStringLiteral("Müller"),  QStringLiteral("Muller"), QStringLiteral("müller"),
                           QStringLiteral("MÜLLER"),  QStringLiteral("Abel"),   QStringLiteral("Zander 10"),
                           QStringLiteral("Zander 9")};

// n letters; every `every`-th holds the word in a field that changes with i.
void insertMany(TTivra &db, int n, int every, const QString &word)
{
    QVERIFY(db.DB_Command(QStringLiteral("BEGIN")));
    for (int i = 0; i < n; ++i) {
        Letter l{QStringLiteral("Betreff %1").arg(i), QStringLiteral("{\\rtf1 Text %1}").arg(i),
                 Firms[i % Firms.size()], Names[(i / 3) % Names.size()]};
        if (i % every == 0) {
            if ((i / every) % 2)
                l.message = QStringLiteral("{\\rtf1 Der ") + word + QStringLiteral(" gilt.}");
            else
                l.betreff += u' ' + word;
        }
        insert(db, l);
    }
    QVERIFY(db.DB_Command(QStringLiteral("COMMIT")));
}

QList<QStringList> rows(TTivra &db, const QString &select)
{
    QList<QStringList> out;
    if (!db.DB_SELECT(select))
        return {{QStringLiteral("failed: ") + select}};
    for (int r = 0; r < db.Recordset.Rows(); ++r) {
        QStringList cells;
        for (const QString &c : {QStringLiteral("id"), QStringLiteral("datum"), QStringLiteral("betreff"),
                                 QStringLiteral("uebersichtdokempf")})
            cells << db.Recordset.GetValue(r, c);
        out << cells;
    }
    return out;
}

QList<qint64> idsOf(const QList<QStringList> &rows)
{
    QList<qint64> ids;
    for (const QStringList &r : rows)
        ids << r.value(0).toLongLong();
    return ids;
}

// The number the next opened file would get: a limit of it lets no more files open.
int lowestFreeFile()
{
    const int fd = dup(0);
    close(fd);
    return fd;
}

} // namespace

class TestArchiveSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameLettersAndOrderAsSingleStatement_data();
    void sameLettersAndOrderAsSingleStatement();
    void picturesFindWhatTheStatementFinds_data() { sameLettersAndOrderAsSingleStatement_data(); }
    void picturesFindWhatTheStatementFinds();
    void uncommittedLettersAreFound();
    void withoutSecondConnectionTheSingleStatementAnswers();
    void replacedFileIsSearched();

private:
    std::unique_ptr<TTivra> open(const QString &file);

    QTemporaryDir m_dir;
    QString m_file;
    int m_count = 0;
    std::unique_ptr<TTivra> m_db;
};

std::unique_ptr<TTivra> TestArchiveSearch::open(const QString &file)
{
    auto db = std::make_unique<TTivra>();
    if (!db->CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"), false))
        return nullptr;
    return db;
}

void TestArchiveSearch::init()
{
    QVERIFY(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("data%1.zvd").arg(++m_count));
    SqlCipherProvider::createDatabase(m_file, QStringLiteral("kiwo"));
    m_db = open(m_file);
    QVERIFY(m_db);
    for (const QString &sql : currentSchemaStatements())
        QVERIFY2(m_db->DB_Command(sql), qPrintable(sql));
}

void TestArchiveSearch::cleanup()
{
    m_db.reset();
}

void TestArchiveSearch::sameLettersAndOrderAsSingleStatement_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("every");
    QTest::addColumn<QString>("word"); // written into every `every`-th letter
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("gaps"); // some letters deleted, so the ids have holes
    QTest::addColumn<int>("expected");

    // 700 letters, every second a hit: 350, more than the list shows.
    const QString vertrag = QStringLiteral("Vertrag");
    QTest::newRow("more hits than listed, in every range") << 700 << 2 << vertrag << vertrag << false << 250;
    QTest::newRow("rare word, ids with holes")
        << 900 << 50 << QStringLiteral("kündigung") << QStringLiteral("Kündigung") << true << 10;
    QTest::newRow("umlaut in other case")
        << 300 << 7 << QStringLiteral("kündigung") << QStringLiteral("KÜNDIGUNG") << false << 43;
    QTest::newRow("recipient, umlaut in other case")
        << 60 << 5 << vertrag << QStringLiteral("MÜLLER") << false << 27;
    QTest::newRow("folded as LIKE folds: long s is s")
        << 60 << 5 << QStringLiteral("Maſsnahme") << QStringLiteral("MASSNAHME") << false << 12;
    QTest::newRow("umlaut is not its base letter")
        << 60 << 5 << vertrag << QStringLiteral("Muller") << false << 9;
    QTest::newRow("empty term lists all") << 400 << 5 << vertrag << QString() << false << 250;
    QTest::newRow("percent is no wildcard") << 50 << 1 << vertrag << QStringLiteral("%") << false << 0;
    QTest::newRow("no hit") << 100 << 3 << vertrag << QStringLiteral("gibtsnicht") << false << 0;
    QTest::newRow("one letter") << 1 << 1 << vertrag << vertrag << false << 1;
    QTest::newRow("empty table") << 0 << 1 << vertrag << vertrag << false << 0;
}

void TestArchiveSearch::sameLettersAndOrderAsSingleStatement()
{
    QFETCH(int, letters);
    QFETCH(int, every);
    QFETCH(QString, word);
    QFETCH(QString, term);
    QFETCH(bool, gaps);
    QFETCH(int, expected);
    insertMany(*m_db, letters, every, word);
    if (gaps)
        QVERIFY(m_db->DB_Command(
            QStringLiteral("DELETE FROM dokumente WHERE id % 7 = 3 OR id BETWEEN 200 AND 500")));

    const QList<QStringList> single = rows(*m_db, archive::searchSelect(Columns, term, db_MSAccess));
    QCOMPARE(single.size(), expected);
    // What the single statement does with equal recipients: they come by id.
    int ties = 0;
    QVERIFY(m_db->DB_SELECT(archive::searchSelect(QStringLiteral("TOP 250 id, e0, e1"), term, db_MSAccess)));
    for (int r = 1; r < m_db->Recordset.Rows(); ++r) {
        const auto same = [&](const QString &c) {
            return m_db->Recordset.GetValue(r, c) == m_db->Recordset.GetValue(r - 1, c);
        };
        if (same(QStringLiteral("e0")) && same(QStringLiteral("e1"))) {
            ++ties;
            QVERIFY(m_db->Recordset.GetValue(r, QStringLiteral("id")).toLongLong() >
                    m_db->Recordset.GetValue(r - 1, QStringLiteral("id")).toLongLong());
        }
    }
    if (expected > 20)
        QVERIFY(ties > 0);

    for (const int ranges : {1, 2, 7, 16, 5000}) {
        const std::optional<QList<qint64>> ids = archive::parallelSearch(*m_db, term, 250, ranges);
        QVERIFY(ids);
        QCOMPARE(*ids, idsOf(single));
    }
    // A shorter list is the start of the longer one.
    const std::optional<QList<qint64>> first = archive::parallelSearch(*m_db, term, 5);
    QVERIFY(first);
    QCOMPARE(*first, idsOf(single).mid(0, 5));

    const QString listSelect = archive::searchListSelect(m_db.get(), Columns, term);
    QVERIFY2(!listSelect.contains(QStringLiteral("LIKE")), qPrintable(listSelect)); // the parallel way ran
    QCOMPARE(rows(*m_db, listSelect), single);
}

// The search through the letters' pictures, made at start and kept in step
// since, also for letters stored by a writer without the triggers.
void TestArchiveSearch::picturesFindWhatTheStatementFinds()
{
    QFETCH(int, letters);
    QFETCH(int, every);
    QFETCH(QString, word);
    QFETCH(QString, term);
    QFETCH(bool, gaps);
    insertMany(*m_db, letters, every, word);
    addLocalArchiveTables(*m_db);
    insertMany(*m_db, letters / 3, every, word); // after the pictures were made
    if (gaps)
        QVERIFY(m_db->DB_Command(
            QStringLiteral("DELETE FROM dokumente WHERE id % 7 = 3 OR id BETWEEN 200 AND 500")));
    // Texts changed: a hit lost, a hit won.
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente SET betreff='anders', nachricht='{\\rtf1 x}' "
                                            "WHERE id IN (SELECT id FROM dokumente ORDER BY id LIMIT 1)")));
    QVERIFY(m_db->DB_Command(QStringLiteral("UPDATE dokumente SET betreff=%1 WHERE id IN (SELECT id FROM "
                                            "dokumente ORDER BY id DESC LIMIT 1)")
                                 .arg(SqlQuote::literal(QStringLiteral("Neu: ") + word, db_MSAccess))));
    // A letter stored without the triggers: after the last picture, so still read.
    auto *provider = dynamic_cast<SqlCipherProvider *>(m_db->DBConnection()->OleConnect.get());
    QVERIFY(provider);
    QCOMPARE(sqlite3_exec(provider->handle(), "DROP TRIGGER temp.dokumente_suchbild_neu", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    insert(*m_db, {QStringLiteral("Ohne Bild ") + word, QString(), QString(), QStringLiteral("Abel")});

    const QString listSelect = archive::searchListSelect(m_db.get(), Columns, term);
    QCOMPARE(listSelect.contains(QStringLiteral("suchtreffer")), term.size() >= 3);
    QCOMPARE(rows(*m_db, listSelect), rows(*m_db, archive::searchSelect(Columns, term, db_MSAccess)));
}

void TestArchiveSearch::uncommittedLettersAreFound()
{
    insertMany(*m_db, 20, 2, QStringLiteral("vertrag"));
    QVERIFY(m_db->DB_Command(QStringLiteral("BEGIN")));
    insert(*m_db, {QStringLiteral("Neuer Vertrag"), QStringLiteral("x"), QString(), QStringLiteral("Abel")});
    // The second connection would not see the letter: the program's own statement answers.
    QVERIFY(!archive::parallelSearch(*m_db, QStringLiteral("Vertrag"), 250));
    const QList<QStringList> found =
        rows(*m_db, archive::searchListSelect(m_db.get(), Columns, QStringLiteral("Vertrag")));
    QCOMPARE(found.size(), 11);
    QCOMPARE(found, rows(*m_db, archive::searchSelect(Columns, QStringLiteral("Vertrag"), db_MSAccess)));
    QVERIFY(m_db->DB_Command(QStringLiteral("ROLLBACK")));
}

void TestArchiveSearch::withoutSecondConnectionTheSingleStatementAnswers()
{
    insertMany(*m_db, 30, 3, QStringLiteral("vertrag"));
    const QList<QStringList> single =
        rows(*m_db, archive::searchSelect(Columns, QStringLiteral("Vertrag"), db_MSAccess));
    QCOMPARE(single.size(), 10);
    // No file may be opened any more, so the second connection cannot be.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFreeFile());
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const std::optional<QList<qint64>> ids = archive::parallelSearch(*m_db, QStringLiteral("Vertrag"), 250);
    const QString listSelect = archive::searchListSelect(m_db.get(), Columns, QStringLiteral("Vertrag"));
    const QList<QStringList> found = rows(*m_db, listSelect);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY(!ids);
    QCOMPARE(found, single);
    // Once files open again, the search runs in parallel again.
    QVERIFY(archive::parallelSearch(*m_db, QStringLiteral("Vertrag"), 250));
}

void TestArchiveSearch::replacedFileIsSearched()
{
    insertMany(*m_db, 30, 3, QStringLiteral("vertrag"));
    QCOMPARE(archive::parallelSearch(*m_db, QStringLiteral("Vertrag"), 250)->size(),
             10); // second connection open
    // Another program puts a different data file in its place (a restored backup).
    const QString other = m_dir.filePath(QStringLiteral("other.zvd"));
    SqlCipherProvider::createDatabase(other, QStringLiteral("kiwo"));
    {
        std::unique_ptr<TTivra> db = open(other);
        QVERIFY(db);
        for (const QString &sql : currentSchemaStatements())
            QVERIFY(db->DB_Command(sql));
        insertMany(*db, 12, 4, QStringLiteral("vertrag"));
    }
    QVERIFY(QFile::remove(m_file));
    QVERIFY(QFile::rename(other, m_file));

    for (int round = 0; round < 2; ++round) {
        const QList<QStringList> found =
            rows(*m_db, archive::searchListSelect(m_db.get(), Columns, QStringLiteral("Vertrag")));
        QCOMPARE(found.size(), 3);
        QCOMPARE(found, rows(*m_db, archive::searchSelect(Columns, QStringLiteral("Vertrag"), db_MSAccess)));
    }
}

QTEST_GUILESS_MAIN(TestArchiveSearch)
#include "tst_archivesearch.moc"
