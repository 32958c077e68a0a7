// The stored form of the message and the Windows-1252 codec under it.

#include "cp1252.h"
#include "rtfreader.h"
#include "storedform.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// Pins down how message text survives the trip into its stored form and back. The codec tests come
// first and check the Windows-1252 mapping in both directions; the others send RTF, a whole
// document and a hand-made row through StoredForm, compare the resulting bytes and mostly load
// them again with RtfReader. QtTest runs the private slots as tests, and a slot ending in _data
// supplies the rows that its namesake fetches.
class TestStoredForm : public QObject
{
    Q_OBJECT
private slots:
    void codePageIsReversible();
    void codePage_data();
    void codePage();
    void replacesInOrder();
    void messagesSurvive_data();
    void messagesSurvive();
    void bytesBeyondAsciiCannotTurnIntoQuotes();
    void handEditedRowKeepsForeignCharacters();
};

// The size check shows that the 256 bytes become 256 UTF-16 units, and the exact way back shows
// that no two bytes share a character, since encode could then return just one of them.
void TestStoredForm::codePageIsReversible()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString decoded = Cp1252::decode(all);
    QCOMPARE(decoded.size(), 256);
    QCOMPARE(Cp1252::encode(decoded), all);
}

// Windows-1252 departs from Latin-1 between 0x80 and 0x9F; from 0xA0 up, byte and code point are
// equal. The unassigned 0x81 and 0x9D must map to themselves, or the round trip over all bytes
// would lose them.
void TestStoredForm::codePage_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("low double quote") << 0x84 << 0x201E;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("undefined 0x81 stays a C1 control") << 0x81 << 0x81;
    QTest::newRow("undefined 0x9D stays a C1 control") << 0x9D << 0x9D;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("A umlaut") << 0xC4 << 0xC4;
    QTest::newRow("U umlaut") << 0xDC << 0xDC;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
}

void TestStoredForm::codePage()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(Cp1252::toUnicode(uchar(byte))), unicode);
    QCOMPARE(Cp1252::fromUnicode(char16_t(unicode)), byte);
    // C1 controls the code page replaced by other characters have no byte.
    if (byte >= 0x80 && byte < 0xA0 && unicode != byte)
        QCOMPARE(Cp1252::fromUnicode(char16_t(byte)), -1);
    // An unmappable character costs one question mark, not one per UTF-16 unit: Δ is one unit and
    // the emoji a surrogate pair, so three units end as two bytes.
    QCOMPARE(Cp1252::encode(QStringLiteral("Δ") + QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("??"));
}

void TestStoredForm::replacesInOrder()
{
    const QByteArray rtf = "{\\rtf1\\ansi Gr\\'fc\\'dfe \"Zitat\" It's}";
    const QString stored = StoredForm::fromRtf(rtf);
    // Backslash becomes Ä, apostrophe becomes € and double quote becomes Ü, so \'fc is stored as
    // Ä€fc with its hex digits unchanged.
    QCOMPARE(stored, QStringLiteral("{Ärtf1Äansi GrÄ€fcÄ€dfe ÜZitatÜ It€s}"));
    QCOMPARE(StoredForm::toRtf(stored), rtf);
}

void TestStoredForm::messagesSurvive_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("euro") << QStringLiteral("Preis: 100 €");
    QTest::newRow("umlauts") << QStringLiteral("Ärger über Übermut, Äpfel");
    QTest::newRow("apostrophes") << QStringLiteral("Peter's Brief, 'einfach' zitiert");
    QTest::newRow("backslashes") << QStringLiteral("C:\\Briefe\\2024\\ und \\par als Text");
    QTest::newRow("double quotes") << QStringLiteral("Er sagte \"Guten Tag\" und \"\"");
    QTest::newRow("everything at once")
        << QStringLiteral("€'Ä\\Ü\" – „Grüße“ {Klammern} Ελλάδα ") + QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestStoredForm::messagesSurvive()
{
    QFETCH(QString, text);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(text);
    c.insertBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(text, bold);

    const QByteArray rtf = MessageToRtf(doc);
    const QString stored = StoredForm::fromDocument(doc);
    QCOMPARE(stored, StoredForm::fromRtf(rtf));
    // The three characters RTF needs are gone; only their stand-ins remain.
    QVERIFY(!stored.contains(u'\''));
    QVERIFY(!stored.contains(u'\\'));
    QVERIFY(!stored.contains(u'"'));
    QCOMPARE(stored.count(QChar(0x20AC)), rtf.count('\''));
    QCOMPARE(stored.count(QChar(0x00C4)), rtf.count('\\'));
    QCOMPARE(stored.count(QChar(0x00DC)), rtf.count('"'));

    const QByteArray back = StoredForm::toRtf(stored);
    QCOMPARE(back, rtf);
    QTextDocument loaded;
    QVERIFY(RtfReader::read(back, &loaded));
    QCOMPARE(loaded.toPlainText(), doc.toPlainText());
    // The bold weight may sit on the block's own character format or on its first fragment, so
    // either one counts.
    QVERIFY(loaded.lastBlock().charFormat().fontWeight() == QFont::Bold ||
            loaded.lastBlock().begin().fragment().charFormat().fontWeight() == QFont::Bold);
}

void TestStoredForm::bytesBeyondAsciiCannotTurnIntoQuotes()
{
    // RTF from elsewhere may hold raw 8-bit text; "Ä" (0xC4) taken literally
    // would come back as a backslash and break the RTF.
    const QByteArray rtf = "{\\rtf1\\ansi \xc4rger \x80 \xdc}";
    const QString stored = StoredForm::fromRtf(rtf);
    const QByteArray back = StoredForm::toRtf(stored);
    QCOMPARE(back, QByteArray("{\\rtf1\\ansi \\'c4rger \\'80 \\'dc}"));
    QTextDocument doc;
    QVERIFY(RtfReader::read(back, &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Ärger € Ü"));
}

void TestStoredForm::handEditedRowKeepsForeignCharacters()
{
    const QString stored =
        QStringLiteral("{Ärtf1 Δ ") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("}");
    const QByteArray rtf = StoredForm::toRtf(stored);
    QCOMPARE(rtf, QByteArray("{\\rtf1 \\u916? \\u-10179?\\u-8704?}"));
    QTextDocument doc;
    QVERIFY(RtfReader::read(rtf, &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Δ ") + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

QTEST_MAIN(TestStoredForm)
#include "tst_storedform.moc"
