/*
 * Keeps a single QPrinter in a function-local static, so the set-up dialog changes the same object
 * programPrinter() returns everywhere.
 */
#include "programprinter.h"

#include "printerchoice.h"
#include "printers.h"

#include <QApplication>
#include <QPrinter>

namespace notella
{

QPrinter &programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool runPrinterSetup()
{
    PrinterChoiceDialog dialog(programPrinter(), printers().queues(), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace notella
