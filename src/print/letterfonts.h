#pragma once
// The letter fonts on a Linux desktop. The designs name Windows fonts
// (Tahoma, Arial, Courier New, Times New Roman, Calibri); Debian ships faces
// with the same glyph widths under other names, so lines break as the
// designs expect. Tahoma comes with Wine's fonts, outside fontconfig's
// folders, and is made known to the program here.

#include <QString>
#include <QStringList>

namespace notella
{

// Adds the Tahoma faces of Wine's font folder (or the folders given) to the
// program's fonts when the system has no Tahoma of its own. Call once after
// the application object exists. Returns the families added.
QStringList registerLetterFonts(const QStringList &folders = {});

// The face the font system prints for a font name, as the user would know it.
QString printedFontFamily(const QString &name);

// A German note for the preview when `name` prints in another face, naming
// that face (and saying when it has the same widths); empty when the font
// itself is there.
QString fontSubstituteNote(const QString &name);

} // namespace notella
