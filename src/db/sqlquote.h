#pragma once
// Putting a value from a user, a file or another database into SQL text so
// that it can never change the statement: every caller that builds SQL uses this.

#include "tivratypes.h"

#include <QString>

namespace SqlQuote
{
// The value for use inside a double-quoted literal: double quotes doubled; for
// db_MYSQL backslashes doubled as well and a NUL written as \0. The embedded
// database cannot hold a NUL inside statement text, so there it is dropped.
QString escape(const QString &value, TTivraTyp kind);
// The value as a complete double-quoted text literal.
QString literal(const QString &value, TTivraTyp kind);
} // namespace SqlQuote
