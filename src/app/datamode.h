#pragma once
// Where the data lives, fixed at start from the first command-line argument.

#include <QString>
#include <QStringList>

namespace notella
{

enum class DataMode { Local, Network, Server };

// "-IP" is server mode, "-netzwerk" network mode, anything else local mode;
// exact and case-sensitive, only the first argument counts (arguments without
// the program name).
DataMode dataModeFromArguments(const QStringList &arguments);

// The SQL the archive puts between SELECT and FROM dokumente.
QString archiveColumnList(DataMode mode);
// The statement that creates the marker table Update_v03.
QString updateV03Statement(DataMode mode);

} // namespace notella
