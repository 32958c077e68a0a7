/*
 * Sets up an empty dialog titled "Import", also under that accessible name.
 */
#include "tform6.h"


TForm6::TForm6(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Import"));
    setAccessibleName(windowTitle());
}
