// SQL templates bound to a window's controls: the first row of a SELECT into
// the controls by position, and the controls' values into an UPDATE.

#include "fakedialogs.h"
#include "sqlcipherprovider.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace
{
// A window with one control of each kind, one of them inside a group box.
struct Window {
    // Has to stay the first member: members are initialised in declaration order and the controls
    // below take its address as their parent. As parent it also deletes them, so the raw pointers
    // need no cleanup. For the same reason group stands before text.
    QWidget widget;
    QLineEdit *name = new QLineEdit(&widget);
    QLineEdit *ort = new QLineEdit(&widget);
    QComboBox *anrede = new QComboBox(&widget);
    QCheckBox *aktiv = new QCheckBox(&widget);
    QLabel *hinweis = new QLabel(&widget);
    QDateEdit *datum = new QDateEdit(&widget);
    QPlainTextEdit *notiz = new QPlainTextEdit(&widget);
    QGroupBox *group = new QGroupBox(&widget);
    QTextEdit *text = new QTextEdit(group);

    Window()
    {
        widget.setObjectName(QStringLiteral("SenderEditDialog"));
        const std::pair<QWidget *, const char *> named[] = {
            {name, "name"},       {ort, "ort"},     {anrede, "anrede"}, {aktiv, "aktiv"},
            {hinweis, "hinweis"}, {datum, "datum"}, {notiz, "notiz"},   {text, "text"}};
        // The object name is the key by which LoadSQL_ToCtrl() and SaveCtrl_ToSQL() are told which
        // control to use.
        for (const auto &[w, n] : named) {
            w->setObjectName(QString::fromLatin1(n));
            w->setAccessibleName(QString::fromLatin1(n));
        }
        // The database holds the item index plus one: "Firma" has index 2 and is stored as 3.
        anrede->addItems({QStringLiteral("Herr"), QStringLiteral("Frau"), QStringLiteral("Firma"),
                          QStringLiteral("Familie")});
    }
};
} // namespace

// All tests share one database with two rows, and Qt Test runs the slots in the order they are
// declared. savesControlsIntoStatement() has to stay last, because it overwrites both rows, while
// earlier tests need the original first row and the NULL fields of the second.
class TestSqlStringsCtrl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the directory with its database file
    // is removed.
    TTivra m_tivra;

    // Builds a template bound to the shared connection. The test object is its parent and frees it
    // at the end of the run. The object name matters to wrongKindIsRefused(), which expects it in
    // the message text.
    TTivraSQLStrings *strings(const QString &sql, tsqltyp kind)
    {
        auto *s = new TTivraSQLStrings(this);
        s->setObjectName(QStringLiteral("SQLAdresse"));
        s->SetSQLString({sql});
        s->SetSQLTyp(kind);
        s->SetTivra(&m_tivra);
        return s;
    }

private slots:
    void initTestCase();
    void loadsFirstRowByPosition();
    void checkBoxValues_data();
    void checkBoxValues();
    void missingRowEmptiesControls();
    void valuesThatDoNotConvert();
    void wrongKindIsRefused();
    void savesControlsIntoStatement();
};

// Runs once before the other slots. The table is new, so AUTOINCREMENT gives the two rows the ids
// 1 and 2 that the tests select by.
void TestSqlStringsCtrl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("ctrl.zvd"));
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    QVERIFY(m_tivra.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"),
                                       false));
    QVERIFY(m_tivra.DB_Command(
        QStringLiteral("CREATE TABLE adressen ([id] AUTOINCREMENT, [name] text, [ort] text, "
                       "[anrede] int, [aktiv] text, [hinweis] text, [datum] datetime, "
                       "[notiz] longtext, CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    // The date literal has the month first: #3/5/2021# is the 5th of March. Text stands in double
    // quotes, and notiz holds a CR LF line break to show what the text controls make of it.
    QVERIFY(m_tivra.DB_INSERT(
        QStringLiteral("INSERT INTO adressen (name, ort, anrede, aktiv, hinweis, datum, notiz) VALUES "
                       "(\"Müller\", \"Köln\", 3, "
                       "\"-1\", \"<b>Vorsicht</b>\", #3/5/2021 14:07:09#, \"Zeile 1\r\nZeile 2\")")));
    // Only name is set. The other columns stay NULL, which valuesThatDoNotConvert() relies on.
    QVERIFY(m_tivra.DB_INSERT(QStringLiteral("INSERT INTO adressen (name) VALUES (\"Zweite\")")));
}

void TestSqlStringsCtrl::loadsFirstRowByPosition()
{
    Window w;
    // A second component of another database type. It is made current before the load, so the
    // check of CurrentTivra() further down can tell whether the load switched back.
    TTivra other;
    other.SetDBType(db_MYSQL);
    // Column i goes to name i, whatever the column is called: name into "ort", ort into "name".
    TTivraSQLStrings *s =
        strings(QStringLiteral("SELECT id, name, ort, anrede, aktiv, hinweis, datum, notiz, notiz "
                               "FROM adressen WHERE id=%d"),
                st_SELECT);
    TTivraSQLConvert::InitTivra(&other); // the load makes the template's component current again
    // "nirgends" matches no control, so the id column is passed over without making the load fail.
    // notiz is selected twice because one column fills one control: once the plain text edit, once
    // the rich one.
    QVERIFY(s->LoadSQL_ToCtrl(&w.widget, {1},
                              {QStringLiteral("nirgends"), QStringLiteral("ort"), QStringLiteral("name"),
                               QStringLiteral("anrede"), QStringLiteral("aktiv"), QStringLiteral("hinweis"),
                               QStringLiteral("datum"), QStringLiteral("notiz"), QStringLiteral("text")}));
    QCOMPARE(w.ort->text(), QStringLiteral("Müller"));
    QCOMPARE(w.name->text(), QStringLiteral("Köln"));
    QCOMPARE(w.anrede->currentIndex(), 2); // the value 3, minus one
    QVERIFY(w.aktiv->isChecked());
    // The label keeps the markup as its text; nothing is stripped or escaped on the way in.
    QCOMPARE(w.hinweis->text(), QStringLiteral("<b>Vorsicht</b>"));
    // The column also holds 14:07:09; only the date part is compared.
    QCOMPARE(w.datum->date(), QDate(2021, 3, 5));
    QCOMPARE(w.notiz->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
    QCOMPARE(w.text->toPlainText(), QStringLiteral("Zeile 1\nZeile 2")); // found inside the group box
    QCOMPARE(TTivraSQLConvert::CurrentTivra(), &m_tivra);

    // Fewer names than columns: the columns without a name go nowhere.
    w.ort->clear();
    // Column 0 (id) has no control of that name, column 1 (name) goes to "ort", and the other
    // seven have no entry in the list. The field is cleared first so that the text of the first
    // load cannot satisfy the check.
    QVERIFY(s->LoadSQL_ToCtrl(&w.widget, {2}, {QStringLiteral("id"), QStringLiteral("ort")}));
    QCOMPARE(w.ort->text(), QStringLiteral("Zweite"));
}

// Each literal is SQL source that replaces %s, so "\"-1\"" is a text value, while 1 without quotes
// is a number and NULL is the SQL null.
void TestSqlStringsCtrl::checkBoxValues_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("checked");
    QTest::newRow("-1") << "\"-1\"" << true;
    QTest::newRow("1 as number") << "1" << true;
    QTest::newRow("TRUE") << "\"TRUE\"" << true;
    QTest::newRow("true") << "\"true\"" << true;
    QTest::newRow("0") << "\"0\"" << false;
    QTest::newRow("NULL") << "NULL" << false;
    QTest::newRow("empty") << "\"\"" << false;
    // Separates the rule from a plain test for non-zero: 2 does not check the box, whereas 1 and
    // -1 do.
    QTest::newRow("2") << "2" << false;
}

void TestSqlStringsCtrl::checkBoxValues()
{
    QFETCH(QString, literal);
    QFETCH(bool, checked);
    Window w;
    // Starts from the opposite state, so a load that leaves the box alone fails in every data row.
    w.aktiv->setChecked(!checked);
    // The value comes from the literal, not from the table; the WHERE clause only makes sure that
    // exactly one row is returned.
    TTivraSQLStrings *s = strings(QStringLiteral("SELECT %s AS aktiv FROM adressen WHERE id=1"), st_SELECT);
    QVERIFY(s->LoadSQL_ToCtrl(&w.widget, {literal}, {QStringLiteral("aktiv")}));
    QCOMPARE(w.aktiv->isChecked(), checked);
}

// Finding no row counts as success and empties the controls, while a statement that fails returns
// false and leaves them alone. Callers can tell the two apart only by the return value.
void TestSqlStringsCtrl::missingRowEmptiesControls()
{
    Window w;
    // Every control gets a visible old value first, since a new one is empty anyway and would
    // prove nothing.
    w.name->setText(QStringLiteral("alt"));
    w.notiz->setPlainText(QStringLiteral("alt"));
    w.text->setPlainText(QStringLiteral("alt"));
    w.hinweis->setText(QStringLiteral("alt"));
    w.aktiv->setChecked(true);
    TTivraSQLStrings *s = strings(
        QStringLiteral("SELECT name, notiz, notiz, hinweis, aktiv FROM adressen WHERE id=%d"), st_SELECT);
    QVERIFY(s->LoadSQL_ToCtrl(&w.widget, {999},
                              {QStringLiteral("name"), QStringLiteral("notiz"), QStringLiteral("text"),
                               QStringLiteral("hinweis"), QStringLiteral("aktiv")}));
    QCOMPARE(w.name->text(), QString());
    QCOMPARE(w.notiz->toPlainText(), QString());
    QCOMPARE(w.text->toPlainText(), QString());
    QCOMPARE(w.hinweis->text(), QString());
    QVERIFY(!w.aktiv->isChecked());

    // A failed SELECT changes nothing.
    w.name->setText(QStringLiteral("bleibt"));
    // The table exists but the column does not, so the SELECT itself fails before there is a value
    // to assign.
    TTivraSQLStrings *broken = strings(QStringLiteral("SELECT nichtda FROM adressen"), st_SELECT);
    QVERIFY(!broken->LoadSQL_ToCtrl(&w.widget, {}, {QStringLiteral("name")}));
    QCOMPARE(w.name->text(), QStringLiteral("bleibt"));
}

// Text controls and check boxes accept NULL as empty or unchecked; a combo box and a date edit
// throw EConvertError instead. Callers that load into these two must be ready for the exception.
void TestSqlStringsCtrl::valuesThatDoNotConvert()
{
    Window w;
    // Here %s stands for a column name, so one template serves all three cases on the second row,
    // where only name has a value.
    TTivraSQLStrings *s = strings(QStringLiteral("SELECT %s FROM adressen WHERE id=2"), st_SELECT);
    // NULL and a text are no item index; an empty row is no date.
    QVERIFY_THROWS_EXCEPTION(
        EConvertError, s->LoadSQL_ToCtrl(&w.widget, {QStringLiteral("anrede")}, {QStringLiteral("anrede")}));
    QVERIFY_THROWS_EXCEPTION(
        EConvertError, s->LoadSQL_ToCtrl(&w.widget, {QStringLiteral("name")}, {QStringLiteral("anrede")}));
    QVERIFY_THROWS_EXCEPTION(
        EConvertError, s->LoadSQL_ToCtrl(&w.widget, {QStringLiteral("datum")}, {QStringLiteral("datum")}));
    // No row at all has the same effect on a date edit as a NULL field, unlike the text controls,
    // which are just emptied.
    TTivraSQLStrings *none = strings(QStringLiteral("SELECT datum FROM adressen WHERE id=99"), st_SELECT);
    QVERIFY_THROWS_EXCEPTION(EConvertError, none->LoadSQL_ToCtrl(&w.widget, {}, {QStringLiteral("datum")}));
}

void TestSqlStringsCtrl::wrongKindIsRefused()
{
    // Takes the place of the real message boxes, which would wait for a click, and records them
    // for the checks below.
    notella::FakeDialogs fake;
    Window w;
    // Would delete every row, if it ran.
    TTivraSQLStrings *command = strings(QStringLiteral("DELETE FROM adressen"), st_COMMAND);
    QVERIFY(!command->LoadSQL_ToCtrl(&w.widget, {}, {QStringLiteral("name")}));
    // The text is a DELETE although the kind says st_SELECT: the refusal goes by the kind that was
    // set, not by the wording of the statement.
    TTivraSQLStrings *select = strings(QStringLiteral("DELETE FROM adressen"), st_SELECT);
    QVERIFY(!select->SaveCtrl_ToSQL(&w.widget, {QStringLiteral("name")}));

    // In call order: box 0 comes from the load, box 1 from the save.
    const auto boxes = fake.messages();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].message.caption, QString());
    QCOMPARE(boxes[0].message.text,
             QStringLiteral("Der SQLTyp von der TivraSQLStrings Komponente muss st_Select sein. "
                            "Aktion abgebrochen.\r\nComponentname: SQLAdresse"));
    QCOMPARE(boxes[1].message.text,
             QStringLiteral("Der SQLTyp von der TivraSQLStrings Komponente muss st_INSERT_UPDATE sein. "
                            "Aktion abgebrochen.\r\nComponentname: SQLAdresse"));
    QCOMPARE(boxes[1].message.buttons, notella::MsgButtons(notella::MsgButton::Ok));
    // After a SELECT the count is the number of rows found, so 2 means that neither DELETE ran.
    QVERIFY(m_tivra.DB_SELECT(QStringLiteral("SELECT id FROM adressen")));
    QCOMPARE(m_tivra.GetLastRowsAffected(), 2);
}

// Saves a filled window into row 2, loads the row into a new window and compares, so that escaping
// on the way in and conversion on the way out are checked together.
void TestSqlStringsCtrl::savesControlsIntoStatement()
{
    Window w;
    // Text that would end the literal, or the statement, if it went in as typed.
    const QString hostile = QStringLiteral("Ö\"; DELETE FROM adressen; --\\ \"\"x");
    w.name->setText(hostile);
    // Index 1 is "Frau" and is written as 2, the reverse of the minus one done when loading.
    w.anrede->setCurrentIndex(1);
    w.aktiv->setChecked(true);
    w.datum->setDate(QDate(2022, 12, 31));
    w.notiz->setPlainText(QStringLiteral("Zeile \"1\"\nZeile 2"));
    w.hinweis->setText(QStringLiteral("Etikett"));

    // The template supplies the quotes around text values. anrede, datum and id stand without
    // them, because a number needs none and a date brings its own # signs.
    TTivraSQLStrings *save =
        strings(QStringLiteral("UPDATE adressen SET name=\"%s\", anrede=%s, aktiv=\"%s\", "
                               "datum=%s, notiz=\"%s\", hinweis=\"%s\" WHERE id=%s"),
                st_INSERT_UPDATE);
    // "2" names no control and goes in as it stands.
    QVERIFY(save->SaveCtrl_ToSQL(&w.widget,
                                 {QStringLiteral("name"), QStringLiteral("anrede"), QStringLiteral("aktiv"),
                                  QStringLiteral("datum"), QStringLiteral("notiz"), QStringLiteral("hinweis"),
                                  QStringLiteral("2")}));
    // Exactly one row: the WHERE clause is still in effect, so the quotes and semicolon in the
    // name did not cut the statement short.
    QCOMPARE(m_tivra.GetLastRowsAffected(), 1);
    // Checks the finished SQL, with index 1 as 2, the checked box as TRUE and the date with the
    // month first.
    QVERIFY(
        save->GetLastSQLString().contains(QStringLiteral("anrede=2, aktiv=\"TRUE\", datum=#12/31/2022#")));

    // Read back into a second window: every value as it was typed.
    Window back;
    TTivraSQLStrings *load =
        strings(QStringLiteral("SELECT name, anrede, aktiv, datum, notiz, hinweis FROM adressen WHERE id=%d"),
                st_SELECT);
    QVERIFY(
        load->LoadSQL_ToCtrl(&back.widget, {2},
                             {QStringLiteral("name"), QStringLiteral("anrede"), QStringLiteral("aktiv"),
                              QStringLiteral("datum"), QStringLiteral("notiz"), QStringLiteral("hinweis")}));
    QCOMPARE(back.name->text(), hostile);
    QCOMPARE(back.anrede->currentIndex(), 1);
    QVERIFY(back.aktiv->isChecked());
    QCOMPARE(back.datum->date(), QDate(2022, 12, 31));
    QCOMPARE(back.notiz->toPlainText(), QStringLiteral("Zeile \"1\"\nZeile 2"));
    QCOMPARE(back.hinweis->text(), QStringLiteral("Etikett"));

    // An unchecked box gives FALSE; a failing statement gives false.
    w.aktiv->setChecked(false);
    // The last value is now "1", so this save goes to the first row and overwrites what
    // initTestCase() put there.
    QVERIFY(save->SaveCtrl_ToSQL(&w.widget,
                                 {QStringLiteral("name"), QStringLiteral("anrede"), QStringLiteral("aktiv"),
                                  QStringLiteral("datum"), QStringLiteral("notiz"), QStringLiteral("hinweis"),
                                  QStringLiteral("1")}));
    QVERIFY(save->GetLastSQLString().contains(QStringLiteral("aktiv=\"FALSE\"")));
    // The table does not exist; the error comes back as false and not as an exception.
    TTivraSQLStrings *broken = strings(QStringLiteral("UPDATE nichtda SET x=\"%s\""), st_INSERT_UPDATE);
    QVERIFY(!broken->SaveCtrl_ToSQL(&w.widget, {QStringLiteral("name")}));
}

// The macro creates the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSqlStringsCtrl)
#include "tst_sqlstringsctrl.moc"
