/*
 * Builds a bare dialog with its names and title, then reports a startup status text.
 */
#include "tform5.h"

#include "startupstatus.h"

TForm5::TForm5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Dokumentenverwaltung"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Dokumente ..."));
}
