#include "config.h"

#include "maintenanceconsole.h"

namespace notella {

Config::Config(const QString &programFolder) : m_ini(programFolder + QStringLiteral("config.ini")) {}

QString Config::yearFirst(const QDate &date)
{
    const QString d = date.toString(QStringLiteral("dd.MM.yyyy"));
    return d.mid(6, 4) + u'.' + d.mid(3, 2) + u'.' + d.mid(0, 2);
}

QString Config::updateDate() const
{
    const QString v = read(QStringLiteral("User"), QStringLiteral("Update"));
    return v.isEmpty() ? QStringLiteral("2000.12.31") : v;
}

bool Config::setUpdateDate(const QDate &date)
{
    return write(QStringLiteral("User"), QStringLiteral("Update"), yearFirst(date));
}

bool Config::setBackupDate(const QDate &date)
{
    return write(QStringLiteral("User"), QStringLiteral("Backup"), yearFirst(date));
}

QString Config::setting(const char16_t *key, const char16_t *shipped) const
{
    const QString v = read(QStringLiteral("Einstellungen"), QString::fromUtf16(key));
    return v.isEmpty() ? QString::fromUtf16(shipped) : v;
}

QString Config::databasePassword() const
{
    return setting(u"DatenbankKennwort", u"kiwo");
}

QString Config::backupPassword() const
{
    return setting(u"SicherungKennwort", u"371826");
}

QString Config::shippedDatabasePassword()
{
    return QStringLiteral("kiwo");
}

QString Config::shippedBackupPassword()
{
    return QStringLiteral("371826");
}

namespace {
const QString SettingsSection = QStringLiteral("Einstellungen");
const QString MaintenanceKey = QStringLiteral("WartungKennwort");
} // namespace

QString Config::maintenancePasswordHash()
{
    const QString v = read(SettingsSection, MaintenanceKey);
    if (v.isEmpty())
        return MaintenancePassword::shipped();
    if (MaintenancePassword::looksLikeHash(v))
        return v;
    const QString hashed = MaintenancePassword::hash(v);
    // Without a random salt nothing is written, and no entry matches.
    if (hashed.isEmpty())
        return {};
    write(SettingsSection, MaintenanceKey, hashed);
    return hashed;
}

bool Config::maintenancePasswordMatches(const QString &entry)
{
    return MaintenancePassword::matches(maintenancePasswordHash(), entry);
}

bool Config::setMaintenancePassword(const QString &password)
{
    if (password.isEmpty())
        return false;
    const QString hashed = MaintenancePassword::hash(password);
    return !hashed.isEmpty() && write(SettingsSection, MaintenanceKey, hashed);
}

QString Config::siblingDatabasePassword() const
{
    return setting(u"FaktunaKennwort", u"pelican");
}

} // namespace notella
