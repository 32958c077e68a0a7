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

// The program's own executable with the arguments it was started with: a
// program started with "-IP" or "-netzwerk" comes back on the same database.
ProgramStart restartCommand();

// Starts the command detached and ends this instance at once, without the
// main window's closing steps: the connections are closed already, and the
// letter must not be saved into a database that was just replaced.
[[noreturn]] void restartProgram(const ProgramStart &start = restartCommand());

} // namespace notella
