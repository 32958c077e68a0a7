// The database component on the embedded encrypted provider: connection
// strings, connecting, statements, results, schema questions and errors.

#include "fakedialogs.h"
#include "recordsetxml.h"
#include "silentabort.h"
#include "sqlcipherprovider.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <thread>

using notella::FakeDialogs;

// Most slots create a database file of their own name in m_dir and connect a local component to
// it, so they don't depend on each other's data. The connection string slots need no file, and the
// rows of hostileValuesRoundTrip share one.
class TestTivra : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The key for the files made here; a connection must pass the same text as its Access
    // password.
    const QString m_password = QStringLiteral("kiwo");

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A fresh keyed database with one table of letters.
    QString makeDatabase(const QString &name)
    {
        const QString file = path(name);
        // A file left under this name would bring its old tables along, so it is removed first.
        QFile::remove(file);
        SqlCipherProvider::createDatabase(file, m_password);
        return file;
    }

    // Connects with the settings the slots have in common. The flag behind showMsg is false here,
    // so a missing file is an error; newFileIsEncrypted passes true for it to have the file
    // created.
    bool connect(TTivra &t, const QString &file, const QString &pw, bool showMsg = false)
    {
        return t.CreateDBConnection(db_MSAccess, file, QString(), QString(), QString(), showMsg, false, pw,
                                    false);
    }

private slots:
    void connectionString_data();
    void connectionString();
    void connectionStringAbortsForDsnAndUnknownKinds();
    void settingsAndRecordStayEqual();

    void newFileIsEncrypted();
    void wrongPasswordFailsWithProviderError();
    void damagedOrMissingFileFailsAndStaysUntouched();
    void otherKindsReportProviderNotFound();
    void statementsWithoutConnection();

    void selectFillsRecordset();
    void failedSelectKeepsPreviousRows();
    void rowsAffectedAndNonQueries();
    void typeCodesOfJetColumns();
    void schemaQuestions();
    void hostileValuesRoundTrip_data();
    void hostileValuesRoundTrip();
    void waitsForAnotherProgramsLock();
    void recordsetSavesAsXml();
    void sharedConnectionKeepsOwnResults();
};

void TestTivra::connectionString_data()
{
    // The rows call a static builder and need no driver or server. The texts are compared exactly,
    // so the order of the parts, the quotes and the blanks all count.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pw");
    QTest::addColumn<QString>("accessPw");
    QTest::addColumn<bool>("winSec");
    QTest::addColumn<QString>("expected");

    // The Access password "x" must not appear: it belongs to the Access kind.
    QTest::newRow("mssql")
        << int(db_MSSQL) << "srv"
        << "letters"
        << "sa"
        << "pw"
        << "x" << false
        << "Provider=sqloledb;Persist Security Info=True;Data Source=srv;Initial Catalog='letters'"
           ";User ID=sa;Password=pw";
    // Windows security takes the place of user and password, so "sa" and "pw" are left out. The
    // catalog is written even when empty.
    QTest::newRow("mssql windows security, empty catalog")
        << int(db_MSSQL) << "srv"
        << ""
        << "sa"
        << "pw"
        << "" << true
        << "Provider=sqloledb;Integrated Security=SSPI;Persist Security Info=True;Data Source=srv;Initial "
           "Catalog=''";
    QTest::newRow("mysql")
        << int(db_MYSQL) << "10.0.0.5"
        << "notella"
        << "u"
        << "p"
        << "x" << false
        << "DRIVER={MySQL ODBC 5.1 Driver};SERVER=10.0.0.5;DATABASE=notella;User ID=u;Password=p";
    // Empty credentials add no keys at all, whereas DATABASE= stays without a value.
    QTest::newRow("mysql empty database")
        << int(db_MYSQL) << "h"
        << ""
        << ""
        << ""
        << "" << false << "DRIVER={MySQL ODBC 5.1 Driver};SERVER=h;DATABASE=";
    // A user name of blanks counts as empty and adds no User ID. The database name is ignored,
    // because the file is the source.
    QTest::newRow("access with blank user") << int(db_MSAccess) << "/p/data.zvd"
                                            << "ignored"
                                            << "   "
                                            << ""
                                            << "kiwo" << false
                                            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/p/data.zvd"
                                               ";Jet OLEDB:Database Password=kiwo";
    // The user's password and the file's password are separate keys, and both keep their blanks.
    QTest::newRow("access password kept untrimmed") << int(db_MSAccess) << "a.mdb"
                                                    << ""
                                                    << ""
                                                    << " p "
                                                    << " k " << false
                                                    << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"
                                                       ";Password= p ;Jet OLEDB:Database Password= k ";
    // User and password are added independently: here the user alone, in the next row the password
    // alone.
    QTest::newRow("dbase oledb")
        << int(db_dBase_OLEDB) << "/d"
        << ""
        << "u"
        << ""
        << "k" << false
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Extended Properties=dBASE IV"
           ";User ID=u";
    QTest::newRow("dbase odbc") << int(db_dBase_ODBC) << "/d"
                                << ""
                                << ""
                                << "pw"
                                << "" << false
                                << "Driver={Microsoft dBASE Driver (*.dbf)};DriverID=277;Dbq=/d;Password=pw";
    // The path is needed twice, as CREATE_DB and as DBQ.
    QTest::newRow("excel ignores credentials")
        << int(db_MSExcel97) << "/x.xls"
        << ""
        << "u"
        << "p"
        << "" << false
        << "Driver={Microsoft Excel Driver (*.xls)};DriverID=790;READONLY=FALSE;CREATE_DB=/x.xls;DBQ=/x.xls";
    QTest::newRow("oracle empty catalog") << int(db_Oracle) << "orcl"
                                          << ""
                                          << "scott"
                                          << "tiger"
                                          << "" << false
                                          << "Provider=MSDAORA.1;Data Source=orcl;Initial Catalog=''"
                                             ";User ID=scott;Password=tiger";
    // The source already is the full connection string, so the other settings are ignored.
    QTest::newRow("whole string") << int(db_OLEConnectionString) << "Provider=X;Data Source=y"
                                  << "d"
                                  << "u"
                                  << "p"
                                  << "k" << false << "Provider=X;Data Source=y";
    // The file name is cut off: /home/a/import/kunden.csv gives Dbq=/home/a/import, since the text
    // driver takes a folder as its database.
    QTest::newRow("text folder") << int(db_Text) << "/home/a/import/kunden.csv"
                                 << ""
                                 << "u"
                                 << "p"
                                 << "" << false
                                 << "Driver={Microsoft Text Driver (*.txt; *.csv)};Dbq=/home/a/import"
                                    ";Extensions=asc,csv,tab,txt;format=(',')";
    QTest::newRow("paradox oledb") << int(db_Paradox_OLEDB) << "/px"
                                   << ""
                                   << "u"
                                   << "p"
                                   << "" << false
                                   << "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=Paradox 7.X"
                                      ";Data Source=/px";
    QTest::newRow("paradox odbc") << int(db_Paradox_ODBC) << "/px"
                                  << ""
                                  << "u"
                                  << "p"
                                  << "" << false
                                  << "Driver={Microsoft Paradox Driver (*.db)};DBQ=/px;DriverID=26";
}

void TestTivra::connectionString()
{
    QFETCH(int, kind);
    QFETCH(QString, source);
    QFETCH(QString, db);
    QFETCH(QString, user);
    QFETCH(QString, pw);
    QFETCH(QString, accessPw);
    QFETCH(bool, winSec);
    QFETCH(QString, expected);
    // The builder also hands back user and password for the open call, apart from the text it
    // returns.
    QString userOut, pwOut;
    QCOMPARE(TTivraConnect::BuildConnectionString(TTivraTyp(kind), source, db, user, pw, accessPw, winSec,
                                                  &userOut, &pwOut),
             expected);
    if (kind == db_MSAccess)
        QCOMPARE(userOut, user); // a blank user name still reaches the open call
}

void TestTivra::connectionStringAbortsForDsnAndUnknownKinds()
{
    FakeDialogs fake;
    TTivra t;
    // These kinds raise SilentAbort instead of returning false, and no box appears even though
    // messages are switched on.
    QVERIFY_THROWS_EXCEPTION(notella::SilentAbort, t.CreateDBConnection(db_DSN, QStringLiteral("dsn"), {}, {},
                                                                        {}, true, false, {}, false));
    QCOMPARE(t.DBType(), db_DSN); // settings are stored before the abort
    QCOMPARE(t.DBDataSource(), QStringLiteral("dsn"));
    QVERIFY(!t.IsDBConnect());
    // 12 stands for a kind the builder has no text for.
    QVERIFY_THROWS_EXCEPTION(notella::SilentAbort,
                             t.CreateDBConnection(TTivraTyp(12), {}, {}, {}, {}, true, false, {}, false));
    QVERIFY(fake.records().isEmpty());
}

void TestTivra::settingsAndRecordStayEqual()
{
    TTivra t;
    QCOMPARE(t.DBType(), db_MSSQL); // a fresh component holds 0
    QCOMPARE(t.LastSQLType, st_SELECT);
    // The single property keeps the full 300 characters while the record cuts the same value to
    // 255, so the two can differ for long texts.
    const QString longText(300, u'x');
    t.SetDBDataSource(longText);
    t.SetDBCanShowMSG(true);
    QCOMPARE(t.DBDataSource().size(), 300);
    QCOMPARE(t.DBConnectionOpt().DataSource.size(), 255);
    QVERIFY(t.DBConnectionOpt().CanShowMsg);

    // Now the other way round: setting the record has to update the single properties.
    TTivraConnectionOpt opt;
    opt.DBType = db_MYSQL;
    opt.DataSource = QStringLiteral("server");
    opt.InitialDB = QStringLiteral("db");
    opt.UserName = QStringLiteral("u");
    opt.Passwort = QStringLiteral("p");
    opt.AccessDBPW = QStringLiteral("a");
    opt.WindowsSecurity = true;
    t.SetDBConnectionOpt(opt);
    QCOMPARE(t.DBConnectionOpt(), opt);
    QCOMPARE(t.DBType(), db_MYSQL);
    QCOMPARE(t.DBPassword(), QStringLiteral("p"));
    QVERIFY(t.DBWindowsSecurity());

    // The settings variant connects with the cut value: the file of 255 characters.
    FakeDialogs fake;
    TTivra a;
    a.SetDBType(db_MSAccess);
    a.SetDBDataSource(path(QStringLiteral("f")) + QString(300, u'y'));
    // Fails because no such file exists. The connection string is still recorded, and it shows
    // which of the two values was used.
    QVERIFY(!a.CreateDBConnection());
    QCOMPARE(a.DBConnection()->LastConnectionString,
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                 a.DBConnectionOpt().DataSource);
}

void TestTivra::newFileIsEncrypted()
{
    TTivra t;
    const QString file = path(QStringLiteral("new.zvd"));
    // The true flag asks for the file to be created, keyed with the password.
    QVERIFY(t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, m_password, false));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE t ([id] AUTOINCREMENT, [x] text, "
                                        "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"Geheimer Brief\")")));
    // Closes the connection before the raw bytes are read, so the file is complete and no longer
    // in use.
    t.FreeDBConnection();

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // An unencrypted SQLite file starts with this text, and the letter would be readable in its
    // pages.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("Geheimer Brief"));

    // Plain SQLite (no key) cannot read it.
    sqlite3 *db = nullptr;
    // Opening succeeds even without the key, because SQLite reads the file only when it is first
    // needed. The error therefore shows up at the query below.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr),
             SQLITE_NOTADB);
    sqlite3_close(db);

    // And the right key reads it back.
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT x FROM t")));
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("x")), QStringLiteral("Geheimer Brief"));
}

void TestTivra::wrongPasswordFailsWithProviderError()
{
    const QString file = makeDatabase(QStringLiteral("pw.zvd"));
    FakeDialogs fake;
    TTivra t;
    QVERIFY(!connect(t, file, QStringLiteral("falsch")));
    QVERIFY(!t.IsDBConnect());
    // The cast is needed because error codes with the top bit set are negative as signed 32-bit
    // numbers.
    QCOMPARE(t.DBConnection()->LastError.code, qint32(0x80040E4D));
    QVERIFY(!t.DBConnection()->LastError.msg.isEmpty());
    QVERIFY(fake.records().isEmpty()); // display off: errors only as false results

    // Fails again, this time with display on, so the same kind of error must produce exactly one
    // box.
    QVERIFY(!connect(t, file, QString(), true)); // no password at all
    QCOMPARE(fake.messages().size(), 1);
    const auto box = fake.messages().first().message;
    const auto &err = t.DBConnection()->LastError;
    QCOMPARE(box.caption, err.src);
    // The box shows the message, then a new line with the code in decimal, so a negative number
    // appears there.
    QCOMPARE(box.text, err.msg + QStringLiteral("\r\n (ERROR CODE: ") + QString::number(err.code) + u')');
    QCOMPARE(box.buttons, notella::MsgButtons(notella::MsgButton::Ok));
    QVERIFY(err.code < 0);
}

void TestTivra::damagedOrMissingFileFailsAndStaysUntouched()
{
    const QString file = path(QStringLiteral("damaged.zvd"));
    QByteArray garbage;
    // A fixed pattern without any database structure: byte 0 is 0x00, byte 1 is 7919 & 0xff =
    // 0xef, and so on.
    for (int i = 0; i < 8192; ++i)
        garbage.append(char((i * 7919) & 0xff));
    {
        // The inner block closes the file, which writes the buffered bytes before the connection
        // attempt reads them.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    TTivra t;
    QVERIFY(!connect(t, file, m_password));
    QVERIFY(!t.IsDBConnect());
    QVERIFY(!t.DBConnection()->LastError.msg.isEmpty());
    // After the failed connect a statement must fail too, and must not write into the file.
    QVERIFY(!t.DB_Command(QStringLiteral("CREATE TABLE x (a text)")));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: a failed open may not repair, extend or overwrite the user's file.
    QCOMPARE(f.readAll(), garbage);

    // The same component is used again, so its LastError must now describe the missing file and
    // not the damaged one.
    QVERIFY(!connect(t, path(QStringLiteral("missing.zvd")), m_password));
    QVERIFY(t.DBConnection()->LastError.msg.contains(QStringLiteral("nicht gefunden")));
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.zvd")))); // never created on connect
}

void TestTivra::otherKindsReportProviderNotFound()
{
    FakeDialogs fake;
    TTivra t;
    // The connection string can be built for this kind, but no provider here opens it. The caller
    // gets false, a filled LastError and, with display on, one box.
    QVERIFY(!t.CreateDBConnection(db_MSSQL, QStringLiteral("srv"), QStringLiteral("db"), QStringLiteral("u"),
                                  QStringLiteral("p"), true, false, {}, false));
    QCOMPARE(t.DBConnection()->LastError.code, qint32(0x800A0E7A));
    QCOMPARE(t.DBConnection()->LastError.src, QStringLiteral("ADODB.Connection"));
    QCOMPARE(fake.messages().size(), 1);
    QVERIFY(!t.IsDBConnect());
}

void TestTivra::statementsWithoutConnection()
{
    TTivra t;
    // An old error is planted to see which calls reset it: DB_INSERT returns without touching it,
    // DB_Command empties it first. After a failed insert without a connection, LastError may thus
    // come from an earlier call.
    t.DBConnection()->LastError = {QStringLiteral("old"), QStringLiteral("src"), 7};
    QVERIFY(!t.DB_INSERT(QStringLiteral("INSERT INTO x VALUES(1)")));
    QCOMPARE(t.DBConnection()->LastError.msg, QStringLiteral("old")); // left as it was
    QVERIFY(!t.DB_Command(QStringLiteral("DELETE FROM x")));
    QVERIFY(t.DBConnection()->LastError.isEmpty()); // emptied first
    QVERIFY(!t.DB_SELECT(QStringLiteral("SELECT 1")));
    QCOMPARE(t.ADODB_Version(), QString());
}

void TestTivra::selectFillsRecordset()
{
    const QString file = makeDatabase(QStringLiteral("select.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE adr ([id] AUTOINCREMENT, [name] text, [plz] text, "
                                        "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));

    // A SELECT on an empty table succeeds with 0 rows, and the column names are known all the
    // same.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id, name, plz FROM adr")));
    QCOMPARE(t.GetLastRowsAffected(), 0);
    QCOMPARE(t.Recordset.Columns, (QStringList{u"id"_qs, u"name"_qs, u"plz"_qs}));

    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO adr (name, plz) VALUES(\"Müller\", \"01067\")")));
    // Stores an empty text and a NULL side by side, to be told apart below: the first reads as an
    // empty string, the second as the text "NULL".
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO adr (name, plz) VALUES(\"\", NULL)")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id, name, plz FROM adr ORDER BY id")));
    QCOMPARE(t.GetLastRowsAffected(), 2);
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("PLZ")), QStringLiteral("01067")); // leading zero kept
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("id")), QStringLiteral("1"));
    QCOMPARE(t.Recordset.GetValue(1, QStringLiteral("name")), QString());
    QCOMPARE(t.Recordset.GetValue(1, QStringLiteral("plz")), QStringLiteral("NULL"));
    // A row outside the result or an unknown column gives an empty string and no error, so a
    // mistyped name looks like an empty value.
    QCOMPARE(t.Recordset.GetValue(-1, QStringLiteral("name")), QString());
    QCOMPARE(t.Recordset.GetValue(2, QStringLiteral("name")), QString());
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("ort")), QString());
    // An unknown column reports type 13, which the Access name table calls "Unknown".
    QCOMPARE(t.Recordset.GetValType(QStringLiteral("ort")).DataType, qint16(13));

    // Ü and ü count as different, so MÜLLER isn't found and the answer is the last row, 1. The
    // spelling müller differs from Müller just in the M and finds row 0.
    QCOMPARE(t.Recordset.FindLineNr(QStringLiteral("MÜLLER"), QStringLiteral("name")), 1); // only a-z fold
    QCOMPARE(t.Recordset.FindLineNr(QStringLiteral("müller"), QStringLiteral("name")), 0);
    // A miss returns the last row, so a caller must compare the value in that row before trusting
    // the number.
    QCOMPARE(t.Recordset.FindLineNr(QStringLiteral("nobody"), QStringLiteral("name")), 1); // the last row

    // Two result columns of one name both carry the first one's value.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT name AS n, plz AS n FROM adr ORDER BY id")));
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("n")), QStringLiteral("Müller"));

    // Computed columns and Jet text joining.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT TOP 1 name+' ' + plz as x, count(*) AS c FROM adr")));
    // TOP 1 and the + between texts are Jet forms that plain SQLite doesn't know as such; the
    // provider has to translate them.
    QCOMPARE(t.Recordset.Rows(), 1);
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("c")), QStringLiteral("2"));

    // The last row of a table without rows is -1.
    TDBRecordsets empty;
    QCOMPARE(empty.FindLineNr(QStringLiteral("x"), QStringLiteral("y")), -1);
}

void TestTivra::failedSelectKeepsPreviousRows()
{
    const QString file = makeDatabase(QStringLiteral("fail.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE t (x text)")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"a\")")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"b\")")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT x FROM t")));
    // The column doesn't exist. The call returns false, while the recordset and its row count
    // still belong to the SELECT before it.
    QVERIFY(!t.DB_SELECT(QStringLiteral("SELECT nope FROM t")));
    QCOMPARE(t.DBConnection()->LastError.code, qint32(0x80040E14));
    QCOMPARE(t.GetLastRowsAffected(), 2);
    QCOMPARE(t.Recordset.GetValue(1, QStringLiteral("x")), QStringLiteral("b"));
    QVERIFY(!t.DB_SELECT(QStringLiteral("SELEC x FROM t")));
    // Two statements in one call are refused. The table still exists afterwards, so the DROP
    // behind the semicolon was not carried out.
    QVERIFY(!t.DB_Command(QStringLiteral("INSERT INTO t (x) VALUES(\"a\"); DROP TABLE t")));
    QVERIFY(t.ISTable(QStringLiteral("t")));
}

void TestTivra::rowsAffectedAndNonQueries()
{
    const QString file = makeDatabase(QStringLiteral("rows.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE t (x text)")));
    QCOMPARE(t.LastSQLType, st_COMMAND);
    // Creating a table affects no rows.
    QCOMPARE(t.GetLastRowsAffected(), 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"v\")")));
    // The count belongs to the last statement and is not a sum: three inserts, yet 1.
    QCOMPARE(t.GetLastRowsAffected(), 1);
    QVERIFY(t.DB_Update(QStringLiteral("UPDATE t SET x = \"w\"")));
    QCOMPARE(t.LastSQLType, st_INSERT_UPDATE);
    QCOMPARE(t.GetLastRowsAffected(), 3);
    // "DELETE *" is the Jet form; SQLite's own syntax has no star there.
    QVERIFY(t.DB_Delete(QStringLiteral("DELETE * FROM t")));
    QCOMPARE(t.GetLastRowsAffected(), 3);
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT x FROM t")));
    // For a SELECT the count is the number of rows fetched, so it drops from 3 to 0 here.
    QCOMPARE(t.GetLastRowsAffected(), 0);
}

void TestTivra::typeCodesOfJetColumns()
{
    const QString file = makeDatabase(QStringLiteral("types.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(
        QStringLiteral("CREATE TABLE d ([id] AUTOINCREMENT, [betreff] text, [nachricht] memo, "
                       "[datum] datetime, [ok] yesno, CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    // The date literal has the month first, so 3/5 is the 5th of March, and -1 is Jet's value for
    // yes.
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO d (betreff, nachricht, datum, ok) "
                                       "VALUES(\"b\", \"n\", #3/5/2021 14:7:9#, -1)")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id, betreff, nachricht, datum, ok FROM d")));
    // Looks up a column's type by name in the current result.
    const auto type = [&](const char16_t *c) { return t.Recordset.GetValType(QString::fromUtf16(c)); };
    QCOMPARE(t.GetDataTypeAsString(type(u"id").DataType), QStringLiteral("Int"));
    // The key column can't be NULL, unlike the text column below.
    QVERIFY(!type(u"id").CanNull);
    QCOMPARE(t.GetDataTypeAsString(type(u"betreff").DataType), QStringLiteral("VarChar"));
    // A text column declared without a length gets 255, the Jet limit for this type.
    QCOMPARE(type(u"betreff").MaxSize, 255);
    QVERIFY(type(u"betreff").CanNull);
    QCOMPARE(t.GetDataTypeAsString(type(u"nachricht").DataType), QStringLiteral("Memo"));
    QCOMPARE(t.GetDataTypeAsString(type(u"datum").DataType), QStringLiteral("Date"));
    // Dates are read back as day.month.year with leading zeros, whatever form the literal had.
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("datum")), QStringLiteral("05.03.2021 14:07:09"));
    // The stored -1 comes back as the word True, not as a number.
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("ok")), QStringLiteral("True"));

    // The type name table for the Access kind, and nothing for the others.
    const QList<QPair<int, QString>> names = {
        {202, u"VarChar"_qs}, {203, u"Memo"_qs},       {13, u"Unknown"_qs}, {1, u"unknown"_qs},
        {3, u"Int"_qs},       {205, u"LongBinary"_qs}, {8192, u"Array"_qs}, {11, u"Bool"_qs}};
    // The spelling counts: code 13 gives "Unknown" and code 1 gives "unknown".
    for (const auto &[code, name] : names)
        QCOMPARE(TTivraRec::GetDataTypeAsString(code, db_MSAccess), name);
    QCOMPARE(TTivraRec::GetDataTypeAsString(203, db_MYSQL), QString());
}

void TestTivra::schemaQuestions()
{
    const QString file = makeDatabase(QStringLiteral("schema.zvd"));
    TTivra t;
    t.SetDBType(db_MSAccess);
    QVERIFY(connect(t, file, m_password));
    // A single statement may end in a semicolon, and the blank before the comma must not disturb
    // the translation.
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE Update_v01 ([id] AUTOINCREMENT , [gruppe] text, "
                                        "CONSTRAINT [Index1] PRIMARY KEY ([id]));")));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE VIEW letzte AS SELECT gruppe FROM Update_v01")));
    // Table names are compared without regard to case, and so are view names below.
    QVERIFY(t.ISTable(QStringLiteral("update_V01")));
    QVERIFY(!t.ISTable(QStringLiteral("Update_v02")));
    QVERIFY(t.ISTable(QStringLiteral("sqlite_master"))); // the provider's system table
    QStringList list{u"stale"_qs};
    QVERIFY(t.GetAllTables(list));
    QVERIFY(list.contains(u"Update_v01"_qs));
    // The view must not turn up among the tables.
    QVERIFY(!list.contains(u"letzte"_qs));
    QVERIFY(t.GetAllViews(list));
    // An exact comparison: the table names from the call before must be gone, so the list is
    // replaced.
    QCOMPARE(list, QStringList{u"letzte"_qs});
    QVERIFY(t.ISView(QStringLiteral("LETZTE")));
    QVERIFY(t.GetAllSystemTables(list));
    QVERIFY(list.contains(u"sqlite_master"_qs));
    QVERIFY(!t.ADODB_Version().isEmpty());

    // MySQL and text kinds have no view list.
    QVERIFY(!t.DBConnection()->GetAllViews(list, db_MYSQL));
    // The list is emptied even when the answer is false, so no names from the previous question
    // remain.
    QVERIFY(list.isEmpty());
}

void TestTivra::hostileValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quotes") << u"Er sagte \"Hallo\" und 'tschüss'"_qs;
    // Closes the quote and the bracket and then starts a second statement, in case the value isn't
    // quoted properly.
    QTest::newRow("statement breakers") << u"x\"); DROP TABLE t; --"_qs;
    // Ends in a backslash, which must not swallow the closing quote.
    QTest::newRow("backslashes") << u"C:\\Briefe\\neu\\"_qs;
    // SQLite reads a double-quoted word as a column if one has that name. Passed on like that, the
    // insert would fail, and the comparison would match the column with itself.
    QTest::newRow("a column name") << u"val"_qs;
    QTest::newRow("umlauts and euro") << u"Grüße aus Köln – 100 € ÄÖÜß"_qs;
    // Looks like Jet syntax; the translation must leave the inside of a literal alone.
    QTest::newRow("jet markers") << u"#1/2/2003# [x] TOP 5 + & * %"_qs;
    // 102400 characters, and twice as many bytes in UTF-8, since ä takes two.
    QTest::newRow("100 kB") << QString(100 * 1024, u'ä');
}

void TestTivra::hostileValuesRoundTrip()
{
    QFETCH(QString, value);
    // Static, so the file is created for the first data row and used again for the others. The
    // values of earlier rows therefore stay in the table.
    static QString file;
    if (file.isEmpty()) {
        file = makeDatabase(QStringLiteral("hostile.zvd"));
        TTivra c;
        QVERIFY(connect(c, file, m_password));
        QVERIFY(c.DB_Command(QStringLiteral("CREATE TABLE t ([id] AUTOINCREMENT, [val] memo, "
                                            "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    }
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    // The value is inserted with a single arg call. A second one would also replace a %1 or %2
    // inside the value itself.
    QVERIFY(t.DB_INSERT(
        QStringLiteral("INSERT INTO t (val) VALUES(%1)").arg(SqlQuote::literal(value, db_MSAccess))));
    // The highest id is the row just inserted, whatever earlier data rows have left.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT TOP 1 val FROM t ORDER BY id DESC")));
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("val")), value);
    // Tests the literal in a comparison as well. The data rows hold different values, so exactly
    // one row may match.
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT count(*) AS n FROM t WHERE val = %1")
                            .arg(SqlQuote::literal(value, db_MSAccess))));
    QCOMPARE(t.Recordset.GetValue(0, QStringLiteral("n")), QStringLiteral("1"));
    QVERIFY(t.ISTable(QStringLiteral("t")));
}

void TestTivra::waitsForAnotherProgramsLock()
{
    const QString file = makeDatabase(QStringLiteral("lock.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE t (x text)")));

    // Another program holds the write lock for a moment.
    SqlCipherProvider other;
    // A second connection of its own stands in for the other program.
    other.openFile(file, m_password);
    // An exclusive transaction keeps other connections from writing until it is committed.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    other.execute(QStringLiteral("INSERT INTO t (x) VALUES(\"other\")"));
    // The commit has to come from another thread, because this one is blocked inside DB_INSERT
    // meanwhile. The provider isn't used from both sides at once: the main thread has finished its
    // calls on it before the thread starts.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.execute(QStringLiteral("COMMIT"));
    });
    // The insert must wait out the 400 milliseconds instead of failing at once with a lock error.
    const bool inserted = t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"mine\")"));
    // Joined before the result is checked: a failed check leaves the function, and destroying a
    // std::thread that hasn't been joined ends the program.
    release.join();
    QVERIFY2(inserted, qPrintable(t.DBConnection()->LastError.msg));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT x FROM t ORDER BY x")));
    QCOMPARE(t.Recordset.Rows(), 2);
}

void TestTivra::recordsetSavesAsXml()
{
    const QString file = makeDatabase(QStringLiteral("xml.zvd"));
    TTivra t;
    QVERIFY(connect(t, file, m_password));
    QVERIFY(t.DB_Command(QStringLiteral("CREATE TABLE t ([id] AUTOINCREMENT, [x] text, [d] datetime, "
                                        "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    // The doubled quotes are stored as single ones, giving <a & "b">. With <, > and & it holds
    // characters that XML has to escape.
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x, d) VALUES(\"<a & \"\"b\"\">\", #12/31/2000#)")));
    QVERIFY(t.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(NULL)")));
    QVERIFY(t.DB_SELECT(QStringLiteral("SELECT id, x, d FROM t ORDER BY id")));
    const QString xml = path(QStringLiteral("rs.xml"));
    // Saves the result of the SELECT above, so the statement has to run first.
    QVERIFY(t.SaveRecordsetAsXML(xml));

    const auto back = RecordsetXml::read(xml);
    QVERIFY(back);
    QCOMPARE(back->fields().size(), 3);
    QCOMPARE(back->fields()[0].name, QStringLiteral("id"));
    // The column types must survive the file as well as the texts, or dates and numbers would come
    // back as plain text.
    QCOMPARE(back->fields()[0].type, qint16(AdoType::adInteger));
    QCOMPARE(back->fields()[2].type, qint16(AdoType::adDate));
    QCOMPARE(back->rowCount(), 2);
    TTivraRec rec(back);
    QVERIFY(rec.MoveFirst());
    QCOMPARE(rec.GetVal(QStringLiteral("x")), QStringLiteral("<a & \"b\">"));
    // A date with a time of midnight is shown without the time.
    QCOMPARE(rec.GetVal(QStringLiteral("d")), QStringLiteral("31.12.2000"));
    QVERIFY(rec.MoveNext());
    // The missing value must come back as NULL and not as an empty text.
    QCOMPARE(rec.GetVal(QStringLiteral("x")), QStringLiteral("NULL"));
    QVariant typed;
    QVERIFY(!rec.GetVal(QStringLiteral("x"), QMetaType::QString, typed)); // NULL gives false
    QVERIFY(rec.GetVal(QStringLiteral("id"), QMetaType::Int, typed));
    QCOMPARE(typed.toInt(), 2);
    // Moving on from the last row succeeds and ends behind it, where EOF_ is true.
    QVERIFY(rec.MoveNext());
    QVERIFY(rec.EOF_());
    QVERIFY(!rec.CanMove(mt_Next));
    QVERIFY(rec.CanMove(mt_first));                       // past the last row, still rows to go back to
    QCOMPARE(rec.GetVal(QStringLiteral("x")), QString()); // no current row
    // Reading without a current row gives an empty string and also records an error, which
    // separates it from a value that is empty.
    QVERIFY(rec.LastError.code != 0);

    // Without rows there is no first row to go to, so both the question and the move answer false.
    TTivraRec empty(std::make_shared<ClientRecordset>());
    QVERIFY(!empty.CanMove(mt_first));
    QVERIFY(!empty.MoveFirst());
}

void TestTivra::sharedConnectionKeepsOwnResults()
{
    const QString file = makeDatabase(QStringLiteral("shared.zvd"));
    TTivra a;
    QVERIFY(connect(a, file, m_password));
    QVERIFY(a.DB_Command(QStringLiteral("CREATE TABLE t (x text)")));
    QVERIFY(a.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"eins\")")));
    TTivra b;
    // b takes over the open connection of a without connecting itself, but keeps its own
    // Recordset.
    b.AssignTivra(a);
    QVERIFY(b.IsDBConnect());
    QVERIFY(a.DB_SELECT(QStringLiteral("SELECT x FROM t")));
    TDBRecordsets copy;
    copy.Assign(a.Recordset);
    QVERIFY(b.DB_INSERT(QStringLiteral("INSERT INTO t (x) VALUES(\"zwei\")")));
    QVERIFY(b.DB_SELECT(QStringLiteral("SELECT x FROM t ORDER BY x DESC")));
    // The table has two rows by now, yet a still shows one: a result is a snapshot, and neither
    // the insert nor the SELECT of b touches it.
    QCOMPARE(a.Recordset.Rows(), 1);
    QCOMPARE(b.Recordset.Rows(), 2);
    // Through the shared connection a finds the row that b inserted, and its own result is
    // replaced by it.
    QVERIFY(a.DB_SELECT(QStringLiteral("SELECT x FROM t WHERE x = \"zwei\"")));
    QCOMPARE(copy.Rows(), 1); // the copy keeps its rows
    QCOMPARE(copy.GetValue(0, QStringLiteral("x")), QStringLiteral("eins"));
}

// Starts without a GUI application. The slots that expect message boxes catch them with
// FakeDialogs, so no window is needed.
QTEST_GUILESS_MAIN(TestTivra)
#include "tst_tivra.moc"
