// SQL templates: the Format rules of the placeholders, running a template by
// its kind, and copying results into lists and the caller's tables.

#include "fakedialogs.h"
#include "formatrules.h"
#include "sqlcipherprovider.h"
#include "sqlstrings.h"
#include "tivra.h"

#include <QTemporaryDir>
#include <QtTest>

// The slots share one connected component and one table filled by initTestCase. Later slots count
// on the rows Adler, Birke and Cäsar with the ids 1 to 3, so a slot that changes the table has to
// restore it before it ends.
class TestSqlStrings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the temporary directory is removed after
    // it.
    TTivra m_tivra;

    // Builds a template bound to the shared component. The test object is its parent, so it lives
    // until the test object is destroyed and needs no delete in the slots.
    TTivraSQLStrings *strings(const QStringList &lines, tsqltyp kind)
    {
        auto *s = new TTivraSQLStrings(this);
        s->setObjectName(QStringLiteral("SQLAbsender"));
        s->SetSQLString(lines);
        s->SetSQLTyp(kind);
        // This call also makes m_tivra the current component of the dialect conversion, so
        // creating a template through this helper resets the dialect to Access.
        s->SetTivra(&m_tivra);
        return s;
    }

private slots:
    void initTestCase();

    void formatRules_data();
    void formatRules();
    void formatErrors_data();
    void formatErrors();
    void conversions();

    void templateTextAndDialect();
    void runsByKind();
    void listFillWithKeys();
    void resultCopyKeepsPreviousOnFailure();
    void withoutOpenConnection();
};

void TestSqlStrings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("t.zvd"));
    // The connect call below opens an existing file, so the database is created first, with the
    // same password.
    SqlCipherProvider::createDatabase(file, QStringLiteral("kiwo"));
    QVERIFY(m_tivra.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, false, QStringLiteral("kiwo"),
                                       false));
    QVERIFY(m_tivra.DB_Command(QStringLiteral("CREATE TABLE absender ([id] AUTOINCREMENT, [name] text, "
                                              "CONSTRAINT [Index1] PRIMARY KEY ([id]))")));
    // The ids are assigned in insertion order: Adler 1, Birke 2, Cäsar 3.
    for (const char *name : {"Adler", "Birke", "Cäsar"})
        QVERIFY(m_tivra.DB_INSERT(
            QStringLiteral("INSERT INTO absender (name) VALUES(\"%1\")").arg(QString::fromUtf8(name))));
}

void TestSqlStrings::formatRules_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");

    // Text goes in exactly as given. Doubling quotes for SQL is up to the caller, and %s neither
    // adds nor removes any.
    QTest::newRow("d and s") << "WHERE id=%d AND name=\"%s\"" << QVariantList{17, QStringLiteral("Ä\"\"x")}
                             << "WHERE id=17 AND name=\"Ä\"\"x\"";
    QTest::newRow("surplus ignored") << "id=%d" << QVariantList{1, 2, QStringLiteral("x")} << "id=1";
    // The pattern reads as %%, %s, %%, so "ab" comes out as %ab%.
    QTest::newRow("percent sign") << "LIKE \"%%%s%%\"" << QVariantList{QStringLiteral("ab")}
                                  << "LIKE \"%ab%\"";
    // 1 shifted left by 40 doesn't fit in 32 bits, so a conversion through int would lose it.
    QTest::newRow("64-bit and negative")
        << "%d %d" << QVariantList{qlonglong(1) << 40, -5} << "1099511627776 -5";
    // Width pads on the left, or on the right with a minus sign. Precision means at least that
    // many digits for a number, not counting the sign (-7 becomes -007), but at most that many
    // characters for text (xyz becomes xy).
    QTest::newRow("width and precision")
        << "[%5d][%-4s][%.3d][%.2s]" << QVariantList{42, QStringLiteral("ab"), -7, QStringLiteral("xyz")}
        << "[   42][ab  ][-007][xy]";
    // An index also moves the running position: %1:s takes b, %0:s takes a, and the plain %s
    // continues with argument 1, again b. The star then takes 3 as the width and 9 as the value,
    // giving two blanks and 9.
    QTest::newRow("index and star") << "%1:s %0:s %s|%*d"
                                    << QVariantList{QStringLiteral("a"), QStringLiteral("b"), 3, 9}
                                    << "b a b|  9";
    // Hex digits are upper case for both %x and %X, and the int -1 is read as an unsigned 32-bit
    // number.
    QTest::newRow("hex and unsigned") << "%x %u %X" << QVariantList{255, -1, 4096} << "FF 4294967295 1000";
    QTest::newRow("no placeholders") << "SELECT * FROM t" << QVariantList{} << "SELECT * FROM t";
}

void TestSqlStrings::formatRules()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    QCOMPARE(FormatRules::format(pattern, args), expected);
}

void TestSqlStrings::formatErrors_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("message");

    // The message quotes the placeholder that failed, so the second row must name %s and not the
    // %d that had a value.
    QTest::newRow("missing") << "id=%d" << QVariantList{} << "Kein Argument für Format '%d'";
    QTest::newRow("second missing") << "%d %s" << QVariantList{1} << "Kein Argument für Format '%s'";
    // Nothing is converted between text and numbers in either direction: even "17" is refused for
    // %d.
    QTest::newRow("text for d") << "id=%d" << QVariantList{QStringLiteral("17")}
                                << "Format '%d' ungültig oder nicht kompatibel mit Argument";
    QTest::newRow("number for s") << "%s" << QVariantList{5}
                                  << "Format '%s' ungültig oder nicht kompatibel mit Argument";
    // QVariant itself would turn a bool into an int, so the check has to look at the stored type
    // and not at what can be converted.
    QTest::newRow("bool for d") << "%d" << QVariantList{true}
                                << "Format '%d' ungültig oder nicht kompatibel mit Argument";
    QTest::newRow("unknown type") << "%q" << QVariantList{1}
                                  << "Format '%q' ungültig oder nicht kompatibel mit Argument";
    // The pattern ends before a type letter arrives; the message quotes what there is.
    QTest::newRow("cut off") << "abc %5" << QVariantList{1}
                             << "Format '%5' ungültig oder nicht kompatibel mit Argument";
}

void TestSqlStrings::formatErrors()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, message);
    // A plain try block is used because the message is compared as well as the exception type.
    try {
        FormatRules::format(pattern, args);
        QFAIL("no format error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestSqlStrings::conversions()
{
    QCOMPARE(FormatRules::toInt(QStringLiteral(" -12 ")), -12);
    // "NULL" matters here because a NULL cell reads as that text: it must raise an error and not
    // turn into 0.
    for (const char *bad : {"", "NULL", "1.5", "12a"})
        QVERIFY_THROWS_EXCEPTION(EConvertError, FormatRules::toInt(QString::fromLatin1(bad)));
    QCOMPARE(FormatRules::toDateTime(QStringLiteral("05.03.2021")),
             QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
    // Day and month may have one digit; without a time, as above, the result is midnight.
    QCOMPARE(FormatRules::toDateTime(QStringLiteral("5.3.2021 14:07:09")),
             QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
    // A day that doesn't exist and the year-first order are refused, not corrected.
    for (const char *bad : {"", "NULL", "31.02.2021", "2021-03-05"})
        QVERIFY_THROWS_EXCEPTION(EConvertError, FormatRules::toDateTime(QString::fromLatin1(bad)));
}

void TestSqlStrings::templateTextAndDialect()
{
    TTivraSQLStrings *s = strings({QStringLiteral("SELECT *"), QStringLiteral("FROM t")}, st_SELECT);
    // A blank is put before each line, the first one included, so lines join without running into
    // each other.
    QCOMPARE(s->GetSQLString(), QStringLiteral(" SELECT * FROM t"));
    QCOMPARE(s->GetLastSQLString(), QStringLiteral(" SELECT * FROM t"));

    // The last statement is kept before the dialect conversion; the result is converted.
    s->SetSQLString({QStringLiteral("SELECT #!top(%d) name FROM absender WHERE id > %d")});
    // Values are filled in first and the dialect conversion follows, which is why a %d may stand
    // inside the marker: #!top(%d) becomes #!top(2) and then TOP 2.
    QCOMPARE(s->GetSQLString({2, 0, QStringLiteral("surplus")}),
             QStringLiteral(" SELECT  TOP 2 name FROM absender WHERE id > 0"));
    QCOMPARE(s->GetLastSQLString(), QStringLiteral(" SELECT #!top(2) name FROM absender WHERE id > 0"));

    // A format error reaches the caller and leaves the last statement alone.
    QVERIFY_THROWS_EXCEPTION(EConvertError, s->GetSQLString());
    QCOMPARE(s->GetLastSQLString(), QStringLiteral(" SELECT #!top(2) name FROM absender WHERE id > 0"));

    // Giving a template its component makes that component decide the dialect.
    TTivra mysql;
    mysql.SetDBType(db_MYSQL);
    TTivraSQLStrings other;
    other.SetTivra(&mysql);
    QCOMPARE(TTivraSQLConvert::CurrentTivra(), &mysql);
    // The template s was given m_tivra, yet it now produces MySQL text: the dialect follows the
    // current component of the converter, not the template's own.
    QCOMPARE(s->GetSQLString({2, 0}), QStringLiteral(" SELECT name FROM absender WHERE id > 0 LIMIT 2 "));
    // Restores the shared component as the current one; mysql ends with this function, and later
    // slots need the Access dialect.
    s->SetTivra(&m_tivra);
    QCOMPARE(TTivraSQLConvert::CurrentTivra(), &m_tivra);
}

void TestSqlStrings::runsByKind()
{
    TTivraSQLStrings *select = strings({QStringLiteral("SELECT name FROM absender WHERE id=%d")}, st_SELECT);
    QVERIFY(select->IsDBOpen());
    QVERIFY(select->LoadSQL({2}));
    QCOMPARE(m_tivra.LastSQLType, st_SELECT);
    QCOMPARE(m_tivra.Recordset.GetValue(0, QStringLiteral("name")), QStringLiteral("Birke"));
    QVERIFY(select->IsRecordSet());
    // A SELECT that finds nothing still succeeds, so the return value alone doesn't tell whether
    // there are rows.
    QVERIFY(select->LoadSQL({999}));
    QVERIFY(!select->IsRecordSet()); // a SELECT without rows

    TTivraSQLStrings *update = strings(
        {QStringLiteral("UPDATE absender SET name=\"%s\""), QStringLiteral("WHERE id=%d")}, st_INSERT_UPDATE);
    // Renames row 2 to Buche; the next call renames it back to Birke, which later slots expect.
    QVERIFY(update->LoadSQL({QStringLiteral("Buche"), 2}));
    QCOMPARE(m_tivra.LastSQLType, st_INSERT_UPDATE);
    QCOMPARE(m_tivra.GetLastRowsAffected(), 1);

    // The kind given to the call wins over SQLTyp.
    QVERIFY(update->LoadSQL({QStringLiteral("Birke"), 2}, st_COMMAND));
    QCOMPARE(m_tivra.LastSQLType, st_COMMAND);

    // The example of the address books: a delete by key.
    TTivraSQLStrings *del = strings({QStringLiteral("DELETE FROM absender WHERE ID=%d")}, st_COMMAND);
    QVERIFY(m_tivra.DB_INSERT(QStringLiteral("INSERT INTO absender (name) VALUES(\"weg\")")));
    // Fetches the key of the row just added, so the delete hits that one and leaves the three base
    // rows alone.
    QVERIFY(m_tivra.DB_SELECT(QStringLiteral("SELECT max(id) AS m FROM absender")));
    const int id = m_tivra.Recordset.GetValue(0, QStringLiteral("m")).toInt();
    QVERIFY(del->LoadSQL({id}));
    QCOMPARE(m_tivra.GetLastRowsAffected(), 1);

    // A failing statement is false; a format error is raised before anything runs.
    TTivraSQLStrings *broken = strings({QStringLiteral("SELECT nichtda FROM absender")}, st_SELECT);
    QVERIFY(!broken->LoadSQL());
    QVERIFY(m_tivra.DBConnection()->LastError.code != 0);
    // The statement needs one value and gets none.
    QVERIFY_THROWS_EXCEPTION(EConvertError, del->LoadSQL());
}

void TestSqlStrings::listFillWithKeys()
{
    TTivraSQLStrings *s = strings({QStringLiteral("SELECT id, name FROM absender ORDER BY id")}, st_SELECT);
    // The old entry must be gone afterwards: filling replaces the list and doesn't append.
    TTivraStringItems list{{QStringLiteral("alt")}};
    // Column names are matched without regard to case, so NAME finds the column name.
    QVERIFY(s->LoadSQL({}, QStringLiteral("NAME"), list, QStringLiteral("id")));
    QCOMPARE(list, (TTivraStringItems{{QStringLiteral("Adler"), true, 1},
                                      {QStringLiteral("Birke"), true, 2},
                                      {QStringLiteral("Cäsar"), true, 3}}));

    // An empty key column name means entries without keys.
    QVERIFY(s->LoadSQL({}, QStringLiteral("name"), list, QString()));
    QCOMPARE(list.size(), 3);
    QVERIFY(!list[0].HasKey);

    // A key that is no whole number is a conversion error.
    TTivraSQLStrings *textKey = strings({QStringLiteral("SELECT name FROM absender")}, st_SELECT);
    // The first name, Adler, can't be converted to a number.
    QVERIFY_THROWS_EXCEPTION(EConvertError,
                             textKey->LoadSQL({}, QStringLiteral("name"), list, QStringLiteral("name")));

    // A failed SELECT, or a kind other than SELECT, leaves the list alone.
    list = {{QStringLiteral("bleibt")}};
    TTivraSQLStrings *broken = strings({QStringLiteral("SELECT nichtda FROM absender")}, st_SELECT);
    QVERIFY(!broken->LoadSQL({}, QStringLiteral("name"), list, QString()));
    TTivraSQLStrings *command = strings({QStringLiteral("UPDATE absender SET name=name")}, st_COMMAND);
    // True reports that the statement ran, not that the list was filled.
    QVERIFY(command->LoadSQL({}, QStringLiteral("name"), list, QString()));
    QCOMPARE(list, (TTivraStringItems{{QStringLiteral("bleibt")}}));
}

void TestSqlStrings::resultCopyKeepsPreviousOnFailure()
{
    TTivraSQLStrings *s = strings({QStringLiteral("SELECT name FROM absender WHERE id=%d")}, st_SELECT);
    TDBRecordsets mine;
    QVERIFY(s->LoadSQLEx({1}, mine));
    QCOMPARE(mine.GetValue(0, QStringLiteral("name")), QStringLiteral("Adler"));

    // The copy is the caller's: the component's next SELECT does not change it.
    QVERIFY(s->LoadSQL({3}));
    QCOMPARE(mine.GetValue(0, QStringLiteral("name")), QStringLiteral("Adler"));

    // A failed SELECT hands over the component's previous result, and says so.
    TTivraSQLStrings *broken = strings({QStringLiteral("SELECT nichtda FROM absender")}, st_SELECT);
    // The component's last good result was the row with id 3, so mine changes from Adler to Cäsar
    // although the call returns false. A caller must test the return value before using the table.
    QVERIFY(!broken->LoadSQLEx({}, mine));
    QCOMPARE(mine.GetValue(0, QStringLiteral("name")), QStringLiteral("Cäsar"));

    // Other kinds run the statement and copy nothing.
    TDBRecordsets untouched;
    // Sets the name to itself, so the shared rows stay as they are.
    TTivraSQLStrings *command =
        strings({QStringLiteral("UPDATE absender SET name=name WHERE id=%d")}, st_COMMAND);
    QVERIFY(command->LoadSQLEx({1}, untouched));
    QCOMPARE(untouched.Columns.size(), 0);
}

void TestSqlStrings::withoutOpenConnection()
{
    notella::FakeDialogs fake;
    // A template without a component answers false everywhere, even though the converter still has
    // a current component from earlier slots.
    TTivraSQLStrings none;
    none.SetSQLString({QStringLiteral("SELECT 1")});
    QVERIFY(!none.IsDBOpen());
    QVERIFY(!none.IsRecordSet());
    QVERIFY(!none.LoadSQL());

    TTivra closed;
    // The kind is set but nothing is connected, so IsDBOpen has to depend on the connection and
    // not on the settings.
    closed.SetDBType(db_MSAccess);
    TTivraSQLStrings s;
    s.SetSQLString({QStringLiteral("SELECT id FROM absender WHERE id=%d")});
    s.SetTivra(&closed);
    // Not open: nothing is formatted, so even missing values raise nothing.
    QVERIFY(!s.LoadSQL());
    // The empty last statement proves that the call returned before formatting.
    QCOMPARE(s.GetLastSQLString(), QString());
    QVERIFY(fake.records().isEmpty());
    // Makes m_tivra the current component again, since closed ends with this function.
    s.SetTivra(&m_tivra);
}

QTEST_GUILESS_MAIN(TestSqlStrings)
#include "tst_sqlstrings.moc"
