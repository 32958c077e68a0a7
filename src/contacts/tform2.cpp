/*
 * Sets up an empty dialog titled for the sender contacts and reports their loading as startup
 * status.
 */
#include "tform2.h"

#include "startupstatus.h"

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Kontaktverwaltung - Absender"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Absenderadressen ..."));
}
