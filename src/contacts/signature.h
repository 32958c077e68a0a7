#pragma once
// A sender's signature image: a JPEG beside the program, at most 500 x 80
// pixels, which the fax cover prints. Nothing in the database refers to it.

#include <QImage>
#include <QSize>
#include <QString>

namespace notella
{

// The largest signature that is stored as it is.
inline constexpr QSize SignatureLimit{500, 80};

// programFolder + "unterschriften/unterschrift<id>.jpg".
QString signatureFile(const QString &programFolder, qint64 senderId);

// True when an image of this size must be fitted before it is stored.
bool signatureTooLarge(const QSize &source, const QSize &limit = SignatureLimit);

// The size an image is scaled to so that it fits into limit with its aspect
// ratio kept; each side rounded to the nearest pixel, a half to the even one.
// Computed on whole numbers, so that no floating-point error decides a half.
QSize fitSignatureSize(const QSize &source, const QSize &limit = SignatureLimit);

// Reads a picture as JPEG only; a null image when the file is missing or not a JPEG.
QImage readSignatureJpeg(const QString &file);

// Stores the signature for a sender: the image drawn stretched to its fitted
// size and encoded as JPEG when it is too large, otherwise the chosen file's
// bytes unchanged. The folder is made when missing and an older file is
// replaced only by a complete new one. False with a German reason on failure.
bool storeSignature(const QString &chosenFile, const QImage &image, const QString &target, QString *error);

} // namespace notella
