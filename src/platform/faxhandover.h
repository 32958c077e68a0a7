#pragma once
// The fax driver's hand-over: where it looks up the number to dial.

#include <QString>

namespace notella
{

// The value named after the print job's title under "Software\VB and VBA
// Program Settings\FRITZ!fax\Print" of the current user. On Windows that is
// the registry; elsewhere an INI file in the user's configuration folder with
// the group "Print".
QString faxHandOverIniFile();
// Writes name = faxNumber. settingsFile empty: the platform's place (see
// above); otherwise that INI file. False when it could not be written.
bool writeFaxHandOver(const QString &jobTitle, const QString &faxNumber,
                      const QString &settingsFile = QString());

} // namespace notella
