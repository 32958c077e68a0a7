#include "compact.h"

#include "filelock.h"
#include "sqlcipherprovider.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace notella
{

bool CompactDataFile(const QString &path, const QString &password)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Other programs on this file hold the lock shared; replacing the file
    // under them would send their later writes into the old, unlinked copy.
    FileLock alone;
    if (!alone.tryLock(FileLock::lockFileFor(path), FileLock::Mode::Exclusive))
        return false;

    // Holding the file alone, no copy beside it is being written: whatever a
    // compaction killed half-way left there holds letters and only takes room.
    SqlCipherProvider::removeStaleCopies(path);

    QString temp;
    try {
        temp = SqlCipherProvider::reserveCopyName(path);
        SqlCipherProvider source;
        source.openFile(path, password);
        source.exportCheckedTo(temp, password);
    } catch (const ProviderException &) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        return false;
    }
    QFile::setPermissions(temp, QFile::permissions(path));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData(), ec);
    if (ec) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace notella
