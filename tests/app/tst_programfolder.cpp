// Where the program keeps its data: beside a writable executable, or in the
// user's own folder prepared from the installation's template.

#include "fakedialogs.h"
#include "programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;
using namespace Qt::StringLiterals;

namespace
{

// The parent folders are created first, so a test can name a deep path in a single call. Opening
// with WriteOnly truncates an existing file, which lets a test replace contents by writing the
// same path again. A failing QVERIFY leaves only this helper; the calling test runs on with the
// failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file shows up as a mismatch
// with the expected bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything below root except root itself, as relative paths.
QStringList entriesBelow(const QString &root)
{
    QStringList found;
    // Hidden and System are needed to find leftovers: without them a staging folder with a leading
    // dot or a dangling link would go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order. Sorting compares character codes, so a capital letter comes
    // before all small ones.
    found.sort();
    return found;
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_template;
    // The places of an installed program: executable folder marked not writable, template present,
    // user folder not yet created.
    ProgramFolderPlaces m_installed;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // m_dir belongs to the test object and is shared by all test functions, so what the
        // previous one left is removed and the same path is created afresh.
        QVERIFY(QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path()));
        m_template = m_dir.filePath(u"usr/share/notella"_s);
        writeFile(m_template + u"/data.zvd"_s, "template data");
        writeFile(m_template + u"/hilfe/index.html"_s, "<html/>");
        writeFile(m_template + u"/hilfe/bilder/hauptfenster.png"_s, "png");
        // An empty folder: a copy that only walks through files would lose it.
        QVERIFY(QDir().mkpath(m_template + u"/unterschriften"_s));
        m_installed = {m_dir.filePath(u"usr/bin"_s), false, m_dir.filePath(u"home/.local/share/notella"_s),
                       m_template};
    }

    void writableExecutableFolderStays()
    {
        ProgramFolderPlaces places = m_installed;
        places.executableFolderWritable = true;
        const ProgramFolderChoice choice = chooseProgramFolder(places);
        QCOMPARE(choice.folder, places.executableFolder + u'/');
        // Not even the parent of the user folder may appear when the data stays beside the
        // executable.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"home"_s)));
    }

    void firstStartCopiesTheTemplate()
    {
        const ProgramFolderChoice choice = chooseProgramFolder(m_installed);
        QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
        QCOMPARE(choice.folder, m_installed.userFolder + u'/');
        // Woerterbuecher is not in the template, so it must have been created in addition to the
        // copy.
        QCOMPARE(
            entriesBelow(choice.folder),
            QStringList({u"Woerterbuecher"_s, u"data.zvd"_s, u"hilfe"_s, u"hilfe/bilder"_s,
                         u"hilfe/bilder/hauptfenster.png"_s, u"hilfe/index.html"_s, u"unterschriften"_s}));
        QCOMPARE(readFile(choice.folder + u"data.zvd"_s), QByteArray("template data"));
        QCOMPARE(readFile(choice.folder + u"hilfe/bilder/hauptfenster.png"_s), QByteArray("png"));
        // The staging folder is gone: only the prepared folder sits in the parent.
        QCOMPARE(QDir(m_dir.filePath(u"home/.local/share"_s))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"notella"_s});
    }

    void laterStartsKeepTheUsersData()
    {
        QVERIFY(chooseProgramFolder(m_installed).error.isEmpty());
        // Both sides are changed after the first start, so keeping the user's file and copying the
        // template again give different contents.
        writeFile(m_installed.userFolder + u"/data.zvd"_s, "the user's letters");
        writeFile(m_template + u"/data.zvd"_s, "a newer template");
        const ProgramFolderChoice again = chooseProgramFolder(m_installed);
        QCOMPARE(again.folder, m_installed.userFolder + u'/');
        QCOMPARE(readFile(again.folder + u"data.zvd"_s), QByteArray("the user's letters"));
    }

    void badInstallationOrHome_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("template data file missing") << u"template"_s << u"Die Vorlage der Datendatei fehlt"_s;
        QTest::newRow("home cannot hold folders")
            << u"home"_s << u"Der Ordner für Ihre Daten kann nicht angelegt werden"_s;
        QTest::newRow("a template file cannot be copied")
            << u"manual"_s << u"Die Dateien für Ihren Programmordner konnten nicht kopiert werden"_s;
    }

    void badInstallationOrHome()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        const QString home = m_dir.filePath(u"home"_s);
        // The last case adds a link to a target that does not exist. It is listed like a file but
        // cannot be read, so copying fails regardless of permissions.
        if (broken == u"template"_s)
            QVERIFY(QFile::remove(m_template + u"/data.zvd"_s));
        else if (broken == u"home"_s)
            writeFile(home, "a file where the home folder should be"); // fails for root as well
        else
            QVERIFY(QFile::link(m_template + u"/gone.html"_s, m_template + u"/hilfe/verweis.html"_s));

        const ProgramFolderChoice choice = chooseProgramFolder(m_installed);
        QVERIFY(choice.folder.isEmpty());
        QVERIFY2(choice.error.startsWith(message), qPrintable(choice.error));
        // Nothing half-copied: no user folder, no staging folder left behind.
        QVERIFY(!QFileInfo::exists(m_installed.userFolder));
        // If home is a file or was not created there is nothing to list. Otherwise the parents of
        // the user folder may remain, but nothing else.
        if (QFileInfo(home).isDir())
            QCOMPARE(entriesBelow(home), QStringList({u".local"_s, u".local/share"_s}));
    }

    void errorsAreShownThroughDialogs()
    {
        QVERIFY(QFile::remove(m_template + u"/data.zvd"_s));
        // Points the user's data folder into the temporary folder, so the real one is not touched.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"home/.local/share"_s)));
        FakeDialogs fake;
        setDialogs(&fake);
        // A folder that does not exist is not writable, even for root.
        const QString folder = programFolder(m_dir.filePath(u"usr/bin"_s));
        // Dialogs and environment are put back before the first check, because a failing check
        // returns at once and the fake ends with this function.
        setDialogs(nullptr);
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(folder.isEmpty());
        QCOMPARE(fake.messageTexts().size(), 1);
        QVERIFY2(fake.messageTexts().first().startsWith(u"Die Vorlage der Datendatei fehlt"_s),
                 qPrintable(fake.messageTexts().first()));
    }

    void placesOfTheRunningExecutable()
    {
        QVERIFY(QDir().mkpath(m_dir.filePath(u"usr/bin"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"xdg"_s)));
        const ProgramFolderPlaces places = programFolderPlaces(m_dir.filePath(u"usr/bin/"_s));
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(places.executableFolderWritable);
        QCOMPARE(QDir::cleanPath(places.userFolder), m_dir.filePath(u"xdg/notella"_s));
        // The template is found relative to the executable: from usr/bin/ to usr/share/notella.
        // cleanPath evens out trailing slashes and dot segments before comparing.
        QCOMPARE(QDir::cleanPath(places.templateFolder), m_template);
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
