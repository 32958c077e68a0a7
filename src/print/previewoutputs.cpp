#include "previewoutputs.h"

#include "printers.h"

#include <algorithm>

namespace notella
{

namespace
{
// Characters no file name may hold on one of the two platforms; the naming
// rules above leave them in, so they become "_" like the slash does.
QString withoutPathCharacters(QString name)
{
    for (const QChar c : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(c, u'_');
    return name;
}
} // namespace

QString wordExportBaseName(const QString &e0, const QString &e1, const QDate &datum)
{
    // The date's points become "_"; points in the names are removed below.
    QString name =
        QStringLiteral("Schreiben_") + e0 + u'_' + e1 + u'_' + datum.toString(QStringLiteral("dd_MM_yyyy"));
    name.replace(u'/', u'_');
    name.remove(u' ');
    name.remove(u'.');
    return withoutPathCharacters(name);
}

QString pdfExportFileName(const QString &e0, const QString &e1, const QDate &datum)
{
    QString name =
        QStringLiteral("Schreiben_") + e0 + u'_' + e1 + u'_' + datum.toString(QStringLiteral("dd.MM.yyyy"));
    name.replace(u' ', u'_');
    name.remove(u'.');
    return withoutPathCharacters(name) + QStringLiteral(".pdf");
}

PageSpan printedPages(int pageCount, bool pageNumbersChosen, int fromPage, int toPage)
{
    if (pageCount <= 1 || !pageNumbersChosen || fromPage < 1)
        return {};
    const int last = toPage < 1 ? pageCount : std::min(toPage, pageCount);
    const int first = std::min(fromPage, last);
    return {first, last};
}

QString findFaxPrinter(const QList<PrinterEntry> &printers)
{
    for (const PrinterEntry &p : printers) {
        QString name = p.name;
        name.replace(u'_', u' ');
        if (name.contains(FaxPrinterName) || p.description.contains(FaxPrinterName))
            return p.name;
    }
    return QString();
}

QList<PrinterEntry> installedPrinters()
{
    QList<PrinterEntry> out;
    for (const PrinterQueue &queue : printers().queues())
        out.append({queue.name, queue.description});
    return out;
}

} // namespace notella
