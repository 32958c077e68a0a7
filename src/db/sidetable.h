#pragma once
// A table the embedded database keeps beside the letters for the archive
// (dokumente_ordnung, dokumente_suchbild): made and filled from dokumente in
// one transaction, kept in step by TEMP triggers that each connection adds
// (so the file names no function of this program), and a one-row table
// `<name>_art` naming what made its contents, so that a program that would
// make them otherwise makes them afresh.

#include <QByteArray>
#include <QList>

struct sqlite3;

namespace SideTable
{

struct Definition {
    const char *name;             // the table, with the letter's `id`
    QByteArray kind;              // stored in <name>_art (art)
    QList<const char *> create;   // make and fill the table (it is dropped first)
    QList<const char *> triggers; // CREATE TEMP TRIGGER IF NOT EXISTS ...
};

bool exec(sqlite3 *db, const char *sql);
// Adds the triggers where the table exists.
void attach(sqlite3 *db, const Definition &table);
// Whether the table is there, made by this kind, and holds the same highest
// letter id as the letters: a test cheap enough for every start that catches
// letters stored while the triggers were not there.
bool current(sqlite3 *db, const Definition &table);
// (Re)makes the table in one transaction and adds the triggers. False when
// this failed; the file is then as before.
bool build(sqlite3 *db, const Definition &table);

} // namespace SideTable
