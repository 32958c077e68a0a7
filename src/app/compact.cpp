#include "compact.h"

#include "filelock.h"
#include "sqlcipherprovider.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace notella
{

bool CompactDataFile(const QString &path, const QString &password, int minFreePercent)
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
        SqlCipherProvider source;
        source.openFile(path, password);
        if (minFreePercent > 0) {
            const auto count = [&source](const char16_t *pragma) {
                auto rs = source.query(QString::fromUtf16(pragma));
                rs->moveFirst();
                return rs->eof() ? 0 : rs->value(0).toLongLong();
            };
            const qint64 pages = count(u"PRAGMA page_count");
            const qint64 free = count(u"PRAGMA freelist_count");
            if (pages <= 0 || free * 100 < pages * minFreePercent)
                return false;
        }
        temp = SqlCipherProvider::reserveCopyName(path);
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
