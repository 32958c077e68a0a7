/*
 * Converts between Windows-1252 bytes and UTF-16: one 32-entry table serves 0x80 to 0x9F in both
 * directions, and the other byte values stand for themselves.
 */
#include "cp1252.h"

#include <array>

namespace Cp1252
{

namespace
{

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t toUnicode(uchar byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int fromUnicode(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    // Searches the table backwards from value to index: U+20AC at index 0 gives 0x80, U+0178 at
    // index 31 gives 0x9F.
    for (int i = 0; i < int(kHigh.size()); ++i) {
        if (kHigh[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = toUnicode(uchar(bytes[i]));
    return out;
}

QByteArray encode(QStringView text, char replacement)
{
    // One byte per UTF-16 unit is the upper bound; surrogate pairs need fewer, so the tail is cut
    // at the end.
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A surrogate pair is one character and gets one replacement.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        // After a skipped pair u is still the high surrogate, which has no byte.
        const int b = fromUnicode(u);
        out[n++] = b < 0 ? replacement : char(b);
    }
    out.truncate(n);
    return out;
}

} // namespace Cp1252
