/*
 * Maintains a side table next to dokumente, with a companion table, suffixed _art, that stores the
 * kind it was built for. current() compares both with what is expected, build() recreates them
 * inside a savepoint, and attach() adds the triggers to a table that already exists. SQLite
 * failures surface only as false, and attach() drops even that.
 */
#include "sidetable.h"

#include <sqlite3.h>

namespace SideTable
{

namespace
{

bool tableExists(sqlite3 *db, const char *name)
{
    sqlite3_stmt *s = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1", -1, &s,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(s) == SQLITE_ROW;
    }
    // After a failed prepare s is still null, and finalizing null does nothing.
    sqlite3_finalize(s);
    return found;
}

bool addTriggers(sqlite3 *db, const Definition &table)
{
    for (const char *sql : table.triggers)
        if (!exec(db, sql))
            return false;
    return true;
}

} // namespace

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void attach(sqlite3 *db, const Definition &table)
{
    if (db && tableExists(db, table.name))
        addTriggers(db, table);
}

bool current(sqlite3 *db, const Definition &table)
{
    if (!db || !tableExists(db, table.name))
        return false;
    const QByteArray name(table.name);
    // IS counts two nulls as equal, so an empty dokumente matches an empty side table. Highest ids
    // 7 and 7 match, 8 and 7 do not. A missing _art table makes the prepare fail, which yields
    // false.
    const QByteArray sql = "SELECT (SELECT max(id) FROM dokumente) IS (SELECT max(id) FROM " + name +
                           ") AND (SELECT art FROM " + name + "_art) = ?1";
    sqlite3_stmt *s = nullptr;
    bool same = false;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(s, 1, table.kind.constData(), int(table.kind.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        same = sqlite3_column_int(s, 0) == 1;
    sqlite3_finalize(s);
    return same;
}

bool build(sqlite3 *db, const Definition &table)
{
    // Unlike BEGIN, a savepoint also works inside a transaction that is already open.
    if (!db || !exec(db, "SAVEPOINT beitabelle"))
        return false;
    const QByteArray name(table.name);
    bool ok = exec(db, ("DROP TABLE IF EXISTS " + name).constData()) &&
              exec(db, ("DROP TABLE IF EXISTS " + name + "_art").constData()) &&
              exec(db, ("CREATE TABLE " + name + "_art (art TEXT)").constData());
    if (ok) {
        sqlite3_stmt *s = nullptr;
        ok = sqlite3_prepare_v2(db, ("INSERT INTO " + name + "_art (art) VALUES (?1)").constData(), -1, &s,
                                nullptr) == SQLITE_OK &&
             sqlite3_bind_text(s, 1, table.kind.constData(), int(table.kind.size()), SQLITE_TRANSIENT) ==
                 SQLITE_OK &&
             sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    for (const char *sql : table.create)
        ok = ok && exec(db, sql);
    if (!ok) {
        exec(db, "ROLLBACK TO beitabelle");
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE removes it.
        exec(db, "RELEASE beitabelle");
        return false;
    }
    return exec(db, "RELEASE beitabelle") && addTriggers(db, table);
}

} // namespace SideTable
