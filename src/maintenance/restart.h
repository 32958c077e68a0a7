#pragma once
// Starting the program anew after a backup or a restore.

#include <QString>
#include <QStringList>

namespace notella
{

struct ProgramStart {
    QString program;
    QStringList arguments;
};

// The program's own executable without any arguments: a program started with
// "-IP" or "-netzwerk" comes back in local mode, as a fresh start would.
ProgramStart restartCommand();

// Starts restartCommand() detached and ends this instance at once, without the
// main window's closing steps: the connections are closed already, and the
// letter must not be saved into a database that was just replaced.
[[noreturn]] void restartProgram();

} // namespace notella
