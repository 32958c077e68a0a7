/*
 * Builds the recipient dialog as line edits for one record, each owned by the dialog and findable
 * by its column name, with the key and the form of address hidden.
 */
#include "tform_edit_emp.h"

#include <QLineEdit>

namespace
{
QLineEdit *dataField(QWidget *parent, const char *column, const char *label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(column));
    // Labels are read as UTF-8 because some hold letters outside ASCII, such as the ß of "Straße";
    // the column names are plain ASCII.
    edit->setAccessibleName(QString::fromUtf8(label));
    return edit;
}
} // namespace

Tform_edit_emp::Tform_edit_emp(QWidget *parent)
    : QDialog(parent), id(dataField(this, "id", "Eintrag")), firma(dataField(this, "firma", "Firma :")),
      anrede(dataField(this, "anrede", "Anrede :")), name(dataField(this, "name", "Name :")),
      zusatz(dataField(this, "zusatz", "Postfach / Zusatz :")),
      strasse(dataField(this, "strasse", "Straße :")), ort(dataField(this, "ort", "PLZ + Ort :")),
      fon(dataField(this, "fon", "Telefon :")), fax(dataField(this, "fax", "Telefax :"))
{
    setObjectName(QStringLiteral("Tform_edit_emp"));
    setWindowTitle(QStringLiteral("Adressdaten"));
    setAccessibleName(windowTitle());
    id->hide();
    anrede->hide();
}
