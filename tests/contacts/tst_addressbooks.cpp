// The sender and recipient address books on a real data file (and on the
// MariaDB server): save rules, quotes, refilling and re-selection, deleting,
// the hand-over fields, signatures and the hand-over into the main window.

#include "addresseditdialog.h"
#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "mainwindow.h"
#include "recipientbook.h"
#include "schema.h"
#include "senderbook.h"
#include "session.h"
#include "signature.h"
#include "testenv.h"
#include "tivra.h"
#include "tivralistview.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace notella;

namespace
{

struct Sender {
    QString firma, name, zusatz, strasse, ort, fon, fax, freitext, bank, sonstiges;
};

// Runs `inside` once the next modal dialog is running, so a test can type into it.
void whileModal(std::function<void()> inside)
{
    // A timer of zero fires as soon as an event loop runs, and that is the loop of the modal
    // dialog. So whileModal() has to be called before the click that opens the dialog, and inside
    // has to close it, or the click does not return. The lambdas capture locals by reference, so
    // the dialog must open before the calling test ends.
    QTimer::singleShot(0, std::move(inside));
}

// Returns the texts in display order, so comparing the result with a list checks the sorting as
// well as the contents. Column 0 holds the database key, 1 the firm, 2 the name and 5 the place.
QStringList rowsOf(const TTivraListView *list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Finds the first row whose text matches exactly and returns null if there is none. The tests pass
// the result straight to setCurrentItem(), where null means that no row is current.
QTreeWidgetItem *rowWith(TTivraListView *list, int column, const QString &text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(column) == text)
            return list->topLevelItem(i);
    return nullptr;
}

// Gives "text|tooltip" for the buttons from left to right. findChildren() follows the object tree
// and not the position, hence the sort by x. That needs a window which has been shown and laid
// out, and buttons that share one parent, as x() is relative to the parent. Tool buttons whose
// names do not start with "btn" are left out.
QStringList buttonTexts(QWidget &window)
{
    QStringList out;
    QList<QToolButton *> buttons = window.findChildren<QToolButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    for (QToolButton *b : buttons)
        if (b->objectName().startsWith(u"btn"))
            out << b->text() + u'|' + b->toolTip();
    return out;
}

} // namespace

// Tests both address books with their edit dialogs on one shared database connection. An edit
// dialog has two roles: it edits an entry, and its fields serve as the hand-over place from which
// the main window takes the chosen address. Most tests fill the table by plain SQL, act on a
// window and read the table back, so the windows are not checked against themselves. init() builds
// a fresh data file for each test; onTheServer() replaces it with the server connection.
class TestAddressBooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<TTivra> m_tivra;
    // The books keep raw pointers to these dialogs, and both keep one to m_tivra. The members are
    // declared in that order, so destruction in reverse order takes the books first.
    std::unique_ptr<AddressEditDialog> m_editAbs;
    std::unique_ptr<AddressEditDialog> m_editEmp;
    std::unique_ptr<SenderBook> m_senders;
    std::unique_ptr<RecipientBook> m_recipients;

    // Ends with a slash because file names are appended directly, as in storeSignature().
    QString programFolder() const { return m_dir->path() + u'/'; }

    // Builds dialogs and books anew on the current m_tivra. It has to run again whenever m_tivra
    // is replaced, since the windows keep the raw pointer they were given here.
    void wire()
    {
        AddressBookEnvironment env;
        env.tivra = m_tivra.get();
        env.programFolder = programFolder();
        // Fixed key states make the status bar independent of the real keyboard. The single false
        // is Caps Lock: listWindowsLookAndColumns() expects that label to be disabled and the one
        // for Num Lock enabled.
        env.lockKeys = [] { return std::optional<LockKeyStates>(LockKeyStates{true, false, true}); };
        m_editAbs = std::make_unique<AddressEditDialog>(AddressEditDialog::Sender);
        m_editEmp = std::make_unique<AddressEditDialog>(AddressEditDialog::Recipient);
        m_senders = std::make_unique<SenderBook>();
        m_recipients = std::make_unique<RecipientBook>();
        m_editAbs->setDatabase(m_tivra.get());
        m_editEmp->setDatabase(m_tivra.get());
        m_senders->setEnvironment(env);
        m_senders->setEditDialog(m_editAbs.get());
        m_recipients->setEnvironment(env);
        m_recipients->setEditDialog(m_editEmp.get());
    }

    // The same data file the program uses: SQLCipher, keyed, the current schema.
    void openDataFile()
    {
        m_tivra = std::make_unique<TTivra>();
        const QString file = m_dir->filePath(QStringLiteral("data.zvd"));
        QVERIFY(m_tivra->CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true,
                                            QStringLiteral("kiwo"), false));
        // A failed statement leaves only this helper, and init() goes on to wire(). The test
        // function is still not run, because QtTest skips it once a check in init() has failed.
        for (const QString &sql : currentSchemaStatements())
            QVERIFY2(m_tivra->DB_Command(sql), qPrintable(sql));
    }

    // The server with the two address tables of tools/mysql-schema.sql, empty.
    bool openServer(const testenv::MySqlServer &server)
    {
        // This drops the connection to the data file on which the windows from init() were built.
        // The caller has to call wire() before touching a window again.
        m_tivra = std::make_unique<TTivra>();
        m_tivra->SetDBType(db_MYSQL);
        m_tivra->SetDBDataSource(server.server());
        m_tivra->SetDBInitialDB(server.database);
        m_tivra->SetDBUsername(server.user);
        m_tivra->SetDBPassword(server.password);
        m_tivra->SetDBCanShowMSG(true);
        if (!m_tivra->CreateDBConnection())
            return false;
        QFile schema(QStringLiteral(NOTELLA_TEST_DATA "/../../tools/mysql-schema.sql"));
        if (!schema.open(QIODevice::ReadOnly))
            return false;
        // Splitting at every semicolon works only while the schema file has none inside a comment
        // or a text value of the statements used here.
        const QStringList statements = QString::fromUtf8(schema.readAll()).split(u';');
        for (const QString &table : {QStringLiteral("absender"), QStringLiteral("empfaenger")}) {
            // The server keeps its tables between runs, unlike the temporary data file. Dropping
            // them first gives empty tables with the current columns.
            if (!m_tivra->DB_Command(QStringLiteral("DROP TABLE IF EXISTS ") + table))
                return false;
            for (QString sql : statements) {
                // Leading comment lines belong to the statement text that follows them.
                QStringList lines = sql.split(u'\n');
                lines.removeIf([](const QString &l) { return l.trimmed().startsWith(u"--"); });
                sql = lines.join(u'\n').trimmed();
                // The blank after the name stops a longer table name with the same beginning from
                // matching. The schema file therefore has to write "CREATE TABLE absender " in
                // just this form, without quotes around the name.
                if (sql.startsWith(QStringLiteral("CREATE TABLE ") + table + u' ') &&
                    !m_tivra->DB_Command(sql))
                    return false;
            }
        }
        return true;
    }

    // Reads a whole result as text, one list per row, with the columns as the recordset lists
    // them. A failed SELECT gives an empty list, just like an empty table, so the tests compare
    // with expected rows. It overwrites the shared Recordset.
    QList<QStringList> table(const QString &select)
    {
        QList<QStringList> rows;
        if (!m_tivra->DB_SELECT(select))
            return rows;
        for (int r = 0; r < m_tivra->Recordset.Rows(); ++r) {
            QStringList row;
            for (const QString &c : m_tivra->Recordset.Columns)
                row << m_tivra->Recordset.GetValue(r, c);
            rows << row;
        }
        return rows;
    }

    int count(const QString &tableName)
    {
        // GetValue() looks a column up by name, so the count needs the alias n. The result
        // replaces whatever the Recordset held before.
        m_tivra->DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM ") + tableName);
        return m_tivra->Recordset.GetValue(0, QStringLiteral("n")).toInt();
    }

    // Writes past the edit dialog, so nothing is converted: the values go into the SQL text as
    // they are and must not contain a double quote. The bank text is given in the stored form,
    // with \r\n after each line including the last, as save() writes it.
    void insertSender(const QString &firma, const QString &name, const QString &ort)
    {
        QVERIFY(m_tivra->DB_Command(
            QStringLiteral("INSERT INTO absender (firma, name, zusatz, strasse, ort, fon, fax, "
                           "freitext, bank, sonstiges) VALUES (\"%1\", \"%2\", \"\", \"\", "
                           "\"%3\", \"\", \"\", \"\", \"Bank A\r\nIBAN\r\n\", \"\")")
                .arg(firma, name, ort)));
    }
    // Zusatz, street, place and both numbers are fixed; the fax "02" is what the take-over test
    // looks for later. As with insertSender(), the arguments go into the statement unchanged, and
    // on the server a backslash has to be passed doubled.
    void insertRecipient(const QString &firma, const QString &anrede, const QString &name)
    {
        QVERIFY(m_tivra->DB_Command(
            QStringLiteral("INSERT INTO empfaenger (firma, anrede, name, zusatz, strasse, ort, "
                           "fon, fax) VALUES (\"%1\", \"%2\", \"%3\", \"Zusatz\", "
                           "\"Weg 1\", \"12345 Ort\", \"01\", \"02\")")
                .arg(firma, anrede, name)));
    }
    // The key is returned as text because the list shows it as text in column 0. The first row
    // with that name is taken, so names have to be unique within a test.
    QString idOf(const QString &tableName, const QString &name)
    {
        m_tivra->DB_SELECT(QStringLiteral("SELECT id FROM ") + tableName + QStringLiteral(" WHERE name=\"") +
                           name + u'"');
        return m_tivra->Recordset.GetValue(0, QStringLiteral("id"));
    }

private slots:
    void init()
    {
        // The clock is fixed before the windows are built, as their status bar shows the date that
        // listWindowsLookAndColumns() compares with 05.03.2024.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<FakeDialogs>();
        openDataFile();
        wire();
    }
    void cleanup()
    {
        // Taken down against the direction of the pointers: books, edit dialogs, connection. The
        // temporary folder goes after the connection, so that the data file is closed before its
        // folder is deleted.
        m_senders.reset();
        m_recipients.reset();
        m_editAbs.reset();
        m_editEmp.reset();
        m_tivra.reset();
        m_dialogs.reset();
        m_dir.reset();
        Clock::setFixed({});
    }

    // ---- The windows as the user sees them ----------------------------------

    void listWindowsLookAndColumns()
    {
        const QStringList hints = {
            QStringLiteral("Öffnet den Dialog zum Anlegen eines neuen Eintrages."),
            QStringLiteral("Öffnet den Dialog zum Ändern eines bestehenden Eintrags."),
            QStringLiteral("Löscht den in der Liste ausgewählten Eintrag aus der Datenbank."),
            QStringLiteral("Übernimmt den ausgewählten Eintrag in das aktuelle Schreiben."),
            QStringLiteral("Schließt diese Verwaltung und kehrt zum Hauptfenster zurück.")};
        // The window has to be shown before buttonTexts() is called, because the button positions
        // by which it sorts come from the layout.
        m_senders->show();
        QCOMPARE(m_senders->windowTitle(), QStringLiteral("Kontaktverwaltung - Absender"));
        QCOMPARE(m_senders->header()->text(), QStringLiteral("Absenderverwaltung"));
        QCOMPARE(
            buttonTexts(*m_senders),
            (QStringList{u"Neuer Eintrag|"_qs + hints[0],
                         u"Unterschrift hinterlegen|Öffnet den Dialog zum Hinterlegen einer Unterschrift für "
                         u"die Faxvorlage."_qs,
                         u"Eintrag bearbeiten|"_qs + hints[1], u"Eintrag löschen|"_qs + hints[2],
                         u"Übernehmen|"_qs + hints[3], u"Schließen|"_qs + hints[4]}));
        QStringList menu;
        // Separators have no text, so they are written as "-" to compare their place in the menu
        // too.
        for (QAction *a : m_senders->contextMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{u"diesen Eintrag bearbeiten"_qs, u"-"_qs, u"diesen Eintrag löschen"_qs}));

        m_recipients->show();
        QCOMPARE(m_recipients->windowTitle(), QStringLiteral("Kontaktverwaltung - Empfänger"));
        QCOMPARE(m_recipients->header()->text(), QStringLiteral("Empfängerverwaltung"));
        QCOMPARE(
            buttonTexts(*m_recipients),
            (QStringList{u"Neuer Eintrag|"_qs + hints[0], u"Eintrag bearbeiten|"_qs + hints[1],
                         u"Eintrag löschen|"_qs + hints[2],
                         u"Kontakte importieren|Öffnet den Dialog zum Importieren von Kontaktadressen aus "
                         u"verschiedenen Quellmedien."_qs,
                         u"Übernehmen|"_qs + hints[3], u"Schließen|"_qs + hints[4]}));
        menu.clear();
        for (QAction *a : m_recipients->contextMenu()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{u"diesen Eintrag bearbeiten"_qs, u"-"_qs, u"diesen Eintrag löschen"_qs,
                                    u"Alle Einträge löschen"_qs}));

        // An empty table gives an empty list with the eight columns.
        for (TTivraListView *list : {m_senders->list(), m_recipients->list()}) {
            QCOMPARE(list->topLevelItemCount(), 0);
            QStringList captions;
            for (int c = 0; c < list->columnCount(); ++c)
                captions << list->headerItem()->text(c);
            QCOMPARE(captions, (QStringList{u"Eintrag"_qs, u"Firmenname"_qs, u"Name"_qs, u"Zusatz"_qs,
                                            u"Straße"_qs, u"Ort"_qs, u"Telefon"_qs, u"Telefax"_qs}));
        }
        // The status bar: lock keys and the date.
        QCOMPARE(m_senders->dateLabel()->text(), QStringLiteral("05.03.2024"));
        auto *caps = m_senders->findChild<QLabel *>(QStringLiteral("sbCaps"));
        // A lock key that is off shows as a disabled label, so the label's text stays readable in
        // both states.
        QVERIFY(caps && !caps->isEnabled());
        QVERIFY(m_senders->findChild<QLabel *>(QStringLiteral("sbNum"))->isEnabled());

        // Escape closes the list window.
        QTest::keyClick(m_recipients.get(), Qt::Key_Escape);
        QVERIFY(!m_recipients->isVisible());
        QVERIFY(m_dialogs->records().isEmpty());
    }

    // The columns fill the list at any width: no name cut off beside an empty
    // strip, and no column narrower than its header.
    void listColumnsFillTheWindow()
    {
        // A long firm name makes column 1 compete for width with the others. Giving both books the
        // same row lets one loop test both.
        const QString firm = QStringLiteral("Schreinerei Becker GmbH & Co. KG");
        insertSender(firm, QStringLiteral("Eva Becker"), QStringLiteral("12345 Holzhausen"));
        insertRecipient(firm, QStringLiteral("Frau"), QStringLiteral("Eva Becker"));
        for (notella::AddressBookWindow *book :
             {static_cast<notella::AddressBookWindow *>(m_senders.get()),
              static_cast<notella::AddressBookWindow *>(m_recipients.get())}) {
            book->show();
            QVERIFY(QTest::qWaitForWindowExposed(book));
            TTivraListView *list = book->list();
            QHeaderView *header = list->header();
            // Adds up the sections as they are now. Equal to the viewport width means neither an
            // empty strip on the right nor columns running out of view.
            const auto columnsWidth = [header] {
                int sum = 0;
                for (int c = 0; c < header->count(); ++c)
                    sum += header->sectionSize(c);
                return sum;
            };
            for (const int width : {1400, 1000, 700}) {
                book->resize(width, 500);
                // The columns follow the new size through events, so the comparison is repeated
                // until it fits or times out.
                QTRY_COMPARE(columnsWidth(), list->viewport()->width());
                for (int c = 0; c < header->count(); ++c)
                    QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                             qPrintable(QString::number(c)));
                // Only the widest window is expected to have room for the whole firm name. The
                // cast is needed because QTreeView makes sizeHintForColumn() protected, while it
                // is public in QAbstractItemView.
                if (width == 1400)
                    QVERIFY(list->columnWidth(1) >= static_cast<QAbstractItemView *>(list)->sizeHintForColumn(
                                                        1)); // the firm shown whole
            }
            book->hide();
        }
    }

    void listOrderAndRefillOnShow()
    {
        // Inserted out of order on purpose. Recipients sort by firm and then by name: the empty
        // firm first, then Alpha AG, then the two Beta rows with Anna before Zacharias.
        insertRecipient(QStringLiteral("Beta GmbH"), QStringLiteral("Herr"),
                        QStringLiteral("Zacharias Zorn"));
        insertRecipient(QStringLiteral("Beta GmbH"), QStringLiteral("Frau"), QStringLiteral("Anna Amsel"));
        insertRecipient(QString(), QStringLiteral("Frau"), QStringLiteral("Xenia Privat"));
        insertRecipient(QStringLiteral("Alpha AG"), QString(), QStringLiteral("Bert Bach"));
        m_recipients->show();
        QCOMPARE(rowsOf(m_recipients->list(), 2),
                 (QStringList{u"Xenia Privat"_qs, u"Bert Bach"_qs, u"Anna Amsel"_qs, u"Zacharias Zorn"_qs}));
        QCOMPARE(m_recipients->list()->topLevelItem(0)->text(0),
                 idOf(QStringLiteral("empfaenger"), u"Xenia Privat"_qs));
        m_recipients->hide();

        // Senders sort by name alone. Berta of "Zett" stands before Carl of "Aah", which would be
        // the other way round if the firm counted.
        insertSender(QStringLiteral("Zett"), QStringLiteral("Berta"), QStringLiteral("1 A"));
        insertSender(QStringLiteral("Aah"), QStringLiteral("Carl"), QStringLiteral("2 B"));
        m_senders->show();
        QCOMPARE(rowsOf(m_senders->list(), 2), (QStringList{u"Berta"_qs, u"Carl"_qs}));
        m_senders->hide();
        // Rows written elsewhere appear at the next showing.
        insertSender(QString(), QStringLiteral("Anton"), QStringLiteral("3 C"));
        m_senders->show();
        QCOMPARE(rowsOf(m_senders->list(), 2), (QStringList{u"Anton"_qs, u"Berta"_qs, u"Carl"_qs}));
        // Refilling leaves no row selected, and selectedKey() answers -1 for that. takeOver()
        // relies on this value to empty the fields.
        QCOMPARE(m_senders->selectedKey(), -1);
    }

    // ---- Saving ---------------------------------------------------------------

    void saveRules_data()
    {
        // A new sender needs both name and place, a new recipient only one of the two. saveRules()
        // fills in the firm in every row, so the two "neither" rows also show that a firm alone is
        // not enough.
        QTest::addColumn<bool>("recipient");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ort");
        QTest::addColumn<bool>("stored");
        QTest::newRow("sender: both") << false << u"Eva"_qs << u"1 Ort"_qs << true;
        QTest::newRow("sender: name only") << false << u"Eva"_qs << QString() << false;
        QTest::newRow("sender: ort only") << false << QString() << u"1 Ort"_qs << false;
        QTest::newRow("sender: neither") << false << QString() << QString() << false;
        QTest::newRow("recipient: both") << true << u"Eva"_qs << u"1 Ort"_qs << true;
        QTest::newRow("recipient: name only") << true << u"Eva"_qs << QString() << true;
        QTest::newRow("recipient: ort only") << true << QString() << u"1 Ort"_qs << true;
        QTest::newRow("recipient: neither") << true << QString() << QString() << false;
    }
    void saveRules()
    {
        QFETCH(bool, recipient);
        QFETCH(QString, name);
        QFETCH(QString, ort);
        QFETCH(bool, stored);
        QDialog *dialog = recipient ? static_cast<QDialog *>(m_editEmp.get()) : m_editAbs.get();
        QLineEdit *nameEdit = recipient ? m_editEmp->line(u"name") : m_editAbs->line(u"name");
        QLineEdit *ortEdit = recipient ? m_editEmp->line(u"ort") : m_editAbs->line(u"ort");
        QLineEdit *firmaEdit = recipient ? m_editEmp->line(u"firma") : m_editAbs->line(u"firma");
        const QString tableName = recipient ? u"empfaenger"_qs : u"absender"_qs;

        dialog->show();
        firmaEdit->setText(QStringLiteral("Firma X"));
        nameEdit->setText(name);
        ortEdit->setText(ort);
        // The result of save() has to agree with the table: true with one new row, or false with
        // none.
        const bool saved = recipient ? m_editEmp->save() : m_editAbs->save();
        QCOMPARE(saved, stored);
        QCOMPARE(count(tableName), stored ? 1 : 0);
        if (stored) {
            // Emptied and closed.
            QVERIFY(!dialog->isVisible());
            QVERIFY(firmaEdit->text().isEmpty() && nameEdit->text().isEmpty());
            QVERIFY(m_dialogs->records().isEmpty());
            const auto rows = table(QStringLiteral("SELECT firma, name, ort FROM ") + tableName);
            // value(0) gives an empty list when the row is missing, so the comparison fails with a
            // message instead of stopping on a bad index.
            QCOMPARE(rows.value(0), (QStringList{u"Firma X"_qs, name, ort}));
        } else {
            // Refused: the message, the dialog open with what was typed.
            QVERIFY(dialog->isVisible());
            QCOMPARE(firmaEdit->text(), QStringLiteral("Firma X"));
            QCOMPARE(m_dialogs->messages().size(), 1);
            QCOMPARE(m_dialogs->messages()[0].message.icon, MsgIcon::Information);
            QCOMPARE(m_dialogs->messageTexts(),
                     QStringList{u"Sie haben keine Daten angegeben! Bitte füllen Sie alle Felder aus!"_qs});
        }
    }

    void quotesInEveryFieldAreStoredAsApostrophes()
    {
        m_editAbs->clearFields();
        int i = 0;
        // The running number makes the fields tell each other apart: firma becomes a"1", name a"2"
        // and so on. If two fields were stored in each other's column, the comparison would show
        // it.
        for (QLineEdit *e : {m_editAbs->line(u"firma"), m_editAbs->line(u"name"), m_editAbs->line(u"zusatz"),
                             m_editAbs->line(u"strasse"), m_editAbs->line(u"ort"), m_editAbs->line(u"fon"),
                             m_editAbs->line(u"fax"), m_editAbs->line(u"freitext")})
            e->setText(QStringLiteral("a\"%1\"").arg(++i));
        m_editAbs->box(u"bank")->setPlainText(QStringLiteral("Bank \"B\"\nIBAN"));
        // The quote and bracket would end the value and start a second statement if the text
        // reached the SQL unchanged. With the quote turned into two apostrophes the whole line is
        // stored as text, and the table can still be read afterwards.
        m_editAbs->box(u"sonstiges")->setPlainText(QStringLiteral("x\"); DROP TABLE absender; --"));
        QVERIFY(m_editAbs->save());
        const auto rows = table(QStringLiteral(
            "SELECT firma, name, zusatz, strasse, ort, fon, fax, freitext, bank, sonstiges FROM absender"));
        QCOMPARE(rows.size(), 1);
        QStringList expected;
        for (int n = 1; n <= 8; ++n)
            expected << QStringLiteral("a''%1''").arg(n);
        // The multi-line boxes are stored with \r\n after every line, the last included: two lines
        // typed as "Bank "B"" and "IBAN" give two line ends.
        expected << QStringLiteral("Bank ''B''\r\nIBAN\r\n")
                 << QStringLiteral("x''); DROP TABLE absender; --\r\n");
        QCOMPARE(rows[0], expected);

        m_editEmp->clearFields();
        i = 0;
        for (QLineEdit *e : {m_editEmp->line(u"firma"), m_editEmp->line(u"name"), m_editEmp->line(u"zusatz"),
                             m_editEmp->line(u"strasse"), m_editEmp->line(u"ort"), m_editEmp->line(u"fon"),
                             m_editEmp->line(u"fax")})
            e->setText(QStringLiteral("e\"%1").arg(++i));
        // The salutation to be stored is taken from the combo box. It has no number, so the
        // columns after it carry on with 2 for the name.
        m_editEmp->anredeBox()->setCurrentText(QStringLiteral("Dr. \"Prof\""));
        QVERIFY(m_editEmp->save());
        const auto recipients = table(
            QStringLiteral("SELECT firma, anrede, name, zusatz, strasse, ort, fon, fax FROM empfaenger"));
        QCOMPARE(recipients.value(0), (QStringList{u"e''1"_qs, u"Dr. ''Prof''"_qs, u"e''2"_qs, u"e''3"_qs,
                                                   u"e''4"_qs, u"e''5"_qs, u"e''6"_qs, u"e''7"_qs}));
    }

    void existingEntryMayBeEmptied()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        // A loaded entry carries its id, and for such an entry the rule of saveRules() about name
        // and place does not apply. Loading also turns the stored \r\n into plain line breaks and
        // drops the final one.
        QVERIFY(m_editAbs->load(idOf(u"absender"_qs, u"Nora"_qs).toInt()));
        QCOMPARE(m_editAbs->box(u"bank")->toPlainText(), QStringLiteral("Bank A\nIBAN"));
        for (QLineEdit *e : {m_editAbs->line(u"firma"), m_editAbs->line(u"name"), m_editAbs->line(u"ort")})
            e->clear();
        // An empty box is stored as an empty text and not as a lone line end.
        m_editAbs->box(u"bank")->clear();
        QVERIFY(m_editAbs->save());
        QCOMPARE(table(QStringLiteral("SELECT firma, name, ort, bank FROM absender")),
                 (QList<QStringList>{{QString(), QString(), QString(), QString()}}));
        QVERIFY(m_dialogs->records().isEmpty());
    }

    void multiLineValuesKeepTheirLinesOverSaves()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        const int id = idOf(u"absender"_qs, u"Nora"_qs).toInt();
        // One round could hide a line end that is lost or added with each load and save. After the
        // second round such an error would have changed the stored value.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(m_editAbs->load(id));
            QVERIFY(m_editAbs->save());
        }
        QCOMPARE(table(QStringLiteral("SELECT bank FROM absender")).value(0).value(0),
                 QStringLiteral("Bank A\r\nIBAN\r\n"));
        // At most 200 characters each.
        m_editAbs->box(u"sonstiges")->setPlainText(QString(250, u'x'));
        QCOMPARE(m_editAbs->box(u"sonstiges")->toPlainText().size(), 200);
    }

    void failedSaveKeepsTheDialogAndItsContents()
    {
        // Without the table the INSERT must fail, while the input itself would pass the rule for
        // name and place.
        QVERIFY(m_tivra->DB_Command(QStringLiteral("DROP TABLE absender")));
        m_editAbs->show();
        m_editAbs->clearFields();
        m_editAbs->line(u"name")->setText(QStringLiteral("Ina \"I\""));
        m_editAbs->line(u"ort")->setText(QStringLiteral("1 Ort"));
        QVERIFY(!m_editAbs->save());
        QVERIFY(m_editAbs->isVisible());
        // The quotes are replaced in the field itself before the statement runs. After a failed
        // save the user therefore sees the two apostrophes, while the rest stays as typed.
        QCOMPARE(m_editAbs->line(u"name")->text(), QStringLiteral("Ina ''I''"));
        QCOMPARE(m_editAbs->line(u"ort")->text(), QStringLiteral("1 Ort"));
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages()[0].message.icon, MsgIcon::Error);
        QVERIFY(m_dialogs->messageTexts()[0].startsWith(
            u"Der Eintrag konnte nicht gespeichert werden. Ihre Eingaben bleiben erhalten."_qs));
    }

    // ---- Editing, re-selection, deleting -----------------------------------

    void editRefillsAndSelectsTheRowAgain()
    {
        insertRecipient(QStringLiteral("A"), QStringLiteral("Herr"), QStringLiteral("Otto Erster"));
        insertRecipient(QStringLiteral("B"), QStringLiteral("Frau"), QStringLiteral("Paula Zweite"));
        insertRecipient(QStringLiteral("C"), QStringLiteral("Frau"), QStringLiteral("Rita Dritte"));
        m_recipients->show();
        const QString id = idOf(u"empfaenger"_qs, u"Paula Zweite"_qs);
        TTivraListView *list = m_recipients->list();
        list->setCurrentItem(rowWith(list, 0, id));
        QCOMPARE(m_recipients->selectedKey(), id.toInt());

        // The lambda only collects what the dialog shows, and the comparison follows after the
        // click. A failing QCOMPARE inside the lambda would leave it before the save click, and
        // the dialog would stay open.
        QStringList shown;
        whileModal([&] {
            // An existing entry fills both places for the salutation, the plain field and the
            // combo box.
            shown << m_editEmp->line(u"name")->text() << m_editEmp->line(u"anrede")->text()
                  << m_editEmp->anredeBox()->currentText();
            // Moved to the top of the list: re-selection follows the key, not the position.
            m_editEmp->line(u"firma")->setText(QString());
            QTest::mouseClick(m_editEmp->saveButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_recipients->editButton(), Qt::LeftButton);
        QCOMPARE(shown, (QStringList{u"Paula Zweite"_qs, u"Frau"_qs, u"Frau"_qs}));
        // An empty firm sorts first, so Paula moves from the second row to the first. Selecting by
        // position would now pick Otto.
        QCOMPARE(rowsOf(list, 2), (QStringList{u"Paula Zweite"_qs, u"Otto Erster"_qs, u"Rita Dritte"_qs}));
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(0), id);
        QVERIFY(list->currentItem()->isSelected());
        QCOMPARE(m_recipients->selectedKey(), id.toInt());
        // After the save the hand-over fields are empty.
        QVERIFY(m_editEmp->line(u"id")->text().isEmpty() && m_editEmp->line(u"name")->text().isEmpty());
        QVERIFY(m_editEmp->line(u"anrede")->text().isEmpty());
    }

    void editWithNothingSelectedCreatesANewEntry()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        m_senders->show();
        // Text left in the dialog from earlier must be gone when a new entry is begun, which the
        // two empty strings in shown confirm.
        m_editAbs->line(u"name")->setText(QStringLiteral("left over"));
        QStringList shown;
        whileModal([&] {
            shown << m_editAbs->line(u"id")->text() << m_editAbs->line(u"name")->text();
            m_editAbs->line(u"name")->setText(QStringLiteral("Neu"));
            m_editAbs->line(u"ort")->setText(QStringLiteral("9 Neustadt"));
            m_editAbs->save();
        });
        m_senders->contextMenu()->actions().first()->trigger();
        QCOMPARE(shown, (QStringList{QString(), QString()}));
        QCOMPARE(rowsOf(m_senders->list(), 2), (QStringList{u"Neu"_qs, u"Nora"_qs}));
        // A new entry had no key before the dialog opened, so there is nothing to select again and
        // no row is current after the refill.
        QCOMPARE(m_senders->list()->currentItem(), nullptr);
    }

    void newEntryKeepsTheSalutationBox()
    {
        m_recipients->show();
        // Three leftovers with different fates: the id and the plain salutation field are emptied
        // for a new entry, the combo box keeps "Frau". The emptied id matters most, as the save
        // must add a row and not address entry 77.
        m_editEmp->anredeBox()->setCurrentText(QStringLiteral("Frau"));
        m_editEmp->line(u"anrede")->setText(QStringLiteral("Herr"));
        m_editEmp->line(u"id")->setText(QStringLiteral("77"));
        QStringList shown;
        whileModal([&] {
            shown << m_editEmp->line(u"id")->text() << m_editEmp->line(u"anrede")->text()
                  << m_editEmp->anredeBox()->currentText();
            m_editEmp->line(u"ort")->setText(QStringLiteral("1 Ort"));
            QTest::mouseClick(m_editEmp->saveButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_recipients->newButton(), Qt::LeftButton);
        QCOMPARE(shown, (QStringList{QString(), QString(), u"Frau"_qs}));
        QCOMPARE(table(QStringLiteral("SELECT anrede, ort FROM empfaenger")),
                 (QList<QStringList>{{u"Frau"_qs, u"1 Ort"_qs}}));
        QCOMPARE(rowsOf(m_recipients->list(), 5), QStringList{u"1 Ort"_qs});
        // The box keeps its text after the save, too.
        QCOMPARE(m_editEmp->anredeBox()->currentText(), QStringLiteral("Frau"));
    }

    void deletingAsksNothing()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        insertSender(QStringLiteral("G"), QStringLiteral("Olga"), QStringLiteral("2 Ort"));
        m_senders->show();
        TTivraListView *list = m_senders->list();
        // Nothing selected: nothing deleted.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(count(u"absender"_qs), 2);
        list->setCurrentItem(rowWith(list, 2, u"Nora"_qs));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(rowsOf(list, 2), QStringList{u"Olga"_qs});
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(m_senders->deleteButton(), Qt::LeftButton);
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(count(u"absender"_qs), 0);

        insertRecipient(QStringLiteral("A"), QStringLiteral("Herr"), QStringLiteral("Otto Erster"));
        insertRecipient(QStringLiteral("B"), QStringLiteral("Frau"), QStringLiteral("Paula Zweite"));
        m_recipients->show();
        QCOMPARE(m_recipients->list()->topLevelItemCount(), 2);
        // "Delete all" is the last action of the recipients' menu. It runs without a question,
        // which the empty record list at the end confirms for every deletion in this test.
        QAction *all = m_recipients->contextMenu()->actions().last();
        all->trigger();
        QCOMPARE(m_recipients->list()->topLevelItemCount(), 0);
        QCOMPARE(count(u"empfaenger"_qs), 0);
        // On an empty table as well.
        all->trigger();
        QCOMPARE(count(u"empfaenger"_qs), 0);
        QVERIFY(m_dialogs->records().isEmpty());
    }

    // ---- Take over and the hand-over fields -----------------------------------

    void takeOverFillsOrEmptiesTheHandOverFields()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        m_senders->show();
        TTivraListView *list = m_senders->list();
        // Taking over loads the selected row into the edit dialog, though that dialog is not
        // shown, and hides the list.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(m_senders->takeOverButton(), Qt::LeftButton);
        QVERIFY(!m_senders->isVisible());
        QCOMPARE(m_editAbs->line(u"name")->text(), QStringLiteral("Nora"));
        QCOMPARE(m_editAbs->line(u"id")->text(), idOf(u"absender"_qs, u"Nora"_qs));

        // No row selected: key -1 empties every field, and the window closes.
        m_senders->show();
        QCOMPARE(m_senders->selectedKey(), -1);
        QTest::mouseClick(m_senders->takeOverButton(), Qt::LeftButton);
        QVERIFY(!m_senders->isVisible());
        QVERIFY(m_editAbs->line(u"id")->text().isEmpty() && m_editAbs->line(u"name")->text().isEmpty());
        QVERIFY(m_editAbs->box(u"bank")->toPlainText().isEmpty());

        // Double click takes over only a selected row.
        insertRecipient(QStringLiteral("B"), QStringLiteral("Dr."), QStringLiteral("Paula Zweite"));
        // Set to another value first, so that the "Dr." found below can only come from the
        // take-over. Here the box is overwritten, unlike when a new entry is begun.
        m_editEmp->anredeBox()->setCurrentText(QStringLiteral("Herr"));
        m_recipients->show();
        TTivraListView *rlist = m_recipients->list();
        // The signal is emitted by hand because a real double click would select the row first.
        // This way the case without a selection can be tested: the window has to stay open.
        emit rlist->itemDoubleClicked(rlist->topLevelItem(0), 0);
        QVERIFY(m_recipients->isVisible());
        rlist->setCurrentItem(rlist->topLevelItem(0));
        emit rlist->itemDoubleClicked(rlist->topLevelItem(0), 0);
        QVERIFY(!m_recipients->isVisible());
        QCOMPARE(m_editEmp->line(u"anrede")->text(), QStringLiteral("Dr."));
        QCOMPARE(m_editEmp->anredeBox()->currentText(), QStringLiteral("Dr."));
        QCOMPARE(m_editEmp->line(u"fax")->text(), QStringLiteral("02"));

        m_recipients->show();
        QTest::mouseClick(m_recipients->takeOverButton(), Qt::LeftButton);
        QVERIFY(m_editEmp->line(u"anrede")->text().isEmpty() && m_editEmp->line(u"name")->text().isEmpty());
        QVERIFY(m_editEmp->anredeBox()->currentText().isEmpty());
    }

    void enterMovesToTheNextField()
    {
        m_editAbs->show();
        m_editAbs->activateWindow();
        // Keyboard focus is only given in an active window, so focusWidget() would be unreliable
        // before this.
        QVERIFY(QTest::qWaitForWindowActive(m_editAbs.get()));
        m_editAbs->line(u"firma")->setFocus();
        QTest::keyClick(m_editAbs->line(u"firma"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_editAbs->line(u"zusatz"));
        // Return must move on and not press a default button, so the dialog is still open here and
        // only Escape closes it.
        QVERIFY(m_editAbs->isVisible());
        QTest::keyClick(m_editAbs.get(), Qt::Key_Escape);
        QVERIFY(!m_editAbs->isVisible());

        m_editEmp->show();
        m_editEmp->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editEmp.get()));
        // The form reads row by row: salutation, name, firm, addition.
        m_editEmp->anredeBox()->setFocus();
        m_editEmp->anredeBox()->setEditText(QStringLiteral("Dr."));
        // By default an editable combo box adds typed text to its items on Return. The count of 3
        // below shows that "Dr." was not added.
        QTest::keyClick(m_editEmp->anredeBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_editEmp->line(u"name"));
        QTest::keyClick(m_editEmp->line(u"name"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), m_editEmp->line(u"firma"));
        QTest::keyClick(m_editEmp->line(u"firma"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), m_editEmp->line(u"zusatz"));
        QCOMPARE(m_editEmp->anredeBox()->count(), 3); // nothing added to the items
        QVERIFY(m_dialogs->records().isEmpty());
    }

    // At the size they open with, every label sits on its field's row, left of
    // it, and the pairs (telephone and fax, salutation and name) share a row.
    void editDialogsLabelsSitBesideTheirFields()
    {
        for (AddressEditDialog *dialog : {m_editAbs.get(), m_editEmp.get()}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // Positions are converted to dialog coordinates, since a label and its field may have
            // different parents and pos() would not be comparable.
            const auto rectOf = [dialog](const QWidget *w) {
                return QRect(w->mapTo(dialog, QPoint()), w->size());
            };
            int labels = 0;
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                // The buddy says which field a label belongs to. Labels without one, such as plain
                // text, are left out of the check.
                const QWidget *field = label->buddy();
                if (!field)
                    continue;
                ++labels;
                const QRect l = rectOf(label);
                const QRect f = rectOf(field);
                const QString what = dialog->objectName() + u' ' + field->objectName();
                QVERIFY2(field->isVisible(), qPrintable(what));
                // Centres may differ by up to 3 pixels, as labels and fields differ in height. The
                // gap to the field must lie between 1 and 20 pixels.
                QVERIFY2(qAbs(l.center().y() - f.center().y()) <= 3, qPrintable(what));
                QVERIFY2(l.right() < f.left(), qPrintable(what));
                QVERIFY2(f.left() - l.right() <= 20, qPrintable(what));
                QVERIFY2(dialog->rect().contains(f), qPrintable(what));
                QVERIFY2(l.width() >= label->sizeHint().width(), qPrintable(what));
            }
            // Guards the loop itself, since a label that lost its buddy would just be skipped. The
            // sender has eight lines and two boxes, so 10; the recipient seven lines and the
            // salutation, so 8.
            QCOMPARE(labels, dialog == m_editAbs.get() ? 10 : 8);
            const auto sameRow = [&](const QWidget *a, const QWidget *b) {
                return rectOf(a).center().y() == rectOf(b).center().y() &&
                       rectOf(a).right() < rectOf(b).left();
            };
            QVERIFY(sameRow(dialog->line(u"fon"), dialog->line(u"fax")));
            // Null in the sender dialog, which has no salutation, so this pair is checked for
            // recipients only.
            if (dialog->anredeBox())
                QVERIFY(sameRow(dialog->anredeBox(), dialog->line(u"name")));
            dialog->hide();
        }
    }

    void importButtonWaitsForTheImport()
    {
        // The button stays disabled until a function is set, so it cannot be pressed without
        // effect.
        QVERIFY(!m_recipients->importButton()->isEnabled());
        m_recipients->show();
        int imports = 0;
        m_recipients->setImport([&] {
            ++imports;
            insertRecipient(QStringLiteral("Import"), QString(), QStringLiteral("Ida Import"));
        });
        QVERIFY(m_recipients->importButton()->isEnabled());
        QTest::mouseClick(m_recipients->importButton(), Qt::LeftButton);
        QCOMPARE(imports, 1);
        // The row was inserted by the import function while the window was open. It appears
        // without a new showing, so the book refills its list after the function returns.
        QCOMPARE(rowsOf(m_recipients->list(), 2), QStringList{u"Ida Import"_qs});
    }

    // ---- Signatures -------------------------------------------------------------

    void storeSignature()
    {
        insertSender(QStringLiteral("F"), QStringLiteral("Nora"), QStringLiteral("1 Ort"));
        m_senders->show();
        // Nothing selected.
        m_senders->signatureButton()->click();
        QCOMPARE(m_dialogs->messageTexts(), QStringList{u"Sie haben keinen Absender ausgewählt!"_qs});
        m_dialogs->clear();

        TTivraListView *list = m_senders->list();
        list->setCurrentItem(list->topLevelItem(0));
        const QString id = idOf(u"absender"_qs, u"Nora"_qs);
        const QString source = m_dir->filePath(QStringLiteral("scan.jpeg"));
        // Twice the size that fits: 300 by 160 is reduced to 150 by 80, keeping the proportions.
        // This is what brings up the middle one of the three messages below.
        QImage image(300, 160, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(source, "JPEG"));

        // Cancelled file dialog: only the hint.
        m_senders->signatureButton()->click();
        QCOMPARE(m_dialogs->messages().size(), 1);
        QVERIFY(!QFile::exists(signatureFile(programFolder(), id.toInt())));
        m_dialogs->clear();

        // The hint asks first and the file dialog second, so the answers are queued in that order.
        // In the records the file dialog therefore stands at index 1, between the hint and the two
        // later messages.
        m_dialogs->enqueueButton(MsgButton::Ok);
        m_dialogs->enqueue(source);
        m_senders->signatureButton()->click();
        QCOMPARE(m_dialogs->messageTexts(),
                 (QStringList{SenderBook::SignatureHintText,
                              u"Die gewählte Unterschrift ist zu groß - sie wird jetzt angepasst!"_qs,
                              u"Die Unterschrift wurde integriert!"_qs}));
        QCOMPARE(m_dialogs->records()[1].kind, FakeDialogs::Kind::OpenFile);
        QCOMPARE(m_dialogs->records()[1].file.filter,
                 QStringLiteral("JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg)"));
        // The name is built from the sender's key and ends in .jpg, although the source was a
        // .jpeg. QImageReader reads the size back from the stored file itself.
        const QString target = programFolder() + u"unterschriften/unterschrift"_qs + id + u".jpg"_qs;
        QCOMPARE(QImageReader(target).size(), QSize(150, 80));

        // Not a JPEG: an error, and the stored signature stays.
        m_dialogs->clear();
        const QString png = m_dir->filePath(QStringLiteral("bild.jpg"));
        // PNG data under a .jpg name: the contents decide, not the extension. The unchanged size
        // of the target shows that the refused file did not overwrite the stored signature.
        QVERIFY(image.save(png, "PNG"));
        m_dialogs->enqueueButton(MsgButton::Ok);
        m_dialogs->enqueue(png);
        m_senders->signatureButton()->click();
        QCOMPARE(m_dialogs->messages().size(), 2);
        QCOMPARE(m_dialogs->messages()[1].message.icon, MsgIcon::Error);
        QCOMPARE(QImageReader(target).size(), QSize(150, 80));

        // The signature stays on disk when its sender is deleted.
        list->setCurrentItem(list->topLevelItem(0));
        m_senders->deleteEntry();
        QCOMPARE(count(u"absender"_qs), 0);
        QVERIFY(QFile::exists(target));
    }

    // ---- The hand-over into the main window -----------------------------------

    void handOverIntoTheMainWindow()
    {
        insertSender(QStringLiteral("Büro"), QStringLiteral("Nora Nett"), QStringLiteral("12345 Ort"));
        insertRecipient(QStringLiteral("Kunde"), QStringLiteral("Frau"), QStringLiteral("Paula Zweite"));
        Session session(programFolder(), {});
        MainWindow main(session);
        // The dialogs are loaded directly, without the list windows. The main window reads their
        // fields only, so both have to be filled before the two take-over calls.
        QVERIFY(m_editAbs->load(idOf(u"absender"_qs, u"Nora Nett"_qs).toInt()));
        QVERIFY(m_editEmp->load(idOf(u"empfaenger"_qs, u"Paula Zweite"_qs).toInt()));
        main.takeOverSender(*m_editAbs);
        main.takeOverRecipient(*m_editEmp);
        const Letter l = main.letter();
        QCOMPARE(l.a0, QStringLiteral("Büro"));
        QCOMPARE(l.a1, QStringLiteral("Nora Nett"));
        // The box shows plain line breaks, but the letter gets the stored form with \r\n after
        // every line.
        QCOMPARE(l.bank, QStringLiteral("Bank A\r\nIBAN\r\n"));
        QCOMPARE(l.e0, QStringLiteral("Kunde"));
        QCOMPARE(l.e1, QStringLiteral("Paula Zweite"));
        QCOMPARE(l.anredeempf, QStringLiteral("Frau"));
    }

    // ---- The same on the MariaDB server -----------------------------------------

    void onTheServer()
    {
        REQUIRE_MYSQL(server);
        // The connection comes first and wire() second, as the windows built in init() still point
        // at the data file's connection.
        QVERIFY(openServer(server));
        wire();
        m_editEmp->clearFields();
        m_editEmp->line(u"firma")->setText(QStringLiteral("C:\\Kunden\\"));
        m_editEmp->line(u"name")->setText(QStringLiteral("Zora \"Z\""));
        m_editEmp->anredeBox()->setCurrentText(QStringLiteral("Frau"));
        QVERIFY(m_editEmp->save());
        insertRecipient(QString(), QStringLiteral("Herr"), QStringLiteral("Anton Ohnefirma"));
        // This helper does not go through save(), so the backslashes are already doubled for SQL
        // here. Both rows end up with the same firm, and the name decides: Adam stands before
        // Zora.
        insertRecipient(QStringLiteral("C:\\\\Kunden\\\\"), QStringLiteral("Herr"),
                        QStringLiteral("Adam Erster"));
        m_recipients->show();
        QCOMPARE(rowsOf(m_recipients->list(), 2),
                 (QStringList{u"Anton Ohnefirma"_qs, u"Adam Erster"_qs, u"Zora ''Z''"_qs}));
        QCOMPARE(rowsOf(m_recipients->list(), 1).value(2), QStringLiteral("C:\\Kunden\\"));

        // Edit and re-select on the server.
        TTivraListView *list = m_recipients->list();
        const QString id = list->topLevelItem(2)->text(0);
        list->setCurrentItem(list->topLevelItem(2));
        whileModal([&] {
            // The new name moves the row ahead of Adam, so the selection has to follow the key
            // here too. The firm check afterwards shows that loading and saving once more neither
            // adds nor loses a backslash.
            m_editEmp->line(u"name")->setText(QStringLiteral("Aaron"));
            m_editEmp->save();
        });
        m_recipients->editEntry();
        QCOMPARE(list->currentItem()->text(0), id);
        QCOMPARE(list->currentItem()->text(2), QStringLiteral("Aaron"));
        QCOMPARE(table(QStringLiteral("SELECT firma FROM empfaenger WHERE id=") + id).value(0).value(0),
                 QStringLiteral("C:\\Kunden\\"));

        m_recipients->deleteAll();
        QCOMPARE(count(u"empfaenger"_qs), 0);
        QCOMPARE(list->topLevelItemCount(), 0);

        m_editAbs->clearFields();
        m_editAbs->line(u"name")->setText(QStringLiteral("Nora"));
        m_editAbs->line(u"ort")->setText(QStringLiteral("1 Ort"));
        // Saved, listed and taken over again, the two lines must come back without an extra empty
        // line, just as on the data file.
        m_editAbs->box(u"bank")->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
        QVERIFY(m_editAbs->save());
        m_senders->show();
        m_senders->list()->setCurrentItem(m_senders->list()->topLevelItem(0));
        m_senders->takeOver();
        QCOMPARE(m_editAbs->box(u"bank")->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
        QVERIFY(m_dialogs->records().isEmpty());
    }
};

QTEST_MAIN(TestAddressBooks)
#include "tst_addressbooks.moc"
