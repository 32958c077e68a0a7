#pragma once
// Printing a laid-out document through the program's shared print dialog:
// the letter preview and the envelope window print the same way.

#include <QDate>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace notella
{

class LetterRenderer;
struct LetterDocument;

// "Schreiben_" + e0 + "_" + e1 + "_" + the date as dd.mm.yyyy, without any
// dot or blank.
QString printJobTitle(const QString &e0, const QString &e1, const QDate &today);

// The printer's paper in millimetres (A4 when it reports none).
QSizeF printerPaperMm(const QPrinter &printer);

enum class PrintOutcome { Cancelled, Printed, Failed };

// Shows the shared print dialog (pages 1 to 1000, the range preset to the
// document's pages), then lays the document out again for the printer
// chosen and prints it: a single page whole, more pages in the range asked
// for, the dialog's copies uncollated, under the job title.
// Letters carry the fold mark, envelopes none.
// On failure *error holds a German message.
enum class FoldMark { Print, Omit };
PrintOutcome printWithDialog(QPrinter &printer, LetterRenderer &renderer, const LetterDocument &doc,
                             const QString &jobTitle, QString *error, FoldMark foldMark = FoldMark::Print);

} // namespace notella
