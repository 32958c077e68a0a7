#pragma once
// Jet's LIKE for SQLite: case-blind for all of Unicode, with % and _ and an
// optional escape character.

#include <sqlite3.h>

namespace JetSql::detail
{

// like(pattern, text [, escape]): SQLite calls "a LIKE b" as like(b, a).
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv);

} // namespace JetSql::detail
