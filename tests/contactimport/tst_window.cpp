// The import window: its groups, notes and help texts, the three imports and
// the network entry with their dialogs and messages, progress and cancelling,
// on real database files.

#include "fakedialogs.h"
#include "importdb.h"
#include "importwindow.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace notella;
using Kind = FakeDialogs::Kind;

namespace
{

// The macro must expand to a string literal, because the preprocessor joins it with the
// "/contacts/" part. The name is appended unchanged and nothing checks that the file exists, so a
// misspelt fixture only shows up as a failing import.
QString fixture(const QString &name)
{
    return QStringLiteral(NOTELLA_TEST_DATA "/contacts/") + name;
}

// Searches the whole child tree of w by object name. On a miss it prints the name and returns
// null. The tests use the result without a check, so that warning is the hint to look for when a
// renamed button ends a run with a crash.
QPushButton *button(QWidget &w, const char *name)
{
    auto *b = w.findChild<QPushButton *>(QString::fromLatin1(name));
    if (!b)
        qWarning("no button %s", name);
    return b;
}

} // namespace

// Runs the import window against two database objects, with everything it asks of its surroundings
// supplied through an ImportEnvironment. The pattern is the same throughout: queue the answers for
// the coming dialogs, click a button, then compare the recorded dialogs, the count of finished
// signals and the recipients stored in m_own. Since the window is rebuilt by init() for each test,
// a test may leave it open or closed as it likes.
class TestImportWindow : public QObject
{
    Q_OBJECT

    testenv::ProgramFixture<> m_fx;
    // The window's environment holds raw pointers to these two objects. They are declared before
    // m_form so that even without cleanup() the window would be destroyed first.
    std::unique_ptr<TTivra> m_own;
    std::unique_ptr<TTivra> m_sibling;
    std::unique_ptr<ImportWindow> m_form;
    // This path and m_siblingFile are read at the moment the window asks for them, not when the
    // environment is set. A test can therefore assign a new path after init() and the next click
    // uses it.
    QString m_contacts;
    QString m_siblingFile;
    QStringList m_wait; // the message window's calls

    QString path(const QString &name) const { return m_fx.path(name); }

private slots:
    void init();
    void cleanup();

    void groupsNotesAndHelp();
    void escapeAndCloseButton();
    void outlookImportShowsBothCountsAndCloses();
    void outlookFailureKeepsDialogOpen();
    void csvImportAndCancelledFileDialog();
    void csvUnreadableFileKeepsDialogOpen();
    void csvRefusedInsertIsAnError();
    void faktunaStandardFileWithSecondFile();
    void faktunaAsksForFolder();
    void faktunaUnreadableFileAndOtherFileName();
    void networkEntryOnF12();
    void longImportShowsProgressAndCancels();
};

void TestImportWindow::init()
{
    // The fixture has to be set up before anything calls path(), as the data file and the sibling
    // path below are built from it.
    m_fx.setUp();
    m_own = std::make_unique<TTivra>();
    // Created without a connection. The import opens it on the sibling file and closes it again,
    // which faktunaStandardFileWithSecondFile checks.
    m_sibling = std::make_unique<TTivra>();
    // A failure here leaves init() before the window exists. QtTest then skips the test function
    // itself, so no test runs on a null m_form.
    QVERIFY(testenv::newDataFile(*m_own, path(QStringLiteral("data.zvd"))));
    m_form = std::make_unique<ImportWindow>();
    m_contacts = fixture(QStringLiteral("many.vcf"));
    m_siblingFile = path(QStringLiteral("Faktuna/data/data.zvk"));
    m_wait.clear();
    ImportEnvironment env;
    env.own = m_own.get();
    env.sibling = m_sibling.get();
    env.contactsLocation = [this] { return m_contacts; };
    env.siblingFile = [this] { return m_siblingFile; };
    // Sibling files read through the import button have to be created with this same password.
    // faktunaUnreadableFileAndOtherFileName uses a different one on purpose and gets an error box.
    env.siblingPassword = [] { return QStringLiteral("pelican"); };
    env.ownPassword = [] { return importdb::OwnPassword; };
    // Showing and closing write into the same list, so one comparison covers the text, the number
    // of calls and their order.
    env.showWaitMessage = [this](const QString &t) { m_wait << t; };
    env.closeWaitMessage = [this] { m_wait << QStringLiteral("<closed>"); };
    m_form->setEnvironment(env);
}

void TestImportWindow::cleanup()
{
    // The window goes first because it points at both database objects, and those go before the
    // fixture is torn down. The two folders are removed so that a data.zvk or data2.zvk written by
    // one test cannot be read by the next, where it would change the counts.
    m_form.reset();
    m_sibling.reset();
    m_own.reset();
    m_fx.tearDown();
    QDir(path(QStringLiteral("Faktuna"))).removeRecursively();
    QDir(path(QStringLiteral("Netz"))).removeRecursively();
}

void TestImportWindow::groupsNotesAndHelp()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Import"));
    // Each row ties a group box to its caption, its note and its two buttons. The buttons are
    // looked up inside the box and not in the window, so a button placed in the wrong group is
    // found missing.
    const struct {
        const char *group;
        QString caption;
        QString note;
        const char *start;
        QString startText;
        const char *help;
        QString helpText;
    } groups[] = {
        {"GroupOutlook", QStringLiteral("Import aus Microsoft Outlook ™"),
         QStringLiteral(
             "Bitte beachten Sie, dass nur Kontakte mit einer gültigen Adresse importiert werden!"),
         "btnOutlookImport", QStringLiteral("Import starten"), "btnOutlookHilfe", ImportWindow::OutlookHelp},
        {"GroupCsv", QStringLiteral("Import von Excel™-basierten Dateien"),
         QStringLiteral("Bitte beachten Sie, dass die Datei das richtige Format hat und die Adressfelder "
                        "richtig angeordnet sind – mehr dazu finden Sie in der Hilfe!"),
         "btnCsvImport", QStringLiteral("Importieren"), "btnCsvHilfe", ImportWindow::CsvHelp},
        {"GroupFaktuna", QStringLiteral("Import aus Faktuna Rechnungsprogramm 2011"),
         QStringLiteral("Importiert die in Faktuna Rechnungen vorhandenen Kundendatensätze."),
         "btnFaktunaImport", QStringLiteral("Import starten"), "btnFaktunaHilfe", ImportWindow::FaktunaHelp},
    };
    for (const auto &g : groups) {
        auto *box = m_form->findChild<QGroupBox *>(QString::fromLatin1(g.group));
        QVERIFY(box);
        QCOMPARE(box->title(), g.caption);
        // Without a name findChild returns the first label it meets, so the note has to be the
        // label found first in its group box.
        QCOMPARE(box->findChild<QLabel *>()->text(), g.note);
        QCOMPARE(box->findChild<QPushButton *>(QString::fromLatin1(g.start))->text(), g.startText);
        auto *help = box->findChild<QPushButton *>(QString::fromLatin1(g.help));
        QCOMPARE(help->text(), QStringLiteral("?"));
        // Emptied in each round, so that the expected size of 1 counts only the box opened by this
        // help button.
        m_fx.dialogs().clear();
        help->click();
        QCOMPARE(m_fx.dialogs().messages().size(), 1);
        QCOMPARE(m_fx.dialogs().messages().first().message.icon, MsgIcon::Information);
        QCOMPARE(m_fx.dialogs().messages().first().message.buttons, MsgButtons(MsgButton::Ok));
        QCOMPARE(m_fx.dialogs().messages().first().message.text, g.helpText);
    }
    // The help text has to name the eight columns in this order. Eight is also the number of
    // fields a line may have before the import warns about it, see
    // csvImportAndCancelledFileDialog.
    QVERIFY(ImportWindow::CsvHelp.contains(
        QStringLiteral("Firma | Anrede | Name | Straße | Zusatzangaben | Ort | Telefon | Telefax")));
    QCOMPARE(button(*m_form, "btnCsvHilfe")->toolTip(), QStringLiteral("Hilfe"));
    QCOMPARE(button(*m_form, "btnSchliessen")->text(), QStringLiteral("Schließen"));
}

void TestImportWindow::escapeAndCloseButton()
{
    // The spy adds up over the whole test: Escape brings it to 1 and the close button, after
    // showing the window again, to 2. The empty record list at the end shows that neither way of
    // closing asks a question.
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    m_form->show();
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!m_form->isVisible());
    m_form->show();
    button(*m_form, "btnSchliessen")->click();
    QCOMPARE(closed.size(), 2);
    QVERIFY(m_fx.dialogs().records().isEmpty());
}

void TestImportWindow::outlookImportShowsBothCountsAndCloses()
{
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    button(*m_form, "btnOutlookImport")->click();
    // Both counts are shown even though they belong to one import: 2 private and 1 business
    // contact make the 3 recipients checked below. The spy shows that the window also finishes
    // after a successful import.
    QCOMPARE(m_fx.dialogs().messageTexts(),
             (QStringList{"2 private Kontakte erfolgreich importiert!",
                          "1 geschäftliche Kontakte erfolgreich importiert!"}));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(importdb::recipients(*m_own).size(), 3);

    m_fx.dialogs().clear();
    // The same cards again: they are stored already, so both counts are 0. The two messages still
    // appear instead of being left out.
    button(*m_form, "btnOutlookImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(),
             (QStringList{"0 private Kontakte erfolgreich importiert!",
                          "0 geschäftliche Kontakte erfolgreich importiert!"}));
}

void TestImportWindow::outlookFailureKeepsDialogOpen()
{
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    // Two kinds of failure end in the same message: a file that breaks off in the middle, and a
    // path where nothing exists. Neither closes the window. What was read before the fault is kept
    // and not rolled back, which gives the 2 recipients at the end, and the second source adds
    // none.
    for (const QString &where :
         {fixture(QStringLiteral("broken.vcf")), path(QStringLiteral("keine-kontakte"))}) {
        m_contacts = where;
        m_fx.dialogs().clear();
        button(*m_form, "btnOutlookImport")->click();
        QCOMPARE(m_fx.dialogs().messageTexts(),
                 QStringList{"Kann keine Verbindung zu Microsoft Outlook herstellen!"});
    }
    QCOMPARE(closed.size(), 0);
    QCOMPARE(importdb::recipients(*m_own).size(), 2); // the cards before the broken one
}

void TestImportWindow::csvImportAndCancelledFileDialog()
{
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    // The queued path is the answer to the file dialog that the click opens. It has to be queued
    // before the click, because click() returns only when the import is over.
    m_fx.dialogs().enqueue(fixture(QStringLiteral("kunden_utf8.csv")));
    button(*m_form, "btnCsvImport")->click();
    const auto &file = m_fx.dialogs().records().first();
    QCOMPARE(file.kind, Kind::OpenFile);
    QCOMPARE(file.file.filter, QStringLiteral("CSV-Dateien (*.csv)"));
    QCOMPARE(file.file.defaultSuffix, QStringLiteral("csv"));
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 3 Datensätze importiert!"});
    QCOMPARE(closed.size(), 1);

    m_fx.dialogs().clear();
    // With nothing queued the fake dialog reports a cancel. That is not treated as an error: the
    // count message appears with 0 and the window finishes, unlike with an unreadable file.
    button(*m_form, "btnCsvImport")->click(); // the file dialog is cancelled
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 0 Datensätze importiert!"});
    QCOMPARE(closed.size(), 2);

    // Fields after the eighth are named before the count.
    QFile f(path(QStringLiteral("lang.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Nine fields, one more than the eight that are stored. The line is still imported, so a
    // warning comes first and then a count of 1. The close() that follows matters, as it flushes
    // the text to disk before the import reads it.
    f.write("a;b;c;d;e;f;g;h;Notiz\n");
    f.close();
    m_fx.dialogs().clear();
    m_fx.dialogs().enqueue(f.fileName());
    button(*m_form, "btnCsvImport")->click();
    QCOMPARE(m_fx.dialogs().messages().size(), 2);
    QCOMPARE(m_fx.dialogs().messages().first().message.icon, MsgIcon::Warning);
    QVERIFY(m_fx.dialogs().messages().first().message.text.startsWith(
        QStringLiteral("Diese Zeilen haben mehr als acht Felder: 1\n")));
    QCOMPARE(m_fx.dialogs().messages().last().message.text,
             QStringLiteral("Es wurden 1 Datensätze importiert!"));
}

void TestImportWindow::csvUnreadableFileKeepsDialogOpen()
{
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    // This file is never created. The single message is the error itself; no count follows it, and
    // the window stays open so that another file can be chosen.
    m_fx.dialogs().enqueue(path(QStringLiteral("weg.csv")));
    button(*m_form, "btnCsvImport")->click();
    QCOMPARE(m_fx.dialogs().messages().size(), 1);
    QCOMPARE(m_fx.dialogs().messages().first().message.icon, MsgIcon::Error);
    QVERIFY(m_fx.dialogs().messages().first().message.text.startsWith(QStringLiteral("Die Datei \"")));
    QCOMPARE(closed.size(), 0);
}

void TestImportWindow::csvRefusedInsertIsAnError()
{
    // The recipients can be read but not written.
    QVERIFY(m_own->DB_Command(QStringLiteral("ALTER TABLE empfaenger RENAME TO empfaenger_alt")));
    QVERIFY(m_own->DB_Command(QStringLiteral("CREATE VIEW empfaenger AS SELECT * FROM empfaenger_alt")));
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    m_fx.dialogs().enqueue(fixture(QStringLiteral("kunden_utf8.csv")));
    button(*m_form, "btnCsvImport")->click();
    QCOMPARE(m_fx.dialogs().messages().size(), 1);
    const MessageRequest box = m_fx.dialogs().messages().constFirst().message;
    QCOMPARE(box.icon, MsgIcon::Error);
    // One box carries both parts: the refused recipient at the start and, after a blank line, the
    // number stored so far, here 0. A separate count message would make the size check above fail.
    QVERIFY2(box.text.startsWith(QStringLiteral("Der Empfänger \"Name\" konnte nicht gespeichert werden!")),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QStringLiteral("\n\nEs wurden 0 Datensätze importiert.")),
             qPrintable(box.text));
    QCOMPARE(closed.size(), 0);
}

void TestImportWindow::faktunaStandardFileWithSecondFile()
{
    using importdb::Customer;
    QVERIFY(QDir().mkpath(path(QStringLiteral("Faktuna/data"))));
    // The last field holds the word NULL as text. It has to arrive as an empty field, which is why
    // the stored row expected at the end finishes with two empty columns.
    QVERIFY(importdb::makeSiblingFile(m_siblingFile, QStringLiteral("pelican"),
                                      {Customer{"A GmbH", "Anton", "Weg 1", "", "1", "X", "", "NULL"}}));
    // Without the second file the count covers the first.
    QSignalSpy closed(m_form.get(), &QDialog::finished);
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 1 Datensätze importiert!"});

    // The second file lies beside the first and repeats A GmbH. That customer is stored already
    // from the first click, so only B AG is new and the count is 1, while the list grows to two
    // entries.
    QVERIFY(importdb::makeSiblingFile(path(QStringLiteral("Faktuna/data/data2.zvk")),
                                      QStringLiteral("pelican"),
                                      {Customer{"A GmbH", "Anton", "Weg 1", "", "1", "X", "", ""},
                                       Customer{"B AG", "Berta", "Weg 2", "", "2", "Y", "", ""}}));
    m_fx.dialogs().clear();
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 1 Datensätze importiert!"});
    QCOMPARE(closed.size(), 0); // the dialog stays open
    QVERIFY(!m_sibling->IsDBConnect());
    // The sibling keeps postcode and city apart, and the import joins them with a blank: "1" and
    // "X" become "1 X".
    QCOMPARE(importdb::recipients(*m_own),
             (QStringList{"A GmbH||Anton||Weg 1|1 X||", "B AG||Berta||Weg 2|2 Y||"}));
}

void TestImportWindow::faktunaAsksForFolder()
{
    // This folder does not exist, so the import has to ask. The first record is then the message
    // and the second the folder dialog.
    m_siblingFile = path(QStringLiteral("nirgends/data.zvk"));
    // Cancelled folder dialog: nothing more happens.
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{ImportWindow::NoStandardFolderText});
    QCOMPARE(m_fx.dialogs().records().size(), 2);
    QCOMPARE(m_fx.dialogs().records().at(1).kind, Kind::Directory);
    QVERIFY(m_fx.dialogs().records().at(1).caption.startsWith(QStringLiteral("Auswahl Installationsordner")));

    // A folder without the database.
    m_fx.dialogs().clear();
    // Answers are queued in the order of the questions: first the button for the message, then the
    // folder. m_siblingFile still points nowhere, so the message about the standard folder comes
    // up again with every click.
    m_fx.dialogs().enqueueButton(MsgButton::Ok);
    m_fx.dialogs().enqueue(m_fx.dir().path());
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(),
             (QStringList{ImportWindow::NoStandardFolderText, ImportWindow::NoDatabaseText}));

    // The right folder: its data folder is read.
    QVERIFY(QDir().mkpath(path(QStringLiteral("Faktuna/data"))));
    QVERIFY(importdb::makeSiblingFile(path(QStringLiteral("Faktuna/data/data.zvk")),
                                      QStringLiteral("pelican"),
                                      {importdb::Customer{"C", "Cäsar", "Weg", "", "3", "Z", "", ""}}));
    m_fx.dialogs().clear();
    m_fx.dialogs().enqueueButton(MsgButton::Ok);
    // The folder to choose is the one above "data", not the data folder itself.
    m_fx.dialogs().enqueue(path(QStringLiteral("Faktuna")));
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(),
             (QStringList{ImportWindow::NoStandardFolderText,
                          QStringLiteral("Es wurden 1 Datensätze importiert!")}));
    QCOMPARE(m_fx.dialogs().messages().first().message.icon, MsgIcon::Error);
}

void TestImportWindow::faktunaUnreadableFileAndOtherFileName()
{
    using importdb::Customer;
    QVERIFY(QDir().mkpath(path(QStringLiteral("Faktuna/data"))));
    // A password that does not fit: an error naming the file, not a count of nothing.
    QVERIFY(importdb::makeSiblingFile(m_siblingFile, QStringLiteral("anders"),
                                      {Customer{"A GmbH", "Anton", "Weg 1", "", "1", "X", "", ""}}));
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messages().size(), 1);
    const MessageRequest box = m_fx.dialogs().messages().constFirst().message;
    QCOMPARE(box.icon, MsgIcon::Error);
    // The message shows the path with the separators of the platform, so the expected text is
    // converted in the same way. Only the start and the end are compared; the reason between them
    // is left open.
    QVERIFY2(box.text.startsWith(u"Die Datei \""_qs + QDir::toNativeSeparators(m_siblingFile) +
                                 u"\" kann nicht geöffnet werden"_qs),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(u"\n\nEs wurden 0 Datensätze importiert."_qs), qPrintable(box.text));

    // The setting names a file of another name: that file is read, and alone.
    m_siblingFile = path(QStringLiteral("Faktuna/data/kunden2024.zvk"));
    QVERIFY(importdb::makeSiblingFile(m_siblingFile, QStringLiteral("pelican"),
                                      {Customer{"B AG", "Berta", "Weg 2", "", "2", "Y", "", ""}}));
    QVERIFY(importdb::makeSiblingFile(path(QStringLiteral("Faktuna/data/data2.zvk")),
                                      QStringLiteral("pelican"),
                                      {Customer{"C KG", "Cäsar", "Weg 3", "", "3", "Z", "", ""}}));
    m_fx.dialogs().clear();
    button(*m_form, "btnFaktunaImport")->click();
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 1 Datensätze importiert!"});
    QCOMPARE(importdb::recipients(*m_own), QStringList{"B AG||Berta||Weg 2|2 Y||"});
}

void TestImportWindow::networkEntryOnF12()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("Netz"))));
    // The network entry opens the file with the program's own password and writes the city alone.
    QVERIFY(importdb::makeSiblingFile(path(QStringLiteral("Netz/data.zvk")), importdb::OwnPassword,
                                      {importdb::Customer{"N", "Nora", "Netzweg", "", "5", "Köln", "", ""}}));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();

    m_fx.dialogs().enqueue(path(QStringLiteral("leer"))); // no data.zvk there: stops without a message
    QTest::keyClick(m_form.get(), Qt::Key_F12);
    QCOMPARE(m_fx.dialogs().records().size(), 1);
    QCOMPARE(m_fx.dialogs().records().first().kind, Kind::Directory);
    // The wait message may come up only once the file has been found, so a folder without data.zvk
    // leaves this list empty.
    QVERIFY(m_wait.isEmpty());

    m_fx.dialogs().clear();
    m_fx.dialogs().enqueue(path(QStringLiteral("Netz")));
    QTest::keyClick(m_form.get(), Qt::Key_F12);
    QCOMPARE(m_wait, (QStringList{"Bitte warten!", "<closed>"}));
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 1 Datensätze importiert!"});
    // Unlike the CSV import, the network entry leaves the window open after its count.
    QVERIFY(m_form->isVisible());
    QCOMPARE(importdb::recipients(*m_own), QStringList{"N||Nora||Netzweg|Köln||"});
}

void TestImportWindow::longImportShowsProgressAndCancels()
{
    QFile f(path(QStringLiteral("viele.csv")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 500; ++i)
        f.write("F;;Name " + QByteArray::number(i) + ";Weg\n");
    f.close();
    m_form->show();
    bool barSeen = false;
    QString barText;
    // Runs inside the import's first repaint: the user presses "Abbrechen".
    QTimer::singleShot(0, m_form.get(), [&] {
        auto *bar = m_form->findChild<QProgressBar *>(QStringLiteral("ImportProgressBar"));
        barSeen = bar->isVisible();
        barText = m_form->findChild<QLabel *>(QStringLiteral("ImportProgressText"))->text();
        // A failing QVERIFY returns from the lambda only. The cancel click below is then skipped
        // and the import would run through all 500 lines.
        QVERIFY(!button(*m_form, "btnSchliessen")->isEnabled());
        button(*m_form, "btnImportAbbrechen")->click();
    });
    m_fx.dialogs().enqueue(f.fileName());
    button(*m_form, "btnCsvImport")->click();
    QVERIFY(barSeen);
    // The cancel arrives while the first record is shown. That record stays stored and is counted,
    // so text, message and database agree on 1, and the close button is usable again afterwards.
    QCOMPARE(barText, QStringLiteral("1 von 500"));
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{"Es wurden 1 Datensätze importiert!"});
    QCOMPARE(importdb::recipients(*m_own).size(), 1);
    QVERIFY(button(*m_form, "btnSchliessen")->isEnabled());
}

// The class with Q_OBJECT lives in this source file and not in a header, so the generated moc code
// has to be included below it.
QTEST_MAIN(TestImportWindow)
#include "tst_window.moc"
