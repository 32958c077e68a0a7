// Signature images: the fitting into 500 x 80 and the stored file.

#include "signature.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

// Checks the signature functions with image files on disk: the size calculation, the target path,
// storing, and the refusal of input that is no JPEG or a target that cannot be made. fitting_data
// supplies rows that fitting runs through one at a time. The storing tests let writeJpeg make a
// source, read it with readSignatureJpeg and hand path and image together to storeSignature. Each
// test that touches the disk has its own QTemporaryDir, so no slot depends on files left by
// another.
class TestSignature : public QObject
{
    Q_OBJECT

    static QString writeJpeg(const QString &path, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, and the loop writes only the left half: for a
        // width of 1000 that is x 0 to 499.
        image.fill(Qt::white);
        // A dark left half, so that a stretched copy can be told from a cropped one.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width() / 2; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        // QVERIFY leaves with a bare return and cannot stand in a function that returns a value,
        // so a failed save only warns.
        if (!image.save(path, "JPEG", 95))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void fitting_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QSize>("fitted");
        // The smaller of 500/1000 and 80/100 is the factor: 0.5 gives 500 x 50.
        QTest::newRow("1000x100: width decides") << QSize(1000, 100) << true << QSize(500, 50);
        QTest::newRow("300x160: height decides") << QSize(300, 160) << true << QSize(150, 80);
        QTest::newRow("400x60: small enough") << QSize(400, 60) << false << QSize(400, 60);
        QTest::newRow("500x80: exactly the limit") << QSize(500, 80) << false << QSize(500, 80);
        // 80 * 500/501 is 79.84, which rounds back to 80: the height stays although the width
        // shrinks.
        QTest::newRow("501x80: one pixel too wide") << QSize(501, 80) << true << QSize(500, 80);
        // 101 * 0.5 is 50.5 and has to become 50; rounding halves up would give 51. The next row,
        // 51.5 to 52, rules out plain truncation.
        QTest::newRow("1000x101: half rounds down to even") << QSize(1000, 101) << true << QSize(500, 50);
        QTest::newRow("1000x103: half rounds up to even") << QSize(1000, 103) << true << QSize(500, 52);
        QTest::newRow("1000x102: whole") << QSize(1000, 102) << true << QSize(500, 51);
        QTest::newRow("3x160: width half rounds down to even") << QSize(3, 160) << true << QSize(2, 80);
        QTest::newRow("5x160: width half rounds up to even") << QSize(5, 160) << true << QSize(2, 80);
        QTest::newRow("7x160: 3.5 rounds up to even") << QSize(7, 160) << true << QSize(4, 80);
        QTest::newRow("1000x160: equal ratios") << QSize(1000, 160) << true << QSize(500, 80);
        QTest::newRow("2000x90: width decides, 22.5 rounds down to even")
            << QSize(2000, 90) << true << QSize(500, 22);
        // The factor is 80/1000, so the width would be 0.08 and round to 0, an empty image; the
        // expected size keeps it at 1.
        QTest::newRow("1x1000: a thin line keeps one pixel") << QSize(1, 1000) << true << QSize(1, 80);
    }
    void fitting()
    {
        QFETCH(QSize, source);
        QFETCH(bool, tooLarge);
        QFETCH(QSize, fitted);
        QCOMPARE(notella::signatureTooLarge(source), tooLarge);
        QCOMPARE(notella::fitSignatureSize(source), fitted);
        // Whatever the source, the result fits.
        QVERIFY(fitted.width() <= 500 && fitted.height() <= 80);
    }

    void fileName()
    {
        QCOMPARE(notella::signatureFile(QStringLiteral("/opt/notella/"), 17),
                 QStringLiteral("/opt/notella/unterschriften/unterschrift17.jpg"));
    }

    void largeImageIsFittedSmallOneCopied()
    {
        QTemporaryDir dir;
        const QString big = writeJpeg(dir.filePath(QStringLiteral("gross.jpg")), QSize(1000, 100));
        const QString small = writeJpeg(dir.filePath(QStringLiteral("klein.jpeg")), QSize(400, 60));
        // The folder does not exist yet: it is made.
        const QString target = notella::signatureFile(dir.path() + u'/', 3);
        QVERIFY(!QDir(dir.filePath(QStringLiteral("unterschriften"))).exists());

        QString error;
        QImage image = notella::readSignatureJpeg(big);
        QVERIFY(notella::storeSignature(big, image, target, &error));
        QImageReader stored(target);
        // Asked before read(), because QImageReader reports an empty format once the image has
        // been read.
        QCOMPARE(stored.format(), QByteArray("jpeg"));
        const QImage fitted = stored.read();
        QCOMPARE(fitted.size(), QSize(500, 50));
        // Stretched, not cut: the dark half is still the left half.
        QVERIFY(qGray(fitted.pixel(100, 25)) < 60);
        // Cut to its left 500 columns, the source would be black here too; scaled, the edge lies
        // at x = 250. The limits 60 and 200 leave room for JPEG loss.
        QVERIFY(qGray(fitted.pixel(400, 25)) > 200);

        // A second signature for the same sender replaces the first, byte for byte for a small one.
        image = notella::readSignatureJpeg(small);
        QVERIFY(notella::storeSignature(small, image, target, &error));
        QFile a(small), b(target);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        // One entry only: the second store left no spare file, and the name ends in .jpg although
        // the source was a .jpeg.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("unterschriften"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("unterschrift3.jpg")});
    }

    void onlyJpegIsRead()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("bild.jpg"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // PNG data under a .jpg name: the null image below shows that the content decides, not the
        // ending.
        QVERIFY(image.save(png, "PNG"));
        QVERIFY(notella::readSignatureJpeg(png).isNull());
        QVERIFY(notella::readSignatureJpeg(dir.filePath(QStringLiteral("fehlt.jpg"))).isNull());
    }

    void unwritableTargetFails()
    {
        QTemporaryDir dir;
        const QString small = writeJpeg(dir.filePath(QStringLiteral("klein.jpg")), QSize(40, 20));
        // A file where the folder should be: the folder cannot be made.
        QFile blocker(dir.filePath(QStringLiteral("unterschriften")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        // The source is a readable JPEG within the limits, so only the target can make this fail.
        QVERIFY(!notella::storeSignature(small, notella::readSignatureJpeg(small),
                                         notella::signatureFile(dir.path() + u'/', 1), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
