// One workstation in network mode: opens the shared data file the way the
// program does, then stores and reads letters. Exit code 0 when every
// statement succeeded and every letter it stored reads back.
// Usage: app_networker PROGRAM_FOLDER NAME COUNT [compact]
// With "compact" it ends the way the program closes: it deletes the letters it
// stored, prints "compacting" and compacts the data file. Each status line of
// start-up is printed as "status: TEXT"; the question asked while another
// program holds the data file alone is answered "Ja" (wait on). Each letter
// stored and read back is printed as "stored SUBJECT".

#include "fakedialogs.h"
#include "session.h"
#include "sqlquote.h"
#include "startupstatus.h"
#include "tivra.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    notella::FakeDialogs dialogs;
    for (int i = 0; i < 1000; ++i)
        dialogs.enqueueButton(notella::MsgButton::Yes);
    notella::setStartupStatusHandler([](const QString &text) {
        std::printf("status: %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    const bool compact = args.size() == 5 && args[4] == u"compact";
    notella::Session session(args[1], {QStringLiteral("-netzwerk")});
    TTivra tivra;
    if (!session.selectDataModeAndConnect(tivra))
        return 3;
    const QString name = args[2];
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        const QString subject =
            SqlQuote::literal(QStringLiteral("%1 Brief %2").arg(name).arg(i), db_MSAccess);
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
        // What the program would confirm to its user as saved.
        std::printf("stored %s Brief %d\n", qPrintable(name), i);
        std::fflush(stdout);
    }
    if (compact) {
        if (!tivra.DB_Delete(QStringLiteral("DELETE FROM dokumente WHERE betreff LIKE %1")
                                 .arg(SqlQuote::literal(name + QStringLiteral(" Brief %"), db_MSAccess))))
            return 6;
        std::printf("compacting\n");
        std::fflush(stdout);
        session.closeConnectionAndCompact(tivra);
        return 0;
    }
    tivra.FreeDBConnection();
    return 0;
}
