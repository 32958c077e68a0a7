#pragma once
// Decoding \'xx bytes and 8-bit text in the code page an RTF file names.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <memory>

class RtfCodePages
{
public:
    // Decodes `bytes` in Windows code page `codePage`. Code pages Qt cannot
    // decode are read as Windows-1252 and `*known` is set to false.
    QString decode(int codePage, QByteArrayView bytes, bool *known = nullptr);
    // The code page of an RTF \fcharset value; 0 when it means "the document's".
    static int codePageOfCharset(int charset);

private:
    QStringDecoder *decoder(int codePage);
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};
