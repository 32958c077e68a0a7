#include "tform3.h"

#include "startupstatus.h"

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Kontaktverwaltung - Empfänger"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Empfängeradressen ..."));
}
