#pragma once
// Windows-1252, the single-byte code page of the stored message and of RTF's
// \ansicpg1252. Qt 6.4's QStringConverter has no such codec of its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Cp1252
{
// The character of one byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so
// every byte survives a decode and encode.
char16_t toUnicode(uchar byte);
// The byte of one UTF-16 unit, or -1 when the code page has no such character.
int fromUnicode(char16_t unit);
QString decode(QByteArrayView bytes);
// Characters the code page lacks become `replacement`.
QByteArray encode(QStringView text, char replacement = '?');
} // namespace Cp1252
