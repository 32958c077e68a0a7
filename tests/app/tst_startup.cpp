// Start and end of the program: data modes, the data file, the printer
// check, the schema upgrade, compaction and the update reminder.

#include "clock.h"
#include "compact.h"
#include "datamode.h"
#include "fakedialogs.h"
#include "filelock.h"
#include "mainwindow.h"
#include "printers.h"
#include "program.h"
#include "schema.h"
#include "session.h"
#include "sqlcipherprovider.h"
#include "startupstatus.h"
#include "testenv.h"
#include "tivra.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace notella;

namespace
{
// Takes the place of the system's printers. An empty name stands for a workstation without a
// default printer, and the counter tells how often the setup tool was called for; nothing is
// really started.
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

// Compared as a whole, line breaks included, by the tests in which the start finds no data file.
const QString missingText = QStringLiteral(
    "Datenbankverbindung abgebrochen - keine Datenbank vorhanden!\n\nProgramm wird geschlossen!");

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
    // absender has seven columns here, from id to fax. upgradeFromBaseSchema relies on that number
    // when it looks at the columns from index 7 on.
    QVERIFY(
        t.DB_Command(QStringLiteral("CREATE TABLE absender ([id] AUTOINCREMENT, [name] text, [zusatz] text, "
                                    "[strasse] text, [ort] text, [fon] text, [fax] text, "
                                    "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_Command(
        QStringLiteral("CREATE TABLE empfaenger ([id] AUTOINCREMENT, [name] text, [zusatz] text, "
                       "[strasse] text, [ort] text, [fon] text, [fax] text, "
                       "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_Command(
        QStringLiteral("CREATE TABLE dokumente ([id] AUTOINCREMENT, [datum] text, [warum] text, "
                       "[betreff] text, [ort] text, [anrede] text, [nachricht] memo, [gruss] text, "
                       "[unter] text, [a1] text, [a2] text, [a3] text, [a4] text, [a5] text, "
                       "[a6] text, [e1] text, [e2] text, [e3] text, [e4] text, [e5] text, "
                       "[e6] text, CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))")));
    // One letter and one sender exist before the upgrade, so the tests can see what the new
    // columns hold for old rows.
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"Alter Brief\")")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO absender (name) VALUES(\"Alte Absenderin\")")));
}

// Runs the statements in the order given and reports the failing one with its error. The archive
// tables belong to it: without them the next start would still have something to add, and
// currentDatabaseReceivesNoStatement would see a changed file.
void makeCurrentSchema(const QString &file, const QString &pw)
{
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, pw, false));
    for (const QString &sql : currentSchemaStatements())
        QVERIFY2(t.DB_Command(sql), qPrintable(sql + t.DBConnection()->LastError.msg));
    addLocalArchiveTables(t); // as the program's start leaves a file
}

// Letters of some size, so that copying the file takes a moment.
void addLetters(const QString &file, const QString &pw, int count, int size)
{
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
    // One transaction around all inserts; otherwise each would be committed by itself, which is
    // slow for the thousands of letters some tests need.
    QVERIFY(t.DB_Command(QStringLiteral("BEGIN")));
    // Subjects run from "Alt 0" on, and the tests find these letters again with LIKE "Alt %". In a
    // new file "Alt 0" gets id 1. The text repeats one letter of the alphabet, starting over with
    // "a" at i = 26.
    for (int i = 0; i < count; ++i)
        QVERIFY(t.DB_INSERT(
            QStringLiteral("INSERT INTO dokumente (betreff, nachricht) VALUES(\"Alt %1\", \"%2\")")
                .arg(i)
                .arg(QString(size, QChar(u'a' + i % 26)))));
    QVERIFY(t.DB_Command(QStringLiteral("COMMIT")));
}

// The condition goes into the statement as it is. A % in it, as in LIKE "Alt %", is not touched,
// because arg does not look through the text it has just put in; another arg after it would. A
// failure gives "?", which equals no number.
QString countOf(const QString &file, const QString &pw, const QString &where)
{
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false) ||
        !t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM dokumente WHERE %1").arg(where)))
        return QStringLiteral("?");
    return t.Recordset.GetValue(0, u"n"_qs);
}

QString integrityOf(const QString &file, const QString &pw)
{
    SqlCipherProvider p;
    p.openFile(file, pw);
    auto rs = p.query(QStringLiteral("PRAGMA integrity_check"));
    rs->moveFirst();
    return rs->eof() ? QString() : rs->value(0).toString();
}

// Replaces the file the way compaction does: a copy beside it renamed over it.
void replaceByCopy(const QString &file, const QString &pw)
{
    // The provider's block ends before the rename, so this helper does not hold the old file
    // itself.
    const QString copy = file + QStringLiteral(".kopie");
    {
        SqlCipherProvider p;
        p.openFile(file, pw);
        p.exportTo(copy, pw);
    }
    // rename of the C library replaces an existing target in one step, whereas QFile::rename
    // refuses to. A connection that has the old file open keeps that file, although the path now
    // leads to the new one; the tests of replacement depend on this.
    QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0);
}

// Reads the process's output until it holds the text or the process ended.
bool waitForOutput(QProcess &p, QByteArray &seen, const QByteArray &text, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    // The search runs over everything collected so far, so a text that arrives in two pieces is
    // found. The caller keeps the buffer and can go on with it in a later call.
    while (!seen.contains(text) && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        seen += p.readAllStandardOutput();
    }
    // Fetches what the process wrote between the last read and its end.
    seen += p.readAllStandardOutput();
    return seen.contains(text);
}

// Finds the copies by the start of their name, hidden ones too. Their exact names are not needed.
QStringList compactionCopies(const QString &folder)
{
    return QDir(folder).entryList({u"~SM*"_qs}, QDir::Files | QDir::Hidden);
}

// The condition 1=0 matches no row, but the result still carries the column names, in the order of
// the table.
QStringList columnsOf(TTivra &t, const QString &table)
{
    t.DB_SELECT(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    return t.Recordset.Columns;
}
} // namespace

// The tests share the fake printers, which init sets back before each function and data row. Each
// test makes its own temporary folders and, for a start of the program, a Session with the folder
// and the arguments; a second Session on the same folder stands for the next start.
class TestStartup : public QObject
{
    Q_OBJECT
    FakePrinters m_printers;
    const QString pw = QStringLiteral("kiwo");

    // Adds the slash that Session and Config are given here with a folder. It makes no file, so
    // the folder starts without config.ini.
    QString newProgramFolder(QTemporaryDir &dir) { return dir.path() + u'/'; }

private slots:
    void init()
    {
        setPrinters(&m_printers);
        // Assigning a fresh object resets name and counter in place, so the pointer handed over
        // before stays valid.
        m_printers = FakePrinters();
    }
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
    void compactionOnlyWhenItWins_data();
    void compactionOnlyWhenItWins();
    void reminder();
    void twoWorkstationsShareOneFile();
    void startDuringReplacementSavesIntoCurrentFile_data();
    void startDuringReplacementSavesIntoCurrentFile();
    void dataLockNotToBeHadEnds_data();
    void dataLockNotToBeHadEnds();
    void replacedFileIsOpenedAfresh();
    void killedProgramLosesNothing_data();
    void killedProgramLosesNothing();
};

// The argument must match in upper and lower case, and only the first one is looked at: "x"
// followed by "-IP" is local.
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
    // The SQL differs with the mode. Both file modes use the "TOP 250 " form and AUTOINCREMENT;
    // the server gets neither.
    QCOMPARE(archiveColumnList(m).startsWith(u"TOP 250 "), m != DataMode::Server);
    QCOMPARE(updateV03Statement(m).contains(u"AUTOINCREMENT"), m != DataMode::Server);
}

void TestStartup::localModeWithoutDataFileEnds()
{
    QTemporaryDir dir;
    FakeDialogs fake;
    Session s(newProgramFolder(dir), {});
    MainWindow main(s);
    // Local mode has no folder to ask for. Comparing the message texts with a list of one also
    // shows that no second message follows.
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
        // The answer has no separator at the end. The session has to add one, because file names
        // are later joined to the folder directly.
        fake.enqueue(shared.path());
        Session s(newProgramFolder(dir), {u"-netzwerk"_qs});
        MainWindow main(s);
        QVERIFY(main.startUp());
        QCOMPARE(fake.records().size(), 1);
        QCOMPARE(fake.records().first().kind, FakeDialogs::Kind::Directory);
        QCOMPARE(s.dataFolder(), QDir::toNativeSeparators(shared.path()) + QDir::separator());
        QCOMPARE(s.config().pfad(), s.dataFolder()); // written at once
        QVERIFY(main.Tivra1()->IsDBConnect());
    }
    {
        FakeDialogs fake; // the second start asks nothing
        // Same program folder as before, so the answer has to come from the config.ini that the
        // first start wrote.
        Session s(newProgramFolder(dir), {u"-netzwerk"_qs});
        MainWindow main(s);
        QVERIFY(main.startUp());
        QVERIFY(fake.records().isEmpty());
    }
    {
        QTemporaryDir fresh;
        FakeDialogs fake;
        fake.enqueue(QString()); // cancelled
        Session s(newProgramFolder(fresh), {u"-netzwerk"_qs});
        MainWindow main(s);
        QVERIFY(!main.startUp());
        QCOMPARE(fake.messageTexts(), QStringList{missingText});
        // A cancelled question leaves no trace, so the next start can ask again.
        QVERIFY(!QFile::exists(fresh.filePath(QStringLiteral("config.ini"))));
    }
}

void TestStartup::networkModePfadRules()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Daten"));
    // A good data file lies in the subfolder. Were the missing separator added silently, the start
    // would succeed and the next check fail.
    makeCurrentSchema(dir.filePath(QStringLiteral("Daten/data.zvd")), pw);
    // Without a trailing separator the name is joined directly: ".../Datendata.zvd".
    Config(dir.path() + u'/').setPfad(dir.filePath(QStringLiteral("Daten")));
    FakeDialogs fake;
    Session s(dir.path() + u'/', {u"-netzwerk"_qs});
    MainWindow main(s);
    QVERIFY(!main.startUp());
    QCOMPARE(s.dataFile(), dir.filePath(QStringLiteral("Datendata.zvd")));
    QCOMPARE(fake.messageTexts(), QStringList{missingText});

    // A folder that is gone: no dialog, just the message.
    Config(dir.path() + u'/').setPfad(dir.filePath(QStringLiteral("weg/")));
    // Drops the record of the first start, so that the count below belongs to the second alone.
    fake.clear();
    Session s2(dir.path() + u'/', {u"-netzwerk"_qs});
    MainWindow main2(s2);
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
        // A whole data file, but under a password that the program does not know. To the program
        // this row and the garbage one must look alike.
        makeBaseSchema(file, QStringLiteral("anderes"));
    }
    const QByteArray before = hashOf(file);
    FakeDialogs fake;
    {
        // Session and window are gone before the file is hashed, so what their end does to the
        // file is covered too.
        Session s(newProgramFolder(dir), {});
        MainWindow main(s);
        QVERIFY(!main.startUp());
    }
    // Neither the stored nor the shipped key opens it: the passphrase is asked
    // for (an encrypted file looks like any other bytes); cancel ends at once.
    QCOMPARE(fake.records().size(), 1);
    QCOMPARE(fake.records().first().kind, FakeDialogs::Kind::Input);
    QVERIFY(fake.records().first().masked);
    QCOMPARE(hashOf(file), before);
}

void TestStartup::noDefaultPrinterEnds()
{
    QTemporaryDir dir;
    // The data file is in order, which leaves the missing printer as the reason for the start to
    // end.
    makeCurrentSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    // An empty file is enough here, as its being there is all that is checked. The start that ends
    // early must leave it, and the successful one afterwards must delete it.
    QFile manifest(dir.filePath(QStringLiteral("quillo.exe.manifest")));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.close();
    {
        FakeDialogs fake;
        m_printers.name.clear();
        Session s(newProgramFolder(dir), {});
        MainWindow main(s);
        QVERIFY(!main.startUp());
        QCOMPARE(fake.messages().size(), 1);
        const auto box = fake.messages().first().message;
        QCOMPARE(box.icon, MsgIcon::Information);
        QVERIFY(box.text.startsWith(
            u"Achtung - Fehler\n\nQuillo Notella benötigt zum einwandfreien Betrieb einen "
            u"installierten Standarddrucker."));
        QVERIFY(box.text.endsWith(
            u"Bitte installieren Sie einen Drucker und starten danach Quillo Notella neu!"));
        // The setup tool is called for once, in addition to the message.
        QCOMPARE(m_printers.setupStarts, 1);
        QVERIFY(manifest.exists());
    }
    m_printers.name = QStringLiteral("PDF");
    FakeDialogs fake;
    Session s(newProgramFolder(dir), {});
    MainWindow main(s);
    QVERIFY(main.startUp());
    QVERIFY(!manifest.exists()); // the leftover is deleted
    QVERIFY(fake.records().isEmpty());
}

void TestStartup::windowsAreCreatedInOrder()
{
    QTemporaryDir dir;
    makeCurrentSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    QStringList statuses;
    // Collects the texts in the order they come. The list is compared as a whole, so a missing,
    // additional or swapped step shows.
    setStartupStatusHandler([&](const QString &t) { statuses << t; });
    {
        Session s(newProgramFolder(dir), {});
        MainWindow main(s);
        QVERIFY(main.startUp());
        ProgramWindows windows(&main);
    }
    // The handler refers to a local list and must be taken out before that list ends.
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
    MainWindow main(s);
    QVERIFY(main.startUp());
    // Hashed while the program is still connected: a start on a current file has to write nothing,
    // not even a marker.
    QCOMPARE(hashOf(file), before);
    // The new file already has the folders.
    QVERIFY(main.Tivra1()->DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten ORDER BY id")));
    QCOMPARE(main.Tivra1()->Recordset.Rows(), 5);
    // Row 3 is the fourth folder by id; its umlaut also checks how the default folders were
    // encoded.
    QCOMPARE(main.Tivra1()->Recordset.GetValue(3, QStringLiteral("gruppe")),
             QStringLiteral("Geschäftliches"));
    QCOMPARE(main.Tivra1()->GetDataTypeAsString(main.Tivra1()->Recordset.GetValType(u"gruppe"_qs).DataType),
             QStringLiteral("VarChar"));
}

void TestStartup::upgradeFromBaseSchema()
{
    QTemporaryDir dir;
    makeBaseSchema(dir.filePath(QStringLiteral("data.zvd")), pw);
    Session s(newProgramFolder(dir), {});
    MainWindow main(s);
    QVERIFY(main.startUp());
    TTivra &t = *main.Tivra1();
    // The marker tables record which steps of the upgrade have run, and schubkasten holds the
    // folders. After a start from the base schema they must all be there.
    for (const char *table : {"Update_v01", "schubkasten", "Update_v02", "Update_v02_01", "Update_v03"})
        QVERIFY2(t.ISTable(QString::fromLatin1(table)), table);
    // Skips the seven base columns. The rest has to appear in the order in which the steps add
    // them.
    QCOMPARE(columnsOf(t, u"absender"_qs).mid(7),
             (QStringList{u"firma"_qs, u"freitext"_qs, u"sonstiges"_qs, u"bank"_qs}));
    QVERIFY(t.DB_SELECT(
        QStringLiteral("SELECT a0, e0, anlagen, schuber, freitext, sonstiges, bank FROM dokumente")));
    QCOMPARE(t.Recordset.Rows(), 1);
    // For the letter from before the upgrade the new columns read as empty, except schuber: it is
    // put into the folder "Allgemein" and so does not drop out of sight.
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
        // Upgrades in full first and then takes away the folder table and the later markers. What
        // remains is a file with Update_v01 and the columns already there, and with a letter in
        // another folder.
        UpgradeSchema(t, updateV03Statement(DataMode::Local));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE schubkasten")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v02")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v02_01")));
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
        QVERIFY(t.DB_Update(QStringLiteral("UPDATE dokumente SET schuber=\"Privates\"")));
    }
    Session s(newProgramFolder(dir), {});
    MainWindow main(s);
    QVERIFY(main.startUp());
    TTivra &t = *main.Tivra1();
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT schuber FROM dokumente")));
    // As the folder table is made anew, the letters are put back into "Allgemein". Compare
    // lostMarkerOnly, where the table still exists and "Privates" stays.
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
        // The marker alone is lost, while the table and columns that go with it are intact. The
        // start makes an empty marker again and must not touch the folder of a letter.
        QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
        QVERIFY(t.DB_INSERT(
            QStringLiteral("INSERT INTO dokumente (betreff, schuber) VALUES(\"b\", \"Privates\")")));
    }
    Session s(newProgramFolder(dir), {});
    MainWindow main(s);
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
    MainWindow main(s);
    QVERIFY(main.startUp());
    // The marker alone decides whether a step runs. Update_v02 is there, so its column freitext is
    // not added afterwards, while the later step without a marker still adds bank.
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
    // The client accepts --no-defaults only as its first argument; it keeps option files of the
    // workstation out. The password is joined to -p, because a separate word after it would be
    // taken as the name of a database.
    const QStringList connArgs = {u"--no-defaults"_qs, u"-h"_qs, server.host, u"-P"_qs,
                                  server.port,         u"-u"_qs, server.user, u"-p"_qs + server.password};
    mysql.start(u"mariadb"_qs, connArgs + QStringList{u"-e"_qs, u"DROP DATABASE IF EXISTS "_qs + db +
                                                                    u"; CREATE DATABASE "_qs + db});
    QVERIFY(mysql.waitForFinished() && mysql.exitCode() == 0);
    mysql.start(u"mariadb"_qs, connArgs + QStringList{db});
    QVERIFY(mysql.waitForStarted());
    // The script goes in through standard input. Closing the channel gives the client its end of
    // input, without which it would wait for more.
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
    MainWindow main(s);
    QVERIFY(main.startUp());
    QVERIFY(fake.records().isEmpty()); // a current server database gets no failing statement
    TTivra &t = *main.Tivra1();
    QVERIFY(t.IsDBConnect());
    QVERIFY(t.DBCanShowMSG());
    // Server mode works without a data folder.
    QCOMPARE(s.dataFolder(), QString());
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT gruppe FROM schubkasten ORDER BY id")));
    QCOMPARE(t.Recordset.GetValue(3, u"gruppe"_qs), QStringLiteral("Geschäftliches"));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT %1 FROM dokumente").arg(s.archiveColumns())));

    // Lost marker in server mode: the server form recreates it.
    QVERIFY(t.DB_Command(QStringLiteral("DROP TABLE Update_v03")));
    // Called directly, with the statement that the session chose for server mode, so no second
    // start is needed. No dialog may come up, as the steps whose markers exist are passed over.
    UpgradeSchema(t, s.updateV03());
    QVERIFY(t.ISTable(u"Update_v03"_qs));
    QVERIFY(fake.records().isEmpty());

    // Closing in server mode: compaction of "data.zvd" relative to the working folder fails silently.
    main.runCloseSequence();
    QVERIFY(!t.IsDBConnect());
    // After the connection is closed a statement returns false.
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
        // Three hundred letters are stored and 290 of them deleted again. SQLite keeps the freed
        // pages in the file, so it is still large, and that is the room compaction has to win
        // back. The connection's block ends before compaction starts.
        for (int i = 0; i < 300; ++i)
            QVERIFY(t.DB_INSERT(
                QStringLiteral("INSERT INTO dokumente (betreff, nachricht) VALUES(\"B%1\", \"%2\")")
                    .arg(i)
                    .arg(QString(2000, u'x'))));
        t.DB_Command(QStringLiteral("COMMIT"));
        QVERIFY(t.DB_Delete(QStringLiteral("DELETE FROM dokumente WHERE id > 10")));
    }
    const qint64 before = QFileInfo(file).size();
    const QString fresh = dir.filePath(QStringLiteral("fresh.zvd"));
    // A new file with the same schema serves as the measure of how small the result may become.
    makeCurrentSchema(fresh, pw);
    const qint64 empty = QFileInfo(fresh).size();
    // A copy made afresh would get the usual default rights and could be readable for others. The
    // narrow rights set here must be found again on the replaced file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Left by compactions killed half-way, by this version and an earlier one.
    for (const char *stale : {"~SMdata.zvd.Ab12Cd", "~SMdata.zvd.Ab12Cd-journal", "~SMx1Y2z3"}) {
        QFile f(dir.filePath(QString::fromLatin1(stale)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Briefe");
    }
    QVERIFY(CompactDataFile(file, pw));
    // The freed pages are gone: what is left is about a new file with ten short letters.
    const qint64 after = QFileInfo(file).size();
    // Allows the size of an empty file plus 131072 bytes, which leaves room for ten letters of
    // 2000 characters and for pages that are partly filled.
    QVERIFY2(after < before && after <= empty + 2 * 65536,
             qPrintable(QStringLiteral("%1 -> %2 (empty %3)").arg(before).arg(after).arg(empty)));
    const auto perms = QFile::permissions(file); // owner-only rights survive the replacement
    QVERIFY(perms.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    // Neither the copy of this run nor the three old ones may remain, whichever form of name they
    // have.
    QCOMPARE(QDir(dir.path()).entryList({u"~SM*"_qs}, QDir::Files).size(), 0);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT betreff FROM dokumente ORDER BY id")));
    QCOMPARE(t.Recordset.Rows(), 10);
    // The letter with id 1 is "B0", so the tenth row is "B9".
    QCOMPARE(t.Recordset.GetValue(9, u"betreff"_qs), QStringLiteral("B9"));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"neu\")")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id FROM dokumente WHERE betreff = \"neu\"")));
    // The highest id left is 10, yet the next one is 301: the counter of AUTOINCREMENT has to go
    // over into the copy, or the numbers of deleted letters would be given out again.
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
    // A shared lock is what a program holds while it has the file open, and it is enough to turn
    // compaction away. It is released below so that the next cases fail for their own reasons.
    QVERIFY(other.tryLock(FileLock::lockFileFor(file), FileLock::Mode::Shared));
    QVERIFY(!CompactDataFile(file, pw));
    QCOMPARE(hashOf(file), before);
    other.unlock();

    QVERIFY(!CompactDataFile(dir.filePath(QStringLiteral("missing.zvd")), pw));
    QVERIFY(!CompactDataFile(QStringLiteral("data.zvd-nowhere"), pw));

    // No room for the copy: the folder is read-only, so the copy cannot be made.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The result is kept until the folder's rights are back, since a failing check would return
    // and leave a folder that cannot be cleared away.
    const bool compacted = CompactDataFile(file, pw);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Rights do not hold root back, so for root the compaction may succeed; then the comparison
    // below accepts the changed file.
    if (::geteuid() != 0) // root writes anyway
        QVERIFY(!compacted);
    QVERIFY(hashOf(file) == before || compacted);
    QCOMPARE(QDir(dir.path()).entryList({u"~SM*"_qs}, QDir::Files).size(), 0);
}

// Closing copies the file only when free pages make up enough of it: with a
// large file every close would otherwise take seconds for nothing.
void TestStartup::compactionOnlyWhenItWins_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("compacts");
    // Deleting 5 of 300 equal letters frees under 2 percent, and 250 of them about 83. The first
    // stays below the default share and the second above it, but below the 95 of the fourth row. A
    // share of 0 compacts at each close.
    QTest::newRow("few pages free") << 5 << QString() << false;
    QTest::newRow("few pages free, compaction at every close") << 5 << u"0"_qs << true;
    QTest::newRow("most pages free") << 250 << QString() << true;
    QTest::newRow("most pages free, share set higher") << 250 << u"95"_qs << false;
    QTest::newRow("not a number: the default applies") << 5 << u"oft"_qs << false;
}

void TestStartup::compactionOnlyWhenItWins()
{
    QFETCH(int, deleted);
    QFETCH(QString, setting);
    QFETCH(bool, compacts);
    QTemporaryDir program, shared;
    const QString file = shared.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    addLetters(file, pw, 300, 4000);
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
        // The ids of the new file run from 1 to 300, so the condition removes exactly the given
        // number of letters.
        QVERIFY(t.DB_Delete(QStringLiteral("DELETE FROM dokumente WHERE id <= %1").arg(deleted)));
    }
    Config config(program.path() + u'/');
    // With an empty setting the key is left out of config.ini, which tests the default.
    if (!setting.isEmpty())
        config.write(u"Einstellungen"_qs, u"KomprimierenAbProzent"_qs, setting);
    const QByteArray before = hashOf(file);
    const qint64 sizeBefore = QFileInfo(file).size();
    QCOMPARE(CompactDataFile(file, pw, config.compactionFreePercent()), compacts);
    // The size may stay equal: in the row with share 0 so little is free that the copy need not be
    // smaller.
    if (compacts)
        QVERIFY(hashOf(file) != before && QFileInfo(file).size() <= sizeBefore);
    else
        QCOMPARE(hashOf(file), before);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM dokumente")));
    // Compacted or not, the remaining letters are there: 295 or 50.
    QCOMPARE(t.Recordset.GetValue(0, u"n"_qs), QString::number(300 - deleted));
}

void TestStartup::reminder()
{
    QTemporaryDir dir;
    // Sets today to 15 December 2026; the dates written below are measured against it.
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Session s(newProgramFolder(dir), {});
    const QString text =
        QStringLiteral("Sie haben vor einigen Tagen die letzte Aktualisierung durchgeführt.\nMöchten "
                       "Sie jetzt auf vorliegende Aktualisierungen überprüfen? (empfohlen)");
    // Counts the calls of the callback, which must run on Yes alone.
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
        // One day before the fixed date is enough to ask. With No the function still returns true,
        // so the result says that it asked, not that the update page was opened.
        s.config().write(u"User"_qs, u"Update"_qs, u"2026.12.14"_qs);
        QVERIFY(s.RemindOfUpdate([&] { ++shown; }));
        QCOMPARE(shown, 1);
    }
    // An update on the same day, or a date that lies ahead, as after a clock was set wrongly,
    // brings no question.
    for (const QString &date : {u"2026.12.15"_qs, u"2027.01.14"_qs}) {
        FakeDialogs fake;
        s.config().write(u"User"_qs, u"Update"_qs, date);
        QVERIFY(!s.RemindOfUpdate([&] { ++shown; }));
        QVERIFY(fake.records().isEmpty());
    }
    // The clock is shared by the whole process, so the fixed time is taken back for the tests that
    // follow.
    Clock::setFixed({});
}

void TestStartup::twoWorkstationsShareOneFile()
{
    QTemporaryDir programA, programB, shared;
    makeCurrentSchema(shared.filePath(QStringLiteral("data.zvd")), pw);
    // The path ends with a slash because the file name is joined to it directly; see
    // networkModePfadRules.
    for (QTemporaryDir *p : {&programA, &programB})
        Config(p->path() + u'/').setPfad(shared.path() + u'/');
    const int count = 150;
    QProcess a, b;
    for (auto [proc, dir, name] : {std::tuple{&a, &programA, u"A"_qs}, std::tuple{&b, &programB, u"B"_qs}}) {
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The worker is a program of its own, because locks and writes have to be tested between
        // processes. It gets the program folder, a name for its letters and their number. Both are
        // running before the test waits for either.
        proc->start(QStringLiteral(NOTELLA_NETWORKER), {dir->path() + u'/', name, QString::number(count)});
    }
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, shared.filePath(QStringLiteral("data.zvd")), {}, {}, {}, false,
                                 false, pw, false));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM dokumente")));
    // Two times 150 letters make 300. A smaller number would mean that one program's write was
    // lost to the other's.
    QCOMPARE(t.Recordset.GetValue(0, u"n"_qs), QString::number(2 * count));
}

// A program that starts in network mode while another one replaces the data
// file (compaction at its close) waits, then stores every letter in the file
// that is at the path afterwards.
void TestStartup::startDuringReplacementSavesIntoCurrentFile_data()
{
    QTest::addColumn<bool>("byCompactingProgram");
    // Another program compacts at its close while this one starts.
    QTest::newRow("compaction at another program's close") << true;
    // The file is replaced while its lock is held alone, for as long as it takes this program to start.
    QTest::newRow("lock held alone during start") << false;
}

void TestStartup::startDuringReplacementSavesIntoCurrentFile()
{
    QFETCH(bool, byCompactingProgram);
    QTemporaryDir programA, programB, shared;
    const QString file = shared.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    // 2500 letters of 4000 characters are about ten million characters, so that replacing the file
    // lasts long enough for the other program's start to fall into it.
    addLetters(file, pw, 2500, 4000);
    for (QTemporaryDir *p : {&programA, &programB})
        Config(p->path() + u'/').setPfad(shared.path() + u'/');
    // Set for A alone: with 0 percent it compacts at its close although hardly a page is free.
    Config(programA.path() + u'/').write(u"Einstellungen"_qs, u"KomprimierenAbProzent"_qs, u"0"_qs);
    const int count = 30;
    QProcess a, b;
    a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    b.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList argsB{programB.path() + u'/', u"B"_qs, QString::number(count)};
    QByteArray outA, outB;
    if (byCompactingProgram) {
        a.start(QStringLiteral(NOTELLA_NETWORKER),
                {programA.path() + u'/', u"A"_qs, u"20"_qs, u"compact"_qs});
        // B is started when A has reported that it is compacting, not before.
        QVERIFY(waitForOutput(a, outA, "compacting"));
        b.start(QStringLiteral(NOTELLA_NETWORKER), argsB);
        QVERIFY(a.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
    } else {
        // The lock lives to the end of this block and so beyond the replacement. B cannot get at
        // the file until the new one is at the path.
        FileLock alone;
        QVERIFY(alone.tryLock(FileLock::lockFileFor(file), FileLock::Mode::Exclusive));
        b.start(QStringLiteral(NOTELLA_NETWORKER), argsB);
        // B's message proves that it has met the lock and is waiting. Replacing the file earlier
        // would test nothing, as B would simply find the new one.
        QVERIFY2(waitForOutput(b, outB, "status: Bitte warten"), outB.constData());
        replaceByCopy(file, pw);
    }
    QVERIFY(b.waitForFinished(120000));
    outB += b.readAllStandardOutput();
    QVERIFY2(b.exitStatus() == QProcess::NormalExit && b.exitCode() == 0, outB.constData());
    // Counted in the file now at the path. Letters that B had written into the replaced file would
    // be missing here, although B itself ended without an error.
    QCOMPARE(countOf(file, pw, u"betreff LIKE \"B Brief %\""_qs), QString::number(count));
    QCOMPARE(countOf(file, pw, u"betreff LIKE \"Alt %\""_qs), u"2500"_qs);
    QCOMPARE(integrityOf(file, pw), u"ok"_qs);
}

// When the data file stays in another program's hands, the start asks; "Nein" ends
// with nothing opened. A lock file that cannot be made is said as such.
void TestStartup::dataLockNotToBeHadEnds_data()
{
    QTest::addColumn<bool>("lockFileUnusable");
    QTest::addColumn<QString>("textStart");
    QTest::newRow("held alone elsewhere") << false << u"Die Datenbank \""_qs;
    QTest::newRow("lock file cannot be made") << true << u"Die Sperrdatei \""_qs;
}

void TestStartup::dataLockNotToBeHadEnds()
{
    QFETCH(bool, lockFileUnusable);
    QFETCH(QString, textStart);
    QTemporaryDir program, shared;
    const QString file = shared.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    Config(program.path() + u'/').setPfad(shared.path() + u'/');
    // Declared outside the condition so that the lock is held through the whole start. In the
    // other row it stays unused.
    FileLock other;
    if (lockFileUnusable)
        QVERIFY(QDir(shared.path()).mkdir(QStringLiteral("data.zvd.lck")));
    else
        QVERIFY(other.tryLock(FileLock::lockFileFor(file), FileLock::Mode::Exclusive));
    const QByteArray before = hashOf(file);
    QStringList statuses;
    setStartupStatusHandler([&](const QString &t) { statuses << t; });
    FakeDialogs fake;
    // The message offers another try; No ends the start.
    fake.enqueueButton(MsgButton::No);
    Session s(program.path() + u'/', {u"-netzwerk"_qs});
    TTivra t;
    QVERIFY(!s.selectDataModeAndConnect(t));
    setStartupStatusHandler({});
    QVERIFY(!t.IsDBConnect());
    QCOMPARE(fake.messages().size(), 1);
    const MessageRequest asked = fake.messages().first().message;
    QVERIFY2(asked.text.startsWith(textStart), qPrintable(asked.text));
    QVERIFY(asked.text.contains(u"erneut versuchen"_qs));
    QCOMPARE(asked.buttons, MsgButton::Yes | MsgButton::No);
    QCOMPARE(statuses.isEmpty(),
             lockFileUnusable); // waiting is shown only when there is something to wait for
    QCOMPARE(hashOf(file), before);
}

// A file replaced under a running connection (by a program that did not ask for
// the lock) is opened afresh outside a transaction; inside one the statement
// fails and says what happened, never that the file were write-protected.
void TestStartup::replacedFileIsOpenedAfresh()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, pw, false));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"vorher\")")));

    replaceByCopy(file, pw);
    // The connection still has the replaced file open. It has to notice this before it writes, or
    // "danach" would go into a file that no path leads to. The count through a new connection
    // finds both letters in the current file.
    QVERIFY2(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"danach\")")),
             qPrintable(t.DBConnection()->LastError.msg));
    QCOMPARE(countOf(file, pw, u"betreff IN (\"vorher\", \"danach\")"_qs), u"2"_qs);

    QVERIFY(t.DB_Command(QStringLiteral("BEGIN")));
    // BEGIN alone does not read yet in SQLite. This query makes the transaction take hold of the
    // old file before it is replaced.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM dokumente")));
    replaceByCopy(file, pw);
    // Opening afresh here would silently lose what the transaction had done so far, so the
    // statement has to fail. The message must name the replacement as the reason.
    QVERIFY(!t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"verloren\")")));
    const QString said = t.DBConnection()->LastError.msg;
    QVERIFY2(said.contains(u"ersetzt"_qs) && !said.contains(u"schreibgeschützt"_qs), qPrintable(said));
    t.DB_Command(QStringLiteral("ROLLBACK"));
    // Once the transaction is over the connection finds the current file again.
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff) VALUES(\"wieder\")")));
    QCOMPARE(countOf(file, pw, u"betreff = \"wieder\""_qs), u"1"_qs);
}

// A program killed while it saves or compacts loses nothing that it reported
// stored, and leaves a whole data file. A compaction killed half-way leaves
// its copy; the next start, holding the file alone for a moment, removes it.
void TestStartup::killedProgramLosesNothing_data()
{
    QTest::addColumn<bool>("duringCompaction");
    QTest::newRow("during saving") << false;
    QTest::newRow("during compaction") << true;
}

void TestStartup::killedProgramLosesNothing()
{
    QFETCH(bool, duringCompaction);
    QTemporaryDir program, shared;
    const QString file = shared.filePath(QStringLiteral("data.zvd"));
    makeCurrentSchema(file, pw);
    // 4000 letters make the copy take long enough to be caught in the middle; for the row about
    // saving 100 will do.
    addLetters(file, pw, duringCompaction ? 4000 : 100, 4000);
    Config(program.path() + u'/').setPfad(shared.path() + u'/');
    // Its few deleted letters would not make compaction worth it otherwise.
    Config(program.path() + u'/').write(u"Einstellungen"_qs, u"KomprimierenAbProzent"_qs, u"0"_qs);
    QProcess a;
    a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray out;
    if (duringCompaction) {
        a.start(QStringLiteral(NOTELLA_NETWORKER), {program.path() + u'/', u"A"_qs, u"5"_qs, u"compact"_qs});
        QVERIFY(waitForOutput(a, out, "compacting"));
        // The copy is being written once it has content (its name is reserved empty first).
        const auto copyBeingWritten = [&] {
            // A copy counts as being written as soon as one of the files is larger than zero
            // bytes.
            for (const QString &name : compactionCopies(shared.path()))
                if (QFileInfo(shared.filePath(name)).size() > 0)
                    return true;
            return false;
        };
        QDeadlineTimer deadline(120000);
        // Looks every 200 microseconds, since the copy exists for a short time only, and gives up
        // when the program has ended or two minutes are over.
        while (!copyBeingWritten() && a.state() != QProcess::NotRunning && !deadline.hasExpired())
            QThread::usleep(200);
        QVERIFY2(copyBeingWritten(), "the compaction ended before it could be killed");
    } else {
        // So many letters that the program is still saving when it is killed.
        a.start(QStringLiteral(NOTELLA_NETWORKER), {program.path() + u'/', u"A"_qs, u"100000"_qs});
        // The line break belongs to the text searched for: without it "Brief 400" would match too,
        // and the line might not be complete.
        QVERIFY(waitForOutput(a, out, "stored A Brief 40\n"));
    }
    ::kill(pid_t(a.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program had no chance to tidy up or to finish a write.
    // CrashExit confirms that it was killed and had not ended by itself.
    QVERIFY(a.waitForFinished(60000));
    QCOMPARE(a.exitStatus(), QProcess::CrashExit);
    // Adds what was still in the pipe. Letters reported after number 40 have to be found as well.
    out += a.readAllStandardOutput();
    if (duringCompaction)
        QVERIFY(!compactionCopies(shared.path()).isEmpty());

    FakeDialogs fake;
    Session s(program.path() + u'/', {u"-netzwerk"_qs});
    TTivra t;
    // An ordinary start in network mode: it has to connect without a question and remove the copy
    // left behind.
    QVERIFY(s.selectDataModeAndConnect(t));
    QCOMPARE(compactionCopies(shared.path()), QStringList());
    QVERIFY(fake.records().isEmpty());
    // Gives the file back before the helpers open it with connections of their own.
    t.FreeDBConnection();
    QCOMPARE(integrityOf(file, pw), u"ok"_qs);
    QCOMPARE(countOf(file, pw, u"betreff LIKE \"Alt %\""_qs), duringCompaction ? u"4000"_qs : u"100"_qs);
    if (duringCompaction)
        return; // the compacting program removed its own letters before
    // Every letter reported stored is there.
    int stored = 0;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("stored "))
            continue;
        ++stored;
        // Cuts off the seven characters of "stored ", so "stored A Brief 40" leaves the subject "A
        // Brief 40". It must be found exactly once, neither lost nor stored twice.
        const QString subject = QString::fromUtf8(line.mid(7));
        QVERIFY2(countOf(file, pw, u"betreff = \""_qs + subject + u'"') == u"1"_qs, qPrintable(subject));
    }
    // Makes sure that the loop really had lines to check; with none it would pass without testing
    // anything.
    QVERIFY(stored > 40);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
