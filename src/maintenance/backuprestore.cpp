// Reading a backup back: first the whole archive is read and checked into a
// staging folder, and only when every entry came out whole does a single file
// of the program folder change.

#include "backuparchive.h"
#include "backupfiles.h"
#include "filelock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <system_error>
#include <vector>
#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace notella
{

namespace fs = std::filesystem;
using Status = BackupResult::Status;
using Encryption = BackupResult::Encryption;

namespace
{

// Unix mode bits as ZIP tools store them in the upper half of the external attributes.
constexpr zip_uint32_t kTypeMask = 0170000;
constexpr zip_uint32_t kTypeLink = 0120000;
constexpr zip_uint32_t kTypeDir = 0040000;

QFileDevice::Permissions permissionsFromMode(zip_uint32_t mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040)
        p |= QFileDevice::ReadGroup;
    if (mode & 0020)
        p |= QFileDevice::WriteGroup;
    if (mode & 0004)
        p |= QFileDevice::ReadOther;
    if (mode & 0002)
        p |= QFileDevice::WriteOther;
    return p;
}

constexpr QFileDevice::Permissions kExecute =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Makes the written data durable before the rename makes it visible, so that a
// crash right after a restore never leaves a replaced file empty.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fdatasync(file.handle()) == 0;
#else
    return true;
#endif
}

bool pathExists(const QString &path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(backupfiles::fsPath(path), ec));
}

} // namespace

class BackupReader
{
public:
    BackupReader(const BackupArchive &archive, const QString &archivePath, bool replaceFiles,
                 const QString &password)
        : m_archive(archive), m_archivePath(archivePath), m_replace(replaceFiles),
          m_canonicalRoot(archive.m_root), m_password(password)
    {
    }

    BackupResult run();

private:
    struct Entry {
        zip_uint64_t index = 0;
        QString name; // as stored, for messages
        QString rel;  // where it goes, relative to the program folder
        bool directory = false;
        qint64 size = 0;
        quint32 crc = 0;
        bool checkCrc = false;
        qint64 mtime = -1;
        qint64 mode = -1; // Unix mode from the archive, -1 when none
        QString staged;
    };
    struct Replaced {
        QString target;
        QString previous; // the old file, kept in the staging folder; empty when there was none
    };

    BackupResult plan(zip_t *za);
    BackupResult checkTarget(const Entry &e) const;
    BackupResult lockDataFiles(bool makeLockFiles);
    BackupResult extract(zip_t *za, Entry &e);
    BackupResult commit();
    QString rollback();
    bool makeFolders(const QString &rel, bool includingLast);

    BackupResult error(Status status, const QString &path, const QString &detail = {}) const
    {
        BackupResult r;
        r.status = status;
        r.path = path;
        r.detail = detail;
        return r;
    }
    BackupResult damaged(const QString &detail) const
    {
        return error(Status::Damaged, m_archivePath, detail);
    }
    // A password check that fails says so; a CRC or inflate error after a
    // passed check may be damage or a wrong password and stays "damaged".
    BackupResult readFailed(int zipError, const QString &detail) const
    {
        return zipError == ZIP_ER_WRONGPASSWD || zipError == ZIP_ER_NOPASSWD
                   ? error(Status::WrongPassword, m_archivePath, detail)
                   : damaged(detail);
    }

    const BackupArchive &m_archive;
    QString m_archivePath;
    bool m_replace;
    QString m_canonicalRoot;
    std::vector<Entry> m_entries;
    BackupProgress m_progress;
    QString m_password;
    QTemporaryDir *m_staging = nullptr;
    std::vector<Replaced> m_replaced;
    std::vector<QString> m_createdDirs;
    std::vector<std::unique_ptr<FileLock>> m_dataLocks;
    QSet<QString> m_lockedFiles;
};

// A data file is replaced only while no program has it open: every program
// holds its lock shared, so taking it alone proves nobody does, and keeps a
// program that starts meanwhile waiting until the files are in place.
// Once early, for the lock files that are there (refusing before the work is
// done), and once right before the files are replaced, making the lock files
// of data files that have none yet.
BackupResult BackupReader::lockDataFiles(bool makeLockFiles)
{
    for (const Entry &e : m_entries) {
        if (e.directory)
            continue;
        const QString target = m_canonicalRoot + u'/' + e.rel;
        const QString lockFile = FileLock::lockFileFor(target);
        const bool dataFile = e.rel.endsWith(QStringLiteral(".zvd"), Qt::CaseInsensitive);
        if (m_lockedFiles.contains(lockFile) || !QFileInfo(target).isFile() ||
            !(QFileInfo::exists(lockFile) || (makeLockFiles && dataFile)))
            continue;
        // This program's own connections are closed by now; its lock goes too.
        FileLock::releaseOwnLocks(lockFile);
        auto lock = std::make_unique<FileLock>();
        if (!lock->tryLock(lockFile, FileLock::Mode::Exclusive))
            return lock->openError().isEmpty() ? error(Status::InUse, target)
                                               : error(Status::FolderUnwritable, lockFile, lock->openError());
        m_dataLocks.push_back(std::move(lock));
        m_lockedFiles.insert(lockFile);
    }
    return {};
}

BackupResult BackupReader::plan(zip_t *za)
{
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count <= 0)
        return damaged(QStringLiteral("keine Einträge"));

    const QString exe = m_archive.executableRelativePath();
    QSet<QString> files;
    QSet<QString> dirs;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        const char *raw = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!raw || zip_stat_index(za, i, 0, &st) != 0)
            return damaged(QString::fromLocal8Bit(zip_strerror(za)));
        Entry e;
        e.index = i;
        e.name = QString::fromUtf8(raw);
        e.rel = BackupArchive::safeEntryPath(e.name);
        if (e.rel.isEmpty())
            return error(Status::UnsafePath, e.name);
        e.directory = e.name.endsWith(u'/') || e.name.endsWith(u'\\');

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = attributes >> 16;
            // A link stored in the archive could point anywhere; a later entry would
            // then be written through it. Backups never hold links.
            if ((mode & kTypeMask) == kTypeLink)
                return error(Status::UnsafePath, e.name);
            if ((mode & kTypeMask) == kTypeDir)
                e.directory = true;
            if (mode != 0)
                e.mode = mode;
        }

        if (e.directory) {
            dirs.insert(e.rel);
        } else {
            if (!(st.valid & ZIP_STAT_SIZE))
                return damaged(e.name);
            if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
                return damaged(
                    QStringLiteral("%1: Kompressionsverfahren %2").arg(e.name).arg(st.comp_method));
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                !zip_encryption_method_supported(st.encryption_method, 0))
                return damaged(
                    QStringLiteral("%1: Verschlüsselung %2").arg(e.name).arg(st.encryption_method));
            if (files.contains(e.rel))
                return damaged(QStringLiteral("%1 doppelt").arg(e.name));
            e.size = qint64(st.size);
            // WinZip AES entries carry no CRC; their own authentication code is checked instead.
            const bool aes =
                (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192 ||
                 st.encryption_method == ZIP_EM_AES_256);
            e.checkCrc = (st.valid & ZIP_STAT_CRC) && !aes;
            e.crc = st.crc;
            if (st.valid & ZIP_STAT_MTIME)
                e.mtime = qint64(st.mtime);
            files.insert(e.rel);
            const QStringList parts = e.rel.split(u'/');
            for (qsizetype k = 1; k < parts.size(); ++k)
                dirs.insert(parts.mid(0, k).join(u'/'));
        }
        // What a backup never takes, a restore never puts in place: the running program, the
        // program's other files, and lock files (replacing one would take it away from the
        // programs that hold it).
        if (!e.directory &&
            (e.rel == exe || backupfiles::isProgramFileName(e.rel) || backupfiles::isLockFile(e.rel)))
            continue;
        m_entries.push_back(e);
        if (!e.directory)
            m_progress.totalSize += e.size;
    }
    for (const QString &f : std::as_const(files))
        if (dirs.contains(f))
            return damaged(QStringLiteral("%1 ist Datei und Ordner zugleich").arg(f));

    for (const Entry &e : m_entries)
        if (BackupResult r = checkTarget(e); !r.ok())
            return r;
    return {};
}

// Each step of the way to the target that exists already must stay in the
// program folder: a link to elsewhere would carry the write out of it.
BackupResult BackupReader::checkTarget(const Entry &e) const
{
    const QStringList parts = e.rel.split(u'/');
    QString path = m_canonicalRoot;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        path += u'/' + parts.at(k);
        const QFileInfo info(path);
        const bool last = k == parts.size() - 1;
        if (info.isSymLink()) {
            const QString real = info.canonicalFilePath();
            if (real.isEmpty() || !backupfiles::isInside(m_canonicalRoot, real))
                return error(Status::UnsafePath, e.name);
        }
        if (!info.exists())
            return {};
        if ((!last || e.directory) && !info.isDir())
            return error(Status::FolderUnwritable, path);
        if (last && !e.directory && info.isDir())
            return error(Status::FolderUnwritable, path);
    }
    return {};
}

BackupResult BackupReader::extract(zip_t *za, Entry &e)
{
    zip_file_t *zf = zip_fopen_index(za, e.index, 0);
    if (!zf)
        return readFailed(zip_error_code_zip(zip_get_error(za)),
                          QStringLiteral("%1: %2").arg(e.name, QString::fromLocal8Bit(zip_strerror(za))));

    QFile out;
    if (m_replace) {
        e.staged = m_staging->filePath(QString::number(e.index));
        out.setFileName(e.staged);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            return error(Status::FolderUnwritable, m_canonicalRoot + u'/' + e.rel, out.errorString());
        }
    }

    m_progress.file = e.rel;
    m_progress.fileDone = 0;
    m_progress.fileSize = e.size;
    m_archive.report(m_progress);

    // Streamed in pieces: a database file of any size never sits in memory.
    std::vector<char> buffer(256 * 1024);
    uLong crc = crc32(0L, nullptr, 0);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            // With traditional encryption a wrong password passes its one-byte check
            // now and then; it shows here, as a decompression or CRC error.
            const QString detail = QString::fromLocal8Bit(zip_file_strerror(zf));
            const int code = zip_error_code_zip(zip_file_get_error(zf));
            zip_fclose(zf);
            return readFailed(code, QStringLiteral("%1: %2").arg(e.name, detail));
        }
        if (n == 0)
            break;
        done += n;
        if (done > e.size) {
            zip_fclose(zf);
            return damaged(QStringLiteral("%1: länger als angegeben").arg(e.name));
        }
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(buffer.data()), z_size_t(n));
        if (m_replace && out.write(buffer.data(), n) != n) {
            zip_fclose(zf);
            return error(out.error() == QFileDevice::ResourceError ? Status::NoSpace
                                                                   : Status::FolderUnwritable,
                         m_canonicalRoot + u'/' + e.rel, out.errorString());
        }
        m_progress.fileDone += n;
        m_progress.totalDone += n;
        m_archive.report(m_progress);
    }
    if (zip_fclose(zf) != 0)
        return damaged(e.name);
    if (done != e.size || (e.checkCrc && crc != e.crc))
        return damaged(QStringLiteral("%1: Prüfsumme oder Länge falsch").arg(e.name));

    if (m_replace) {
        if (e.mtime >= 0 && out.flush())
            out.setFileTime(QDateTime::fromSecsSinceEpoch(e.mtime), QFileDevice::FileModificationTime);
        if (!syncToDisk(out))
            return error(Status::FolderUnwritable, m_canonicalRoot + u'/' + e.rel, out.errorString());
        out.close();
    }
    return {};
}

// Creates the folders on the way to rel (and rel itself when includingLast), noting
// which are new so that a rollback can take them away again.
bool BackupReader::makeFolders(const QString &rel, bool includingLast)
{
    const QStringList parts = rel.split(u'/');
    QString path = m_canonicalRoot;
    for (qsizetype k = 0; k < parts.size() - (includingLast ? 0 : 1); ++k) {
        path += u'/' + parts.at(k);
        if (pathExists(path))
            continue;
        std::error_code ec;
        if (!fs::create_directory(backupfiles::fsPath(path), ec))
            return false;
        m_createdDirs.push_back(path);
    }
    return true;
}

BackupResult BackupReader::commit()
{
    for (const Entry &e : m_entries) {
        const QString target = m_canonicalRoot + u'/' + e.rel;
        if (!makeFolders(e.rel, e.directory))
            return error(Status::FolderUnwritable, target);
        if (e.directory)
            continue;

        // Rights stay as the program folder has them; a new file takes those of the
        // archive. Never the execute bits: a backup holds data, not programs.
        const bool existed = pathExists(target);
        QFileDevice::Permissions perms;
        if (existed && !QFileInfo(target).isSymLink())
            perms = QFile::permissions(target) & ~kExecute;
        else if (e.mode >= 0)
            perms = permissionsFromMode(zip_uint32_t(e.mode));
        if (perms)
            QFile::setPermissions(e.staged, perms);

        std::error_code ec;
        QString previous;
        if (existed) {
            // A second name for the old file keeps it for a rollback without copying it.
            previous = m_staging->filePath(QStringLiteral("alt-%1").arg(e.index));
            fs::create_hard_link(backupfiles::fsPath(target), backupfiles::fsPath(previous), ec);
            if (ec) {
                ec.clear();
                fs::copy(backupfiles::fsPath(target), backupfiles::fsPath(previous),
                         fs::copy_options::copy_symlinks, ec);
            }
            if (ec)
                return error(Status::FolderUnwritable, target, QString::fromLocal8Bit(ec.message().c_str()));
        }
        // rename() replaces the file in one step: readers see the old or the new one, never a mix.
        fs::rename(backupfiles::fsPath(e.staged), backupfiles::fsPath(target), ec);
        if (ec)
            return error(Status::FolderUnwritable, target, QString::fromLocal8Bit(ec.message().c_str()));
        m_replaced.push_back({target, previous});
    }
    return {};
}

// Puts back what commit() replaced; returns the first file that could not be put back.
QString BackupReader::rollback()
{
    QString failed;
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it) {
        std::error_code ec;
        if (it->previous.isEmpty())
            fs::remove(backupfiles::fsPath(it->target), ec);
        else
            fs::rename(backupfiles::fsPath(it->previous), backupfiles::fsPath(it->target), ec);
        if (ec && failed.isEmpty())
            failed = it->target;
    }
    for (auto it = m_createdDirs.rbegin(); it != m_createdDirs.rend(); ++it) {
        std::error_code ec;
        fs::remove(backupfiles::fsPath(*it), ec); // only succeeds when empty, as intended
    }
    return failed;
}

BackupResult BackupReader::run()
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), ZIP_RDONLY, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString detail = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return damaged(detail);
    }
    const QByteArray password = m_password.toUtf8();
    zip_set_default_password(za, password.constData());

    // The first encrypted entry tells the kind; the backups of this program use one for all.
    Encryption encryption = Encryption::None;
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n && encryption == Encryption::None; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
            st.encryption_method != ZIP_EM_NONE)
            encryption = st.encryption_method == ZIP_EM_TRAD_PKWARE ? Encryption::Pkware : Encryption::Aes;
    }

    BackupResult result = plan(za);
    if (result.ok() && m_replace)
        result = lockDataFiles(false);
    if (result.ok() && m_replace) {
        const QStorageInfo storage(m_canonicalRoot);
        // Room for every file once more: the old ones stay until the new ones are complete.
        if (storage.isValid() && storage.bytesAvailable() >= 0 &&
            storage.bytesAvailable() < m_progress.totalSize + 1024 * 1024)
            result = error(Status::NoSpace, m_canonicalRoot);
    }

    std::optional<QTemporaryDir> staging;
    if (result.ok() && m_replace) {
        staging.emplace(m_canonicalRoot + u'/' + backupfiles::stagingPrefix() + QStringLiteral("XXXXXX"));
        if (!staging->isValid())
            result = error(Status::FolderUnwritable, m_canonicalRoot, staging->errorString());
        m_staging = &*staging;
    }
    int fileCount = 0;
    for (Entry &e : m_entries) {
        if (!result.ok())
            break;
        if (!e.directory) {
            result = extract(za, e);
            ++fileCount;
        }
    }
    zip_discard(za);

    if (result.ok() && m_replace)
        result = lockDataFiles(true);
    if (result.ok() && m_replace) {
        result = commit();
        if (!result.ok()) {
            const QString failed = rollback();
            if (!failed.isEmpty())
                result = error(Status::RollbackIncomplete, failed, result.detail);
        }
    }
    if (result.ok()) {
        result.path = m_archivePath;
        result.files = fileCount;
    }
    result.encryption = encryption;
    return result;
}

BackupResult BackupArchive::read(const QString &archivePath, bool replaceFiles)
{
    BackupResult result = BackupReader(*this, archivePath, replaceFiles, m_password).run();
    const bool passwordMayBeWrong =
        result.status == Status::WrongPassword || result.status == Status::Damaged;
    // A failed attempt has changed nothing, so the backups made with the shipped
    // password before an own one was set can simply be read once more with it.
    if (passwordMayBeWrong && result.encryption == BackupResult::Encryption::Pkware &&
        !m_shippedPassword.isEmpty() && m_shippedPassword != m_password) {
        const BackupResult second = BackupReader(*this, archivePath, replaceFiles, m_shippedPassword).run();
        if (second.ok() || (second.status != Status::WrongPassword && second.status != Status::Damaged))
            return second;
    }
    if (result.status == Status::WrongPassword && result.encryption == BackupResult::Encryption::None)
        result.status = Status::Damaged;
    return result;
}

BackupResult BackupArchive::verify(const QString &archivePath)
{
    return read(archivePath, false);
}

BackupResult BackupArchive::restore(const QString &archivePath)
{
    return read(archivePath, true);
}

} // namespace notella
