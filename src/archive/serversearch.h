#pragma once
// The archive search on the server, read in id ranges over several
// connections at once. Most of a search's time goes into reading: the
// signatures of every letter and then each letter that may hold the term, one
// random page at a time. Ranges read at once keep more reads in flight. Each
// range is sorted by the server as the single statement sorts, and the ranges
// are merged by the server's own collation weights, so hits and order are the
// single statement's.

#include "dbrecordsets.h"

#include <QString>

class TTivra;

namespace notella::archive
{

class ServerConnections;

// The letters found for term with the data mode's archive columns, in the
// order of serverSignatureSearchSelect (signatures: the list table's
// signatures narrow the search) or of the search over every letter. Reads
// `parts` id ranges, the first on db, the others on connections opened through
// more; one for each lettersPerPart ids at most. false with error set on
// failure, or when cancelled.
bool serverSearch(TTivra &db, ServerConnections &more, const QString &columns, const QString &term,
                  bool signatures, int parts, TDBRecordsets &rows, QString &error,
                  qint64 lettersPerPart = 20000);

// How many ranges a search on the server reads at once.
constexpr int ServerSearchParts = 4;

} // namespace notella::archive
