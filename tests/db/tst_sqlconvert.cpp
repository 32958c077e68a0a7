// Dialect markers and date literals for the kind of the current component.

#include "fakedialogs.h"
#include "sqlconvert.h"
#include "tivra.h"

#include <QtTest>

// The converter works through static calls on one current component, so the slots share that
// setting across the whole process. A slot has to install its own component with InitTivra before
// it converts anything, because the component of an earlier slot was a local object.
class TestSqlConvert : public QObject
{
    Q_OBJECT
private slots:
    void withoutComponentShowsBoxes(); // must run first: the current component is never cleared
    void formats_data();
    void formats();
    void dates_data();
    void dates();
    void lastInitWins();
};

void TestSqlConvert::withoutComponentShowsBoxes()
{
    notella::FakeDialogs fake;
    // With no component set, the three converters don't throw: they return an empty string and
    // report through a message box.
    QCOMPARE(TTivraSQLConvert::SQLFormats(QStringLiteral(" SELECT 1")), QString());
    QCOMPARE(TTivraSQLConvert::DateToSQLDate(QDate(2021, 3, 5)), QString());
    QCOMPARE(TTivraSQLConvert::DateTimeToSQLDateTime(QDateTime(QDate(2021, 3, 5), QTime(1, 2, 3))),
             QString());
    const auto boxes = fake.messages();
    // Exactly three boxes for three calls, in call order; the two date functions share one text.
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[0].message.text, QStringLiteral("Fehler beim Konvertieren zu dem SQL Format."));
    QCOMPARE(boxes[1].message.text, QStringLiteral("Fehler beim Konvertieren zu SQL Datum."));
    QCOMPARE(boxes[2].message.text, QStringLiteral("Fehler beim Konvertieren zu SQL Datum."));
    QCOMPARE(boxes[0].message.caption, QString());
    TTivraSQLConvert::InitTivra(nullptr); // leaves it empty
    QCOMPARE(TTivraSQLConvert::CurrentTivra(), nullptr);
}

void TestSqlConvert::formats_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The row limit is written as a marker behind SELECT, because the dialects want it in
    // different places.
    const QString top = QStringLiteral("SELECT #!top(10) id, betreff FROM dokumente ORDER BY id DESC");
    // For MySQL the marker goes away with its blank and the count moves to the end as " LIMIT 10
    // ". Comparison is exact, so the trailing blank belongs to the result.
    QTest::newRow("mysql limit") << int(db_MYSQL) << top
                                 << "SELECT id, betreff FROM dokumente ORDER BY id DESC LIMIT 10 ";
    // Here " TOP 10" takes the marker's place with a blank of its own, which leaves two blanks
    // after SELECT.
    QTest::newRow("access top") << int(db_MSAccess) << top
                                << "SELECT  TOP 10 id, betreff FROM dokumente ORDER BY id DESC";
    QTest::newRow("mssql top") << int(db_MSSQL) << top
                               << "SELECT  TOP 10 id, betreff FROM dokumente ORDER BY id DESC";
    // A bare "#!" inside a text value is no known marker and must pass through unchanged, as must
    // the leading blank.
    QTest::newRow("no markers unchanged") << int(db_MSAccess) << " SELECT * FROM a WHERE b=\"#!\""
                                          << " SELECT * FROM a WHERE b=\"#!\"";
    QTest::newRow("no markers mysql") << int(db_MYSQL) << " SELECT 1"
                                      << " SELECT 1";
    QTest::newRow("autoinc mysql any case") << int(db_MYSQL) << "CREATE TABLE t (id #!AutoInc, x #!autoinc)"
                                            << "CREATE TABLE t (id int AUTO_INCREMENT, x int AUTO_INCREMENT)";
    QTest::newRow("autoinc access") << int(db_MSAccess) << "CREATE TABLE t (id #!AUTOINC)"
                                    << "CREATE TABLE t (id COUNTER)";
    QTest::newRow("autoinc untouched for mssql") << int(db_MSSQL) << "CREATE TABLE t (id #!AUTOINC)"
                                                 << "CREATE TABLE t (id #!AUTOINC)";
    QTest::newRow("blank before parenthesis") << int(db_MSAccess) << "SELECT #!top  (5) a FROM t"
                                              << "SELECT  TOP 5 a FROM t";
    // The first argument is the limit and the rest up to the parenthesis is dropped: (3, 7) gives
    // LIMIT 3.
    QTest::newRow("two arguments") << int(db_MYSQL) << "SELECT #!top(3, 7) a FROM t"
                                   << "SELECT a FROM t LIMIT 3 ";
    QTest::newRow("two arguments top") << int(db_MSAccess) << "SELECT #!top( 3 ,7) a FROM t"
                                       << "SELECT  TOP 3 a FROM t";
    // The marker ends at the outer parenthesis, so ((10)) keeps its inner pair and becomes TOP
    // (10).
    QTest::newRow("double parentheses") << int(db_MSAccess) << "SELECT #!top((10)) a FROM t"
                                        << "SELECT  TOP (10) a FROM t";
    // An unsupported kind yields the text "0", which differs from the empty string returned
    // without a component. The Oracle row shows that this happens even when the statement has no
    // marker.
    QTest::newRow("other kinds give 0") << int(db_Text) << "SELECT #!top(1) a"
                                        << "0";
    QTest::newRow("oracle gives 0") << int(db_Oracle) << " SELECT 1"
                                    << "0";
}

void TestSqlConvert::formats()
{
    QFETCH(int, kind);
    QFETCH(QString, in);
    QFETCH(QString, out);
    TTivra t;
    t.SetDBType(TTivraTyp(kind));
    TTivraSQLConvert::InitTivra(&t);
    QCOMPARE(TTivraSQLConvert::SQLFormats(in), out);
}

void TestSqlConvert::dates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    // Single digits and milliseconds are chosen on purpose: the literals carry no leading zeros
    // and drop the fraction, so 14:07:09.500 becomes 14:7:9.
    const QDateTime m(QDate(2021, 3, 5), QTime(14, 7, 9, 500));
    QTest::newRow("access") << int(db_MSAccess) << m << "#3/5/2021#"
                            << "#3/5/2021 14:7:9#";
    QTest::newRow("mssql") << int(db_MSSQL) << m << "#3/5/2021#"
                           << "#3/5/2021 14:7:9#";
    QTest::newRow("mysql") << int(db_MYSQL) << m << "'2021-3-5'"
                           << "'2021-3-5 14:7:9'";
    // For an unsupported kind the two functions differ: the date gives "0", the date with time an
    // empty string.
    QTest::newRow("other") << int(db_Paradox_ODBC) << m << "0"
                           << "";
    // A time of midnight is still written out as 0:0:0, and day 31 shows that the month comes
    // first.
    QTest::newRow("midnight") << int(db_MSAccess) << QDateTime(QDate(1999, 12, 31), QTime(0, 0))
                              << "#12/31/1999#"
                              << "#12/31/1999 0:0:0#";
}

void TestSqlConvert::dates()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, moment);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    TTivra t;
    t.SetDBType(TTivraTyp(kind));
    TTivraSQLConvert::InitTivra(&t);
    QCOMPARE(TTivraSQLConvert::DateToSQLDate(moment.date()), date);
    QCOMPARE(TTivraSQLConvert::DateTimeToSQLDateTime(moment), dateTime);
}

void TestSqlConvert::lastInitWins()
{
    TTivra a, b;
    a.SetDBType(db_MYSQL);
    b.SetDBType(db_MSAccess);
    TTivraSQLConvert::InitTivra(&a);
    TTivraSQLConvert::InitTivra(&b);
    QCOMPARE(TTivraSQLConvert::DateToSQLDate(QDate(2000, 1, 2)), QStringLiteral("#1/2/2000#"));
    // The kind is read at each call.
    b.SetDBType(db_MYSQL);
    // No second InitTivra was needed: the converter refers to b itself and not to a stored kind.
    QCOMPARE(TTivraSQLConvert::DateToSQLDate(QDate(2000, 1, 2)), QStringLiteral("'2000-1-2'"));
}

QTEST_GUILESS_MAIN(TestSqlConvert)
#include "tst_sqlconvert.moc"
