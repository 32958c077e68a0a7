// notella-passwd PROGRAMMORDNER
// Sets the maintenance password of the installation in PROGRAMMORDNER: reads
// the new password from standard input (at a terminal without echo, asked
// twice) and writes only its salted hash to config.ini, key WartungKennwort
// of section Einstellungen. Every other line of config.ini stays as it is.

#include "config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace
{

// One line of standard input without its line end; false at the end of input.
bool readLine(const char *prompt, std::string *line)
{
#ifdef Q_OS_UNIX
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool ok = bool(std::getline(std::cin, *line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
#else
    const bool ok = bool(std::getline(std::cin, *line));
#endif
    if (ok && !line->empty() && line->back() == '\r')
        line->pop_back();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "Aufruf: notella-passwd PROGRAMMORDNER < neues-kennwort\n");
        return 2;
    }
    const QFileInfo folder(args[0]);
    if (!folder.isDir()) {
        std::fprintf(stderr, "Der Ordner %s ist nicht vorhanden.\n", qPrintable(args[0]));
        return 1;
    }

    std::string first;
    if (!readLine("Neues Wartungskennwort: ", &first) || first.empty()) {
        std::fprintf(stderr, "Kein Kennwort angegeben; nichts geändert.\n");
        return 1;
    }
#ifdef Q_OS_UNIX
    if (isatty(STDIN_FILENO)) {
        std::string second;
        if (!readLine("Wartungskennwort wiederholen: ", &second) || second != first) {
            std::fprintf(stderr, "Die Eingaben stimmen nicht überein; nichts geändert.\n");
            return 1;
        }
    }
#endif

    notella::Config config(QDir(folder.absoluteFilePath()).path() + u'/');
    if (!config.setMaintenancePassword(QString::fromStdString(first))) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", qPrintable(config.path()));
        return 1;
    }
    std::fprintf(stderr, "Das Wartungskennwort ist gesetzt (%s).\n", qPrintable(config.path()));
    return 0;
}
