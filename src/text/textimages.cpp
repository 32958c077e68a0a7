/*
 * Keeps pictures in a document both decoded, for display, and as their original bytes under a
 * second address, so they can be written out again without loss. add() stores the pair; encoded()
 * prefers the original bytes and encodes the picture as PNG only when it finds none it recognises.
 */
#include "textimages.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QUrl>

namespace TextImages
{

QUrl encodedUrl(const QString &name)
{
    return QUrl(QStringLiteral("notella-encoded:") + name);
}

// Judges by the leading bytes alone; a file name or declared type plays no part.
Kind sniff(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return Kind::Png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return Kind::Jpeg;
    return Kind::None;
}

QString add(QTextDocument *doc, const QByteArray &encoded, QSize *size)
{
    const Kind kind = sniff(encoded);
    if (kind == Kind::None)
        return {};
    // The name comes from the content, 24 hex digits of its SHA-1, so adding the same bytes again
    // finds the first copy.
    const QString name =
        QStringLiteral("notella-image:") +
        QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha1).toHex().left(24)) +
        (kind == Kind::Png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    const QUrl url(name);
    const QVariant existing = doc->resource(QTextDocument::ImageResource, url);
    if (existing.userType() == QMetaType::QImage) {
        if (size)
            *size = existing.value<QImage>().size();
        return name;
    }
    QImage image;
    // Decoding comes before storing, so data that fails here leaves the document unchanged and
    // returns an empty name.
    if (!image.loadFromData(encoded, kind == Kind::Png ? "PNG" : "JPEG") || image.isNull())
        return {};
    if (size)
        *size = image.size();
    doc->addResource(QTextDocument::ImageResource, url, image);
    doc->addResource(EncodedResource, encodedUrl(name), encoded);
    return name;
}

Encoded encoded(const QTextDocument &doc, const QString &name)
{
    const QUrl url(name);
    Encoded out;
    const QVariant original = doc.resource(EncodedResource, encodedUrl(name));
    if (original.userType() == QMetaType::QByteArray) {
        out.bytes = original.toByteArray();
        out.kind = sniff(out.bytes);
        if (out.kind != Kind::None) {
            const QVariant shown = doc.resource(QTextDocument::ImageResource, url);
            if (shown.userType() == QMetaType::QImage) {
                out.pixels = shown.value<QImage>().size();
            } else {
                QBuffer buffer(&out.bytes);
                // Without a decoded image, the size is read from the encoded data.
                out.pixels = QImageReader(&buffer).size();
            }
            return out;
        }
    }
    const QVariant res = doc.resource(QTextDocument::ImageResource, url);
    QImage image;
    if (res.userType() == QMetaType::QImage) {
        image = res.value<QImage>();
    } else if (res.userType() == QMetaType::QPixmap) {
        image = res.value<QPixmap>().toImage();
    } else if (res.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = res.toByteArray();
        // Encoded bytes handed to the document directly are kept as they are.
        if (sniff(bytes) != Kind::None && image.loadFromData(bytes)) {
            out.bytes = bytes;
            out.kind = sniff(bytes);
            out.pixels = image.size();
            return out;
        }
        // Other formats that Qt can read are decoded here and leave as PNG.
        image.loadFromData(bytes);
    }
    // The empty result makes the RTF writer skip the picture.
    if (image.isNull())
        return {};
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    out.kind = Kind::Png;
    out.pixels = image.size();
    return out;
}

} // namespace TextImages
