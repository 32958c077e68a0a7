/*
 * Turns the bytes of a recipient file into text, lines and records of eight fields. The importer
 * first rejects binary data, then decodes and splits the text, and finally checks and splits each
 * line. No function here keeps state between calls.
 */
#include "csvimport.h"

#include <QStringDecoder>

namespace notella
{

namespace
{

// Windows-1252 at 0x80..0x9F; the five undefined bytes keep their C1 control.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString decodeCp1252(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (char c : bytes) {
        // Without the cast a signed char would be negative from 0x80 on. Byte 0x80 reads kHigh[0],
        // the euro sign; 0xE4 lies outside the table and keeps its value.
        const auto b = uchar(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QString decodeUtf8OrCp1252(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

CsvFields splitCsvLine(QStringView line)
{
    CsvFields fields;
    qsizetype start = 0;
    for (QString &field : fields) {
        // After the last field start is one past the line's length. A start equal to the length is
        // still valid: it is the empty field behind a final ";".
        if (start > line.size())
            break;
        qsizetype end = line.indexOf(u';', start);
        if (end < 0)
            end = line.size(); // the ";" appended to every line
        field = line.sliced(start, end - start).toString();
        start = end + 1;
    }
    return fields;
}

bool csvLineHasExtraFields(QStringView line)
{
    // Fields after the eighth are dropped; only those that hold something are a loss
    // (spreadsheets often pad lines with further separators).
    qsizetype seps = 0;
    qsizetype pos = -1;
    while ((pos = line.indexOf(u';', pos + 1)) >= 0) {
        if (++seps == 8) {
            // "1;2;3;4;5;6;7;8;;" gives false, while an "x" at its end gives true.
            for (QChar c : line.sliced(pos + 1))
                if (c != u';' && !c.isSpace())
                    return true;
            return false;
        }
    }
    return false;
}

QStringList csvLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // Removes one empty entry only, so further blank lines at the end stay in the list. Empty text
    // yields no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

// Has to look at the raw bytes. UTF-16 text with ordinary Latin letters is caught as well, since
// half of each such letter is a zero byte.
bool looksBinary(QByteArrayView bytes)
{
    return bytes.contains('\0');
}

} // namespace notella
