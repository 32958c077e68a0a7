// Start and end of the program: data modes, the data file, the printer
// check, the schema upgrade, compaction and the update reminder.

#include "clock.h"
#include "compact.h"
#include "datamode.h"
#include "fakedialogs.h"
#include "filelock.h"
#include "printers.h"
#include "program.h"
#include "schema.h"
#include "session.h"
#include "sqlcipherprovider.h"
#include "startupstatus.h"
#include "testenv.h"
#include "tform1.h"
#include "tivra.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace notella;

namespace {
class FakePrinters : public Printers
{
public:
    QString name = QStringLiteral("PDF");
    int setupStarts = 0;
    QString defaultPrinterName() override { return name; }
    bool startPrinterSetupTool() override
    {
        ++setupStarts;
        return true;
    }
};

const QString missingText =
    QStringLiteral("Datenbankverbindung abgebrochen - keine Datenbank vorhanden!\n\nProgramm wird geschlossen!");

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A data file with the schema an old version wrote: the base tables only.
void makeBaseSchema(const QString &file, const QString &pw)
{
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, pw, false));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE absender ([id] AUTOINCREMENT, [name] text, [zusatz] text, "
                                        "[strasse] text, [ort] text, [fon] text, [fax] text, "
                                        "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE empfaenger ([id] AUTOINCREMENT, [name] text, [zusatz] text, "
                                        "[strasse] text, [ort] text, [fon] text, [fax] text, "
                                        "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE dokumente ([id] AUTOINCREMENT, [datum] text, [warum] text, "
                                        "[betreff] text, [ort] text, [anrede] text, [nachricht] memo, [gruss] text, "
                                        "[unter] text, [a1] text, [a2] text, [a3] text, [a4] text, [a5] text, "
                                        "[a6] text, [e1] text, [e2] text, [e3] text, [e4] text, [e5] text, "
                                        "[e6] text, CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"Alter Brief\")")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO absender (name) VALUES(\"Alte Absenderin\")")));
}

void makeCurrentSchema(const QString &file, const QString &pw)
{
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, pw, false));
    for (const QString &sql : currentSchemaStatements())
        QVERIFY2(t.DB_Command(sql), qPrintable(sql + t.DBConnection()->LastError.msg));
}

QStringList columnsOf(TTivra &t, const QString &table)
{
    t.DB_SELECT(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    return t.Recordset.Columns;
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
    FakePrinters m_printers;
    const QString pw = QStringLiteral("kiwo");

    QString newProgramFolder(QTemporaryDir &dir) { return dir.path() + u'/'; }

private slots:
    void init() { setPrinters(&m_printers); m_printers = FakePrinters(); }
    void cleanup() { setPrinters(nullptr); }

    void dataModes_data();
    void dataModes();
    void localModeWithoutDataFileEnds();
    void networkModeAsksForFolderOnce();
    void networkModePfadRules();
    void unreadableDataFileEndsUntouched_data();
    void unreadableDataFileEndsUntouched();
    void noDefaultPrinterEnds();
    void windowsAreCreatedInOrder();

    void currentDatabaseReceivesNoStatement();
    void upgradeFromBaseSchema();
    void upgradeWithoutFolderTable();
    void lostMarkerOnly();
    void markerPresentColumnMissing();
    void serverModeStartsWithSchemaScript();

    void compactionShrinksAndKeepsData();
    void compactionFailuresLeaveFileAlone();
    void reminder();
    void twoWorkstationsShareOneFile();
};

void TestStartup::dataModes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::newRow("none") << QStringList{} << int(DataMode::Local);
    QTest::newRow("-IP") << QStringList{u"-IP"_qs} << int(DataMode::Server);
    QTest::newRow("-ip is local") << QStringList{u"-ip"_qs} << int(DataMode::Local);
    QTest::newRow("-netzwerk") << QStringList{u"-netzwerk"_qs} << int(DataMode::Network);
    QTest::newRow("-Netzwerk is local") << QStringList{u"-Netzwerk"_qs} << int(DataMode::Local);
    QTest::newRow("only the first counts") << QStringList{u"x"_qs, u"-IP"_qs} << int(DataMode::Local);
}

void TestStartup::dataModes()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    QCOMPARE(int(dataModeFromArguments(args)), mode);
    const DataMode m = DataMode(mode);
    QCOMPARE(archiveColumnList(m).startsWith(u"TOP 250 "), m != DataMode::Server);
    QCOMPARE(updateV03Statement(m).contains(u"AUTOINCREMENT"), m != DataMode::Server);
}

void TestStartup::localModeWithoutDataFileEnds()
{
    QTemporaryDir dir;
    FakeDialogs fake;
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(!main.startUp());
    QCOMPARE(fake.messageTexts(), QStringList{missingText});
    QCOMPARE(fake.messages().first().message.icon, MsgIcon::Error);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("data.zvd")))); // never created by the program
}

void TestStartup::networkModeAsksForFolderOnce()
{
    QTemporaryDir dir, shared;
    makeCurrentSchema(shared.filePath(QStringLiteral("data.zvd")), pw);
    {
        FakeDialogs fake;
        fake.enqueue(shared.path());
        Session s(newProgramFolder(dir), {u"-netzwerk"_qs});
        TForm1 main(s);
        QVERIFY(main.startUp());
        QCOMPARE(fake.records().size(), 1);
        QCOMPARE(fake.records().first().kind, FakeDialogs::Kind::Directory);
        QCOMPARE(s.dataFolder(), QDir::toNativeSeparators(shared.path()) + QDir::separator());
        QCOMPARE(s.config().pfad(), s.dataFolder()); // written at once
        QVERIFY(main.Tivra1()->IsDBConnect());
    }
    {
        FakeDialogs fake; // the second start asks nothing
        Session s(newProgramFolder(dir), {u"-netzwerk"_qs});
        TForm1 main(s);
        QVERIFY(main.startUp());
        QVERIFY(fake.records().isEmpty());
    }
    {
        QTemporaryDir fresh;
        FakeDialogs fake;
        fake.enqueue(QString()); // cancelled
        Session s(newProgramFolder(fresh), {u"-netzwerk"_qs});
        TForm1 main(s);
        QVERIFY(!main.startUp());
        QCOMPARE(fake.messageTexts(), QStringList{missingText});
        QVERIFY(!QFile::exists(fresh.filePath(QStringLiteral("config.ini"))));
    }
}

void TestStartup::networkModePfadRules()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Daten"));
    makeCurrentSchema(dir.filePath(QStringLiteral("Daten/data.zvd")), pw);
    // Without a trailing separator the name is joined directly: ".../Datendata.zvd".
    Config(dir.path() + u'/').setPfad(dir.filePath(QStringLiteral("Daten")));
    FakeDialogs fake;
    Session s(dir.path() + u'/', {u"-netzwerk"_qs});
    TForm1 main(s);
    QVERIFY(!main.startUp());
    QCOMPARE(s.dataFile(), dir.filePath(QStringLiteral("Datendata.zvd")));
    QCOMPARE(fake.messageTexts(), QStringList{missingText});

    // A folder that is gone: no dialog, just the message.
    Config(dir.path() + u'/').setPfad(dir.filePath(QStringLiteral("weg/")));
    fake.clear();
    Session s2(dir.path() + u'/', {u"-netzwerk"_qs});
    TForm1 main2(s2);
    QVERIFY(!main2.startUp());
    QCOMPARE(fake.records().size(), 1);
    QCOMPARE(fake.records().first().kind, FakeDialogs::Kind::Message);
}

void TestStartup::unreadableDataFileEndsUntouched_data()
{
    QTest::addColumn<bool>("garbage");
    QTest::newRow("not a database") << true;
    QTest::newRow("another password") << false;
}

void TestStartup::unreadableDataFileEndsUntouched()
{
    QFETCH(bool, garbage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    if (garbage) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    } else {
        makeBaseSchema(file, QStringLiteral("anderes"));
    }
    const QByteArray before = hashOf(file);
    FakeDialogs fake;
    {
        Session s(newProgramFolder(dir), {});
        TForm1 main(s);
        QVERIFY(!main.startUp());
    }
    QCOMPARE(fake.messages().size(), 1);
    QVERIFY(fake.messageTexts().first().contains(u"kann nicht geöffnet werden"));
    QVERIFY(fake.messageTexts().first().endsWith(u"Programm wird geschlossen!"));
    QCOMPARE(hashOf(file), before);
}

void TestStartup::noDefaultPrinterEnds()
{
    QTemporaryDir dir;
    makeCurrentSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    QFile manifest(dir.filePath(QStringLiteral("quillo.exe.manifest")));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.close();
    {
        FakeDialogs fake;
        m_printers.name.clear();
        Session s(newProgramFolder(dir), {});
        TForm1 main(s);
        QVERIFY(!main.startUp());
        QCOMPARE(fake.messages().size(), 1);
        const auto box = fake.messages().first().message;
        QCOMPARE(box.icon, MsgIcon::Information);
        QVERIFY(box.text.startsWith(u"Achtung - Fehler\n\nQuillo Notella benötigt zum einwandfreien Betrieb einen "
                                    u"installierten Standarddrucker."));
        QVERIFY(box.text.endsWith(u"Bitte installieren Sie einen Drucker und starten danach Quillo Notella neu!"));
        QCOMPARE(m_printers.setupStarts, 1);
        QVERIFY(manifest.exists());
    }
    m_printers.name = QStringLiteral("PDF");
    FakeDialogs fake;
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    QVERIFY(!manifest.exists()); // the leftover is deleted
    QVERIFY(fake.records().isEmpty());
}

void TestStartup::windowsAreCreatedInOrder()
{
    QTemporaryDir dir;
    makeCurrentSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    QStringList statuses;
    setStartupStatusHandler([&](const QString &t) { statuses << t; });
    {
        Session s(newProgramFolder(dir), {});
        TForm1 main(s);
        QVERIFY(main.startUp());
        ProgramWindows windows(&main);
    }
    setStartupStatusHandler({});
    QCOMPARE(statuses, (QStringList{u"Lade Hauptprogramm und Wörterbücher ..."_qs, u"Lade Dokumente ..."_qs,
                                    u"Lade Absenderadressen ..."_qs, u"Lade Empfängeradressen ..."_qs,
                                    u"Lade Druckvorlagen ..."_qs, u"Fertig ..."_qs}));
}

void TestStartup::currentDatabaseReceivesNoStatement()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    const QByteArray before = hashOf(file);
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    QCOMPARE(hashOf(file), before);
    // The new file already has the folders.
    QVERIFY(main.Tivra1()->DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten ORDER BY id")));
    QCOMPARE(main.Tivra1()->Recordset.Rows(), 5);
    QCOMPARE(main.Tivra1()->Recordset.GetValue(3, QStringLiteral("gruppe")), QStringLiteral("Geschäftliches"));
    QCOMPARE(main.Tivra1()->GetDataTypeAsString(main.Tivra1()->Recordset.GetValType(u"gruppe"_qs).DataType),
             QStringLiteral("VarChar"));
}

void TestStartup::upgradeFromBaseSchema()
{
    QTemporaryDir dir;
    makeBaseSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    TTivra &t = *main.Tivra1();
    for (const char *table : {"Update_v01", "schubkasten", "Update_v02", "Update_v02_01", "Update_v03"})
        QVERIFY2(t.ISTable(QString::fromLatin1(table)), table);
    QCOMPARE(columnsOf(t, u"absender"_qs).mid(7),
             (QStringList{u"firma"_qs, u"freitext"_qs, u"sonstiges"_qs, u"bank"_qs}));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT a0, e0, anlagen, schuber, freitext, sonstiges, bank FROM dokumente")));
    QCOMPARE(t.Recordset.Rows(), 1);
    for (const QString &c : t.Recordset.Columns)
        QCOMPARE(t.Recordset.GetValue(0, c), c == u"schuber" ? u"Allgemein"_qs : QString());
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT firma, freitext, bank FROM absender")));
    QCOMPARE(t.Recordset.GetValue(0, u"bank"_qs), QString());
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten")));
    QCOMPARE(t.Recordset.Rows(), 5);
}

void TestStartup::upgradeWithoutFolderTable()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeBaseSchema(file, pw);
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
        UpgradeSchema(t, updateV03Statement(DataMode::Local));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE schubkasten")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v02")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v02_01")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
        QVERIFY(t.DB_Update(QStringLiteral("UPDATE dokumente SET schuber=\"Privates\"")));
    }
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    TTivra &t = *main.Tivra1();
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT schuber FROM dokumente")));
    QCOMPARE(t.Recordset.GetValue(0, u"schuber"_qs), QStringLiteral("Allgemein"));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten")));
    QCOMPARE(t.Recordset.Rows(), 5);
    QVERIFY(t.ISTable(u"Update_v02"_qs) && t.ISTable(u"Update_v02_01"_qs) && t.ISTable(u"Update_v03"_qs));
}

void TestStartup::lostMarkerOnly()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
        QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff, schuber) VALUES(\"b\", \"Privates\")")));
    }
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    TTivra &t = *main.Tivra1();
    QVERIFY(t.ISTable(u"Update_v03"_qs));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM Update_v03")));
    QCOMPARE(t.Recordset.Rows(), 0);
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT schuber FROM dokumente")));
    QCOMPARE(t.Recordset.GetValue(0, u"schuber"_qs), QStringLiteral("Privates"));
}

void TestStartup::markerPresentColumnMissing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeBaseSchema(file, pw);
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
        // An earlier step 3 stopped right after its marker.
        QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE Update_v02 ([id] AUTOINCREMENT , [gruppe] text, "
                                            "CONSTRAINT [Index1] PRIMARY KEY ([id]));")));
    }
    Session s(newProgramFolder(dir), {});
    TForm1 main(s);
    QVERIFY(main.startUp());
    QVERIFY(!columnsOf(*main.Tivra1(), u"absender"_qs).contains(u"freitext"_qs));
    QVERIFY(columnsOf(*main.Tivra1(), u"absender"_qs).contains(u"bank"_qs));
}

void TestStartup::serverModeStartsWithSchemaScript()
{
    REQUIRE_MYSQL(server);
    // A database of its own with the schema script applied.
    const QString db = QStringLiteral("notella_start_%1").arg(QCoreApplication::applicationPid());
    QProcess mysql;
    const QString script = QStringLiteral(NOTELLA_TEST_DATA "/../../tools/mysql-schema.sql");
    QFile sql(script);
    QVERIFY(sql.open(QIODevice::ReadOnly));
    const QStringList connArgs = {u"--no-defaults"_qs, u"-h"_qs, server.host, u"-P"_qs, server.port,
                                  u"-u"_qs, server.user, u"-p"_qs + server.password};
    mysql.start(u"mariadb"_qs, connArgs + QStringList{u"-e"_qs, u"DROP DATABASE IF EXISTS "_qs + db +
                                                                 u"; CREATE DATABASE "_qs + db});
    QVERIFY(mysql.waitForFinished() && mysql.exitCode() == 0);
    mysql.start(u"mariadb"_qs, connArgs + QStringList{db});
    QVERIFY(mysql.waitForStarted());
    mysql.write(sql.readAll());
    mysql.closeWriteChannel();
    QVERIFY(mysql.waitForFinished());
    QVERIFY2(mysql.exitCode() == 0, mysql.readAllStandardError().constData());

    QTemporaryDir dir;
    Config c(dir.path() + u'/');
    c.write(u"Client"_qs, u"Server"_qs, server.server());
    c.write(u"Client"_qs, u"DB"_qs, db);
    c.write(u"Client"_qs, u"User"_qs, server.user);
    c.write(u"Client"_qs, u"Pass"_qs, server.password);
    FakeDialogs fake;
    Session s(dir.path() + u'/', {u"-IP"_qs});
    TForm1 main(s);
    QVERIFY(main.startUp());
    QVERIFY(fake.records().isEmpty()); // a current server database gets no failing statement
    TTivra &t = *main.Tivra1();
    QVERIFY(t.IsDBConnect());
    QVERIFY(t.DBCanShowMSG());
    QCOMPARE(s.dataFolder(), QString());
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten ORDER BY id")));
    QCOMPARE(t.Recordset.GetValue(3, u"gruppe"_qs), QStringLiteral("Geschäftliches"));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT %1 FROM dokumente").arg(s.archiveColumns())));

    // Lost marker in server mode: the server form recreates it.
    QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
    UpgradeSchema(t, s.updateV03());
    QVERIFY(t.ISTable(u"Update_v03"_qs));
    QVERIFY(fake.records().isEmpty());

    // Closing in server mode: compaction of "data.zvd" relative to the working folder fails silently.
    main.runCloseSequence();
    QVERIFY(!t.IsDBConnect());
    QVERIFY(t.DB_Command(QString()) == false);
}

void TestStartup::compactionShrinksAndKeepsData()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
        t.DB_Command(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i)
            QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff, nachricht) VALUES(\"B%1\", \"%2\")")
                                    .arg(i)
                                    .arg(QString(2000, u'x'))));
        t.DB_Command(QStringLiteral("COMMIT"));
        QVERIFY(t.DB_Delete(QStringLiteral("DELETE FROM dokumente WHERE id > 10")));
    }
    const qint64 before = QFileInfo(file).size();
    const QString fresh = dir.filePath(QStringLiteral("fresh.zvd"));
    makeCurrentSchema(fresh, pw);
    const qint64 empty = QFileInfo(fresh).size();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(CompactDataFile(file, pw));
    // The freed pages are gone: what is left is about a new file with ten short letters.
    const qint64 after = QFileInfo(file).size();
    QVERIFY2(after < before && after <= empty + 2 * 65536,
             qPrintable(QStringLiteral("%1 -> %2 (empty %3)").arg(before).arg(after).arg(empty)));
    const auto perms = QFile::permissions(file); // owner-only rights survive the replacement
    QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    QCOMPARE(QDir(dir.path()).entryList({u"~SM*"_qs}, QDir::Files).size(), 0);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT betreff FROM dokumente ORDER BY id")));
    QCOMPARE(t.Recordset.Rows(), 10);
    QCOMPARE(t.Recordset.GetValue(9, u"betreff"_qs), QStringLiteral("B9"));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"neu\")")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id FROM dokumente WHERE betreff = \"neu\"")));
    QCOMPARE(t.Recordset.GetValue(0, u"id"_qs), QStringLiteral("301")); // numbering goes on
}

void TestStartup::compactionFailuresLeaveFileAlone()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    const QByteArray before = hashOf(file);

    QVERIFY(!CompactDataFile(file, QStringLiteral("falsch")));
    QCOMPARE(hashOf(file), before);

    FileLock other; // another workstation has the file open
    QVERIFY(other.tryLock(FileLock::lockFileFor(file), FileLock::Mode::Shared));
    QVERIFY(!CompactDataFile(file, pw));
    QCOMPARE(hashOf(file), before);
    other.unlock();

    QVERIFY(!CompactDataFile(dir.filePath(QStringLiteral("missing.zvd")), pw));
    QVERIFY(!CompactDataFile(QStringLiteral("data.zvd-nowhere"), pw));

    // No room for the copy: the folder is read-only, so the copy cannot be made.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool compacted = CompactDataFile(file, pw);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() != 0) // root writes anyway
        QVERIFY(!compacted);
    QVERIFY(hashOf(file) == before || compacted);
    QCOMPARE(QDir(dir.path()).entryList({u"~SM*"_qs}, QDir::Files).size(), 0);
}

void TestStartup::reminder()
{
    QTemporaryDir dir;
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Session s(newProgramFolder(dir), {});
    const QString text = QStringLiteral("Sie haben vor einigen Tagen die letzte Aktualisierung durchgeführt.\nMöchten "
                                        "Sie jetzt auf vorliegende Aktualisierungen überprüfen? (empfohlen)");
    int shown = 0;
    {
        FakeDialogs fake; // no update page in this build nor in config.ini: never asks
        QVERIFY(!s.RemindOfUpdate([&] { ++shown; }));
        QVERIFY(fake.records().isEmpty());
    }
    s.config().write(u"Einstellungen"_qs, u"UpdateSeite"_qs, u"https://updates.firma.test/notella.html"_qs);
    {
        FakeDialogs fake; // Update missing: asks at the first close
        fake.enqueueButton(MsgButton::Yes);
        QVERIFY(s.RemindOfUpdate([&] { ++shown; }));
        QCOMPARE(fake.messageTexts(), QStringList{text});
        QCOMPARE(fake.messages().first().message.buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(shown, 1);
    }
    {
        FakeDialogs fake;
        fake.enqueueButton(MsgButton::No);
        s.config().write(u"User"_qs, u"Update"_qs, u"2026.12.14"_qs);
        QVERIFY(s.RemindOfUpdate([&] { ++shown; }));
        QCOMPARE(shown, 1);
    }
    for (const QString &date : {u"2026.12.15"_qs, u"2027.01.14"_qs}) {
        FakeDialogs fake;
        s.config().write(u"User"_qs, u"Update"_qs, date);
        QVERIFY(!s.RemindOfUpdate([&] { ++shown; }));
        QVERIFY(fake.records().isEmpty());
    }
    Clock::setFixed({});
}

void TestStartup::twoWorkstationsShareOneFile()
{
    QTemporaryDir programA, programB, shared;
    makeCurrentSchema(shared.filePath(QStringLiteral("data.zvd")), pw);
    for (QTemporaryDir *p : {&programA, &programB})
        Config(p->path() + u'/').setPfad(shared.path() + u'/');
    const int count = 150;
    QProcess a, b;
    for (auto [proc, dir, name] : {std::tuple{&a, &programA, u"A"_qs}, std::tuple{&b, &programB, u"B"_qs}}) {
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc->start(QStringLiteral(NOTELLA_NETWORKER), {dir->path() + u'/', name, QString::number(count)});
    }
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, shared.filePath(QStringLiteral("data.zvd")), {}, {}, {}, false, false,
                                 pw, false));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM dokumente")));
    QCOMPARE(t.Recordset.GetValue(0, u"n"_qs), QString::number(2 * count));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
