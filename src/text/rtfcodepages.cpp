/*
 * Decodes bytes in a code page given by number and maps RTF character set numbers to such pages.
 * decode() handles 1252 and 0 through Cp1252 and takes other pages from a cache that decoder()
 * fills on demand.
 */
#include "rtfcodepages.h"

#include "cp1252.h"

#include <QByteArrayList>

QString RtfCodePages::decode(int codePage, QByteArrayView bytes, bool *known)
{
    if (known)
        *known = true;
    if (codePage == 1252 || codePage == 0)
        return Cp1252::decode(bytes);
    QStringDecoder *d = decoder(codePage);
    if (!d) {
        if (known)
            *known = false;
        return Cp1252::decode(bytes);
    }
    // The decoders keep no state between calls, so a double-byte character must not be split over
    // two of them.
    return d->decode(bytes);
}

// The returned pointer stays owned by m_decoders; null means that Qt accepted none of the names.
QStringDecoder *RtfCodePages::decoder(int codePage)
{
    auto it = m_decoders.find(codePage);
    if (it != m_decoders.end())
        return it->second.get();
    std::unique_ptr<QStringDecoder> found;
    const QByteArray n = QByteArray::number(codePage);
    QByteArrayList names;
    switch (codePage) {
    case 932:
        names = {"Shift_JIS"};
        break;
    case 936:
        names = {"GBK"};
        break;
    case 949:
        names = {"windows-949", "EUC-KR"};
        break;
    case 950:
        names = {"Big5"};
        break;
    case 10000:
        names = {"macintosh"};
        break;
    case 65001:
        names = {"UTF-8"};
        break;
    default:
        break;
    }
    // Code pages 437 and 850 are the old DOS ones (\pc, \pca).
    names += {"windows-" + n, "IBM" + n, "cp" + n, "ibm-" + n};
    if (codePage > 0 && codePage < 100000) {
        // The first name Qt accepts wins: 1250 tries windows-1250, IBM1250, cp1250 and ibm-1250 in
        // turn.
        for (const QByteArray &name : names) {
            auto candidate =
                std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
            if (candidate->isValid()) {
                found = std::move(candidate);
                break;
            }
        }
    }
    QStringDecoder *result = found.get();
    // Failures are stored as null too, so an unsupported page goes through the name search once.
    m_decoders.emplace(codePage, std::move(found));
    return result;
}

int RtfCodePages::codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0; // ANSI, default and symbol fonts follow the document's code page
    }
}
