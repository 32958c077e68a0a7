/*
 * Sets up an otherwise empty dialog titled "Sicherungen" and sets the startup status to "Fertig
 * ...".
 */
#include "tbackupform.h"

#include "startupstatus.h"

Tbackupform::Tbackupform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tbackupform"));
    setWindowTitle(QStringLiteral("Sicherungen"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Fertig ..."));
}
