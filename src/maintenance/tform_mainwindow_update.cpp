/*
 * Sets up an otherwise empty dialog with the title "Programm-Update via Internet".
 */
#include "tform_mainwindow_update.h"


Tform_MainWindow_update::Tform_MainWindow_update(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tform_MainWindow_update"));
    setWindowTitle(QStringLiteral("Programm-Update via Internet"));
    setAccessibleName(windowTitle());
}
