/*
 * Converts RTF bytes to the stored text and back by exchanging three characters, and produces the
 * stored text of a document by way of the RTF writer.
 */
#include "storedform.h"

#include "cp1252.h"
#include "rtfwriter.h"

QByteArray MessageToRtf(const QTextDocument &doc)
{
    return RtfWriter::write(doc);
}

namespace StoredForm
{

QString fromRtf(const QByteArray &rtf)
{
    QByteArray ascii;
    ascii.reserve(rtf.size());
    static const char hex[] = "0123456789abcdef";
    for (char c : rtf) {
        const uchar b = uchar(c);
        if (b < 0x80) {
            ascii += c;
        } else {
            // Byte 0xE4 becomes \'e4. This has to precede the replacements below, because the
            // escape itself contains a backslash and an apostrophe that must be exchanged too.
            ascii += "\\'";
            ascii += hex[b >> 4];
            ascii += hex[b & 15];
        }
    }
    QString text = Cp1252::decode(ascii);
    text.replace(u'\'', QChar(0x20AC));
    text.replace(u'\\', QChar(0x00C4));
    text.replace(u'"', QChar(0x00DC));
    return text;
}

QByteArray toRtf(const QString &stored)
{
    QString text = stored;
    text.replace(QChar(0x20AC), u'\'');
    text.replace(QChar(0x00C4), u'\\');
    text.replace(QChar(0x00DC), u'"');
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = Cp1252::fromUnicode(ch.unicode());
        if (b >= 0) {
            out += char(b);
        } else {
            const int u = ch.unicode();
            out += "\\u" + QByteArray::number(u > 32767 ? u - 65536 : u) + '?';
        }
    }
    return out;
}

QString fromDocument(const QTextDocument &doc)
{
    return fromRtf(MessageToRtf(doc));
}

} // namespace StoredForm
