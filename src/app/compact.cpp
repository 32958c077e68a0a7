#include "compact.h"

#include "filelock.h"
#include "sqlcipherprovider.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace notella {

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

    // A unique name beside the file: the rename below is only atomic within one file system.
    QString temp;
    {
        QTemporaryFile t(info.absolutePath() + QStringLiteral("/~SMXXXXXX"));
        if (!t.open())
            return false;
        temp = t.fileName();
    } // removed here; only the name is used
    QFile::remove(temp);

    try {
        {
            SqlCipherProvider source;
            source.openFile(path, password);
            source.exportTo(temp, password);
        }
        // Check the copy before it replaces anything.
        SqlCipherProvider copy;
        copy.openFile(temp, password);
        auto rs = copy.query(QStringLiteral("PRAGMA quick_check"));
        rs->moveFirst();
        if (rs->eof() || rs->value(0).toString() != u"ok")
            throw ProviderException(ProviderResult::Fail, QStringLiteral("quick_check"), QString());
        copy.close();
    } catch (const ProviderException &) {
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
