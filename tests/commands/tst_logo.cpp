// "Logo ändern" and FitLogoImage: the size rules, the JPEG written at quality
// 100, the copy of a small logo, and logo.jpg left alone on every failure.

#include "fakedialogs.h"
#include "logo.h"
#include "programfixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace notella;

namespace
{

// A JPEG with a picture in it (not one flat colour), so scaling has something to do.
QByteArray makeJpeg(int w, int h, int quality = 80)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Half the width plus one keeps the blue part at least one pixel wide: for a 1 x 1000 picture
    // it is 1 x 501, and the rows below stay white.
    p.fillRect(0, 0, w / 2 + 1, h / 2 + 1, Qt::darkBlue);
    // Painting has to be over before save reads the image; otherwise the painter would stay active
    // on it until the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", quality);
    return bytes;
}

// The checks in here leave only this helper when they fail. The failure is recorded, but by
// default the calling test goes on with its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty one, so a comparison with
// real picture bytes also fails when the file is missing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The size and format of a picture file as a reader sees it.
QSize jpegSize(const QString &path)
{
    // The size comes from the picture's header. Another format gives the invalid QSize, so
    // comparing with an expected size checks the format too.
    QImageReader r(path);
    return r.format() == "jpeg" ? r.size() : QSize();
}

// Every quantisation table of a baseline JPEG: quality 100 makes all of them 1.
QList<int> quantisationValues(const QByteArray &jpeg)
{
    QList<int> values;
    qsizetype i = 2; // after SOI
    // Walks from segment to segment: 0xFF, the marker, then two length bytes. It ends when fewer
    // than four bytes are left or no marker follows.
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF) {
        const uchar marker = uchar(jpeg[i + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. One 8-bit
        // table has the length 2 + 1 + 64 = 67, so the next segment starts 69 bytes further on.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDA) // start of scan: no tables after it
            break;
        if (marker == 0xDB) {
            // One segment may hold several tables, so this runs to the segment's end: a length of
            // 132 is 2 + 2 * 65, two 8-bit tables.
            for (qsizetype t = i + 4; t < i + 2 + length;) {
                // The high half of a table's first byte gives the width of its values, the low
                // half its number, which does not matter here.
                const bool sixteenBit = (uchar(jpeg[t]) >> 4) != 0;
                ++t;
                for (int k = 0; k < 64; ++k, t += sixteenBit ? 2 : 1)
                    values << (sixteenBit ? (uchar(jpeg[t]) << 8 | uchar(jpeg[t + 1])) : uchar(jpeg[t]));
            }
        }
        i += 2 + length;
    }
    return values;
}

} // namespace

class TestLogo : public QObject
{
    Q_OBJECT

    testenv::ProgramFixture<> m_fx;

    QString folder() const { return m_fx.folder(); }
    QString logo() const { return folder() + LogoFileName; }

private slots:
    void init()
    {
        QVERIFY(m_fx.dir().isValid());
        // init runs before each test and each data row, and m_fx is one member for them all. A
        // logo.jpg of the previous run would spoil the test that expects none after a cancel.
        QFile::remove(logo());
        m_fx.setUp();
    }
    void cleanup() { m_fx.tearDown(); }

    void fitted_data();
    void fitted();
    void unreadableSourceLeavesTarget();
    void smallLogoIsCopiedUnchanged();
    void largeLogoIsFitted();
    void cancelledDialogChangesNothing();
    void pictureThatIsNoJpegIsRefused();
};

void TestLogo::fitted_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("exactly the maximum") << QSize(300, 115) << QSize(300, 115);
    // The height shrinks by the same factor: 115 * 300 / 301 = 114.6, which rounds back to 115.
    QTest::newRow("one pixel too wide") << QSize(301, 115) << QSize(300, 115);
    QTest::newRow("wide") << QSize(600, 100) << QSize(300, 50);
    QTest::newRow("tall") << QSize(200, 230) << QSize(100, 115);
    QTest::newRow("small: never enlarged") << QSize(50, 20) << QSize(50, 20);
    QTest::newRow("narrow and too tall: width not enlarged")
        << QSize(100, 200) << QSize(58, 115);                                       // 57.5 -> 58
    QTest::newRow("half rounds down to even") << QSize(113, 230) << QSize(56, 115); // 56.5 -> 56
    // 115 * 300 / 2000 = 17.25, rounded to 17.
    QTest::newRow("very wide") << QSize(2000, 115) << QSize(300, 17);
    // 1 * 115 / 1000 would round to 0, and a picture without width cannot be written, so the lower
    // limit is 1.
    QTest::newRow("one pixel wide stays one pixel") << QSize(1, 1000) << QSize(1, 115);
}

// Tests the size rule twice, first as plain arithmetic and then on the file that FitLogoImage
// really writes.
void TestLogo::fitted()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    QCOMPARE(fittedLogoSize(picture, LogoMaxWidth, LogoMaxHeight), expected);

    const QString source = folder() + u"quelle.jpg"_qs;
    // The source has quality 80, so tables full of ones can only come from writing the target.
    // This also holds for the rows whose size does not change.
    writeFile(source, makeJpeg(picture.width(), picture.height()));
    QString error;
    QVERIFY2(FitLogoImage(source, logo(), LogoMaxWidth, LogoMaxHeight, &error), qPrintable(error));
    QCOMPARE(jpegSize(logo()), expected);
    const QList<int> q = quantisationValues(readFile(logo()));
    // Needed before the count: with no tables found, 0 would equal 0 and the next check would
    // pass.
    QVERIFY(!q.isEmpty());
    QCOMPARE(q.count(1), q.size()); // quality 100
}

void TestLogo::unreadableSourceLeavesTarget()
{
    const QByteArray old = makeJpeg(40, 20);
    writeFile(logo(), old);
    const QString source = folder() + u"kaputt.jpg"_qs;
    // Begins like a JPEG and goes on as text, so the failure comes from reading the content, not
    // from a missing file.
    writeFile(source, QByteArray("\xFF\xD8\xFF kein Bild", 14));
    QString error;
    QVERIFY(!FitLogoImage(source, logo(), LogoMaxWidth, LogoMaxHeight, &error));
    QVERIFY(error.contains(source));
    QCOMPARE(readFile(logo()), old);
    QVERIFY(!FitLogoImage(folder() + u"fehlt.jpg"_qs, logo(), LogoMaxWidth, LogoMaxHeight, &error));
    QCOMPARE(readFile(logo()), old);
}

void TestLogo::smallLogoIsCopiedUnchanged()
{
    // An older logo is in place, so the test also shows that it gets replaced.
    writeFile(logo(), makeJpeg(10, 10));
    const QString source = folder() + u"klein.jpeg"_qs;
    const QByteArray bytes = makeJpeg(300, 115, 30); // a low quality shows that nothing re-encodes it
    writeFile(source, bytes);
    // Answers are used up in the order of the boxes: first the hint, then the file choice.
    m_fx.dialogs().enqueueButton(MsgButton::Ok); // the hint
    m_fx.dialogs().enqueue(source);
    QVERIFY(changeLogo(folder()));
    QCOMPARE(readFile(logo()), bytes);
    QCOMPARE(m_fx.dialogs().messageTexts(), (QStringList{LogoHintText, LogoIntegratedText}));
    // Record 0 is the hint, record 1 the file box.
    const auto &file = m_fx.dialogs().records().at(1);
    QCOMPARE(file.kind, FakeDialogs::Kind::OpenFile);
    QCOMPARE(file.file.filter, u"JPEG-Grafikdatei (*.jpg);;JPEG-Grafikdatei (*.jpeg)"_qs);
}

void TestLogo::largeLogoIsFitted()
{
    const QString source = folder() + u"gross.jpg"_qs;
    // One pixel over the limit of 300 is enough to leave the plain copy for the fitting.
    writeFile(source, makeJpeg(301, 115));
    m_fx.dialogs().enqueueButton(MsgButton::Ok); // the hint
    m_fx.dialogs().enqueue(source);
    QVERIFY(changeLogo(folder()));
    QCOMPARE(jpegSize(logo()), QSize(300, 115));
    // The size message and nothing after it.
    QCOMPARE(m_fx.dialogs().messageTexts(), (QStringList{LogoHintText, LogoTooLargeText}));
    QCOMPARE(jpegSize(source), QSize(301, 115));
}

void TestLogo::cancelledDialogChangesNothing()
{
    m_fx.dialogs().enqueueButton(MsgButton::Ok);
    // The null file name is the answer of a cancelled file box.
    m_fx.dialogs().enqueue(QString());
    QVERIFY(!changeLogo(folder()));
    QVERIFY(!QFile::exists(logo()));
    QCOMPARE(m_fx.dialogs().messageTexts(), QStringList{LogoHintText});
}

void TestLogo::pictureThatIsNoJpegIsRefused()
{
    const QByteArray old = makeJpeg(30, 30);
    writeFile(logo(), old);
    // A PNG with a .jpg name: the designs read logo.jpg as JPEG, so it must not get there.
    const QString source = folder() + u"umbenannt.jpg"_qs;
    QImage png(20, 20, QImage::Format_RGB32);
    png.fill(Qt::red);
    QVERIFY(png.save(source, "PNG"));
    m_fx.dialogs().enqueueButton(MsgButton::Ok); // the hint
    m_fx.dialogs().enqueue(source);
    QVERIFY(!changeLogo(folder()));
    QCOMPARE(readFile(logo()), old);
    const auto boxes = m_fx.dialogs().messages();
    // The hint and the error, so no success message follows the refusal.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].message.icon, MsgIcon::Error);
    QVERIFY(boxes[1].message.text.startsWith(u"Die Datei \""_qs + source +
                                             u"\" kann nicht als JPEG-Grafik gelesen werden"_qs));
}

// The test class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TestLogo)
#include "tst_logo.moc"
