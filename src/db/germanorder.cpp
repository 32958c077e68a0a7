#include "germanorder.h"

#include "sidetable.h"
#include "sqlquote.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace GermanOrder
{

namespace
{

// Ties between texts that differ in bytes (ICU calls some of them equal) are
// broken byte-wise, so the order is total and equal means identical.
int bytewise(int n1, const void *s1, int n2, const void *s2)
{
    const int r = std::memcmp(s1, s2, size_t(std::min(n1, n2)));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

int compareGerman(void *collator, int n1, const void *s1, int n2, const void *s2)
{
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r =
            ucol_strcollUTF8(static_cast<UCollator *>(collator), static_cast<const char *>(s1), n1,
                             static_cast<const char *>(s2), n2, &status);
        if (U_SUCCESS(status) && r != UCOL_EQUAL)
            return r == UCOL_LESS ? -1 : 1;
    }
    return bytewise(n1, s1, n2, s2);
}

void closeCollator(void *collator)
{
    ucol_close(static_cast<UCollator *>(collator));
}

UCollator *openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("de_DE", &status);
    if (U_FAILURE(status))
        return nullptr; // without ICU's data the lists still come out, byte-wise
    // "Anlage 9" before "Anlage 10".
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    return collator;
}

// The first KeyBytes of a text's key: a marker byte that puts texts after
// numbers (as SQLite does), then the collator's sort key, or the bytes
// themselves where the collation compares bytes.
QByteArray textKey(UCollator *collator, const char *text, int bytes)
{
    QByteArray key(ListOrder::KeyBytes, Qt::Uninitialized);
    key[0] = '\x01';
    int32_t length = -1;
    if (collator) {
        UCharIterator it;
        uiter_setUTF8(&it, text, bytes);
        uint32_t state[2] = {0, 0};
        UErrorCode status = U_ZERO_ERROR;
        length = ucol_nextSortKeyPart(collator, &it, state, reinterpret_cast<uint8_t *>(key.data()) + 1,
                                      ListOrder::KeyBytes - 1, &status);
        if (U_FAILURE(status))
            length = -1;
    }
    if (length < 0) {
        length = std::min(bytes, ListOrder::KeyBytes - 1);
        std::memcpy(key.data() + 1, text, size_t(length));
    }
    key.truncate(1 + length);
    return key;
}

void listKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *collator = static_cast<UCollator *>(sqlite3_user_data(context));
    sqlite3_value *value = argv[0];
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        sqlite3_result_zeroblob(context, 0);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Numbers sort before texts, among themselves by value: one key for all.
        sqlite3_result_zeroblob(context, 1);
        return;
    case SQLITE_BLOB: {
        // After every text.
        const QByteArray last(ListOrder::KeyBytes, '\xff');
        sqlite3_result_blob(context, last.constData(), int(last.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        const QByteArray key = textKey(collator, text, sqlite3_value_bytes(value));
        sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    }
}

// What the keys were made with: their layout and the collator's version, which
// changes whenever ICU would give a text another key.
QByteArray keyKind()
{
    QByteArray kind = "4:";
    UCollator *collator = openCollator();
    if (!collator)
        return kind + "bytes";
    UVersionInfo version;
    ucol_getVersion(collator, version);
    ucol_close(collator);
    return kind + QByteArray(reinterpret_cast<const char *>(version), U_MAX_VERSION_LENGTH).toHex();
}

// A letter without a folder gets an empty BLOB, which no folder name (a text) equals.
#define LIST_COLUMNS "id, schuber, schluessel, e0, e1, datum, betreff"
#define LIST_VALUES(row)                                                                                     \
    row ".id, IFNULL(" row ".schuber, X''), deutsch_schluessel(" row ".e0), " row ".e0, " row ".e1, " row    \
        ".datum, " row ".betreff"

SideTable::Definition listTable()
{
    return {
        ListOrder::Table,
        keyKind(),
        {
            // Stored in list order within each folder, so that a folder's first rows lie side by side
            // in a few pages instead of one page each.
            "CREATE TABLE dokumente_ordnung (schuber NOT NULL, schluessel BLOB NOT NULL, id INTEGER NOT "
            "NULL, "
            "e0 TEXT, e1 TEXT, datum TEXT, betreff TEXT, PRIMARY KEY (schuber, schluessel, id)) WITHOUT "
            "ROWID",
            "INSERT INTO dokumente_ordnung (" LIST_COLUMNS ") SELECT " LIST_VALUES("d") " FROM dokumente d",
            "CREATE UNIQUE INDEX dokumente_ordnung_id ON dokumente_ordnung (id)",
            "CREATE INDEX dokumente_ordnung_schluessel ON dokumente_ordnung (schluessel)",
        },
        {
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_ordnung_neu AFTER INSERT ON main.dokumente BEGIN "
            "INSERT OR REPLACE INTO dokumente_ordnung (" LIST_COLUMNS
            ") VALUES (" LIST_VALUES("new") "); END",
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_ordnung_nachher AFTER UPDATE OF id, schuber, e0, "
            "e1, "
            "datum, betreff ON main.dokumente BEGIN DELETE FROM dokumente_ordnung WHERE id = old.id; "
            "INSERT OR REPLACE INTO dokumente_ordnung (" LIST_COLUMNS
            ") VALUES (" LIST_VALUES("new") "); END",
            "CREATE TEMP TRIGGER IF NOT EXISTS dokumente_ordnung_weg AFTER DELETE ON main.dokumente BEGIN "
            "DELETE FROM dokumente_ordnung WHERE id = old.id; END",
        }};
}

} // namespace

namespace ListOrder
{

void attach(sqlite3 *db)
{
    if (!db)
        return;
    UCollator *collator = openCollator();
    if (sqlite3_create_function_v2(db, "deutsch_schluessel", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, collator,
                                   listKeyFunction, nullptr, nullptr,
                                   collator ? closeCollator : nullptr) != SQLITE_OK)
        return; // SQLite has closed the collator

    SideTable::attach(db, listTable());
}

bool current(sqlite3 *db)
{
    return SideTable::current(db, listTable());
}

bool build(sqlite3 *db)
{
    return SideTable::build(db, listTable());
}

} // namespace ListOrder

QString orderBy(const QStringList &columns, TTivraTyp kind)
{
    QStringList keys;
    for (const QString &c : columns) {
        if (kind == db_MYSQL) {
            // The Unicode collation reads ä as a and ß as ss; the binary key
            // after it puts "Muller" before "Müller" as ICU does. CONVERT lets
            // this work on columns of an older, non-Unicode table too.
            const QString text = QStringLiteral("CONVERT(%1 USING utf8mb4)").arg(c);
            keys << text + QStringLiteral(" COLLATE utf8mb4_unicode_520_ci ASC")
                 << text + QStringLiteral(" COLLATE utf8mb4_bin ASC");
        } else {
            keys << c + QStringLiteral(" COLLATE deutsch ASC");
        }
    }
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

QString sameText(const QString &column, const QString &value, TTivraTyp kind)
{
    const QString literal = SqlQuote::literal(value, kind);
    if (kind != db_MYSQL)
        return column + QStringLiteral(" = ") + literal; // SQLite compares text byte-wise
    // The column's collation may ignore case and accents; its "=" still finds
    // the candidates through the index, the byte comparison decides.
    return QStringLiteral("(%1 = %2 AND CAST(CONVERT(%1 USING utf8mb4) AS BINARY) = CAST(%2 AS BINARY))")
        .arg(column, literal);
}

void registerCollation(sqlite3 *db)
{
    if (!db)
        return;
    UCollator *collator = openCollator();
    if (sqlite3_create_collation_v2(db, "deutsch", SQLITE_UTF8, collator, compareGerman,
                                    collator ? closeCollator : nullptr) != SQLITE_OK &&
        collator)
        ucol_close(collator); // not taken over on failure
}

TextComparer::TextComparer() : m_collator(openCollator()) {}

TextComparer::~TextComparer()
{
    if (m_collator)
        closeCollator(m_collator);
}

int TextComparer::operator()(const QByteArray &a, const QByteArray &b) const
{
    return compareGerman(m_collator, int(a.size()), a.constData(), int(b.size()), b.constData());
}

} // namespace GermanOrder
