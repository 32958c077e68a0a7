/*
 * Stores the number to dial under the print job's title, in the registry on Windows and otherwise,
 * or when a file is named, in an INI file. Writing a title again replaces its number and leaves
 * the other entries.
 */
#include "faxhandover.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace notella
{

QString faxHandOverIniFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VB and VBA Program Settings/FRITZ!fax.ini");
}

bool writeFaxHandOver(const QString &jobTitle, const QString &faxNumber, const QString &settingsFile)
{
#ifdef Q_OS_WIN
    if (settingsFile.isEmpty()) {
        QSettings registry(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\FRITZ!fax\\Print"),
            QSettings::NativeFormat);
        registry.setValue(jobTitle, faxNumber);
        registry.sync();
        return registry.status() == QSettings::NoError;
    }
#endif
    const QString file = settingsFile.isEmpty() ? faxHandOverIniFile() : settingsFile;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Print"));
    ini.setValue(jobTitle, faxNumber);
    ini.endGroup();
    // QSettings may hold changes back in memory, so only after sync() does status() tell whether
    // the write worked.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace notella
