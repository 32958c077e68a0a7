#pragma once
// The embedded database's index for the archive search: for each letter a
// picture (dokumente_suchbild) of which three-character pieces its searched
// texts hold, folded as LIKE folds them. A letter that holds a term holds all
// of the term's pieces, so the search reads the small pictures and then only
// the letters whose picture has every piece of the term; LIKE still decides.
// TEMP triggers on each connection keep it in step, as for the list order.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace LikeIndex
{

inline constexpr int PictureBytes = 512;

// Registers suchbild(...) and suchtreffer(picture, wanted) on a connection
// and, where the table exists, the triggers that keep it in step.
void attach(sqlite3 *db);
// Whether the table is there, made with this program's folding, and holds the
// same highest letter id as the letters.
bool current(sqlite3 *db);
// (Re)makes and fills the table in one transaction and adds the triggers.
// False when this failed; the file is then as before.
bool build(sqlite3 *db);

// The picture a letter holding term must have; empty for a term of fewer than
// three characters, which every letter may hold.
QByteArray termPicture(const QString &term);

} // namespace LikeIndex
