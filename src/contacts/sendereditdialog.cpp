/*
 * Edits one row of `absender` and keeps its values in public fields that other code can read. load
 * empties the fields and fills them from the row with the given key, and save writes them back.
 * The hidden id field carries the key between the two and decides whether save updates a row or
 * inserts a new one. The two multi-line boxes are converted on the way in and out, because the
 * table and the boxes use different line ends. The database must be set before load or save;
 * without one, save reports an error and stays open.
 */
#include "sendereditdialog.h"

#include "addressbook.h"
#include "dialogs.h"
#include "qtfieldtext.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using notella::setIfChanged;

namespace
{

constexpr int MultiLineLimit = 200;

// The object name is the column name, and load passes the same names to LoadSQL_ToCtrl together
// with the dialog, so renaming one side means renaming the other. The accessible name serves a
// second time as the visible label. It is read as UTF-8 because labels contain umlauts and ß,
// while column names are plain ASCII.
template <typename Edit> Edit *dataField(QWidget *parent, const char *column, const char *label)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(column));
    edit->setAccessibleName(QString::fromUtf8(label));
    return edit;
}

// QPlainTextEdit has no maximum length of its own, so the text is cut after each change, whether
// typed, pasted or set by code. Length is counted in UTF-16 units, with a line break as one.
void limitLength(QPlainTextEdit *edit, int limit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() <= limit)
            return;
        QTextCursor cursor = edit->textCursor();
        // setPlainText moves the cursor to the start, so its place is noted first and held within
        // the shortened text. With a limit of 200, typing at position 50 of a full box gives 201
        // characters and cursor 51; the last character is dropped and the cursor returns to 51.
        // After pasting up to position 260 it lands on 200.
        const int position = std::min(cursor.position(), limit);
        // This emits textChanged again and enters the handler a second time; the text then has
        // exactly `limit` characters, so the inner call returns at once.
        edit->setPlainText(text.left(limit));
        cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    });
}

} // namespace

const QString SenderEditDialog::NoDataText =
    QStringLiteral("Sie haben keine Daten angegeben! Bitte füllen Sie alle Felder aus!");

SenderEditDialog::SenderEditDialog(QWidget *parent)
    : QDialog(parent), id(dataField<QLineEdit>(this, "id", "Eintrag")),
      firma(dataField<QLineEdit>(this, "firma", "Firma : ")),
      name(dataField<QLineEdit>(this, "name", "Name :")),
      zusatz(dataField<QLineEdit>(this, "zusatz", "Postfach / Zusatz / Ansprechperson :")),
      strasse(dataField<QLineEdit>(this, "strasse", "Straße :")),
      ort(dataField<QLineEdit>(this, "ort", "PLZ + Ort :")),
      fon(dataField<QLineEdit>(this, "fon", "Telefon :")),
      fax(dataField<QLineEdit>(this, "fax", "Telefax :")),
      freitext(dataField<QLineEdit>(this, "freitext", "Freitext (E-Mail oder Webadresse)  :")),
      sonstiges(dataField<QPlainTextEdit>(this, "sonstiges", "Sonst. Angaben (Geschäftsvorlage) :")),
      bank(dataField<QPlainTextEdit>(this, "bank", "Bankverbindung (Geschäftsvorlage) :"))
{
    setObjectName(QStringLiteral("SenderEditDialog"));
    setWindowTitle(QStringLiteral("Adressdaten"));
    setAccessibleName(windowTitle());
    // The key stays a child of the dialog but gets no place in the grid and no tab stop.
    id->hide();
    limitLength(sonstiges, MultiLineLimit);
    limitLength(bank, MultiLineLimit);
    // Tab would otherwise insert a tab character and hold the focus in the box.
    sonstiges->setTabChangesFocus(true);
    bank->setTabChangesFocus(true);

    auto *panel = new QGroupBox(QStringLiteral("Adressdaten"), this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAccessibleName(panel->title());
    auto *grid = new QGridLayout(panel);
    // Three columns of label over field: firm and address; telephone, fax and
    // free text; the two lines of the business design.
    const auto place = [&](QWidget *field, int row, int column, int rowSpan = 1) {
        auto *label = new QLabel(field->accessibleName(), panel);
        label->setObjectName(QStringLiteral("lbl_") + field->objectName());
        label->setBuddy(field);
        // Each logical row takes two grid rows, label above field: row 2 puts the label in grid
        // row 4 and the field in row 5. Adding the field to the grid also makes it a child of the
        // panel.
        grid->addWidget(label, 2 * row, column);
        grid->addWidget(field, 2 * row + 1, column, rowSpan, 1);
    };
    place(firma, 0, 0);
    place(zusatz, 1, 0);
    place(name, 2, 0);
    place(strasse, 3, 0);
    place(ort, 4, 0);
    place(fon, 0, 1);
    place(fax, 1, 1);
    place(freitext, 2, 1);
    place(sonstiges, 0, 2, 3);
    // The label stands in grid row 4 and the box covers rows 5 to 9, so it ends level with ort,
    // whose field is in row 9. The box above covers rows 1 to 3 and leaves row 4 free.
    place(bank, 2, 2, 5);
    for (int c = 0; c < 3; ++c)
        grid->setColumnMinimumWidth(c, 220);
    // Without this, Tab would follow the order of creation, where name comes before zusatz; on
    // screen zusatz stands above name.
    QWidget *const order[] = {firma, zusatz, name, strasse, ort, fon, fax, freitext, sonstiges, bank};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_save = new QPushButton(QStringLiteral("Absender speichern"), this);
    m_save->setObjectName(QStringLiteral("btnSpeichern"));
    m_clear = new QPushButton(QStringLiteral("Eingabefelder leeren"), this);
    m_clear->setObjectName(QStringLiteral("btnLeeren"));
    m_close = new QPushButton(QStringLiteral("Schliessen"), this);
    m_close->setObjectName(QStringLiteral("btnSchliessen"));
    for (QPushButton *b : {m_save, m_clear, m_close}) {
        b->setAccessibleName(b->text());
        // Push buttons in a QDialog are auto-default, so Enter in a line edit would press one of
        // them instead of moving on.
        b->setAutoDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, &SenderEditDialog::save);
    connect(m_clear, &QPushButton::clicked, this, &SenderEditDialog::clearFields);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    notella::installEnterAsTab(this);
}

bool SenderEditDialog::load(qint64 key)
{
    // A key that matches no row leaves every field empty.
    clearFields();
    TTivraSQLStrings statement;
    statement.SetTivra(m_tivra);
    statement.SetSQLTyp(st_SELECT);
    statement.SetSQLString(
        {QStringLiteral("SELECT id ,firma, name ,zusatz ,strasse, ort ,fon ,fax, freitext, bank, "
                        "sonstiges FROM absender WHERE id=%d")});
    // The key fills the %d of the statement, and the column list follows the order of the SELECT.
    const bool loaded = statement.LoadSQL_ToCtrl(
        this, {key},
        {QStringLiteral("id"), QStringLiteral("firma"), QStringLiteral("name"), QStringLiteral("zusatz"),
         QStringLiteral("strasse"), QStringLiteral("ort"), QStringLiteral("fon"), QStringLiteral("fax"),
         QStringLiteral("freitext"), QStringLiteral("bank"), QStringLiteral("sonstiges")});
    // The stored lines end with CR LF; the boxes show them as lines.
    setIfChanged(bank, notella::boxLines(bank->toPlainText()));
    setIfChanged(sonstiges, notella::boxLines(sonstiges->toPlainText()));
    return loaded;
}

void SenderEditDialog::clearFields()
{
    // The hidden id is cleared too; a key left behind would make the next save overwrite that
    // sender instead of adding one.
    for (QLineEdit *e : {id, firma, name, zusatz, strasse, ort, fon, fax, freitext})
        e->clear();
    sonstiges->clear();
    bank->clear();
}

bool SenderEditDialog::save()
{
    const std::optional<qint64> key = notella::hiddenKey(id->text());
    // Without a key this is a new sender, which needs both name and ort: "Meier" with an empty ort
    // is turned down and the dialog stays open. An existing sender is saved without this check.
    if (!key && (name->text().isEmpty() || ort->text().isEmpty())) {
        notella::dialogs().information(QCoreApplication::applicationName(), NoDataText);
        return false;
    }
    // The quotes are replaced in the fields themselves, before the values are collected below. If
    // saving fails, the fields go on showing the replaced text.
    for (QLineEdit *e : {firma, name, zusatz, strasse, ort, fon, fax, freitext})
        e->setText(notella::replaceQuotes(e->text()));
    setIfChanged(sonstiges, notella::replaceQuotes(sonstiges->toPlainText()));
    setIfChanged(bank, notella::replaceQuotes(bank->toPlainText()));

    // The statement text depends on the kind of database. The Access form without a database is
    // only a filler, since the text is then not sent.
    const TTivraTyp kind = m_tivra ? m_tivra->DBType() : db_MSAccess;
    const notella::ColumnValues values = {
        {QStringLiteral("firma"), firma->text()},
        {QStringLiteral("name"), name->text()},
        {QStringLiteral("zusatz"), zusatz->text()},
        {QStringLiteral("strasse"), strasse->text()},
        {QStringLiteral("ort"), ort->text()},
        {QStringLiteral("fon"), fon->text()},
        {QStringLiteral("fax"), fax->text()},
        {QStringLiteral("freitext"), freitext->text()},
        {QStringLiteral("bank"), notella::storedLines(bank->toPlainText())},
        {QStringLiteral("sonstiges"), notella::storedLines(sonstiges->toPlainText())},
    };
    const QString sql = key ? notella::updateStatement(QStringLiteral("absender"), values, *key, kind)
                            : notella::insertStatement(QStringLiteral("absender"), values, kind);
    // A key that is no number cannot come from the database; nothing is written for it.
    if ((key && *key < 0) || !m_tivra || !m_tivra->DB_Command(sql)) {
        notella::dialogs().error(QCoreApplication::applicationName(), notella::saveFailedText(m_tivra));
        return false;
    }
    // Emptied before closing, so after a successful save the fields no longer hold the sender;
    // whoever needs it must load it again.
    clearFields();
    accept();
    return true;
}
