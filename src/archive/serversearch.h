#pragma once
// The archive search on the server, read in parts over several connections at
// once. Most of a search's time goes into reading: the signatures (or their
// slices) and then each letter that may hold the term, one random page at a
// time. Parts read at once keep more reads in flight. Each part is sorted by
// the server as the single statement sorts, and the parts are merged by the
// server's own collation weights, so hits and order are the single
// statement's. With many candidates, those first in the list's order are
// read first and shown while the rest is read.

#include "archivesql.h"
#include "dbrecordsets.h"

#include <QString>

class TTivra;

namespace notella::archive
{

class ServerConnections;

// How many connections a search on the server reads over at most.
constexpr int ServerSearchParts = 8;

// How a search on the server is read.
struct ServerSearchShape {
    // Connections read over at once, at most.
    int parts = ServerSearchParts;
    // Letters a part reads at most: ids of a range, or candidates of a batch.
    qint64 lettersPerPart = 20000;
    // Hits shown first (ServerConnections::showFirst) when there are many
    // candidates to read; 0: none.
    int firstPage = ServerPageRows;
};

// The letters found for term with the data mode's archive columns, in the
// order of serverSignatureSearchSelect (signatures: the list table's
// signatures narrow the search) or of the search over every letter. With the
// signatures' slices (serverSliceMarker) and few candidates, reads the
// candidates by id in batches, those first in the list's order first when
// they are many; otherwise reads id ranges. The statements are shared out
// among the shape's connections: db and those opened through more. false
// with error set on failure, or when cancelled.
bool serverSearch(TTivra &db, ServerConnections &more, const QString &columns, const QString &term,
                  bool signatures, TDBRecordsets &rows, QString &error, const ServerSearchShape &shape = {});

} // namespace notella::archive
