#pragma once
// Jet's LIKE for SQLite: case-blind for all of Unicode, with % and _ and an
// optional escape character.

#include <cstddef>
#include <sqlite3.h>

namespace JetSql::detail
{

// like(pattern, text [, escape]): SQLite calls "a LIKE b" as like(b, a).
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// The UTF-8 text as LIKE compares it: code points, case-folded, a byte of no
// valid sequence as U+DC80..U+DCFF. out holds at least n code points; returns
// how many were written.
size_t foldText(const unsigned char *s, size_t n, char32_t *out);

} // namespace JetSql::detail
