/*
 * Creates the input fields for one sender's address data inside a dialog, each named after its
 * column and labelled for accessibility. The fields get no layout, no stored values and no signal
 * connections here.
 */
#include "tform_edit_abs.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace
{
// The label is decoded as UTF-8 because some contain umlauts or ß; the column names are plain
// ASCII. The parent owns the new field and deletes it.
template <typename Edit> Edit *dataField(QWidget *parent, const char *column, const char *label)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(column));
    edit->setAccessibleName(QString::fromUtf8(label));
    return edit;
}
} // namespace

Tform_edit_abs::Tform_edit_abs(QWidget *parent)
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
    setObjectName(QStringLiteral("Tform_edit_abs"));
    setWindowTitle(QStringLiteral("Adressdaten"));
    setAccessibleName(windowTitle());
    // The key is kept in a field like the others but is not meant for the user.
    id->hide();
}
