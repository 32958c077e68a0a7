#include "config.h"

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

QString Config::maintenancePassword() const
{
    return setting(u"WartungKennwort", u"Mirabex");
}

QString Config::siblingDatabasePassword() const
{
    return setting(u"FaktunaKennwort", u"pelican");
}

} // namespace notella
