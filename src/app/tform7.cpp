/*
 * Builds a dialog with a fixed object name, using its title as accessible name too.
 */
#include "tform7.h"


TForm7::TForm7(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Bearbeitungsfenster"));
    setAccessibleName(windowTitle());
}
