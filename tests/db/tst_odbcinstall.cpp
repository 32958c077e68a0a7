// Registering the MySQL ODBC driver in unixODBC's odbcinst.ini.
//
// unixODBC reads ODBCSYSINI once per process, so the whole test uses one
// configuration folder and each test starts from an emptied file.

#include "odbcinstall.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestOdbcInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QTemporaryDir m_work;
    QString m_library;   // the library as the program ships it
    QString m_driverDir; // the system's driver folder, fresh for each test

    QString ini() const { return m_config.filePath(QStringLiteral("odbcinst.ini")); }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // A file that cannot be opened gives an empty array, so a missing copy shows up as a failed
    // comparison in the caller.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Reads one key of the ini file from disk through a new QSettings. A missing section or key
    // gives an invalid QVariant, whose text is empty.
    QVariant value(const QString &section, const QString &key) const
    {
        QSettings s(ini(), QSettings::IniFormat);
        s.beginGroup(section);
        return s.value(key);
    }

private slots:
    void initTestCase();
    void init();

    void registersDriver();
    void registeredDriverIsLeftAlone();
    void existingLibraryIsKept();
    void incompleteRegistrationIsRedone_data();
    void incompleteRegistrationIsRedone();
    void missingLibraryIsNotRegistered();
    void unwritableConfigurationReachesCaller();
};

void TestOdbcInstall::initTestCase()
{
    QVERIFY(m_config.isValid() && m_work.isValid());
    // Both variables must be set before the first call into unixODBC, as later changes would not
    // be noticed. The check of ConfigurationFile() below makes sure the tests work on the
    // temporary file and not on the machine's own configuration.
    qputenv("ODBCSYSINI", QFile::encodeName(m_config.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    QCOMPARE(OdbcInstall::ConfigurationFile(), ini());
    m_library = m_work.filePath(QStringLiteral("libmyodbc3.so"));
    // The library is never loaded here; its content is plain text, so a copy can be recognised by
    // comparing bytes.
    writeFile(m_library, "neue Bibliothek");
}

void TestOdbcInstall::init()
{
    // One of these two calls does the work: remove() deletes an ordinary file, and rmdir() the
    // folder that unwritableConfigurationReachesCaller leaves under the same name. The other fails
    // without effect, so the results are not checked.
    QFile::remove(ini());
    QDir(m_config.path()).rmdir(QStringLiteral("odbcinst.ini"));
    // A configuration of another driver that must survive the registration.
    writeFile(ini(), "[Andere]\nDriver=/usr/lib/andere.so\n\n");
    // The counter outlives the single call, so the folders are named system1, system2 and so on,
    // and no test finds a library copied by an earlier one.
    static int n = 0;
    m_driverDir = m_work.filePath(QStringLiteral("system%1").arg(++n));
    QVERIFY(QDir().mkpath(m_driverDir));
}

void TestOdbcInstall::registersDriver()
{
    QVERIFY(!OdbcInstall::IsDriverRegistered());
    QVERIFY(InstallMySQLDriver(m_library, m_driverDir));
    // The copy keeps the file name of the source, and both Driver and Setup must point to the
    // copy, not to the shipped file.
    const QString target = QDir(m_driverDir).filePath(QStringLiteral("libmyodbc3.so"));
    QCOMPARE(readFile(target), QByteArray("neue Bibliothek"));

    const QString driver = OdbcInstall::DriverName;
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("UsageCount"), QStringLiteral("2")},
        {QStringLiteral("SQLLevel"), QStringLiteral("1")},
        {QStringLiteral("FileUsage"), QStringLiteral("0")},
        {QStringLiteral("DriverODBCVer"), QStringLiteral("03.1")},
        {QStringLiteral("Driver"), target},
        {QStringLiteral("Setup"), target},
        {QStringLiteral("ConnectFunctions"), QStringLiteral("YYY")},
        {QStringLiteral("APILevel"), QStringLiteral("1")},
        {QStringLiteral("CpTimeout"), QStringLiteral("60")},
    };
    for (const auto &[key, v] : expected)
        QCOMPARE(value(driver, key).toString(), v);
    QCOMPARE(value(QStringLiteral("ODBC Drivers"), driver).toString(), QStringLiteral("Installed"));
    // The entry that init() wrote has to survive, so the registration must add to the file and not
    // replace it.
    QCOMPARE(value(QStringLiteral("Andere"), QStringLiteral("Driver")).toString(),
             QStringLiteral("/usr/lib/andere.so"));
    QVERIFY(OdbcInstall::IsDriverRegistered());
}

void TestOdbcInstall::registeredDriverIsLeftAlone()
{
    QVERIFY(InstallMySQLDriver(m_library, m_driverDir));
    // Marks that a second registration would overwrite.
    QByteArray content = readFile(ini());
    // The changed count is valid but differs from what a registration writes. If it is still 7
    // afterwards, nothing was written again.
    content.replace("UsageCount=2", "UsageCount=7");
    QVERIFY(content.contains("UsageCount=7"));
    writeFile(ini(), content);
    const QString target = QDir(m_driverDir).filePath(QStringLiteral("libmyodbc3.so"));
    // With the source gone and another, nonexistent folder as target, the second call can succeed
    // only by recognising the existing registration.
    QFile::remove(m_library);

    QVERIFY(InstallMySQLDriver(m_library, m_work.filePath(QStringLiteral("anderer-ordner"))));
    QCOMPARE(readFile(ini()), content);
    QCOMPARE(readFile(target), QByteArray("neue Bibliothek"));
    // initTestCase writes the shipped library just once, so it has to be restored here for the
    // tests that follow.
    writeFile(m_library, "neue Bibliothek");
}

void TestOdbcInstall::existingLibraryIsKept()
{
    const QString target = QDir(m_driverDir).filePath(QStringLiteral("libmyodbc3.so"));
    // The different content shows which file remains. A library already in the driver folder is
    // not overwritten, yet it is still registered under its path.
    writeFile(target, "alte Bibliothek");
    QVERIFY(InstallMySQLDriver(m_library, m_driverDir));
    QCOMPARE(readFile(target), QByteArray("alte Bibliothek"));
    QCOMPARE(value(OdbcInstall::DriverName, QStringLiteral("Driver")).toString(), target);
}

void TestOdbcInstall::incompleteRegistrationIsRedone_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("not listed as installed")
        << QByteArray("Tivra MySQL Driver=Installed") << QByteArray("Tivra MySQL Driver=Removed");
    // The replacement puts a path that does not exist in front and moves the old value to a new
    // key Alt on its own line, so the file remains a readable ini file.
    QTest::newRow("driver file gone") << QByteArray("Driver=") << QByteArray("Driver=/nirgends/x.so\nAlt=");
    QTest::newRow("setup file gone") << QByteArray("Setup=") << QByteArray("Setup=/nirgends/x.so\nAlt=");
}

void TestOdbcInstall::incompleteRegistrationIsRedone()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QVERIFY(InstallMySQLDriver(m_library, m_driverDir));
    QByteArray content = readFile(ini());
    // Without this check, a changed spelling in the ini file would make replace() do nothing, and
    // the damage under test would never happen.
    QVERIFY(content.contains(from));
    content.replace(from, to);
    writeFile(ini(), content);
    QVERIFY(!OdbcInstall::IsDriverRegistered());

    // The library is already in the folder from the first call, so this one has to mend the
    // entries in the ini file.
    QVERIFY(InstallMySQLDriver(m_library, m_driverDir));
    QVERIFY(OdbcInstall::IsDriverRegistered());
    QCOMPARE(value(QStringLiteral("ODBC Drivers"), OdbcInstall::DriverName).toString(),
             QStringLiteral("Installed"));
}

void TestOdbcInstall::missingLibraryIsNotRegistered()
{
    // The copy fails unreported; the values are written and the check says no.
    QVERIFY(!InstallMySQLDriver(m_work.filePath(QStringLiteral("fehlt.so")), m_driverDir));
    // APILevel is present although the library is not, so the refusal comes from the check for the
    // files and not from missing entries.
    QCOMPARE(value(OdbcInstall::DriverName, QStringLiteral("APILevel")).toString(), QStringLiteral("1"));
    QVERIFY(!QFile::exists(QDir(m_driverDir).filePath(QStringLiteral("fehlt.so"))));
    QVERIFY(!OdbcInstall::IsDriverRegistered());
}

void TestOdbcInstall::unwritableConfigurationReachesCaller()
{
    // A folder where the file should be: no one, not even root, can write it.
    QFile::remove(ini());
    // The folder takes the very path returned by ini(), so opening it as a file fails. init()
    // removes it again before the next test.
    QVERIFY(QDir(m_config.path()).mkdir(QStringLiteral("odbcinst.ini")));
    try {
        InstallMySQLDriver(m_library, m_driverDir);
        QFAIL("no error");
    } catch (const ERegistryError &e) {
        // The message has to name the configuration file, so that the user can see which path
        // could not be written.
        QVERIFY(e.message().contains(ini()));
    }
}

QTEST_GUILESS_MAIN(TestOdbcInstall)
#include "tst_odbcinstall.moc"
