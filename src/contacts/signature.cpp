#include "signature.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace notella
{

namespace
{

// p / q for positive q, rounded to the nearest whole number, a half to the even one.
qint64 roundHalfEven(qint64 p, qint64 q)
{
    const qint64 n = p / q;
    const qint64 twice = 2 * (p % q);
    if (twice > q || (twice == q && n % 2 != 0))
        return n + 1;
    return n;
}

} // namespace

QString signatureFile(const QString &programFolder, qint64 senderId)
{
    return programFolder + QStringLiteral("unterschriften/unterschrift") + QString::number(senderId) +
           QStringLiteral(".jpg");
}

bool signatureTooLarge(const QSize &source, const QSize &limit)
{
    return source.height() > limit.height() || source.width() > limit.width();
}

QSize fitSignatureSize(const QSize &source, const QSize &limit)
{
    const qint64 w = source.width();
    const qint64 h = source.height();
    if (w <= 0 || h <= 0)
        return source;
    const qint64 wMax = std::min<qint64>(limit.width(), w);
    const qint64 hMax = std::min<qint64>(limit.height(), h);
    // rW = w / wMax and rH = h / hMax; rW > rH compared without division.
    // A very thin picture keeps one pixel: an image without width cannot be stored.
    if (w * hMax > h * wMax)
        return QSize(int(wMax), int(std::max<qint64>(1, roundHalfEven(h * wMax, w)))); // w / rW = wMax
    return QSize(int(std::max<qint64>(1, roundHalfEven(w * hMax, h))), int(hMax));     // h / rH = hMax
}

QImage readSignatureJpeg(const QString &file)
{
    QImageReader reader(file, "jpeg");
    // Only JPEG is accepted, whatever the file's name or content claims.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

bool storeSignature(const QString &chosenFile, const QImage &image, const QString &target, QString *error)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.")
                     .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    if (signatureTooLarge(image.size())) {
        const QImage fitted =
            image.scaled(fitSignatureSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(100);
        if (!writer.write(fitted)) {
            *error = writer.errorString();
            out.cancelWriting();
            return false;
        }
    } else {
        QFile in(chosenFile);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (out.write(in.readAll()) < 0 || in.error() != QFile::NoError) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace notella
