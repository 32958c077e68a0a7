#pragma once
// Reads RTF into a QTextDocument: the program's own output and the RTF that
// common word processors (LibreOffice, Word, WordPad) write.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace RtfReader
{
// Replaces the content of `doc` (and its undo history) with `rtf`.
// Returns false when the input is not RTF at all; the document then holds the
// input as plain text (UTF-8 when valid, else Windows-1252). Damaged RTF still
// returns true and loads what can be recovered; `warning` then says, in German,
// what was repaired or left out (empty when nothing was).
bool read(const QByteArray &rtf, QTextDocument *doc, QString *warning = nullptr);
} // namespace RtfReader
