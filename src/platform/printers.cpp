#include "printers.h"

namespace notella {
namespace {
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
    platformInstance = instance ? instance : &none;
}

} // namespace notella
