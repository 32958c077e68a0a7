/*
 * Gives typed access to config.ini and decides where each password comes from. Reads and writes of
 * plain settings go straight to the IniFile, with a default where the file has no value. The three
 * passwords that must be recoverable go through secret and setSecret, which put the secret store
 * ahead of the file. The maintenance password is only ever compared, so it stays in the file as a
 * hash.
 */
#include "config.h"

#include "compact.h"

#include "maintenanceconsole.h"
#include "secretstore.h"

#include <QFileInfo>

namespace notella
{

Config::Config(const QString &programFolder) : m_ini(programFolder + QStringLiteral("config.ini")) {}

// Cuts the parts out by position: "05.03.2024" gives "2024", "03" and "05", joined as
// "2024.03.05".
QString Config::yearFirst(const QDate &date)
{
    const QString d = date.toString(QStringLiteral("dd.MM.yyyy"));
    return d.mid(6, 4) + u'.' + d.mid(3, 2) + u'.' + d.mid(0, 2);
}

QString Config::updateDate() const
{
    const QString v = read(QStringLiteral("User"), QStringLiteral("Update"));
    // The default sorts before later dates when compared as text, so a missing entry acts like a
    // reminder date long past.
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

// A key that is present but empty counts as missing, because readString returns the same empty
// text for both.
QString Config::setting(const char16_t *key, const char16_t *shipped) const
{
    const QString v = read(QStringLiteral("Einstellungen"), QString::fromUtf16(key));
    return v.isEmpty() ? QString::fromUtf16(shipped) : v;
}

// For config.ini in /srv/notella the name becomes "DatenbankKennwort (/srv/notella)". The path is
// part of the name, so after the folder is moved its stored secrets are no longer found.
QString Config::secretKey(const QString &name) const
{
    // One workstation may hold several program folders, each with its own data.
    return name + QStringLiteral(" (") + QFileInfo(m_ini.path()).absolutePath() + u')';
}

QString Config::secret(const char16_t *key, const char16_t *shipped) const
{
    const QString name = QString::fromUtf16(key);
    QString value;
    if (secretStore().read(secretKey(name), &value) == SecretStore::Status::Ok && !value.isEmpty())
        return value;
    // A value still in the clear in config.ini (moved into the store at start, where it can be).
    return setting(key, shipped);
}

// The store is written first, so a failure there leaves the clear text usable. False can also mean
// that the store has the new value and only the removal from the file failed.
bool Config::setSecret(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return false;
    if (secretStore().write(secretKey(name), value) != SecretStore::Status::Ok)
        return false;
    // An older clear-text value would otherwise be read again when the store is unreachable.
    return m_ini.removeKey(QStringLiteral("Einstellungen"), name);
}

// May run at each start: names without clear text are skipped. A name is kept when the store is
// unreachable, refuses the value or holds an empty one, and also when the file cannot be
// rewritten.
QStringList Config::moveSecretsToStore()
{
    QStringList kept;
    for (const QString &name : secretNames()) {
        const QString clear = read(QStringLiteral("Einstellungen"), name);
        if (clear.isEmpty())
            continue;
        // A value already in the store was set later, in the program: it wins.
        QString stored;
        const SecretStore::Status s = secretStore().read(secretKey(name), &stored);
        // Only NotFound leads to a write. After another error the store might already hold a newer
        // value that must not be overwritten.
        const bool inStore = (s == SecretStore::Status::Ok && !stored.isEmpty()) ||
                             (s == SecretStore::Status::NotFound &&
                              secretStore().write(secretKey(name), clear) == SecretStore::Status::Ok);
        // Without the store the clear text stays: removing it would lose the key to the data.
        if (!inStore || !m_ini.removeKey(QStringLiteral("Einstellungen"), name))
            kept.append(name);
    }
    return kept;
}

// These names must match the keys used by the password getters; one left out here would stay in
// the clear in config.ini.
QStringList Config::secretNames()
{
    return {QStringLiteral("DatenbankKennwort"), QStringLiteral("SicherungKennwort"),
            QStringLiteral("FaktunaKennwort")};
}

QString Config::databasePassword() const
{
    // The fallback has to equal shippedDatabasePassword(), and likewise for the backup password,
    // since files made with the shipped value are opened through those functions.
    return secret(u"DatenbankKennwort", u"kiwo");
}

QString Config::backupPassword() const
{
    return secret(u"SicherungKennwort", u"371826");
}

bool Config::setDatabasePassword(const QString &password)
{
    return setSecret(QStringLiteral("DatenbankKennwort"), password);
}

bool Config::setBackupPassword(const QString &password)
{
    return setSecret(QStringLiteral("SicherungKennwort"), password);
}

QString Config::shippedDatabasePassword()
{
    return QStringLiteral("kiwo");
}

QString Config::shippedBackupPassword()
{
    return QStringLiteral("371826");
}

namespace
{
const QString SettingsSection = QStringLiteral("Einstellungen");
const QString MaintenanceKey = QStringLiteral("WartungKennwort");
} // namespace

// Not const, because a clear-text value is hashed and written back on first use. The result of
// that write is ignored: if it fails, the returned hash still serves this call.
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

// An empty hash means no salt was available; the old password then stays in force.
bool Config::setMaintenancePassword(const QString &password)
{
    if (password.isEmpty())
        return false;
    const QString hashed = MaintenancePassword::hash(password);
    return !hashed.isEmpty() && write(SettingsSection, MaintenanceKey, hashed);
}

QString Config::siblingDatabasePassword() const
{
    return secret(u"FaktunaKennwort", u"pelican");
}

// Text that is not a whole number from 0 to 100, such as "", "10%" or "101", gives the default,
// while 0 is a valid value of its own.
int Config::compactionFreePercent() const
{
    bool ok = false;
    const int percent =
        read(QStringLiteral("Einstellungen"), QStringLiteral("KomprimierenAbProzent")).trimmed().toInt(&ok);
    return ok && percent >= 0 && percent <= 100 ? percent : DefaultCompactionFreePercent;
}

} // namespace notella
