/*
 * Replaces the logo picture in the program folder with one the user picks. changeLogo leads the
 * dialogue: it decodes the chosen file first, then copies its bytes if the picture is small enough
 * or has FitLogoImage scale and re-encode it. Both ways write through QSaveFile, so the old logo
 * stays until the new one is complete. Error texts travel up through a string pointer, and
 * changeLogo shows them.
 */
#include "logo.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace notella
{

namespace
{

// Reads a file as JPEG whatever its name says: the business designs read logo.jpg as JPEG.
bool readJpeg(const QString &path, QImage *image, QString *error)
{
    QImageReader reader(path, "jpeg");
    // Without this Qt could fall back on the file's content and accept, say, a PNG renamed to
    // .jpg.
    reader.setAutoDetectImageFormat(false);
    reader.setQuality(100);
    if (reader.read(image))
        return true;
    if (error)
        *error = QStringLiteral("Die Datei \"%1\" kann nicht als JPEG-Grafik gelesen werden: %2")
                     .arg(path, reader.errorString());
    return false;
}

QString writeError(const QString &target, const QString &reason)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(target, reason);
}

bool writeJpeg(const QImage &image, const QString &target, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in the target's place at commit; leaving
    // without a commit discards it.
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(100);
        if (!writer.write(image)) {
            // The encoder failed, so its own message is reported; the failures further down are
            // those of the file.
            file.cancelWriting();
            if (error)
                *error = writeError(target, writer.errorString());
            return false;
        }
        if (file.commit())
            return true;
    }
    if (error)
        *error = writeError(target, file.errorString());
    return false;
}

// error must point to a string here. The source is read completely before the target is opened, so
// picking the current logo itself also works.
bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(source, in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    *error = writeError(target, out.errorString());
    return false;
}

} // namespace

QSize fittedLogoSize(const QSize &picture, int maxWidth, int maxHeight)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return {};
    // Capping the limits at the picture's own size keeps both ratios at 1 or above, so a small
    // picture is never enlarged.
    const int W = std::min(maxWidth, w);
    const int H = std::min(maxHeight, h);
    const double rw = double(w) / W;
    const double rh = double(h) / H;
    // The larger ratio decides, so both sides fit. For 600 × 200 in 300 × 115 the ratios are 2 and
    // about 1.74; dividing by 2 gives 300 × 100.
    const double r = rw > rh ? rw : rh;
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const auto side = [r](int v) { return std::max(1, int(std::nearbyint(v / r))); };
    return {side(w), side(h)};
}

bool FitLogoImage(const QString &source, const QString &target, int maxWidth, int maxHeight, QString *error)
{
    QImage picture;
    if (!readJpeg(source, &picture, error))
        return false;
    const QSize size = fittedLogoSize(picture.size(), maxWidth, maxHeight);
    if (size.isEmpty()) {
        if (error)
            *error = QStringLiteral("Die Grafik \"%1\" hat keine gültige Größe.").arg(source);
        return false;
    }
    // The size already carries the aspect ratio; letting Qt keep it again could change the rounded
    // sides by a pixel.
    const QImage fitted = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    return writeJpeg(fitted, target, error);
}

bool changeLogo(const QString &programFolder)
{
    Dialogs &d = dialogs();
    d.showMessage(LogoHintText);
    FileDialogRequest request;
    request.title = QStringLiteral("Logo auswählen");
    request.filter = LogoDialogFilter;
    request.confirmOverwrite = false;
    const QString source = d.openFileName(request);
    if (source.isEmpty())
        return false;

    // The name is appended directly, so programFolder must end with a separator.
    const QString target = programFolder + LogoFileName;
    QString error;
    QImage picture;
    // Decoding gives the dimensions and also turns away files that are no JPEG before anything is
    // written.
    if (readJpeg(source, &picture, &error)) {
        if (picture.width() <= LogoMaxWidth && picture.height() <= LogoMaxHeight) {
            // Copying the bytes avoids the loss of a second JPEG compression.
            if (copyFile(source, target, &error)) {
                d.showMessage(LogoIntegratedText);
                return true;
            }
        } else {
            d.showMessage(LogoTooLargeText);
            if (FitLogoImage(source, target, LogoMaxWidth, LogoMaxHeight, &error))
                return true;
        }
    }
    // Reached by every failed step, with error holding the text of the one that failed. A
    // cancelled dialog has returned earlier and shows no error.
    d.error(QCoreApplication::applicationName(), error);
    return false;
}

} // namespace notella
