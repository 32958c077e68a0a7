#pragma once
// The stored form of the message (column `nachricht`): the message's RTF in
// Windows-1252 with every apostrophe replaced by "€", then every backslash by
// "Ä", then every double quote by "Ü". Our RTF is 7-bit (everything beyond
// ASCII is an escape), so these three characters never occur in it and the
// replacement reverses exactly.
//
// The column holds Unicode text: each byte of the RTF becomes the character
// Windows-1252 gives it, so the replacement characters are the real "€"
// (U+20AC), "Ä" (U+00C4) and "Ü" (U+00DC), on every database and in the
// archive search, which runs over this form.

#include <QByteArray>
#include <QString>

class QTextDocument;

// The message editor's document as RTF text in the single-byte code page.
QByteArray MessageToRtf(const QTextDocument &doc);

namespace StoredForm
{
// RTF text to the stored form. Bytes beyond ASCII, which our writer never
// produces, are first written as \'xx escapes so that none of them can turn
// into one of the three replaced characters on the way back.
QString fromRtf(const QByteArray &rtf);
// The stored form back to RTF text: "€" to apostrophe, "Ä" to backslash, "Ü" to
// double quote, in this order, then Windows-1252. A character the code page
// lacks (only in a row edited by hand) becomes an RTF \uN escape.
QByteArray toRtf(const QString &stored);
// The stored form of a document: fromRtf(MessageToRtf(doc)).
QString fromDocument(const QTextDocument &doc);
} // namespace StoredForm
