#pragma once
// The letter as a PDF exactly as it prints: the same renderer and pages as
// the printer gets (letterhead, logo, footer, signature picture), fonts
// embedded, as PDF/A-1b (the archival form Qt's writer produces), with the
// document information and its XMP copy filled in from the letter.

#include "letterdocument.h"

#include <QDate>
#include <QString>

namespace notella
{

struct LetterPdfInfo {
    QString title;    // the subject line
    QString author;   // sender's name and company
    QString subject;  // "Schreiben an …"
    QString keywords; // the folder
    QString creator = QStringLiteral("Notella");
    QDate created; // the letter's date; today when null
};

// What a letter's PDF says about itself.
LetterPdfInfo letterPdfInfo(const LetterLayoutInput &in, const QString &folder = {});

// Writes the laid-out letter to `path`: first beside it, renamed into place
// only when complete, so a failure (no room, no right to write) leaves no
// half-written file and an existing file untouched. The fold mark is left
// out unless asked for. False with a German message in *error.
bool writeLetterPdf(const LetterDocument &doc, const LetterPdfInfo &info, const QString &path, bool foldMark,
                    QString *error);

} // namespace notella
