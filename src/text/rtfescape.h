#pragma once
// Writing text into 7-bit RTF, shared by the writer's body and its tables.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace RtfEscape
{
// Appends `text` as RTF text: RTF's special characters escaped, tabs and line
// breaks as control words, Windows-1252 characters beyond ASCII as \'xx and
// everything else as \uN? (UTF-16 units, signed, one '?' fallback each).
void appendText(QByteArray &out, QStringView text);
// Whether appendText writes anything for `text`.
bool hasText(QStringView text);
// `text` without the characters that have no place in a list number's
// prefix or suffix (controls, breaks, Qt's object and frame markers).
QString printable(QStringView text);
// Appends a control word with its number, e.g. "\fs24".
void appendWord(QByteArray &out, const char *word, int value);
} // namespace RtfEscape
