#pragma once
// config.ini in the program folder: the shared folder or server, the two
// dates, and the settings that hold the program's built-in secrets.

#include "inifile.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace notella
{

class Config
{
public:
    explicit Config(const QString &programFolder);

    QString read(const QString &section, const QString &key) const { return m_ini.readString(section, key); }
    bool write(const QString &section, const QString &key, const QString &value)
    {
        return m_ini.writeString(section, key, value);
    }

    QString pfad() const { return read(QStringLiteral("Client"), QStringLiteral("Pfad")); }
    bool setPfad(const QString &v) { return write(QStringLiteral("Client"), QStringLiteral("Pfad"), v); }
    QString server() const { return read(QStringLiteral("Client"), QStringLiteral("Server")); }
    QString database() const { return read(QStringLiteral("Client"), QStringLiteral("DB")); }
    QString user() const { return read(QStringLiteral("Client"), QStringLiteral("User")); }
    QString pass() const { return read(QStringLiteral("Client"), QStringLiteral("Pass")); }
    // The update reminder date in the year-first form; "2000.12.31" when empty.
    QString updateDate() const;
    bool setUpdateDate(const QDate &date);
    bool setBackupDate(const QDate &date);

    // The passwords of the data file, the backups and the sibling program's
    // database: from the secret store first; then a value still in the clear in
    // section "Einstellungen"; then the shipped value.
    QString databasePassword() const;
    QString backupPassword() const;
    QString siblingDatabasePassword() const;
    // Keeps an own password in the secret store (never in config.ini) and removes
    // a clear-text value of the key from config.ini. False when the store refused
    // or for an empty password.
    bool setDatabasePassword(const QString &password);
    bool setBackupPassword(const QString &password);
    // Moves the clear-text secrets found in config.ini into the secret store and
    // removes them from the file. Returns the names of those that stay in the file
    // because the store could not take them.
    QStringList moveSecretsToStore();
    static QStringList secretNames();
    // The name a secret of this program folder has in the store.
    QString secretKey(const QString &name) const;
    // The values the program ships with: what files made before an own password was set are keyed with.
    static QString shippedDatabasePassword();
    static QString shippedBackupPassword();

    // The maintenance password is kept as a salted hash (WartungKennwort),
    // never in the clear; without one the hash of the shipped value applies.
    // The stored hash; a value found in the clear is first replaced by its
    // hash in the file (when the file cannot be written, the hash is used
    // for this run only).
    QString maintenancePasswordHash();
    // Compares an entry with the maintenance password: exact and case-sensitive.
    bool maintenancePasswordMatches(const QString &entry);
    // Stores the hash of a new maintenance password; false for an empty one
    // or when config.ini cannot be written.
    bool setMaintenancePassword(const QString &password);

    // Compaction at close copies the data file only when free pages make up at
    // least this share of it, in percent ("KomprimierenAbProzent"; 0: at every
    // close). Without a valid value the program's default applies.
    int compactionFreePercent() const;

    // "2000.12.31": year, month and day of the program-wide "dd.mm.yyyy" form,
    // rearranged so that two dates compare correctly as text.
    static QString yearFirst(const QDate &date);

    const QString &path() const { return m_ini.path(); }

private:
    QString setting(const char16_t *key, const char16_t *shipped) const;
    QString secret(const char16_t *key, const char16_t *shipped) const;
    bool setSecret(const QString &name, const QString &value);
    IniFile m_ini;
};

} // namespace notella
