#pragma once
// The archive's search on the embedded data file. Where the file keeps the
// letters' pictures (LikeIndex) and the term has three characters or more, only
// the pictures and the letters whose picture fits are read. Otherwise a search
// reads every letter, and most of that time goes into decrypting pages. So the
// table is then read in id ranges by two threads at once,
// on the program's connection and on a read-only second one to the same file;
// each range is sorted and cut as the single statement would be, and the
// ranges are merged. The list then fetches only the letters found, by id.

#include <optional>
#include <QList>
#include <QString>

class TTivra;

namespace notella::archive
{

// The statement that fills the archive list with the letters found for term,
// in the order and number of searchSelect(columns, term, ...). columns is the
// data mode's archive column list. Server mode, a column list without TOP, or
// a data file without pictures that cannot be read in parallel get
// searchSelect itself.
QString searchListSelect(TTivra *tivra, const QString &columns, const QString &term);

// The ids of the first `limit` letters found for term, in the order of the
// single statement: recipient (e0, e1) in German order, equal recipients by
// id. nullopt when the search cannot run in parallel here. ranges: how many
// id ranges the table is read in, taken in turn by the two threads.
std::optional<QList<qint64>> parallelSearch(TTivra &tivra, const QString &term, int limit, int ranges = 16);

} // namespace notella::archive
