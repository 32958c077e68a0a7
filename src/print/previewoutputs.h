#pragma once
// The letter preview's outputs without the window: proposed file names, the
// page range that is really printed and the fax driver's printer (the number
// to dial goes over in faxhandover.h).

#include <QDate>
#include <QString>
#include <QStringList>

namespace notella
{

// "Als Worddok. speichern": "Schreiben_" + e0 + "_" + e1 + "_" + date as
// dd_MM_yyyy; then "/" becomes "_", blanks and dots go.
QString wordExportBaseName(const QString &e0, const QString &e1, const QDate &datum);

// "Als PDF speichern": "Schreiben_" + e0 + "_" + e1 + "_" + date as
// dd.MM.yyyy; blanks become "_", dots go, then ".pdf".
QString pdfExportFileName(const QString &e0, const QString &e1, const QDate &datum);

// The pages to print for a confirmed print dialog, 1-based; {0, 0} is the
// whole document. A single page is always printed whole; longer documents
// print the dialog's range when page numbers were chosen.
struct PageSpan {
    int from = 0;
    int to = 0;
    bool operator==(const PageSpan &) const = default;
};
PageSpan printedPages(int pageCount, bool pageNumbersChosen, int fromPage, int toPage);

// The fax driver's printer is the one whose name contains "FRITZfax Drucker".
// CUPS queue names cannot hold blanks, so a queue "FRITZfax_Drucker" (or one
// whose description contains the name) counts as well.
inline const QString FaxPrinterName = QStringLiteral("FRITZfax Drucker");
struct PrinterEntry {
    QString name;        // the queue name used for printing
    QString description; // what the desktop shows
};
// The first matching printer's queue name; empty when there is none.
QString findFaxPrinter(const QList<PrinterEntry> &printers);
// The installed printers as the platform lists them.
QList<PrinterEntry> installedPrinters();

} // namespace notella
