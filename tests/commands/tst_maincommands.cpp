// The main window's commands: the print and envelope preconditions, the
// recipient address on the clipboard, the driver registration, the help file,
// and their wiring into the main window (ribbon buttons and hot keys).

#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "maincommands.h"
#include "odbcinstall.h"
#include "program.h"
#include "session.h"
#include "tform1.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace notella;

Q_DECLARE_METATYPE(notella::Letter)

namespace
{

const QDate Today(2025, 6, 10);

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

Letter recipient(const QString &e0, const QString &e1, const QString &e2, const QString &e3, const QString &e4)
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

class TestMainCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_odbc;    // unixODBC reads its folder once per process
    QTemporaryDir m_program; // the program folder
    std::unique_ptr<FakeDialogs> m_dialogs;

    QString folder() const { return m_program.path() + u'/'; }
    QString odbcIni() const { return m_odbc.filePath(u"odbcinst.ini"_qs); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_odbc.isValid() && m_program.isValid());
        qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
        qputenv("ODBCINSTINI", "odbcinst.ini");
        QCOMPARE(OdbcInstall::ConfigurationFile(), odbcIni());
    }
    void init()
    {
        Clock::setFixed(QDateTime(Today, QTime(11, 0)));
        m_dialogs = std::make_unique<FakeDialogs>();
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
    void helpFile();
    void mainWindowWiring();
};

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
    QCOMPARE(warnIfPastDate(date), warned);
    QCOMPARE(m_dialogs->messageTexts(),
             warned ? QStringList{u"Achtung - das Datum des Schreibens liegt in der Vergangenheit!!"_qs} : QStringList());
}

void TestMainCommands::recipientOnClipboard_data()
{
    QTest::addColumn<Letter>("letter");
    QTest::addColumn<QString>("printText");
    QTest::addColumn<QString>("shortText");
    QTest::newRow("complete") << recipient(u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs, u"Ring 2"_qs,
                                           u"12345 Stadt"_qs)
                              << u"Schmidt AG\r\nAnna Schmidt\r\nEinkauf\r\nRing 2\r\n12345 Stadt"_qs
                              << u"Schmidt AG\r\nEinkauf\r\nAnna Schmidt\r\nRing 2"_qs;
    QTest::newRow("no street: the line stays") << recipient(u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs,
                                                            QString(), u"12345 Stadt"_qs)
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
    copyRecipientShortAddress(letter);
    QCOMPARE(QGuiApplication::clipboard()->text(), shortText);
    QVERIFY(m_dialogs->records().isEmpty());
}

void TestMainCommands::envelopeNeedsPostcodeAndTown()
{
    QVERIFY(!envelopeRecipientPresent(recipient({}, u"Anna Schmidt"_qs, {}, u"Ring 2"_qs, {})));
    QCOMPARE(m_dialogs->messageTexts(),
             QStringList{u"Sie haben noch keinen Empfänger angegeben - der Umschlagdruck kann nicht gestartet werden!"_qs});
    m_dialogs->clear();
    QVERIFY(envelopeRecipientPresent(recipient({}, {}, {}, {}, u"12345 Stadt"_qs)));
    QVERIFY(m_dialogs->records().isEmpty());
}

void TestMainCommands::driverRegistration()
{
    QTemporaryDir drivers;
    QFile::remove(odbcIni());
    writeFile(odbcIni(), "[Andere]\nDriver=/usr/lib/andere.so\n\n");

    // Without the library in the program folder: no registration and no message.
    QCOMPARE(installMySqlDriver(folder(), drivers.path()), DriverInstallOutcome::NotInstalled);
    QVERIFY(m_dialogs->records().isEmpty());
    QVERIFY(!OdbcInstall::IsDriverRegistered());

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
    writeFile(mySqlDriverLibrary(folder()), "Treiberbibliothek");
    // A folder where the configuration file should be: not even root can write it.
    QFile::remove(odbcIni());
    QVERIFY(QDir(m_odbc.path()).mkdir(u"odbcinst.ini"_qs));
    QCOMPARE(installMySqlDriver(folder(), drivers.path()), DriverInstallOutcome::Error);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{u"Fehler beim Installieren des MySQL-Treibers!"_qs});
    QVERIFY(QDir(m_odbc.path()).rmdir(u"odbcinst.ini"_qs));
}

void TestMainCommands::helpFile()
{
    const QString help = folder() + u"notella.chm"_qs;
    QFile::remove(help);
    QStringList opened;
    bool canOpen = true;
    const FileOpener opener = [&](const QString &path) {
        opened << path;
        return canOpen;
    };

    QVERIFY(!openHelpFile(folder(), opener));
    QVERIFY(opened.isEmpty());
    auto boxes = m_dialogs->messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].message.text, u"Die Hilfedatei \""_qs + help + u"\" wurde nicht gefunden."_qs);

    writeFile(help, "ITSF");
    m_dialogs->clear();
    QVERIFY(openHelpFile(folder(), opener));
    QCOMPARE(opened, QStringList{help});
    QVERIFY(m_dialogs->records().isEmpty());

    canOpen = false;
    QVERIFY(!openHelpFile(folder(), opener));
    boxes = m_dialogs->messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].message.icon, MsgIcon::Warning);
    QVERIFY(boxes[0].message.text.startsWith(u"Die Hilfedatei \""_qs + help + u"\" kann nicht geöffnet werden"_qs));
    QFile::remove(help);
}

void TestMainCommands::mainWindowWiring()
{
    QTemporaryDir dir;
    Session session(dir.path() + u'/', {});
    TForm1 main(session);
    ProgramWindows windows(&main);
    main.setProgramWindows(&windows);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    const char *names[] = {"e0", "e1", "e2", "e3", "e4"};
    const QString values[] = {u"Schmidt AG"_qs, u"Anna Schmidt"_qs, u"Einkauf"_qs, u"Ring 2"_qs, u"12345 Stadt"_qs};
    for (int i = 0; i < 5; ++i)
        main.findChild<QLineEdit *>(QString::fromLatin1(names[i]))->setText(values[i]);
    QTest::keyClick(&main, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Schmidt AG\r\nEinkauf\r\nAnna Schmidt\r\nRing 2"_qs);
    QVERIFY(m_dialogs->records().isEmpty()); // Shift+F1 is not the help

    // F1 and the button run the help once each; the window's former action is gone.
    const QString missing = u"Die Hilfedatei \""_qs + dir.path() + u"/notella.chm\" wurde nicht gefunden."_qs;
    QTest::keyClick(&main, Qt::Key_F1);
    QCOMPARE(m_dialogs->messageTexts(), QStringList{missing});
    main.ribbon().onlinehilfe->click();
    QCOMPARE(m_dialogs->messageTexts(), (QStringList{missing, missing}));

    // Shift+Ctrl+F10 without a driver library: nothing to see.
    m_dialogs->clear();
    QTest::keyClick(&main, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(m_dialogs->records().isEmpty());

    const MainRibbon &r = main.ribbon();
    for (QToolButton *b : {r.druckerEinstellen, r.logoAendern, r.wartung, r.onlinehilfe})
        QVERIFY(b->isEnabled());
    // "Drucker einstellen" opens the printer choice (its own test covers the choosing).
    QString opened;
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
    m_dialogs->enqueue(u"falsch"_qs);
    r.wartung->click();
    QCOMPARE(m_dialogs->records().size(), 1);
    QVERIFY(m_dialogs->records()[0].masked);
    QCOMPARE(m_dialogs->records()[0].text, u"Passwort"_qs);

    main.setProgramWindows(nullptr);
}

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
