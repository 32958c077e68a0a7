/*
 * Keeps two pointers, the platform's instance and an override, and printers() prefers the
 * override. Clearing the override therefore reveals whatever setPlatformPrinters() last installed.
 * With neither set, callers reach an object that reports no printer.
 */
#include "printers.h"

namespace notella
{
namespace
{
class NoPrinters : public Printers
{
public:
    QString defaultPrinterName() override { return {}; }
    bool startPrinterSetupTool() override { return false; }
};
NoPrinters none;
Printers *platformInstance = &none;
Printers *current = nullptr;
} // namespace

QString printerStateText(PrinterQueue::State state)
{
    switch (state) {
    case PrinterQueue::State::Idle:
        return QStringLiteral("Bereit");
    case PrinterQueue::State::Printing:
        return QStringLiteral("Druckt");
    case PrinterQueue::State::Stopped:
        return QStringLiteral("Angehalten");
    case PrinterQueue::State::Error:
        return QStringLiteral("Fehler");
    }
    return {};
}

Printers &printers()
{
    return current ? *current : *platformInstance;
}

void setPrinters(Printers *instance)
{
    current = instance;
}

void setPlatformPrinters(Printers *instance)
{
    // Null falls back to the empty implementation, so printers() can dereference this pointer
    // without a check.
    platformInstance = instance ? instance : &none;
}

} // namespace notella
