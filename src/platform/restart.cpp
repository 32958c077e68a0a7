/*
 * Rebuilds the program's own command line, launches it detached and leaves the process whether or
 * not that worked, after an error dialog if it failed.
 */
#include "restart.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace notella
{

ProgramStart restartCommand()
{
    return {QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1)};
}

void restartProgram(const ProgramStart &start)
{
    if (!QProcess::startDetached(start.program, start.arguments))
        dialogs().error(
            QCoreApplication::applicationName(),
            QStringLiteral("Quillo Notella konnte nicht neu gestartet werden.\nBitte starten Sie das "
                           "Programm von Hand neu."));
    // _Exit() need not flush stdio, so buffered output could be lost without this.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace notella
