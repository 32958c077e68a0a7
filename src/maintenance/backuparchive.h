#pragma once
// The backup of the program folder: one ZIP file whose entries are deflated,
// on every core, and encrypted with the password. An own password gets
// AES-256 (WinZip AE-2, read by 7-Zip); the shipped password keeps ZIP's
// traditional PKWARE encryption, so that old tools and old backups go on
// working. No widgets: the backup window drives it, tests and benchmarks call
// it directly.

#include <functional>
#include <QString>
#include <QStringList>

class QDate;

namespace notella
{

// How far the work has come, in bytes: the current file and the whole archive.
struct BackupProgress {
    QString file; // relative to the program folder, '/' separators
    qint64 fileDone = 0;
    qint64 fileSize = 0;
    qint64 totalDone = 0;
    qint64 totalSize = 0;
};

struct BackupResult {
    enum class Status {
        Ok,
        TargetExists,       // the archive file exists already; it is never overwritten
        SourceUnreadable,   // a file of the program folder cannot be read
        ArchiveUnwritable,  // the archive cannot be written (folder, rights, full disk)
        Damaged,            // the archive cannot be read: damaged, truncated or another password
        UnsafePath,         // an entry would land outside the program folder
        FolderUnwritable,   // a file of the program folder cannot be written or replaced
        NoSpace,            // not room enough beside the program folder for the restored files
        RollbackIncomplete, // a failed restore could not put every file back
        InUse,              // another program has a data file of the folder open
        WrongPassword,      // neither the password nor (for PKWARE archives) the shipped one opens it
    };
    enum class Encryption { None, Pkware, Aes };

    Status status = Status::Ok;
    QString path;   // the file or entry concerned
    QString detail; // the system's or the library's own words, for the log
    int files = 0;  // files archived or checked/restored
    // What a backup left out, each as "path (why)": program files, links.
    QStringList leftOut;
    // How the archive's entries are encrypted (restore and verify), for the message.
    Encryption encryption = Encryption::None;

    bool ok() const { return status == Status::Ok; }
    // The German text that tells the user what happened.
    QString message() const;
    // The German list of what was left out, to go below the success message;
    // empty when nothing was.
    QString leftOutText() const;
};

class BackupArchive
{
public:
    using ProgressHandler = std::function<void(const BackupProgress &)>;

    // programFolder: the folder to back up and restore into, with or without a trailing separator.
    BackupArchive(const QString &programFolder, const QString &password);

    // The running program: never archived, never replaced by a restore.
    void setExecutable(const QString &path) { m_executable = path; }
    // The password the program ships with. Archives made with it stay PKWARE, every
    // other password gets AES-256; a PKWARE archive the password does not open is
    // tried with this one too, as backups made before an own password was set use it.
    void setShippedPassword(const QString &password) { m_shippedPassword = password; }
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }

    // "Quillo-backup-20-12-2020": the day as "dd.mm.yyyy" with each point replaced by "-".
    static QString suggestedName(const QDate &day);
    // The log of the last backup, in the program folder.
    static QString logFileName() { return QStringLiteral("Backup.log"); }
    // The relative path ('/' separators) an entry name may be restored to; an empty
    // text when the name is empty, absolute, names a drive, steps up with "..", or holds
    // control characters. Backslashes count as separators, as Windows tools write them.
    static QString safeEntryPath(const QString &name);

    // The files a backup takes, relative and sorted: every file of the program folder
    // and its subfolders except the program's own files, links, the log, lock files
    // and leftovers of a restore. leftOut receives the program files and links
    // ("path (why)"); the log, lock files and leftovers are no data and not listed.
    QStringList filesToBackUp(QStringList *leftOut = nullptr) const;

    // Writes a new archive; an existing file is left alone (TargetExists).
    BackupResult create(const QString &archivePath);
    // Reads every entry as a restore would and checks it; writes nothing.
    BackupResult verify(const QString &archivePath);
    // Checks the whole archive first, then replaces the files of the program folder, each
    // one atomically; files not in the archive stay. On any failure the folder is as before.
    // A data file of the folder that another program has open (its data lock) is not
    // replaced under it: the restore is refused (InUse). Locks this process holds are
    // given up for it.
    BackupResult restore(const QString &archivePath);

private:
    friend class BackupReader;
    friend class BackupWriter;

    bool isProgramFile(const QString &relativePath, const QString &absolutePath) const;
    QString executableRelativePath() const;
    void report(const BackupProgress &progress) const
    {
        if (m_progress)
            m_progress(progress);
    }

    QString m_root; // canonical program folder, no trailing separator
    BackupResult read(const QString &archivePath, bool replaceFiles);

    QString m_password;
    QString m_shippedPassword;
    QString m_executable;
    ProgressHandler m_progress;
};

} // namespace notella
