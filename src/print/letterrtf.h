#pragma once
// The letter body as RTF, the way a word processor should show it: the
// styles' fonts and emphasis, paragraph alignment, tables with their column
// widths, pictures. The footer and the fold mark are not part of it. Rules
// are written as an empty paragraph with a bottom border. The RTF reader
// reads the output back.

#include "letterdocument.h"

#include <QByteArray>
#include <QString>

namespace notella
{

QByteArray letterBodyToRtf(const LetterDocument &doc);

// Writes letterBodyToRtf(doc) to path, replacing the file. False with a
// German message in *error when the file cannot be written.
bool saveLetterBodyRtf(const LetterDocument &doc, const QString &path, QString *error = nullptr);

} // namespace notella
