// Backup and restore of the program folder on real files, checked with the
// real ZIP tools (unzip, zip, 7z, Python's zipfile), and the backup window
// driven through its buttons with scripted dialogs and a fixed clock.

#include "backuparchive.h"
#include "backupwindow.h"
#include "clock.h"
#include "fakedialogs.h"
#include "filelock.h"
#include "restart.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <cstdio>

using namespace notella;
using namespace Qt::Literals::StringLiterals;

namespace
{

// Serves most tests both as the password setting and as the shipped password. While the two are
// equal, create() writes traditional PKWARE encryption, which unzip can read; a setting that
// differs from the shipped password gives AES-256 instead.
const QString kPassword = u"371826"_s;

// Outcome of one external program. The code stays -1 when the program could not be started or
// crashed, so a comparison with 0 fails in those cases as well as after an ordinary error exit.
struct Run {
    int code = -1;
    QByteArray out;
};

// Runs a program to its end, feeding it the given input, and returns its exit code with everything
// it printed. It has no parameter for a working directory, so tests that must pack a folder from
// the inside start their own QProcess.
Run run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s); // unzip writes UTF-8 names as such only in a UTF-8 locale
    p.setProcessEnvironment(env);
    // Error text lands in the same buffer as normal output, so a failed check can print the tool's
    // own explanation. The price is that warnings may precede the data: whoever parses the output
    // has to look for its beginning, as restartKeepsArguments does.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    if (!input.isEmpty())
        p.write(input);
    // Signals end of input once the pending data is written. A child that reads to the end of its
    // input, such as the Python script that loads JSON from stdin, would otherwise wait for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // After a crash the exit code has no meaning, so it is replaced by -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// Creates missing parent folders and replaces existing content. A failed check leaves only this
// helper: the test counts as failed, but its caller carries on with the next statement. The checks
// also need a function that returns nothing.
void writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions perms = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
    f.close();
    // Without explicit rights a new file gets the system's default ones, and an existing file
    // keeps those it has. Tests use this to overwrite data.zvd while its execute bits stay set.
    if (perms)
        QVERIFY(QFile::setPermissions(path, perms));
}

// The marker text keeps a missing file apart from an empty one: comparing the lock file with an
// empty array fails if the file is gone. When two files are compared, one of them must be known to
// exist, since two missing files would look equal.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Compressible text with some noise, like a database of letters.
QByteArray letterText(int bytes, quint32 seed)
{
    static const char *words[] = {"Sehr",      "geehrte", "Damen",  "und",   "Herren",
                                  "Rechnung",  "Angebot", "Termin", "Grüße", "Vertrag",
                                  "Kündigung", "bitte",   "vielen", "Dank",  "Anlage"};
    // The fixed seed makes the text repeatable: the same size and seed give the same bytes.
    // largeFileInPieces relies on this when it calls the function a second time to get the
    // expected content of a restored file.
    QRandomGenerator rng(seed);
    QByteArray out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        out += words[rng.bounded(int(std::size(words)))];
        // On average one word in ten is followed by a random number and a line break instead of a
        // blank, which keeps the text from being nothing but a few repeated words.
        out += rng.bounded(10) == 0 ? QByteArray::number(rng.generate()) + '\n' : QByteArray(" ");
    }
    // The last round may overshoot, so the text is cut to the exact size; the progress test adds
    // up these sizes. The cut can fall inside a two-byte character, which does not matter because
    // the files are compared as bytes.
    out.truncate(bytes);
    return out;
}

// Bytes that deflate cannot shrink, repeatable through the seed. The size should be a multiple of
// four, because whole 32-bit numbers are filled in: 30000 bytes take 7500 numbers, while a
// remainder of one to three bytes would stay zero.
QByteArray noise(int bytes, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(bytes, '\0');
    rng.fillRange(reinterpret_cast<quint32 *>(out.data()), bytes / 4);
    return out;
}

// Corresponds to rw-r--r--. Qt keeps separate flags for the owner and for the current user, so
// both are set here; the tests later mask one of the groups out when they compare.
constexpr QFileDevice::Permissions kRw = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Corresponds to rw-------, the rights given to config.ini. A restore must not widen them when it
// replaces the file.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
// Corresponds to rwxr-xr-x. The bits alone must not decide whether a file is backed up, since data
// files and a shell script carry them too.
constexpr QFileDevice::Permissions kExec =
    kRw | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// A program folder as the program keeps it, with the program's own files that a backup must
// leave out. The own executable "notella" has no execute bit here, so only what it is can
// exclude it; the data file and the logo came from a FAT stick and carry execute bits.
void makeProgramFolder(const QString &root)
{
    // The text compresses well and the noise does not, so the entry exercises both kinds of data.
    // It is 340000 bytes long.
    writeFile(root + u"/data.zvd"_s, letterText(300000, 1) + noise(40000, 2), kExec);
    writeFile(root + u"/config.ini"_s, "[User]\nBackup=2020.01.01\n", kOwnerOnly);
    writeFile(root + u"/logo.jpg"_s, noise(30000, 3), kExec);
    writeFile(root + u"/notella-newdb"_s, "ELF\x7f...", kExec);
    // The lock file appears neither among the saved files nor among the files reported as left
    // out: a backup passes over it without a word.
    writeFile(root + u"/data.zvd.lck"_s, {});
    writeFile(root + u"/unterschriften/unterschrift1.jpg"_s, noise(5000, 4));
    writeFile(root + u"/Woerterbuecher/Quillo.adu"_s, "Quillo\nNotella\n");
    // A name with umlauts and a blank shows that names reach the archive and the tools in UTF-8.
    writeFile(root + u"/Wörterbücher/äöü ß.txt"_s, "Umlaute im Namen\n");
    writeFile(root + u"/.versteckt"_s, "versteckt\n");
    writeFile(root + u"/notella"_s, "ELF\x7f...", kRw);
    writeFile(root + u"/setup.exe"_s, "MZ");
    writeFile(root + u"/sub/deeper/tool.exe"_s, "MZ");
    // Together with the lower-case ones this shows that the exclusion of .exe files ignores case
    // and applies in subfolders.
    writeFile(root + u"/sub/TOOL.EXE"_s, "MZ");
    // A script with execute bits is data here: it must be in the backup, but a restore brings it
    // back without the bits.
    writeFile(root + u"/sub/deeper/start.sh"_s, "#!/bin/sh\n", kExec);
}

// Kept in the order QStringList::sort() produces, which compares character codes: the dot first,
// then capitals, then small letters, and "Wo" before "Wö". A name added in another place would
// make the comparison with the sorted listing fail.
const QStringList kBackedUp = {u".versteckt"_s,
                               u"Woerterbuecher/Quillo.adu"_s,
                               u"Wörterbücher/äöü ß.txt"_s,
                               u"config.ini"_s,
                               u"data.zvd"_s,
                               u"logo.jpg"_s,
                               u"sub/deeper/start.sh"_s,
                               u"unterschriften/unterschrift1.jpg"_s};

// What the backup of makeProgramFolder leaves out, as the message and the log name it.
const QStringList kLeftOut = {u"notella (Programmdatei)"_s, u"notella-newdb (Programmdatei)"_s,
                              u"setup.exe (Programmdatei)"_s, u"sub/TOOL.EXE (Programmdatei)"_s,
                              u"sub/deeper/tool.exe (Programmdatei)"_s};

// The tail that the window appends to its success message, one line for each entry left out. The
// entries must be in the order of the result's list, because the whole message is compared.
QString leftOutMessage(const QStringList &leftOut)
{
    QString text = u"\n\nNicht gesichert wurden (auch in Backup.log verzeichnet):"_s;
    for (const QString &entry : leftOut)
        text += u"\n- "_s + entry;
    return text;
}

// Every file, folder and link below root with its content and rights: two equal
// snapshots mean that nothing in the folder changed.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keys are paths relative to root, so root must be given as an absolute path without a
    // trailing slash. Time stamps are not recorded: a file rewritten with the same bytes and
    // rights counts as unchanged.
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Cuts off root and the slash after it: with root "/t/programm", the path
        // "/t/programm/sub/a" becomes "sub/a".
        const QString rel = info.absoluteFilePath().mid(root.size() + 1);
        // Links have to be tested first, because isDir() follows a link and would report one that
        // points to a folder as a plain folder. The recorded target then shows whether a link was
        // replaced or redirected.
        if (info.isSymLink())
            result[rel] = "link:" + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            result[rel] = "dir";
        else
            result[rel] =
                readFile(info.absoluteFilePath()) + "|" + QByteArray::number(int(info.permissions()));
    }
    return result;
}

// Packs root with the same setup in every test. With the default password the archive gets PKWARE
// encryption; any other one, such as the "anders" used for the failing restores, differs from the
// shipped password and gives AES-256.
BackupResult createArchive(const QString &root, const QString &archive, const QString &password = kPassword)
{
    BackupArchive a(root, password);
    a.setExecutable(root + u"/notella"_s);
    a.setShippedPassword(kPassword);
    return a.create(archive);
}

// A ZIP file written by Python's zipfile, without encryption: entries [name, text, unix mode or 0].
void pythonZip(const QString &archive, const QJsonArray &entries)
{
    // The entries arrive as JSON on stdin and the archive path as an argument. zipfile stores the
    // names as given, including "../" steps and absolute paths, which ordinary packers would tidy
    // up. A mode goes into the upper 16 bits of the external attributes, marked as coming from
    // Unix: 0120777 declares a symbolic link. A mode of 0 leaves the attributes to zipfile.
    static const QByteArray script = R"(
import json, sys, zipfile
entries = json.load(sys.stdin)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text, mode in entries:
        info = zipfile.ZipInfo(name, (2020, 12, 20, 10, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        if mode:
            info.external_attr = mode << 16
            info.create_system = 3
        z.writestr(info, text)
)";
    const Run r =
        run(u"python3"_s, {u"-c"_s, QString::fromUtf8(script), archive}, QJsonDocument(entries).toJson());
    QVERIFY2(r.code == 0, r.out.constData());
}

// Flips a byte in the middle of the compressed data of the archive's last entry.
void damageLastEntry(const QString &archive)
{
    // Finds the data by way of the local header: 30 fixed bytes, the name, the extra field, then
    // the 12-byte header of traditional encryption. With the header at 0, the name "config.ini"
    // and no extra field, the data starts at 52. A compressed size of 100012 puts the flipped byte
    // at 50000 within it. The encryption header stays intact, so the password is still accepted
    // and the damage shows only in the data. AES entries are laid out differently and do not fit.
    static const QByteArray script = R"(
import struct, sys, zipfile
path = sys.argv[1]
info = zipfile.ZipFile(path).infolist()[-1]
data = bytearray(open(path, "rb").read())
o = info.header_offset
name_len, extra_len = struct.unpack("<HH", data[o + 26:o + 30])
start = o + 30 + name_len + extra_len + 12
data[start + (info.compress_size - 12) // 2] ^= 0x55
open(path, "wb").write(data)
)";
    const Run r = run(u"python3"_s, {u"-c"_s, QString::fromUtf8(script), archive});
    QVERIFY2(r.code == 0, r.out.constData());
}

// A password other than the right one that still passes traditional encryption's
// one-byte check on the archive's only entry, as 1 in 256 passwords do.
QString wrongPasswordPassingCheck(const QString &archive)
{
    // Works on the entry with index 0 alone, so the archive must hold a single entry for the found
    // password to pass everywhere. Returns an empty string if the archive cannot be opened or no
    // candidate passes; the caller checks for that.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QString found;
    // With a chance of 1 in 256 for each candidate, about 78 of the 20000 can be expected to pass,
    // so the loop normally ends after a few hundred and coming out empty is practically
    // impossible.
    for (int i = 0; i < 20000 && found.isEmpty(); ++i) {
        const QByteArray candidate = "falsch" + QByteArray::number(i);
        // Opening the entry is enough: libzip tests the check byte here and returns null when it
        // does not match. Nothing is read, so the wrong password does not come to light through
        // the content.
        if (zip_file_t *zf = zip_fopen_index_encrypted(za, 0, 0, candidate.constData())) {
            zip_fclose(zf);
            found = QString::fromLatin1(candidate);
        }
    }
    // Closes the archive without writing anything back to it.
    zip_discard(za);
    return found;
}

// The events of one run of the window, in order.
struct Recorder {
    // Entries are "date" with the ISO date, "close", "reopen" and "restart". Comparing the whole
    // list checks the order of the steps and also that none of the others took place.
    QStringList events;
    ProgramStart restartedWith;
    // One value for each push button, taken at the moment the window closes its connections. Three
    // times false means that the whole window was locked during the action.
    QList<bool> buttonsEnabledWhileClosing;
    // Builds the window's surroundings so that each step is merely noted. The callbacks refer to
    // this recorder and to the window by address, so both must still exist whenever one is called.
    BackupEnvironment environment(const QString &root, BackupWindow *form)
    {
        BackupEnvironment env;
        env.programFolder = root;
        env.executable = root + u"/notella"_s;
        // The setting equals the shipped password, so a backup made through the window is
        // PKWARE-encrypted and can be checked with unzip.
        env.password = [] { return kPassword; };
        env.shippedPassword = [] { return kPassword; };
        env.writeBackupDate = [this](const QDate &d) { events << u"date "_s + d.toString(Qt::ISODate); };
        // The window calls this in the middle of a backup or restore, which makes it the place to
        // look at the buttons and to try closing the window while it is busy.
        env.closeConnections = [this, form] {
            events << u"close"_s;
            for (auto *b : form->findChildren<QPushButton *>())
                buttonsEnabledWhileClosing << b->isEnabled();
            // The close box must not end a running action.
            form->reject();
        };
        env.reopenConnections = [this] { events << u"reopen"_s; };
        // Only records the command. The test process lives on and can examine the window after the
        // point where the program would have been started anew.
        env.restart = [this](const ProgramStart &start) {
            events << u"restart"_s;
            restartedWith = start;
        };
        return env;
    }
};

bool allButtonsEnabled(BackupWindow &form)
{
    const auto buttons = form.findChildren<QPushButton *>();
    // The count comes first because all_of is true for an empty list: a window without buttons
    // would otherwise pass.
    return buttons.size() == 3 &&
           std::all_of(buttons.begin(), buttons.end(), [](auto *b) { return b->isEnabled(); });
}

// Values a progress bar took: whether they only grew, and whether they ever went back.
struct BarHistory {
    // Filled from valueChanged, which a progress bar emits only when its value really changes, so
    // repeated reports of the same percentage leave no trace.
    QList<int> values;
    // Equal neighbours count as sorted, so only a real drop such as 60, 100, 5 makes this false.
    bool monotonic() const { return std::is_sorted(values.begin(), values.end()); }
    bool wentBack() const { return !monotonic(); }
};

} // namespace

// Each test that needs files builds its own temporary folder, so the tests do not depend on each
// other's results or order. A slot ending in _data supplies the rows for the slot of the same name
// without the ending. Two tests start this same program again in a special mode, which main()
// handles before the test run.
class TstBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void archiveTakesProgramFolder();
    void createNeverOverwrites();
    void restoreFromZipTools_data();
    void restoreFromZipTools();
    void badArchivesChangeNothing_data();
    void badArchivesChangeNothing();
    void ownPasswordWritesAes();
    void largeFileInPieces_data();
    void largeFileInPieces();
    void fileChangesDuringBackup_data();
    void fileChangesDuringBackup();
    void restoreFindsPassword_data();
    void restoreFindsPassword();
    void unsafeEntryNames_data();
    void unsafeEntryNames();

    void windowTexts();
    void backupThroughWindow_data();
    void backupThroughWindow();
    void backupRefusesExistingFile();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void restoreThroughWindow();
    void restoreRefusedWhileDataFileInUse();
    void failuresReopenConnections();
    void progressBarsSwapRoles();
    void restartKeepsArguments_data();
    void restartKeepsArguments();
};

// A failure here makes Qt Test skip all the tests, so a missing tool is reported once by name and
// not as a series of failures that look like faults in the archives.
void TstBackup::initTestCase()
{
    for (const QString &tool : {u"unzip"_s, u"zip"_s, u"7z"_s, u"python3"_s})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is missing"_s));
}

// Runs after each test and each data row, failed ones included, so the day fixed by
// backupThroughWindow does not carry over into the next test.
void TstBackup::cleanup()
{
    Clock::setFixed({});
}

void TstBackup::archiveTakesProgramFolder()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    // A link out of the folder is not followed.
    writeFile(tmp.filePath(u"draussen/geheim.txt"_s), "nicht sichern");
    QVERIFY(QFile::link(tmp.filePath(u"draussen"_s), root + u"/draussen"_s));
    const QString archive = tmp.filePath(u"sicherung.zip"_s);

    // A link to a file inside is not followed either, but named like the one out.
    QVERIFY(QFile::link(root + u"/logo.jpg"_s, root + u"/logo-verweis.jpg"_s));
    const BackupResult r = createArchive(root, archive);
    QVERIFY2(r.ok(), qPrintable(r.message() + r.detail));
    // Eight files: links, the lock file and the program files are not counted.
    QCOMPARE(r.files, kBackedUp.size());
    QStringList leftOut = kLeftOut;
    leftOut << u"draussen (Verknüpfung auf \""_s + QDir::toNativeSeparators(tmp.filePath(u"draussen"_s)) +
                   u"\")"_s
            << u"logo-verweis.jpg (Verknüpfung auf \""_s + QDir::toNativeSeparators(root + u"/logo.jpg"_s) +
                   u"\")"_s;
    // The result lists what was left out in sorted order over all kinds, so links and program
    // files are mixed by name and the expectation has to be sorted as a whole.
    leftOut.sort();
    QCOMPARE(r.leftOut, leftOut);

    // It holds config.ini with its secrets: for the owner alone.
    QCOMPARE(QFile::permissions(archive) & 0x0077, QFileDevice::Permissions());

    // Names relative to the program folder, executables left out in every subfolder.
    Run list = run(u"unzip"_s, {u"-Z1"_s, archive});
    QCOMPARE(list.code, 0);
    QStringList names = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    // Equality of the whole lists also shows that there are no separate entries for folders, which
    // the listing would show with a trailing slash.
    QCOMPARE(names, kBackedUp);

    // Every entry encrypted (upper-case text/binary flag) and deflated ("defX", "defN", ...), not stored.
    const Run info = run(u"zipinfo"_s, {archive});
    QCOMPARE(info.code, 0);
    int entries = 0;
    // A line for an entry looks like "-rw-r--r-- 3.0 unx 340000 BX defN 20-Dec-20 10:00 data.zvd":
    // field 4 holds the text or binary flag, in capitals if the entry is encrypted, and field 5
    // the method.
    for (const QByteArray &line : info.out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Counting the fields is not enough to recognise an entry: the heading "Zip file size: ...
        // bytes, number of entries: 8" also has nine words. Only the first character, part of the
        // rights, tells them apart. The size test has to come first so that the accesses by index
        // are valid.
        if (f.size() < 9 || (f[0].at(0) != '-' && f[0].at(0) != 'd'))
            continue;
        ++entries;
        QVERIFY2(f[4].at(0) == 'B' || f[4].at(0) == 'T', line.constData());
        QVERIFY2(f[5].startsWith("def"), line.constData());
    }
    // Without this count the loop would also pass if it had not recognised a single line as an
    // entry.
    QCOMPARE(entries, kBackedUp.size());

    // The password opens it in unzip and 7-Zip; another password does not.
    QCOMPARE(run(u"unzip"_s, {u"-tq"_s, u"-P"_s, kPassword, archive}).code, 0);
    QVERIFY(run(u"unzip"_s, {u"-tq"_s, u"-P"_s, u"123456"_s, archive}).code != 0);
    const Run seven = run(u"7z"_s, {u"t"_s, u"-p"_s + kPassword, archive});
    QVERIFY2(seven.code == 0 && seven.out.contains("Everything is Ok"), seven.out.constData());

    const QString out = tmp.filePath(u"ausgepackt"_s);
    QCOMPARE(run(u"unzip"_s, {u"-q"_s, u"-P"_s, kPassword, archive, u"-d"_s, out}).code, 0);
    for (const QString &name : kBackedUp)
        QCOMPARE(readFile(out + u'/' + name), readFile(root + u'/' + name));

    // The log tells what was done, without the password.
    const QByteArray log = readFile(root + u"/Backup.log"_s);
    QVERIFY2(log.contains("data.zvd") && log.contains("abgeschlossen"), log.constData());
    // The log must name the same entries as the result, so a user can look up later what a backup
    // lacks.
    for (const QString &entry : leftOut)
        QVERIFY2(log.contains("Nicht gesichert: " + entry.toUtf8()), qPrintable(entry));
    QVERIFY(!log.contains(kPassword.toLatin1()));

    // The next backup does not take the log.
    const QString second = tmp.filePath(u"zweite.zip"_s);
    // The first backup has left its log in the program folder, so this second run meets a
    // Backup.log among the files.
    QVERIFY(createArchive(root, second).ok());
    QVERIFY(!run(u"unzip"_s, {u"-Z1"_s, second}).out.contains("Backup.log"));
}

// Covers two targets that cannot be used: a file that already exists and a folder that does not.
// The first must keep its content, and the second must not be created along the way.
void TstBackup::createNeverOverwrites()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);

    const QString existing = tmp.filePath(u"alt.zip"_s);
    writeFile(existing, "eine alte Sicherung");
    BackupResult r = createArchive(root, existing);
    QCOMPARE(r.status, BackupResult::Status::TargetExists);
    QCOMPARE(readFile(existing), QByteArray("eine alte Sicherung"));

    // A folder that cannot take the archive: an error, and no file left behind.
    const QString nowhere = tmp.filePath(u"fehlt/sicherung.zip"_s);
    r = createArchive(root, nowhere);
    // A missing target folder has a status of its own, distinct from that of an existing file, and
    // the message gives the full path in the system's notation.
    QCOMPARE(r.status, BackupResult::Status::ArchiveUnwritable);
    QVERIFY(r.message().contains(QDir::toNativeSeparators(nowhere)));
    QVERIFY(!QFileInfo::exists(tmp.filePath(u"fehlt"_s)));
}

void TstBackup::restoreFromZipTools_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("own backup") << u"own"_s;
    QTest::newRow("zip -P") << u"zip"_s;
    QTest::newRow("7-Zip, ZipCrypto") << u"7z"_s;
}

// Packs an older state of the folder with one of three tools, restores it over a newer state and
// checks four groups: files from the backup, files added since, rights, and files that a restore
// must pass over although the archive holds them.
void TstBackup::restoreFromZipTools()
{
    QFETCH(QString, tool);
    QTemporaryDir tmp;
    // The state at the time of the backup.
    const QString then = tmp.filePath(u"damals"_s);
    makeProgramFolder(then);
    // Exists only in the backup, so the restore has to create it and not just replace files that
    // are already there.
    writeFile(then + u"/unterschriften/nur-damals.jpg"_s, noise(3000, 9));
    // Zip tools take the lock file too; a restore must not put it in place.
    writeFile(then + u"/data.zvd.lck"_s, "damals");
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    if (tool == u"own"_s) {
        QVERIFY(createArchive(then, archive).ok());
    } else {
        // Other tools pack everything in the folder, including the program files and the lock
        // file. This puts entries into the archive that the program's own backup would never
        // contain.
        QStringList args;
        QString program = u"7z"_s;
        if (tool == u"zip"_s) {
            program = u"zip"_s;
            args = {u"-q"_s, u"-9"_s, u"-r"_s, u"-P"_s, kPassword, archive, u"."_s};
        } else {
            args = {u"a"_s, u"-tzip"_s, u"-p"_s + kPassword, u"-mem=ZipCrypto"_s, archive, u"."_s};
        }
        QProcess p;
        // Packing "." from inside the folder gives names relative to the program folder, which is
        // what a restore expects.
        p.setWorkingDirectory(then);
        p.start(program, args);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    // The program folder now: changed data, files added since, rights of its own.
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    // Overwriting leaves the file's execute bits from makeProgramFolder in place, so the later
    // check on them has something to find.
    writeFile(root + u"/data.zvd"_s, "neuer Stand");
    writeFile(root + u"/config.ini"_s, "[User]\nBackup=2021.01.01\n", kOwnerOnly);
    writeFile(root + u"/neu.txt"_s, "seit der Sicherung dazugekommen");
    writeFile(root + u"/unterschriften/neu.jpg"_s, "neu");
    // A file that has been lost since the backup must come back as well.
    QFile::remove(root + u"/logo.jpg"_s);
    const QByteArray ownProgram = readFile(root + u"/notella"_s);
    QVERIFY(QFile::setPermissions(root + u"/notella"_s, kExec));

    BackupArchive a(root, kPassword);
    a.setExecutable(root + u"/notella"_s);
    const BackupResult r = a.restore(archive);
    QVERIFY2(r.ok(), qPrintable(r.message() + u" / "_s + r.detail));

    for (const QString &name : kBackedUp + QStringList{u"unterschriften/nur-damals.jpg"_s}) {
        QCOMPARE(readFile(root + u'/' + name), readFile(then + u'/' + name));
        // The execute bits must be gone even from data.zvd and logo.jpg, which carried them at the
        // time of the backup; data.zvd also had them in the current folder right before the
        // restore.
        QVERIFY2(!(QFile::permissions(root + u'/' + name) & QFileDevice::ExeOwner), qPrintable(name));
    }
    // The archive made by zip or 7-Zip contains a lock file with the text "damals". An empty file
    // proves that the restore left the one in the folder alone.
    QCOMPARE(readFile(root + u"/data.zvd.lck"_s), QByteArray());
    // Files added since the backup stay; the rights of replaced files stay as they were.
    QCOMPARE(readFile(root + u"/neu.txt"_s), QByteArray("seit der Sicherung dazugekommen"));
    QCOMPARE(readFile(root + u"/unterschriften/neu.jpg"_s), QByteArray("neu"));
    // The mask keeps the digits for user, group and others and drops the separate owner digit.
    // Both sides must give 0x0600: readable and writable for one person only.
    QCOMPARE(QFile::permissions(root + u"/config.ini"_s) & 0x0777, kOwnerOnly & 0x0777);
    // The backup's time stamps come back (DOS times have two-second steps).
    QVERIFY(qAbs(QFileInfo(root + u"/data.zvd"_s)
                     .lastModified()
                     .secsTo(QFileInfo(then + u"/data.zvd"_s).lastModified())) <= 2);
    // What other tools put in besides data is not restored: the running program, *.exe.
    QCOMPARE(readFile(root + u"/notella"_s), ownProgram);
    if (tool != u"own"_s) {
        // zip and 7-Zip took the shell script with its execute bit; it comes back without it.
        QCOMPARE(readFile(root + u"/sub/deeper/start.sh"_s), QByteArray("#!/bin/sh\n"));
    }
    // The restore's working files begin with ".restore-". They are hidden because of the leading
    // dot, so the listing needs the Hidden flag to notice any that remain.
    const QStringList leftovers = QDir(root).entryList({u".restore-*"_s}, QDir::AllEntries | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u' ')));
}

void TstBackup::badArchivesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<BackupResult::Status>("expected");
    QTest::newRow("wrong password") << u"password"_s << BackupResult::Status::WrongPassword;
    // The one-byte check accepts this password, so the mistake shows only when the decrypted data
    // turns out to be wrong. That cannot be told from real damage, hence the other status.
    QTest::newRow("wrong password passing the check byte") << u"checkbyte"_s << BackupResult::Status::Damaged;
    QTest::newRow("truncated") << u"truncated"_s << BackupResult::Status::Damaged;
    QTest::newRow("damaged last entry") << u"damaged"_s << BackupResult::Status::Damaged;
    QTest::newRow("not a ZIP file") << u"text"_s << BackupResult::Status::Damaged;
    QTest::newRow("../ entry") << u"parent"_s << BackupResult::Status::UnsafePath;
    QTest::newRow("..\\ entry") << u"backslash"_s << BackupResult::Status::UnsafePath;
    QTest::newRow("absolute entry") << u"absolute"_s << BackupResult::Status::UnsafePath;
    QTest::newRow("link entry") << u"linkentry"_s << BackupResult::Status::UnsafePath;
    QTest::newRow("through a link of the folder") << u"folderlink"_s << BackupResult::Status::UnsafePath;
}

// The good entries come first, so that restoring before checking would already have replaced them.
void TstBackup::badArchivesChangeNothing()
{
    // Each kind prepares one archive that has to be refused. Then verify() and restore() must both
    // return the same status and leave the program folder exactly as it was.
    QFETCH(QString, kind);
    QFETCH(BackupResult::Status, expected);
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    // Sits beside the program folder and stays empty: it is the place the entries with
    // unacceptable paths aim at.
    const QString outside = tmp.filePath(u"draussen"_s);
    QVERIFY(QDir().mkpath(outside));
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    QString password = kPassword;

    const QString source = tmp.filePath(u"quelle"_s);
    writeFile(source + u"/config.ini"_s, "[User]\nBackup=1999.01.01\n");
    writeFile(source + u"/data.zvd"_s, letterText(200000, 7));
    const QJsonArray good{QJsonArray{u"config.ini"_s, u"überschrieben"_s, 0},
                          QJsonArray{u"data.zvd"_s, u"überschrieben"_s, 0}};
    auto withLast = [&](const QJsonArray &last) {
        QJsonArray all = good;
        all.append(last);
        return all;
    };

    if (kind == u"password"_s || kind == u"truncated"_s || kind == u"damaged"_s) {
        // The password "anders" differs from the shipped one, so this archive is AES-encrypted,
        // while the restore is set to the shipped password.
        QVERIFY(createArchive(source, archive, kind == u"password"_s ? u"anders"_s : kPassword).ok());
        if (kind == u"truncated"_s) {
            QFile f(archive);
            // Cuts off the last 40 percent. The central directory of a ZIP file is at its end and
            // is lost with them.
            QVERIFY(f.resize(f.size() * 6 / 10));
        } else if (kind == u"damaged"_s) {
            damageLastEntry(archive);
        }
    } else if (kind == u"checkbyte"_s) {
        // Leaves data.zvd as the only entry, because the search for a password tests just the
        // first one.
        QFile::remove(source + u"/config.ini"_s);
        QVERIFY(createArchive(source, archive).ok());
        password = wrongPasswordPassingCheck(archive);
        QVERIFY2(!password.isEmpty(), "no password passes the check byte");
    } else if (kind == u"text"_s) {
        writeFile(archive, "Dies ist keine ZIP-Datei.");
    } else if (kind == u"parent"_s) {
        pythonZip(archive, withLast({u"../draussen/boese.txt"_s, u"x"_s, 0}));
    } else if (kind == u"backslash"_s) {
        // Read with backslashes as separators, the path goes into "sub", up to the program folder,
        // up again and into the folder outside. Taken literally on Unix it would be a single
        // harmless-looking name.
        pythonZip(archive, withLast({u"sub\\..\\..\\draussen\\boese.txt"_s, u"x"_s, 0}));
    } else if (kind == u"absolute"_s) {
        pythonZip(archive, withLast({outside + u"/boese.txt"_s, u"x"_s, 0}));
    } else if (kind == u"linkentry"_s) {
        // A link entry, then a file written through it.
        QJsonArray entries = withLast({u"verweis"_s, outside, 0120777});
        entries.append(QJsonArray{u"verweis/boese.txt"_s, u"x"_s, 0});
        pythonZip(archive, entries);
    } else if (kind == u"folderlink"_s) {
        // Here the entry's name is an ordinary relative path. It leads outside only because the
        // program folder itself contains a link, so checking the name alone cannot catch it. The
        // link must exist before the snapshot is taken.
        QVERIFY(QFile::link(outside, root + u"/ablage"_s));
        pythonZip(archive, withLast({u"ablage/boese.txt"_s, u"x"_s, 0}));
    }

    const auto before = snapshot(root);
    BackupArchive a(root, password);
    a.setExecutable(root + u"/notella"_s);
    // Checking an archive must not write anything either: a new log or a working folder would
    // already show up in the snapshot.
    const BackupResult checked = a.verify(archive);
    QCOMPARE(checked.status, expected);
    QCOMPARE(snapshot(root), before);

    const BackupResult r = a.restore(archive);
    QCOMPARE(r.status, expected);
    QVERIFY(r.message().endsWith(u"Es wurden keine Daten verändert."_s));
    QCOMPARE(snapshot(root), before);
    QVERIFY(QDir(outside).isEmpty());
    QVERIFY(!QFileInfo::exists(tmp.filePath(u"boese.txt"_s)));
}

// An own password gets AES-256, which 7-Zip opens with it and with nothing else;
// unzip, which knows only PKWARE, cannot read it at all.
void TstBackup::ownPasswordWritesAes()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    // The blank and the umlaut make sure that the password reaches the archive in the same UTF-8
    // form that 7-Zip uses for its argument.
    const QString own = u"Kanzlei Möller 2026!"_s;
    const BackupResult r = createArchive(root, archive, own);
    QVERIFY2(r.ok(), qPrintable(r.message() + r.detail));

    const Run listing = run(u"7z"_s, {u"l"_s, u"-slt"_s, u"-p"_s + own, archive});
    QCOMPARE(listing.code, 0);
    // The technical listing prints one method line for each entry, so the count proves that no
    // entry was stored with other encryption or left unencrypted.
    QCOMPARE(listing.out.count("Method = AES-256 Deflate"), kBackedUp.size());
    QVERIFY(!listing.out.contains("ZipCrypto"));
    const Run seven = run(u"7z"_s, {u"t"_s, u"-p"_s + own, archive});
    QVERIFY2(seven.code == 0 && seven.out.contains("Everything is Ok"), seven.out.constData());
    // The shipped password must not open a backup made with an own one.
    QVERIFY(run(u"7z"_s, {u"t"_s, u"-p"_s + kPassword, archive}).code != 0);
    QVERIFY(run(u"unzip"_s, {u"-tq"_s, u"-P"_s, kPassword, archive}).code != 0);

    const QString out = tmp.filePath(u"ausgepackt"_s);
    QCOMPARE(run(u"7z"_s, {u"x"_s, u"-p"_s + own, u"-o"_s + out, archive}).code, 0);
    for (const QString &name : kBackedUp)
        QCOMPARE(readFile(out + u'/' + name), readFile(root + u'/' + name));
    QVERIFY(!readFile(root + u"/Backup.log"_s).contains(own.toUtf8()));
}

// A file larger than a dozen of the pieces the workers deflate side by side, with
// text and noise in turns, next to small and empty files: the pieces must join into
// one stream that every tool reads back byte for byte, no larger than zip's own.
void TstBackup::largeFileInPieces_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("shipped password, PKWARE") << kPassword;
    QTest::newRow("own password, AES-256") << u"Kanzlei Möller 2026!"_s;
}

void TstBackup::largeFileInPieces()
{
    QFETCH(QString, password);
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    // The noise runs are long enough to fill whole pieces, which are stored rather than deflated.
    QByteArray big;
    // Two text runs and one noise run alternate: 4300000 bytes a round. After three rounds and two
    // more text runs the size is 14700000 bytes, just past the limit of 14680064, and the loop
    // ends.
    for (quint32 i = 0; big.size() < 14 * 1024 * 1024; ++i)
        big += i % 3 == 2 ? noise(2500000, 50 + i) : letterText(900000, 80 + i);
    writeFile(root + u"/data.zvd"_s, big);
    writeFile(root + u"/config.ini"_s, "[User]\nBackup=2020.01.01\n");
    writeFile(root + u"/leer.txt"_s, {});
    writeFile(root + u"/Vorlagen/brief.rtf"_s, letterText(70000, 5));
    writeFile(root + u"/unterschriften/u1.jpg"_s, noise(40000, 6));
    const QStringList names = {u"Vorlagen/brief.rtf"_s, u"config.ini"_s, u"data.zvd"_s, u"leer.txt"_s,
                               u"unterschriften/u1.jpg"_s};

    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    BackupArchive a(root, password);
    a.setShippedPassword(kPassword);
    // Starts below zero so that a first report of 0 bytes does not count as a step back.
    qint64 lastDone = -1;
    bool progressWentBack = false;
    a.setProgressHandler([&](const BackupProgress &p) {
        progressWentBack = progressWentBack || p.totalDone < lastDone;
        lastDone = p.totalDone;
    });
    const BackupResult r = a.create(archive);
    QVERIFY2(r.ok(), qPrintable(r.message() + r.detail));
    QCOMPARE(r.files, names.size());
    QVERIFY(!progressWentBack);
    // The last report must equal the sum of all file sizes: 14700000 for the database, 25 for
    // config.ini, 70000 and 40000 for the other two, together 14810025. The empty file adds
    // nothing. Pieces finished out of order must therefore be neither lost nor counted twice.
    QCOMPARE(lastDone, qint64(big.size()) + 25 + 70000 + 40000);

    const bool aes = password != kPassword;
    const Run seven = run(u"7z"_s, {u"t"_s, u"-p"_s + password, archive});
    QVERIFY2(seven.code == 0 && seven.out.contains("Everything is Ok"), seven.out.constData());
    // unzip cannot read AES entries, so it is asked only about the PKWARE archive.
    if (!aes) {
        const Run test = run(u"unzip"_s, {u"-t"_s, u"-P"_s, password, archive});
        QVERIFY2(test.code == 0, test.out.constData());
    }
    const QString out = tmp.filePath(u"ausgepackt"_s);
    QCOMPARE(run(u"7z"_s, {u"x"_s, u"-p"_s + password, u"-o"_s + out, archive}).code, 0);
    for (const QString &name : names)
        QVERIFY2(readFile(out + u'/' + name) == readFile(root + u'/' + name), qPrintable(name));

    // Deflated at zip's own level: not noticeably larger than zip -9 makes it.
    const QString reference = tmp.filePath(u"zip.zip"_s);
    QProcess zip;
    zip.setWorkingDirectory(root);
    zip.start(u"zip"_s, {u"-q"_s, u"-9"_s, u"-r"_s, u"-P"_s, password, reference, u"."_s});
    QVERIFY(zip.waitForFinished(120000) && zip.exitCode() == 0);
    const qint64 own = QFileInfo(archive).size();
    const qint64 zipSize = QFileInfo(reference).size();
    // Allows five percent more than zip needs: against a reference of 10000000 bytes, up to
    // 10500000 pass. Pieces compressed separately with no link between them, or at a weaker level,
    // could exceed this.
    QVERIFY2(own <= zipSize * 105 / 100, qPrintable(u"%1 against %2"_s.arg(own).arg(zipSize)));

    // The program's own restore reads it back over a changed folder.
    writeFile(root + u"/data.zvd"_s, "neuer Stand");
    writeFile(root + u"/Vorlagen/brief.rtf"_s, "neuer Brief");
    BackupArchive back(root, password);
    back.setShippedPassword(kPassword);
    const BackupResult restored = back.restore(archive);
    QVERIFY2(restored.ok(), qPrintable(restored.message() + restored.detail));
    // The database was cut to a few bytes before, so equality here can come only from the archive.
    QVERIFY(readFile(root + u"/data.zvd"_s) == big);
    QCOMPARE(readFile(root + u"/Vorlagen/brief.rtf"_s), letterText(70000, 5));
}

// A file that vanishes, shrinks or turns unreadable while the workers take the
// folder: the backup stops with the file's name, and no archive is left behind.
void TstBackup::fileChangesDuringBackup_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("file");
    QTest::newRow("a later file vanishes") << u"remove"_s << u"zz-spaeter.txt"_s;
    QTest::newRow("a later file becomes a folder") << u"folder"_s << u"zz-spaeter.txt"_s;
    QTest::newRow("the large file shrinks") << u"shrink"_s << u"data.zvd"_s;
}

void TstBackup::fileChangesDuringBackup()
{
    QFETCH(QString, change);
    QFETCH(QString, file);
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    // Sorted first and larger than the pieces the workers may run ahead by: when the
    // writer starts on it, the later file has not been opened yet.
    writeFile(root + u"/data.zvd"_s, letterText(16 * 1024 * 1024, 11));
    writeFile(root + u"/zz-spaeter.txt"_s, letterText(50000, 12));
    // The archive gets a folder to itself, so a leftover shows up in the listing whatever its name
    // is, including a temporary file.
    const QString target = tmp.filePath(u"ziel"_s);
    QVERIFY(QDir().mkpath(target));
    const QString archive = target + u"/sicherung.zip"_s;
    const QString path = root + u'/' + file;

    BackupArchive a(root, kPassword);
    a.setShippedPassword(kPassword);
    bool changed = false;
    // The first progress report serves as the signal that the backup is under way; the flag makes
    // the change happen once. A failed check inside the handler leaves only the handler, not the
    // test.
    a.setProgressHandler([&](const BackupProgress &) {
        if (changed)
            return;
        changed = true;
        if (change == u"remove"_s) {
            QVERIFY(QFile::remove(path));
        } else if (change == u"folder"_s) {
            // A folder under the same name still exists as a path, so a mere test for existence
            // would not notice the change: the backup has to fail when it tries to read the file.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        } else {
            // Shortens the file from 16 to 3 MiB while it is being read, so the reader reaches the
            // end long before the size it started out with.
            QVERIFY(QFile::resize(path, 3 * 1024 * 1024));
        }
    });
    const BackupResult r = a.create(archive);
    // Without a single progress report nothing would have been changed, and the checks that follow
    // would prove nothing.
    QVERIFY(changed);
    QCOMPARE(r.status, BackupResult::Status::SourceUnreadable);
    QCOMPARE(r.path, path);
    QVERIFY2(
        r.message().contains(u"\""_s + QDir::toNativeSeparators(path) + u"\" kann nicht gelesen werden"_s),
        qPrintable(r.message()));
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // A failed backup is logged too, with the path of the file that stopped it.
    QVERIFY(readFile(root + u"/Backup.log"_s).contains("Fehler: " + path.toUtf8()));
}

// Which backups a restore reads with which setting: AES ones only with their own
// password; PKWARE ones with the setting, or else with the shipped password, as
// every backup made before an own password was set. A failure names the password
// the archive needs and changes nothing.
void TstBackup::restoreFindsPassword_data()
{
    QTest::addColumn<QString>("madeWith"); // "own" (AES), "shipped" (PKWARE), "earlier" (PKWARE, 7-Zip)
    QTest::addColumn<QString>("setting");
    QTest::addColumn<BackupResult::Status>("expected");
    QTest::addColumn<QString>("says");
    const auto ok = BackupResult::Status::Ok;
    const auto wrong = BackupResult::Status::WrongPassword;
    QTest::newRow("AES, own setting") << u"own"_s << u"own"_s << ok << QString();
    QTest::newRow("AES, shipped setting")
        << u"own"_s << u"shipped"_s << wrong << u"eigenen Kennwort (AES-256)"_s;
    QTest::newRow("AES, another own setting")
        << u"own"_s << u"other"_s << wrong << u"eigenen Kennwort (AES-256)"_s;
    QTest::newRow("old PKWARE, shipped setting") << u"shipped"_s << u"shipped"_s << ok << QString();
    QTest::newRow("old PKWARE, own setting since") << u"shipped"_s << u"own"_s << ok << QString();
    QTest::newRow("PKWARE of an earlier password")
        << u"earlier"_s << u"own"_s << wrong << u"herkömmlichen ZIP-Verfahren"_s;
}

void TstBackup::restoreFindsPassword()
{
    QFETCH(QString, madeWith);
    QFETCH(QString, setting);
    QFETCH(BackupResult::Status, expected);
    QFETCH(QString, says);
    // Turns the names used in the data rows into passwords. "earlier" is missing on purpose,
    // because that archive is made by 7-Zip with a password known to neither the setting nor the
    // program.
    const QHash<QString, QString> passwords{
        {u"own"_s, u"Eigenes Kennwort 1"_s}, {u"shipped"_s, kPassword}, {u"other"_s, u"Noch ein anderes"_s}};

    QTemporaryDir tmp;
    const QString then = tmp.filePath(u"damals"_s);
    makeProgramFolder(then);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    if (madeWith == u"earlier"_s) {
        QProcess p;
        p.setWorkingDirectory(then);
        p.start(u"7z"_s, {u"a"_s, u"-tzip"_s, u"-pfrueher99"_s, u"-mem=ZipCrypto"_s, archive, u"data.zvd"_s});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    } else {
        QVERIFY(createArchive(then, archive, passwords.value(madeWith)).ok());
    }

    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    // makeProgramFolder gives both folders the same content, so the database must be changed here
    // for a successful restore to be noticeable.
    writeFile(root + u"/data.zvd"_s, "neuer Stand");
    const auto before = snapshot(root);
    BackupArchive a(root, passwords.value(setting));
    a.setExecutable(root + u"/notella"_s);
    // The restore falls back on this password for PKWARE archives when the setting does not fit,
    // as the row with the own setting over an old backup requires. For AES archives there is no
    // such second attempt.
    a.setShippedPassword(kPassword);
    const BackupResult r = a.restore(archive);
    // 7-Zip's header is random, and the traditional ZIP check lets one wrong
    // password in 256 past it: that archive then reads as damaged, and the
    // message names another password as a cause too.
    if (madeWith == u"earlier"_s && r.status == BackupResult::Status::Damaged) {
        QVERIFY2(r.message().contains(u"mit einem anderen Kennwort verschlüsselt"_s),
                 qPrintable(r.message()));
        QCOMPARE(snapshot(root), before);
        return;
    }
    QCOMPARE(r.status, expected);
    // On success the old content must be back; on failure the message must name the kind of
    // password that the archive needs and the folder must be unchanged.
    if (r.ok()) {
        QCOMPARE(readFile(root + u"/data.zvd"_s), readFile(then + u"/data.zvd"_s));
    } else {
        QVERIFY2(r.message().contains(says), qPrintable(r.message()));
        QVERIFY(r.message().endsWith(u"Es wurden keine Daten verändert."_s));
        QCOMPARE(snapshot(root), before);
    }
}

void TstBackup::unsafeEntryNames_data()
{
    // The name as it stands in an archive, and the relative path it is turned into. An empty
    // result means that the name is refused.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"data.zvd"_s << u"data.zvd"_s;
    QTest::newRow("subfolder") << u"unterschriften/u1.jpg"_s << u"unterschriften/u1.jpg"_s;
    QTest::newRow("backslashes") << u"Woerterbuecher\\Quillo.adu"_s << u"Woerterbuecher/Quillo.adu"_s;
    QTest::newRow("dot steps") << u"./a/./b"_s << u"a/b"_s;
    // Two dots are refused only as a whole step of the path, not as part of a longer name.
    QTest::newRow("dots inside a name") << u"a..b/c..."_s << u"a..b/c..."_s;
    QTest::newRow("parent") << u"../x"_s << QString();
    // One step down and two up end above the program folder, although the name does not begin with
    // "..".
    QTest::newRow("parent inside") << u"a/../../x"_s << QString();
    // This would end at the program folder itself and not at a file in it, and is refused as well.
    QTest::newRow("parent at the end") << u"a/.."_s << QString();
    QTest::newRow("absolute") << u"/etc/passwd"_s << QString();
    QTest::newRow("absolute, backslash") << u"\\\\server\\x"_s << QString();
    QTest::newRow("drive") << u"C:/Windows/x"_s << QString();
    // Without a slash after the colon Windows takes this as relative to the current folder of that
    // drive, so it must be refused although it does not look absolute.
    QTest::newRow("drive-relative") << u"c:x"_s << QString();
    QTest::newRow("control character") << u"a\nb"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstBackup::unsafeEntryNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // QString treats a null and an empty string as equal, so it makes no difference which of the
    // two a refusal returns.
    QCOMPARE(BackupArchive::safeEntryPath(name), expected);
}

// --- The window -----------------------------------------------------------------------------

void TstBackup::windowTexts()
{
    BackupWindow form;
    QCOMPARE(form.windowTitle(), u"Sicherungen"_s);
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    auto *group = form.findChild<QGroupBox *>();
    QVERIFY(group);
    QCOMPARE(group->title(), u"Backups erstellen"_s);
    auto *label = group->findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->text(), BackupWindow::GroupText);
    QVERIFY(label->wordWrap());
    QVERIFY(BackupWindow::GroupText.startsWith(
        u"In regelmäßigen Abständen sollten Sie von Ihrer Datenbank ein Backup erstellen!"_s));

    const QList<QPair<QString, QString>> buttons = {
        {u"Sicherung erstellen"_s, u"Erstellt eine Sicherheitskopie."_s},
        {u"Sicherung einspielen"_s, u"Liest eine Sicherheitskopie ein."_s},
        {u"Beenden"_s, u"Schließt dieses Fenster."_s},
    };
    const auto found = form.findChildren<QPushButton *>();
    QCOMPARE(found.size(), buttons.size());
    // Buttons are looked up by caption, so their order in the window is free; together with the
    // count this also rules out additional ones.
    for (const auto &[caption, hint] : buttons) {
        auto it = std::find_if(found.begin(), found.end(), [&](auto *b) { return b->text() == caption; });
        QVERIFY2(it != found.end(), qPrintable(caption));
        QCOMPARE((*it)->toolTip(), hint);
    }
    QCOMPARE(form.findChildren<QProgressBar *>().size(), 2);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

// The date passed to writeBackupDate is a week after the backup: 28 December 2020 gives 4 January
// 2021. The file name carries the day of the backup itself, with two digits each for day and
// month.
void TstBackup::backupThroughWindow_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("backupDate");
    QTest::newRow("20 December 2020")
        << QDate(2020, 12, 20) << u"Quillo-backup-20-12-2020"_s << QDate(2020, 12, 27);
    QTest::newRow("into the next year")
        << QDate(2020, 12, 28) << u"Quillo-backup-28-12-2020"_s << QDate(2021, 1, 4);
    QTest::newRow("leading zeros") << QDate(2021, 3, 5) << u"Quillo-backup-05-03-2021"_s
                                   << QDate(2021, 3, 12);
}

void TstBackup::backupThroughWindow()
{
    QFETCH(QDate, today);
    QFETCH(QString, name);
    QFETCH(QDate, backupDate);
    // The suggested name and the written date both depend on the current day, so the clock has to
    // be fixed before the backup starts.
    Clock::setFixed(QDateTime(today, QTime(9, 30)));
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);

    FakeDialogs dialogs;
    BackupWindow form;
    Recorder rec;
    form.setEnvironment(rec.environment(root, &form));
    form.show();
    const QString archive = tmp.filePath(name + u".zip"_s);
    // The answer must be waiting before the click, because the click runs the entire backup,
    // dialogs included, before it returns.
    dialogs.enqueue(archive);
    form.findChild<QPushButton *>(u"ButtonBackup"_s)->click();

    // Exactly two dialogs: the choice of the file and the final message.
    QCOMPARE(dialogs.records().size(), 2);
    const FileDialogRequest &request = dialogs.records().at(0).file;
    QCOMPARE(dialogs.records().at(0).kind, FakeDialogs::Kind::SaveFile);
    // The name is suggested without its ending, which the dialog adds through the default suffix.
    QCOMPARE(request.fileName, name);
    QCOMPARE(request.title, u"Speicherort des Backups"_s);
    QCOMPARE(request.filter, u"Zip Dateien (*.zip)"_s);
    QCOMPARE(request.defaultSuffix, u"zip"_s);
    QVERIFY(request.confirmOverwrite);

    QCOMPARE(dialogs.messageTexts(),
             QStringList{u"Backup erfolgreich erstellt!\nBitte das Backup gut aufbewahren!"_s +
                         leftOutMessage(kLeftOut)});
    QCOMPARE(dialogs.messages().at(0).message.icon, MsgIcon::Information);
    // The date is written before the connections are closed. After a successful backup they are
    // not reopened, because the program restarts.
    QCOMPARE(rec.events,
             (QStringList{u"date "_s + backupDate.toString(Qt::ISODate), u"close"_s, u"restart"_s}));
    // Busy while the action ran; the close box did not end it.
    QCOMPARE(rec.buttonsEnabledWhileClosing, (QList<bool>{false, false, false}));
    // The restart was only recorded, and the attempt to close the window during the action had no
    // effect, so it must still be there with its buttons working again.
    QVERIFY(form.isVisible());
    QVERIFY(allButtonsEnabled(form));
    QCOMPARE(run(u"unzip"_s, {u"-tq"_s, u"-P"_s, kPassword, archive}).code, 0);
}

void TstBackup::backupRefusesExistingFile()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString existing = tmp.filePath(u"Quillo-backup-01-01-2021.zip"_s);
    writeFile(existing, "alte Sicherung");

    FakeDialogs dialogs;
    BackupWindow form;
    Recorder rec;
    form.setEnvironment(rec.environment(root, &form));
    // The save dialog has asked its own question and the user agreed: then comes the refusal.
    dialogs.enqueue(existing);
    form.createBackup();

    QCOMPARE(
        dialogs.messageTexts(),
        QStringList{u"Sie möchten eine bestehende Dateisicherung mit einer neuen Sicherung überschreiben.\n\n"
                    "Dies ist nicht zulässig - bitte wählen Sie eine andere Datei!"_s});
    QCOMPARE(dialogs.messages().at(0).message.icon, MsgIcon::Information);
    // The refusal comes before the first step of the action: no date is written and the
    // connections stay open.
    QVERIFY(rec.events.isEmpty());
    QCOMPARE(readFile(existing), QByteArray("alte Sicherung"));
    QVERIFY(allButtonsEnabled(form));
}

void TstBackup::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("answerFile");
    QTest::newRow("save dialog cancelled") << false << false;
    QTest::newRow("open dialog cancelled") << true << false;
    QTest::newRow("question answered No") << true << true;
}

void TstBackup::cancelChangesNothing()
{
    QFETCH(bool, restore);
    QFETCH(bool, answerFile);
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    // Made before the snapshot, so that the Backup.log it leaves in the folder belongs to the
    // expected state.
    QVERIFY(createArchive(root, archive).ok());
    writeFile(root + u"/data.zvd"_s, "aktuell");
    const auto before = snapshot(root);

    FakeDialogs dialogs;
    BackupWindow form;
    Recorder rec;
    form.setEnvironment(rec.environment(root, &form));
    if (answerFile) {
        dialogs.enqueue(archive);
        dialogs.enqueueButton(MsgButton::No);
    } else {
        // An empty file name is how a dialog reports that it was cancelled.
        dialogs.enqueue(QString());
    }
    if (restore)
        form.restoreBackup();
    else
        form.createBackup();

    if (restore) {
        QCOMPARE(dialogs.records().at(0).kind, FakeDialogs::Kind::OpenFile);
        QCOMPARE(dialogs.records().at(0).file.fileName, u"Quillo-backup"_s);
        QCOMPARE(dialogs.records().at(0).file.title, u"Speicherort des Backups"_s);
        QCOMPARE(dialogs.records().at(0).file.filter, u"Zip Dateien (*.zip)"_s);
        QCOMPARE(dialogs.records().at(0).file.defaultSuffix, u"zip"_s);
    }
    if (answerFile) {
        QCOMPARE(
            dialogs.messageTexts(),
            QStringList{
                u"Möchten Sie jetzt die vorhandenen Daten mit den Daten aus dem Backup überschreiben?"_s});
        QCOMPARE(dialogs.messages().at(0).message.buttons, MsgButton::Yes | MsgButton::No);
    } else {
        QVERIFY(dialogs.messages().isEmpty());
    }
    // Neither a cancelled dialog nor the answer No may close the connections or write a backup
    // date.
    QVERIFY(rec.events.isEmpty());
    QCOMPARE(snapshot(root), before);
    QVERIFY(allButtonsEnabled(form));
}

void TstBackup::restoreThroughWindow()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    QVERIFY(createArchive(root, archive).ok());
    const QByteArray saved = readFile(root + u"/data.zvd"_s);
    // Changes the database after the backup, so the comparison at the end can succeed only if the
    // saved content was really put back.
    writeFile(root + u"/data.zvd"_s, "nach der Sicherung");

    FakeDialogs dialogs;
    BackupWindow form;
    Recorder rec;
    form.setEnvironment(rec.environment(root, &form));
    dialogs.enqueue(archive);
    dialogs.enqueueButton(MsgButton::Yes);
    form.findChild<QPushButton *>(u"ButtonRestore"_s)->click();

    QCOMPARE(
        dialogs.messageTexts(),
        (QStringList{u"Möchten Sie jetzt die vorhandenen Daten mit den Daten aus dem Backup überschreiben?"_s,
                     u"Daten erfolgreich wiederhergestellt!\nQuillo startet jetzt neu!"_s}));
    QCOMPARE(dialogs.messages().at(1).message.icon, MsgIcon::Information);
    // Unlike a backup, a restore writes no backup date, and on success the restart takes the place
    // of reopening the connections.
    QCOMPARE(rec.events, (QStringList{u"close"_s, u"restart"_s}));
    QCOMPARE(rec.buttonsEnabledWhileClosing, (QList<bool>{false, false, false}));
    QCOMPARE(readFile(root + u"/data.zvd"_s), saved);
}

// Another program (here a second process) holds the data lock: the restore is refused with a
// message that says so, nothing changes, and the program goes on. The window's own program's
// lock is no obstacle.
void TstBackup::restoreRefusedWhileDataFileInUse()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    QVERIFY(createArchive(root, archive).ok());
    writeFile(root + u"/data.zvd"_s, "nach der Sicherung");
    const QString lockFile = root + u"/data.zvd.lck"_s;
    FileLock own; // the running program's own lock on its data file
    QVERIFY(own.tryLock(lockFile, FileLock::Mode::Shared));

    QProcess other;
    // The other program is this test program itself in its second mode: it takes a shared lock on
    // the file and keeps it until its input is closed.
    other.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, lockFile});
    QVERIFY(other.waitForStarted());
    QByteArray said;
    QDeadlineTimer deadline(60000);
    // The restore may begin only when the lock is held, so the test waits for the child to say so.
    // The loop also ends if the child quits early or the minute is over; the check after it then
    // reports the failure.
    while (!said.contains("locked") && !deadline.hasExpired() && other.state() == QProcess::Running) {
        other.waitForReadyRead(100);
        said += other.readAllStandardOutput();
    }
    QVERIFY(said.contains("locked"));
    const auto before = snapshot(root);

    {
        // The block makes sure that the window and its dialogs are gone before the folder is
        // compared and restored again.
        FakeDialogs dialogs;
        BackupWindow form;
        Recorder rec;
        form.setEnvironment(rec.environment(root, &form));
        dialogs.enqueue(archive);
        dialogs.enqueueButton(MsgButton::Yes);
        form.restoreBackup();
        QCOMPARE(dialogs.messages().size(), 2);
        const QString text = dialogs.messageTexts().at(1);
        QVERIFY2(text.contains(u"wird gerade von einem anderen Programm verwendet"_s) &&
                     text.contains(QDir::toNativeSeparators(root + u"/data.zvd"_s)) &&
                     text.endsWith(u"Es wurden keine Daten verändert."_s),
                 qPrintable(text));
        QCOMPARE(dialogs.messages().at(1).message.icon, MsgIcon::Error);
        // The lock is noticed only after the window has closed its connections, so they have to be
        // reopened for the program to continue.
        QCOMPARE(rec.events, (QStringList{u"close"_s, u"reopen"_s}));
    }
    QCOMPARE(snapshot(root), before);

    // Once the other program has ended, the same restore goes through.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(60000));
    // The own lock has to be held during the restore that follows; otherwise its success would not
    // show that this lock is no obstacle.
    QVERIFY(own.tryLock(lockFile, FileLock::Mode::Shared));
    BackupArchive a(root, kPassword);
    a.setExecutable(root + u"/notella"_s);
    const BackupResult r = a.restore(archive);
    QVERIFY2(r.ok(), qPrintable(r.message()));
    QVERIFY(readFile(root + u"/data.zvd"_s) != QByteArray("nach der Sicherung"));
}

// A backup or restore that fails leaves the program working: message, connections reopened, no restart.
void TstBackup::failuresReopenConnections()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    const QString archive = tmp.filePath(u"sicherung.zip"_s);
    // Encrypted with a password that differs from the setting, which makes it an AES archive that
    // the window cannot open.
    QVERIFY(createArchive(root, archive, u"anders"_s).ok());
    const auto before = snapshot(root);

    {
        FakeDialogs dialogs;
        BackupWindow form;
        Recorder rec;
        form.setEnvironment(rec.environment(root, &form));
        dialogs.enqueue(archive);
        dialogs.enqueueButton(MsgButton::Yes);
        form.restoreBackup();
        QCOMPARE(rec.events, (QStringList{u"close"_s, u"reopen"_s}));
        QCOMPARE(dialogs.messages().size(), 2);
        const MessageRequest m = dialogs.messages().at(1).message;
        QCOMPARE(m.icon, MsgIcon::Error);
        // The window names the password the backup needs.
        QCOMPARE(m.text,
                 (BackupResult{
                     BackupResult::Status::WrongPassword, archive, {}, 0, {}, BackupResult::Encryption::Aes}
                      .message()));
        QVERIFY(m.text.contains(u"eigenen Kennwort (AES-256)"_s));
        QCOMPARE(snapshot(root), before);
        QVERIFY(allButtonsEnabled(form));
    }
    {
        FakeDialogs dialogs;
        BackupWindow form;
        Recorder rec;
        form.setEnvironment(rec.environment(root, &form));
        const QString nowhere = tmp.filePath(u"fehlt/Quillo-backup.zip"_s);
        dialogs.enqueue(nowhere);
        form.createBackup();
        // The first event is left out of the comparison: it is the backup date, which depends on
        // the real day because the clock is not fixed here. It is noted even though the archive
        // then fails.
        QCOMPARE(rec.events.mid(1), (QStringList{u"close"_s, u"reopen"_s}));
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages().at(0).message.icon, MsgIcon::Error);
        QVERIFY(
            dialogs.messages().at(0).message.text.startsWith(u"Das Backup konnte nicht erstellt werden"_s));
        QVERIFY(!QFileInfo::exists(nowhere));
        QVERIFY(allButtonsEnabled(form));
    }
}

// Backup: whole archive above, current file below; restore: the other way round.
void TstBackup::progressBarsSwapRoles()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"programm"_s);
    makeProgramFolder(root);
    // Three large incompressible files supply enough progress within a single file for the bars to
    // show steps in between.
    for (int i = 0; i < 3; ++i)
        writeFile(root + u"/unterschriften/gross%1.jpg"_s.arg(i), noise(600000, 20 + i));
    const QString archive = tmp.filePath(u"sicherung.zip"_s);

    // Collects a bar's values through its signal, by reference, so the history must exist for as
    // long as the bar may change.
    auto history = [](BackupWindow &form, const char16_t *name, BarHistory &h) {
        auto *bar = form.findChild<QProgressBar *>(QString::fromUtf16(name));
        QObject::connect(bar, &QProgressBar::valueChanged, [&h](int v) { h.values << v; });
    };
    // The order matters: the first round creates the archive that the second one restores.
    for (const bool restoring : {false, true}) {
        FakeDialogs dialogs;
        BackupWindow form;
        Recorder rec;
        form.setEnvironment(rec.environment(root, &form));
        BarHistory upper, lower;
        history(form, u"ProgressBar1", upper);
        history(form, u"ProgressBar2", lower);
        dialogs.enqueue(archive);
        if (restoring) {
            dialogs.enqueueButton(MsgButton::Yes);
            form.restoreBackup();
        } else {
            form.createBackup();
        }
        QVERIFY(rec.events.contains(u"restart"_s));
        // ProgressBar1 is the upper bar. It shows the whole archive during a backup and the
        // current file during a restore.
        const BarHistory &whole = restoring ? lower : upper;
        const BarHistory &file = restoring ? upper : lower;
        QVERIFY2(whole.monotonic() && whole.values.last() == 100, qPrintable(QString::number(restoring)));
        // The bar for the current file must fall back whenever a new file begins, for example 40,
        // 100, 10, and end at 100 with the last one.
        QVERIFY2(file.wentBack() && file.values.last() == 100, qPrintable(QString::number(restoring)));
        // More than three values show that the bar moved in steps and did not just jump from start
        // to end.
        QVERIFY(whole.values.size() > 3);
    }
}

// The test program started with arguments makes a backup through the window and
// reports what the window handed to the restart: the same program with the
// same arguments, so that "-netzwerk" and "-IP" come back on the same database.
void TstBackup::restartKeepsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-netzwerk") << QStringList{u"-netzwerk"_s};
    QTest::newRow("-IP") << QStringList{u"-IP"_s};
    QTest::newRow("none") << QStringList{};
    // An argument with a blank must stay one argument and not be split into two on the way.
    QTest::newRow("several, with a blank") << QStringList{u"-netzwerk"_s, u"zweites Argument"_s};
}

void TstBackup::restartKeepsArguments()
{
    QFETCH(QStringList, arguments);
    const QString self = QCoreApplication::applicationFilePath();
    // A process's arguments are fixed when it starts, so each row needs a process of its own. The
    // leading switch selects the reporting mode in main(), and a missing restart makes the child
    // exit with 1.
    const Run r = run(self, QStringList{u"--restart-command"_s} + arguments);
    QVERIFY2(r.code == 0, r.out.constData());
    // Qt's own warnings may come before the report on the merged channels.
    const QJsonObject o = QJsonDocument::fromJson(r.out.mid(r.out.indexOf('{'))).object();
    // Compared in canonical form, because the same program may be reached by different paths
    // through links.
    QCOMPARE(QFileInfo(o.value(u"program"_s).toString()).canonicalFilePath(),
             QFileInfo(self).canonicalFilePath());
    // The switch that selects the mode belongs to the child's command line, so it must come back
    // along with the others; the program's own name is not part of the list.
    QCOMPARE(o.value(u"arguments"_s).toArray(),
             QJsonArray::fromStringList(QStringList{u"--restart-command"_s} + arguments));
}

int main(int argc, char **argv)
{
    // The special modes are handled before the test run, since Qt Test would take their switches
    // for options of its own.
    if (argc > 1 && qstrcmp(argv[1], "--restart-command") == 0) {
        QApplication app(argc, argv);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"programm"_s);
        writeFile(root + u"/data.zvd"_s, "Briefe");
        FakeDialogs dialogs;
        dialogs.enqueue(tmp.filePath(u"sicherung.zip"_s));
        BackupWindow form;
        Recorder rec;
        form.setEnvironment(rec.environment(root, &form));
        form.createBackup();
        // The last step has to be the restart; otherwise there is no command to report and the
        // exit code tells the parent so.
        if (rec.events.isEmpty() || rec.events.last() != u"restart"_s)
            return 1;
        const QJsonObject o{{u"program"_s, rec.restartedWith.program},
                            {u"arguments"_s, QJsonArray::fromStringList(rec.restartedWith.arguments)}};
        std::fputs(QJsonDocument(o).toJson().constData(), stdout);
        return 0;
    }
    // A second program on the folder's data file: holds its lock until its input ends.
    if (argc > 2 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        FileLock lock;
        // Ends without having printed anything, which stops the parent's wait because the process
        // is no longer running.
        if (!lock.tryLock(QString::fromLocal8Bit(argv[2]), FileLock::Mode::Shared))
            return 1;
        std::fputs("locked\n", stdout);
        // Output to a pipe is buffered, so without the flush the word would stay in this process
        // and the parent would wait until its deadline.
        std::fflush(stdout);
        // Blocks until the parent closes the pipe. This also happens if the parent ends
        // unexpectedly, so the process does not stay behind holding the lock.
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    }
    QApplication app(argc, argv);
    TstBackup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
