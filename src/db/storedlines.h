#pragma once
// Multi-line fields are stored with CR LF after every line.

#include <QString>

namespace notella
{

// A multi-line box's text as stored: every line followed by CR LF.
QString storedLines(const QString &plainText);
// Stored lines back into a box or a paragraph: CR LF and a last line break do
// not become empty lines.
QString boxLines(const QString &stored);

} // namespace notella
