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

// "*.exe" everywhere; on systems with an executable bit, every file that carries it.
inline bool isExecutable(const QFileInfo &info)
{
    if (info.fileName().endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    return (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) !=
           0;
#endif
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
