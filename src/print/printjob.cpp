/*
 * Turns a laid-out document into a print job. printWithDialog() presets the page range from the
 * renderer's current layout, shows the shared dialog, lays the document out again on the paper
 * from printerPaperMm() and prints the resulting span. The new layout has to follow the dialog,
 * since the user may change printer or paper there.
 */
#include "printjob.h"

#include "dialogs.h"
#include "letterrenderer.h"
#include "previewoutputs.h"

#include <QPrinter>

namespace notella
{

// Dots and blanks inside e0 and e1 go as well: "Dr. May" and "A7" on 3 March 2024 give
// "Schreiben_DrMay_A7_03032024".
QString printJobTitle(const QString &e0, const QString &e1, const QDate &today)
{
    QString title =
        QStringLiteral("Schreiben_") + e0 + u'_' + e1 + u'_' + today.toString(QStringLiteral("dd.MM.yyyy"));
    title.remove(u'.');
    title.remove(u' ');
    return title;
}

QSizeF printerPaperMm(const QPrinter &printer)
{
    const QSizeF size = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return size.isEmpty() ? kA4Mm : size;
}

PrintOutcome printWithDialog(QPrinter &printer, LetterRenderer &renderer, const LetterDocument &doc,
                             const QString &jobTitle, QString *error, FoldMark foldMark)
{
    // The dialog offers the document's pages, starting where it last started.
    const int pages = std::max(1, renderer.pageCount());
    // A start page left from an earlier job is kept only if this document has it: 3 stays with
    // five pages but becomes 1 with two, as does an unset 0.
    const int from = printer.fromPage() >= 1 && printer.fromPage() <= pages ? printer.fromPage() : 1;
    printer.setFromTo(from, pages);
    PrintDialogRequest request;
    request.minPage = 1;
    request.maxPage = 1000;
    request.allowPageRange = true;
    request.allowSelection = true;
    if (!dialogs().printDialog(&printer, request))
        return PrintOutcome::Cancelled;

    printer.setDocName(jobTitle);
    printer.setCollateCopies(false);
    // This changes the caller's renderer, and the page count may differ from the one preset above,
    // so it is read again for the span. After a cancelled dialog the renderer is untouched.
    renderer.setDocument(doc, printerPaperMm(printer));
    // A selection has no meaning for a letter laid out in pages: it prints the whole letter.
    const PageSpan span = printedPages(renderer.pageCount(), printer.printRange() == QPrinter::PageRange,
                                       printer.fromPage(), printer.toPage());
    QString message;
    if (!renderer.print(printer, span.from, span.to, &message, foldMark == FoldMark::Print)) {
        if (error)
            *error = message;
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
}

} // namespace notella
