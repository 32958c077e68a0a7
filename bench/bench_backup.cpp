// BACKUP_200MB: backing up a 200 MB program folder (a 150 MB database file of
// letters, index pages, embedded pictures and free pages; pictures; dictionaries
// and texts) against `zip -9 -r -P` on the same folder (reference).
// RESTORE_200MB: restoring that archive over the folder against `unzip -o -P`.
// The folder is made once, under the benchmark's own folder.

#include "backuparchive.h"
#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace
{

const QString kPassword = u"371826"_s;
constexpr qint64 kMB = 1024 * 1024;

QString dataRoot()
{
    // Beside the executable rather than in a temporary directory, so that the generated folder is
    // still there for the next run.
    return QCoreApplication::applicationDirPath() + u"/backup-data"_s;
}
QString programFolder()
{
    return dataRoot() + u"/program"_s;
}

const char *const kWords[] = {
    "Sehr",   "geehrte",      "Damen",    "und",     "Herren",      "vielen",  "Dank",    "für",
    "Ihr",    "Schreiben",    "vom",      "wir",     "bestätigen",  "hiermit", "den",     "Eingang",
    "Ihrer",  "Bestellung",   "Rechnung", "Angebot", "Lieferung",   "Termin",  "Vertrag", "Kündigung",
    "Mit",    "freundlichen", "Grüßen",   "Anlagen", "Überweisung", "Betrag",  "Euro",    "Konto",
    "Straße", "Köln",         "München",  "Hamburg", "GmbH",        "bitte",   "zurück",  "Unterlagen"};

// One 4 KB page of a database of letters: record text, index keys, an embedded
// picture or free space, in the mix such files have.
void fillPage(QByteArray &page, QRandomGenerator &rng)
{
    // Of 100 draws, 0 to 54 give record text, 55 to 74 index entries, 75 to 89 random bytes and 90
    // to 99 an empty page: 55, 20, 15 and 10 percent. The mix decides how well the file
    // compresses, so changing it makes results incomparable with earlier ones.
    const int kind = int(rng.bounded(100));
    char *p = page.data();
    const int size = int(page.size());
    if (kind < 55) {
        int pos = 0;
        while (pos < size) {
            QByteArray field;
            // One field in twelve is a piece of RTF, and one in eight of the others a date. The
            // upper bounds are exclusive: days run from 1 to 28, months from 1 to 12 and years
            // from 2010 to 2024, as in "7.3.2018".
            if (rng.bounded(12) == 0)
                field = "{\\rtf1\\ansi\\deff0 " + QByteArray::number(rng.bounded(100000)) + "}";
            else if (rng.bounded(8) == 0)
                field = QByteArray::number(rng.bounded(1, 29)) + '.' +
                        QByteArray::number(rng.bounded(1, 13)) + ".20" +
                        QByteArray::number(rng.bounded(10, 25));
            else
                field = kWords[rng.bounded(int(std::size(kWords)))];
            field += rng.bounded(15) == 0 ? '\0' : ' ';
            // The last field is cut at the end of the page, so the copy never runs past the
            // buffer.
            const int n = std::min(int(field.size()), size - pos);
            memcpy(p + pos, field.constData(), size_t(n));
            pos += n;
        }
    } else if (kind < 75) {
        // Keys start below 65536 and grow by 1 to 39 per entry. Neighbours thus share their high
        // bytes, as in a sorted index, while the row numbers beside them are random. A page of
        // 4096 bytes holds 512 such entries.
        quint32 key = rng.generate() & 0xffff;
        for (int pos = 0; pos + 8 <= size; pos += 8) {
            key += rng.bounded(1, 40);
            const quint32 row = rng.bounded(4000000);
            memcpy(p + pos, &key, 4);
            memcpy(p + pos + 4, &row, 4);
        }
    } else if (kind < 90) {
        // Random bytes hardly compress, much like picture data. The count is in 32-bit words: 1024
        // for a page of 4096 bytes.
        rng.fillRange(reinterpret_cast<quint32 *>(p), size / 4);
    } else {
        page.fill('\0');
    }
}

// The same seed gives the same bytes, so a folder built anew matches the old one. Only one page is
// in memory at a time, whatever the size of the file. Missing parent directories are created
// first.
bool writeGenerated(const QString &path, qint64 bytes, quint32 seed, bool pictures)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator rng(seed);
    QByteArray page(4096, '\0');
    for (qint64 done = 0; done < bytes; done += page.size()) {
        if (pictures)
            rng.fillRange(reinterpret_cast<quint32 *>(page.data()), int(page.size() / 4));
        else
            fillPage(page, rng);
        // Cuts the last page if the size is not a multiple of 4096. A file of 200 * 1024 bytes
        // comes out at exactly 50 full pages.
        if (f.write(page.constData(), std::min<qint64>(page.size(), bytes - done)) < 0)
            return false;
    }
    return true;
}

bool writeWordList(const QString &path, qint64 bytes, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator rng(seed);
    QByteArray chunk;
    qint64 done = 0;
    while (done < bytes) {
        chunk.clear();
        // A chunk ends with the line that takes it to 64 KB or beyond, so it may be a little
        // longer. For a text of 102,400 bytes the first chunk is written whole and the second is
        // cut to what remains; "done" may therefore end above "bytes".
        while (chunk.size() < 65536) {
            chunk += kWords[rng.bounded(int(std::size(kWords)))];
            chunk += kWords[rng.bounded(int(std::size(kWords)))];
            chunk += "/" + QByteArray::number(rng.bounded(1000)) + '\n';
        }
        f.write(chunk.constData(), std::min<qint64>(chunk.size(), bytes - done));
        done += chunk.size();
    }
    return true;
}

// 150 MB database, 40 MB pictures, 10 MB dictionaries and texts.
bool prepareFolder()
{
    // The marker is created last, so a folder left half made by an interrupted run lacks it and is
    // built again from nothing. Whoever changes the generated contents must change this name too,
    // or the old folder stays in use.
    const QString marker = dataRoot() + u"/ready-1"_s;
    if (QFile::exists(marker))
        return true;
    QDir(dataRoot()).removeRecursively();
    const QString root = programFolder();
    bool ok = writeGenerated(root + u"/data.zvd"_s, 150 * kMB, 1, false);
    // The seeds differ from file to file (100 to 119 here, 200 to 208 and 300 to 319 below). With
    // equal seeds the pictures would be copies of one another. A failed file ends the loop and
    // skips the later ones.
    for (int i = 0; ok && i < 20; ++i)
        ok = writeGenerated(root + u"/unterschriften/unterschrift%1.jpg"_s.arg(i), 200 * 1024, 100 + i, true);
    for (int i = 0; ok && i < 9; ++i)
        ok = writeGenerated(root + u"/bilder/logo%1.jpg"_s.arg(i), 4 * kMB, 200 + i, true);
    ok = ok && writeWordList(root + u"/Woerterbuecher/GT_Neu.dic"_s, 8 * kMB, 3);
    for (int i = 0; ok && i < 20; ++i)
        ok = writeWordList(root + u"/Vorlagen/brief%1.rtf"_s.arg(i), 100 * 1024, 300 + i);
    QFile config(root + u"/config.ini"_s);
    // The order in this chain matters: the file must be open before it is written to, and nothing
    // is opened once an earlier step has failed.
    ok = ok && config.open(QIODevice::WriteOnly) && config.write("[User]\nUpdate=2026.01.01\n") > 0;
    config.close();
    QFile done(marker);
    return ok && done.open(QIODevice::WriteOnly);
}

// Reads the program folder once, so that both cases find it in the page cache
// and neither pays for the disk alone.
void warmUp()
{
    // The contents are read and thrown away; only the side effect on the page cache counts. The
    // buffer needs no initial value, as read() fills it.
    QDirIterator it(programFolder(), QDir::Files, QDirIterator::Subdirectories);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            while (f.read(buffer.data(), buffer.size()) > 0) {
            }
    }
}

// Writes back what earlier steps left in the page cache, so that no case pays for another's writes.
void settle(benchmark::State &state)
{
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
}

// Waits without a time limit, since packing 200 MB may take long. A program that cannot be
// started, crashes or returns a code other than 0 gives false.
bool runTool(const QString &program, const QStringList &args, const QString &cwd = {})
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString scratch(const QString &name)
{
    return dataRoot() + u'/' + name;
}

void BACKUP_200MB(benchmark::State &state)
{
    const QString out = scratch(u"own.zip"_s);
    for (auto _ : state) {
        // The order of the untimed steps matters. The old archive goes first, then pending writes
        // reach the disk, and last the source files are read, so that they are in the cache when
        // timing starts.
        state.PauseTiming();
        QFile::remove(out);
        ::sync();
        warmUp();
        state.ResumeTiming();
        notella::BackupArchive archive(programFolder(), kPassword);
        archive.setShippedPassword(kPassword); // PKWARE, as the reference writes
        const notella::BackupResult r = archive.create(out);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
    }
}

void BACKUP_200MB_reference(benchmark::State &state)
{
    const QString out = scratch(u"reference.zip"_s);
    for (auto _ : state) {
        state.PauseTiming();
        // zip updates an archive that already exists instead of making a new one, so leaving the
        // last round's file would measure something else.
        QFile::remove(out);
        ::sync();
        warmUp();
        state.ResumeTiming();
        // zip runs inside the program folder and packs ".", which gives entries relative to it.
        // The archive's path is absolute and lies outside that folder, so the archive does not
        // pack itself.
        if (!runTool(u"zip"_s, {u"-q"_s, u"-9"_s, u"-r"_s, u"-P"_s, kPassword, out, u"."_s},
                     programFolder())) {
            state.SkipWithError("zip failed");
            return;
        }
    }
}

// Both restore the same archive over a folder that holds an older copy of every file.
QString restoreArchive()
{
    // Made once and then shared by both restore cases, outside their timing loops. main deletes it
    // at the end, so the next run packs it afresh.
    const QString archive = scratch(u"restore.zip"_s);
    if (!QFile::exists(archive)) {
        notella::BackupArchive a(programFolder(), kPassword);
        a.setShippedPassword(kPassword); // unzip, the reference, reads PKWARE only
        a.create(archive);
    }
    return archive;
}

void restoreTarget(const QString &folder, const QString &archive)
{
    // Fills the target before timing starts, so that even the first round overwrites existing
    // files. Creating new files would be different work from replacing old ones. The database file
    // stands for the whole folder in this test.
    if (!QFile::exists(folder + u"/data.zvd"_s))
        runTool(u"unzip"_s, {u"-q"_s, u"-o"_s, u"-P"_s, kPassword, archive, u"-d"_s, folder});
}

void RESTORE_200MB(benchmark::State &state)
{
    const QString archive = restoreArchive();
    const QString target = scratch(u"restored-own"_s);
    restoreTarget(target, archive);
    for (auto _ : state) {
        // The round before has just written some 200 MB; without this, the next one would share
        // the disk with those writes.
        settle(state);
        notella::BackupArchive a(target, kPassword);
        const notella::BackupResult r = a.restore(archive);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message()));
            return;
        }
    }
}

void RESTORE_200MB_reference(benchmark::State &state)
{
    const QString archive = restoreArchive();
    const QString target = scratch(u"restored-reference"_s);
    restoreTarget(target, archive);
    for (auto _ : state) {
        settle(state);
        if (!runTool(u"unzip"_s, {u"-q"_s, u"-o"_s, u"-P"_s, kPassword, archive, u"-d"_s, target})) {
            state.SkipWithError("unzip failed");
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without the folder there is nothing to measure, so the program ends before any case is
    // registered.
    if (!prepareFolder()) {
        std::fprintf(stderr, "cannot make the program folder under %s\n", qPrintable(dataRoot()));
        return 1;
    }
    using Case = void (*)(benchmark::State &);
    const std::pair<const char *, Case> cases[] = {{"BACKUP_200MB", BACKUP_200MB},
                                                   {"BACKUP_200MB/reference", BACKUP_200MB_reference},
                                                   {"RESTORE_200MB", RESTORE_200MB},
                                                   {"RESTORE_200MB/reference", RESTORE_200MB_reference}};
    for (const auto &[name, fn] : cases)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
    const int rc = benchutil::runAndPrint(argc, argv);
    // The archives of the last runs: faster must not mean noticeably larger than zip -9.
    const qint64 ownSize = QFileInfo(scratch(u"own.zip"_s)).size();
    const qint64 zipSize = QFileInfo(scratch(u"reference.zip"_s)).size();
    if (ownSize > 0 && zipSize > 0)
        std::printf("BACKUP_200MB archive: %.2f MB, zip -9: %.2f MB, size ratio: %.4f\n",
                    double(ownSize) / kMB, double(zipSize) / kMB, double(ownSize) / double(zipSize));
    // The program folder stays for the next run; archives and restored copies go.
    for (const QString &name : {u"own.zip"_s, u"reference.zip"_s, u"restore.zip"_s})
        QFile::remove(scratch(name));
    for (const QString &name : {u"restored-own"_s, u"restored-reference"_s})
        QDir(scratch(name)).removeRecursively();
    // Streaming keeps memory flat however large the database is.
    rusage usage{};
    // Linux reports ru_maxrss in kilobytes, hence the division by 1024. The figure covers this
    // process alone, not the zip and unzip programs it started, and includes the making of the
    // folder if that happened in this run.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("BACKUP_RESTORE_200MB peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return rc;
}
