// Saving the current letter into `dokumente` and loading it back: the
// replacements before a save, the save conditions, the duplicate question and
// its three answers, the commands that save, failed statements, and a hostile
// letter round trip on SQLCipher and on the MariaDB server.

#include "archivewindow.h"
#include "backupwindow.h"
#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "letterstore.h"
#include "mainwindow.h"
#include "printers.h"
#include "program.h"
#include "programfixture.h"
#include "schema.h"
#include "session.h"
#include "sqlquote.h"
#include "storedform.h"
#include "testenv.h"
#include "tivra.h"
#include "updatewindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace notella;

namespace
{

// The clock is set to this day in init(), so stored dates and texts can be compared literally, for
// example 05.03.2024.
const QDate Today(2024, 3, 5);

// Handed to SaveLetter() by the tests as the success message and also expected from the
// "Speichern" button.
const QString SavedText = u"Das Schreiben wurde erfolgreich gesichert!"_qs;
const QString AutoSavedText =
    u"Da das geöffnete Schreiben noch nicht abgespeichert gewesen war, wurde es jetzt gesichert!"_qs;
const QString BeforeBackupText =
    u"Vor einer Sicherung werden alle geöffneten Dokumente automatisch gespeichert!"_qs;
const QString QuestionText =
    u"Das Schreiben ist schon in der Datenbank vorhanden - wollen Sie dies jetzt mit der aktuellen Version "
    "überschreiben?\n\nBei Klick auf \"Nein\" wird eine Kopie, erkenntlich am Zusatz \"[!Kopie!]\" im "
    "Betreff, in "
    "der Datenbank abgelegt!\n\nDer Knopf \"Schließen\" speichert nichts in der Datenbank!"_qs;
const QString OverwrittenText = u"Schreiben erfolgreich überschrieben!"_qs;
const QString CopiedText =
    u"Eine Kopie des Schreibens wurde gespeichert - erkennbar durch den Zusatz [!Kopie!] im Betrefffeld!"_qs;
const QString FailedText = u"Das Schreiben konnte nicht in der Datenbank gespeichert werden!"_qs;
// Asked when the UPDATE after "Ja" matched no row; it has its own Yes and No answers, separate
// from the duplicate question.
const QString NotOverwrittenText = u"Das Schreiben konnte nicht überschrieben werden, weil es inzwischen an "
                                   u"einem anderen Arbeitsplatz geändert "
                                   "oder gelöscht wurde.\n\nMöchten Sie es als neues Schreiben speichern?"_qs;
const QString NoSubjectText =
    u"Das Schreiben kann nicht gespeichert werden, weil der Betreff fehlt.\n\nMöchten Sie es verwerfen?"_qs;
const QString BackupAdviceText = u"Aus Sicherheitsgründen sollten Sie jetzt Ihre Daten sichern - bitte "
                                 u"überspringen Sie diesen Punkt nur wenn "
                                 "Sie schon eine Sicherung erstellt haben!"_qs;

// Runs an action when a box with the given text is about to show: another
// workstation acting while the user reads the question.
class HookedDialogs : public FakeDialogs
{
public:
    // Compared with the whole message text, so the action waits for exactly this box and lets
    // others pass.
    QString trigger;
    std::function<void()> action;

    MsgButton message(const MessageRequest &request) override
    {
        // The exchange empties the action before running it, so it happens once even if the same
        // question comes again. It runs before the base class picks the answer, so the database
        // has already changed when the program acts on that answer.
        if (action && request.text == trigger)
            std::exchange(action, {})();
        return FakeDialogs::message(request);
    }
};

class FakePrinters : public Printers
{
public:
    // A fixed name keeps the tests independent of the printers set up on the machine.
    QString defaultPrinterName() override { return u"PDF"_qs; }
    bool startPrinterSetupTool() override { return true; }
};

// The 28 columns in the order of the insert.
const QStringList Columns = {u"datum"_qs,     u"warum"_qs, u"betreff"_qs,    u"ort"_qs,     u"anrede"_qs,
                             u"nachricht"_qs, u"gruss"_qs, u"unter"_qs,      u"anlagen"_qs, u"a0"_qs,
                             u"a1"_qs,        u"a2"_qs,    u"a3"_qs,         u"a4"_qs,      u"a5"_qs,
                             u"a6"_qs,        u"e0"_qs,    u"anredeempf"_qs, u"e1"_qs,      u"e2"_qs,
                             u"e3"_qs,        u"e4"_qs,    u"e5"_qs,         u"e6"_qs,      u"freitext"_qs,
                             u"sonstiges"_qs, u"bank"_qs,  u"schuber"_qs};

// The letter's text fields by column name (all but datum, warum and nachricht).
QList<std::pair<QString, QString *>> textFields(Letter &l)
{
    // The pointers lead into the letter passed in, so writing through them changes that letter,
    // and the list must not outlive it. Tests use the same list to fill a letter, to build the
    // expected one and to compare it with a row by column name.
    return {{u"betreff"_qs, &l.betreff},
            {u"ort"_qs, &l.ort},
            {u"anrede"_qs, &l.anrede},
            {u"gruss"_qs, &l.gruss},
            {u"unter"_qs, &l.unter},
            {u"anlagen"_qs, &l.anlagen},
            {u"a0"_qs, &l.a0},
            {u"a1"_qs, &l.a1},
            {u"a2"_qs, &l.a2},
            {u"a3"_qs, &l.a3},
            {u"a4"_qs, &l.a4},
            {u"a5"_qs, &l.a5},
            {u"a6"_qs, &l.a6},
            {u"e0"_qs, &l.e0},
            {u"anredeempf"_qs, &l.anredeempf},
            {u"e1"_qs, &l.e1},
            {u"e2"_qs, &l.e2},
            {u"e3"_qs, &l.e3},
            {u"e4"_qs, &l.e4},
            {u"e5"_qs, &l.e5},
            {u"e6"_qs, &l.e6},
            {u"freitext"_qs, &l.freitext},
            {u"sonstiges"_qs, &l.sonstiges},
            {u"bank"_qs, &l.bank},
            {u"schuber"_qs, &l.schuber}};
}

// Columns in which a double quote becomes two single quotes before saving. Other text fields keep
// it: a0 with "x" is stored with ''x'', while ort with "x" is stored unchanged.
const QStringList QuoteReplaced = {u"betreff"_qs,    u"a0"_qs,     u"a2"_qs,   u"e0"_qs,
                                   u"e1"_qs,         u"e2"_qs,     u"bank"_qs, u"sonstiges"_qs,
                                   u"anredeempf"_qs, u"anlagen"_qs};

// A letter that can be saved once fill() has added a message: it has a subject and a recipient.
// Tests that need a second, different letter change the subject, since an equal one brings the
// duplicate question.
Letter sample()
{
    Letter l = newLetter(Today);
    l.betreff = u"Angebot"_qs;
    l.ort = u"Berlin"_qs;
    l.unter = u"Max Muster"_qs;
    l.a1 = u"Max Muster"_qs;
    l.e0 = u"Kunz GmbH"_qs;
    l.e1 = u"Anna Schmidt"_qs;
    return l;
}

} // namespace

// Each test opens a fresh database through openLocal() or openServer(), puts a letter into the
// real main window with fill(), runs a command and then checks the recorded dialogs, the rows and
// the window. A failing QVERIFY inside a helper only leaves the helper, so the tests ask
// currentTestFailed() after opening and stop there; otherwise they would work on a window that may
// not exist.
class TestSaveLoad : public QObject
{
    Q_OBJECT

    FakePrinters m_printers;
    testenv::ProgramFixture<HookedDialogs> m_fx;
    // Declared before m_main because the window is built on a reference to the session: members
    // are destroyed in reverse order, so the window goes first.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;
    // Empty unless openServer() has run; cleanup() takes a name here as the sign that a server
    // database has to be dropped.
    QString m_serverDb;

    MainWindow &main() { return *m_main; }
    // The window's own connection. Statements run by a test therefore replace the Recordset of
    // that same object, and values needed later must be read out before the next query.
    TTivra &db() { return *m_main->Tivra1(); }

    // A program folder with a new data file, and the main window started on it.
    void openLocal()
    {
        m_fx.newFolder();
        {
            // The block ends the life of t before start() opens the same file through the main
            // window.
            TTivra t;
            QVERIFY(testenv::newDataFile(t, m_fx.path(u"data.zvd"_qs)));
        }
        start({});
    }

    // A database of its own on the test server with the schema script, and
    // the main window started in server mode on it.
    void openServer()
    {
        REQUIRE_MYSQL(server);
        // The process id keeps test runs on the same server apart. The name is set before anything
        // is created, so cleanup() also removes a database whose setup failed halfway.
        m_serverDb = u"notella_saveload_%1"_qs.arg(QCoreApplication::applicationPid());
        // --no-defaults has to be the first option and keeps personal option files out of the
        // test. The password is joined to -p without a space, because the client would take a
        // separate word as the database name.
        const QStringList conn = {u"--no-defaults"_qs, u"-h"_qs, server.host, u"-P"_qs,
                                  server.port,         u"-u"_qs, server.user, u"-p"_qs + server.password};
        QProcess mysql;
        // A database left by an aborted run with the same process id is dropped first, so CREATE
        // cannot fail on it.
        mysql.start(u"mariadb"_qs, conn + QStringList{u"-e"_qs, u"DROP DATABASE IF EXISTS "_qs + m_serverDb +
                                                                    u"; CREATE DATABASE "_qs + m_serverDb});
        QVERIFY(mysql.waitForFinished() && mysql.exitCode() == 0);
        QFile script(QStringLiteral(NOTELLA_TEST_DATA "/../../tools/mysql-schema.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        mysql.start(u"mariadb"_qs, conn + QStringList{m_serverDb});
        QVERIFY(mysql.waitForStarted());
        mysql.write(script.readAll());
        // Closing the channel tells the client that the script is complete. Without it the client
        // would wait for more input and waitForFinished() would run into its timeout.
        mysql.closeWriteChannel();
        QVERIFY(mysql.waitForFinished() && mysql.exitCode() == 0);

        m_fx.newFolder();
        // The connection settings must be in the program folder before start(), because the
        // session is built from that folder.
        Config c(m_fx.folder());
        c.write(u"Client"_qs, u"Server"_qs, server.server());
        c.write(u"Client"_qs, u"DB"_qs, m_serverDb);
        c.write(u"Client"_qs, u"User"_qs, server.user);
        c.write(u"Client"_qs, u"Pass"_qs, server.password);
        start({u"-IP"_qs});
    }

    void start(const QStringList &args)
    {
        m_session = std::make_unique<Session>(m_fx.folder(), args);
        // No update reminder when the window closes, and an update check that
        // fails at once instead of going out to the network.
        m_session->config().setUpdateDate(Today.addYears(1));
        m_session->config().write(u"Einstellungen"_qs, u"UpdateSeite"_qs,
                                  u"http://127.0.0.1:1/keine.html"_qs);
        m_main = std::make_unique<MainWindow>(*m_session);
        QVERIFY(m_main->startUp());
        // click() does nothing on a disabled button. Checking here makes a wrong start show itself
        // at once and not as a missing message in a later comparison.
        QVERIFY(m_main->ribbon().speichern->isEnabled());
        QVERIFY(m_main->ribbon().neu->isEnabled());
        // Messages from the start are dropped, so tests can compare the complete list of texts.
        m_fx.dialogs().clear();
    }

    // The letter's fields into the window, with a plain message.
    void fill(Letter l, const QString &message = u"Hiermit biete ich an."_qs)
    {
        // The letter is a copy, so the caller's stays as it was. Its message is emptied because
        // the editor gets the text as plain text below, and the stored form is then produced by
        // the window.
        l.nachricht.clear();
        main().setLetter(l);
        main().messageEditor()->setPlainText(message);
    }

    // Counts the rows matching a condition, or all rows without one. A failed query gives -1, so
    // it cannot pass for an empty table.
    int rows(const QString &where = {})
    {
        if (!db().DB_SELECT(u"SELECT id FROM dokumente"_qs +
                            (where.isEmpty() ? QString() : u" WHERE "_qs + where)))
            return -1;
        return db().Recordset.Rows();
    }

    // Every row of dokumente in key order, as column -> value.
    QList<QMap<QString, QString>> stored()
    {
        QList<QMap<QString, QString>> out;
        if (!db().DB_SELECT(u"SELECT * FROM dokumente ORDER BY id"_qs))
            return out;
        for (int r = 0; r < db().Recordset.Rows(); ++r) {
            QMap<QString, QString> row;
            // Values are fetched under the name the database reports but filed in small letters,
            // so look-ups do not depend on its spelling.
            for (const QString &c : db().Recordset.Columns)
                row.insert(c.toLower(), db().Recordset.GetValue(r, c));
            out << row;
        }
        return out;
    }

    // Needs at least one recorded dialog, and the reference is valid only until the records
    // change, for instance through clear().
    const FakeDialogs::Record &lastMessage() { return m_fx.dialogs().records().constLast(); }

private slots:
    void init()
    {
        // Clock and printers are replaced before a test creates its window.
        m_fx.setUp(QDateTime(Today, QTime(9, 30)));
        setPrinters(&m_printers);
    }
    void cleanup()
    {
        // The order matters: the window refers to the session, and both are gone before the
        // database is dropped and the folder is taken down. cleanup() also runs after a failed
        // test, when some of these may never have been created; reset() on an empty pointer does
        // nothing.
        m_main.reset();
        m_session.reset();
        if (!m_serverDb.isEmpty()) {
            testenv::MySqlServer server;
            // The access data is asked for again, because openServer() keeps it only in a local
            // variable.
            if (testenv::mysqlServer(&server))
                QProcess::execute(u"mariadb"_qs,
                                  {u"--no-defaults"_qs, u"-h"_qs, server.host, u"-P"_qs, server.port,
                                   u"-u"_qs, server.user, u"-p"_qs + server.password, u"-e"_qs,
                                   u"DROP DATABASE IF EXISTS "_qs + m_serverDb});
            // Forgets the name, so a following test on a local file does not try to drop the
            // database again.
            m_serverDb.clear();
        }
        m_fx.tearDown();
        setPrinters(nullptr);
    }

    void newLetterStoresAllFields();
    void saveConditions_data();
    void saveConditions();
    void duplicateQuestionAndAnswers();
    void overwriteFindsNoRow_data();
    void overwriteFindsNoRow();
    void comparedFields_data();
    void comparedFields();
    void commandsThatSave();
    void incompleteLetterIsNotDroppedSilently_data();
    void incompleteLetterIsNotDroppedSilently();
    void failedStatementsKeepTheWindow();
    void unchangedLetterIsNotStoredAgain_data();
    void unchangedLetterIsNotStoredAgain();
    void roundTrip_data();
    void roundTrip();
    void loadSetsBoxesAndKeepsSalutationList();
    void loadProblemsLeaveWindowAlone();
    void partlyReadableMessageIsTold();
};

void TestSaveLoad::newLetterStoresAllFields()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    // Every field holds its own name and a double quote, so that the column
    // order and the ten replaced fields show.
    Letter l = newLetter(Today);
    for (auto &[name, field] : textFields(l))
        *field = name + u" \"x\""_qs;
    // A folder other than "Allgemein", so the row shows that an insert does not take the window's
    // folder.
    l.schuber = u"Privates"_qs;
    fill(l);
    main().ribbon().speichern->click();

    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{SavedText});
    QCOMPARE(int(lastMessage().message.icon), int(MsgIcon::None));
    QCOMPARE(lastMessage().message.buttons.toInt(), MsgButtons(MsgButton::Ok).toInt());

    const auto all = stored();
    QCOMPARE(all.size(), 1);
    const QMap<QString, QString> &row = all.first();
    Letter expected = l;
    // Builds the expected letter while checking the row. The ten listed fields get the replaced
    // text, the others keep their double quotes. The changed copy is used again further down for
    // the window.
    for (auto &[name, field] : textFields(expected)) {
        if (QuoteReplaced.contains(name))
            *field = name + u" ''x''"_qs;
        if (name != u"schuber")
            QCOMPARE(row.value(name), *field);
    }
    QCOMPARE(row.value(u"datum"_qs), u"05.03.2024"_qs);
    // This column is composed from e0, e1 and betreff after the quotes were replaced, so no double
    // quote appears in it.
    QCOMPARE(row.value(u"warum"_qs), u"Schreiben an e0 ''x'' e1 ''x'' wegen betreff ''x''"_qs);
    QCOMPARE(row.value(u"nachricht"_qs), main().letter().nachricht);
    QVERIFY(row.value(u"nachricht"_qs).contains(u"Hiermit biete ich an."_qs));
    // Filed in "Allgemein"; the window's folder field is left alone by an insert.
    QCOMPARE(row.value(u"schuber"_qs), u"Allgemein"_qs);

    // The replaced texts are back in the window.
    Letter shown = main().letter();
    // The message is emptied on both sides, because l never held the text that fill() typed into
    // the editor. The row's message was compared separately above.
    shown.nachricht.clear();
    expected.nachricht.clear();
    QCOMPARE(shown, expected);
}

void TestSaveLoad::saveConditions_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message"); // "<picture>": a picture and nothing else
    QTest::addColumn<bool>("saved");
    QTest::newRow("complete") << u"Kunz"_qs << u"Anna \"Anni\""_qs << u"Angebot"_qs << u"Text"_qs << true;
    QTest::newRow("firm only") << u"Kunz \"AG\""_qs << QString() << u"Angebot"_qs << u"Text"_qs << true;
    QTest::newRow("name only") << QString() << u"Anna \"Anni\""_qs << u"Angebot"_qs << u"Text"_qs << true;
    // The rows that are not saved contain double quotes on purpose: they show that the replacement
    // in the window happens before the decision whether to save.
    QTest::newRow("no recipient") << QString() << QString() << u"Angebot \"neu\""_qs << u"Text"_qs << false;
    QTest::newRow("no subject") << u"Kunz \"AG\""_qs << u"Anna \"Anni\""_qs << QString() << u"Text"_qs
                                << false;
    QTest::newRow("no message") << u"Kunz \"AG\""_qs << u"Anna \"Anni\""_qs << u"Angebot"_qs << QString()
                                << false;
    // A picture without text does not count as a message.
    QTest::newRow("picture only") << u"Kunz"_qs << u"Anna \"Anni\""_qs << u"Angebot"_qs << u"<picture>"_qs
                                  << false;
}

void TestSaveLoad::saveConditions()
{
    QFETCH(QString, firm);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    openLocal();
    if (QTest::currentTestFailed())
        return;
    Letter l = sample();
    l.e0 = firm;
    l.e1 = name;
    l.betreff = subject;
    fill(l, message == u"<picture>" ? QString() : message);
    if (message == u"<picture>") {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QTextDocument *doc = main().messageEditor()->document();
        doc->addResource(QTextDocument::ImageResource, QUrl(u"bild"_qs), image);
        QTextCursor(doc).insertImage(u"bild"_qs);
        // Makes sure that the picture really is in the RTF form, so the refusal comes from the
        // missing text and not from a lost picture.
        QVERIFY(main().letter().nachricht.contains(u"pict"_qs));
    }

    QCOMPARE(main().SaveLetter(SavedText), saved ? SaveResult::Inserted : SaveResult::Incomplete);
    QCOMPARE(rows(), saved ? 1 : 0);
    // SaveLetter() itself stays silent about an incomplete letter and reports it only through its
    // result; the question about discarding belongs to the commands.
    QCOMPARE(m_fx.dialogs().messageTexts(), saved ? QStringList{SavedText} : QStringList{});
    // The double quotes are replaced in the window even when nothing is stored.
    QCOMPARE(main().letter().e0, QString(firm).replace(u'"', u"''"_qs));
    QCOMPARE(main().letter().e1, QString(name).replace(u'"', u"''"_qs));
    QCOMPARE(main().letter().betreff, QString(subject).replace(u'"', u"''"_qs));
}

void TestSaveLoad::duplicateQuestionAndAnswers()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample());
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    // Whole rows are kept, so a later comparison notices a change in any column and not just in
    // the number of rows.
    const auto first = stored();

    // Unchanged: the question every time; Schließen (the default, also what
    // closing the box gives) stores nothing.
    for (int i = 0; i < 3; ++i) {
        m_fx.dialogs().clear();
        // Two rounds run without a prepared answer and the third answers "Schließen" explicitly;
        // all three must end in Declined.
        if (i == 2)
            m_fx.dialogs().enqueueButton(MsgButton::Close);
        QCOMPARE(main().SaveLetter(SavedText), SaveResult::Declined);
        QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{QuestionText});
        const MessageRequest &q = lastMessage().message;
        QCOMPARE(int(q.icon), int(MsgIcon::Question));
        QCOMPARE(q.buttons.toInt(), (MsgButton::Yes | MsgButton::No | MsgButton::Close).toInt());
        QCOMPARE(int(q.defaultButton), int(MsgButton::Close));
        QCOMPARE(stored(), first);
    }

    // Nein twice: two copies, each with the suffix once; the window keeps its subject.
    for (int i = 0; i < 2; ++i) {
        m_fx.dialogs().clear();
        m_fx.dialogs().enqueueButton(MsgButton::No);
        QCOMPARE(main().SaveLetter(SavedText), SaveResult::Copied);
        QCOMPARE(m_fx.dialogs().messageTexts(), (QStringList{QuestionText, CopiedText}));
        // The suffix goes into the stored row only. Were it left in the window, the second copy
        // would carry it twice, and the letter would no longer match the original.
        QCOMPARE(main().letter().betreff, u"Angebot"_qs);
    }
    auto all = stored();
    QCOMPARE(all.size(), 3);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(all[i].value(u"betreff"_qs), u"Angebot [!Kopie!]"_qs);
        // The summary column of a copy is built from the subject without the suffix.
        QCOMPARE(all[i].value(u"warum"_qs), u"Schreiben an Kunz GmbH Anna Schmidt wegen Angebot"_qs);
        QCOMPARE(all[i].value(u"schuber"_qs), u"Allgemein"_qs);
        QCOMPARE(all[i].value(u"nachricht"_qs), first[0].value(u"nachricht"_qs));
    }

    // Ja: the original, meanwhile moved to another folder, takes the window's
    // values and is filed in "Allgemein" again, like the window's folder field.
    QVERIFY(db().DB_Update(u"UPDATE dokumente SET schuber=\"Privates\" WHERE betreff=\"Angebot\""_qs));
    // Starts from what the window shows and changes only fields that do not identify a letter. The
    // subject, names and date stay the same, so the original row is still found.
    Letter changed = main().letter();
    changed.ort = u"Hamburg"_qs;
    changed.schuber = u"Bewerbungen"_qs;
    main().setLetter(changed);
    main().messageEditor()->setPlainText(u"Neuer Text"_qs);
    m_fx.dialogs().clear();
    m_fx.dialogs().enqueueButton(MsgButton::Yes);
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Overwritten);
    QCOMPARE(m_fx.dialogs().messageTexts(), (QStringList{QuestionText, OverwrittenText}));
    QCOMPARE(main().letter().schuber, u"Allgemein"_qs);
    all = stored();
    QCOMPARE(all.size(), 3);
    // The id is unchanged: the row is updated in place, not deleted and inserted again.
    QCOMPARE(all[0].value(u"id"_qs), first[0].value(u"id"_qs));
    QCOMPARE(all[0].value(u"ort"_qs), u"Hamburg"_qs);
    QCOMPARE(all[0].value(u"schuber"_qs), u"Allgemein"_qs);
    QCOMPARE(all[0].value(u"nachricht"_qs), main().letter().nachricht);
    QVERIFY(all[0].value(u"nachricht"_qs).contains(u"Neuer Text"_qs));
    // The copies differ in the subject, so they are not overwritten.
    QCOMPARE(all[1].value(u"ort"_qs), u"Berlin"_qs);
    // Both copies keep the old place: the subject with the suffix keeps them out of the overwrite.
    QCOMPARE(all[2].value(u"ort"_qs), u"Berlin"_qs);
}

void TestSaveLoad::overwriteFindsNoRow_data()
{
    QTest::addColumn<int>("answerValue");
    QTest::newRow("stored as new") << int(MsgButton::Yes);
    QTest::newRow("kept in the window only") << int(MsgButton::No);
}

// "Ja" while another workstation deletes the letter: nothing was overwritten,
// so no success is reported; the user may store it as a new letter.
void TestSaveLoad::overwriteFindsNoRow()
{
    QFETCH(int, answerValue);
    const auto answer = MsgButton(answerValue);
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample());
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    m_fx.dialogs().clear();
    m_fx.dialogs().trigger = QuestionText;
    // The rows vanish after the duplicate was found but before the UPDATE runs, so the UPDATE
    // matches nothing. The hook fires when the question is about to show.
    m_fx.dialogs().action = [this] { QVERIFY(db().DB_Delete(u"DELETE FROM dokumente"_qs)); };
    // Answers are queued in the order of the boxes: "Ja" to the duplicate question, then the
    // answer under test to the offer to store the letter as new.
    m_fx.dialogs().enqueueButton(MsgButton::Yes);
    m_fx.dialogs().enqueueButton(answer);

    const bool asNew = answer == MsgButton::Yes;
    QCOMPARE(main().SaveLetter(SavedText), asNew ? SaveResult::Inserted : SaveResult::Declined);
    QStringList expected{QuestionText, NotOverwrittenText};
    if (asNew)
        expected << u"Das Schreiben wurde als neues Schreiben gespeichert!"_qs;
    QCOMPARE(m_fx.dialogs().messageTexts(), expected);
    // Index 1 is the second box. Its default is Yes, the choice that stores the letter.
    QCOMPARE(int(m_fx.dialogs().messages().at(1).message.defaultButton), int(MsgButton::Yes));
    QCOMPARE(rows(), asNew ? 1 : 0);
    QCOMPARE(main().messageEditor()->toPlainText(), u"Hiermit biete ich an."_qs);
}

void TestSaveLoad::comparedFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("newLetter");
    // The rows marked true change what identifies a letter: firm, name, sender, subject or date.
    // The last two change fields that are not compared, so the letter still counts as the stored
    // one.
    QTest::newRow("other firm") << u"e0"_qs << true;
    QTest::newRow("other name") << u"e1"_qs << true;
    QTest::newRow("other sender") << u"a1"_qs << true;
    QTest::newRow("other subject") << u"betreff"_qs << true;
    QTest::newRow("other date") << u"datum"_qs << true;
    QTest::newRow("other place") << u"ort"_qs << false;
    QTest::newRow("other sender firm") << u"a0"_qs << false;
}

void TestSaveLoad::comparedFields()
{
    QFETCH(QString, field);
    // This variable hides the function newLetter() in this scope, so the changed letter is derived
    // from the window's contents.
    QFETCH(bool, newLetter);
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample());
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);

    // Read back from the window and not built anew, so the message goes along and the letter stays
    // complete.
    Letter l = main().letter();
    // The date is not among the text fields and needs its own branch.
    if (field == u"datum")
        l.datum = Today.addDays(1);
    for (auto &[name, value] : textFields(l))
        if (name == field)
            *value += u" 2"_qs;
    main().setLetter(l);
    m_fx.dialogs().clear();
    // No answer is queued, so the question ends with its default "Schließen" and the result is
    // Declined, with the row count still at 1.
    QCOMPARE(main().SaveLetter(SavedText), newLetter ? SaveResult::Inserted : SaveResult::Declined);
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{newLetter ? SavedText : QuestionText});
    QCOMPARE(rows(), newLetter ? 2 : 1);
}

void TestSaveLoad::commandsThatSave()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    // "Neu" with a new letter: stored with its message, then a new letter.
    fill(sample());
    main().ribbon().neu->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{AutoSavedText});
    QCOMPARE(rows(), 1);
    QVERIFY(main().letter().betreff.isEmpty());
    QVERIFY(main().messageEditor()->toPlainText().isEmpty());

    // "Neu" with a stored letter asks; whatever the answer, the window is cleared.
    for (MsgButton answer : {MsgButton::No, MsgButton::Close}) {
        // The window was cleared by the round before. The same sample again equals the stored
        // letter, which brings up the question.
        fill(sample());
        m_fx.dialogs().clear();
        m_fx.dialogs().enqueueButton(answer);
        main().ribbon().neu->click();
        // value(0) yields an empty text if no box appeared, so the comparison fails cleanly where
        // first() would not be allowed on an empty list.
        QCOMPARE(m_fx.dialogs().messageTexts().value(0), QuestionText);
        QVERIFY(main().letter().e1.isEmpty());
        QVERIFY(main().messageEditor()->toPlainText().isEmpty());
    }
    QCOMPARE(rows(), 2); // the original and one copy

    // Ctrl+S is "Speichern".
    Letter other = sample();
    // Each of the following steps takes a new subject. With an old one the duplicate question
    // would appear in place of the message under test.
    other.betreff = u"Rechnung"_qs;
    fill(other);
    main().show();
    main().activateWindow();
    // A shortcut reaches its action only in the active window, so the key must wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    m_fx.dialogs().clear();
    QTest::keyClick(&main(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{SavedText});
    QCOMPARE(rows(u"betreff=\"Rechnung\""_qs), 1);

    // "Sicherungen" saves before the backup window opens.
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    other.betreff = u"Mahnung"_qs;
    fill(other);
    m_fx.dialogs().clear();
    int rowsWhenShown = -1;
    // The click returns only when the backup window has closed. The timer fires inside that
    // window's event loop, counts the rows while it is open and then closes it. A count of 1 at
    // that moment proves that saving came first; counting after the click could not show the
    // order.
    QTimer::singleShot(0, windows.backup.get(), [&] {
        rowsWhenShown = rows(u"betreff=\"Mahnung\""_qs);
        windows.backup->reject();
    });
    main().ribbon().sicherungen->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{BeforeBackupText});
    QCOMPARE(rowsWhenShown, 1);

    // "&Update starten" in the update window too: its backup also ends with a restart.
    other.betreff = u"Erinnerung"_qs;
    fill(other);
    m_fx.dialogs().clear();
    rowsWhenShown = -1;
    QTimer::singleShot(0, windows.backup.get(), [&] {
        rowsWhenShown = rows(u"betreff=\"Erinnerung\""_qs);
        windows.backup->reject();
    });
    windows.update->findChild<QPushButton *>(u"btnUpdateStarten"_qs)->click();
    // Only the first two texts are fixed; the update check that follows may add messages of its
    // own.
    QCOMPARE(m_fx.dialogs().messageTexts().mid(0, 2), (QStringList{BackupAdviceText, BeforeBackupText}));
    QCOMPARE(rowsWhenShown, 1);

    // Closing the program stores the letter first, with the autosave message.
    other.betreff = u"Kündigung"_qs;
    fill(other);
    m_fx.dialogs().clear();
    QVERIFY(main().close());
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{AutoSavedText});
    // The windows object ends with this function, while the main window lives until cleanup(), so
    // the pointer is withdrawn.
    main().setProgramWindows(nullptr);
    // The connection is closed now: look at the file itself.
    TTivra t;
    QVERIFY(t.CreateDBConnection(db_MSAccess, m_fx.path(u"data.zvd"_qs), {}, {}, {}, false, false, u"kiwo"_qs,
                                 false));
    QVERIFY(t.DB_SELECT(u"SELECT id FROM dokumente WHERE betreff=\"Kündigung\""_qs));
    QCOMPARE(t.Recordset.Rows(), 1);
}

void TestSaveLoad::incompleteLetterIsNotDroppedSilently_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answerValue");
    // Each of the five commands runs once with "Nein" and once with "Ja". The two rows after the
    // loop leave the window empty and must bring no question.
    for (const char *command : {"Neu", "Beenden", "Laden", "Sicherungen", "Update"}) {
        QTest::addRow("%s, kept", command) << QString::fromLatin1(command) << true << int(MsgButton::No);
        QTest::addRow("%s, discarded", command)
            << QString::fromLatin1(command) << true << int(MsgButton::Yes);
    }
    // NoButton means here that no answer is queued.
    QTest::newRow("Neu, nothing typed") << u"Neu"_qs << false << int(MsgButton::NoButton);
    QTest::newRow("Beenden, nothing typed") << u"Beenden"_qs << false << int(MsgButton::NoButton);
}

// A letter without a subject cannot be stored; every command that would drop
// it asks first, and "Nein" (the default) keeps it in the window.
void TestSaveLoad::incompleteLetterIsNotDroppedSilently()
{
    QFETCH(QString, command);
    QFETCH(bool, typed);
    QFETCH(int, answerValue);
    const auto answer = MsgButton(answerValue);
    openLocal();
    if (QTest::currentTestFailed())
        return;
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    main().show();
    if (typed) {
        Letter l = sample();
        // Without a subject the letter is incomplete, although recipient and message are there to
        // be lost.
        l.betreff.clear();
        fill(l, u"Wichtiger Text"_qs);
    }
    m_fx.dialogs().clear();
    // The queue is used up in the order of the boxes, so the answer to the advice has to be put in
    // before the answer to the question.
    if (command == u"Update")
        m_fx.dialogs().enqueueButton(MsgButton::Ok); // the advice to back up comes first
    if (answer != MsgButton::NoButton)
        m_fx.dialogs().enqueueButton(answer);

    bool wentOn = false; // the command went past the letter
    QObject guard;       // drops the timer when the backup window never opens
    // Fires only if the command runs an event loop, that is, when the backup window opens. It then
    // notes this and closes the window, without which the test would hang.
    QTimer::singleShot(0, &guard, [&] {
        wentOn = windows.backup->isVisible();
        windows.backup->reject();
    });
    if (command == u"Neu") {
        main().ribbon().neu->click();
        wentOn = main().messageEditor()->toPlainText().isEmpty();
    } else if (command == u"Beenden") {
        wentOn = main().close();
    } else if (command == u"Laden") {
        // Calls the hook that the archive uses before loading. True means that it may replace the
        // letter in the window.
        wentOn = windows.archive->environment().saveOpenLetter();
    } else if (command == u"Sicherungen") {
        main().ribbon().sicherungen->click();
    } else {
        windows.update->startUpdate();
    }

    const QStringList texts = m_fx.dialogs().messageTexts();
    // The question is counted and not compared as part of the whole list, because the update
    // command adds other texts.
    QCOMPARE(texts.count(NoSubjectText), typed ? 1 : 0);
    if (typed) {
        const MessageRequest q = m_fx.dialogs().messages().at(texts.indexOf(NoSubjectText)).message;
        QCOMPARE(q.buttons.toInt(), (MsgButton::Yes | MsgButton::No).toInt());
        QCOMPARE(int(q.defaultButton), int(MsgButton::No));
    }
    // With nothing typed no answer is needed, and the command goes on just as after "Ja"; "Nein"
    // is the one case that stops it.
    QCOMPARE(wentOn, answer != MsgButton::No);
    if (answer == MsgButton::No) {
        QCOMPARE(main().messageEditor()->toPlainText(), u"Wichtiger Text"_qs);
        QCOMPARE(main().letter().e1, u"Anna Schmidt"_qs);
        QVERIFY(main().isVisible());
    }
    if (main().isVisible()) // after "Beenden" the connection is closed
        QCOMPARE(rows(), 0);
}

void TestSaveLoad::failedStatementsKeepTheWindow()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample());
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    // The stored letters stay readable but nothing can be written any more.
    QVERIFY(db().DB_Command(u"ALTER TABLE dokumente RENAME TO dokumente_alt"_qs));
    // A view under the old name answers SELECT, but SQLite refuses to insert into it or update it
    // without triggers. The program therefore still finds the duplicate and fails only when
    // writing.
    QVERIFY(db().DB_Command(u"CREATE VIEW dokumente AS SELECT * FROM dokumente_alt"_qs));
    QCOMPARE(rows(), 1);

    // Expects the given texts and after them exactly one error box. The size is checked first, so
    // constLast() is not reached with an empty list. A failure leaves only the lambda, so the test
    // asks currentTestFailed() after the calls.
    const auto failedOnce = [this](const QStringList &before) {
        const QStringList texts = m_fx.dialogs().messageTexts();
        QCOMPARE(texts.size(), before.size() + 1);
        QCOMPARE(texts.mid(0, before.size()), before);
        QVERIFY2(texts.constLast().startsWith(FailedText), qPrintable(texts.constLast()));
        QCOMPARE(int(lastMessage().message.icon), int(MsgIcon::Error));
    };

    // Overwrite and copy of the stored letter fail.
    for (MsgButton answer : {MsgButton::Yes, MsgButton::No}) {
        m_fx.dialogs().clear();
        // "Ja" leads to the UPDATE and "Nein" to the INSERT of a copy, so both ways of writing are
        // made to fail.
        m_fx.dialogs().enqueueButton(answer);
        QCOMPARE(main().SaveLetter(SavedText), SaveResult::Failed);
        failedOnce({QuestionText});
        if (QTest::currentTestFailed())
            return;
    }
    // A new letter fails; "Neu" then keeps the window's contents.
    Letter l = sample();
    l.betreff = u"Rechnung"_qs;
    fill(l, u"Wichtiger Text"_qs);
    m_fx.dialogs().clear();
    main().ribbon().speichern->click();
    failedOnce({});
    m_fx.dialogs().clear();
    main().ribbon().neu->click();
    failedOnce({});
    if (QTest::currentTestFailed())
        return;
    // A failed save stops "Neu" before it clears the window, so the only copy of the text is kept.
    QCOMPARE(main().letter().betreff, u"Rechnung"_qs);
    QCOMPARE(main().messageEditor()->toPlainText(), u"Wichtiger Text"_qs);
    QCOMPARE(rows(), 1);

    // The archive is told not to load over the letter.
    m_fx.dialogs().clear();
    QVERIFY(!main().saveCommand());

    // "&Update starten" opens neither the backup nor the check.
    {
        ProgramWindows windows(&main());
        main().setProgramWindows(&windows);
        bool backupShown = false;
        QObject guard;
        // If the backup window did open, it would be noted and closed again, so the test fails and
        // does not hang.
        QTimer::singleShot(0, &guard, [&] {
            backupShown = true;
            windows.backup->reject();
        });
        m_fx.dialogs().clear();
        windows.update->findChild<QPushButton *>(u"btnUpdateStarten"_qs)->click();
        QVERIFY(!backupShown);
        // Exactly two boxes, the advice and the failed save. A third would mean that the command
        // had gone on to the update check.
        QCOMPARE(m_fx.dialogs().messageTexts().size(), 2);
        QCOMPARE(m_fx.dialogs().messageTexts().constFirst(), BackupAdviceText);
        QVERIFY(m_fx.dialogs().messageTexts().constLast().startsWith(FailedText));
        main().setProgramWindows(nullptr);
    }

    // Closing asks whether to end anyway; No keeps the window open.
    main().show();
    m_fx.dialogs().clear();
    // The first answer belongs to the error message, the second to the question whether to end
    // anyway.
    m_fx.dialogs().enqueueButton(MsgButton::Ok);
    m_fx.dialogs().enqueueButton(MsgButton::No);
    QVERIFY(!main().close());
    QVERIFY(main().isVisible());
    QCOMPARE(m_fx.dialogs().messageTexts().size(), 2);
    // The default is No, so a hasty Enter does not throw the unsaved letter away.
    QCOMPARE(int(m_fx.dialogs().messages().value(1).message.defaultButton), int(MsgButton::No));
    QCOMPARE(main().messageEditor()->toPlainText(), u"Wichtiger Text"_qs);
    m_fx.dialogs().clear();
    m_fx.dialogs().enqueueButton(MsgButton::Ok);
    // With "Ja" the window closes although the letter could not be stored.
    m_fx.dialogs().enqueueButton(MsgButton::Yes);
    QVERIFY(main().close());
    QVERIFY(!main().isVisible());
}

void TestSaveLoad::roundTrip_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("SQLCipher") << false;
    QTest::newRow("MariaDB") << true;
}

void TestSaveLoad::roundTrip()
{
    QFETCH(bool, server);
    if (server)
        openServer();
    else
        openLocal();
    if (QTest::currentTestFailed())
        return;

    // Holds both kinds of quotes, backslashes, a statement separator, a comment mark, umlauts and
    // RTF braces. The databases differ here: MariaDB by default reads a backslash inside a string
    // literal as an escape, SQLite takes it literally, so quoting that suits one could damage the
    // text on the other.
    const QString hostile =
        u"O'Neil \"Q\" C:\\Temp\\neu\\ ; DROP TABLE dokumente; -- \\\" Ärger € Übel ß {\\b x}"_qs;
    Letter l = newLetter(Today);
    // The field name in front makes exchanged columns visible although the rest of the text is the
    // same everywhere.
    for (auto &[name, field] : textFields(l))
        *field = name + u' ' + hostile;
    // The enclosures field takes several lines, so a line break is tested as well.
    l.anlagen = u"Anlage \"1\"\nAnlage \\2"_qs;
    fill(l, QString());

    // A message of 200 kB with the characters RTF itself uses, the three
    // replacement characters typed as text and one bold word.
    QTextCursor c(main().messageEditor()->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(u"Fett"_qs, bold);
    // The explicit empty format ends the bold type; otherwise the text would continue in the
    // format before the cursor.
    c.insertText(u" normal € Ä Ü \\par {\\rtf1} 'x' \"y\"\n"_qs, QTextCharFormat());
    const QString line = u"Zeile mit € Ä Ü ä ö ü ß \\ ' \" ; { } und etwas Text zum Füllen der Zeile.\n"_qs;
    // Runs until the document has 204800 characters. That is beyond the 65535 bytes of a MariaDB
    // TEXT column, so a column that is too small would show as a cut message.
    while (main().messageEditor()->document()->characterCount() < 200 * 1024)
        c.insertText(line);
    // Plain text and stored form are taken before saving, so the row and the reloaded window are
    // compared with what the user had.
    const QString plain = main().messageEditor()->toPlainText();
    const QString storedForm = main().letter().nachricht;

    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{SavedText});

    Letter expected = l;
    replaceDoubleQuotes(expected);
    const auto all = stored();
    QCOMPARE(all.size(), 1);
    // The folder is left out because the insert files the letter in "Allgemein" whatever the
    // window says.
    for (auto &[name, field] : textFields(expected))
        if (name != u"schuber")
            QCOMPARE(all[0].value(name), *field);
    QCOMPARE(all[0].value(u"nachricht"_qs), storedForm);
    QCOMPARE(all[0].value(u"warum"_qs),
             u"Schreiben an "_qs + expected.e0 + u' ' + expected.e1 + u" wegen "_qs + expected.betreff);
    // Set only after the comparison with the row: loading brings the row's folder into the window,
    // so the expected letter needs it from here on.
    expected.schuber = u"Allgemein"_qs;

    // Loaded back into an emptied window.
    main().ClearLetter();
    QVERIFY(main().LoadLetter(all[0].value(u"id"_qs).toInt()));
    QCOMPARE(main().messageEditor()->toPlainText(), plain);
    QTextCursor first(main().messageEditor()->document());
    // charFormat() describes the character before the cursor, so one step is needed to look at the
    // F of "Fett".
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().fontWeight(), int(QFont::Bold));
    // The end of the word is position 4. Two more steps pass the space and the n, so at position 6
    // the format is that of "normal".
    first.movePosition(QTextCursor::EndOfWord);
    first.movePosition(QTextCursor::NextCharacter);
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().fontWeight(), int(QFont::Normal));
    Letter shown = main().letter();
    shown.nachricht.clear();
    expected.nachricht.clear();
    QCOMPARE(shown, expected);

    // The values find the stored letter again: saving asks the duplicate question.
    m_fx.dialogs().clear();
    // The difficult texts must match in the search for a duplicate too, not only when they are
    // written. No answer is queued, so the question ends as Declined.
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Declined);
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{QuestionText});
    QCOMPARE(rows(), 1);

    // "Ja" with nothing changed still counts the row as overwritten (the server
    // would count no changed row without being asked for the matched ones).
    m_fx.dialogs().clear();
    m_fx.dialogs().enqueueButton(MsgButton::Yes);
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Overwritten);
    QCOMPARE(m_fx.dialogs().messageTexts(), (QStringList{QuestionText, OverwrittenText}));
    QCOMPARE(rows(), 1);
}

void TestSaveLoad::unchangedLetterIsNotStoredAgain_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("loaded"); // else saved with "Speichern"
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("asks");
    // For each command an unchanged letter, whether loaded, saved or changed and changed back,
    // must pass without a question, while a different field or message must bring it.
    for (const char *command : {"Neu", "Laden", "Sicherungen"}) {
        const QString c = QString::fromLatin1(command);
        QTest::addRow("%s, loaded", command) << c << true << QString() << false;
        QTest::addRow("%s, saved", command) << c << false << QString() << false;
        QTest::addRow("%s, typed and undone", command) << c << true << u"undone"_qs << false;
        QTest::addRow("%s, street changed", command) << c << true << u"street"_qs << true;
        QTest::addRow("%s, message changed", command) << c << false << u"message"_qs << true;
    }
    QTest::newRow("Neu, enclosures changed") << u"Neu"_qs << true << u"enclosures"_qs << true;
}

// A letter just saved or loaded and not changed since is neither stored again
// nor asked about; any change brings the duplicate question as before.
void TestSaveLoad::unchangedLetterIsNotStoredAgain()
{
    QFETCH(QString, command);
    QFETCH(bool, loaded);
    QFETCH(QString, edit);
    QFETCH(bool, asks);
    openLocal();
    if (QTest::currentTestFailed())
        return;
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    main().show();

    Letter l = sample();
    // Gives the row with changed enclosures something to replace: "Prospekt" becomes "Preisliste".
    l.anlagen = u"Prospekt"_qs;
    fill(l);
    main().ribbon().speichern->click();
    QCOMPARE(rows(), 1);
    if (loaded) {
        QVERIFY(db().DB_SELECT(u"SELECT id FROM dokumente"_qs));
        main().ClearLetter();
        // The id is read from the Recordset as the argument, before LoadLetter() runs.
        QVERIFY(main().LoadLetter(db().Recordset.GetValue(0, u"id"_qs).toInt()));
    }
    // A mark no save writes: an overwrite of the row would drop it.
    QVERIFY(db().DB_Update(u"UPDATE dokumente SET warum=\"unberührt\""_qs));
    // Taken after the mark was set, so the comparison at the end notices any write to the row.
    const auto before = stored();

    auto *street = main().findChild<QLineEdit *>(u"a3"_qs);
    QVERIFY(street);
    if (edit == u"undone") {
        // Real key presses change the field and restore it, and the message is changed and undone.
        // The contents are equal again although both were edited, so a mere note that something
        // was typed would wrongly bring the question.
        street->setFocus();
        QTest::keyClicks(street, u"x"_qs);
        QTest::keyClick(street, Qt::Key_Backspace);
        main().messageEditor()->textCursor().insertText(u" Zusatz"_qs);
        main().messageEditor()->undo();
    } else if (edit == u"street") {
        street->setText(street->text() + u" 1"_qs);
    } else if (edit == u"message") {
        main().messageEditor()->textCursor().insertText(u" Zusatz"_qs);
    } else if (edit == u"enclosures") {
        main().findChild<QPlainTextEdit *>(u"anlagen"_qs)->setPlainText(u"Preisliste"_qs);
    }

    m_fx.dialogs().clear();
    // Queued in all cases and left unused when no question comes. If one comes, this answer stores
    // nothing but lets the command continue.
    m_fx.dialogs().enqueueButton(MsgButton::Close);
    bool wentOn = false;
    QObject guard; // drops the timer when the backup window never opens
    QTimer::singleShot(0, &guard, [&] {
        wentOn = windows.backup->isVisible();
        windows.backup->reject();
    });
    if (command == u"Neu") {
        main().ribbon().neu->click();
        // A cleared recipient shows that "Neu" went on to a new letter.
        wentOn = main().letter().e1.isEmpty();
    } else if (command == u"Laden") {
        wentOn = windows.archive->environment().saveOpenLetter();
    } else {
        main().ribbon().sicherungen->click();
    }

    // The command goes on in every row of the data: neither an unchanged letter nor "Schließen" at
    // the question holds it up.
    QVERIFY(wentOn);
    if (asks)
        QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{QuestionText});
    else
        QCOMPARE(m_fx.dialogs().messageTexts(), QStringList());
    // "Schließen" stores nothing either: the row is untouched in both cases.
    QCOMPARE(stored(), before);
}

void TestSaveLoad::loadSetsBoxesAndKeepsSalutationList()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    Letter with = sample();
    // This salutation is not added to the list by the test; loading has to show it as text without
    // adding an entry.
    with.anrede = u"Hallo Anna,"_qs;
    with.gruss = u"Bis bald,"_qs;
    with.anlagen = u"Prospekt"_qs;
    fill(with);
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    Letter without = sample();
    without.betreff = u"Ohne Anlagen"_qs;
    fill(without);
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    // Moves the first letter in the database only, so the folder seen after loading must come from
    // the row.
    QVERIFY(db().DB_Update(u"UPDATE dokumente SET schuber=\"Privates\" WHERE betreff=\"Angebot\""_qs));
    QVERIFY(db().DB_SELECT(u"SELECT id FROM dokumente ORDER BY id"_qs));
    // Both ids come from one result and are read before LoadLetter() runs queries of its own.
    const int withId = db().Recordset.GetValue(0, u"id"_qs).toInt();
    const int withoutId = db().Recordset.GetValue(1, u"id"_qs).toInt();

    main().ClearLetter();
    auto *anrede = main().findChild<QComboBox *>(u"anrede"_qs);
    auto *box = main().findChild<QCheckBox *>(u"cbAnlagen"_qs);
    auto *memo = main().findChild<QPlainTextEdit *>(u"anlagen"_qs);
    QVERIFY(anrede && box && memo);
    // An entry added while the program runs. If loading rebuilt the list, this last entry or the
    // count would change.
    anrede->addItem(u"Liebe Anna,"_qs);
    const int items = anrede->count();

    QVERIFY(main().LoadLetter(withId));
    QCOMPARE(anrede->currentText(), u"Hallo Anna,"_qs);
    QCOMPARE(anrede->count(), items);
    QCOMPARE(anrede->itemText(items - 1), u"Liebe Anna,"_qs);
    QCOMPARE(main().letter().gruss, u"Bis bald,"_qs);
    QCOMPARE(main().letter().schuber, u"Privates"_qs);
    QVERIFY(box->isChecked());
    // isHidden() and not isVisible(): the main window is not shown in this test, so isVisible()
    // would be false for its children in any case.
    QVERIFY(!memo->isHidden());
    QCOMPARE(memo->toPlainText(), u"Prospekt"_qs);

    // Loaded directly after the letter with enclosures, so the tick and the field must be reset by
    // the loading itself.
    QVERIFY(main().LoadLetter(withoutId));
    QVERIFY(!box->isChecked());
    QVERIFY(memo->isHidden());
    QCOMPARE(main().letter().betreff, u"Ohne Anlagen"_qs);
    QVERIFY(m_fx.dialogs().messageTexts().size() == 2); // the two save messages, nothing from loading
}

void TestSaveLoad::loadProblemsLeaveWindowAlone()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample());
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    // The row exists but its date cannot be read, unlike the second failure below, where no row
    // has the id.
    QVERIFY(db().DB_Update(u"UPDATE dokumente SET datum=\"kein Datum\""_qs));
    QVERIFY(db().DB_SELECT(u"SELECT id FROM dokumente"_qs));
    const int id = db().Recordset.GetValue(0, u"id"_qs).toInt();

    Letter open = sample();
    open.betreff = u"Offen"_qs;
    fill(open, u"Ungespeicherter Text"_qs);
    // Taken from the window, so it includes the message in its stored form and the later
    // comparison covers it.
    const Letter before = main().letter();
    m_fx.dialogs().clear();
    QVERIFY(!main().LoadLetter(id));
    QVERIFY(!main().LoadLetter(id + 100));
    const QStringList texts = m_fx.dialogs().messageTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts[0].startsWith(u"Das Schreiben kann nicht geladen werden: sein Datum ist ungültig."_qs),
             qPrintable(texts[0]));
    QCOMPARE(texts[1], u"Das Schreiben ist nicht mehr in der Datenbank vorhanden!"_qs);
    QCOMPARE(main().letter(), before);
    QCOMPARE(main().messageEditor()->toPlainText(), u"Ungespeicherter Text"_qs);
}

// A stored message damaged by hand or by another program loads as far as it
// can be read, and the user is told before an overwrite stores the rest only.
void TestSaveLoad::partlyReadableMessageIsTold()
{
    openLocal();
    if (QTest::currentTestFailed())
        return;
    fill(sample(), u"Erster Absatz"_qs);
    QCOMPARE(main().SaveLetter(SavedText), SaveResult::Inserted);
    const QMap<QString, QString> row = stored().value(0);
    const QString whole = row.value(u"nachricht"_qs);
    // Cuts from the last closing brace on, which leaves an RTF group open. The text stands before
    // it and can still be read.
    const QString cut = whole.left(whole.lastIndexOf(u'}'));
    // The message contains backslashes and possibly quotes, so it goes through the quoting for
    // this database; the damage is then limited to the missing brace.
    QVERIFY(db().DB_Update(u"UPDATE dokumente SET nachricht="_qs + SqlQuote::literal(cut, db_MSAccess)));

    main().ClearLetter();
    m_fx.dialogs().clear();
    QVERIFY(main().LoadLetter(row.value(u"id"_qs).toInt()));
    QCOMPARE(
        m_fx.dialogs().messageTexts(),
        QStringList{u"Die Nachricht dieses Schreibens konnte nur teilweise gelesen werden:\n\nDie RTF-Daten "
                    "sind unvollständig: die Klammern sind nicht ausgeglichen.\n\nWenn Sie das Schreiben "
                    "überschreiben, wird nur der angezeigte Text gespeichert."_qs});
    QCOMPARE(int(lastMessage().message.icon), int(MsgIcon::Warning));
    // The whole text is shown here, yet the warning appears: what counts is the damaged data, not
    // whether words are visibly missing.
    QCOMPARE(main().messageEditor()->toPlainText(), u"Erster Absatz"_qs);
    QCOMPARE(main().letter().betreff, u"Angebot"_qs);
}

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestSaveLoad)
#include "tst_saveload.moc"
