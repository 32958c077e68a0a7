// notella-benchdata FILE COUNT [PASSWORD]: a data file with COUNT stored letters.

#include "benchdata.h"

#include <cstdio>
#include <QCoreApplication>
#include <QStringList>

// Exits with 2 when arguments are lacking, 1 when the file could not be made and 0 otherwise. A
// count that is no number reads as 0 and gives no letters.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "Aufruf: notella-benchdata DATEI ANZAHL [KENNWORT]\n");
        return 2;
    }
    return benchdata::makeLetterDatabase(args[0], args.size() > 2 ? args[2] : QStringLiteral("kiwo"),
                                         args[1].toInt())
               ? 0
               : 1;
}
