/*
 * Both overloads compare the field's whole current text with the new one and skip the setter when
 * they match.
 */
#include "qtfieldtext.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace notella
{

void setIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void setIfChanged(QPlainTextEdit *edit, const QString &text)
{
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

} // namespace notella
