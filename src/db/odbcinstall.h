#pragma once
// Registers the MySQL ODBC driver library with unixODBC, in the system's
// odbcinst.ini (found as unixODBC finds it: ODBCSYSINI names its folder,
// ODBCINSTINI its name).

#include "tivraerrors.h"

#include <QString>

namespace OdbcInstall
{
// The name the driver is registered under.
inline const QString DriverName = QStringLiteral("Tivra MySQL Driver");
// The folder driver libraries are copied to: the system's ODBC driver folder.
QString DefaultDriverDirectory();
// The odbcinst.ini that unixODBC reads and writes.
QString ConfigurationFile();
// The driver section exists, its Driver and Setup name existing files, and
// the section "ODBC Drivers" lists it as "Installed".
bool IsDriverRegistered();
} // namespace OdbcInstall

// Registers the driver unless it is registered: copies the library into the
// driver folder (an existing file there stays), writes the driver section and
// the "ODBC Drivers" entry. True when the driver is registered afterwards.
// A configuration that cannot be written throws ERegistryError.
bool InstallMySQLDriver(const QString &Filename);
bool InstallMySQLDriver(const QString &Filename, const QString &driverDirectory);
