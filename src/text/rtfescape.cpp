/*
 * Writes UTF-16 text as 7-bit RTF one code unit at a time, and offers two companion filters.
 * hasText accepts just the characters for which appendText writes something, so a change to what
 * one of them drops has to be made in the other too.
 */
#include "rtfescape.h"

#include "cp1252.h"

namespace RtfEscape
{

namespace
{
const char kHex[] = "0123456789abcdef";
}

void appendText(QByteArray &out, QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x20 && u < 0x7F) {
            if (u == u'\\' || u == u'{' || u == u'}')
                out += '\\';
            out += char(u);
            continue;
        }
        switch (u) {
        case u'\t':
            // The trailing space ends the control word and is not text; without it a following
            // letter would be read as part of the word.
            out += "\\tab ";
            continue;
        case 0x2028: // line break inside a paragraph (Shift+Enter)
        case u'\n':
            out += "\\line ";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        case 0xFFFC: // object replacement without an image format, frame markers
        case 0xFDD0:
        case 0xFDD1:
        case 0x2029:
            continue;
        default:
            break;
        }
        if (u < 0x20 || u == 0x7F)
            continue;
        // A result below 0x80 means there is no single byte to write. For 0xE4, b >> 4 is 14 and b
        // & 15 is 4, which gives \'e4.
        const int b = Cp1252::fromUnicode(u);
        if (b >= 0x80) {
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            // The number is a signed 16-bit value: U+FF01 is 65281 and becomes -255. A character
            // outside the BMP goes out as two such words, one for each surrogate.
            appendWord(out, "\\u", u > 32767 ? int(u) - 65536 : int(u));
            out += '?';
        }
    }
}

bool hasText(QStringView text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u >= 0x20 && u != 0x7F && u != 0xFFFC && u != 0xFDD0 && u != 0xFDD1 && u != 0x2029) ||
            u == u'\t' || u == u'\n')
            return true;
    }
    return false;
}

QString printable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == 0x7F || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1 || u == 0x2028 || u == 0x2029)
            continue;
        out += ch;
    }
    return out;
}

void appendWord(QByteArray &out, const char *word, int value)
{
    out += word;
    out += QByteArray::number(value);
}

} // namespace RtfEscape
