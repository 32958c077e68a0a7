// The document archive window on a real data file: folders, moving, deleting,
// the search, the row limit, the preview and loading; the search and the
// limit once more on the MariaDB server.

#include "archivepreview.h"
#include "archivesql.h"
#include "archivewindow.h"
#include "datamode.h"
#include "fakedialogs.h"
#include "germanorder.h"
#include "schema.h"
#include "searchindex.h"
#include "searchslices.h"
#include "serverquery.h"
#include "serversearch.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "storedform.h"
#include "testenv.h"
#include "tivra.h"
#include "tivralistview.h"

#include <memory>
#include <optional>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <thread>

using namespace notella;

namespace
{

// Aggregate whose field order is the argument order of the tests' braced lists: subject, e1, e0,
// message, then date and folder. Note that e1 comes before e0 here, while lists and warum show e0
// first: {"B", "Zahn", "Firma", "x"} is shown as "Firma Zahn".
struct StoredLetter {
    QString betreff;
    QString e1;
    // Left empty for a recipient without a firm. insertLetter then builds warum without the
    // joining blank, and the list must show e1 alone.
    QString e0;
    QString message; // plain text, stored in the stored form
    // The two defaults let most test letters stop after the message. Such a letter lands in
    // "Allgemein", the folder the window lists when it opens.
    QString datum = QStringLiteral("01.02.2026");
    QString schuber = QStringLiteral("Allgemein");
};

// A letter row as SaveLetter writes it: warum made from recipient and subject,
// the message in its stored form.
int insertLetter(TTivra &db, const StoredLetter &l, const QList<std::pair<QString, QString>> &extra = {})
{
    // StoredForm::fromDocument takes a document rather than a string, so the plain message goes
    // through a temporary QTextDocument first.
    QTextDocument doc;
    doc.setPlainText(l.message);
    // With e0 "Öko GmbH", e1 "Müller" and subject "Rechnung" this gives "Schreiben an Öko GmbH
    // Müller wegen Rechnung". Without e0 it gives "Schreiben an Zander wegen Ärger mit dem
    // Vermieter", the text the search case "reason" depends on.
    const QString warum =
        l.e0.isEmpty()
            ? QStringLiteral("Schreiben an ") + l.e1 + QStringLiteral(" wegen ") + l.betreff
            : QStringLiteral("Schreiben an ") + l.e0 + u' ' + l.e1 + QStringLiteral(" wegen ") + l.betreff;
    QList<std::pair<QString, QString>> values = {
        {QStringLiteral("datum"), l.datum},     {QStringLiteral("warum"), warum},
        {QStringLiteral("betreff"), l.betreff}, {QStringLiteral("nachricht"), StoredForm::fromDocument(doc)},
        {QStringLiteral("e0"), l.e0},           {QStringLiteral("e1"), l.e1},
        {QStringLiteral("schuber"), l.schuber}};
    // Extra pairs are appended as they are, so they must name columns that are not among the seven
    // above; a repeated name would stand twice in the INSERT.
    values += extra;
    QStringList columns, literals;
    // Names and literals are collected in the same pass, which keeps the n-th literal under the
    // n-th column.
    for (const auto &[c, v] : values) {
        columns << c;
        // Quoting follows the type of the connection, because this helper writes to the local file
        // as well as to MariaDB and the two treat a backslash in a string literal differently. The
        // test letters contain apostrophes and a backslash.
        literals << SqlQuote::literal(v, db.DBType());
    }
    const bool ok = db.DB_Command(QStringLiteral("INSERT INTO dokumente (") + columns.join(u',') +
                                  QStringLiteral(") VALUES (") + literals.join(u',') + u')');
    // The highest id is the new letter's as long as ids rise and nobody else inserts in between.
    // The SELECT replaces db.Recordset, so earlier results must be read before calling this. Any
    // failure gives -1, which is why callers test for a result above 0.
    if (!ok || !db.DB_SELECT(QStringLiteral("SELECT MAX(id) AS m FROM dokumente")))
        return -1;
    return db.Recordset.GetValue(0, QStringLiteral("m")).toInt();
}

// Gives the texts of one column from top to bottom, so a comparison also checks the order of the
// rows. The index is not limited to the visible columns: listedIds asks for the one just behind
// them.
QStringList column(const QTreeWidget *list, int c)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// The sum is compared with the width of the viewport: equal means that the columns leave no gap at
// the right and need no horizontal scrolling. A hidden section adds 0.
int columnsWidth(const QTreeView *list)
{
    int sum = 0;
    for (int c = 0; c < list->header()->count(); ++c)
        sum += list->header()->sectionSize(c);
    return sum;
}

// Reads direct children only, in tree order, so comparing the result with a list of folder names
// also checks how the folders are sorted.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Column 2 holds the subject. With equal subjects the topmost row wins; without a match the result
// is null, which some tests use to check that a letter is or is not listed.
QTreeWidgetItem *rowWithSubject(QTreeWidget *list, const QString &betreff)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(2) == betreff)
            return list->topLevelItem(i);
    return nullptr;
}

// Looks for the exact name directly below the cabinet node. Of two folders with the same name it
// returns the first, so a null result after deleting a doubled folder proves that both nodes are
// gone.
QTreeWidgetItem *folderNode(ArchiveWindow &w, const QString &name)
{
    QTreeWidgetItem *root = w.cabinetNode();
    // The root is tested in the loop condition, so a tree without a cabinet node gives null
    // instead of a crash.
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name)
            return root->child(i);
    return nullptr;
}

// Compares the whole text of the action. The heading of the list menu is an action too and can be
// found this way; null means that the menu has no such entry.
QAction *menuItem(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The search cases: letters found by betreff, sorted.
const QList<StoredLetter> SearchLetters = {
    {QStringLiteral("Peter's Brief"), QStringLiteral("Meier"), {}, QStringLiteral("Hallo Welt")},
    {QStringLiteral("''Zitat''"), QStringLiteral("Schulz"), {}, QStringLiteral("Text")},
    {QStringLiteral("100% sicher"),
     QStringLiteral("Abel"),
     {},
     QStringLiteral("Text"),
     QStringLiteral("24.12.2026")},
    {QStringLiteral("1000 sicher"), QStringLiteral("Abel"), {}, QStringLiteral("Text")},
    {QStringLiteral("a_b Liste"), QStringLiteral("Berg"), {}, QStringLiteral("Text")},
    {QStringLiteral("axb Liste"), QStringLiteral("Berg"), {}, QStringLiteral("Text")},
    {QStringLiteral("Ärger mit dem Vermieter"), QStringLiteral("Zander"), {}, QStringLiteral("Text")},
    {QStringLiteral("Rechnung"), QStringLiteral("Müller"), QStringLiteral("Öko GmbH"),
     QStringLiteral("Text")},
    {QStringLiteral("Kündigung"),
     QStringLiteral("Klein"),
     {},
     QStringLiteral("Das ist Peter's ärgerliche Sache")},
    {QStringLiteral("Ordner C:\\Briefe"), QStringLiteral("Krause"), {}, QStringLiteral("Text")},
};

// Shared rows for four tests: the local search, the plain server search, the signature search and
// the slice search. The expected subjects must be written in sorted order, because the tests that
// use them sort the listed subjects before comparing.
void searchCases()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("found");
    QStringList all;
    for (const StoredLetter &l : SearchLetters)
        all << l.betreff;
    // Uses the same QStringList::sort as the tests apply to the listed subjects, so both sides
    // agree on where umlauts and signs go.
    all.sort();
    // The stored message holds "€" for each apostrophe: "Peter's" in a message is not found.
    QTest::newRow("apostrophe: fields, not the stored message")
        << QStringLiteral("'") << QStringList{QStringLiteral("''Zitat''"), QStringLiteral("Peter's Brief")};
    // Double quotes in the term become two apostrophes before the search, so "Zitat" in double
    // quotes meets the subject that is stored with two apostrophes on each side.
    QTest::newRow("double quote as saving stores it")
        << QStringLiteral("\"Zitat\"") << QStringList{QStringLiteral("''Zitat''")};
    // Taken as a LIKE pattern the percent sign would also match "1000 sicher", which has a 0 and
    // later a blank with an s. Finding only "100% sicher" shows that it was escaped.
    QTest::newRow("percent is no wildcard")
        << QStringLiteral("0% s") << QStringList{QStringLiteral("100% sicher")};
    // An underscore left as a wildcard would match any one character and bring in "axb Liste" as
    // well.
    QTest::newRow("underscore is no wildcard")
        << QStringLiteral("a_b") << QStringList{QStringLiteral("a_b Liste")};
    // MariaDB treats the backslash as an escape sign both in string literals and in LIKE patterns,
    // so this term gets lost if one of the two levels is not escaped.
    QTest::newRow("backslash") << QStringLiteral("C:\\B") << QStringList{QStringLiteral("Ordner C:\\Briefe")};
    // Checks that case folding covers umlauts, not just ASCII letters. The letter "Kündigung" has
    // "ärgerliche" in its message and is still not expected here: the hit comes from the subject
    // field.
    QTest::newRow("umlaut, other case, subject")
        << QStringLiteral("ÄRGER") << QStringList{QStringLiteral("Ärger mit dem Vermieter")};
    // This row and the next find the same letter, once through e1 and once through e0, so each
    // recipient field is shown to be searched.
    QTest::newRow("umlaut, other case, name")
        << QStringLiteral("MÜLLER") << QStringList{QStringLiteral("Rechnung")};
    QTest::newRow("umlaut, other case, firm")
        << QStringLiteral("öko") << QStringList{QStringLiteral("Rechnung")};
    // A comparison that treats ü as u would find the recipient "Müller" here, so the search must
    // tell the two letters apart even though it ignores case.
    QTest::newRow("umlaut is not its base letter") << QStringLiteral("Muller") << QStringList{};
    // The words stand together only in warum, which insertLetter builds; no single other field of
    // that letter contains them.
    QTest::newRow("reason") << QStringLiteral("an Zander wegen")
                            << QStringList{QStringLiteral("Ärger mit dem Vermieter")};
    // One letter carries this date and the rest have the default date. Part of a date is enough,
    // as the date is searched as text.
    QTest::newRow("date") << QStringLiteral("24.12.") << QStringList{QStringLiteral("100% sicher")};
    QTest::newRow("message text") << QStringLiteral("hallo welt")
                                  << QStringList{QStringLiteral("Peter's Brief")};
    // Both words occur in "Peter's Brief", but in the other order. The term is looked up as one
    // string and is not split at its blanks.
    QTest::newRow("blanks belong to the term") << QStringLiteral("Brief Peter") << QStringList{};
    QTest::newRow("no match") << QStringLiteral("gibtsnicht") << QStringList{};
    // On the server the 320 bulk letters are listed as well; that test takes them out before it
    // compares.
    QTest::newRow("empty term lists all") << QString() << all;
}

} // namespace

// Each test, and each data row, gets a new local data file and new fake dialogs from init. The
// server database is different: prepareServer makes it at the first server test and
// cleanupTestCase drops it, so server tests share its contents and must put back what they change.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowElements();
    void showingFillsFoldersAndGeneralFolder();
    void createFolder();
    void deleteFolder();
    void moveLetter();
    void folderFailuresAreReported();
    void deleteLetter();
    void search_data() { searchCases(); }
    void search();
    void cancelledSearchListsAll();
    void rowLimitInLocalMode();
    void previewLineOrder();
    void previewInWindow();
    void searchEmptiesThePreviewAndListFitsItsWidth();
    void loadSavesFirst();
    void searchAndLimitOnServer_data() { searchCases(); }
    void searchAndLimitOnServer();
    void serverFolderInPages();
    void serverListTableKeptInStep();
    void serverPagesBySortKey_data();
    void serverPagesBySortKey();
    void serverQueryCancelAndFailure();
    void serverSignatureSearch_data() { searchCases(); }
    void serverSignatureSearch();
    void serverSignatureFillingReadsOnlyTheUnsigned();
    // Takes over the rows of the paging test for their recipients only; the columns for the number
    // of letters and the sort key are not fetched, and the test makes 300 letters for each row.
    void serverSearchInRanges_data() { serverPagesBySortKey_data(); }
    void serverSearchInRanges();
    void serverSearchCancelStopsEveryConnection();
    void serverSliceSearch_data() { searchCases(); }
    void serverSliceSearch();
    void serverSlicesAddedAtStart();
    void serverSearchShowsFirstHitsFirst();

private:
    // The window keeps a pointer to db, so db has to live at least as long as the window uses it.
    void openWindow(TTivra &db, const QString &columns);
    // A failing QVERIFY in here returns from this helper only, not from the test. Callers
    // therefore ask QTest::currentTestFailed() before they touch m_server.
    void prepareServer();
    bool runMariaDb(const QString &sql, const QString &database = QString());

    // Declared before the connection and the window: members are destroyed in reverse order, so
    // the directory is removed after everything that works on files in it.
    QTemporaryDir m_dir;
    std::unique_ptr<TTivra> m_db;
    std::unique_ptr<FakeDialogs> m_fake;
    std::unique_ptr<ArchiveWindow> m_form;
    // Log of the calls to the save and load callbacks. A single list for both makes the order of
    // the calls comparable, not just their number.
    QStringList m_calls;
    // Counts up with every init, so a test never meets the data file of the one before it.
    int m_file = 0;
    // The server database, made once for all its rows.
    std::unique_ptr<TTivra> m_server;
    // Contains the process id, which keeps test runs at the same time on one server out of each
    // other's database.
    QString m_serverDb;
    QStringList m_serverArgs;
};

void TestArchive::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the test functions, so a missing directory is
    // reported once instead of in each test.
    QVERIFY(m_dir.isValid());
}

void TestArchive::cleanupTestCase()
{
    // The connection is null when no server test got through its preparation; there is then no
    // finished database to drop.
    if (!m_server)
        return;
    // The statement goes over the connection that the next line closes, so the order cannot be
    // turned round.
    m_server->DB_Command(QStringLiteral("DROP DATABASE ") + m_serverDb);
    m_server.reset();
}

// A fresh data file with the program's schema for every test.
void TestArchive::init()
{
    // The counter is raised before use: the first test works on data1.zvd, the second on
    // data2.zvd.
    const QString file = m_dir.filePath(QStringLiteral("data%1.zvd").arg(++m_file));
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    // The type db_MSAccess stands for the local data file here, which is the SQLCipher file made
    // just above. The password must be the one the file was created with.
    m_db = std::make_unique<TTivra>();
    QVERIFY(
        m_db->CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"), false));
    // Runs the schema one statement at a time, so a failure prints the SQL text that caused it.
    for (const QString &sql : currentSchemaStatements())
        QVERIFY2(m_db->DB_Command(sql), qPrintable(sql));
    addLocalArchiveTables(*m_db); // as at the program's start
    // Made anew for each test, so queued answers and recorded boxes of one test cannot reach the
    // next.
    m_fake = std::make_unique<FakeDialogs>();
    // The test object lives through the whole run, so the log has to be emptied by hand.
    m_calls.clear();
}

void TestArchive::cleanup()
{
    // The window goes first because its environment points to the connection. Dropping the
    // connection before it would leave the window with a dangling pointer while it is being
    // destroyed.
    m_form.reset();
    m_fake.reset();
    m_db.reset();
}

void TestArchive::openWindow(TTivra &db, const QString &columns)
{
    // A second call in the same test replaces the window of the first. Tests that go through
    // several server states use this to start each state with a fresh window.
    m_form = std::make_unique<ArchiveWindow>();
    ArchiveEnvironment env;
    env.tivra = &db;
    env.archiveColumns = columns;
    // Stands in for the main program. Returning true says that the open letter was stored, which
    // is the condition for the window to go on and load another one.
    env.saveOpenLetter = [this] {
        m_calls << QStringLiteral("save");
        return true;
    };
    // Logs the id as well, so the tests see which letter was asked for and that saving came before
    // loading.
    env.loadLetter = [this](int id) { m_calls << QStringLiteral("load %1").arg(id); };
    env.letterFont = [] { return QStringLiteral("Liberation Serif"); };
    m_form->setEnvironment(env);
    // A fixed size makes the layout repeatable; the tests compare button positions and column
    // widths.
    m_form->resize(1200, 800);
    m_form->open();
    // Waits until the window is really on screen, because positions, widths and visibility are not
    // settled before that.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestArchive::windowElements()
{
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    QCOMPARE(w.windowTitle(), QStringLiteral("Dokumentenverwaltung"));
    // The list is given in the order expected in the ribbon. It serves twice: for the labels and,
    // further down, for the positions from left to right.
    const QList<QToolButton *> buttons = {w.loadButton(), w.deleteButton(), w.searchButton(),
                                          w.newFolderButton(), w.closeButton()};
    QStringList texts;
    for (QToolButton *b : buttons)
        texts << b->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Schreiben laden"), QStringLiteral("Schreiben löschen"),
                                 QStringLiteral("Schreiben suchen"),
                                 QStringLiteral("Dokumentenordner anlegen"), QStringLiteral("Schließen")}));
    // In the ribbon in this order.
    for (int i = 1; i < buttons.size(); ++i)
        QVERIFY(buttons[i - 1]->x() < buttons[i]->x());
    QCOMPARE(w.deleteButton()->toolTip(),
             QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."));
    QCOMPARE(
        w.searchButton()->toolTip(),
        QStringLiteral("Öffnet einen Suchdialog womit Sie in den gespeicherten Dokumenten nach einem Begriff "
                       "Ihrer Wahl suchen können."));
    QCOMPARE(w.letterList()->headerItem()->text(0), QStringLiteral("Empfänger"));
    QCOMPARE(w.letterList()->headerItem()->text(1), QStringLiteral("Datum"));
    QCOMPARE(w.letterList()->headerItem()->text(2), QStringLiteral("Grund des Schreibens"));
    QCOMPARE(w.letterList()->columnWidth(0), 130);
    QCOMPARE(w.letterList()->columnWidth(1), 80);
    QCOMPARE(w.letterList()->columnWidth(2), 210);
    QStringList treeItems;
    // The order matters beyond this check: other tests reach the entries by index, 0 for creating
    // a folder and 1 for deleting one.
    for (QAction *a : w.treeMenu()->actions())
        treeItems << a->text();
    QCOMPARE(treeItems, (QStringList{QStringLiteral("einen neuen Aktenordner anlegen"),
                                     QStringLiteral("ausgewählten Aktenordner löschen")}));
    // The shares are rounded and need not use up the width: 300 + 250 + 500 is 1050, which is 49
    // less than the 1099 given.
    QCOMPARE(archive::proportionalWidths(1099), (QList<int>{300, 250, 500}));

    // Escape closes.
    QTest::keyClick(&w, Qt::Key_Escape);
    // Closing only hides the window. m_form still owns it, so it can be asked afterwards and
    // opened again.
    QVERIFY(!w.isVisible());
}

void TestArchive::showingFillsFoldersAndGeneralFolder()
{
    // Stored as B, A, C on purpose: an order by id would give just that sequence, so the expected
    // C, A, B can only come from sorting by recipient.
    insertLetter(*m_db,
                 {QStringLiteral("B"), QStringLiteral("Zahn"), QStringLiteral("Firma"), QStringLiteral("x")});
    insertLetter(*m_db,
                 {QStringLiteral("A"), QStringLiteral("Adam"), QStringLiteral("Firma"), QStringLiteral("x")});
    insertLetter(*m_db, {QStringLiteral("C"), QStringLiteral("Mitte"), QString(), QStringLiteral("x")});
    insertLetter(*m_db, {QStringLiteral("P"), QStringLiteral("Privat"), QString(), QStringLiteral("x"),
                         QStringLiteral("01.02.2026"), QStringLiteral("Privates")});
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;

    QTreeWidgetItem *root = w.cabinetNode();
    QCOMPARE(w.folderTree()->topLevelItemCount(), 1);
    QCOMPARE(root->text(0), QStringLiteral("Aktenschrank (alle Schreiben)"));
    QVERIFY(root->isExpanded());
    // The five folders a new data file has from the schema, in German order. Later counts of 5 or
    // 6 folder nodes start from these.
    const QStringList folders = {QStringLiteral("Allgemein"), QStringLiteral("Bewerbungen"),
                                 QStringLiteral("Geschäftliches"), QStringLiteral("Privates"),
                                 QStringLiteral("Versicherung")};
    QCOMPARE(childTexts(root), folders);
    // At opening the list already shows "Allgemein" although no node in the tree is selected.
    QVERIFY(w.folderTree()->selectedItems().isEmpty());
    // Separators have no text, so they are written as "-" to let one comparison cover the heading,
    // the separator and the folders in tree order.
    QStringList menu;
    for (QAction *a : w.listMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(menu, QStringList{QStringLiteral("In den Ordner kopieren:")} + QStringList{QStringLiteral("-")} +
                       folders);

    // "Allgemein" ordered by firm, then name; firm and name joined by one blank.
    QCOMPARE(column(w.letterList(), 2),
             (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(column(w.letterList(), 0).at(1), QStringLiteral("Firma Adam"));
    QVERIFY(!w.loadButton()->isEnabled());
    QVERIFY(!w.deleteButton()->isEnabled());

    // The cabinet node lists every letter; a folder only its own.
    w.folderTree()->setCurrentItem(root);
    // Three letters from "Allgemein" and one from "Privates". In local mode the list is filled
    // within the call, so no waiting is needed, unlike in the server tests.
    QCOMPARE(w.letterList()->topLevelItemCount(), 4);
    QCOMPARE(columnsWidth(w.letterList()), w.letterList()->viewport()->width());
    w.folderTree()->setCurrentItem(folderNode(w, QStringLiteral("Privates")));
    QCOMPARE(column(w.letterList(), 2), QStringList{QStringLiteral("P")});
}

void TestArchive::createFolder()
{
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;

    // The dialog is modal, so its answer must be queued before the click that opens it.
    m_fake->enqueue(QStringLiteral("Neu \"X\""));
    w.newFolderButton()->click();
    const FakeDialogs::Record &box = m_fake->records().constLast();
    QCOMPARE(box.kind, FakeDialogs::Kind::Input);
    QCOMPARE(box.caption, QStringLiteral("Bitte den Aktenordner angeben!"));
    QCOMPARE(box.text, QStringLiteral("Bitte geben Sie den neuen Namen des Aktenordners an!"));
    QCOMPARE(box.defaultText, QString());
    // The double quotes of the typed name have become two apostrophes each, in the tree as well as
    // in the menu.
    QVERIFY(folderNode(w, QStringLiteral("Neu ''X''")));
    QVERIFY(menuItem(w.listMenu(), QStringLiteral("Neu ''X''")));

    // Cancel stores nothing.
    m_fake->enqueueCancel();
    w.treeMenu()->actions().at(0)->trigger();
    // Five folders from the schema plus the one created above; the cancelled dialog added none.
    QCOMPARE(w.cabinetNode()->childCount(), 6);

    // Duplicate and empty names are folders like any other.
    m_fake->enqueue(QStringLiteral("Privates"));
    w.newFolderButton()->click();
    m_fake->enqueue(QString());
    w.newFolderButton()->click();
    const QStringList names = childTexts(w.cabinetNode());
    // There is no check for an existing name: the second "Privates" becomes a row and a node of
    // its own next to the first.
    QCOMPARE(names.count(QStringLiteral("Privates")), 2);
    // An empty name sorts before the others, so its node is the first one below the cabinet.
    QCOMPARE(names.first(), QString());
    // The name must be stored as an empty string. A NULL in gruppe would not match this comparison
    // and the count would be 0.
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT id FROM schubkasten WHERE gruppe=\"\"")));
    QCOMPARE(m_db->Recordset.Rows(), 1);
    QVERIFY(m_fake->messageTexts().isEmpty());
}

void TestArchive::deleteFolder()
{
    insertLetter(*m_db, {QStringLiteral("Im Ordner"), QStringLiteral("Otto"), QString(), QStringLiteral("x"),
                         QStringLiteral("01.02.2026"), QStringLiteral("Privates")});
    // A second row with a name the schema already has. Folders are deleted by name, so both rows
    // must go in one step.
    QVERIFY(m_db->DB_INSERT(QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES (\"Privates\")")));
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    QAction *drop = w.treeMenu()->actions().at(1);

    // Neither the cabinet node nor "Allgemein".
    for (QTreeWidgetItem *node : {w.cabinetNode(), folderNode(w, QStringLiteral("Allgemein"))}) {
        w.folderTree()->setCurrentItem(node);
        // Empties the record, so the comparison after it sees the message of this one attempt and
        // not that of the node before.
        m_fake->clear();
        drop->trigger();
        QCOMPARE(m_fake->messageTexts(),
                 QStringList{QStringLiteral("Dieser Aktenordner kann nicht gelöscht werden!")});
    }
    // Six nodes are the five folders of the schema and the second "Privates"; the refused attempts
    // removed none.
    QCOMPARE(w.cabinetNode()->childCount(), 6);

    // Both rows of a doubled name go; the letter stays, under the cabinet node.
    w.folderTree()->setCurrentItem(folderNode(w, QStringLiteral("Privates")));
    // Selects a letter first, so that the buttons are enabled and the later check can show that
    // deleting the folder turns them off again.
    w.letterList()->setCurrentItem(w.letterList()->topLevelItem(0));
    QVERIFY(w.loadButton()->isEnabled());
    m_fake->clear();
    drop->trigger();
    QCOMPARE(m_fake->messageTexts(), QStringList{QStringLiteral("Aktenordner gelöscht!")});
    QVERIFY(!folderNode(w, QStringLiteral("Privates")));
    QVERIFY(!menuItem(w.listMenu(), QStringLiteral("Privates")));
    QVERIFY(!w.loadButton()->isEnabled());
    QVERIFY(!w.deleteButton()->isEnabled());
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT id FROM schubkasten WHERE gruppe=\"Privates\"")));
    QCOMPARE(m_db->Recordset.Rows(), 0);
    w.folderTree()->setCurrentItem(w.cabinetNode());
    // The letter outlives its folder: with no node of its own left it can still be reached through
    // the cabinet node, which lists the letters of every folder.
    QVERIFY(rowWithSubject(w.letterList(), QStringLiteral("Im Ordner")));

    // Moving it into an existing folder files it again.
    w.letterList()->setCurrentItem(rowWithSubject(w.letterList(), QStringLiteral("Im Ordner")));
    // After the move the list shows the target folder, so this letter, being the only one filed
    // there, is the whole list.
    menuItem(w.listMenu(), QStringLiteral("Versicherung"))->trigger();
    QCOMPARE(column(w.letterList(), 2), QStringList{QStringLiteral("Im Ordner")});
}

void TestArchive::moveLetter()
{
    const int id = insertLetter(
        *m_db, {QStringLiteral("Wandert"), QStringLiteral("Otto"), QString(), QStringLiteral("x")});
    // A second letter that must stay where it is; a move that took more than the chosen id would
    // show up in the list of the target folder.
    insertLetter(*m_db, {QStringLiteral("Bleibt"), QStringLiteral("Paul"), QString(), QStringLiteral("x")});
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;

    // Without a chosen letter nothing moves.
    menuItem(w.listMenu(), QStringLiteral("Versicherung"))->trigger();
    // Both letters are still in "Allgemein", so the menu entry did nothing without a selection.
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT id FROM dokumente WHERE schuber=\"Allgemein\"")));
    QCOMPARE(m_db->Recordset.Rows(), 2);
    // The heading item does nothing.
    menuItem(w.listMenu(), QStringLiteral("In den Ordner kopieren:"))->trigger();

    // The letter is chosen from the cabinet node, which makes it visible below whether a move
    // changes the selection in the tree.
    w.folderTree()->setCurrentItem(w.cabinetNode());
    w.letterList()->setCurrentItem(rowWithSubject(w.letterList(), QStringLiteral("Wandert")));
    // The selection is reported as the id in the database, not as a row number, so it can be
    // compared with what insertLetter returned.
    QCOMPARE(w.selectedLetter(), id);
    menuItem(w.listMenu(), QStringLiteral("Versicherung"))->trigger();
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT schuber FROM dokumente WHERE id=%1").arg(id)));
    QCOMPARE(m_db->Recordset.GetValue(0, QStringLiteral("schuber")), QStringLiteral("Versicherung"));
    // The tree stays on the cabinet node, the list shows the target folder.
    QCOMPARE(w.folderTree()->selectedItems(), QList<QTreeWidgetItem *>{w.cabinetNode()});
    QCOMPARE(column(w.letterList(), 2), QStringList{QStringLiteral("Wandert")});
    // -1 stands for no chosen letter. The list was filled anew with the target folder, and the
    // moved letter is not selected there.
    QCOMPARE(w.selectedLetter(), -1);
}

void TestArchive::folderFailuresAreReported()
{
    const int id = insertLetter(
        *m_db, {QStringLiteral("Brief"), QStringLiteral("Otto"), QString(), QStringLiteral("x")});
    const auto texts = [this] { return m_fake->messageTexts(); };
    // Expects exactly one message since the last clear, so m_fake must be cleared between steps.
    // Only the beginning is compared, which leaves room for further text behind it, such as the
    // database's own message.
    const auto onlyError = [&](const QString &start) {
        QCOMPARE(texts().size(), 1);
        QVERIFY2(texts().constFirst().startsWith(start), qPrintable(texts().constFirst()));
        QCOMPARE(m_fake->messages().constFirst().message.icon, MsgIcon::Error);
    };
    // Reads the folder from the database, not from the window. When the SELECT fails it returns a
    // text that matches no folder name, so the comparison fails visibly. It replaces m_db's
    // Recordset.
    const auto schuber = [this, id] {
        return m_db->DB_SELECT(QStringLiteral("SELECT schuber FROM dokumente WHERE id=%1").arg(id))
                   ? m_db->Recordset.GetValue(0, QStringLiteral("schuber"))
                   : QStringLiteral("SELECT failed");
    };

    // The folder SELECT fails right after a SELECT of letters: those rows are no folders.
    QVERIFY(m_db->DB_Command(QStringLiteral("ALTER TABLE schubkasten RENAME TO schubkasten_alt")));
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT * FROM dokumente")));
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    onlyError(QStringLiteral("Die Aktenordner konnten nicht gelesen werden!"));
    QCOMPARE(w.cabinetNode()->childCount(), 0);
    QCOMPARE(w.listMenu()->actions().size(), 2); // the heading and its separator

    // The folders can be read but not written.
    QVERIFY(m_db->DB_Command(QStringLiteral("CREATE VIEW schubkasten AS SELECT * FROM schubkasten_alt")));
    m_fake->clear();
    // The window was opened while the folders could not be read, so they have to be loaded again
    // before one can be selected.
    w.ReloadFolders();
    QVERIFY(texts().isEmpty());
    w.folderTree()->setCurrentItem(folderNode(w, QStringLiteral("Privates")));
    w.treeMenu()->actions().at(1)->trigger();
    onlyError(QStringLiteral("Der Aktenordner konnte nicht gelöscht werden!"));
    // After a failed deletion the node must stay, as the row behind it is still there.
    QVERIFY(folderNode(w, QStringLiteral("Privates")));
    m_fake->clear();
    m_fake->enqueue(QStringLiteral("Neu"));
    w.newFolderButton()->click();
    onlyError(QStringLiteral("Der Aktenordner konnte nicht angelegt werden!"));
    m_fake->clear();
    QVERIFY(!folderNode(w, QStringLiteral("Neu")));

    // Another workstation deleted the folder after the menu was filled: the letter stays.
    QVERIFY(m_db->DB_Command(QStringLiteral("DROP VIEW schubkasten")));
    QVERIFY(m_db->DB_Command(QStringLiteral("ALTER TABLE schubkasten_alt RENAME TO schubkasten")));
    // Deletes the row without telling the window: the menu still offers "Versicherung" when the
    // letter is moved below.
    QVERIFY(m_db->DB_Delete(QStringLiteral("DELETE FROM schubkasten WHERE gruppe=\"Versicherung\"")));
    w.folderTree()->setCurrentItem(w.cabinetNode());
    w.letterList()->setCurrentItem(rowWithSubject(w.letterList(), QStringLiteral("Brief")));
    menuItem(w.listMenu(), QStringLiteral("Versicherung"))->trigger();
    onlyError(QStringLiteral("Den Aktenordner \"Versicherung\" gibt es nicht mehr. Das Schreiben wurde nicht "
                             "verschoben."));
    QCOMPARE(schuber(), QStringLiteral("Allgemein"));
    // The failed move also refreshes the menu, so the missing folder cannot be chosen again.
    QVERIFY(!menuItem(w.listMenu(), QStringLiteral("Versicherung")));

    // The letters cannot be written.
    QVERIFY(m_db->DB_Command(QStringLiteral("ALTER TABLE dokumente RENAME TO dokumente_alt")));
    QVERIFY(m_db->DB_Command(QStringLiteral("CREATE VIEW dokumente AS SELECT * FROM dokumente_alt")));
    m_fake->clear();
    w.folderTree()->setCurrentItem(w.cabinetNode());
    w.letterList()->setCurrentItem(rowWithSubject(w.letterList(), QStringLiteral("Brief")));
    menuItem(w.listMenu(), QStringLiteral("Privates"))->trigger();
    onlyError(QStringLiteral("Das Schreiben konnte nicht verschoben werden!"));
    QCOMPARE(schuber(), QStringLiteral("Allgemein"));
}

void TestArchive::deleteLetter()
{
    const int gone =
        insertLetter(*m_db, {QStringLiteral("Weg"), QStringLiteral("Otto"), QString(), QStringLiteral("x"),
                             QStringLiteral("01.02.2026"), QStringLiteral("Privates")});
    insertLetter(*m_db, {QStringLiteral("Bleibt"), QStringLiteral("Paul"), QString(), QStringLiteral("x")});
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;

    // Without a chosen letter: no question.
    QTest::keyClick(w.letterList(), Qt::Key_Delete);
    // Looks at all recorded boxes, input dialogs included, not just at messages.
    QVERIFY(m_fake->records().isEmpty());

    w.folderTree()->setCurrentItem(folderNode(w, QStringLiteral("Privates")));
    w.letterList()->setCurrentItem(w.letterList()->topLevelItem(0));
    QCOMPARE(w.selectedLetter(), gone);
    // No is answered first, so the letter is still there and still selected for the second
    // attempt, which does not select it again.
    m_fake->enqueueButton(MsgButton::No);
    w.deleteButton()->click();
    const QList<FakeDialogs::Record> boxes = m_fake->messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().message.text, QStringLiteral("Soll das Schreiben wirklich gelöscht werden!?"));
    QCOMPARE(boxes.first().message.icon, MsgIcon::Warning);
    QCOMPARE(boxes.first().message.buttons, MsgButtons(MsgButton::Yes | MsgButton::No));
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT id FROM dokumente")));
    // Both letters are still stored after the answer No.
    QCOMPARE(m_db->Recordset.Rows(), 2);

    // The Delete key asks the same; Yes deletes and the list shows "Allgemein".
    m_fake->enqueueButton(MsgButton::Yes);
    QTest::keyClick(w.letterList(), Qt::Key_Delete);
    // Nothing was cleared in between, so the second question brings the total to two.
    QCOMPARE(m_fake->messages().size(), 2);
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT id FROM dokumente WHERE id=%1").arg(gone)));
    QCOMPARE(m_db->Recordset.Rows(), 0);
    // After the deletion the list shows "Allgemein", while the current node in the tree remains
    // "Privates", as the next check confirms. List and tree may therefore differ.
    QCOMPARE(column(w.letterList(), 2), QStringList{QStringLiteral("Bleibt")});
    QCOMPARE(w.folderTree()->currentItem()->text(0), QStringLiteral("Privates"));
    QVERIFY(!w.loadButton()->isEnabled());
    QVERIFY(!w.deleteButton()->isEnabled());
}

void TestArchive::search()
{
    QFETCH(QString, term);
    QFETCH(QStringList, found);
    // init runs before each data row too, so each search term works on a new file that holds just
    // these ten letters.
    for (const StoredLetter &l : SearchLetters)
        QVERIFY(insertLetter(*m_db, l) > 0);
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;

    m_fake->enqueue(term);
    w.searchButton()->click();
    const FakeDialogs::Record &box = m_fake->records().constLast();
    QCOMPARE(box.caption, QStringLiteral("Dokumentensuche"));
    QCOMPARE(box.text, QStringLiteral("Bitte Suchbegriff(e) eingeben!"));
    // Hits come in the order of the recipients, but the expected subjects are sorted as text;
    // sorting here leaves only the question of which letters were found.
    QStringList listed = column(w.letterList(), 2);
    listed.sort();
    QCOMPARE(listed, found);
    QString shownTerm = term;
    // The status line shows the term as it was searched for, with two apostrophes for each double
    // quote, and not as it was typed.
    shownTerm.replace(u'"', QStringLiteral("''"));
    QCOMPARE(w.statusText()->text(), QStringLiteral("Suchtext: ") + shownTerm +
                                         QStringLiteral(" · Treffer: ") + QString::number(found.size()));
    // What a screen reader reads of the panel.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.statusText())->text(QAccessible::Name),
             w.statusText()->text());
}

void TestArchive::cancelledSearchListsAll()
{
    for (const StoredLetter &l : SearchLetters.mid(0, 3))
        insertLetter(*m_db, l);
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    m_fake->enqueueCancel();
    m_form->searchButton()->click();
    QCOMPARE(m_form->letterList()->topLevelItemCount(), 3);
    // Cancelling counts as an empty term: the list shows all three letters, and two blanks remain
    // in the status text where the term would stand.
    QCOMPARE(m_form->statusText()->text(), QStringLiteral("Suchtext:  · Treffer: 3"));
}

// 5 letters doubled six times: 320 in the folder "Masse".
static void insertMany(TTivra &db)
{
    // QVERIFY in this free function returns from it alone, so callers check
    // QTest::currentTestFailed() afterwards.
    for (int i = 0; i < 5; ++i)
        QVERIFY(insertLetter(db, {QStringLiteral("Massenbrief"), QStringLiteral("Name %1").arg(i), QString(),
                                  QStringLiteral("x"), QStringLiteral("01.02.2026"),
                                  QStringLiteral("Masse")}) > 0);
    // Each round copies what is there: 5, 10, 20, 40, 80, 160, 320. The id is left out of the
    // column list, so each copy gets its own. In the end each of the five names has 64 letters.
    for (int i = 0; i < 6; ++i)
        QVERIFY(
            db.DB_Command(QStringLiteral("INSERT INTO dokumente (datum, warum, betreff, nachricht, e0, e1, "
                                         "schuber) SELECT datum, warum, betreff, nachricht, e0, e1, schuber "
                                         "FROM dokumente WHERE schuber=\"Masse\"")));
}

void TestArchive::rowLimitInLocalMode()
{
    insertMany(*m_db);
    if (QTest::currentTestFailed())
        return;
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    // Called directly because "Masse" exists only as a folder name in the letters; it has no row
    // in schubkasten and so no node to click.
    w.ShowFolder(QStringLiteral("Masse"));
    QCOMPARE(w.letterList()->topLevelItemCount(), 250);
    // The first 250 in list order: names 0 to 2 (64 each), then 58 of name 3.
    QCOMPARE(column(w.letterList(), 0).count(QStringLiteral("Name 3")), 250 - 3 * 64);
    QCOMPARE(column(w.letterList(), 0).count(QStringLiteral("Name 4")), 0);
    m_fake->enqueue(QStringLiteral("Massenbrief"));
    w.searchButton()->click();
    // In local mode the limit applies to a search as well: 320 letters match, 250 are listed. On
    // the server a search has no such limit.
    QCOMPARE(w.letterList()->topLevelItemCount(), 250);
}

void TestArchive::previewLineOrder()
{
    // a0, a2, a6, freitext, e2 and anlagen's neighbours are the point here: empty fields must not
    // leave lines of their own inside the sender and recipient blocks. The message is a bare
    // marker, so its place is easy to see.
    QVERIFY(m_db->DB_Command(QStringLiteral(
        "INSERT INTO dokumente (a0, a1, a2, a3, a4, a5, a6, freitext, e0, anredeempf, e1, e2, e3, e4, ort, "
        "datum, "
        "betreff, anrede, nachricht, gruss, unter, anlagen) VALUES (\"\", \"Hans Absender\", \"\", \"Weg "
        "1\", "
        "\"12345 Ort\", \"0123\", \"\", \"\", \"Firma\", \"Herrn\", \"Max Muster\", \"\", \"Str 2\", "
        "\"54321 Stadt\", \"Berlin\", \"01.02.2026\", \"Betreff\", \"Sehr geehrter Herr,\", \"MSG\", "
        "\"Gruß\", "
        "\"Hans\", \"Liste\")")));
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT * FROM dokumente")));
    // Works on the recordset alone, without a window, so the order of the lines can be checked
    // apart from fonts and layout.
    const QList<archive::PreviewLine> lines = archive::previewLines(m_db->Recordset);
    QStringList texts;
    // Marks the kind of a line in its text: angle brackets for the message, a leading ">" for the
    // date style. One list of strings then checks content, order and kind together.
    for (const archive::PreviewLine &l : lines)
        texts << (l.kind == archive::PreviewLine::Message ? QStringLiteral("<%1>").arg(l.text)
                  : l.dateStyle                           ? u'>' + l.text
                                                          : l.text);
    // Seven sender lines are padded to nine, so the recipient sits lower.
    const QStringList expected = {QStringLiteral("Hans Absender"),
                                  QStringLiteral("Weg 1"),
                                  QStringLiteral("12345 Ort"),
                                  QStringLiteral("Telefon 0123"),
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("Firma"),
                                  QStringLiteral("Herrn"),
                                  QStringLiteral("Max Muster"),
                                  QStringLiteral("Str 2"),
                                  QStringLiteral("54321 Stadt"),
                                  {},
                                  {},
                                  {},
                                  QStringLiteral(">Berlin, den 01.02.2026"),
                                  {},
                                  {},
                                  QStringLiteral("Betreff"),
                                  {},
                                  {},
                                  QStringLiteral("Sehr geehrter Herr,"),
                                  {},
                                  QStringLiteral("<MSG>"),
                                  {},
                                  QStringLiteral("Gruß"),
                                  {},
                                  {},
                                  QStringLiteral("Hans"),
                                  {},
                                  {},
                                  QStringLiteral("Anlagen:"),
                                  QStringLiteral("Liste")};
    QCOMPARE(texts, expected);

    // A full sender block (nine lines) is not padded; without enclosures the letter ends with the signer.
    QVERIFY(m_db->DB_Update(QStringLiteral("UPDATE dokumente SET a0=\"Firma A\", a2=\"Zusatz\", a6=\"0456\", "
                                           "freitext=\"web\", anlagen=\"\"")));
    QVERIFY(m_db->DB_SELECT(QStringLiteral("SELECT * FROM dokumente")));
    const QList<archive::PreviewLine> full = archive::previewLines(m_db->Recordset);
    // With all sender fields filled the texts take up indexes 0 to 7, from "Firma A" to "web", and
    // index 8 is the blank line that ends the block.
    QCOMPARE(full.at(6).text, QStringLiteral("Telefax 0456"));
    QCOMPARE(full.at(7).text, QStringLiteral("web"));
    QCOMPARE(full.at(8).text, QString());
    // The recipient begins at index 11 here as well as in the padded letter above, where four
    // texts and seven blank lines come before it.
    QCOMPARE(full.at(11).text, QStringLiteral("Firma"));
    // Without enclosures the heading "Anlagen:" and the blank lines before it must go too, or the
    // signer would not be the last line.
    QCOMPARE(full.constLast().text, QStringLiteral("Hans"));
}

void TestArchive::previewInWindow()
{
    // The message has an apostrophe, double quotes, an umlaut and a backslash, characters that
    // could suffer on the way through the stored form and the SQL literal. The extra pairs add a
    // place for the date line and enclosures with Windows line ends.
    const int id = insertLetter(*m_db,
                                {QStringLiteral("Betreff"), QStringLiteral("Max Muster"),
                                 QStringLiteral("Firma"), QStringLiteral("Peter's \"Ärger\" C:\\x")},
                                {{QStringLiteral("ort"), QStringLiteral("Berlin")},
                                 {QStringLiteral("anlagen"), QStringLiteral("Liste\r\nPlan\r\n")}});
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    w.letterList()->setCurrentItem(w.letterList()->topLevelItem(0));
    QCOMPARE(w.selectedLetter(), id);
    QVERIFY(w.loadButton()->isEnabled());
    QVERIFY(w.deleteButton()->isEnabled());
    QCOMPARE(w.statusText()->text(), QStringLiteral("Empfänger: Firma Max Muster"));

    const QTextDocument &doc = *w.preview()->document();
    // toPlainText puts one newline between blocks, so an index in this list is also the block
    // number that findBlockByNumber expects.
    const QStringList blocks = doc.toPlainText().split(u'\n');
    // The message comes back from its stored form.
    const qsizetype message = blocks.indexOf(QStringLiteral("Peter's \"Ärger\" C:\\x"));
    // Both a missing text (-1) and a message in the very first line (0) fail here; the address
    // lines have to come before it.
    QVERIFY(message > 0);
    // Each CR LF pair must make a single line break. The break after "Plan" leaves the empty
    // string at the end.
    QCOMPARE(blocks.mid(blocks.size() - 4), (QStringList{QStringLiteral("Anlagen:"), QStringLiteral("Liste"),
                                                         QStringLiteral("Plan"), QString()}));
    const QTextBlock dateLine =
        doc.findBlockByNumber(int(blocks.indexOf(QStringLiteral("Berlin, den 01.02.2026"))));
    QCOMPARE(dateLine.blockFormat().alignment(), Qt::AlignRight);
    // Only the date line is set to the right; testing the one flag accepts any other alignment for
    // the message.
    QCOMPARE(doc.findBlockByNumber(int(message)).blockFormat().alignment() & Qt::AlignRight, 0);
    // The letter font of the print preview at 8 points, message included.
    for (const QTextBlock &b : {dateLine, doc.findBlockByNumber(int(message))}) {
        // Looks at the first fragment of the block, since the font is a property of the characters
        // and not of the block.
        const QTextCharFormat f = b.begin().fragment().charFormat();
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
        QCOMPARE(f.fontPointSize(), 8.0);
    }
    QCOMPARE(w.preview()->pageCount(), 1);
    // Pages are counted from 0, so this is the first of the one page.
    QCOMPARE(w.preview()->currentPage(), 0);
    // Changing the folder keeps the buttons as they are.
    w.folderTree()->setCurrentItem(folderNode(w, QStringLiteral("Privates")));
    QVERIFY(w.loadButton()->isEnabled());
}

// A search leaves no row selected, so the letter shown before must go; the
// refilled list shows names without a leading blank in columns that fill it.
void TestArchive::searchEmptiesThePreviewAndListFitsItsWidth()
{
    // A recipient far wider than a column at the smaller window sizes, so the width checks below
    // run with text that does not fit.
    const QString longFirm = QStringLiteral("Schreinerei Becker GmbH & Co. KG, Werkstatt Nord");
    insertLetter(*m_db, {QStringLiteral("Angebot Fenster"), QStringLiteral("Klaus Wagner"), QString(),
                         QStringLiteral("Text")});
    insertLetter(*m_db, {QStringLiteral("Angebot Türen"), QStringLiteral("Eva Becker"), longFirm,
                         QStringLiteral("Text")});
    insertLetter(*m_db,
                 {QStringLiteral("Rechnung"), QStringLiteral("Otto"), QString(), QStringLiteral("Text")});
    openWindow(*m_db, archiveColumnList(DataMode::Local));
    ArchiveWindow &w = *m_form;
    TTivraListView *list = w.letterList();
    QVERIFY(column(list, 0).contains(QStringLiteral("Klaus Wagner")));
    QVERIFY(column(list, 0).contains(longFirm + QStringLiteral(" Eva Becker")));

    // Puts "Otto" into the preview. The search below does not find this letter, so any text left
    // over would belong to a letter that is no longer listed.
    list->setCurrentItem(rowWithSubject(list, QStringLiteral("Rechnung")));
    QVERIFY(w.preview()->document()->toPlainText().contains(QStringLiteral("Otto")));
    m_fake->enqueue(QStringLiteral("Angebot"));
    w.searchButton()->click();
    QCOMPARE(w.statusText()->text(), QStringLiteral("Suchtext: Angebot · Treffer: 2"));
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(w.preview()->document()->isEmpty());

    // Choosing a row and taking the choice back empties the preview too.
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(!w.preview()->document()->isEmpty());
    list->clearSelection();
    QVERIFY(w.preview()->document()->isEmpty());

    QHeaderView *header = list->header();
    // Goes from wide to narrow, so that shrinking is tested: the columns must give way with the
    // window instead of keeping their old widths.
    for (const int width : {1200, 900, 500}) {
        w.resize(width, 800);
        // The new size reaches the header through the event loop, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(columnsWidth(list), list->viewport()->width());
        for (int c = 0; c < header->count(); ++c)
            QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(QString::number(c)));
    }
}

void TestArchive::loadSavesFirst()
{
    const int id = insertLetter(
        *m_db, {QStringLiteral("Laden"), QStringLiteral("Otto"), QString(), QStringLiteral("x")});
    openWindow(*m_db, archiveColumnList(DataMode::Local));

    // Nothing chosen: only closes.
    m_form->loadButton()->setEnabled(true);
    m_form->loadButton()->click();
    QVERIFY(!m_form->isVisible());
    // With nothing chosen the open letter is not even saved.
    QCOMPARE(m_calls, QStringList{});

    // "Schreiben laden": save, then load, then close.
    m_form->open();
    m_form->letterList()->setCurrentItem(m_form->letterList()->topLevelItem(0));
    m_form->loadButton()->click();
    QCOMPARE(m_calls, (QStringList{QStringLiteral("save"), QStringLiteral("load %1").arg(id)}));
    QVERIFY(!m_form->isVisible());

    // Double click does the same.
    m_calls.clear();
    m_form->open();
    QTreeWidgetItem *row = m_form->letterList()->topLevelItem(0);
    m_form->letterList()->setCurrentItem(row);
    // Sends the list's signal directly instead of simulating the mouse, so the test does not
    // depend on where the row lies on screen.
    emit m_form->letterList()->itemDoubleClicked(row, 0);
    QCOMPARE(m_calls, (QStringList{QStringLiteral("save"), QStringLiteral("load %1").arg(id)}));
    QVERIFY(!m_form->isVisible());

    // A letter that could not be stored stays open: nothing is loaded over it.
    ArchiveEnvironment env = m_form->environment();
    env.saveOpenLetter = [this] {
        m_calls << QStringLiteral("save failed");
        return false;
    };
    m_form->setEnvironment(env);
    m_calls.clear();
    m_form->open();
    m_form->letterList()->setCurrentItem(m_form->letterList()->topLevelItem(0));
    m_form->loadButton()->click();
    // No "load" entry follows the failed save. The window closes all the same, as the next line
    // checks.
    QCOMPARE(m_calls, QStringList{QStringLiteral("save failed")});
    QVERIFY(!m_form->isVisible());
}

void TestArchive::prepareServer()
{
    // The server connection stays open for the whole run, so later tests and data rows return here
    // at once.
    if (m_server)
        return;
    REQUIRE_MYSQL(server);
    m_serverDb = QStringLiteral("notella_archive_%1").arg(QCoreApplication::applicationPid());
    // The client accepts --no-defaults only as the first argument. The password is joined to -p
    // without a blank; standing alone, -p would ask for one and the next word would be taken as
    // the database.
    m_serverArgs = {QStringLiteral("--no-defaults"),
                    QStringLiteral("-h"),
                    server.host,
                    QStringLiteral("-P"),
                    server.port,
                    QStringLiteral("-u"),
                    server.user,
                    QStringLiteral("-p") + server.password};
    // Runs without a database name, since the database does not exist yet. The DROP removes one
    // left behind by an earlier run with the same process id.
    QVERIFY(runMariaDb(QStringLiteral("DROP DATABASE IF EXISTS ") + m_serverDb +
                       QStringLiteral("; CREATE DATABASE ") + m_serverDb));
    // The tables come from the SQL script in the tools directory, run through the client, so the
    // tests work on what that script really creates.
    QFile script(QStringLiteral(NOTELLA_TEST_DATA "/../../tools/mysql-schema.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QVERIFY(runMariaDb(QString::fromUtf8(script.readAll()), m_serverDb));
    auto db = std::make_unique<TTivra>();
    QVERIFY(db->CreateDBConnection(db_MYSQL, server.server(), m_serverDb, server.user, server.password, false,
                                   false, QString(), false));
    for (const StoredLetter &l : SearchLetters)
        QVERIFY(insertLetter(*db, l) > 0);
    insertMany(*db);
    // Set last, when schema and letters are complete. If a step above fails, m_server stays null
    // and the next server test starts the preparation again.
    m_server = std::move(db);
}

// Runs statements through the mariadb client, as an administrator would.
bool TestArchive::runMariaDb(const QString &sql, const QString &database)
{
    QProcess mysql;
    QStringList args = m_serverArgs;
    // The client takes the database as a plain argument after the options.
    if (!database.isEmpty())
        args << database;
    mysql.start(QStringLiteral("mariadb"), args);
    if (!mysql.waitForStarted())
        return false;
    // The statements go in through standard input; closing that channel tells the client that no
    // more will come and lets it end.
    mysql.write(sql.toUtf8());
    mysql.closeWriteChannel();
    // Waits up to two minutes. A client that hangs or ends with an error code counts as failed,
    // and its error output goes to the test log.
    const bool ok = mysql.waitForFinished(120000) && mysql.exitCode() == 0;
    if (!ok)
        qWarning() << mysql.readAllStandardError();
    return ok;
}

// The rows of one statement as "id|column|..." lines, for comparing tables.
static QStringList rowsOf(const TDBRecordsets &rows)
{
    QStringList out;
    for (int r = 0; r < rows.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.Columns.size(); ++c)
            cells << rows.GetValue(r, c);
        // Values are joined without escaping. That is enough for comparing whole lines, and the
        // first part can be cut off again when it is an id.
        out << cells.join(u'|');
    }
    return out;
}

// How many statements starting with `start` the server is running; -1 when it cannot tell.
static int runningOnServer(TTivra &db, const QString &start)
{
    // arg replaces %1 and leaves the percent sign behind it as the wildcard: the pattern becomes
    // 'SELECT SLEEP(120)%'. The counting statement itself begins with SELECT COUNT and so does not
    // count itself.
    return db.DB_SELECT(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE INFO "
                                       "LIKE '%1%'")
                            .arg(start))
               ? db.Recordset.GetValue(0, QStringLiteral("n")).toInt()
               : -1;
}

static QStringList rowsOf(TTivra &db, const QString &select)
{
    // A failed statement becomes a line with the error text, so a comparison with real rows fails
    // and shows the reason. The call replaces db.Recordset.
    if (!db.DB_SELECT(select))
        return {QStringLiteral("failed: ") + db.DBConnection()->LastError.msg};
    return rowsOf(db.Recordset);
}

// The plain statement's hits, equal recipients by id as the list orders them.
static QStringList plainSearch(TTivra &db, const QString &columns, const QString &term)
{
    // The id is simply appended, which works because the statement from searchSelect ends with its
    // ORDER BY list.
    return rowsOf(db, archive::searchSelect(columns, term, db_MYSQL) + QStringLiteral(", id"));
}

// The list's key column: the ids in list order.
static QStringList listedIds(const ArchiveWindow &w)
{
    // The key stands one place behind the visible columns, hence columnCount() and not
    // columnCount() - 1.
    return column(w.letterList(), w.letterList()->columnCount());
}

void TestArchive::searchAndLimitOnServer()
{
    QFETCH(QString, term);
    QFETCH(QStringList, found);
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    openWindow(*m_server, archiveColumnList(DataMode::Server));
    ArchiveWindow &w = *m_form;
    // Opening the window already starts a load in the background. Waiting for it keeps its result
    // apart from that of the search.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
    m_fake->enqueue(term);
    w.searchButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
    QStringList listed = column(w.letterList(), 2);
    // The shared database also holds the 320 bulk letters, which an empty term lists too. Without
    // them the expected subjects are the same as in local mode.
    listed.removeAll(QStringLiteral("Massenbrief"));
    listed.sort();
    QCOMPARE(listed, found);
    QVERIFY(m_fake->messages().isEmpty());
    // 10 + 320 = 330 rows, more than the 250 that one folder page holds.
    if (term.isEmpty()) // a search has no row limit
        QCOMPARE(w.letterList()->topLevelItemCount(), int(SearchLetters.size()) + 320);
}

// A folder on the server is read a page at a time in the background; scrolling
// to the end reads the next page, and the pages together are the whole folder
// in list order without a letter twice, from the list table as from the letters.
void TestArchive::serverFolderInPages()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    // The id settles the order among equal recipients. It matters here: each name has 64 letters,
    // so the page border after 250 falls within "Name 3", at positions 192 to 255, and without a
    // fixed order a letter could come twice or be left out.
    const QString order = QStringLiteral(" WHERE schuber='Masse'") +
                          GermanOrder::orderBy({QStringLiteral("e0"), QStringLiteral("e1")}, db_MYSQL) +
                          QStringLiteral(", id");
    QStringList expected = rowsOf(*m_server, QStringLiteral("SELECT id FROM dokumente") + order);
    QCOMPARE(expected.size(), 320);
    // With sort keys, from the list table without them (an older server), from the letters.
    for (const char *without : {"", "Update_v05", "Update_v04"}) {
        // The renamings add up: the first round hides nothing, the second hides Update_v05, the
        // third Update_v04 as well. The program looks at whether these marker tables exist to
        // choose how it reads a folder.
        if (*without)
            QVERIFY(m_server->DB_Command(
                QStringLiteral("RENAME TABLE %1 TO %1_weg").arg(QLatin1String(without))));
        openWindow(*m_server, archiveColumnList(DataMode::Server));
        ArchiveWindow &w = *m_form;
        QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
        w.ShowFolder(QStringLiteral("Masse"));
        // No events have been handled since the call, so the background load must still be
        // running; this also shows that ShowFolder did not wait for the server.
        QVERIFY(w.isLoading());
        QVERIFY(w.cancelLoadButton()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
        QCOMPARE(w.letterList()->topLevelItemCount(), 250);
        QCOMPARE(listedIds(w), expected.mid(0, 250));
        QScrollBar *bar = w.letterList()->verticalScrollBar();
        // Moving the bar to its end is what asks for the next page, here the remaining 70 letters.
        bar->setValue(bar->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(w.letterList()->topLevelItemCount(), 320, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
        // Comparing the ids of both pages with the single statement shows up doubled, missing and
        // misplaced letters alike.
        QCOMPARE(listedIds(w), expected);
        // Names without a firm are shown without the joining blank.
        QCOMPARE(w.letterList()->topLevelItem(0)->text(0), QStringLiteral("Name 0"));
        QVERIFY(!w.cancelLoadButton()->isVisible());
        QVERIFY(m_fake->messages().isEmpty());
    }
    // Puts both markers back, since the later server tests use the same database.
    for (const char *table : {"Update_v04", "Update_v05"})
        QVERIFY(m_server->DB_Command(QStringLiteral("RENAME TABLE %1_weg TO %1").arg(QLatin1String(table))));
}

// The narrow list table follows every write to the letters, whoever writes,
// and the upgrade step builds it for a server that has none.
void TestArchive::serverListTableKeptInStep()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    const QString columns = QStringLiteral("SELECT id, schuber, e0, e1, datum, betreff FROM ");
    // Three comparisons with the letters: the copied columns in dokumente_liste, the checksum of
    // the search text in dokumente_suche, and the folder column with the sort key. A folder name
    // of more than 500 characters is expected as NULL there. The key is compared in hexadecimal
    // because it is binary.
    const auto same = [&] {
        return rowsOf(db, columns + QStringLiteral("dokumente ORDER BY id")) ==
                   rowsOf(db, columns + QStringLiteral("dokumente_liste ORDER BY id")) &&
               rowsOf(db, QStringLiteral("SELECT id, SHA2(%1, 256) FROM dokumente ORDER BY id")
                              .arg(archive::serverSearchText(QString()))) ==
                   rowsOf(db, QStringLiteral("SELECT id, pruefsumme FROM dokumente_suche ORDER BY id")) &&
               rowsOf(db, QStringLiteral("SELECT id, IF(CHAR_LENGTH(schuber) <= 500, schuber, NULL), HEX(%1) "
                                         "FROM dokumente ORDER BY id")
                              .arg(archive::serverSortKey(QStringLiteral("e0")))) ==
                   rowsOf(db, QStringLiteral("SELECT id, ordner, HEX(sk) FROM dokumente_liste ORDER BY id"));
    };
    const int id =
        insertLetter(db, {QStringLiteral("Neu"), QStringLiteral("Neumann"), QStringLiteral("Firma"),
                          QStringLiteral("x"), QStringLiteral("03.03.2026"), QStringLiteral("Privates")});
    QVERIFY(id > 0);
    QVERIFY(same());
    QVERIFY(db.DB_Command(archive::moveLetterStatement(id, QStringLiteral("Bewerbungen"), db_MYSQL)));
    // Changes the id along with the name, so the rows in the side tables must move to the new id
    // and not stay behind under the old one.
    QVERIFY(db.DB_Command(
        QStringLiteral("UPDATE dokumente SET e1='Neumeier', id=%1 WHERE id=%2").arg(id + 1000).arg(id)));
    QVERIFY(same());
    // The letter has had its new id since the statement before, so the deletion has to use that
    // one.
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id=%1").arg(id + 1000)));
    QVERIFY(same());
    // A changed recipient gets its new key, a letter without recipient the empty one.
    const int id2 =
        insertLetter(db, {QStringLiteral("Neu"), QStringLiteral("Ohne"), QStringLiteral("Firma"),
                          QStringLiteral("x"), QStringLiteral("03.03.2026"), QStringLiteral("Privates")});
    QVERIFY(id2 > 0);
    QVERIFY(db.DB_Command(QStringLiteral("UPDATE dokumente SET e0=NULL WHERE id=%1").arg(id2)));
    QVERIFY(same());

    // A server with the list table of before gets its sort keys at the next start, also
    // when only the guard is missing.
    QVERIFY(
        db.DB_Command(QStringLiteral("ALTER TABLE dokumente_liste DROP INDEX dokumente_liste_ordner, DROP "
                                     "INDEX dokumente_liste_sk, DROP COLUMN ordner, DROP COLUMN sk")));
    // The marker has to go together with the columns; as long as it exists the upgrade step takes
    // the work as done.
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v05")));
    // Changed while the key columns are missing, so the upgrade must work out the key from the
    // letter as it is now.
    QVERIFY(db.DB_Command(QStringLiteral("UPDATE dokumente SET e0='Zeta' WHERE id=%1").arg(id2)));
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverSortKeyMarker()));
    QVERIFY(same());
    // Now the columns exist and only the marker is gone, as after a step that was interrupted
    // shortly before its end. The upgrade must cope with columns that are already there.
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v05")));
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverSortKeyMarker()));
    QVERIFY(same());

    // A server without the table gets it at the next start, once.
    // What the upgrade step makes, taken away again as on a server of before.
    const auto dropListTable = [&db] {
        for (const char *sql :
             {"DROP TRIGGER dokumente_liste_neu", "DROP TRIGGER dokumente_liste_nachher",
              "DROP TRIGGER dokumente_liste_weg", "DROP TABLE dokumente_liste, dokumente_suche",
              "DROP TABLE Update_v04", "DROP TABLE IF EXISTS Update_v05", "DROP TABLE IF EXISTS Update_v06",
              "DROP TABLE IF EXISTS Update_v07, dokumente_suche_scheiben"})
            if (!db.DB_Command(QString::fromLatin1(sql)))
                return false;
        // Reached when each statement went through. The triggers are dropped before the tables
        // they write to, because a trigger without its table would make every write to the letters
        // fail. Markers that may be absent are dropped with IF EXISTS.
        return true;
    };
    QVERIFY(dropListTable());
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverListMarker()));
    QVERIFY(db.ISTable(archive::serverSortKeyMarker()));
    QVERIFY(same());
    // A second run on a complete server must change nothing; the letter inserted next shows that
    // the triggers still work.
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(insertLetter(db, {QStringLiteral("Noch einer"), QStringLiteral("Nord"), QString(),
                              QStringLiteral("x")}) > 0);
    QVERIFY(same());

    // Without the right to create triggers nothing is left behind, and the archive reads the letters.
    REQUIRE_MYSQL(server);
    // An account with the rights to create and alter tables but not to create triggers, so the
    // upgrade gets part of the way and then has to undo its work.
    const QString user = QStringLiteral("ohne_trigger");
    QVERIFY(runMariaDb(
        QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'; CREATE USER '%1'@'127.0.0.1' "
                       "IDENTIFIED BY 'kennwort'; GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, "
                       "INDEX, ALTER ON %2.* TO '%1'@'127.0.0.1';")
            .arg(user, m_serverDb)));
    // Done over the full connection, before the limited one runs the upgrade on a server without
    // the list table.
    QVERIFY(dropListTable());
    TTivra limited;
    QVERIFY(limited.CreateDBConnection(db_MYSQL, server.server(), m_serverDb, user,
                                       QStringLiteral("kennwort"), true, false, QString(), false));
    UpgradeSchema(limited, updateV03Statement(DataMode::Server));
    QVERIFY(m_fake->messages().isEmpty()); // no database message at start
    // The checks use the full connection, so a missing right of the limited account cannot be
    // mistaken for a missing table.
    QVERIFY(!db.ISTable(archive::serverListMarker()));
    QVERIFY(!db.ISTable(QStringLiteral("dokumente_liste")));
    QVERIFY(!db.ISTable(QStringLiteral("dokumente_suche")));
    QVERIFY(!db.ISTable(archive::serverSortKeyMarker()));
    openWindow(limited, archiveColumnList(DataMode::Server));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isLoading(), 60000);
    // "Allgemein" holds the ten search letters and "Noch einer" from above. The letter with the
    // changed recipient is filed under "Privates".
    QCOMPARE(m_form->letterList()->topLevelItemCount(), int(SearchLetters.size()) + 1);
    // The window points to the limited connection, so it must be gone before that connection is
    // closed.
    m_form.reset();
    limited.FreeDBConnection();
    runMariaDb(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
    // Back to the complete schema for the other cases.
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverListMarker()));
    QVERIFY(db.ISTable(archive::serverSortKeyMarker()));

    // Without the right to alter the list table it keeps its columns, and its folders list as before.
    QVERIFY(
        db.DB_Command(QStringLiteral("ALTER TABLE dokumente_liste DROP INDEX dokumente_liste_ordner, DROP "
                                     "INDEX dokumente_liste_sk, DROP COLUMN ordner, DROP COLUMN sk")));
    // Without its marker the sort key step is due again at the next upgrade, this time for an
    // account that may not do it.
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v05")));
    QVERIFY(runMariaDb(
        QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'; CREATE USER '%1'@'127.0.0.1' "
                       "IDENTIFIED BY 'kennwort'; GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP "
                       "ON %2.* TO '%1'@'127.0.0.1';")
            .arg(user, m_serverDb)));
    QVERIFY(limited.CreateDBConnection(db_MYSQL, server.server(), m_serverDb, user,
                                       QStringLiteral("kennwort"), true, false, QString(), false));
    // This account has neither ALTER nor INDEX. The step must fail quietly and leave the list
    // table in use with its old columns.
    UpgradeSchema(limited, updateV03Statement(DataMode::Server));
    QVERIFY(m_fake->messages().isEmpty());
    QVERIFY(!db.ISTable(archive::serverSortKeyMarker()));
    // Six columns are id, schuber, e0, e1, datum and betreff; a seventh would mean that the step
    // had stopped halfway.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                       "DATABASE() AND TABLE_NAME = 'dokumente_liste'")),
             QStringList{QStringLiteral("6")});
    openWindow(limited, archiveColumnList(DataMode::Server));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isLoading(), 60000);
    // The expected ids come from the letters themselves, so a list table without sort keys must
    // still give the same order.
    QCOMPARE(listedIds(*m_form),
             rowsOf(db, QStringLiteral("SELECT id FROM dokumente WHERE schuber='Allgemein'") +
                            GermanOrder::orderBy({QStringLiteral("e0"), QStringLiteral("e1")}, db_MYSQL) +
                            QStringLiteral(", id")));
    m_form.reset();
    limited.FreeDBConnection();
    runMariaDb(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
    // The full account completes the schema again for the tests that follow.
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverSortKeyMarker()));
    QVERIFY(same());
}

// Recipients of the folder "Sortierung", one letter for each in turn.
void TestArchive::serverPagesBySortKey_data()
{
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("keyed"); // read by sort key rather than by today's statement
    // With one recipient for all letters, e1 and the id alone decide the order across every page
    // border.
    QTest::newRow("ein Empfänger für alle") << QStringList{QStringLiteral("Müller")} << 600 << true;
    // Of the 700 letters 525 belong to the folder, 175 for each recipient. The page borders at 250
    // and 500 then fall within the second and the third group.
    QTest::newRow("Gruppen über Seitengrenzen")
        << QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Gamma")} << 700
        << true;
    // Names that differ only in umlaut, ß or case, where some count as equal and some do not. The
    // sort key must make the same distinctions as the ordering of the plain statement.
    QTest::newRow("Umlaute, ß und Groß-/Kleinschreibung")
        << QStringList{QStringLiteral("Müller"),  QStringLiteral("Muller"),  QStringLiteral("MÜLLER"),
                       QStringLiteral("Mueller"), QStringLiteral("müller"),  QStringLiteral("Straße"),
                       QStringLiteral("Strasse"), QStringLiteral("STRASSE"), QStringLiteral("Strase"),
                       QStringLiteral("Äpfel"),   QStringLiteral("Apfel"),   QStringLiteral("apfel")}
        << 700 << true;
    // A null string stands for NULL.
    QTest::newRow("leer, NULL, Tab und Leerzeichen") << QStringList{QString(),
                                                                    QStringLiteral(""),
                                                                    QStringLiteral("\t"),
                                                                    QStringLiteral(" "),
                                                                    QStringLiteral("ab"),
                                                                    QStringLiteral("ab "),
                                                                    QStringLiteral("ab\t"),
                                                                    QStringLiteral("ab\t\t"),
                                                                    QStringLiteral(" ab"),
                                                                    QStringLiteral("a"),
                                                                    QStringLiteral("b") + QChar(1)}
                                                     << 700 << true;
    // This text has 45 characters, so the first five recipients are the same that far, apart from
    // case. "Musterfrau" departs from "Mustermann" at the 32nd character of the whole.
    const QString firm = QStringLiteral("Rechtsanwaltskanzlei Dr. Mustermann & Partner");
    QTest::newRow("erst nach 32 Zeichen verschieden")
        << QStringList{firm + QStringLiteral(" B"),
                       firm + QStringLiteral(" a"),
                       firm,
                       firm + QStringLiteral(" A"),
                       firm.toUpper(),
                       QStringLiteral("Rechtsanwaltskanzlei Dr. Musterfrau")}
        << 700 << true;
    // A letter whose folder name is too long for the folder column, but the same
    // folder (trailing blanks do not count): the folder is read as before.
    QTest::newRow("Ordnername länger als die Ordnerspalte")
        << QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")} << 600 << false;
}

// Every page read by sort key holds exactly the letters of today's statement at
// that offset, in its order, for the folder and for all letters.
void TestArchive::serverPagesBySortKey()
{
    QFETCH(QStringList, recipients);
    QFETCH(int, letters);
    QFETCH(bool, keyed);
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    const QString folder = QStringLiteral("Sortierung");
    // Removes rows left by an earlier data row that failed. The pattern covers all spellings used
    // below, "Sortierungen" included.
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE schuber LIKE 'Sortierung%'")));
    // The folder in three spellings the server's collation takes as one, and a folder next to it.
    const QStringList spellings = {folder, QStringLiteral("SORTIERUNG"), QStringLiteral("Sortierung "),
                                   QStringLiteral("Sortierungen")};
    QStringList rows;
    for (int i = 0; i < letters; ++i) {
        const QString &e0 = recipients[i % recipients.size()];
        QString schuber = spellings[i % spellings.size()];
        // One letter gets 600 blanks behind its folder name. Its index is 300, which is plain
        // "Sortierung" in the rotation anyway, so the number of letters in the folder does not
        // change.
        if (!keyed && i == letters / 2)
            schuber = folder + QString(600, u' ');
        // The second field runs through E 0, E 2, E 4, E 1, E 3, so the order by name differs from
        // the order of insertion. A null string becomes NULL and an empty one ''. The arg call
        // with three values replaces them in one go, so a percent sign in a value is left alone.
        rows << QStringLiteral("(%1, %2, %3, 'Betreff')")
                    .arg(e0.isNull() ? QStringLiteral("NULL") : SqlQuote::literal(e0, db_MYSQL),
                         SqlQuote::literal(QStringLiteral("E %1").arg(i * 7 % 5), db_MYSQL),
                         SqlQuote::literal(schuber, db_MYSQL));
    }
    QVERIFY(db.DB_Command(QStringLiteral("INSERT INTO dokumente (e0, e1, schuber, betreff) VALUES ") +
                          rows.join(u',')));
    const QString columns = QStringLiteral("id, e0, e1");
    // An empty optional stands for all letters, without a folder condition.
    for (const std::optional<QString> &which : {std::optional<QString>(folder), std::optional<QString>()}) {
        const QStringList all =
            rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_liste") +
                           (which ? QStringLiteral(" WHERE schuber='Sortierung'") : QString()));
        const int count = all.value(0).toInt();
        // Three of four spellings count as the folder: 525 of 700 letters or 450 of 600. Without a
        // folder condition the count is higher, so this is a lower bound.
        QVERIFY(count >= letters * 3 / 4);
        // The offsets lie around the page size of 250, at the last letters, exactly at the end and
        // beyond it. The last two must give empty pages with both statements.
        for (const int offset : {0, 1, 249, 250, 251, 500, count - 250, count - 1, count, count + 250}) {
            const QString today = archive::serverPageSelect(columns, which, offset, true);
            const QString select = archive::serverSortedPageSelect(db, columns, which, offset);
            // Makes sure that the page is really read by sort key; otherwise the row comparison
            // could succeed with the plain statement on both sides. The long folder name only
            // rules out the key when a folder is asked for, hence the "or" for all letters.
            if (offset < count)
                QCOMPARE(select.contains(QStringLiteral("sk ")), keyed || !which);
            QCOMPARE(rowsOf(db, select), rowsOf(db, today));
        }
    }
    // The database is shared, so the folder must not show up in the counts of later tests.
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE schuber LIKE 'Sortierung%'")));
}

// A running listing is stopped on the server, not only forgotten; a server
// that cannot be reached is reported in German.
void TestArchive::serverQueryCancelAndFailure()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    // The statement would run for 120 seconds, twice as long as the waits below. If it is gone
    // within 60 seconds, cancelling has stopped it and not its natural end.
    archive::ServerQuery query(db.DBConnectionOpt(), QStringLiteral("SELECT SLEEP(120) AS schlaf"));
    bool finished = false;
    connect(&query, &archive::ServerQuery::finished, this, [&finished] { finished = true; });
    // Watches over the connection of the test while the query sleeps on one of its own, opened
    // from the same options.
    const auto sleeping = [&db] { return runningOnServer(db, QStringLiteral("SELECT SLEEP(120)")) > 0; };
    query.start();
    QTRY_VERIFY_WITH_TIMEOUT(sleeping(), 60000);
    query.cancel();
    // The query counts as stopped at once, while the server may need a moment longer; that is why
    // the next check waits.
    QVERIFY(!query.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!sleeping(), 60000);
    // Delivers signals that are still queued, so a late finished() would be noticed before the
    // check.
    QCoreApplication::processEvents();
    QVERIFY(!finished);

    TTivraConnectionOpt gone = db.DBConnectionOpt();
    gone.DataSource = QStringLiteral("127.0.0.1:1");
    // The window is opened with the working server and allowed to finish, so the one message
    // counted later belongs to the failed load.
    openWindow(db, archiveColumnList(DataMode::Server));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isLoading(), 60000);
    m_fake->clear();
    TTivra unreachable;
    // Only the options are set and no connection is opened here; the failure must come from the
    // query, which connects with them itself.
    unreachable.SetDBConnectionOpt(gone);
    m_form->setEnvironment([&] {
        ArchiveEnvironment env = m_form->environment();
        env.tivra = &unreachable;
        return env;
    }());
    m_form->ShowFolder(QStringLiteral("Allgemein"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isLoading(), 60000);
    QCOMPARE(m_fake->messages().size(), 1);
    QVERIFY(m_fake->messages().first().message.text.startsWith(
        QStringLiteral("Die Schreiben konnten nicht vom Datenbankserver gelesen werden!")));
    // The letters listed before must not stay on screen under a folder that could not be read.
    QCOMPARE(m_form->letterList()->topLevelItemCount(), 0);
}

// The search through the list table's signatures finds what the plain
// statement finds, in its order (equal recipients by id): with every signature filled, with a letter
// changed since (no signature until the next filling) and after refilling.
void TestArchive::serverSignatureSearch()
{
    QFETCH(QString, term);
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    // The filling takes a flag by which it can be interrupted. Here it stays false, so the filling
    // runs to its end.
    const std::atomic<bool> stop{false};
    // A negative result means failure, otherwise it is the number of signatures written. Zero is
    // valid: the database is shared, so later rows may find everything signed already.
    QVERIFY(archive::fillSearchSignatures(db, stop, 7) >= 0);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_suche WHERE signatur IS NULL")),
             QStringList{QStringLiteral("0")});
    const QString columns = archiveColumnList(DataMode::Server);
    // Lowers the term on the server rather than with Qt, so that the signature is made from the
    // same bytes the server's own LOWER gives, in UTF-8.
    const auto lowered = [&](const QString &t) {
        db.DB_SELECT(QStringLiteral("SELECT LOWER(CONVERT(%1 USING utf8mb4)) AS klein")
                         .arg(SqlQuote::literal(t, db_MYSQL)));
        return db.Recordset.GetValue(0, QStringLiteral("klein")).toUtf8();
    };
    // Compares whole lines in order, not just the set of hits, and prints the term with both
    // results when they differ.
    const auto same = [&](const QString &t) {
        const QStringList plain = plainSearch(db, columns, t);
        const QStringList signed_ = rowsOf(db, archive::serverSignatureSearchSelect(columns, t, lowered(t)));
        if (plain != signed_)
            qWarning() << t << plain << signed_;
        return plain == signed_;
    };
    QVERIFY(same(term));

    // A letter changed afterwards has no signature until the next filling and is found all the same.
    const int id = insertLetter(
        db, {QStringLiteral("Nachtrag"), QStringLiteral("Nolte"), QString(), QStringLiteral("alt")});
    QVERIFY(id > 0);
    // At least the new letter had no signature.
    QVERIFY(archive::fillSearchSignatures(db, stop) >= 1);
    // Moving it to another folder keeps its signature; changing its text does not.
    QVERIFY(db.DB_Command(archive::moveLetterStatement(id, QStringLiteral("Privates"), db_MYSQL)));
    // "0" means that a signature is present: moving a letter does not touch the text that is
    // searched.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT signatur IS NULL FROM dokumente_suche WHERE id=%1").arg(id)),
             QStringList{QStringLiteral("0")});
    // The subject now contains the term, so this letter must be among the hits while it has no
    // signature to be found by.
    QVERIFY(db.DB_Command(QStringLiteral("UPDATE dokumente SET betreff=%1 WHERE id=%2")
                              .arg(SqlQuote::literal(QStringLiteral("Nachtrag ") + term, db_MYSQL))
                              .arg(id)));
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT signatur IS NULL FROM dokumente_suche WHERE id=%1").arg(id)),
             QStringList{QStringLiteral("1")});
    QVERIFY(same(term));
    // The changed letter gets its signature here; the comparison after it shows that the hit is
    // also found through that signature.
    QVERIFY(archive::fillSearchSignatures(db, stop) >= 1);
    QVERIFY(same(term));
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id=%1").arg(id)));

    // The signatures really narrow the search: a word of one letter only leaves few candidates.
    const QByteArray word = lowered(QStringLiteral("Vermieter"));
    QStringList bits;
    // The signature of a longer text has at least the bits of the words in it, so a letter that
    // lacks one of this word's bits cannot contain the word.
    const QByteArray sig = archive::searchSignature(word);
    // Each byte that is not 0 becomes one condition. A value of 5 at index 2 gives
    // ASCII(SUBSTRING(signatur, 3, 1)) & 5 = 5: SQL counts positions from 1 and binds & more
    // tightly than =. The cast to quint8 keeps bytes of 128 and more from turning negative.
    for (int i = 0; i < archive::SignatureBytes; ++i)
        if (sig[i])
            bits << QStringLiteral("ASCII(SUBSTRING(signatur, %1, 1)) & %2 = %2")
                        .arg(i + 1)
                        .arg(quint8(sig[i]));
    const QStringList candidates = rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_suche WHERE ") +
                                                  bits.join(QStringLiteral(" AND ")));
    // Different words may share bits, so a few wrong candidates are allowed; the search has to
    // read those letters to rule them out.
    QVERIFY2(candidates.first().toInt() < 10, qPrintable(candidates.first()));
}

// Filling the search signatures, at each opening of the archive, finds the
// letters without one through an index rather than reading every signature;
// a server of before gets the index at the next start.
void TestArchive::serverSignatureFillingReadsOnlyTheUnsigned()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    const std::atomic<bool> stop{false};
    QVERIFY(archive::fillSearchSignatures(db, stop) >= 0);
    const int letters = rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_suche")).value(0).toInt();
    // Enough letters to tell a read through the index from a read of the whole table.
    QVERIFY(letters >= 300);
    // The rows the server read one after another, through a table or an index,
    // while a new letter got its signature; -1 when that failed.
    const auto scanned = [&] {
        // Sums two counters the server keeps for each connection. They only say something about
        // the filling because it runs on this same connection. A row reads "name|value", and
        // section 1 is the value.
        const auto readSoFar = [&] {
            qint64 sum = 0;
            for (const QString &row :
                 rowsOf(db, QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_next', "
                                           "'Handler_read_rnd_next')")))
                sum += row.section(u'|', 1).toLongLong();
            return sum;
        };
        const int id = insertLetter(
            db, {QStringLiteral("Nachzügler"), QStringLiteral("Nord"), QString(), QStringLiteral("x")});
        // Taken after the insertion, so the reads caused by storing the letter are not counted.
        const qint64 before = readSoFar();
        const int filled = archive::fillSearchSignatures(db, stop);
        const qint64 read = readSoFar() - before;
        // Takes the extra letter out again, so each measurement starts with the same number of
        // letters.
        if (id <= 0 || !db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id=%1").arg(id)))
            return qint64(-1);
        // Exactly one signature must have been written; any other number would make the reads
        // incomparable.
        return filled == 1 ? read : qint64(-1);
    };
    const qint64 withIndex = scanned();
    // With 330 letters the limit is 33 rows, far above what one unsigned letter needs and far
    // below a full read.
    QVERIFY2(withIndex >= 0 && withIndex < letters / 10, qPrintable(QString::number(withIndex)));

    QVERIFY(db.DB_Command(QStringLiteral("ALTER TABLE dokumente_suche DROP INDEX dokumente_suche_offen")));
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v06")));
    const qint64 without = scanned();
    // The counter-check: without the index every row is read, which proves that the measurement
    // can tell the two cases apart.
    QVERIFY2(without >= letters, qPrintable(QString::number(without)));
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(serverSignatureIndexMarker()));
    const qint64 again = scanned();
    QVERIFY2(again >= 0 && again < letters / 10, qPrintable(QString::number(again)));
    // Only the guard missing: the step completes it.
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v06")));
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(serverSignatureIndexMarker()));
}

// A search read in id ranges over several connections and merged lists what
// the single statement lists, in its order, however the recipients compare.
// The search in `parts` ranges of one id each (or batches of one candidate),
// run in a query as the window runs it: its rows, or its failure as the one
// row. first: the rows it showed before, when it shows firstPage hits first.
static QStringList searchInRanges(const TTivraConnectionOpt &connection, const QString &columns,
                                  const QString &term, bool signatures, int parts, int firstPage = 0,
                                  QStringList *first = nullptr)
{
    // Stays empty until the query reports its end, which tells "no answer yet" from an answer
    // without hits.
    std::optional<QStringList> found;
    // The query calls this function on a connection of its own, away from the test's thread, so
    // the lambda copies the column list, the term and the settings instead of referring to them.
    archive::ServerQuery query(
        connection, archive::ServerRead([=](TTivra &on, archive::ServerConnections &more, TDBRecordsets &rows,
                                            QString &error) {
            return archive::serverSearch(on, more, columns, term, signatures, rows, error,
                                         {.parts = parts, .lettersPerPart = 1, .firstPage = firstPage});
        }));
    QObject::connect(&query, &archive::ServerQuery::finished,
                     [&found](bool ok, const TDBRecordsets &rows, const QString &error) {
                         found = ok ? rowsOf(rows) : QStringList{QStringLiteral("failed: ") + error};
                     });
    // First rows are acceptable only when the caller passed a place for them and only before the
    // final result; otherwise the test fails here.
    QObject::connect(&query, &archive::ServerQuery::firstRows, [first, &found](const TDBRecordsets &rows) {
        if (!first || found)
            QFAIL("first rows after the last or unasked for");
        else
            *first = rowsOf(rows);
    });
    // Both signals are connected before the start, so a quick answer cannot be missed.
    query.start();
    // Waiting this way keeps the event loop running, which the signals from the query need in
    // order to arrive.
    if (!QTest::qWaitFor([&found] { return found.has_value(); }, 60000))
        return {QStringLiteral("no answer within a minute")};
    return *found;
}

void TestArchive::serverSearchInRanges()
{
    QFETCH(QStringList, recipients);
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE betreff LIKE 'Bereich%'")));
    // The new ids begin above the highest one in use, so they cannot collide with letters of the
    // shared database.
    const int top = rowsOf(db, QStringLiteral("SELECT MAX(id) FROM dokumente")).value(0).toInt();
    // Spread far over the ids, so that every range holds some; one in three without the word.
    QStringList rows;
    // The ids are 40 apart and so spread over about 12,000 numbers. Two of three letters contain
    // the word, which makes 200 hits. Each seventh has no e1, so NULL takes part in the order as
    // well.
    for (int i = 0; i < 300; ++i) {
        const QString &e0 = recipients[i % recipients.size()];
        rows << QStringLiteral("(%1, %2, %3, %4)")
                    .arg(top + 1 + i * 40)
                    .arg(e0.isNull() ? QStringLiteral("NULL") : SqlQuote::literal(e0, db_MYSQL))
                    .arg(i % 7 ? SqlQuote::literal(QStringLiteral("Firma %1").arg(i % 3), db_MYSQL)
                               : QStringLiteral("NULL"))
                    .arg(SqlQuote::literal(
                        i % 3 ? QStringLiteral("Bereich Quersumme") : QStringLiteral("Bereich"), db_MYSQL));
    }
    QVERIFY(db.DB_Command(QStringLiteral("INSERT INTO dokumente (id, e0, e1, betreff) VALUES ") +
                          rows.join(u',')));
    const std::atomic<bool> stop{false};
    QVERIFY(archive::fillSearchSignatures(db, stop) >= 0);
    const QString columns = archiveColumnList(DataMode::Server);
    const QString term = QStringLiteral("QUERSUMME");
    // Once narrowed by signatures and once without them, where an empty search word is passed to
    // the statement. Both ways must list the same.
    for (const bool signatures : {true, false}) {
        const QStringList single =
            rowsOf(db, archive::serverSignatureSearchSelect(
                           columns, term, signatures ? QByteArray("quersumme") : QByteArray()));
        QCOMPARE(single.size(), 200);
        // 64 ranges are merged into one list here, and it has to match the single statement line
        // by line.
        QCOMPARE(searchInRanges(db.DBConnectionOpt(), columns, term, signatures, 64), single);
    }
    // The first hits shown while the rest is read begin the list, however the
    // recipients share their sort keys: in rounds of 7, 14 … candidates for a first page of 7.
    const QStringList single = rowsOf(db, archive::serverSignatureSearchSelect(columns, term, "quersumme"));
    for (const int firstPage : {1, 7, 40}) {
        QStringList first;
        // The complete result must be the same whether or not a first page was shown on the way.
        QCOMPARE(searchInRanges(db.DBConnectionOpt(), columns, term, true, 4, firstPage, &first), single);
        // The first rows may be more than asked for, since a round can bring several hits at once,
        // but not fewer.
        QVERIFY2(first.size() >= firstPage, qPrintable(QString::number(first.size())));
        // Whatever was shown early must be exactly the beginning of the final list, as the window
        // adds the rest below and does not sort again.
        QCOMPARE(first, single.mid(0, first.size()));
    }

    // A server that allows no further connection gets every range on the one.
    const QString user = QStringLiteral("eine_verbindung");
    QVERIFY(runMariaDb(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'; CREATE USER '%1'@'127.0.0.1' "
                                      "IDENTIFIED BY 'kennwort' WITH MAX_USER_CONNECTIONS 1; GRANT SELECT ON "
                                      "%2.* TO '%1'@'127.0.0.1';")
                           .arg(user, m_serverDb)));
    // No connection of the user's own beforehand: the server counts a closed
    // one a little after the client has gone, and the query's could be refused.
    TTivraConnectionOpt limited = db.DBConnectionOpt();
    limited.UserName = user;
    limited.Passwort = QStringLiteral("kennwort");
    QCOMPARE(searchInRanges(limited, columns, term, true, 8), single);
    runMariaDb(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
    QVERIFY(db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE betreff LIKE 'Bereich%'")));
}

// Cancelling a query that reads over several connections stops the statement
// on each of them.
void TestArchive::serverSearchCancelStopsEveryConnection()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    // The read function takes the place of a real search: one statement on the query's own
    // connection and one on a further connection opened through ServerConnections, which is how
    // cancel() learns of it. The 121 seconds keep these statements apart from the 120 of the other
    // cancel test.
    archive::ServerQuery query(
        db.DBConnectionOpt(),
        archive::ServerRead([](TTivra &on, archive::ServerConnections &more, TDBRecordsets &, QString &) {
            // A running statement blocks its thread, so a second thread is needed to have both on
            // the server at the same time.
            std::thread second([&more] {
                TTivra other;
                if (more.open(other)) {
                    other.DB_SELECT(QStringLiteral("SELECT SLEEP(121) AS schlaf"));
                    other.FreeDBConnection();
                }
            });
            on.DB_SELECT(QStringLiteral("SELECT SLEEP(121) AS schlaf"));
            // The thread uses `more` by reference and must have ended before this function
            // returns; destroying a thread that was not joined would also end the program.
            second.join();
            return !more.cancelled();
        }));
    bool finished = false;
    connect(&query, &archive::ServerQuery::finished, this, [&finished] { finished = true; });
    // Returns the number itself. A failed count is -1, so it cannot pass for the 0 that is
    // expected after cancelling.
    const auto sleeping = [&db] { return runningOnServer(db, QStringLiteral("SELECT SLEEP(121)")); };
    query.start();
    QTRY_COMPARE_WITH_TIMEOUT(sleeping(), 2, 60000);
    // Fetched before cancelling. The QPointer becomes null when the thread object is deleted, so
    // the check below can ask about it without touching freed memory.
    const QPointer<QThread> thread = query.thread();
    query.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(sleeping(), 0, 60000);
    // Both outcomes are right: the thread has ended, or it has ended and is already deleted.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull() || thread->isFinished(), 60000);
    QCoreApplication::processEvents();
    QVERIFY(!finished);
}

// How many letters were saved since their block was sliced.
static QStringList markedLetters(TTivra &db)
{
    return rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_suche WHERE ungeschnitten = 1"));
}

// Signs and slices every letter; true when no letter is left marked.
static bool signAndSlice(TTivra &db)
{
    const std::atomic<bool> stop{false};
    // The order counts: slices are cut from the signatures, so these must be filled first. Each
    // step returns a negative number on failure, and evaluation stops there.
    return archive::fillSearchSignatures(db, stop) >= 0 && archive::sliceSearchSignatures(db, stop) >= 0 &&
           markedLetters(db) == QStringList{QStringLiteral("0")};
}

// The search through the signatures' slices finds what the plain statement
// finds, in its order: with every block sliced, with letters saved since
// (marked, and read through their own signatures) and after slicing again.
void TestArchive::serverSliceSearch()
{
    QFETCH(QString, term);
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    const QString columns = archiveColumnList(DataMode::Server);
    // Both searches are lambdas that run anew at each call, so each comparison below sees the
    // letters as they are at that point.
    const auto plain = [&] { return plainSearch(db, columns, term); };
    const auto sliced = [&] { return searchInRanges(db.DBConnectionOpt(), columns, term, true, 4); };
    QVERIFY(signAndSlice(db));
    QCOMPARE(sliced(), plain());

    // The slices narrow the search: a word of one letter leaves few candidates, that letter among them.
    const std::optional<std::vector<qint64>> few = archive::sliceCandidates(db, "vermieter", 1000);
    // An absent result would mean that the slices could not be used, which is a failure here since
    // every letter has just been sliced.
    QVERIFY(few && !few->empty() && few->size() < 10);
    const QStringList landlord = rowsOf(db, QStringLiteral("SELECT id FROM dokumente WHERE betreff LIKE "
                                                           "'%Vermieter'"));
    QCOMPARE(landlord.size(), 1);
    // The right letter must be among the candidates, and only once; a doubled candidate could
    // appear twice in the hits.
    QVERIFY(std::count(few->cbegin(), few->cend(), landlord.first().toLongLong()) == 1);

    // A new letter in a block of its own and one whose text now holds the term.
    const QString holding = QStringLiteral("Nachtrag ") + term;
    // The id is chosen rather than given by the server: twenty times the block size and 7 more
    // puts the letter in a later block than a small set of ascending ids reaches.
    const int added = archive::SliceLetters * 20 + 7;
    const auto removeAdded = [&] {
        return db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id=%1").arg(added));
    };
    // Removes a letter with this id that an interrupted earlier row may have left.
    QVERIFY(removeAdded());
    QVERIFY(db.DB_Command(QStringLiteral("INSERT INTO dokumente (id, e0, betreff) VALUES (%1, 'Nolte', %2)")
                              .arg(added)
                              .arg(SqlQuote::literal(holding, db_MYSQL))));
    // The oldest letter lies in a block that is already sliced, so changing it tests the other
    // case: old slices that no longer fit the text.
    const QString changed = rowsOf(db, QStringLiteral("SELECT MIN(id) FROM dokumente")).value(0);
    const QString before =
        rowsOf(db, QStringLiteral("SELECT betreff FROM dokumente WHERE id=%1").arg(changed)).value(0);
    const auto setSubject = [&](const QString &subject) {
        return db.DB_Command(QStringLiteral("UPDATE dokumente SET betreff=%1 WHERE id=%2")
                                 .arg(SqlQuote::literal(subject, db_MYSQL), changed));
    };
    QVERIFY(setSubject(holding));
    // Whatever fails below, the letters stay as the other tests expect them.
    auto restore = qScopeGuard([&] {
        setSubject(before);
        removeAdded();
    });
    // Exactly the inserted and the changed letter are marked; the rest keep their slices.
    QCOMPARE(markedLetters(db), QStringList{QStringLiteral("2")});
    // Neither letter is covered by current slices yet, so both can only be found because marked
    // letters are read separately.
    QCOMPARE(sliced(), plain());
    QVERIFY(signAndSlice(db));
    QCOMPARE(sliced(), plain());
    // Taken out again: the old slices still have the term's bits, the letters are read and left out.
    QVERIFY(setSubject(before));
    QVERIFY(removeAdded());
    // The letters are back as they were, so the guard is switched off. Left active it would write
    // them once more at the end and mark them again after the slicing.
    restore.dismiss();
    QCOMPARE(sliced(), plain());
    QVERIFY(signAndSlice(db));
    QCOMPARE(sliced(), plain());
}

// A server of before gets the slices at the next start and is searched as
// before until then; with only the guard missing the step completes it.
void TestArchive::serverSlicesAddedAtStart()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    const QString columns = archiveColumnList(DataMode::Server);
    const QString term = QStringLiteral("MÜLLER");
    // Taken before the slices are removed, as the measure for each stage below.
    const QStringList plain = plainSearch(db, columns, term);
    // Only the letter "Rechnung", through its recipient; a single known hit keeps the comparisons
    // from passing on empty lists.
    QCOMPARE(plain.size(), 1);
    QVERIFY(
        db.DB_Command(QStringLiteral("ALTER TABLE dokumente_suche DROP INDEX dokumente_suche_ungeschnitten, "
                                     "DROP COLUMN ungeschnitten, DROP COLUMN geschnitten")));
    // Drops the slice table together with the marker, so the server looks like one that has not
    // had this step.
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE dokumente_suche_scheiben, Update_v07")));
    QCOMPARE(searchInRanges(db.DBConnectionOpt(), columns, term, true, 4), plain);
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverSliceMarker()));
    // After the upgrade no letter counts as sliced yet: the step adds the columns, and cutting the
    // slices is left to a later filling.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM dokumente_suche WHERE ungeschnitten = 0")),
             QStringList{QStringLiteral("0")});
    // The tables exist but hold no slices, so the search must still find the letter by reading the
    // marked ones.
    QCOMPARE(searchInRanges(db.DBConnectionOpt(), columns, term, true, 4), plain);
    QVERIFY(signAndSlice(db));
    QCOMPARE(searchInRanges(db.DBConnectionOpt(), columns, term, true, 4), plain);
    QVERIFY(db.DB_Command(QStringLiteral("DROP TABLE Update_v07")));
    UpgradeSchema(db, updateV03Statement(DataMode::Server));
    QVERIFY(db.ISTable(archive::serverSliceMarker()));
}

// A search with many hits shows the first page of them while it reads the
// rest, and the rest goes below those lines: the list is the plain search's.
void TestArchive::serverSearchShowsFirstHitsFirst()
{
    prepareServer();
    if (QTest::currentTestFailed())
        return;
    TTivra &db = *m_server;
    // Remembers the highest id, so that the guard can later remove exactly the letters added above
    // it.
    const int top = rowsOf(db, QStringLiteral("SELECT MAX(id) FROM dokumente")).value(0).toInt();
    // Spread, so that the candidates stay few among the ids; recipients shared by many.
    QVERIFY(db.DB_Command(QStringLiteral("INSERT INTO dokumente (id, e0, e1, betreff) SELECT %1 + seq * 30, "
                                         "ELT(1 + seq MOD 4, 'Zeller', 'Abt', 'abt', NULL), "
                                         "IF(seq MOD 3, 'Kasse', NULL), 'Quittung' FROM seq_1_to_1200")
                              .arg(top)));
    // Set up right after the insertion, so the 1200 letters are removed even when a check below
    // fails and leaves the function early.
    auto remove =
        qScopeGuard([&] { db.DB_Command(QStringLiteral("DELETE FROM dokumente WHERE id > %1").arg(top)); });
    QVERIFY(signAndSlice(db));
    const QString columns = archiveColumnList(DataMode::Server);
    QStringList expected;
    // The id is the first column of the list, so the part before the first bar is enough for
    // comparing with listedIds.
    for (const QString &row : plainSearch(db, columns, QStringLiteral("Quittung")))
        expected << row.section(u'|', 0, 0);
    // Four recipient values with 300 letters each, one of them NULL and two that differ only in
    // case, so many rows are equal by e0 and the first page ends within such a group.
    QCOMPARE(expected.size(), 1200);

    openWindow(db, columns);
    ArchiveWindow &w = *m_form;
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
    // Whole loads are made without signals; only the rest added below the first lines reports.
    QSignalSpy added(w.letterList(), &TTivraListView::OnListLoadComplete);
    m_fake->enqueue(QStringLiteral("quittung"));
    w.searchButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 60000);
    // The first page and the rest added below it must together give the order of the plain search,
    // with no letter missing or twice at the seam.
    QCOMPARE(listedIds(w), expected);
    // One signal means that the rest arrived as a single addition below lines already shown. None
    // would mean that the list was filled in one go and the early page never appeared.
    QCOMPARE(added.size(), 1);
    // The final count covers all hits and not just those of the first page.
    QCOMPARE(w.statusText()->text(), QStringLiteral("Suchtext: quittung · Treffer: 1200"));
    QVERIFY(m_fake->messages().isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is defined
// in this .cpp, so its moc output has to be included here at the end.
QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
