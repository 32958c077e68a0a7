// notella-newdb FILE [PASSWORD]
// Makes a new data file with the complete current schema, keyed with the
// database password (the shipped one when none is given). Refuses to touch an
// existing file.

#include "config.h"
#include "schema.h"
#include "tivra.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fprintf(stderr, "Aufruf: notella-newdb DATEI [KENNWORT]\n");
        return 2;
    }
    const QString file = args[0];
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "Die Datei %s ist bereits vorhanden.\n", qPrintable(file));
        return 1;
    }
    const QString password = args.size() == 2
                                 ? args[1]
                                 : notella::Config(QFileInfo(file).absolutePath() + u'/').databasePassword();
    TTivra t;
    if (!t.CreateDBConnection(db_MSAccess, file, {}, {}, {}, false, true, password, false)) {
        std::fprintf(stderr, "%s\n", qPrintable(t.DBConnection()->LastError.msg));
        return 1;
    }
    for (const QString &sql : notella::currentSchemaStatements()) {
        if (!t.DB_Command(sql)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(t.DBConnection()->LastError.msg));
            t.FreeDBConnection();
            QFile::remove(file);
            return 1;
        }
    }
    t.FreeDBConnection();
    return 0;
}
