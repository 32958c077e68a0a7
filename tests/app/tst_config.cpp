// config.ini: read and written one key at a time, everything else kept.

#include "config.h"
#include "fakedialogs.h"
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/fsuid.h>
#include <unistd.h>

namespace
{
// File access as an ordinary user for as long as it lives: root reads every
// file whatever its rights, an ordinary user (as on a share) does not.
class AsOrdinaryUser
{
public:
    // setfsuid() changes only the identity used for file access; the effective user stays root.
    // Without root rights there is nothing to give up and the object does nothing.
    AsOrdinaryUser()
    {
        if (::geteuid() == 0)
            ::setfsuid(65534);
    }
    ~AsOrdinaryUser()
    {
        // geteuid() still returns 0 for root here, because setfsuid() left it alone, so the same
        // condition finds the case that has to be undone.
        if (::geteuid() == 0)
            ::setfsuid(0);
    }
};
} // namespace

using notella::Config;
using notella::IniFile;

// The tests compare whole files byte by byte where they write, so a changed line end or encoding
// shows up as well as a wrong value.
class TestConfig : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the path so that the call can be passed straight to IniFile. Truncating lets the
    // rows of readsOddFiles() reuse one file name, and without text mode the bytes land unchanged.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    QByteArray readAll(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void readsOddFiles_data();
    void readsOddFiles();
    void writingKeepsTheRest();
    void writingKeepsEncodingAndLineEnds();
    void missingFileAndKeys();
    void datesAndSettings();
    void unreadableFileIsNeverWrittenOver_data();
    void unreadableFileIsNeverWrittenOver();
};

// Each row is a complete file and the value expected for Pfad in [Client]; an empty one means that
// the key must not be found.
void TestConfig::readsOddFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("pfad");
    // Backslashes are plain characters, even the last one before the line end.
    QTest::newRow("plain") << QByteArray("[Client]\nPfad=\\\\server\\daten\\\n") << u"\\\\server\\daten\\"_qs;
    QTest::newRow("windows line ends")
        << QByteArray("[User]\r\nUpdate=2024.01.01\r\n[Client]\r\nPfad=X:\\a\\\r\n") << u"X:\\a\\"_qs;
    // Broken lines before and inside the section are passed over without ending it, and the blanks
    // around "=" do not belong to the value: "Pfad = P" gives "P".
    QTest::newRow("garbage lines") << QByteArray(
                                          "\x01\x02 nonsense\n[[broken\n=novalue\n[Client]\njunk\nPfad = P\n")
                                   << u"P"_qs;
    // If the mark were kept, the first line would not begin with "[" and the section would be
    // missed.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Client]\nPfad=Grüße\n") << u"Grüße"_qs;
    // The byte FC is not valid UTF-8 and must be read as "ü". The literal is split because a hex
    // escape takes in every hex digit that follows, and the "c" of "cher" is one.
    QTest::newRow("windows-1252 umlauts") << QByteArray("[Client]\nPfad=D:\\B\xFC"
                                                        "cher\\\n")
                                          << u"D:\\Bücher\\"_qs;
    QTest::newRow("case of names") << QByteArray("[client]\npfad=x\n") << u"x"_qs;
    QTest::newRow("comment is no key") << QByteArray("[Client]\n;Pfad=old\nPfad=new\n") << u"new"_qs;
    QTest::newRow("no sections") << QByteArray("Pfad=x\nServer=y\n") << QString();
    QTest::newRow("other section") << QByteArray("[User]\nPfad=x\n") << QString();
}

void TestConfig::readsOddFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, pfad);
    IniFile ini(write(QStringLiteral("odd.ini"), content));
    QCOMPARE(ini.readString(QStringLiteral("Client"), QStringLiteral("Pfad")), pfad);
}

// Covers the three places a value can go: over an existing key, as a new key in an existing
// section, and into a section that is not there yet.
void TestConfig::writingKeepsTheRest()
{
    const QString path = write(QStringLiteral("keep.ini"),
                               "; Notella\n[Client]\nServer=db1\nPfad=old\n\n[User]\nBackup=2020.01.01\n");
    IniFile ini(path);
    QVERIFY(ini.writeString(QStringLiteral("Client"), QStringLiteral("Pfad"), QStringLiteral("N:\\Daten\\")));
    QVERIFY(ini.writeString(QStringLiteral("User"), QStringLiteral("Update"), QStringLiteral("2027.01.14")));
    QVERIFY(ini.writeString(QStringLiteral("Neu"), QStringLiteral("A"), QStringLiteral("1")));
    // Update goes to the end of [User], [Neu] to the end of the file; the comment line, the blank
    // line and the other keys stay where they were.
    QCOMPARE(readAll(path), QByteArray("; Notella\n[Client]\nServer=db1\nPfad=N:\\Daten\\\n\n[User]\n"
                                       "Backup=2020.01.01\nUpdate=2027.01.14\n[Neu]\nA=1\n"));
    QCOMPARE(ini.readString(QStringLiteral("Client"), QStringLiteral("Pfad")), QStringLiteral("N:\\Daten\\"));
}

void TestConfig::writingKeepsEncodingAndLineEnds()
{
    // FC makes this file Windows-1252, so "Größe" has to be written with the single bytes F6 and
    // DF, and the CR LF line ends must remain.
    const QString legacy = write(QStringLiteral("legacy.ini"), "[Client]\r\nUser=M\xFCller\r\nPfad=x\r\n");
    IniFile a(legacy);
    QVERIFY(a.writeString(QStringLiteral("Client"), QStringLiteral("Pfad"), QStringLiteral("Größe")));
    QCOMPARE(readAll(legacy), QByteArray("[Client]\r\nUser=M\xFCller\r\nPfad=Gr\xF6\xDF"
                                         "e\r\n"));
    QCOMPARE(a.readString(QStringLiteral("Client"), QStringLiteral("User")), QStringLiteral("Müller"));

    // With a byte order mark the file stays UTF-8: "€" becomes the three bytes E2 82 AC.
    const QString bom = write(QStringLiteral("bom.ini"), "\xEF\xBB\xBF[Client]\nPfad=x\n");
    IniFile b(bom);
    QVERIFY(b.writeString(QStringLiteral("Client"), QStringLiteral("Pfad"), QStringLiteral("€")));
    QCOMPARE(readAll(bom), QByteArray("\xEF\xBB\xBF[Client]\nPfad=\xE2\x82\xAC\n"));
}

void TestConfig::missingFileAndKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("none/config.ini"));
    // Creates the folder only. Reading a missing file gives an empty string, and the first write
    // creates the file.
    QDir().mkpath(m_dir.filePath(QStringLiteral("none")));
    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("Client"), QStringLiteral("Pfad")), QString());
    QVERIFY(ini.writeString(QStringLiteral("Client"), QStringLiteral("Pfad"), QStringLiteral("/daten/")));
    QCOMPARE(ini.readString(QStringLiteral("Client"), QStringLiteral("Pfad")), QStringLiteral("/daten/"));
    QCOMPARE(ini.readString(QStringLiteral("Client"), QStringLiteral("Server")), QString());
}

void TestConfig::datesAndSettings()
{
    QCOMPARE(Config::yearFirst(QDate(2000, 12, 31)), QStringLiteral("2000.12.31"));
    QCOMPARE(Config::yearFirst(QDate(2026, 3, 5)), QStringLiteral("2026.03.05"));
    // Year first and padded with zeros, dates sort correctly as text: "2026.02.01" is greater than
    // "2026.01.31".
    QVERIFY(Config::yearFirst(QDate(2026, 2, 1)) > Config::yearFirst(QDate(2026, 1, 31)));

    // The new folder has no config.ini, so the values up to the first write are the built-in
    // defaults.
    QTemporaryDir dir;
    Config c(dir.path() + u'/');
    QCOMPARE(c.updateDate(), QStringLiteral("2000.12.31"));
    QCOMPARE(c.databasePassword(), QStringLiteral("kiwo"));
    QCOMPARE(c.backupPassword(), QStringLiteral("371826"));
    QVERIFY(c.maintenancePasswordMatches(QStringLiteral("Mirabex")));
    QCOMPARE(c.siblingDatabasePassword(), QStringLiteral("pelican"));
    QVERIFY(c.setUpdateDate(QDate(2027, 1, 14)));
    QCOMPARE(c.updateDate(), QStringLiteral("2027.01.14"));
    // A value in the file takes the place of the default at once, in the same Config object.
    QVERIFY(
        c.write(QStringLiteral("Einstellungen"), QStringLiteral("DatenbankKennwort"), QStringLiteral("neu")));
    QCOMPARE(c.databasePassword(), QStringLiteral("neu"));
}

// config.ini that is there but cannot be read is not taken as empty: the next
// write would replace every setting by a single key. It stays as it is, the
// writes fail, and the user is told once.
void TestConfig::unreadableFileIsNeverWrittenOver_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("no right to read") << false;
    QTest::newRow("a folder by that name") << true;
}

void TestConfig::unreadableFileIsNeverWrittenOver()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    // The folder itself may be written by anybody, so only the file's own rights stand in the way.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    const QByteArray content = "[Client]\nPfad=/daten/\n[Einstellungen]\nDatenbankKennwort=geheim\n";
    // A folder cannot be opened as a file even by root, so this row does not depend on the change
    // of user.
    if (folder) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Takes away all rights, which is possible only after the content has been written.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }
    // Stands in for the real dialogs and records the messages, so they can be counted below.
    notella::FakeDialogs fake;
    {
        // Declared before the Config, so it is destroyed after it: everything the Config does
        // happens as the ordinary user, and the checks after the block run with the old rights
        // again.
        AsOrdinaryUser user;
        Config c(dir.path() + u'/');
        QVERIFY(!c.setUpdateDate(QDate(2027, 1, 14)));
        QVERIFY(!c.setPfad(QStringLiteral("/anders/")));
    }
    // Two writes failed, but only one message may appear.
    QCOMPARE(fake.messages().size(), 1);
    const notella::MessageRequest told = fake.messages().first().message;
    QCOMPARE(told.icon, notella::MsgIcon::Error);
    QVERIFY2(told.text.startsWith(u"Die Einstellungsdatei \""_qs + QDir::toNativeSeparators(path) +
                                  u"\" kann nicht "
                                  "gelesen werden"_qs),
             qPrintable(told.text));
    QCOMPARE(QFileInfo(path).isDir(), folder);
    if (!folder) {
        // The User bits describe what the calling user may do, which for root differs from the
        // file's own rights. Without them the owner, group and other rights remain, and these must
        // still be empty.
        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFile::permissions(path) & ~userBits, QFileDevice::Permissions());
        // An ordinary user running the test needs the right to read back before the content can be
        // compared.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readAll(path), content);
    }
}

// Needs no graphical application, as the only dialog goes to FakeDialogs.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
