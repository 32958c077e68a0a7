/*
 * Names and titles an otherwise empty print preview dialog.
 */
#include "tform44.h"


TForm44::TForm44(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm44"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setAccessibleName(windowTitle());
}
