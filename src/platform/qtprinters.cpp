/*
 * Answers questions about printers through QPrinterInfo and opens the platform's printer
 * administration. The queries are made afresh on each call; nothing is kept here. Setup starts one
 * fixed command on Windows, and elsewhere tries desktop tools in turn before it falls back to a
 * web page.
 */
#include "qtprinters.h"

#include <QDesktopServices>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace notella
{

QString QtPrinters::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

QList<PrinterQueue> QtPrinters::queues()
{
    QList<PrinterQueue> out;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        PrinterQueue q;
        q.name = info.printerName();
        q.description = info.description();
        q.isDefault = info.isDefault();
        // Qt's Active and Aborted become Printing and Stopped; a value not listed would leave the
        // Idle that PrinterQueue starts with.
        switch (info.state()) {
        case QPrinter::Idle:
            q.state = PrinterQueue::State::Idle;
            break;
        case QPrinter::Active:
            q.state = PrinterQueue::State::Printing;
            break;
        case QPrinter::Aborted:
            q.state = PrinterQueue::State::Stopped;
            break;
        case QPrinter::Error:
            q.state = PrinterQueue::State::Error;
            break;
        }
        out.append(q);
    }
    return out;
}

std::optional<QSizeF> QtPrinters::defaultPaperSize(const QString &queue)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    // QPrinterInfo comes back null for a name it does not know.
    if (info.isNull())
        return std::nullopt;
    return info.defaultPageSize().size(QPageSize::Millimeter);
}

bool QtPrinters::startPrinterSetupTool()
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(
        QStringLiteral("rundll32"),
        {QStringLiteral("shell32.dll,SHHelpShortcuts_RunDLL"), QStringLiteral("AddPrinter")});
#else
    // The desktop's printer settings where installed, else the print server's own administration page.
    for (const QString &tool :
         {QStringLiteral("system-config-printer"), QStringLiteral("gnome-control-center")}) {
        // The first tool that is installed and also starts wins; one that fails to launch gives
        // way to the next.
        const QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty())
            continue;
        const QStringList args =
            tool == u"gnome-control-center" ? QStringList{QStringLiteral("printers")} : QStringList{};
        if (QProcess::startDetached(path, args))
            return true;
    }
    // True here means that the address was handed over, not that the page could be loaded.
    return QDesktopServices::openUrl(QUrl(QStringLiteral("http://localhost:631/admin")));
#endif
}

} // namespace notella
