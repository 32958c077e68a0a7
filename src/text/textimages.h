#pragma once
// Pictures in the message document. A picture is an image resource of the
// document holding the decoded QImage (painting must not decode it again), plus
// a second resource under a derived name (encodedUrl) with its original PNG or
// JPEG bytes, so that saving writes the picture exactly as it came in.
// QTextDocument keys resources by name alone, whatever their type, hence the
// second name.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace TextImages
{

constexpr int EncodedResource = QTextDocument::UserResource + 0x4E54;

// Where the original bytes of the picture named `name` are kept.
QUrl encodedUrl(const QString &name);

enum class Kind { None, Png, Jpeg };

// The kind of encoded picture bytes, by their signature.
Kind sniff(const QByteArray &bytes);

// Adds a PNG or JPEG picture to `doc` and returns the name to put into a
// QTextImageFormat; an empty name when the bytes are no picture Qt can decode.
// Equal bytes get the same name. `size`, when given, receives the pixel size.
QString add(QTextDocument *doc, const QByteArray &encoded, QSize *size = nullptr);

struct Encoded {
    QByteArray bytes; // PNG or JPEG; empty when the document has no such picture
    Kind kind = Kind::None;
    QSize pixels;
};

// The picture behind an image name as PNG or JPEG bytes: the original bytes
// where the document holds them, else the resource's image encoded as PNG.
Encoded encoded(const QTextDocument &doc, const QString &name);

} // namespace TextImages
