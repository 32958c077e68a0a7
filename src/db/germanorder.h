#pragma once
// Lists people read sort as a German dictionary does (DIN 5007-1): umlauts as
// their base letters, ß as ss, letter case ignored, and "Muller" before
// "Müller" when the words are otherwise the same.
//
// The embedded database gets an ICU collation named "deutsch" on every
// connection; the server uses its Unicode collation. Both are asked in the ORDER
// BY of the statement, not in the schema, so data files of any age sort alike.

#include "tivratypes.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace GermanOrder
{

// " ORDER BY a, b" (ascending) for the given columns in German order.
QString orderBy(const QStringList &columns, TTivraTyp kind);

// A condition true when the column holds exactly the value: every character,
// letter case, accents and trailing blanks count, in both modes.
QString sameText(const QString &column, const QString &value, TTivraTyp kind);

// Registers the "deutsch" collation on a connection of the embedded database.
void registerCollation(sqlite3 *db);

// Compares UTF-8 texts exactly as the "deutsch" collation does (negative, 0 or
// positive), for ordering rows outside the database. One object per thread.
class TextComparer
{
public:
    TextComparer();
    ~TextComparer();
    TextComparer(const TextComparer &) = delete;
    TextComparer &operator=(const TextComparer &) = delete;
    int operator()(const QByteArray &a, const QByteArray &b) const;

private:
    void *m_collator;
};

} // namespace GermanOrder
