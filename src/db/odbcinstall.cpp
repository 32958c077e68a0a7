#include "odbcinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <odbcinst.h>

// unixODBC resolves ODBCSYSINI and ODBCINSTINI here; the functions are exported
// but declared only in its private header.
extern "C" {
char *odbcinst_system_file_path(char *buffer);
char *odbcinst_system_file_name(char *buffer);
}

#ifndef NOTELLA_ODBC_DRIVER_DIR
#define NOTELLA_ODBC_DRIVER_DIR "/usr/lib/odbc"
#endif

namespace OdbcInstall
{
namespace
{
const char *const ConfigName = "ODBCINST.INI";
const QString DriversSection = QStringLiteral("ODBC Drivers");

// One value of the configuration file. unixODBC keeps what it read in a cache
// for a while, which would hide a file changed meanwhile, so the check reads
// the file itself: "[Section]" lines, "Key = Value" lines, ';' and '#' comments,
// names compared without regard to case as unixODBC does.
bool readValue(const QString &section, const QString &key, QString *value)
{
    QFile file(ConfigurationFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inSection = false;
    bool sectionFound = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            sectionFound = sectionFound || inSection;
            continue;
        }
        if (!inSection || key.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            *value = line.mid(eq + 1).trimmed();
            return true;
        }
    }
    return key.isEmpty() && sectionFound;
}

bool namesExistingFile(const QString &key)
{
    QString path;
    return readValue(DriverName, key, &path) && !path.isEmpty() && QFileInfo(path).isFile();
}

void writeValue(const QString &section, const QString &key, const QString &value)
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    if (SQLWritePrivateProfileString(s.constData(), k.constData(), v.constData(), ConfigName))
        return;
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    WORD length = 0;
    QString detail;
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS)
        detail = QString::fromLocal8Bit(message);
    throw ERegistryError(
        QStringLiteral("Die ODBC-Konfiguration \"%1\" kann nicht geschrieben werden (%2 %3). %4")
            .arg(ConfigurationFile(), section, key, detail)
            .trimmed());
}
} // namespace

QString DefaultDriverDirectory()
{
    return QStringLiteral(NOTELLA_ODBC_DRIVER_DIR);
}

QString ConfigurationFile()
{
    // unixODBC writes at most FILENAME_MAX characters into each buffer.
    char path[FILENAME_MAX + 1] = {};
    char name[FILENAME_MAX + 1] = {};
    const QString folder = QFile::decodeName(odbcinst_system_file_path(path));
    return QDir(folder).filePath(QFile::decodeName(odbcinst_system_file_name(name)));
}

bool IsDriverRegistered()
{
    QString state;
    return readValue(DriverName, QString(), &state) && namesExistingFile(QStringLiteral("Driver")) &&
           namesExistingFile(QStringLiteral("Setup")) && readValue(DriversSection, DriverName, &state) &&
           state == u"Installed";
}
} // namespace OdbcInstall

bool InstallMySQLDriver(const QString &Filename)
{
    return InstallMySQLDriver(Filename, OdbcInstall::DefaultDriverDirectory());
}

bool InstallMySQLDriver(const QString &Filename, const QString &driverDirectory)
{
    using namespace OdbcInstall;
    if (IsDriverRegistered())
        return true;

    const QString target = QDir(driverDirectory).filePath(QFileInfo(Filename).fileName());
    // Never overwrites a library that is there already; a failed copy shows in the check.
    QFile::copy(Filename, target);

    const std::pair<const char *, QString> values[] = {
        {"UsageCount", QStringLiteral("2")},
        {"SQLLevel", QStringLiteral("1")},
        {"FileUsage", QStringLiteral("0")},
        {"DriverODBCVer", QStringLiteral("03.1")},
        {"Driver", target},
        {"Setup", target},
        {"ConnectFunctions", QStringLiteral("YYY")},
        {"APILevel", QStringLiteral("1")},
        {"CpTimeout", QStringLiteral("60")},
    };
    for (const auto &[key, value] : values)
        writeValue(DriverName, QString::fromLatin1(key), value);
    writeValue(DriversSection, DriverName, QStringLiteral("Installed"));
    return IsDriverRegistered();
}
