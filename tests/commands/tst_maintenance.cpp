// The maintenance password (a salted hash in config.ini, never the clear
// text), the administrator's tool that sets it, and the maintenance console
// on a real data file.

#include "config.h"
#include "fakedialogs.h"
#include "maintenanceconsole.h"
#include "schema.h"
#include "tivra.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;

namespace
{

// A missing file reads as empty, so a check that some text is not in it would pass by itself. The
// tests therefore also check that the new password is accepted.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Protects the data file that init creates for each test and has nothing to do with the
// maintenance password.
const QString DbPassword = QStringLiteral("kiwo");

} // namespace

// Each test gets its own folder with a new data file in the current schema and no config.ini. The
// console tests script the answers through m_dialogs and then look at both the recorded boxes and
// the table.
class TestMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<TTivra> m_tivra;

    QString folder() const { return m_dir->path() + u'/'; }
    QString ini() const { return folder() + u"config.ini"_qs; }

    // The text is put between double quotes as it stands, so it must not contain one itself. The
    // query replaces whatever m_tivra's Recordset held before.
    int rowsOf(const QString &betreff)
    {
        m_tivra->DB_SELECT(u"SELECT id FROM dokumente WHERE betreff = \""_qs + betreff + u'"');
        return m_tivra->Recordset.Rows();
    }
    // The console as the main window runs it: the password of this program folder's config.ini.
    bool runConsole()
    {
        // Built for each call, so it sees the config.ini of that moment. The lambda only refers to
        // it, which is fine because the console has finished before config goes out of scope.
        Config config(folder());
        return runMaintenanceConsole(
            *m_tivra, [&config](const QString &e) { return config.maintenancePasswordMatches(e); });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_dialogs = std::make_unique<FakeDialogs>();
        m_tivra = std::make_unique<TTivra>();
        QVERIFY(m_tivra->CreateDBConnection(db_MSAccess, folder() + u"data.zvd"_qs, {}, {}, {}, false, true,
                                            DbPassword, false));
        // Run one by one in the given order; a failure prints the statement concerned.
        for (const QString &sql : currentSchemaStatements())
            QVERIFY2(m_tivra->DB_Command(sql), qPrintable(sql));
    }
    void cleanup()
    {
        // The connection has to go before the folder, because its open data file lies in there.
        m_tivra.reset();
        m_dialogs.reset();
        m_dir.reset();
    }

    void hashForm();
    void shippedPassword_data();
    void shippedPassword();
    void malformedStoredValueMatchesNothing_data();
    void malformedStoredValueMatchesNothing();
    void clearTextIsMigrated();
    void newPasswordIsStoredHashed();
    void administratorTool();
    void consoleRunsStatement();
    void consoleFailingStatement();
    void consoleRefusesPassword_data();
    void consoleRefusesPassword();
};

void TestMaintenance::hashForm()
{
    const QString a = MaintenancePassword::hash(u"Mirabex"_qs);
    const QString b = MaintenancePassword::hash(u"Mirabex"_qs);
    QVERIFY(a.startsWith(u"pbkdf2-sha256$600000$"_qs));
    // Method, iterations, salt and key. Salt and key are Base64, which has no "$", so splitting
    // always gives four parts.
    QCOMPARE(a.split(u'$').size(), 4);
    QVERIFY(!a.contains(u"Mirabex"_qs));
    QVERIFY(a != b); // a fresh salt each time
    // Both values match although they differ, because the salt is taken from the stored value and
    // not made anew.
    QVERIFY(MaintenancePassword::matches(a, u"Mirabex"_qs));
    QVERIFY(MaintenancePassword::matches(b, u"Mirabex"_qs));
    // The PBKDF2-HMAC-SHA256 vector of RFC 7914 (P="Password", S="NaCl", c=80000), first 32 bytes.
    QCOMPARE(MaintenancePassword::hash(u"Password"_qs, QByteArray("NaCl"), 80000),
             u"pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y="_qs);
    // Non-ASCII passwords are hashed as UTF-8.
    const QString fixed = MaintenancePassword::hash(u"Grüße"_qs, QByteArray("0123456789abcdef"), 1000);
    // The same salt and count on both sides, so only the spelling can make the difference: ß is
    // not treated as ss.
    QVERIFY(fixed != MaintenancePassword::hash(u"Grüsse"_qs, QByteArray("0123456789abcdef"), 1000));
    QVERIFY(MaintenancePassword::matches(fixed, u"Grüße"_qs));
}

// The comparison is exact: letter case and a blank at the end both count.
void TestMaintenance::shippedPassword_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << u"Mirabex"_qs << true;
    QTest::newRow("lower case") << u"mirabex"_qs << false;
    QTest::newRow("upper case") << u"MIRABEX"_qs << false;
    QTest::newRow("trailing blank") << u"Mirabex "_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestMaintenance::shippedPassword()
{
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QVERIFY(!MaintenancePassword::shipped().contains(u"Mirabex"_qs));
    Config config(folder());
    // The folder is new and has no config.ini, so the shipped hash applies.
    QCOMPARE(config.maintenancePasswordMatches(entry), accepted);
    // The shipped value needs nothing in the file.
    QVERIFY(!QFile::exists(ini()));
}

// Each row spoils one part of a valid value. The low count of 1000 keeps this quick and is not the
// reason for the refusal, as hashForm has a value with 1000 iterations accepted.
void TestMaintenance::malformedStoredValueMatchesNothing_data()
{
    QTest::addColumn<QString>("stored");
    const QString good = MaintenancePassword::hash(u"Mirabex"_qs, QByteArray("0123456789abcdef"), 1000);
    const QStringList parts = good.split(u'$');
    QTest::newRow("too few parts") << parts.mid(0, 3).join(u'$');
    QTest::newRow("iterations no number")
        << QStringList{parts[0], u"viele"_qs, parts[2], parts[3]}.join(u'$');
    QTest::newRow("too few iterations") << QStringList{parts[0], u"1"_qs, parts[2], parts[3]}.join(u'$');
    // Still fits into a 32-bit int (up to 2147483647), so it reads as a number and has to be
    // refused by an upper limit, before hours of hashing begin.
    QTest::newRow("too many iterations")
        << QStringList{parts[0], u"2000000000"_qs, parts[2], parts[3]}.join(u'$');
    QTest::newRow("salt no base64") << QStringList{parts[0], parts[1], u"%%%"_qs, parts[3]}.join(u'$');
    // Valid Base64, but it decodes to 3 bytes instead of 32.
    QTest::newRow("short key") << QStringList{parts[0], parts[1], parts[2], u"AAAA"_qs}.join(u'$');
    // Here the form is right, 32 bytes included, so only the comparison of the keys can refuse it.
    QTest::newRow("other key") << QStringList{parts[0], parts[1], parts[2],
                                              QString::fromLatin1(QByteArray(32, 'x').toBase64())}
                                      .join(u'$');
}

void TestMaintenance::malformedStoredValueMatchesNothing()
{
    QFETCH(QString, stored);
    QVERIFY(!MaintenancePassword::matches(stored, u"Mirabex"_qs));
}

void TestMaintenance::clearTextIsMigrated()
{
    // A comment, CRLF line ends, a value ending in a backslash and a key after the password:
    // details that rewriting the whole file could easily change.
    writeFile(ini(), "; Einstellungen des Arbeitsplatzes\r\n[Client]\r\nPfad=\\\\server\\daten\\\r\n"
                     "[Einstellungen]\r\nWartungKennwort=Geheim1\r\nSicherungKennwort=371826\r\n");
    {
        Config config(folder());
        // By the time the hash is returned, the file must already have been rewritten; it is read
        // right after this.
        const QString stored = config.maintenancePasswordHash();
        QVERIFY(MaintenancePassword::looksLikeHash(stored));
        const QByteArray file = readFile(ini());
        QVERIFY(!file.contains("Geheim1"));
        QVERIFY(file.contains("WartungKennwort=" + stored.toLatin1() + "\r\n"));
        // Everything else stays as it was.
        QVERIFY(
            file.startsWith("; Einstellungen des Arbeitsplatzes\r\n[Client]\r\nPfad=\\\\server\\daten\\\r\n"
                            "[Einstellungen]\r\n"));
        QVERIFY(file.endsWith("SicherungKennwort=371826\r\n"));
        // Hashing once more would draw a new salt and give another value, so equality shows that
        // nothing was hashed twice.
        QCOMPARE(config.maintenancePasswordHash(), stored); // once hashed, left alone
    }
    // The first Config is gone with its block, so this one knows only what the file says.
    Config config(folder());
    QVERIFY(config.maintenancePasswordMatches(u"Geheim1"_qs));
    QVERIFY(!config.maintenancePasswordMatches(u"geheim1"_qs));
    // Once a password is stored, the shipped one no longer works.
    QVERIFY(!config.maintenancePasswordMatches(u"Mirabex"_qs));
    QVERIFY(!readFile(ini()).contains("Geheim1"));
}

void TestMaintenance::newPasswordIsStoredHashed()
{
    Config config(folder());
    // An empty password is refused before anything is written, so not even an empty config.ini
    // appears.
    QVERIFY(!config.setMaintenancePassword(QString()));
    QVERIFY(!QFile::exists(ini()));
    QVERIFY(config.setMaintenancePassword(u"Neu-Kennwort 2"_qs));
    QVERIFY(!readFile(ini()).contains("Neu-Kennwort"));
    QVERIFY(config.maintenancePasswordMatches(u"Neu-Kennwort 2"_qs));
    QVERIFY(!config.maintenancePasswordMatches(u"Mirabex"_qs));
}

void TestMaintenance::administratorTool()
{
    // Runs the real tool with the password on its standard input. Closing the write channel gives
    // it the end of input; with the empty input it would otherwise wait. A tool that does not
    // start or finish in time gives -1, which none of the checks expects.
    const auto run = [this](const QStringList &args, const QByteArray &input) {
        QProcess p;
        p.start(QStringLiteral(NOTELLA_PASSWD_TOOL), args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitCode();
    };
    QCOMPARE(run({folder()}, "Werkstatt 7\n"), 0);
    QVERIFY(!readFile(ini()).contains("Werkstatt"));
    // The line break sent with the password must not become part of it.
    QVERIFY(Config(folder()).maintenancePasswordMatches(u"Werkstatt 7"_qs));

    // Taken after the successful run; the four refused calls below have to leave the file byte for
    // byte as it is.
    const QByteArray before = readFile(ini());
    QCOMPARE(run({folder()}, "\n"), 1);                // an empty password is refused
    QCOMPARE(run({folder()}, ""), 1);                  // no input at all
    QCOMPARE(run({folder() + u"fehlt"_qs}, "x\n"), 1); // no such program folder
    QCOMPARE(run({}, "x\n"), 2);
    QCOMPARE(readFile(ini()), before);
}

void TestMaintenance::consoleRunsStatement()
{
    // The answers have to be queued in the order of the boxes: the password first, then the
    // statement.
    m_dialogs->enqueue(u"Mirabex"_qs);
    m_dialogs->enqueue(u"INSERT INTO dokumente (betreff) VALUES(\"Wartung\")"_qs);
    QVERIFY(runConsole());
    QCOMPARE(rowsOf(u"Wartung"_qs), 1);

    const auto &r = m_dialogs->records();
    // Password box, statement box and success message, with nothing between or after them.
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[0].kind, FakeDialogs::Kind::Input);
    QCOMPARE(r[0].text, u"Passwort"_qs);
    QCOMPARE(r[0].defaultText, QString());
    QVERIFY(r[0].masked);
    QCOMPARE(r[1].kind, FakeDialogs::Kind::Input);
    QCOMPARE(r[1].caption, u"Befehlseingabe"_qs);
    QCOMPARE(r[1].text, u"Befehl eingeben:"_qs);
    QCOMPARE(r[1].defaultText, QString());
    QVERIFY(!r[1].masked);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{u"Befehl erfolgreich ausgeführt!"_qs});
}

void TestMaintenance::consoleFailingStatement()
{
    m_dialogs->enqueue(u"Mirabex"_qs);
    // The table does not exist, so the statement box is answered but the database refuses the
    // command.
    m_dialogs->enqueue(u"UPDATE gibtsnicht SET betreff = \"x\""_qs);
    QVERIFY(!runConsole());
    QVERIFY(m_dialogs->messages().isEmpty()); // the embedded connection shows no errors; no success either
    // The error is kept on the connection, the only place where it can be read, since no box
    // reports it.
    QVERIFY(!m_tivra->DBConnection()->LastError.msg.isEmpty());

    // A cancelled statement box runs nothing.
    m_dialogs->clear();
    m_dialogs->enqueue(u"Mirabex"_qs);
    m_dialogs->enqueueCancel();
    QVERIFY(!runConsole());
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestMaintenance::consoleRefusesPassword_data()
{
    // A QVariant, because an empty entry and a cancelled box have to be told apart: the first
    // holds an empty string, the second is invalid.
    QTest::addColumn<QVariant>("entry");
    QTest::newRow("other letter case") << QVariant(u"mirabex"_qs);
    QTest::newRow("wrong") << QVariant(u"Passwort"_qs);
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("cancel") << QVariant();
}

void TestMaintenance::consoleRefusesPassword()
{
    QFETCH(QVariant, entry);
    m_dialogs->enqueue(entry);
    // Lies ready for a console that carried on after the refusal. One answer still pending and no
    // new row show that it was never asked for.
    m_dialogs->enqueue(u"INSERT INTO dokumente (betreff) VALUES(\"Eingeschleust\")"_qs);
    QVERIFY(!runConsole());
    QCOMPARE(m_dialogs->records().size(), 1); // the password box and nothing after it
    QCOMPARE(m_dialogs->pendingAnswers(), 1);
    QCOMPARE(rowsOf(u"Eingeschleust"_qs), 0);
}

// No GUI application is needed, as FakeDialogs answers and records the boxes without showing
// windows.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
