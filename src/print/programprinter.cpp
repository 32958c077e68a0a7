#include "programprinter.h"

#include "dialogs.h"

#include <QPrinter>

namespace notella {

QPrinter &programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool runPrinterSetup()
{
    return dialogs().printerSetupDialog(&programPrinter());
}

} // namespace notella
