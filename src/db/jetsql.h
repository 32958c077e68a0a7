#pragma once
// The program speaks the SQL of Jet (Access); the embedded database is SQLite.
// Every statement goes through toSqlite() on its way to SQLite, and every
// connection gets Jet's case-blind LIKE.

#include <QString>

struct sqlite3;

namespace JetSql
{

// Translates one statement in the Jet dialect into SQLite's. Never throws;
// malformed input (an unterminated literal, unbalanced brackets) comes out so
// that SQLite itself rejects it with a syntax error.
//
// Rewritten: "text" literals (to 'text'), #date# literals (to 'yyyy-mm-dd' or
// 'yyyy-mm-dd hh:mm:ss'), SELECT TOP n (to LIMIT n), DELETE * FROM, & and a +
// next to a text literal (to ||), and the column types of CREATE TABLE and
// ALTER TABLE. Everything else passes through unchanged, whitespace included.
QString toSqlite(const QString &statement);

// Registers the Jet-compatible SQL functions on a connection: LIKE (2 and 3
// arguments) that ignores letter case for all of Unicode (umlauts: 'ä' LIKE '%Ä%'), not only ASCII.
void registerFunctions(sqlite3 *db);

} // namespace JetSql
