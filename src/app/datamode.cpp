/*
 * Maps the first argument to a data mode and supplies SQL in two dialects: one for Server, the
 * other shared by Local and Network.
 */
#include "datamode.h"

namespace notella
{

DataMode dataModeFromArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return DataMode::Local;
    if (arguments.first() == u"-IP")
        return DataMode::Server;
    if (arguments.first() == u"-netzwerk")
        return DataMode::Network;
    return DataMode::Local;
}

// The server form has no row limit. CONCAT_WS skips NULL parts, so a missing e0 still leaves e1.
QString archiveColumnList(DataMode mode)
{
    if (mode == DataMode::Server)
        return QStringLiteral("id, datum, betreff, CONCAT_WS(\" \" ,e0, e1) as uebersichtdokempf");
    return QStringLiteral("TOP 250 id, datum, betreff, e0+' ' + e1 as uebersichtdokempf");
}

QString updateV03Statement(DataMode mode)
{
    if (mode == DataMode::Server)
        return QStringLiteral("CREATE TABLE Update_v03 (id INT PRIMARY KEY, gruppe TEXT)");
    return QStringLiteral(
        "CREATE TABLE Update_v03 ([id] AUTOINCREMENT , [gruppe] text, CONSTRAINT [Index1] PRIMARY "
        "KEY ([id]));");
}

} // namespace notella
