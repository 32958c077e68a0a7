// Secrets in the desktop's secret store: the store itself against the real
// Secret Service the test command starts (gnome-keyring in a private D-Bus
// session), and how config.ini gives up its clear-text passwords to it.

#include "accessadmin.h"
#include "config.h"
#include "fakedialogs.h"
#include "filelock.h"
#include "keychainsecretstore.h"
#include "passwordswindow.h"
#include "secretstore.h"
#include "session.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace notella;
using namespace Qt::Literals::StringLiterals;

namespace
{

// The variable need only be set; its value is not looked at, so even an empty one counts. Tests
// about the store itself skip their keyring row without it, while the start and re-keying tests
// fall back to the memory store.
bool haveSecretService()
{
    return qEnvironmentVariableIsSet("NOTELLA_TEST_SECRET_SERVICE");
}

// The store a row runs against; a row for the real keyring is skipped, and says
// so, where the test command could not start one.
std::unique_ptr<SecretStore> makeStore(const QString &kind)
{
    // The name carries the process id, for example "Notella-Test-4711", so that two runs at the
    // same time do not read or remove each other's entries. A kind other than "keychain" gives the
    // memory store. The caller owns the result and hands out the bare pointer through
    // setSecretStore.
    if (kind == u"keychain"_s)
        return std::make_unique<KeychainSecretStore>(
            u"Notella-Test-%1"_s.arg(QCoreApplication::applicationPid()));
    return std::make_unique<MemorySecretStore>();
}

// A file that cannot be opened reads as empty. The checks that a password does not stand in
// config.ini therefore also hold when no config.ini was written.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Used before and after a refused or failed action: equal digests mean that the data file is the
// same byte for byte, which is stricter than comparing the letters in it.
QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

// A data file with two letters, keyed with the password.
void makeDataFile(const QString &file, const QString &password)
{
    // The second of the flags is true where these tests make a new file and false where they open
    // one that is already there. The connection is local to this helper, so the callers hash or
    // open the file after it has gone out of scope.
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, password, false));
    QVERIFY(t.DB_Command(u"CREATE TABLE dokumente ([id] AUTOINCREMENT, [betreff] text, [nachricht] memo, "
                         "CONSTRAINT [PrimaryKey] PRIMARY KEY ([id]))"_s));
    // Umlauts and ß in the text make the later comparisons notice a damaged encoding as well as a
    // lost row.
    QVERIFY(
        t.DB_INSERT(u"INSERT INTO dokumente (betreff, nachricht) VALUES(\"Erster Brief\", \"Grüße, ß\")"_s));
    QVERIFY(t.DB_INSERT(u"INSERT INTO dokumente (betreff, nachricht) VALUES(\"Zweiter\", \"Ärger\")"_s));
}

// Gives one string per letter in the order of the ids, such as "Erster Brief|Grüße, ß". A failing
// query gives the single entry "?", which no expected list holds, so it cannot be mistaken for a
// table without letters.
QStringList lettersOf(TTivra &t)
{
    QStringList out;
    if (!t.DB_SELECT(u"SELECT betreff, nachricht FROM dokumente ORDER BY id"_s))
        return {u"?"_s};
    for (int i = 0; i < t.Recordset.Rows(); ++i)
        out << t.Recordset.GetValue(i, u"betreff"_s) + u'|' + t.Recordset.GetValue(i, u"nachricht"_s);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot once for each
// row that its "_data" partner adds. Tests that need a secret store put one in place for the whole
// process, and it is a local object or pointer of the test.
class TestSecrets : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after one that failed or was skipped,
    // so that no later test meets the store of an earlier one.
    void cleanup() { setSecretStore(nullptr); }
    void storeRoundTrip_data();
    void storeRoundTrip();
    void clearTextMovesIntoStore_data();
    void clearTextMovesIntoStore();
    void unreachableStoreKeepsClearText();
    void startAsksForOwnPassphrase();
    void shippedKeyOffersOwn();
    void strengthHint_data();
    void strengthHint();
    void rekeyDataFile();
    void rekeyFailingCopyKeepsOldFile();
    void backupPasswordGoesToStore();
};

// The row's text is passed on to makeStore, and the same rows serve clearTextMovesIntoStore, so
// both stores have to keep the same rules.
void TestSecrets::storeRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("memory") << u"memory"_s;
    QTest::newRow("Secret Service") << u"keychain"_s;
}

void TestSecrets::storeRoundTrip()
{
    QFETCH(QString, kind);
    if (kind == u"keychain"_s && !haveSecretService())
        QSKIP("no Secret Service started (NOTELLA_TEST_SECRET_SERVICE unset)");
    auto store = makeStore(kind);
    // The key names the program folder in brackets. The read of "/opt/andere" further down differs
    // in that part alone and must find nothing.
    const QString key = u"DatenbankKennwort (/opt/notella)"_s;
    QString value = u"vorher"_s;
    QCOMPARE(store->read(key, &value), SecretStore::Status::NotFound);
    QCOMPARE(store->write(key, u"Grüße aus Köln: ß€ \"1\""_s), SecretStore::Status::Ok);
    QCOMPARE(store->read(key, &value), SecretStore::Status::Ok);
    QCOMPARE(value, u"Grüße aus Köln: ß€ \"1\""_s);
    // Another key is another secret.
    QCOMPARE(store->read(u"DatenbankKennwort (/opt/andere)"_s, &value), SecretStore::Status::NotFound);
    // A second write replaces the first: the read gives "zweites", and a single remove is then
    // enough for NotFound, so no older value comes to light again.
    QCOMPARE(store->write(key, u"zweites"_s), SecretStore::Status::Ok);
    QCOMPARE(store->read(key, &value), SecretStore::Status::Ok);
    QCOMPARE(value, u"zweites"_s);
    QCOMPARE(store->remove(key), SecretStore::Status::Ok);
    QCOMPARE(store->read(key, &value), SecretStore::Status::NotFound);
    // Removing a key that is no longer there is Ok and not NotFound, so a caller may remove
    // without reading first.
    QCOMPARE(store->remove(key), SecretStore::Status::Ok);
}

void TestSecrets::clearTextMovesIntoStore_data()
{
    storeRoundTrip_data();
}

// Clear-text values of config.ini go into the store and out of the file, which
// keeps every other line; a value the store already holds was set later and wins.
void TestSecrets::clearTextMovesIntoStore()
{
    QFETCH(QString, kind);
    if (kind == u"keychain"_s && !haveSecretService())
        QSKIP("no Secret Service started (NOTELLA_TEST_SECRET_SERVICE unset)");
    auto store = makeStore(kind);
    setSecretStore(store.get());
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    {
        // The block closes the file, and so writes out its buffer, before Config reads the folder.
        QFile f(folder + u"config.ini"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Client]\r\nPfad=/daten/\r\n[Einstellungen]\r\nDatenbankKennwort=Datei-Geheim-1\r\n"
                "SicherungKennwort=Sicherung-Geheim-2\r\nFaktunaKennwort=Faktura-Geheim-3\r\nAnsicht=1\r\n");
    }
    Config config(folder);
    // This value is in the store before the move starts. The file's "Sicherung-Geheim-2" must then
    // be dropped and must not overwrite it.
    QVERIFY(store->write(config.secretKey(u"SicherungKennwort"_s), u"Später-gesetzt-4"_s) ==
            SecretStore::Status::Ok);

    // The list returned names the entries that could not be moved; empty means that the file has
    // given up all its clear text. unreachableStoreKeepsClearText shows the opposite case.
    QCOMPARE(config.moveSecretsToStore(), QStringList());
    const QByteArray ini = readAll(config.path());
    // "Geheim" is part of each password written to the file, "Kennwort" part of each of their
    // names, and "Später" part of the value held by the store. None of the three may be left,
    // neither as a value nor as an empty entry.
    for (const char *secret : {"Geheim", "Kennwort", "Später"})
        QVERIFY2(!ini.contains(secret), ini.constData());
    // Compared byte for byte: sections, order and the CRLF line ends of the remaining lines have
    // to survive the rewriting.
    QCOMPARE(ini, QByteArray("[Client]\r\nPfad=/daten/\r\n[Einstellungen]\r\nAnsicht=1\r\n"));

    QCOMPARE(config.databasePassword(), u"Datei-Geheim-1"_s);
    QCOMPARE(config.backupPassword(), u"Später-gesetzt-4"_s);
    QCOMPARE(config.siblingDatabasePassword(), u"Faktura-Geheim-3"_s);
    // Another program folder on the same workstation has secrets of its own.
    QTemporaryDir other;
    // The store in place is still the same one, now with a database password for the first folder.
    // The other folder must not find it and falls back to the shipped password.
    QCOMPARE(Config(other.path() + u'/').databasePassword(), Config::shippedDatabasePassword());

    // A new password goes to the store alone.
    QVERIFY(config.setDatabasePassword(u"Neu-Geheim-5"_s));
    QCOMPARE(config.databasePassword(), u"Neu-Geheim-5"_s);
    QVERIFY(!readAll(config.path()).contains("Geheim"));
    // An empty password is refused.
    QVERIFY(!config.setBackupPassword(QString()));

    // The entries of a real keyring do not end with the store object, so the row takes its own out
    // again, through the same keys that Config used.
    for (const QString &name : Config::secretNames())
        QCOMPARE(store->remove(config.secretKey(name)), SecretStore::Status::Ok);
}

// Without a store the clear text stays where it is: removing it would lose the key to the data.
void TestSecrets::unreachableStoreKeepsClearText()
{
    MemorySecretStore store;
    // From here on the store reports failure, as one that cannot be reached.
    store.setFailing(true);
    setSecretStore(&store);
    QTemporaryDir dir;
    Config config(dir.path() + u'/');
    QVERIFY(config.write(u"Einstellungen"_s, u"DatenbankKennwort"_s, u"Datei-Geheim-1"_s));
    const QByteArray before = readAll(config.path());
    // The name comes back as not moved, and the file must then be unchanged byte for byte. The
    // password is still read, now from the clear text, whereas the backup password, which stands
    // nowhere, comes out as the shipped one.
    QCOMPARE(config.moveSecretsToStore(), QStringList{u"DatenbankKennwort"_s});
    QCOMPARE(readAll(config.path()), before);
    QCOMPARE(config.databasePassword(), u"Datei-Geheim-1"_s);
    QCOMPARE(config.backupPassword(), Config::shippedBackupPassword());
    // With no store the new password must be refused and not written to config.ini instead; the
    // last comparison of the file checks that.
    QVERIFY(!config.setBackupPassword(u"neu"_s));
    QCOMPARE(readAll(config.path()), before);
}

// A workstation that does not know the data file's passphrase asks for it,
// masked; a wrong one gets a message and another try and leaves the file as it
// is; cancel ends; the right one is kept in the store, so the next start asks nothing.
void TestSecrets::startAsksForOwnPassphrase()
{
    // Without the Secret Service this test runs on the memory store and is not skipped, because
    // its subject is the dialog at the start and not the keyring.
    auto store = makeStore(haveSecretService() ? u"keychain"_s : u"memory"_s);
    setSecretStore(store.get());
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString file = folder + u"data.zvd"_s;
    const QString own = u"Unser Büro 2026!"_s;
    makeDataFile(file, own);
    const QByteArray before = hashOf(file);
    const QStringList letters{u"Erster Brief|Grüße, ß"_s, u"Zweiter|Ärger"_s};

    {
        // Answers are used in the order in which the dialogs come: a wrong passphrase, Ok for the
        // message about it, then cancel at the second prompt. Three records and no pending answer
        // prove that exactly this sequence ran.
        FakeDialogs fake;
        fake.enqueue(u"kiwo"_s);
        fake.enqueueButton(MsgButton::Ok);
        fake.enqueueCancel();
        Session session(folder, {});
        TTivra t;
        QVERIFY(!session.selectDataModeAndConnect(t));
        const auto &r = fake.records();
        QCOMPARE(r.size(), 3);
        QCOMPARE(fake.pendingAnswers(), 0);
        QVERIFY(r[0].kind == FakeDialogs::Kind::Input && r[0].masked &&
                r[0].text.contains(u"Kennwort der Datenbank"));
        QVERIFY(r[1].kind == FakeDialogs::Kind::Message &&
                r[1].message.text.contains(u"Kennwort ist falsch"));
        QVERIFY(r[2].kind == FakeDialogs::Kind::Input && r[2].masked);
        QCOMPARE(hashOf(file), before);
        // The wrong entry must not have reached the store, or the next start would try it as the
        // known key. Config therefore still gives the shipped password.
        QCOMPARE(session.config().databasePassword(), Config::shippedDatabasePassword());
    }
    {
        FakeDialogs fake;
        // Differs from the right passphrase in upper and lower case alone, so it must count as
        // wrong. The right one follows at the second prompt.
        fake.enqueue(u"unser büro 2026!"_s);
        fake.enqueueButton(MsgButton::Ok);
        fake.enqueue(own);
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QCOMPARE(fake.records().size(), 3);
        QCOMPARE(lettersOf(t), letters);
        QCOMPARE(session.config().databasePassword(), own);
    }
    {
        // No answer is queued. A new Session stands for a new start of the program, and zero
        // records show that it took the passphrase from the store.
        FakeDialogs fake;
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QCOMPARE(fake.records().size(), 0);
        QCOMPARE(lettersOf(t), letters);
    }
    QVERIFY(!readAll(folder + u"config.ini"_s).contains(own.toUtf8()));
    QCOMPARE(store->remove(Config(folder).secretKey(u"DatenbankKennwort"_s)), SecretStore::Status::Ok);
}

// The shipped key in use: asked at most once per run, default No; Cancel
// stops the question for good; a file with an own key is never asked about.
void TestSecrets::shippedKeyOffersOwn()
{
    MemorySecretStore store;
    setSecretStore(&store);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    makeDataFile(folder + u"data.zvd"_s, Config::shippedDatabasePassword());
    {
        FakeDialogs fake;
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QVERIFY(!session.offerOwnKey()); // unanswered: the default, No
        QCOMPARE(fake.messages().size(), 1);
        QCOMPARE(fake.messages().first().message.defaultButton, MsgButton::No);
        QVERIFY(fake.messageTexts().first().contains(u"mitgelieferten Kennwort"));
        // A reconnect in the same run asks no more.
        QVERIFY(session.selectDataModeAndConnect(t));
        // This Yes is there to be left unused. Were the question asked again, offerOwnKey would
        // return true and a second message would be recorded.
        fake.enqueueButton(MsgButton::Yes);
        QVERIFY(!session.offerOwnKey());
        QCOMPARE(fake.messages().size(), 1);
    }
    {
        FakeDialogs fake;
        // A No holds for one run only: a new Session on the same folder asks again, and Yes makes
        // offerOwnKey return true. No password is changed by that, so the blocks below still open
        // the file with the shipped key.
        fake.enqueueButton(MsgButton::Yes);
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QVERIFY(session.offerOwnKey());
    }
    {
        FakeDialogs fake;
        fake.enqueueButton(MsgButton::Cancel);
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QVERIFY(!session.offerOwnKey());
    }
    {
        // Follows the Cancel of the block before on the same folder, and a new Session asks
        // nothing any more, so the refusal outlives the run.
        FakeDialogs fake;
        Session session(folder, {});
        TTivra t;
        QVERIFY(session.selectDataModeAndConnect(t));
        QVERIFY(!session.offerOwnKey());
        QCOMPARE(fake.messages().size(), 0);
    }
    // A folder of its own is needed here. In the first one the Cancel has already silenced the
    // question, and the test would pass whatever key the file had.
    QTemporaryDir ownDir;
    const QString ownFolder = ownDir.path() + u'/';
    makeDataFile(ownFolder + u"data.zvd"_s, u"Eigenes Kennwort 9"_s);
    QVERIFY(Config(ownFolder).setDatabasePassword(u"Eigenes Kennwort 9"_s));
    FakeDialogs fake;
    Session session(ownFolder, {});
    TTivra t;
    QVERIFY(session.selectDataModeAndConnect(t));
    QVERIFY(!session.offerOwnKey());
    QCOMPARE(fake.records().size(), 0);
}

// The rows sit near the borders. Four characters stay "schwach" even with four classes; eleven
// with four classes are still "mittel", twelve with three are "stark". The Ä of "Äbcdefgh1234" has
// to count as a capital for its three classes. The last row has 26 characters, small letters and
// blanks, and is "stark" by its length.
void TestSecrets::strengthHint_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hint");
    QTest::newRow("short") << u"Ab1!"_s << u"schwach"_s;
    QTest::newRow("long, one class") << u"abcdefghij"_s << u"schwach"_s;
    QTest::newRow("eight, two classes") << u"abcdefg1"_s << u"mittel"_s;
    QTest::newRow("eleven, four classes") << u"Abcdefg1!xy"_s << u"mittel"_s;
    QTest::newRow("twelve, three classes") << u"Äbcdefgh1234"_s << u"stark"_s;
    QTest::newRow("long passphrase") << u"pferd batterie heftklammer"_s << u"stark"_s;
}

void TestSecrets::strengthHint()
{
    QFETCH(QString, password);
    QFETCH(QString, hint);
    QCOMPARE(PasswordsWindow::strength(password), hint);
    PasswordsWindow w;
    auto *first = w.findChild<QLineEdit *>(u"dataFirst"_s);
    QCOMPARE(first->echoMode(), QLineEdit::Password);
    QCOMPARE(w.findChild<QLineEdit *>(u"dataSecond"_s)->echoMode(), QLineEdit::Password);
    // The hint is checked twice, from the function directly and through the label. The label has
    // to follow setText too, which emits textChanged but not textEdited.
    first->setText(password);
    QCOMPARE(w.findChild<QLabel *>(u"dataStrength"_s)->text(), u"Stärke: "_s + hint);
}

// Re-keying from the shipped key: refused for entries that do not agree and
// while another program holds the file, each time leaving file and store as
// they were; done, it keeps every letter, the shipped key no longer opens the
// file, and the new key is in the store and nowhere in config.ini.
void TestSecrets::rekeyDataFile()
{
    auto store = makeStore(haveSecretService() ? u"keychain"_s : u"memory"_s);
    setSecretStore(store.get());
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString file = folder + u"data.zvd"_s;
    makeDataFile(file, Config::shippedDatabasePassword());
    const QByteArray before = hashOf(file);
    const QStringList letters{u"Erster Brief|Grüße, ß"_s, u"Zweiter|Ärger"_s};
    Config config(folder);
    QStringList events;
    PasswordsWindow w;
    PasswordsEnvironment env;
    env.config = &config;
    env.dataFile = file;
    // The two callbacks only note their calls, so the test can tell a refusal before the
    // connections are touched from a failure after they were closed. The list and config are
    // declared before the window and so outlive it.
    env.closeConnections = [&] { events << u"close"_s; };
    env.reopenConnections = [&] { events << u"reopen"_s; };
    w.setEnvironment(env);
    // Both fields are filled anew before each attempt, because a refusal empties the entry.
    auto type = [&](const QString &a, const QString &b) {
        w.findChild<QLineEdit *>(u"dataFirst"_s)->setText(a);
        w.findChild<QLineEdit *>(u"dataSecond"_s)->setText(b);
    };
    const QString own = u"Kanzlei Möller & Partner 7"_s;

    struct Refusal {
        QString first, second, says;
    };
    // The first pair differs by one "!" at the end; the other two agree but have only five and
    // four characters. Each must give its own message.
    for (const Refusal &r :
         {Refusal{own, own + u'!', u"stimmen nicht überein"_s}, Refusal{u"kurz1"_s, u"kurz1"_s, u"zu kurz"_s},
          Refusal{u"kiwo"_s, u"kiwo"_s, u"zu kurz"_s}}) {
        FakeDialogs fake;
        type(r.first, r.second);
        QVERIFY(!w.applyDataFilePassword());
        // value(0) gives an empty string when no message came, so a missing message fails the
        // check and does not index past the end.
        QVERIFY2(fake.messageTexts().value(0).contains(r.says), qPrintable(fake.messageTexts().value(0)));
        QVERIFY(w.findChild<QLineEdit *>(u"dataFirst"_s)->text().isEmpty());
        QCOMPARE(hashOf(file), before);
        QCOMPARE(config.databasePassword(), Config::shippedDatabasePassword());
    }
    // These refusals come before the connections are closed: neither callback has run.
    QVERIFY(events.isEmpty());

    // Another workstation's program holds the data lock.
    {
        // One process that holds the lock shared, as a program does, and says so.
        QProcess other;
        // Mode "a" makes the lock file if need be and does not empty it. The output has to be
        // flushed, since Python buffers what goes into a pipe and the test waits for the word. The
        // sleep keeps the file open, and the lock with it, until the process is killed.
        other.start(u"python3"_s, {u"-c"_s,
                                   u"import fcntl, sys, time\n"
                                   "f = open(sys.argv[1], 'a')\n"
                                   "fcntl.flock(f, fcntl.LOCK_SH)\n"
                                   "print('gesperrt', flush=True)\n"
                                   "time.sleep(300)\n"_s,
                                   FileLock::lockFileFor(file)});
        QVERIFY(other.waitForStarted());
        QDeadlineTimer deadline(60000);
        QByteArray said;
        // Waits in steps of 100 ms for at most a minute, and stops early when the process ends,
        // for instance because the script failed.
        while (!said.contains("gesperrt") && !deadline.hasExpired() && other.state() == QProcess::Running) {
            other.waitForReadyRead(100);
            said += other.readAllStandardOutput();
        }
        QVERIFY2(said.contains("gesperrt"), "the other program did not take the lock");
        FakeDialogs fake;
        type(own, own);
        QVERIFY(!w.applyDataFilePassword());
        QVERIFY2(fake.messageTexts().value(0).contains(u"von einem anderen Programm verwendet"),
                 qPrintable(fake.messageTexts().value(0)));
        QVERIFY(fake.messageTexts().value(0).contains(u"bleibt mit dem bisherigen Kennwort"));
        // Unlike the refusals above, this attempt gets as far as closing the connections. It must
        // open them again although the file was not re-keyed, or the program would go on without
        // its data.
        QCOMPARE(events, (QStringList{u"close"_s, u"reopen"_s}));
        QCOMPARE(hashOf(file), before);
        QCOMPARE(config.databasePassword(), Config::shippedDatabasePassword());
        other.kill();
        // The lock goes when the process has ended. Without this wait the next attempt could still
        // find the file in use.
        other.waitForFinished();
    }

    {
        FakeDialogs fake;
        type(own, own);
        QVERIFY2(w.applyDataFilePassword(), qPrintable(fake.messageTexts().join(u'|')));
        QVERIFY(fake.messageTexts().value(0).contains(u"mit dem neuen Kennwort geschützt"));
    }
    // Both directions count: the new key opens the file, and the old one no longer does.
    QVERIFY(AccessDB_KeyOpens(file, own));
    QVERIFY(!AccessDB_KeyOpens(file, Config::shippedDatabasePassword()));
    QCOMPARE(config.databasePassword(), own);
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, own, false));
    QCOMPARE(lettersOf(t), letters);
    QVERIFY(!readAll(config.path()).contains(own.toUtf8()));
    // No copy of the data left beside it.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(u"config.ini"_s);
    QCOMPARE(files, (QStringList{u"data.zvd"_s, u"data.zvd.lck"_s}));
    QCOMPARE(store->remove(config.secretKey(u"DatenbankKennwort"_s)), SecretStore::Status::Ok);
}

// The copy cannot be written whole (the process may write no file beyond a
// limit, as on a full disk): the old file stays as it was, its key in the store,
// and no piece of the copy is left beside it.
void TestSecrets::rekeyFailingCopyKeepsOldFile()
{
    MemorySecretStore store;
    setSecretStore(&store);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString file = folder + u"data.zvd"_s;
    makeDataFile(file, Config::shippedDatabasePassword());
    {
        TTivra t;
        QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false,
                                     Config::shippedDatabasePassword(), false));
        // Forty letters of 20000 characters are about 800000 bytes. That is more than the 512 KiB
        // checked below and far more than the 256 KiB allowed later, so the copy has to break off
        // part of the way through.
        for (int i = 0; i < 40; ++i)
            QVERIFY(t.DB_INSERT(
                u"INSERT INTO dokumente (betreff, nachricht) VALUES(\"Lang %1\", \"%2\")"_s.arg(i).arg(
                    QString(20000, QChar(u'a' + i % 26)))));
    }
    const QByteArray before = hashOf(file);
    QVERIFY(QFileInfo(file).size() > 512 * 1024);
    Config config(folder);
    PasswordsWindow w;
    PasswordsEnvironment env;
    env.config = &config;
    env.dataFile = file;
    w.setEnvironment(env);
    w.findChild<QLineEdit *>(u"dataFirst"_s)->setText(u"Neues Kennwort 12"_s);
    w.findChild<QLineEdit *>(u"dataSecond"_s)->setText(u"Neues Kennwort 12"_s);

    FakeDialogs fake;
    struct rlimit old {
    };
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is what the code under test has to handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise it
    // again without special rights.
    small.rlim_cur = 256 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after limit and handler are back. A failing QVERIFY returns
    // at once and would leave the limit in force for the tests that follow.
    const bool ok = w.applyDataFilePassword();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!ok);
    QVERIFY2(fake.messageTexts().value(0).contains(u"nicht kopiert werden"),
             qPrintable(fake.messageTexts().value(0)));
    QVERIFY2(fake.messageTexts().value(0).contains(u"bleibt mit dem bisherigen Kennwort"),
             qPrintable(fake.messageTexts().value(0)));
    QCOMPARE(hashOf(file), before);
    QVERIFY(AccessDB_KeyOpens(file, Config::shippedDatabasePassword()));
    QCOMPARE(config.databasePassword(), Config::shippedDatabasePassword());
    // The store was empty before, so an entry now would be a new password that does not open the
    // file.
    QVERIFY(store.secrets().isEmpty());
    // The partly written copy must be gone, hidden or not, so that data and lock file are all that
    // remains.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(u"config.ini"_s);
    QCOMPARE(files, (QStringList{u"data.zvd"_s, u"data.zvd.lck"_s}));
}

void TestSecrets::backupPasswordGoesToStore()
{
    MemorySecretStore store;
    setSecretStore(&store);
    QTemporaryDir dir;
    Config config(dir.path() + u'/');
    PasswordsWindow w;
    PasswordsEnvironment env;
    env.config = &config;
    // The environment has no data file set, which is how the window learns of server mode; the
    // group for re-keying is then disabled while the backup password can still be set.
    w.setEnvironment(env);
    // Server mode: there is no data file to re-key.
    QVERIFY(!w.findChild<QWidget *>(u"dataGroup"_s)->isEnabled());
    FakeDialogs fake;
    w.findChild<QLineEdit *>(u"backupFirst"_s)->setText(u"Sicher-2026-Büro"_s);
    w.findChild<QLineEdit *>(u"backupSecond"_s)->setText(u"Sicher-2026-Büro"_s);
    QVERIFY(w.applyBackupPassword());
    QCOMPARE(config.backupPassword(), u"Sicher-2026-Büro"_s);
    // config.ini need not exist, since nothing had to be written to it. If it does, the password
    // must not be in it.
    QVERIFY(!QFile::exists(config.path()) || !readAll(config.path()).contains("Sicher"));
}

// Supplies main with an application object, which the windows made in these tests need. The
// include below it is required because a class with Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
