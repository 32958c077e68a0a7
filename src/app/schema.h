#pragma once
// The tables of the program and the steps that bring an older database to
// the current schema.

#include <QString>
#include <QStringList>

class TTivra;

namespace notella
{

// Runs the five upgrade steps, each only when its guard table is missing.
// Statement results are not examined; a step whose guard exists sends nothing.
// Then the archive's list table: addLocalArchiveTables in the embedded database,
// addServerListTable on a server.
void UpgradeSchema(TTivra &tivra, const QString &updateV03Statement);

// Server only: `dokumente_liste` holds the archive list's columns of every
// letter, kept in step with `dokumente` by triggers whoever writes, so that a
// folder is listed from a few megabytes instead of from every letter with its
// message. Its guard table archive::serverListMarker() is made last; without the right
// to create triggers nothing is left behind and the archive reads `dokumente`.
void addServerListTable(TTivra &tivra);
QStringList serverListStatements();

// Embedded database only: the list order's table (GermanOrder::ListOrder) and
// the search's pictures (LikeIndex), each made when missing or fallen behind.
void addLocalArchiveTables(TTivra &tivra);

// The statements that make a new embedded database with the complete current
// schema: all tables, the five default folders, the marker tables and the
// indexes the archive, duplicate checks and imports need.
QStringList currentSchemaStatements();

} // namespace notella
