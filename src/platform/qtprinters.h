#pragma once
// Printers on Qt PrintSupport (CUPS on Linux).

#include "printers.h"

namespace notella
{

class QtPrinters : public Printers
{
public:
    QString defaultPrinterName() override;
    bool startPrinterSetupTool() override;
    QList<PrinterQueue> queues() override;
    std::optional<QSizeF> defaultPaperSize(const QString &queue) override;
};

} // namespace notella
