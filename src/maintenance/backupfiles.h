#pragma once
// File rules shared by writing and restoring backups.

#include <filesystem>
#include <QFileInfo>
#include <QString>

namespace notella::backupfiles
{

// The folder a restore collects its files in before it replaces anything; it
// lies in the program folder so that the final renames stay on one file system.
inline QString stagingPrefix()
{
    return QStringLiteral(".restore-");
}

// A leftover staging folder of an interrupted restore is no data of the program.
inline bool isStagingPath(const QString &relativePath)
{
    return relativePath.startsWith(stagingPrefix()) && relativePath.indexOf(u'/') > 0;
}

// Whether path lies in folder (both absolute, cleaned, without trailing separator).
inline bool isInside(const QString &folder, const QString &path)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return path.size() > folder.size() && path.startsWith(folder, cs) && path.at(folder.size()) == u'/';
}

// Programs of a Windows installation ("*.exe", anywhere in the folder) and the
// tools that come with the program, by name: they belong to the installation,
// not to the user's data. Execute bits say nothing here: data files copied
// from a FAT or NTFS stick carry them too.
inline bool isProgramFileName(const QString &relativePath)
{
    if (relativePath.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return true;
    return relativePath == QStringLiteral("notella-newdb") ||
           relativePath == QStringLiteral("notella-passwd");
}

// The lock file that running programs hold beside a data file ("data.zvd.lck"):
// it describes this moment, not the data, and is neither saved nor restored.
inline bool isLockFile(const QString &relativePath)
{
    return relativePath.endsWith(QStringLiteral(".lck"));
}

inline std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace notella::backupfiles
