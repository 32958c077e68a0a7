#pragma once
// The program without windows, for scripts and administrators:
//   notella [-netzwerk | -IP] --export-pdf ID --design N [--font NAME --size PT] FILE
//   notella [-netzwerk | -IP] --list [--folder NAME] [--search TEXT]
//   notella --backup FILE
//   notella --help
// It works on the same data as the windows (the data mode argument comes
// first, as at a normal start) and needs no display.

#include <QStringList>

#include <optional>

namespace notella
{

// Exit codes: everything done, the work failed (message on stderr), the
// command line was wrong (usage on stderr).
enum CommandLineExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Whether the arguments (without the program name) ask for a command
// instead of the windows.
bool isCommandLineCall(const QStringList &arguments);

// The German help text of --help.
QString commandLineHelp();

// Runs the command; a QApplication must exist. Output goes to stdout,
// messages to stderr. executableFolder ends with a separator; the program
// folder is decided from it as for the windows (see programfolder.h).
int runCommandLine(const QString &executableFolder, const QStringList &arguments);

} // namespace notella
