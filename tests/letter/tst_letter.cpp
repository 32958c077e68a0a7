// The letter record's field table against the columns of a fresh data file,
// and the outcomes the store returns for a save.

#include "fakedialogs.h"
#include "letter.h"
#include "letterstore.h"
#include "schema.h"
#include "tivra.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace notella;

class TestLetter : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TTivra> m_db;

    // A letter whose every text field holds its own column name.
    static Letter named()
    {
        Letter l;
        l.datum = QDate(2024, 3, 5);
        for (const LetterField &f : letterFields())
            if (f.text)
                l.*f.text = QString::fromLatin1(f.column);
        return l;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<TTivra>();
        QVERIFY(m_db->CreateDBConnection(db_MSAccess, m_dir->filePath(u"data.zvd"_qs), {}, {}, {}, false,
                                         true, u"kiwo"_qs, false));
        for (const QString &sql : currentSchemaStatements())
            QVERIFY2(m_db->DB_Command(sql), qPrintable(sql));
    }
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void fieldTableMatchesTheStoredColumns();
    void saveOutcomes_data();
    void saveOutcomes();
};

void TestLetter::fieldTableMatchesTheStoredColumns()
{
    QVERIFY(m_db->DB_Command(insertSql(named(), db_MSAccess)));
    QVERIFY(m_db->DB_SELECT(u"SELECT * FROM dokumente"_qs));
    QStringList columns;
    for (const QString &c : m_db->Recordset.Columns)
        if (c.compare(u"id"_qs, Qt::CaseInsensitive) != 0)
            columns << c.toLower();
    QStringList table;
    for (const LetterField &f : letterFields())
        table << QString::fromLatin1(f.column);
    columns.sort();
    table.sort();
    QCOMPARE(table, columns); // every column once, and nothing the file lacks
    for (const QString &c : columns) {
        QVERIFY2(letterField(c), qPrintable(c));
        QVERIFY(!QString::fromUtf8(letterField(c)->label).isEmpty());
    }

    // Read by name: the row comes back the same whatever order the columns are selected in.
    QStringList reversed = table;
    std::reverse(reversed.begin(), reversed.end());
    QVERIFY(m_db->DB_SELECT(u"SELECT "_qs + reversed.join(u", "_qs) + u" FROM dokumente"_qs));
    Letter expected = named();
    expected.datum = QDate();
    expected.schuber = generalFolder(); // a new row is always filed there
    QCOMPARE(textFieldsFromRow(m_db->Recordset, 0), expected);
    QCOMPARE(m_db->Recordset.GetValue(0, u"datum"_qs), u"05.03.2024"_qs);
}

void TestLetter::saveOutcomes_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::newRow("new") << false << int(MsgButton::NoButton) << int(SaveResult::Inserted) << u"Neu da"_qs
                         << 1;
    QTest::newRow("overwritten") << true << int(MsgButton::Yes) << int(SaveResult::Overwritten)
                                 << u"Schreiben erfolgreich überschrieben!"_qs << 1;
    QTest::newRow("copied") << true << int(MsgButton::No) << int(SaveResult::Copied)
                            << u"Eine Kopie des Schreibens wurde gespeichert - erkennbar durch den Zusatz "
                               "[!Kopie!] im Betrefffeld!"_qs
                            << 2;
    QTest::newRow("declined") << true << int(MsgButton::Close) << int(SaveResult::Declined) << QString() << 1;
}

// The store asks only its duplicate question and leaves every other box to
// the window: the outcome carries the text to show.
void TestLetter::saveOutcomes()
{
    QFETCH(bool, storedBefore);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, rows);
    FakeDialogs dialogs;
    Letter l = named();
    l.betreff = u"Angebot \"neu\""_qs;
    l.schuber = u"Privates"_qs;
    if (storedBefore) {
        Letter first = l;
        QCOMPARE(saveLetter(*m_db, first, u"Text"_qs, u"Neu da"_qs).result, SaveResult::Inserted);
    }
    dialogs.enqueueButton(MsgButton(answer));

    const SaveOutcome out = saveLetter(*m_db, l, u"Text"_qs, u"Neu da"_qs);
    QCOMPARE(int(out.result), result);
    QCOMPARE(out.message, message);
    QVERIFY(!out.error);
    QCOMPARE(dialogs.messages().size(), storedBefore ? 1 : 0);
    // The replacements are made on the letter the caller writes back.
    QCOMPARE(l.betreff, u"Angebot ''neu''"_qs);
    QCOMPARE(l.warum, u"Schreiben an e0 e1 wegen Angebot ''neu''"_qs);
    QCOMPARE(l.schuber, SaveResult(result) == SaveResult::Overwritten ? generalFolder() : u"Privates"_qs);
    QVERIFY(m_db->DB_SELECT(u"SELECT id FROM dokumente"_qs));
    QCOMPARE(m_db->Recordset.Rows(), rows);

    // A refused statement is an error outcome with the database's reason, never a success.
    QVERIFY(m_db->DB_Command(u"DROP TABLE dokumente"_qs));
    const SaveOutcome failed = saveLetter(*m_db, l, u"Text"_qs, u"Neu da"_qs);
    QCOMPARE(failed.result, SaveResult::Failed);
    QVERIFY(failed.error);
    QVERIFY(failed.message.startsWith(u"Das Schreiben konnte nicht in der Datenbank gespeichert werden!"_qs));
    // Without a message nothing is tried and nothing is said.
    const SaveOutcome incomplete = saveLetter(*m_db, l, QString(), u"Neu da"_qs);
    QCOMPARE(incomplete.result, SaveResult::Incomplete);
    QVERIFY(incomplete.message.isEmpty());
}

QTEST_GUILESS_MAIN(TestLetter)
#include "tst_letter.moc"
