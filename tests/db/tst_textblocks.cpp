// Texts decoded into shared blocks while a result is fetched, and the block
// list that holds a result's values: both must behave exactly like plain
// QStrings and a plain list to every reader.

#include "blocklist.h"
#include "clientrecordset.h"

#include <QtTest>

class TestTextBlocks : public QObject
{
    Q_OBJECT

private slots:
    void decodesAsQt_data();
    void decodesAsQt();
    void textsStayIndependent();
    void blockListKeepsValues();
};

void TestTextBlocks::decodesAsQt_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QByteArray("Sehr geehrte Frau M");
    QTest::newRow("umlauts and euro") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                    "e \xe2\x82\xac 12");
    QTest::newRow("outside the BMP") << QByteArray("a\xf0\x9f\x98\x80z");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
    QTest::newRow("leading byte order mark") << QByteArray("\xef\xbb\xbfText");
    QTest::newRow("byte order mark inside") << QByteArray("Te\xef\xbb\xbfxt");
    QTest::newRow("invalid byte") << QByteArray("K\xf6ln");
    QTest::newRow("sequence cut at the end") << QByteArray("Stra\xc3");
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80x");
    QTest::newRow("longer than a block's share") << QByteArray(3000, 'x');
}

// Each text among many others (so blocks fill and change), compared with
// QString::fromUtf8, and readable as a terminated UTF-16 string.
void TestTextBlocks::decodesAsQt()
{
    QFETCH(QByteArray, bytes);
    const QByteArray filler = QByteArrayLiteral("F\xc3\xbcllung");
    Utf8TextBlocks blocks;
    QList<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.append(blocks.decode(bytes.constData(), bytes.size()));
        texts.append(blocks.decode(filler.constData(), filler.size()));
    }
    const QString expected = QString::fromUtf8(bytes);
    for (int i = 0; i < texts.size(); i += 2) {
        QCOMPARE(texts[i], expected);
        QCOMPARE(texts[i].isNull(), expected.isNull());
        QCOMPARE(texts[i + 1], QString::fromUtf8(filler));
    }
    const QString &last = texts[texts.size() - 2];
    QCOMPARE(last.utf16()[last.size()], u'\0');
}

// Changing one text changes neither its neighbours in the block nor copies
// of it, and texts outlive the decoder and each other in any order.
void TestTextBlocks::textsStayIndependent()
{
    QString first, second, copy;
    {
        Utf8TextBlocks blocks;
        first = blocks.decode("eins", 4);
        second = blocks.decode("zwei", 4);
        copy = first;
    }
    first.append(u"undzwanzig"_qs);
    QCOMPARE(first, u"einsundzwanzig"_qs);
    QCOMPARE(second, u"zwei"_qs);
    QCOMPARE(copy, u"eins"_qs);
    first.clear();
    copy[0] = u'E';
    QCOMPARE(copy, u"Eins"_qs);
    QCOMPARE(second, u"zwei"_qs);
    // Alone in its block now, placed behind the first text's bytes.
    second.append(u'!');
    QCOMPARE(second, u"zwei!"_qs);
    second.squeeze();
    QCOMPARE(second, u"zwei!"_qs);
    second.prepend(u"Nummer "_qs);
    QCOMPARE(second, u"Nummer zwei!"_qs);
}

// Values across several blocks: kept in order, copied deeply and moved.
void TestTextBlocks::blockListKeepsValues()
{
    const int n = 3 * 4096 + 7;
    BlockList<QString> list;
    for (int i = 0; i < n; ++i)
        list.push_back(QString::number(i));
    QCOMPARE(list.size(), n);

    BlockList<QString> copy = list;
    copy[5] = u"fünf"_qs;
    BlockList<QString> moved = std::move(list);
    QVERIFY(list.isEmpty());
    QCOMPARE(moved.size(), n);
    for (int i : {0, 4095, 4096, n - 1})
        QCOMPARE(moved[i], QString::number(i));
    QCOMPARE(moved[5], u"5"_qs);
    QCOMPARE(copy[5], u"fünf"_qs);
    QCOMPARE(copy[n - 1], QString::number(n - 1));

    copy = moved;
    QCOMPARE(copy[5], u"5"_qs);
    copy.clear();
    QVERIFY(copy.isEmpty());
    copy.push_back(u"neu"_qs);
    QCOMPARE(copy[0], u"neu"_qs);
}

QTEST_GUILESS_MAIN(TestTextBlocks)
#include "tst_textblocks.moc"
