#include "germanorder.h"

#include "sqlquote.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unicode/ucol.h>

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

} // namespace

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
