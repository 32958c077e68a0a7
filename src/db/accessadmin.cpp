#include "accessadmin.h"

#include "filelock.h"
#include "sqlcipherprovider.h"
#include "tivra.h"
#include "tivraconnect.h"

#include <filesystem>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace
{
const QString source = QStringLiteral("SQLCipher");

// The password statement of the old engine read an empty password and the word NULL alike.
bool isNoPassword(const QString &password)
{
    return password.isEmpty() || password.compare(u"NULL", Qt::CaseInsensitive) == 0;
}

// Every program on a data file holds this lock shared (the session's lock file
// beside the data file); a password change needs the file alone, as the old
// engine's exclusive open did.
void lockAlone(notella::FileLock &lock, const QString &fileName)
{
    const QString lockFile = notella::FileLock::lockFileFor(fileName);
    if (!lock.tryLock(lockFile, notella::FileLock::Mode::Exclusive))
        throw ProviderException(
            ProviderResult::Fail,
            QStringLiteral("Die Datei \"%1\" wird von einem anderen Programm verwendet.").arg(fileName),
            source);
}

// Rewrites the open database into a new file with the new key (or none) and
// puts it in place of the old one in one step.
void rewriteWithKey(SqlCipherProvider &db, const QString &fileName, const QString &newKey)
{
    const QString temp = SqlCipherProvider::reserveCopyName(fileName);
    // The same checks as a compaction's copy passes before it replaces anything.
    db.exportCheckedTo(temp, newKey);
    db.close();
    QFile::setPermissions(temp, QFile::permissions(fileName));
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(fileName.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        throw ProviderException(ProviderResult::Fail,
                                QStringLiteral("Die Datei \"%1\" kann nicht ersetzt werden: %2")
                                    .arg(fileName, QString::fromLocal8Bit(ec.message())),
                                source);
    }
}
} // namespace

bool CreateAccess_DB(TTivraConnect &connection, const QString &FileName, const QString &DBPassword)
{
    connection.ClearLastError();
    try {
        SqlCipherProvider::createDatabase(FileName, isNoPassword(DBPassword) ? QString() : DBPassword);
        return true;
    } catch (const ProviderException &e) {
        connection.ReportOleError(e.error(), connection.ShowMSG());
        return false;
    }
}

bool CreateAccess_DB(TTivra &tivra, const QString &FileName, const QString &DBPassword)
{
    if (tivra.DBType() != db_MSAccess)
        return false;
    return CreateAccess_DB(*tivra.DBConnection(), FileName, DBPassword);
}

bool SetAccessDB_Password(TTivraConnect &connection, const QString &FileName, const QString &NewDBPassword,
                          const QString &OldDBPassword)
{
    connection.ClearLastError();
    const bool noNew = isNoPassword(NewDBPassword);
    const bool noOld = isNoPassword(OldDBPassword);
    if (noNew && noOld)
        return false;
    try {
        const QString file = FileName.trimmed();
        if (!QFileInfo(file).isFile())
            throw ProviderException(ProviderResult::Fail,
                                    QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(file),
                                    source);
        notella::FileLock alone;
        lockAlone(alone, file);
        SqlCipherProvider::removeStaleCopies(file);
        SqlCipherProvider db;
        // A wrong old password shows here, at the first read.
        db.openFile(file, noOld ? QString() : OldDBPassword);
        // Always written anew into a checked copy that replaces the file in one
        // step: a re-key in place that is interrupted, or goes wrong, would leave
        // the only file half in the old key and half in the new one.
        rewriteWithKey(db, file, noNew ? QString() : NewDBPassword);
        return true;
    } catch (const ProviderException &e) {
        connection.ReportOleError(e.error(), connection.ShowMSG());
        return false;
    }
}

bool SetAccessDB_Password(TTivra &tivra, const QString &FileName, const QString &NewDBPassword,
                          const QString &OldDBPassword)
{
    if (tivra.DBType() != db_MSAccess)
        return false;
    return SetAccessDB_Password(*tivra.DBConnection(), FileName, NewDBPassword, OldDBPassword);
}

bool AccessDB_KeyOpens(const QString &FileName, const QString &Password)
{
    const QByteArray file = QFile::encodeName(FileName.trimmed());
    if (!QFileInfo(FileName.trimmed()).isFile())
        return false;
    const QList<int> pageSizes = isNoPassword(Password) ? QList<int>{0}
                                                        : QList<int>{SqlCipherProvider::CipherPageSize,
                                                                     SqlCipherProvider::LegacyCipherPageSize};
    for (const int pageSize : pageSizes) {
        sqlite3 *db = nullptr;
        // Read-only and without a journal of its own: the check never writes to the file.
        int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK && pageSize != 0)
            rc = SqlCipherProvider::applyKey(db, Password.toUtf8(), pageSize);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, SqlCipherProvider::BusyTimeoutMs);
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK)
            return true;
    }
    return false;
}

bool CompressAccessDB(TTivraConnect &connection, const QString &FileName, const QString &TempFile)
{
    connection.ClearLastError();
    try {
        SqlCipherProvider db;
        db.openFile(FileName.trimmed(), QString());
        db.exportTo(TempFile.trimmed(), QString());
        return true;
    } catch (const ProviderException &e) {
        connection.ReportOleError(e.error(), connection.ShowMSG());
        return false;
    }
}

bool GetMSSQLServerlist(TTivra &tivra, QStringList &list)
{
    list.clear();
    TTivraConnect &connection = *tivra.DBConnection();
    connection.ClearLastError();
    connection.ReportOleError(
        {ProviderResult::ProviderNotFound,
         QStringLiteral("Die Liste der SQL Server im Netzwerk kann auf diesem System nicht "
                        "ermittelt werden."),
         QStringLiteral("SQLDMO.Application")},
        connection.ShowMSG());
    return false;
}
