// A backup archive to restore may come from anywhere. Its bytes are read as a
// ZIP file: checking it writes nothing, restoring it writes only into the
// program folder, and a restore that fails leaves the folder as it was.

#include "backuparchive.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Every file and folder below path, relative to it; links are listed, never followed.
QSet<QString> contents(const QString &path)
{
    QSet<QString> found;
    const QDir base(path);
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.insert(base.relativeFilePath(it.next()));
    return found;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, QByteArrayView bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes.data(), bytes.size()) == bytes.size();
}

const QByteArray kOldData = QByteArrayLiteral("vorher");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One folder for the whole run: the archive beside the program folder, both inside it.
    static QTemporaryDir *const outside = new QTemporaryDir;
    require(outside->isValid());
    const QString archive = outside->filePath(QStringLiteral("sicherung.zip"));
    const QString folder = outside->filePath(QStringLiteral("programm"));

    QDir(folder).removeRecursively();
    require(QDir().mkpath(folder + QStringLiteral("/daten")));
    require(writeFile(folder + QStringLiteral("/daten/alt.txt"), kOldData));
    require(writeFile(archive, QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size))));
    const QSet<QString> before = contents(folder);
    const QSet<QString> besideBefore = contents(outside->path());

    notella::BackupArchive backup(folder, QStringLiteral("fuzz"));
    backup.setShippedPassword(QStringLiteral("notella"));

    const notella::BackupResult checked = backup.verify(archive);
    require(checked.ok() || !checked.message().isEmpty()); // a refusal always says why
    require(contents(folder) == before);                   // checking writes nothing

    const notella::BackupResult restored = backup.restore(archive);
    require(restored.ok() || !restored.message().isEmpty());
    // A restore checks the whole archive as verify does before it changes anything.
    require(checked.ok() || !restored.ok());
    // Whatever happened, nothing appeared beside the program folder.
    QSet<QString> beside = contents(outside->path());
    for (auto it = beside.begin(); it != beside.end();) {
        if (it->startsWith(QStringLiteral("programm/")))
            it = beside.erase(it);
        else
            ++it;
    }
    QSet<QString> expectedBeside;
    for (const QString &p : besideBefore)
        if (!p.startsWith(QStringLiteral("programm/")))
            expectedBeside.insert(p);
    require(beside == expectedBeside);

    if (!restored.ok()) {
        // A failed restore puts everything back.
        require(contents(folder) == before);
        require(readAll(folder + QStringLiteral("/daten/alt.txt")) == kOldData);
    }
    return 0;
}
