/*
 * Finds the folder for the program's data and prepares it when needed. A writable executable
 * folder wins, then an existing user folder; failing both, a new user folder is built from the
 * installation's template. It is filled under a temporary name and renamed last, so the user
 * folder appears only when complete. programFolder gathers the places, lets chooseProgramFolder
 * decide and shows the error, which that function only returns.
 */
#include "programfolder.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace notella
{

namespace
{

const QString kDataFile = u"data.zvd"_s;
// Folders the program expects in its folder; the ones the template lacks start empty.
const QStringList kFolders{u"unterschriften"_s, u"Woerterbuecher"_s, u"hilfe"_s};

// Also resolves "..": "/usr/bin/../share/notella" becomes "/usr/share/notella/". Callers append
// file names directly, so the separator must be there.
QString withSeparator(QString folder)
{
    folder = QDir::cleanPath(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Fails on anything it cannot copy (a dangling link too) rather than leave it out.
bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Rebuilds the tree by relative path: with from "/t/hilfe", the entry
        // "/t/hilfe/bilder/a.png" lands in "bilder/a.png" below the target folder.
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

ProgramFolderChoice failed(const QString &message)
{
    return {QString(), message};
}

} // namespace

ProgramFolderChoice chooseProgramFolder(const ProgramFolderPlaces &places)
{
    if (places.executableFolderWritable)
        return {withSeparator(places.executableFolder), QString()};

    const QString userFolder = withSeparator(places.userFolder);
    // The normal case from the second start on. The content is not compared with the template, so
    // the user's data is never overwritten from it.
    if (QFileInfo(userFolder).isDir())
        return {userFolder, QString()};

    const QString templateFolder = withSeparator(places.templateFolder);
    // Checked before anything is created, so an incomplete installation leaves no trace in the
    // user's data folder.
    if (!QFileInfo(templateFolder + kDataFile).isFile())
        return failed(u"Die Vorlage der Datendatei fehlt: %1\n\nDie Installation ist unvollständig; "
                      u"bitte installieren Sie das Programm neu."_s.arg(
                          QDir::toNativeSeparators(templateFolder + kDataFile)));

    const QString cannotCreate = u"Der Ordner für Ihre Daten kann nicht angelegt werden: %1\n\n"
                                 u"Bitte prüfen Sie, ob Sie in diesem Ordner schreiben dürfen."_s.arg(
                                     QDir::toNativeSeparators(userFolder));
    // The trailing separator has to go first: path() of "/a/notella/" is "/a/notella" itself,
    // whereas "/a/notella" gives "/a", where the temporary folder belongs.
    const QString parent = QFileInfo(QDir::cleanPath(userFolder)).path();
    if (!QDir().mkpath(parent))
        return failed(cannotCreate);

    // Filled beside its final place and renamed when complete, so an interrupted
    // first start leaves no half-prepared folder; the temporary one removes itself.
    QTemporaryDir staging(parent + u"/.notella-neu-XXXXXX"_s);
    if (!staging.isValid())
        return failed(cannotCreate);
    bool copied = QFile::copy(templateFolder + kDataFile, staging.filePath(kDataFile));
    for (const QString &name : kFolders) {
        if (!copied)
            break;
        const QString from = templateFolder + name;
        copied = QFileInfo(from).isDir() ? copyFolder(from, staging.filePath(name))
                                         : QDir().mkpath(staging.filePath(name));
    }
    // Returning destroys the temporary folder with whatever was copied, so the next start begins
    // afresh.
    if (!copied)
        return failed(u"Die Dateien für Ihren Programmordner konnten nicht kopiert werden: %1"_s.arg(
            QDir::toNativeSeparators(userFolder)));
    // Both names lie in the same parent folder, so this is a plain rename rather than another copy
    // that could stop halfway.
    if (!QDir().rename(staging.path(), QDir::cleanPath(userFolder))) {
        // A second start at the same moment may have finished first.
        if (QFileInfo(userFolder).isDir())
            return {userFolder, QString()};
        return failed(cannotCreate);
    }
    return {userFolder, QString()};
}

ProgramFolderPlaces programFolderPlaces(const QString &executableFolder)
{
    ProgramFolderPlaces places;
    places.executableFolder = executableFolder;
    places.executableFolderWritable = QFileInfo(executableFolder).isWritable();
    places.userFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/notella/"_s;
    // For "/usr/bin/" this gives "/usr/bin/../share/notella/"; chooseProgramFolder cleans it up
    // through withSeparator.
    places.templateFolder = QDir(executableFolder).filePath(u"../share/notella/"_s);
    return places;
}

QString programFolder(const QString &executableFolder)
{
    const ProgramFolderChoice choice = chooseProgramFolder(programFolderPlaces(executableFolder));
    if (choice.folder.isEmpty()) {
        dialogs().error(QCoreApplication::applicationName(), choice.error);
        return {};
    }
    return QDir::toNativeSeparators(choice.folder);
}

} // namespace notella
