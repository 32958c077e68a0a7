/*
 * Edits one row of `empfaenger`: load() fills the fields by key, and save() writes them back as an
 * update when the hidden id holds a key, otherwise as an insert. The salutation lives in two
 * widgets, the visible box the user edits and the hidden field that carries the stored value;
 * load() copies it to the box and save() copies it back. setDatabase() has to come first, since
 * save() without a database ends in the error message. A successful save empties the fields, so
 * whoever needs the record afterwards must load it again.
 */
#include "recipienteditdialog.h"

#include "addressbook.h"
#include "dialogs.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The column name becomes the object name, the same string load() lists for LoadSQL_ToCtrl(), so
// keep the two in step. The labels contain umlauts and ß and therefore need UTF-8.
QLineEdit *dataField(QWidget *parent, const char *column, const char *label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(column));
    edit->setAccessibleName(QString::fromUtf8(label));
    return edit;
}
} // namespace

const QString RecipientEditDialog::NoDataText =
    QStringLiteral("Sie haben keine Daten angegeben! Bitte füllen Sie alle Felder aus!");

RecipientEditDialog::RecipientEditDialog(QWidget *parent)
    : QDialog(parent), id(dataField(this, "id", "Eintrag")), firma(dataField(this, "firma", "Firma :")),
      anrede(dataField(this, "anrede", "Anrede :")), name(dataField(this, "name", "Name :")),
      zusatz(dataField(this, "zusatz", "Postfach / Zusatz :")),
      strasse(dataField(this, "strasse", "Straße :")), ort(dataField(this, "ort", "PLZ + Ort :")),
      fon(dataField(this, "fon", "Telefon :")), fax(dataField(this, "fax", "Telefax :"))
{
    setObjectName(QStringLiteral("RecipientEditDialog"));
    setWindowTitle(QStringLiteral("Adressdaten"));
    setAccessibleName(windowTitle());
    // These two only carry data and are in no layout; left visible, they would be drawn over the
    // top left corner of the dialog.
    id->hide();
    anrede->hide();

    auto *panel = new QGroupBox(QStringLiteral("Adressdaten"), this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAccessibleName(panel->title());

    m_anredeBox = new QComboBox(panel);
    m_anredeBox->setObjectName(QStringLiteral("anredeBox"));
    m_anredeBox->setAccessibleName(QStringLiteral("Anrede :"));
    // Editable, so a salutation outside the list can be typed and a stored one shown; NoInsert
    // keeps typed texts from joining the list.
    m_anredeBox->setEditable(true);
    m_anredeBox->setInsertPolicy(QComboBox::NoInsert);
    m_anredeBox->addItems({QString(), QStringLiteral("Herr"), QStringLiteral("Frau")});
    m_anredeBox->setCurrentIndex(0);

    auto *grid = new QGridLayout(panel);
    // Two columns: left firm, salutation, addition, street, telephone; right name, place, fax.
    const auto place = [&](QWidget *field, int row, int column) {
        auto *label = new QLabel(field->accessibleName(), panel);
        label->setObjectName(QStringLiteral("lbl_") + field->objectName());
        label->setBuddy(field);
        // Each field takes two grid rows, label above input: place(ort, 1, 1) puts the label in
        // row 2 and the field in row 3 of the right column.
        grid->addWidget(label, 2 * row, column);
        grid->addWidget(field, 2 * row + 1, column);
    };
    place(firma, 0, 0);
    place(m_anredeBox, 1, 0);
    place(zusatz, 2, 0);
    place(strasse, 3, 0);
    place(fon, 4, 0);
    place(name, 0, 1);
    place(ort, 1, 1);
    place(fax, 2, 1);
    grid->setColumnMinimumWidth(0, 240);
    grid->setColumnMinimumWidth(1, 240);
    // Down the left column, then down the right one.
    QWidget *const order[] = {firma, m_anredeBox, zusatz, strasse, fon, name, ort, fax};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_save = new QPushButton(QStringLiteral("Empfänger speichern"), this);
    m_save->setObjectName(QStringLiteral("btnSpeichern"));
    m_clear = new QPushButton(QStringLiteral("Eingabefelder leeren"), this);
    m_clear->setObjectName(QStringLiteral("btnLeeren"));
    m_close = new QPushButton(QStringLiteral("Schliessen"), this);
    m_close->setObjectName(QStringLiteral("btnSchliessen"));
    for (QPushButton *b : {m_save, m_clear, m_close}) {
        b->setAccessibleName(b->text());
        // Push buttons in a QDialog are auto-default, so Enter in a field would click one of them;
        // here that key is left to installEnterAsTab().
        b->setAutoDefault(false);
    }
    connect(m_save, &QPushButton::clicked, this, &RecipientEditDialog::save);
    // This also drops the hidden key, so a save after it adds a new row and leaves the loaded one
    // alone.
    connect(m_clear, &QPushButton::clicked, this, &RecipientEditDialog::clearFields);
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

bool RecipientEditDialog::load(qint64 key)
{
    // A key that matches no row leaves every field empty.
    clearFields();
    TTivraSQLStrings statement;
    statement.SetTivra(m_tivra);
    statement.SetSQLTyp(st_SELECT);
    // The nine columns stand in the same order as the names passed below; change both lists
    // together.
    statement.SetSQLString({QStringLiteral(
        "SELECT id ,firma, anrede, name ,zusatz, strasse ,ort ,fon ,fax FROM empfaenger WHERE id=%d")});
    const bool loaded =
        statement.LoadSQL_ToCtrl(this, {key},
                                 {QStringLiteral("id"), QStringLiteral("firma"), QStringLiteral("anrede"),
                                  QStringLiteral("name"), QStringLiteral("zusatz"), QStringLiteral("strasse"),
                                  QStringLiteral("ort"), QStringLiteral("fon"), QStringLiteral("fax")});
    // Also runs after a miss: the hidden field is then empty, which blanks the box as well.
    m_anredeBox->setCurrentText(anrede->text());
    return loaded;
}

void RecipientEditDialog::clearFields()
{
    for (QLineEdit *e : {id, anrede, firma, name, zusatz, strasse, ort, fon, fax})
        e->clear();
}

bool RecipientEditDialog::save()
{
    const std::optional<qint64> key = notella::hiddenKey(id->text());
    // Only a new entry is tested, and it is refused when name and place are both empty, even if a
    // firm is given. One of the two is enough, and an existing row may be saved without either.
    if (!key && name->text().isEmpty() && ort->text().isEmpty()) {
        notella::dialogs().information(QCoreApplication::applicationName(), NoDataText);
        return false;
    }
    // Done in the fields themselves because the values for the statement are read from them next.
    for (QLineEdit *e : {firma, name, zusatz, strasse, ort, fon, fax})
        e->setText(notella::replaceQuotes(e->text()));
    // Until here the hidden field still holds the loaded salutation; without this copy a change
    // made in the box would be lost.
    anrede->setText(notella::replaceQuotes(m_anredeBox->currentText()));

    // The fallback type only lets the statement be built; without a database it is never run.
    const TTivraTyp kind = m_tivra ? m_tivra->DBType() : db_MSAccess;
    const notella::ColumnValues values = {
        {QStringLiteral("firma"), firma->text()},     {QStringLiteral("anrede"), anrede->text()},
        {QStringLiteral("name"), name->text()},       {QStringLiteral("zusatz"), zusatz->text()},
        {QStringLiteral("strasse"), strasse->text()}, {QStringLiteral("ort"), ort->text()},
        {QStringLiteral("fon"), fon->text()},         {QStringLiteral("fax"), fax->text()},
    };
    // An id of 17 updates row 17, an empty id inserts.
    const QString sql = key ? notella::updateStatement(QStringLiteral("empfaenger"), values, *key, kind)
                            : notella::insertStatement(QStringLiteral("empfaenger"), values, kind);
    // A key that is no number cannot come from the database; nothing is written for it.
    if ((key && *key < 0) || !m_tivra || !m_tivra->DB_Command(sql)) {
        // The dialog stays open with its fields filled, so the user can try again.
        notella::dialogs().error(QCoreApplication::applicationName(), notella::saveFailedText(m_tivra));
        return false;
    }
    clearFields();
    accept();
    return true;
}
