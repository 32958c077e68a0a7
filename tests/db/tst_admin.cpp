// Administration of the database files: creating, password changes,
// compacting into a new file, and the SQL Server list.

#include "accessadmin.h"
#include "fakedialogs.h"
#include "filelock.h"
#include "sqlcipherprovider.h"
#include "tivra.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using notella::FakeDialogs;

// Runs the administration functions against real database files: creating, changing the password,
// compacting, checking a copy, and listing servers. makeDatabase writes a file with one known row
// and readBack fetches it with a given password, so a test can tell both whether the data survived
// and which password now opens the file. The functions that take a component or its connection
// return false and leave the reason in LastError, while SqlCipherProvider throws
// ProviderException. All slots share one temporary folder, where newPath keeps their files apart.
class TestAdmin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Never reset: QTest runs the slots on one object, so files of earlier tests are still in the
    // folder and a repeated number would hit them.
    int m_files = 0;

    // Only makes up a name (f1.zvd, f2.zvd and so on) and creates nothing; tests rely on that when
    // they need a missing file or a free target.
    QString newPath() { return m_dir.filePath(QStringLiteral("f%1.zvd").arg(++m_files)); }

    // A database with one row in a table, keyed with the password (none when empty).
    QString makeDatabase(const QString &password)
    {
        const QString file = newPath();
        SqlCipherProvider::createDatabase(file, password);
        SqlCipherProvider db;
        db.openFile(file, password);
        // Access spelling: names in brackets, AUTOINCREMENT as the type, text in double quotes.
        // legacyPageSizeFilesStayReadable builds the same table through sqlite3 directly and
        // therefore writes INTEGER PRIMARY KEY and single quotes.
        db.execute(QStringLiteral("CREATE TABLE brief ([id] AUTOINCREMENT, [betreff] text)"));
        db.execute(QStringLiteral("INSERT INTO brief (betreff) VALUES(\"Einladung\")"));
        return file;
    }

    // The row of makeDatabase, read with the password; empty when the file does not open with it.
    static QString readBack(const QString &file, const QString &password)
    {
        try {
            SqlCipherProvider db;
            db.openFile(file, password);
            const auto rs = db.query(QStringLiteral("SELECT betreff FROM brief"));
            // The question mark keeps a file that opens with the wrong number of rows apart from
            // one that does not open.
            return rs->rowCount() == 1 ? rs->rows()[0][0].toString() : QStringLiteral("?");
        } catch (const ProviderException &) {
            // A ProviderException from the query ends here as well, so an empty result means
            // unreadable, not strictly a wrong password.
            return {};
        }
    }

    static TTivra *accessComponent(QObject *owner, bool showMsg = false)
    {
        auto *t = new TTivra(owner);
        t->SetDBType(db_MSAccess);
        // Errors go to LastError either way; this decides whether they also appear in a message
        // box.
        t->DBConnection()->SetShowMSG(showMsg);
        return t;
    }

private slots:
    void createsKeyedFile();
    void createRefusesOtherKindsAndExistingFiles();
    // QTest pairs this with passwordChanges by the _data ending and runs that slot once per row;
    // renaming only one of them would leave QFETCH without data.
    void passwordChanges_data();
    void passwordChanges();
    void passwordErrors();
    void compactsIntoNewFile();
    void copyCheck_data();
    void copyCheck();
    void legacyPageSizeFilesStayReadable();
    void serverListReportsMissingEnumeration();
};

void TestAdmin::createsKeyedFile()
{
    TTivra *t = accessComponent(this);
    const QString keyed = newPath();
    QVERIFY(CreateAccess_DB(*t, keyed, QStringLiteral("kiwo")));
    QFile f(keyed);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with this text, while SQLCipher keeps its salt in the first 16
    // bytes.
    QVERIFY(!f.read(16).startsWith("SQLite format 3"));
    SqlCipherProvider db;
    // The failed attempt must leave the provider usable, as the same object opens the file with
    // the right password next.
    QVERIFY_THROWS_EXCEPTION(ProviderException, db.openFile(keyed, QString()));
    db.openFile(keyed, QStringLiteral("kiwo"));
    QVERIFY(db.isOpen());

    // No password, and the word NULL, leave the file unkeyed.
    for (const QString &none : {QString(), QStringLiteral("NULL")}) {
        const QString plain = newPath();
        QVERIFY(CreateAccess_DB(*t, plain, none));
        SqlCipherProvider p;
        // Had the word NULL been taken as a real password, the empty one would not open the file
        // here.
        p.openFile(plain, QString());
        QVERIFY(p.isOpen());
    }
    QVERIFY(t->DBConnection()->LastError.isEmpty());
}

void TestAdmin::createRefusesOtherKindsAndExistingFiles()
{
    FakeDialogs fake;
    TTivra *mysql = accessComponent(this);
    mysql->SetDBType(db_MYSQL);
    const QString file = newPath();
    QVERIFY(!CreateAccess_DB(*mysql, file, QStringLiteral("kiwo")));
    QVERIFY(!QFile::exists(file));

    // An existing file stays as it was: the error goes to the record and, shown, into a box.
    TTivra *t = accessComponent(this, true);
    const QString existing = makeDatabase(QStringLiteral("alt"));
    // The passwords differ on purpose: reading the row with the old one afterwards shows that
    // neither content nor key was replaced.
    QVERIFY(!CreateAccess_DB(*t, existing, QStringLiteral("neu")));
    QCOMPARE(t->DBConnection()->LastError.code, ProviderResult::Fail);
    QVERIFY(t->DBConnection()->LastError.msg.contains(existing));
    QCOMPARE(readBack(existing, QStringLiteral("alt")), QStringLiteral("Einladung"));
    // The MySQL component was made without messages, so the single box belongs to the existing
    // file.
    QCOMPARE(fake.messages().size(), 1);
    QCOMPARE(fake.messages()[0].message.caption, QStringLiteral("SQLCipher"));
    QVERIFY(fake.messages()[0].message.text.endsWith(
        QStringLiteral("\r\n (ERROR CODE: %1)").arg(ProviderResult::Fail)));
}

void TestAdmin::passwordChanges_data()
{
    // The first column keys the file, the next two go to SetAccessDB_Password in its order, new
    // before old, and the last is the password that must open the file afterwards.
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("opensWith");

    QTest::newRow("change") << "kiwo"
                            << "neu"
                            << "kiwo"
                            << "neu";
    QTest::newRow("set on unkeyed file") << ""
                                         << "neu"
                                         << ""
                                         << "neu";
    QTest::newRow("set, old spelled NULL") << ""
                                           << "neu"
                                           << "NULL"
                                           << "neu";
    QTest::newRow("remove") << "kiwo"
                            << ""
                            << "kiwo"
                            << "";
    // Lower case here, upper case in the row for the old password: the word means no password in
    // either spelling.
    QTest::newRow("remove, new spelled null") << "kiwo"
                                              << "null"
                                              << "kiwo"
                                              << "";
    // Either quote character would end a string literal early if the password were put into a
    // statement unescaped.
    QTest::newRow("with blanks and quotes") << "kiwo"
                                            << "a b'\"c"
                                            << "kiwo"
                                            << "a b'\"c";
}

void TestAdmin::passwordChanges()
{
    QFETCH(QString, initial);
    QFETCH(QString, newPassword);
    QFETCH(QString, oldPassword);
    QFETCH(QString, opensWith);

    const QString file = makeDatabase(initial);
    // Narrowed to the owner so that a replacement file created with wider default rights would
    // show in the check below.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Left by a password change or compaction that was killed: holding the file alone, it goes.
    QFile stale(
        m_dir.filePath(QStringLiteral("~SM") + QFileInfo(file).fileName() + QStringLiteral(".x1Y2z3")));
    // For f9.zvd this is ~SMf9.zvd.x1Y2z3, which the ~SM* pattern at the end would find if it were
    // still there.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    TTivra *t = accessComponent(this);
    QVERIFY(SetAccessDB_Password(*t, file, newPassword, oldPassword));
    QCOMPARE(readBack(file, opensWith), QStringLiteral("Einladung"));
    // In the present rows the two passwords differ, so the old one must fail; the condition allows
    // for a row that sets the same password again.
    QCOMPARE(readBack(file, initial), initial == opensWith ? QStringLiteral("Einladung") : QString());
    // A file written anew keeps the rights of the one it replaces.
    const QFile::Permissions perms = QFile::permissions(file);
    QVERIFY(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    // Nothing is left beside the file.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("~SM*")}, QDir::Files),
             QStringList());
}

void TestAdmin::passwordErrors()
{
    FakeDialogs fake;
    TTivra *t = accessComponent(this);
    const QString file = makeDatabase(QStringLiteral("kiwo"));

    // Neither password: false, nothing opened, nothing reported.
    QVERIFY(!SetAccessDB_Password(*t, newPath(), QString(), QStringLiteral("NULL")));
    // The path names no file, so an attempt to open it would have left an error here.
    QVERIFY(t->DBConnection()->LastError.isEmpty());

    // A wrong old password is a provider error; the file keeps its password.
    QVERIFY(!SetAccessDB_Password(*t, file, QStringLiteral("neu"), QStringLiteral("falsch")));
    // The literal is too large for a signed 32-bit number; the cast turns it into -2147217843, the
    // form in which the code is kept.
    QCOMPARE(t->DBConnection()->LastError.code, qint32(0x80040E4D));
    // Since a new password is given, this is not the case of neither password: the keyed file has
    // to be opened, and that fails without its password.
    QVERIFY(!SetAccessDB_Password(*t, file, QStringLiteral("neu"), QString()));
    QVERIFY(t->DBConnection()->LastError.code != 0);
    QCOMPARE(readBack(file, QStringLiteral("kiwo")), QStringLiteral("Einladung"));
    QVERIFY(fake.records().isEmpty()); // the component does not show messages

    // While another program has the file open, its password stays.
    {
        notella::FileLock other;
        // The lock sits on a companion file, the data file's name with .lck added. A shared lock
        // is enough to stop the change, which needs the file to itself. The block ends the lock's
        // life before the file is read again.
        QVERIFY(other.tryLock(file + QStringLiteral(".lck"), notella::FileLock::Mode::Shared));
        QVERIFY(!SetAccessDB_Password(*t, file, QStringLiteral("neu"), QStringLiteral("kiwo")));
        QVERIFY(t->DBConnection()->LastError.msg.contains(QStringLiteral("anderen Programm")));
    }
    QCOMPARE(readBack(file, QStringLiteral("kiwo")), QStringLiteral("Einladung"));

    // A missing file is an error too, and creates nothing.
    const QString missing = newPath();
    QVERIFY(!SetAccessDB_Password(*t, missing, QStringLiteral("neu"), QStringLiteral("kiwo")));
    QVERIFY(!QFile::exists(missing));

    // Only for the Access kind.
    t->SetDBType(db_MYSQL);
    // The old password is right and the lock is gone, so the kind of database is the only reason
    // left to refuse.
    QVERIFY(!SetAccessDB_Password(*t, file, QStringLiteral("neu"), QStringLiteral("kiwo")));
    QCOMPARE(readBack(file, QStringLiteral("kiwo")), QStringLiteral("Einladung"));
}

// The check a copy passes before it replaces the data file (compaction, password change).
void TestAdmin::copyCheck_data()
{
    // The word picks a branch in copyCheck, by exact comparison; one that matches no branch would
    // leave the copy untouched, like the empty one.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("passes");
    QTest::newRow("faithful copy") << "" << true;
    // ANALYZE's statistics are not copied and are no data.
    QTest::newRow("statistics only here") << "analyze" << true;
    QTest::newRow("a row missing") << "delete" << false;
    QTest::newRow("a damaged page") << "damage" << false;
    QTest::newRow("another key") << "rekey" << false;
    QTest::newRow("no copy") << "remove" << false;
}

void TestAdmin::copyCheck()
{
    QFETCH(QString, change);
    QFETCH(bool, passes);
    const QString pw = QStringLiteral("kiwo");
    const QString file = makeDatabase(pw);
    SqlCipherProvider db;
    db.openFile(file, pw);
    // One transaction spares 300 separate commits. The rows carry about 300000 characters, which
    // takes the file past the 3 * 65536 = 196608 bytes that the damage case asks for.
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 300; ++i)
        db.execute(QStringLiteral("INSERT INTO brief (betreff) VALUES(\"%1\")")
                       .arg(QString(1000, QChar(u'a' + i % 26))));
    db.execute(QStringLiteral("COMMIT"));
    if (change == u"analyze")
        db.execute(QStringLiteral("ANALYZE"));
    const QString copy = newPath();
    db.exportTo(copy, pw);
    // Row 7 exists, as the ids run from 1 to 301 with the row of makeDatabase. Rekeying leaves the
    // data alone, but the password given to the check no longer fits. The inner block ends the
    // provider's life before the copy is checked.
    if (change == u"delete" || change == u"rekey") {
        SqlCipherProvider c;
        c.openFile(copy, pw);
        if (change == u"delete")
            c.execute(QStringLiteral("DELETE FROM brief WHERE id = 7"));
        else
            c.rekey(QStringLiteral("anders"));
    } else if (change == u"damage") {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 3 * 65536);
        // Flip the bytes rather than overwrite them: a fixed value matches what
        // the encrypted page already holds once in a while.
        f.seek(2 * 65536 + 5000);
        QByteArray bytes = f.read(16);
        for (char &c : bytes)
            c = char(~c);
        // Reading moved the position on by 16, so without a second seek the flipped bytes would
        // land behind the ones they came from.
        f.seek(2 * 65536 + 5000);
        // The bytes may still sit in the buffer of QFile; f is destroyed at the end of this
        // branch, which writes them out before checkCopy reads the copy.
        QCOMPARE(f.write(bytes), qint64(16));
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(copy));
    }
    // The exception is turned into a flag so that one comparison serves good and bad copies, with
    // the provider's text as the failure message.
    bool passed = true;
    QString why;
    try {
        // db still has the source open, so the copy is held against the data it was made from.
        db.checkCopy(copy, pw);
    } catch (const ProviderException &e) {
        passed = false;
        why = e.error().description;
    }
    QVERIFY2(passed == passes, qPrintable(why));
    // Whatever is wrong with the copy, the message has to begin with the same sentence.
    if (!passes)
        QVERIFY2(why.startsWith(QStringLiteral("Die Datenbank konnte nicht fehlerfrei kopiert werden")),
                 qPrintable(why));
}

void TestAdmin::compactsIntoNewFile()
{
    TTivra t;
    const QString plain = makeDatabase(QString());
    // The lambda closes its file before compaction starts. If it could not be opened, the array is
    // empty and the comparison below fails.
    const QByteArray before = [&] {
        QFile f(plain);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString target = newPath();
    QVERIFY(CompressAccessDB(*t.DBConnection(), plain, target));
    QCOMPARE(readBack(target, QString()), QStringLiteral("Einladung"));
    QFile f(plain);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // the source is not replaced

    // No password is given, so a keyed file cannot be compacted; nor into an existing file.
    const QString keyed = makeDatabase(QStringLiteral("kiwo"));
    const QString target2 = newPath();
    QVERIFY(!CompressAccessDB(*t.DBConnection(), keyed, target2));
    QVERIFY(t.DBConnection()->LastError.code != 0);
    // The refusal must not leave a half-made target behind.
    QVERIFY(!QFile::exists(target2));
    // This source was compacted without trouble above, so the existing target is what stops it
    // now; its row is read again to show that it was not touched.
    QVERIFY(!CompressAccessDB(*t.DBConnection(), plain, target));
    QCOMPARE(readBack(target, QString()), QStringLiteral("Einladung"));
}

// The encrypted page size of an open file.
static int pageSize(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int size = -1;
    // If preparing or stepping fails, size stays -1, which matches no page size, and the
    // comparison in the caller fails.
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    // Also right after a failed prepare: st is then null, and sqlite3_finalize does nothing with a
    // null pointer.
    sqlite3_finalize(st);
    return size;
}

void TestAdmin::legacyPageSizeFilesStayReadable()
{
    // A file keyed with the library's old default page size, written without the provider.
    const QString legacy = newPath();
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(legacy).constData(), &db), SQLITE_OK);
        // The key and page size must be set before the first statement touches the file, because
        // its pages are written with them.
        QCOMPARE(SqlCipherProvider::applyKey(db, "kiwo", SqlCipherProvider::LegacyCipherPageSize), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE brief (id INTEGER PRIMARY KEY, betreff TEXT);"
                              "INSERT INTO brief (betreff) VALUES('Einladung');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Makes sure the file really has the old size; otherwise the rest of the test would prove
        // nothing about such files.
        QCOMPARE(pageSize(db), SqlCipherProvider::LegacyCipherPageSize);
        sqlite3_close(db);
    }
    QCOMPARE(readBack(legacy, QStringLiteral("kiwo")), QStringLiteral("Einladung"));
    QCOMPARE(readBack(legacy, QStringLiteral("falsch")), QString());
    try {
        SqlCipherProvider wrong;
        wrong.openFile(legacy, QStringLiteral("falsch"));
        // QFAIL returns from the test rather than throwing, so the handler below does not swallow
        // it.
        QFAIL("a wrong key opened the file");
    } catch (const ProviderException &e) {
        QCOMPARE(e.error().code, qint32(0x80040E4D));
    }
    {
        SqlCipherProvider db;
        db.openFile(legacy, QStringLiteral("kiwo"));
        // The result is the number of rows changed, and the table holds one.
        QCOMPARE(db.execute(QStringLiteral("UPDATE brief SET betreff=\"Absage\"")), 1);
        // Writing to an old file does not convert it; only the copy made below gets the new size.
        QCOMPARE(pageSize(db.handle()), SqlCipherProvider::LegacyCipherPageSize);
        // A copy (compaction, password change) is written with the current page size.
        const QString copy = newPath();
        db.exportTo(copy, QStringLiteral("neu"));
        QCOMPARE(readBack(copy, QStringLiteral("neu")), QStringLiteral("Absage"));
        SqlCipherProvider copied;
        copied.openFile(copy, QStringLiteral("neu"));
        QCOMPARE(pageSize(copied.handle()), SqlCipherProvider::CipherPageSize);
    }
    // Read through a new provider after the block has ended, so the change has to be in the file
    // itself.
    QCOMPARE(readBack(legacy, QStringLiteral("kiwo")), QStringLiteral("Absage"));

    // New files get the current page size.
    SqlCipherProvider fresh;
    fresh.openFile(makeDatabase(QStringLiteral("kiwo")), QStringLiteral("kiwo"));
    QCOMPARE(pageSize(fresh.handle()), SqlCipherProvider::CipherPageSize);
}

void TestAdmin::serverListReportsMissingEnumeration()
{
    FakeDialogs fake;
    TTivra t;
    // Filled beforehand to show that a failed call still empties the list instead of leaving old
    // entries standing.
    QStringList list{QStringLiteral("alt")};
    QVERIFY(!GetMSSQLServerlist(t, list));
    QVERIFY(list.isEmpty());
    QCOMPARE(t.DBConnection()->LastError.code, ProviderResult::ProviderNotFound);
    QCOMPARE(t.DBConnection()->LastError.src, QStringLiteral("SQLDMO.Application"));
    QVERIFY(fake.records().isEmpty());
    t.DBConnection()->SetShowMSG(true);
    QVERIFY(!GetMSSQLServerlist(t, list));
    // One box after two failed calls: the first ran while messages were off.
    QCOMPARE(fake.messages().size(), 1);
}

// An application object without a GUI is enough, as FakeDialogs records the messages that the
// tests look at.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
