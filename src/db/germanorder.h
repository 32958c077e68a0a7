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

// The embedded database keeps beside the letters a narrow table of each
// letter's listed columns, folder and list key (dokumente_ordnung): the first bytes of the
// recipient's ICU sort key, so that a text never gets a greater key than one it
// sorts before. Through its index the first rows of a folder are found without
// comparing every letter of it; letters with equal keys are still ordered by
// the collation. TEMP triggers on each connection keep it in step, so the file
// names no function of this program and other SQLite tools can still write it;
// dokumente_ordnung_art names the ICU version the keys were made with.
namespace ListOrder
{
inline constexpr char Table[] = "dokumente_ordnung";
inline constexpr int KeyBytes = 48;

// Registers the key function on a connection and, where the table exists,
// the triggers that keep it in step with dokumente.
void attach(sqlite3 *db);
// Whether the table is there, its keys come from this ICU version and it holds
// the same highest letter id as the letters: a test cheap enough for every
// start that catches letters stored while the triggers were not there (by
// another program or an older version).
bool current(sqlite3 *db);
// (Re)makes and fills the table with its indexes in one transaction and adds
// the triggers. False when this failed; the file is then as before.
bool build(sqlite3 *db);
} // namespace ListOrder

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
