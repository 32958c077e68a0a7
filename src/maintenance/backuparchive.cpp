/*
 * Packs a folder tree into an encrypted ZIP through libzip and words the outcome for the user. A
 * run lists the files, registers each one as a callback source of a new archive, and gives the
 * same list to a ParallelDeflater. File data moves only inside zip_close: libzip calls the
 * callback, which takes finished pieces from the deflater, and the library encrypts and writes
 * them. Progress and the first read failure travel from the callback back to the BackupWriter. The
 * sources and the deflater must therefore stay alive until zip_close has returned.
 */
#include "backuparchive.h"

#include "backupdeflate.h"
#include "backupfiles.h"
#include "clock.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace notella
{

BackupArchive::BackupArchive(const QString &programFolder, const QString &password) : m_password(password)
{
    const QFileInfo info(programFolder);
    m_root = info.canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path
    // stands in then. Relative paths are later cut off by the length of m_root, so it has to be in
    // the same form as the paths it is compared with.
    if (m_root.isEmpty())
        m_root = QDir::cleanPath(info.absoluteFilePath());
}

QString BackupArchive::suggestedName(const QDate &day)
{
    return QStringLiteral("Quillo-backup-") + day.toString(QStringLiteral("dd.MM.yyyy")).replace(u'.', u'-');
}

QString BackupArchive::safeEntryPath(const QString &name)
{
    QString n = name;
    // Converting first lets the checks below see one separator only: "..\x" is caught as a ".."
    // part and "\x" as an absolute path.
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/'))
        return {};
    // "C:" would be a drive on Windows; no backup of ours has such a name.
    if (n.size() >= 2 && n.at(1) == u':' && n.at(0).isLetter())
        return {};
    for (const QChar c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    // Empty and "." parts are dropped, so "a//./b" becomes "a/b". A name made of such parts alone,
    // like "./", ends as the empty text, which callers must treat as a refusal.
    QStringList parts;
    for (const QString &part : n.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            return {};
        if (part != QStringLiteral("."))
            parts.append(part);
    }
    return parts.join(u'/');
}

QString BackupArchive::executableRelativePath() const
{
    if (m_executable.isEmpty())
        return {};
    // m_root is canonical, so the program's path has to be resolved as well before the two are
    // compared. With the root "/opt/n" the program "/opt/n/bin/x" yields "bin/x"; the 1 added to
    // the root's length skips the separator. A program outside the folder yields an empty text.
    QString exe = QFileInfo(m_executable).canonicalFilePath();
    if (exe.isEmpty())
        exe = QFileInfo(m_executable).absoluteFilePath();
    return backupfiles::isInside(m_root, exe) ? exe.mid(m_root.size() + 1) : QString();
}

bool BackupArchive::isProgramFile(const QString &relativePath, const QString &absolutePath) const
{
    if (backupfiles::isProgramFileName(relativePath))
        return true;
    // Without a known executable the file name is the only criterion. With one, the cheap path
    // comparison runs before the look at the disk, and the error_code overload makes equivalent
    // return false instead of throwing when a file cannot be examined.
    if (m_executable.isEmpty())
        return false;
    // The running program, by identity: under its own name or another (a hard link).
    std::error_code ec;
    return relativePath == executableRelativePath() ||
           std::filesystem::equivalent(backupfiles::fsPath(absolutePath), backupfiles::fsPath(m_executable),
                                       ec);
}

QStringList BackupArchive::filesToBackUp(QStringList *leftOut) const
{
    QStringList files;
    QStringList skipped;
    // Links are not followed: what they point to lies outside the program folder
    // or is reached through its real path anyway. They are named in the log and
    // the message, so that nobody takes the backup for complete.
    QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = info.absoluteFilePath().mid(m_root.size() + 1);
        // The link test has to come before isDir, which follows links: a link to a folder would
        // otherwise be passed over without appearing in leftOut.
        if (info.isSymLink()) {
            skipped.append(
                QStringLiteral("%1 (Verknüpfung auf \"%2\")")
                    .arg(QDir::toNativeSeparators(rel), QDir::toNativeSeparators(info.symLinkTarget())));
            continue;
        }
        if (info.isDir())
            continue;
        // The log's name is compared with the whole relative path, so only the one directly in the
        // root is passed over; a "Backup.log" in a subfolder is archived as data.
        if (rel == logFileName() || backupfiles::isStagingPath(rel) || backupfiles::isLockFile(rel))
            continue;
        // Sockets, pipes and devices end here; they are neither folders nor regular files and have
        // no content to archive.
        if (!info.isFile())
            skipped.append(QStringLiteral("%1 (keine gewöhnliche Datei)").arg(QDir::toNativeSeparators(rel)));
        else if (isProgramFile(rel, info.absoluteFilePath()))
            skipped.append(QStringLiteral("%1 (Programmdatei)").arg(QDir::toNativeSeparators(rel)));
        else
            files.append(rel);
    }
    // QDirIterator promises no order; sorting gives the archive, the log and the progress display
    // the same sequence on each run over the same files.
    files.sort();
    skipped.sort();
    if (leftOut)
        *leftOut = skipped;
    return files;
}

// --- Writing -------------------------------------------------------------------------------

class BackupWriter;

namespace
{

// The highest level, as zip -9: the archive is as small as zip's. The second core pays
// for it (level 4 would take half the work for an archive about 2 % larger).
constexpr int kDeflateLevel = 9;

// One file of the program folder as a libzip source of already deflated data: the
// workers of the deflater compress it ahead, libzip only encrypts and writes it.
// It takes the pieces one by one and lets each go once written, and counts the
// file's bytes as they go, for the progress bars.
struct FileSource {
    // libzip keeps the address of this object as the callback's userdata, so it must neither move
    // nor be copied; the error it owns is released exactly once.
    FileSource() { zip_error_init(&error); }
    ~FileSource() { zip_error_fini(&error); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    BackupWriter *writer = nullptr;
    // Null while the entries are being registered; run() sets it and index just before zip_close,
    // and only READ uses them.
    ParallelDeflater *deflater = nullptr;
    int index = 0;
    QString absolutePath;
    QString relativePath;
    qint64 size = 0;
    time_t mtime = 0;
    // What has been handed to libzip so far; complete once the last piece was read.
    int nextPiece = 0;
    // The deflated piece being handed out, and how much of it libzip already has. Both counters
    // equal means a new piece is due.
    QByteArray piece;
    qint64 piecePos = 0;
    qint64 read = 0;
    qint64 compressed = 0;
    quint32 crc = 0;
    bool complete = false;
    zip_error_t error;
};

zip_int64_t fileSourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd);

} // namespace

// The state of a single backup run. The three public notification methods are called by the source
// callback while run() is inside zip_close; they take no lock, so they rely on being called from
// that one thread.
class BackupWriter
{
public:
    BackupWriter(const BackupArchive &archive, const QString &archivePath)
        : m_archive(archive), m_archivePath(archivePath)
    {
    }

    BackupResult run();

    void opened(FileSource &src)
    {
        m_current.file = src.relativePath;
        m_current.fileDone = 0;
        m_current.fileSize = src.size;
        m_archive.report(m_current);
    }
    void advanced(qint64 n)
    {
        // n counts bytes of the original file, not deflated ones, so that the sums can be compared
        // with fileSize and totalSize.
        m_current.fileDone += n;
        m_current.totalDone += n;
        m_archive.report(m_current);
    }
    void failed(const FileSource &src, const QString &detail)
    {
        // Only the first failure is kept. run() prefers it to libzip's own error text, as it names
        // the source file that could not be read.
        if (m_failedFile.isEmpty()) {
            m_failedFile = src.absolutePath;
            m_failedDetail = detail;
        }
    }

private:
    void log(const QString &line)
    {
        // Without an open log the line is dropped silently. Flushing after each line keeps the log
        // useful if the program ends in the middle of a backup.
        if (m_log.isOpen()) {
            m_log.write(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")).toUtf8() +
                        line.toUtf8() + '\n');
            m_log.flush();
        }
    }
    BackupResult fail(BackupResult::Status status, const QString &path, const QString &detail)
    {
        // Reports and logs a failure in one step. It does not touch the archive: whoever holds an
        // open zip_t must discard it, after fetching the error text from it.
        BackupResult r;
        r.status = status;
        r.path = path;
        r.detail = detail;
        log(QStringLiteral("Fehler: %1 (%2)").arg(QDir::toNativeSeparators(path), detail));
        return r;
    }

    const BackupArchive &m_archive;
    QString m_archivePath;
    QFile m_log;
    BackupProgress m_current;
    QString m_failedFile;
    QString m_failedDetail;
};

namespace
{

// Serves libzip's source commands. READ returns the number of bytes delivered, 0 at the end of the
// data and -1 on failure, with the reason left in src->error.
zip_int64_t fileSourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *src = static_cast<FileSource *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        src->nextPiece = 0;
        src->piece.clear();
        src->piecePos = 0;
        src->read = 0;
        src->compressed = 0;
        // crc32 with a null buffer returns zlib's initial value, the start crc32_combine needs for
        // the first piece.
        src->crc = quint32(crc32(0, nullptr, 0));
        src->complete = false;
        src->writer->opened(*src);
        return 0;
    case ZIP_SOURCE_READ: {
        // A loop rather than a single test, because a piece may carry no output bytes, and
        // returning 0 for it would tell libzip that the file ends here. Directly after OPEN both
        // values are 0, so the first piece is fetched the same way.
        while (src->piecePos == src->piece.size()) {
            if (src->nextPiece == src->deflater->pieceCount(src->index)) {
                src->complete = true;
                src->piece.clear();
                return 0;
            }
            ParallelDeflater::Piece piece = src->deflater->take(src->index, src->nextPiece++);
            if (!piece.error.isEmpty()) {
                src->writer->failed(*src, piece.error);
                zip_error_set(&src->error, ZIP_ER_READ, 0);
                return -1;
            }
            // The workers compute a CRC per piece; combining needs the original length of the
            // appended piece, not its deflated length. For pieces of 100 and 50 bytes, the second
            // call passes 50 and yields the CRC of all 150. The pieces must come in file order.
            src->crc = quint32(crc32_combine(src->crc, piece.crc, z_off_t(piece.read)));
            src->read += piece.read;
            src->compressed += piece.data.size();
            // The deflated size has to be added before this move, which empties piece.data.
            src->piece = std::move(piece.data);
            src->piecePos = 0;
            src->writer->advanced(piece.read);
        }
        // libzip's buffer may be smaller than the piece: with 10 bytes left and a len of 4,
        // successive calls return 4, 4 and 2, and the next call fetches a new piece.
        const qint64 n = std::min(qint64(len), qint64(src->piece.size()) - src->piecePos);
        memcpy(data, src->piece.constData() + src->piecePos, size_t(n));
        src->piecePos += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        // Only the buffer is released. The CRC, the sizes and complete must survive CLOSE, because
        // a later STAT reports them.
        src->piece.clear();
        return 0;
    case ZIP_SOURCE_STAT: {
        // The macro checks that libzip's buffer is large enough for the structure; if not, it sets
        // src->error and returns null.
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &src->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        // Deflated already: libzip takes the data as it is and only encrypts it. CRC and
        // sizes are known once every piece went through; libzip asks again then.
        st->valid = ZIP_STAT_MTIME | ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        st->mtime = src->mtime;
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        // The size lets libzip decide on ZIP64 per entry; a file that grows meanwhile
        // is read to its end all the same, and the CRC and sizes come from what was read.
        st->size = zip_uint64_t(src->size);
        // Replaces the size taken at listing time: a file listed with 100 bytes that had grown to
        // 120 when read is recorded with 120, matching its CRC.
        if (src->complete) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->size = zip_uint64_t(src->read);
            st->comp_size = zip_uint64_t(src->compressed);
            st->crc = src->crc;
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto *attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &src->error);
        if (!attributes)
            return -1;
        zip_file_attributes_init(attributes);
        // The entry's flags name the level it was deflated at, as libzip's own deflate sets them.
        attributes->valid = ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        // Level 9 sets 0x0002. The mask limits the change to the two level bits and leaves the
        // other flags to libzip.
        attributes->general_purpose_bit_flags = kDeflateLevel >= 8 ? 0x0002 : kDeflateLevel <= 2 ? 0x0004 : 0;
        attributes->general_purpose_bit_mask = 0x0006;
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&src->error, data, len);
    case ZIP_SOURCE_FREE:
        // The FileSource itself belongs to the writer.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The readable set does not include the attributes command, so it is added; without it
        // libzip would not ask for the level flags. Seeking is not offered: the pieces can only be
        // read forwards.
        return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES);
    default:
        zip_error_set(&src->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

BackupResult BackupWriter::run()
{
    const QString root = m_archive.m_root;
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    // This return comes before the log is opened and leaves the log of the previous backup as it
    // is.
    if (QFileInfo(m_archivePath).exists() || QFileInfo(m_archivePath).isSymLink())
        return fail(BackupResult::Status::TargetExists, m_archivePath,
                    QStringLiteral("Datei besteht bereits"));

    m_log.setFileName(root + u'/' + BackupArchive::logFileName());
    // The log is a help, not a condition: a read-only folder still gets its backup.
    (void)m_log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    log(QStringLiteral("Sicherung von %1 nach %2 begonnen")
            .arg(QDir::toNativeSeparators(root), QDir::toNativeSeparators(m_archivePath)));

    QStringList leftOut;
    const QStringList files = m_archive.filesToBackUp(&leftOut);
    for (const QString &entry : std::as_const(leftOut))
        log(QStringLiteral("Nicht gesichert: %1").arg(entry));
    int err = 0;
    // ZIP_EXCL: a file that appeared since the check is not overwritten either.
    zip_t *za = zip_open(QFile::encodeName(m_archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &err);
    // zip_open reports failure as a bare code, since there is no archive to ask; a temporary
    // zip_error_t turns it into text. ZIP_ER_EXISTS gets the same status as the check at the top,
    // so the user reads the same message either way.
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString detail = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(err == ZIP_ER_EXISTS ? BackupResult::Status::TargetExists
                                         : BackupResult::Status::ArchiveUnwritable,
                    m_archivePath, detail);
    }

    // The key is derived from the UTF-8 bytes. Reading has to encode the password the same way, or
    // one with an umlaut would not open the archive.
    const QByteArray password = m_archive.m_password.toUtf8();
    // Known-plaintext attacks break PKWARE encryption; it stays only for the shipped
    // password, whose archives old tools and old versions of the program must read.
    const zip_uint16_t method =
        !m_archive.m_shippedPassword.isEmpty() && m_archive.m_password == m_archive.m_shippedPassword
            ? ZIP_EM_TRAD_PKWARE
            : ZIP_EM_AES_256;
    // Held by pointer so that each FileSource keeps its address, which libzip has stored, when the
    // vector grows or its elements move.
    std::vector<std::unique_ptr<FileSource>> sources;
    sources.reserve(size_t(files.size()));
    for (const QString &rel : files) {
        const QString abs = root + u'/' + rel;
        const QFileInfo info(abs);
        auto src = std::make_unique<FileSource>();
        src->writer = this;
        src->absolutePath = abs;
        src->relativePath = rel;
        src->size = info.size();
        src->mtime = time_t(info.lastModified().toSecsSinceEpoch());
        // Summed up completely before zip_close starts, so the overall progress has its final
        // total from the first report on.
        m_current.totalSize += src->size;

        zip_source_t *zs = zip_source_function(za, fileSourceCallback, src.get());
        zip_int64_t index = zs ? zip_file_add(za, rel.toUtf8().constData(), zs, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds; after a failure it still
            // belongs to this code and has to be freed here.
            if (zs)
                zip_source_free(zs);
            const QString detail = QString::fromLocal8Bit(zip_strerror(za));
            zip_discard(za);
            return fail(BackupResult::Status::ArchiveUnwritable, m_archivePath, detail);
        }
        const auto idx = zip_uint64_t(index);
        bool ok = zip_set_file_compression(za, idx, ZIP_CM_DEFLATE, zip_uint32_t(kDeflateLevel)) == 0 &&
                  zip_file_set_encryption(za, idx, method, password.constData()) == 0 &&
                  zip_file_set_mtime(za, idx, src->mtime, 0) == 0;
#ifdef Q_OS_UNIX
        // The Unix mode goes into the upper 16 bits of the external attributes. Only read and
        // write bits are kept: 0755 & 0666 gives 0644, stored as a regular file. If stat fails,
        // the entry simply goes without a mode and the backup continues.
        struct stat sb;
        if (ok && ::stat(QFile::encodeName(abs).constData(), &sb) == 0)
            ok = zip_file_set_external_attributes(za, idx, 0, ZIP_OPSYS_UNIX,
                                                  zip_uint32_t(S_IFREG | (sb.st_mode & 0666)) << 16) == 0;
#endif
        if (!ok) {
            const QString detail = QString::fromLocal8Bit(zip_strerror(za));
            zip_discard(za);
            return fail(BackupResult::Status::ArchiveUnwritable, m_archivePath, detail);
        }
        log(QStringLiteral("Datei: %1 (%2 Bytes)").arg(QDir::toNativeSeparators(rel)).arg(src->size));
        sources.push_back(std::move(src));
    }

    // The workers deflate the files in the order libzip takes them, a bounded window
    // ahead of it; libzip encrypts and writes everything here, into a temporary file
    // beside the archive that only takes the archive's name when all went well.
    std::vector<ParallelDeflater::File> toDeflate;
    toDeflate.reserve(sources.size());
    for (const auto &src : sources)
        toDeflate.push_back({src->absolutePath, src->size});
    // Declared after sources and in the same scope as zip_close, so it outlives every READ. Its
    // file order must equal the order of the entries, as each source addresses its file by index.
    ParallelDeflater deflater(toDeflate, kDeflateLevel);
    for (size_t i = 0; i < sources.size(); ++i) {
        sources[i]->deflater = &deflater;
        sources[i]->index = int(i);
    }
    // All reading, encrypting and writing happens in this call. When it fails, za stays open and
    // must be discarded, and the error text has to be copied before that.
    if (zip_close(za) != 0) {
        const QString detail = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        if (!m_failedFile.isEmpty())
            return fail(BackupResult::Status::SourceUnreadable, m_failedFile, m_failedDetail);
        return fail(BackupResult::Status::ArchiveUnwritable, m_archivePath, detail);
    }
    // libzip creates no file for an archive without entries, and zip_close still reports success,
    // so an empty folder has to be turned into a failure here.
    if (files.isEmpty() || !QFileInfo::exists(m_archivePath))
        return fail(BackupResult::Status::ArchiveUnwritable, m_archivePath,
                    QStringLiteral("keine Dateien im Programmordner"));

    // The archive holds config.ini and the data files, and traditional encryption is weak: owner only.
    QFile::setPermissions(m_archivePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The byte count is the sum of the file sizes at listing time, not the size of the archive.
    log(QStringLiteral("Sicherung abgeschlossen: %1 Dateien, %2 Bytes")
            .arg(files.size())
            .arg(m_current.totalSize));
    BackupResult r;
    r.files = int(files.size());
    r.path = m_archivePath;
    r.leftOut = leftOut;
    return r;
}

BackupResult BackupArchive::create(const QString &archivePath)
{
    // A new writer for each call starts with zero progress and no remembered failure. It refers to
    // this object, which must not go away during the run.
    BackupWriter writer(*this, archivePath);
    return writer.run();
}

// --- Messages -------------------------------------------------------------------------------

QString BackupResult::message() const
{
    const QString p = QDir::toNativeSeparators(path);
    // Appended to the refusals of a restore. RollbackIncomplete goes without it, because there a
    // file could not be put back and the folder may have changed.
    static const QString unchanged = QStringLiteral("\n\nEs wurden keine Daten verändert.");
    switch (status) {
    case Status::Ok:
        return {};
    case Status::TargetExists:
        return QStringLiteral(
            "Sie möchten eine bestehende Dateisicherung mit einer neuen Sicherung "
            "überschreiben.\n\nDies ist nicht zulässig - bitte wählen Sie eine andere Datei!");
    case Status::SourceUnreadable:
        return QStringLiteral("Das Backup konnte nicht erstellt werden: Die Datei \"%1\" kann nicht gelesen "
                              "werden.")
            .arg(p);
    case Status::ArchiveUnwritable:
        return QStringLiteral(
                   "Das Backup konnte nicht erstellt werden: Die Datei \"%1\" kann nicht geschrieben "
                   "werden.\nBitte prüfen Sie, ob der Datenträger voll ist und ob Sie dort "
                   "speichern dürfen.")
            .arg(p);
    case Status::Damaged:
        return QStringLiteral("Die Sicherung \"%1\" kann nicht eingespielt werden: Die Datei ist beschädigt "
                              "oder mit einem anderen Kennwort verschlüsselt.")
                   .arg(p) +
               unchanged;
    // Shows the path as it stands, without native separators, because it is the name of an archive
    // entry and not a file on this system.
    case Status::UnsafePath:
        return QStringLiteral("Die Sicherung kann nicht eingespielt werden: Sie enthält den Eintrag \"%1\", "
                              "der aus dem Programmordner hinausführt.")
                   .arg(path) +
               unchanged;
    case Status::FolderUnwritable:
        return QStringLiteral(
                   "Die Sicherung kann nicht eingespielt werden: Die Datei \"%1\" im Programmordner "
                   "kann nicht geschrieben werden.")
                   .arg(p) +
               unchanged;
    case Status::NoSpace:
        return QStringLiteral("Die Sicherung kann nicht eingespielt werden: Auf dem Datenträger des "
                              "Programmordners ist nicht genügend Platz frei.") +
               unchanged;
    case Status::InUse:
        return QStringLiteral(
                   "Die Sicherung kann nicht eingespielt werden: Die Datenbank \"%1\" wird gerade von "
                   "einem anderen Programm verwendet (zum Beispiel an einem anderen Arbeitsplatz im "
                   "Netzwerk).\nBitte beenden Sie Quillo Notella dort und versuchen Sie es erneut.")
                   .arg(p) +
               unchanged;
    case Status::WrongPassword:
        // Whoever returns WrongPassword must set encryption too: any value but Aes leads to the
        // text about the traditional ZIP method.
        if (encryption == Encryption::Aes)
            return QStringLiteral(
                       "Die Sicherung \"%1\" ist mit einem eigenen Kennwort (AES-256) verschlüsselt, und "
                       "das eingestellte Sicherungskennwort passt nicht dazu.\nBitte stellen Sie unter "
                       "\"Kennwörter\" das Kennwort ein, mit dem die Sicherung erstellt wurde, und "
                       "versuchen Sie es erneut.")
                       .arg(p) +
                   unchanged;
        return QStringLiteral(
                   "Die Sicherung \"%1\" ist mit dem herkömmlichen ZIP-Verfahren verschlüsselt, aber "
                   "weder das mitgelieferte noch das eingestellte Sicherungskennwort passt dazu.\nSie "
                   "wurde mit einem anderen Kennwort erstellt; bitte stellen Sie dieses unter "
                   "\"Kennwörter\" ein und versuchen Sie es erneut.")
                   .arg(p) +
               unchanged;
    case Status::RollbackIncomplete:
        return QStringLiteral(
                   "Die Sicherung konnte nicht vollständig eingespielt werden, und die Datei \"%1\" "
                   "ließ sich nicht in ihren alten Stand zurückversetzen.\nBitte spielen Sie die "
                   "Sicherung erneut ein.")
            .arg(p);
    }
    return {};
}

QString BackupResult::leftOutText() const
{
    if (leftOut.isEmpty())
        return {};
    // Limits the length of the message box; the log lists every entry. With 18 entries the text
    // shows 15 and ends with "... und 3 weitere".
    constexpr qsizetype shown = 15;
    QString text = QStringLiteral("\n\nNicht gesichert wurden (auch in %1 verzeichnet):")
                       .arg(BackupArchive::logFileName());
    for (qsizetype i = 0; i < leftOut.size() && i < shown; ++i)
        text += QStringLiteral("\n- ") + leftOut.at(i);
    if (leftOut.size() > shown)
        text += QStringLiteral("\n... und %1 weitere").arg(leftOut.size() - shown);
    return text;
}

} // namespace notella
