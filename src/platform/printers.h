#pragma once
// The platform's printers as the program asks about them at start.

#include <QString>

namespace notella {

class Printers
{
public:
    virtual ~Printers() = default;
    // The user's default printer; empty when there is none.
    virtual QString defaultPrinterName() = 0;
    // Starts the platform's tool for installing a printer; false when none could be started.
    virtual bool startPrinterSetupTool() = 0;
};

Printers &printers();
// Installs an instance (not owned); nullptr restores the platform's own.
void setPrinters(Printers *instance);
// The platform's own instance is made by the widgets library; until then there is no printer.
void setPlatformPrinters(Printers *instance);

} // namespace notella
