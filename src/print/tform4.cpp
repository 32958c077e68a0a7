/*
 * Sets up an empty preview dialog and reports a loading text as startup status.
 */
#include "tform4.h"

#include "startupstatus.h"

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setAccessibleName(windowTitle());
    notella::setStartupStatus(QStringLiteral("Lade Druckvorlagen ..."));
}
