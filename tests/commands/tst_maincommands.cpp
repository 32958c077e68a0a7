// The main window's commands: the print and envelope preconditions, the
// recipient address on the clipboard, the driver registration, the help file,
// and their wiring into the main window (ribbon buttons and hot keys).

#include "addresseditdialog.h"
#include "backupwindow.h"
#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "maincommands.h"
#include "mainwindow.h"
#include "odbcinstall.h"
#include "program.h"
#include "session.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace notella;

// QTest::addColumn and QFETCH keep a Letter in a QVariant, which needs this declaration. It has to
// stand outside the namespaces.
Q_DECLARE_METATYPE(notella::Letter)

namespace
{

// The day that init sets in Clock, so the date rows give the same result whenever the tests run.
const QDate Today(2025, 6, 10);

// QFile creates no folders, so the folder in the path must exist already; the help tests make
// "hilfe" first for this reason.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Passing {} for a field gives a null string, which is how the tests leave single address lines
// empty.
Letter recipient(const QString &e0, const QString &e1, const QString &e2, const QString &e3,
                 const QString &e4)
{
    Letter l;
    l.e0 = e0;
    l.e1 = e1;
    l.e2 = e2;
    l.e3 = e3;
    l.e4 = e4;
    l.e5 = u"0123 4567"_qs; // phone and fax never go to the clipboard
    l.e6 = u"0123 4568"_qs;
    return l;
}

} // namespace

// The two folders last for the whole run, while dialogs, clock and clipboard start afresh for each
// test. Qt runs the slots in the order of their declaration: driverRegistration needs a program
// folder without the driver library, so it has to stay before driverRegistrationError, which
// writes one there.
class TestMainCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_odbc;    // unixODBC reads its folder once per process
    QTemporaryDir m_program; // the program folder
    // Made anew in init, so messageTexts() and records() hold only what the current test has
    // caused.
    std::unique_ptr<FakeDialogs> m_dialogs;

    QString folder() const { return m_program.path() + u'/'; }
    QString odbcIni() const { return m_odbc.filePath(u"odbcinst.ini"_qs); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_odbc.isValid() && m_program.isValid());
        // Has to be set before the first ODBC call of the process; a later change would come too
        // late.
        qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
        qputenv("ODBCINSTINI", "odbcinst.ini");
        // Stops the run here if the variables did not take effect. The driver tests delete and
        // rewrite this file, which must not be the system's own.
        QCOMPARE(OdbcInstall::ConfigurationFile(), odbcIni());
    }
    void init()
    {
        Clock::setFixed(QDateTime(Today, QTime(11, 0)));
        m_dialogs = std::make_unique<FakeDialogs>();
        // The clipboard belongs to the whole application, so text from an earlier test could
        // otherwise satisfy a comparison.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        m_dialogs.reset();
        Clock::setFixed({});
    }

    void pastDateWarning_data();
    void pastDateWarning();
    void recipientOnClipboard_data();
    void recipientOnClipboard();
    void envelopeNeedsPostcodeAndTown();
    void driverRegistration();
    void driverRegistrationError();
    void helpFile_data();
    void helpFile();
    void f1OpensThePageOfTheWindowInFront();
    void mainWindowWiring();
};

// The limit lies strictly before today: 9 June 2025 warns, 10 June does not. 31 December 2024 has
// a later day and month than today, so a comparison that left out the year would fail on it.
void TestMainCommands::pastDateWarning_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("warned");
    QTest::newRow("today") << Today << false;
    QTest::newRow("yesterday") << Today.addDays(-1) << true;
    QTest::newRow("last year") << QDate(2024, 12, 31) << true;
    QTest::newRow("tomorrow") << Today.addDays(1) << false;
}

void TestMainCommands::pastDateWarning()
{
    QFETCH(QDate, date);
    QFETCH(bool, warned);
    // The return value and the message box have to agree, so each row checks both.
    QCOMPARE(warnIfPastDate(date), warned);
    QCOMPARE(m_dialogs->messageTexts(),
             warned ? QStringList{u"Achtung - das Datum des Schreibens liegt in der Vergangenheit!!"_qs}
                    : QStringList());
}

// The long form is e0 to e4 in order. The short form swaps e1 and e2 and leaves out e4. An empty
// field keeps its line, and no break follows the last one, so an empty letter gives four breaks in
// the long form and three in the short.
void TestMainCommands::recipientOnClipboard_data()
{
    QTest::addColumn<Letter>("letter");
    QTest::addColumn<QString>("printText");
    QTest::addColumn<QString>("shortText");
    QTest::newRow("complete") << recipient(u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs, u"Ring 2"_qs,
                                           u"12345 Stadt"_qs)
                              << u"Schmidt AG\r\nAnna Schmidt\r\nEinkauf\r\nRing 2\r\n12345 Stadt"_qs
                              << u"Schmidt AG\r\nEinkauf\r\nAnna Schmidt\r\nRing 2"_qs;
    QTest::newRow("no street: the line stays")
        << recipient(u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs, QString(), u"12345 Stadt"_qs)
        << u"Schmidt AG\r\nAnna Schmidt\r\nEinkauf\r\n\r\n12345 Stadt"_qs
        << u"Schmidt AG\r\nEinkauf\r\nAnna Schmidt\r\n"_qs;
    QTest::newRow("all empty") << Letter() << u"\r\n\r\n\r\n\r\n"_qs << u"\r\n\r\n\r\n"_qs;
}

void TestMainCommands::recipientOnClipboard()
{
    QFETCH(Letter, letter);
    QFETCH(QString, printText);
    QFETCH(QString, shortText);
    putRecipientOnClipboard(letter);
    QCOMPARE(QGuiApplication::clipboard()->text(), printText);
    // Replaces the long form just checked, so the second comparison cannot pass on old text.
    copyRecipientShortAddress(letter);
    QCOMPARE(QGuiApplication::clipboard()->text(), shortText);
    QVERIFY(m_dialogs->records().isEmpty());
}

// Only e4 decides: a name and a street without it are refused, while e4 alone is enough.
void TestMainCommands::envelopeNeedsPostcodeAndTown()
{
    QVERIFY(!envelopeRecipientPresent(recipient({}, u"Anna Schmidt"_qs, {}, u"Ring 2"_qs, {})));
    QCOMPARE(
        m_dialogs->messageTexts(),
        QStringList{
            u"Sie haben noch keinen Empfänger angegeben - der Umschlagdruck kann nicht gestartet werden!"_qs});
    // Forgets the first call's message, so the check below sees the second call alone.
    m_dialogs->clear();
    QVERIFY(envelopeRecipientPresent(recipient({}, {}, {}, {}, u"12345 Stadt"_qs)));
    QVERIFY(m_dialogs->records().isEmpty());
}

void TestMainCommands::driverRegistration()
{
    // Takes the copied library, so the test needs no rights in a system folder.
    QTemporaryDir drivers;
    // The file then holds nothing but another driver's section, which must not be taken for this
    // one.
    QFile::remove(odbcIni());
    writeFile(odbcIni(), "[Andere]\nDriver=/usr/lib/andere.so\n\n");

    // Without the library in the program folder: no registration and no message.
    QCOMPARE(installMySqlDriver(folder(), drivers.path()), DriverInstallOutcome::NotInstalled);
    QVERIFY(m_dialogs->records().isEmpty());
    QVERIFY(!OdbcInstall::IsDriverRegistered());

    // Any text will do as content: registering is expected to succeed without the file being a
    // real library.
    writeFile(mySqlDriverLibrary(folder()), "Treiberbibliothek");
    QCOMPARE(mySqlDriverLibrary(folder()), folder() + u"libmyodbc3.so"_qs);
    QCOMPARE(installMySqlDriver(folder(), drivers.path()), DriverInstallOutcome::Installed);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{u"MySQL-Treiber wurde installiert!"_qs});
    QVERIFY(OdbcInstall::IsDriverRegistered());
    QVERIFY(QFile::exists(QDir(drivers.path()).filePath(u"libmyodbc3.so"_qs)));
}

void TestMainCommands::driverRegistrationError()
{
    QTemporaryDir drivers;
    // Without the library the result would be NotInstalled, and the failing write would never be
    // reached.
    writeFile(mySqlDriverLibrary(folder()), "Treiberbibliothek");
    // A folder where the configuration file should be: not even root can write it.
    QFile::remove(odbcIni());
    // mkdir fails while a file of that name exists, hence the removal above. The folder is taken
    // away again at the end, since m_odbc is shared by the tests.
    QVERIFY(QDir(m_odbc.path()).mkdir(u"odbcinst.ini"_qs));
    QCOMPARE(installMySqlDriver(folder(), drivers.path()), DriverInstallOutcome::Error);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{u"Fehler beim Installieren des MySQL-Treibers!"_qs});
    QVERIFY(QDir(m_odbc.path()).rmdir(u"odbcinst.ini"_qs));
}

// Each row describes a program folder, the two openers' answers and the result. The help file is
// tried first, then the wanted manual page, then index.html in place of a missing page.
// expectedOpened lists the paths handed to the opener, also those it refused, and a warning comes
// only when nothing could be opened.
void TestMainCommands::helpFile_data()
{
    QTest::addColumn<bool>("withHelpFile");
    QTest::addColumn<bool>("viewerForHelpFile");
    QTest::addColumn<QStringList>("manualPages");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("expectedOpened");
    QTest::addColumn<QString>("expectedWarning");

    const QStringList manual{u"index.html"_qs, u"archiv.html"_qs};
    // The program folder is a new temporary one in each row, so %1 is filled in only when the row
    // runs.
    const QString notFound = u"Das Benutzerhandbuch \"%1hilfe/index.html\" wurde nicht gefunden."_qs;
    const QString noBrowser = u"Das Benutzerhandbuch \"%1hilfe/index.html\" kann nicht geöffnet werden"_qs;

    QTest::newRow("help file with a viewer wins")
        << true << true << manual << true << u"index.html"_qs << QStringList{u"notella.chm"_qs} << QString();
    QTest::newRow("help file without a viewer: the manual")
        << true << false << manual << true << u"index.html"_qs
        << QStringList{u"notella.chm"_qs, u"hilfe/index.html"_qs} << QString();
    QTest::newRow("no help file: the manual") << false << true << manual << true << u"index.html"_qs
                                              << QStringList{u"hilfe/index.html"_qs} << QString();
    QTest::newRow("a window's page") << false << true << manual << true << u"archiv.html"_qs
                                     << QStringList{u"hilfe/archiv.html"_qs} << QString();
    QTest::newRow("missing page: the index") << false << true << manual << true << u"umschlaege.html"_qs
                                             << QStringList{u"hilfe/index.html"_qs} << QString();
    // The file behind this page name does exist, so a mere test for existence would open it. The
    // index is expected instead; the first entry in the list is just the normal attempt with the
    // help file.
    QTest::newRow("no path out of the manual's folder")
        << true << false << manual << true << u"../notella.chm"_qs
        << QStringList{u"notella.chm"_qs, u"hilfe/index.html"_qs} << QString();
    // Nothing exists, so the opener must not be called at all.
    QTest::newRow("no manual, no help file")
        << false << true << QStringList() << true << u"index.html"_qs << QStringList() << notFound;
    QTest::newRow("help file without a viewer, no manual")
        << true << false << QStringList() << true << u"index.html"_qs << QStringList{u"notella.chm"_qs}
        << notFound;
    // The page exists and is handed over, but the opener refuses it. That gives a different
    // warning from a missing manual.
    QTest::newRow("no browser") << false << true << manual << false << u"index.html"_qs
                                << QStringList{u"hilfe/index.html"_qs} << noBrowser;
}

void TestMainCommands::helpFile()
{
    QFETCH(bool, withHelpFile);
    QFETCH(bool, viewerForHelpFile);
    QFETCH(QStringList, manualPages);
    QFETCH(bool, browser);
    QFETCH(QString, page);
    QFETCH(QStringList, expectedOpened);
    QFETCH(QString, expectedWarning);

    QTemporaryDir dir;
    const QString program = dir.path() + u'/';
    if (withHelpFile)
        writeFile(program + u"notella.chm"_qs, "ITSF");
    // Rows without pages get no "hilfe" folder at all, not an empty one.
    if (!manualPages.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(u"hilfe"_qs));
    for (const QString &name : std::as_const(manualPages))
        writeFile(program + u"hilfe/"_qs + name, "<!DOCTYPE html>");

    QStringList opened;
    // Starts no program: it notes the path relative to the row's folder and answers according to
    // the ending, which lets a row refuse the help file and accept the manual.
    const FileOpener opener = [&](const QString &path) {
        opened << QDir(dir.path()).relativeFilePath(path);
        return path.endsWith(u".chm"_qs) ? viewerForHelpFile : browser;
    };

    // Success is reported exactly when no warning is expected.
    QCOMPARE(openHelpFile(program, opener, page), expectedWarning.isEmpty());
    QCOMPARE(opened, expectedOpened);
    const auto boxes = m_dialogs->messages();
    if (expectedWarning.isEmpty()) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].message.icon, MsgIcon::Warning);
        // Only the beginning is compared, so the text after it may differ.
        QVERIFY2(boxes[0].message.text.startsWith(expectedWarning.arg(program)),
                 qPrintable(boxes[0].message.text));
    }
}

// Sends real key presses to several windows and notes which manual page the filter picks. The main
// window's own filter is present too; the empty dialog record at the end shows that it did not
// show a warning for the same key.
void TestMainCommands::f1OpensThePageOfTheWindowInFront()
{
    QTemporaryDir dir;
    Session session(dir.path() + u'/', {});
    MainWindow main(session);
    ProgramWindows windows(&main);
    main.setProgramWindows(&windows);

    QTemporaryDir manual;
    const QString program = manual.path() + u'/';
    QVERIFY(QDir(manual.path()).mkdir(u"hilfe"_qs));
    // Only these three pages exist, so a wrong page name would fall back to index.html and be
    // noticed.
    for (const char *name : {"index.html", "empfaenger.html", "sicherung.html"})
        writeFile(program + u"hilfe/"_qs + QString::fromLatin1(name), "<!DOCTYPE html>");
    QStringList opened;
    // Installed last, so it sees the key before the main window's own filter.
    HelpKeyFilter filter(program, [&](const QString &path) {
        opened << QFileInfo(path).fileName();
        return true;
    });
    qApp->installEventFilter(&filter);

    // The window has to be active before it gets the key, as the page depends on the window in
    // front. Hiding it afterwards clears the way for the next one. A failed check in here leaves
    // only the lambda, not the test.
    const auto pressF1In = [](QWidget *window, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1, modifiers);
        window->hide();
    };

    pressF1In(windows.recipientEdit.get());
    QCOMPARE(opened, QStringList{u"empfaenger.html"_qs});

    // A dialog opened over a window has that window's page.
    QDialog overBackup(windows.backup.get());
    pressF1In(&overBackup);
    QCOMPARE(opened.last(), u"sicherung.html"_qs);

    // A window the manual does not describe gets the index; Shift+F1 is not help.
    QWidget other;
    pressF1In(&other);
    QCOMPARE(opened.last(), u"index.html"_qs);
    pressF1In(&other, Qt::ShiftModifier);
    // Three plain F1 presses, three pages: the one with Shift added nothing.
    QCOMPARE(opened.size(), 3);
    QVERIFY(m_dialogs->records().isEmpty());

    qApp->removeEventFilter(&filter);
    // windows is declared after main and so destroyed before it. Main must not keep the pointer
    // until then.
    main.setProgramWindows(nullptr);
}

// Uses the real window, its keys and its buttons. The temporary folder holds neither manual nor
// driver library, so each call of the help shows exactly one warning, and counting the messages
// counts the calls.
void TestMainCommands::mainWindowWiring()
{
    QTemporaryDir dir;
    Session session(dir.path() + u'/', {});
    MainWindow main(session);
    ProgramWindows windows(&main);
    main.setProgramWindows(&windows);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // The object names of the address fields, in the same order as the values below; findChild
    // depends on them.
    const char *names[] = {"e0", "e1", "e2", "e3", "e4"};
    const QString values[] = {u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs, u"Ring 2"_qs,
                              u"12345 Stadt"_qs};
    for (int i = 0; i < 5; ++i)
        main.findChild<QLineEdit *>(QString::fromLatin1(names[i]))->setText(values[i]);
    QTest::keyClick(&main, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Schmidt AG\r\nEinkauf\r\nAnna Schmidt\r\nRing 2"_qs);
    QVERIFY(m_dialogs->records().isEmpty()); // Shift+F1 is not the help

    // F1 and the button run the help once each; the window's former action is gone.
    const QString missing =
        u"Das Benutzerhandbuch \""_qs + dir.path() + u"/hilfe/index.html\" wurde nicht gefunden."_qs;
    // The list compared below has to hold one entry after the key and two after the click, so a
    // command wired twice would show.
    QTest::keyClick(&main, Qt::Key_F1);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{missing});
    main.ribbon().onlinehilfe->click();
    QCOMPARE(m_dialogs->messageTexts(), (QStringList{missing, missing}));

    // F1 in another window goes the same way, through the filter the main window installs.
    m_dialogs->clear();
    windows.recipientEdit->show();
    windows.recipientEdit->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(windows.recipientEdit.get()));
    QTest::keyClick(windows.recipientEdit.get(), Qt::Key_F1);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{missing});
    windows.recipientEdit->hide();
    // The recipient window had the focus. The next key is meant for the main window, which has to
    // be active again first.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // Shift+Ctrl+F10 without a driver library: nothing to see.
    m_dialogs->clear();
    QTest::keyClick(&main, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(m_dialogs->records().isEmpty());

    const MainRibbon &r = main.ribbon();
    for (QToolButton *b : {r.druckerEinstellen, r.logoAendern, r.wartung, r.onlinehilfe})
        QVERIFY(b->isEnabled());
    // "Drucker einstellen" opens the printer choice (its own test covers the choosing).
    QString opened;
    // click() does not return while the modal dialog is open, so the timer is set beforehand and
    // fires inside the dialog's event loop. It notes class and title and closes the dialog. If
    // none opens, the string stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className()) + u' ' + dialog->windowTitle();
            dialog->reject();
        }
    });
    r.druckerEinstellen->click();
    QCOMPARE(opened, u"notella::PrinterChoiceDialog Drucker einstellen"_qs);
    QVERIFY(m_dialogs->records().isEmpty());

    // The console asks for the password first; a wrong one ends it.
    m_dialogs->clear();
    // The only answer prepared: after the refusal no second box may ask for a statement, so one
    // record is expected.
    m_dialogs->enqueue(u"falsch"_qs);
    r.wartung->click();
    QCOMPARE(m_dialogs->records().size(), 1);
    QVERIFY(m_dialogs->records()[0].masked);
    QCOMPARE(m_dialogs->records()[0].text, u"Passwort"_qs);

    // As in the F1 test, main lets go of the windows before they are destroyed.
    main.setProgramWindows(nullptr);
}

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
