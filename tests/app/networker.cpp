// One workstation in network mode: opens the shared data file the way the
// program does, then stores and reads letters. Exit code 0 when every
// statement succeeded and every letter it stored reads back.
// Usage: app_networker PROGRAM_FOLDER NAME COUNT

#include "fakedialogs.h"
#include "session.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    notella::FakeDialogs dialogs;
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    notella::Session session(args[1], {QStringLiteral("-netzwerk")});
    TTivra tivra;
    if (!session.selectDataModeAndConnect(tivra))
        return 3;
    const QString name = args[2];
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        const QString subject = SqlQuote::literal(QStringLiteral("%1 Brief %2").arg(name).arg(i), db_MSAccess);
        if (!tivra.DB_INSERT(QStringLiteral("INSERT INTO dokumente (betreff, schuber, nachricht) VALUES(%1, "
                                            "\"Allgemein\", \"text\")")
                                 .arg(subject))) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(tivra.DBConnection()->LastError.msg));
            return 4;
        }
        if (!tivra.DB_SELECT(QStringLiteral("SELECT TOP 250 id, betreff FROM dokumente WHERE betreff = %1")
                                 .arg(subject)) ||
            tivra.Recordset.Rows() != 1) {
            std::fprintf(stderr, "select: %s\n", qPrintable(tivra.DBConnection()->LastError.msg));
            return 5;
        }
    }
    tivra.FreeDBConnection();
    return 0;
}
