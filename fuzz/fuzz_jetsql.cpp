// Statements in the Jet dialect, translated and handed to SQLite's parser,
// and the LIKE function on arbitrary bytes.

#include "jetsql.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{

sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        if (sqlite3_open_v2(":memory:", &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            std::abort();
        JetSql::registerFunctions(d);
        // A few tables so that statements naming them get past name resolution.
        sqlite3_exec(d,
                     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a VARCHAR(255), b LONGTEXT, "
                     "d DATETIME, n INTEGER);"
                     "CREATE TABLE u (id INTEGER, e0 VARCHAR(50), e1 VARCHAR(50));",
                     nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

// Only compiled, never run: the input could name files (ATTACH) or loop.
void prepare(const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(database(), sql.constData(), int(sql.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
}

// Runs LIKE with both arities on the lines of the input: text, pattern and
// escape. A single line is text and pattern at once.
void like(const uint8_t *data, size_t size)
{
    static sqlite3_stmt *stmt = [] {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(database(), "SELECT ?1 LIKE ?2, like(?2, ?1, ?3)", -1, &s, nullptr) !=
            SQLITE_OK)
            std::abort();
        return s;
    }();
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::string_view parts[3] = {rest, rest, "!"};
    for (int p = 0; p < 3; ++p) {
        const size_t cut = rest.find('\n');
        if (cut == std::string_view::npos) {
            if (p > 0)
                parts[p] = rest;
            break;
        }
        parts[p] = rest.substr(0, cut);
        rest.remove_prefix(cut + 1);
    }
    for (int p = 0; p < 3; ++p)
        sqlite3_bind_text(stmt, p + 1, parts[p].data(), int(parts[p].size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString statement = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString translated = JetSql::toSqlite(statement);
    // The translation is a pure function of its input.
    if (JetSql::toSqlite(statement) != translated)
        std::abort();
    prepare(translated.toUtf8());
    like(data, size);
    return 0;
}
