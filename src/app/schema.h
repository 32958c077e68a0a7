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
// Then the archive's list tables: addLocalArchiveTables in the embedded database;
// on a server addServerListTable, then its sort keys (addServerSortKey) and
// the index of the search signatures (addServerSignatureIndex) and their
// slices (addServerSearchSlices).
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

// Server only, once the list table exists: adds to it the sort key of the
// recipient and a folder column, both computed by the server from the row
// (so every writer keeps them right, the triggers of older versions too), with
// indexes that hold a folder's letters in key order; see
// archive::serverSortedPageSelect. The guard archive::serverSortKeyMarker() is
// made last; a server that refuses the change keeps the list as it was.
void addServerSortKey(TTivra &tivra);
// The change to the list table; collation: that of its column `schuber`.
QString serverSortKeyStatement(const QString &collation);

// Server only, once the list table exists: an index on the search signatures
// that finds the letters without one, so that filling them at each opening of
// the archive reads those few instead of every signature. Guard:
// serverSignatureIndexMarker, made last.
void addServerSignatureIndex(TTivra &tivra);
QString serverSignatureIndexMarker();

// Server only, once the list table exists: the table of the signatures'
// slices and the columns that mark the letters saved since their block was
// sliced (see searchslices.h); the triggers stay as they are. Guard:
// archive::serverSliceMarker, made last.
void addServerSearchSlices(TTivra &tivra);

// The statements that make a new embedded database with the complete current
// schema: all tables, the five default folders, the marker tables and the
// indexes the archive, duplicate checks and imports need.
QStringList currentSchemaStatements();

} // namespace notella
