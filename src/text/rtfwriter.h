#pragma once
// Writes a QTextDocument as RTF. The output is 7-bit text: characters beyond
// ASCII are escapes (\'xx where Windows-1252 has the character, \uN? otherwise)
// and pictures are hexadecimal, so the stored form of the message can replace
// apostrophes, backslashes and double quotes without touching any text.

#include <QByteArray>

class QTextDocument;

namespace RtfWriter
{
QByteArray write(const QTextDocument &doc);
} // namespace RtfWriter
