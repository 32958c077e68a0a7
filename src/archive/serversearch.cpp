#include "serversearch.h"

#include "archivesql.h"
#include "searchslices.h"
#include "serverquery.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace notella::archive
{

namespace
{

// The list order's keys, appended to each range's columns: per recipient
// column, its weights in the order's collation and its UTF-8 bytes (the binary
// key after it), in hex after a '+'; empty for NULL, which sorts first.
const QStringList SortColumns = {QStringLiteral("sortier_w0"), QStringLiteral("sortier_b0"),
                                 QStringLiteral("sortier_w1"), QStringLiteral("sortier_b1")};

QString sortColumns()
{
    QStringList out;
    for (int i = 0; i < 2; ++i) {
        const QString text = QStringLiteral("CONVERT(e%1 USING utf8mb4)").arg(i);
        out << QStringLiteral(
                   "IFNULL(CONCAT('+', HEX(WEIGHT_STRING(%1 COLLATE utf8mb4_unicode_520_ci))), '') AS %2")
                   .arg(text, SortColumns[2 * i])
            << QStringLiteral("IFNULL(CONCAT('+', HEX(%1)), '') AS %2").arg(text, SortColumns[2 * i + 1]);
    }
    return out.join(QStringLiteral(", "));
}

// Compares two keys as the collations do (PAD SPACE): the shorter as if
// padded with the weight of a blank, so that "ab" and "ab " are equal and
// "ab\t" comes before "ab".
int compareKey(QStringView a, QStringView b, QStringView pad)
{
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    a = a.mid(1);
    b = b.mid(1);
    const qsizetype common = std::min(a.size(), b.size());
    if (const int c = a.left(common).compare(b.left(common)))
        return c;
    const int sign = a.size() > common ? 1 : -1;
    const QStringView rest = (a.size() > common ? a : b).mid(common);
    for (qsizetype i = 0; i < rest.size(); i += pad.size())
        if (const int c = rest.mid(i, pad.size()).compare(pad.left(std::min(pad.size(), rest.size() - i))))
            return sign * c;
    return 0;
}

struct Part {
    TDBRecordsets rows;
    bool ok = false;
    QString error = QStringLiteral("Die Suche wurde abgebrochen.");
};

// A part's statement, given the columns it reads.
using Statement = std::function<QString(const QString &select)>;

// Candidate ids per statement, and the largest share of the letters (one in
// so many) that is still read by id rather than in ranges.
constexpr size_t CandidateBatch = 2000;
constexpr qint64 MaxCandidateShare = 20;

// Reads the statements with select's columns, each on the next connection
// free: db and up to parts - 1 opened through more. One that cannot connect
// (the server's limit reached) leaves the statements to the others.
std::vector<Part> readParts(TTivra &db, ServerConnections &more, int parts,
                            const std::vector<Statement> &statements, const QString &select)
{
    std::vector<Part> found(statements.size());
    std::atomic<size_t> next{0};
    const auto work = [&](TTivra &on) {
        for (size_t i = next++; i < statements.size() && !more.cancelled(); i = next++) {
            Part &part = found[i];
            part.ok = on.DB_SELECT(statements[i](select));
            if (part.ok)
                part.rows = std::move(on.Recordset);
            else
                part.error = connectionError(on);
        }
    };
    std::vector<std::thread> threads;
    for (int p = 1; p < std::min(parts, int(statements.size())); ++p) {
        threads.emplace_back([&] {
            TTivra own;
            if (more.open(own)) {
                work(own);
                own.FreeDBConnection();
            }
        });
    }
    work(db);
    for (std::thread &t : threads)
        t.join();
    return found;
}

// The search among the candidates with the given ids: one batch for each of
// `parts` connections, of at most lettersPerPart and CandidateBatch ids, in id
// order from batch to batch. One large statement for each connection reads
// quicker than several smaller ones.
std::vector<Statement> candidateStatements(const QString &term, const std::vector<qint64> &ids, int parts,
                                           qint64 lettersPerPart)
{
    const size_t perBatch =
        size_t(std::clamp<qint64>(std::min<qint64>((qint64(ids.size()) + parts - 1) / parts, lettersPerPart),
                                  1, qint64(CandidateBatch)));
    std::vector<Statement> statements;
    for (size_t first = 0; first < ids.size() || first == 0; first += perBatch) {
        QStringList batch;
        for (size_t i = first; i < std::min(ids.size(), first + perBatch); ++i)
            batch << QString::number(ids[i]);
        statements.push_back([term, batch](const QString &select) {
            return serverCandidateSearchSelect(select, term, batch);
        });
    }
    return statements;
}

// The parts' rows, each in list order with the sort columns after the
// columns, merged into rows without them: by the keys, and equal keys by id.
bool mergeParts(const std::vector<Part> &parts, const QString &pad, TDBRecordsets &rows, QString &error)
{
    const TDBRecordsets &first = parts.front().rows;
    const int width = int(first.Columns.size()) - int(SortColumns.size());
    if (width <= 0 || first.ColumnIndex(SortColumns[0]) != width) {
        error = QStringLiteral("Die Suchergebnisse ließen sich nicht zusammenführen.");
        return false;
    }
    const QStringList names = first.Columns.mid(0, width);
    QList<TTypeInfo> types;
    for (const QString &name : names)
        types << first.GetValType(name);
    rows.ClearRecordset();
    rows.SetColumns(names, types);
    std::size_t total = 0;
    for (const Part &part : parts)
        total += std::size_t(part.rows.Rows());
    rows.ReserveRows(total);
    // Without an id column, equal keys come from the earlier part first.
    const int idColumn = first.ColumnIndex(QStringLiteral("id"));

    const int count = int(parts.size());
    std::vector<int> at(parts.size(), 0);
    std::vector<std::vector<QString>> keys(parts.size());
    const auto keysOf = [&](int p) {
        std::vector<QString> &k = keys[size_t(p)];
        k.clear();
        for (int i = 0; i < int(SortColumns.size()); ++i)
            k.push_back(parts[size_t(p)].rows.GetValue(at[size_t(p)], width + i));
    };
    const auto before = [&](int a, int b) {
        const std::vector<QString> &ka = keys[size_t(a)], &kb = keys[size_t(b)];
        for (size_t i = 0; i < ka.size(); ++i) {
            // Weights pad with a blank's weight, bytes with a blank.
            const int c = compareKey(ka[i], kb[i], i % 2 ? QStringView(u"20") : QStringView(pad));
            if (c != 0)
                return c < 0;
        }
        return idColumn >= 0 && parts[size_t(a)].rows.GetValue(at[size_t(a)], idColumn).toLongLong() <
                                    parts[size_t(b)].rows.GetValue(at[size_t(b)], idColumn).toLongLong();
    };
    for (int p = 0; p < count; ++p)
        if (parts[size_t(p)].rows.Rows() > 0)
            keysOf(p);
    for (;;) {
        int best = -1;
        for (int p = 0; p < count; ++p)
            if (at[size_t(p)] < parts[size_t(p)].rows.Rows() && (best < 0 || before(p, best)))
                best = p;
        if (best < 0)
            break;
        const TDBRecordsets &from = parts[size_t(best)].rows;
        for (int c = 0; c < width; ++c)
            rows.AppendValue(from.GetValue(at[size_t(best)], c));
        if (++at[size_t(best)] < from.Rows())
            keysOf(best);
    }
    return true;
}

bool firstFailure(const std::vector<Part> &found, QString &error)
{
    for (const Part &part : found) {
        if (!part.ok) {
            error = part.error;
            return true;
        }
    }
    return false;
}

// The candidates whose sort key in the list table is above `above` (nullopt:
// from the lowest), up to the key of the count-th of them and with every
// candidate of that key, read along the key's index; `above` moves to that
// key, or to nullopt once no candidate is left above it (done). Every
// candidate not yet taken then has a greater key, so it comes later in list
// order than each one taken: the letters found among those taken begin the
// list. nullopt when a statement fails.
std::optional<std::vector<qint64>> nextByKey(TTivra &db, const QString &among, std::optional<QString> &above,
                                             int count, bool &done)
{
    QString from = QStringLiteral(" FROM dokumente_liste FORCE INDEX (dokumente_liste_sk) WHERE ") + among;
    if (above)
        from += QStringLiteral(" AND sk > X'%1'").arg(*above);
    if (!db.DB_SELECT(QStringLiteral("SELECT HEX(sk) AS bis") + from +
                      QStringLiteral(" ORDER BY sk LIMIT 1 OFFSET %1").arg(std::max(count, 1) - 1)))
        return std::nullopt;
    // Fewer left than count: all of them.
    done = db.Recordset.Rows() == 0;
    std::optional<QString> top;
    if (!done)
        top = db.Recordset.GetValue(0, QStringLiteral("bis"));
    if (!db.DB_SELECT(QStringLiteral("SELECT id") + from +
                      (top ? QStringLiteral(" AND sk <= X'%1'").arg(*top) : QString())))
        return std::nullopt;
    std::vector<qint64> ids;
    ids.reserve(size_t(db.Recordset.Rows()));
    for (int r = 0; r < db.Recordset.Rows(); ++r)
        ids.push_back(db.Recordset.GetValue(r, 0).toLongLong());
    std::sort(ids.begin(), ids.end());
    above = top;
    return ids;
}

} // namespace

bool serverSearch(TTivra &db, ServerConnections &more, const QString &columns, const QString &term,
                  bool signatures, TDBRecordsets &rows, QString &error, const ServerSearchShape &shape)
{
    // The term as the server lowers it (for the signatures), a blank's weight
    // (for the merge) and the letters' id range, in one question.
    if (!db.DB_SELECT(QStringLiteral("SELECT LOWER(CONVERT(%1 USING utf8mb4)) AS klein, HEX(WEIGHT_STRING("
                                     "CONVERT(' ' USING utf8mb4) COLLATE utf8mb4_unicode_520_ci)) AS leer, "
                                     "(SELECT MIN(id) FROM dokumente) AS von, (SELECT MAX(id) FROM "
                                     "dokumente) AS bis")
                          .arg(SqlQuote::literal(term, db_MYSQL)))) {
        error = connectionError(db);
        return false;
    }
    // Without signatures an empty term reads every letter.
    const QByteArray lowered =
        signatures ? db.Recordset.GetValue(0, QStringLiteral("klein")).toUtf8() : QByteArray();
    const QString pad = db.Recordset.GetValue(0, QStringLiteral("leer"));
    const qint64 low = db.Recordset.GetValue(0, QStringLiteral("von")).toLongLong();
    const qint64 high = db.Recordset.GetValue(0, QStringLiteral("bis")).toLongLong();
    const qint64 span = std::max<qint64>(high - low + 1, 1);
    const qint64 lettersPerPart = std::max<qint64>(shape.lettersPerPart, 1);
    // With few letters another connection costs more than it saves.
    int parts = int(std::clamp<qint64>(std::min<qint64>(shape.parts, span / lettersPerPart), 1, 64));
    // Without a blank's weight the parts cannot be merged as the server sorts.
    if (pad.isEmpty())
        parts = 1;
    const QString merged = columns + QStringLiteral(", ") + sortColumns();

    std::optional<std::vector<qint64>> ids;
    if (signatures && lowered.size() >= 3 && !pad.isEmpty() && db.ISTable(serverSliceMarker()))
        ids =
            sliceCandidates(db, lowered, std::max<qint64>(span / MaxCandidateShare, qint64(CandidateBatch)));
    if (!ids) {
        // Read in id ranges; the outer ones are open, so a letter stored meanwhile is not missed.
        std::vector<Statement> statements;
        for (int p = 0; p < parts; ++p) {
            QStringList bounds;
            if (p > 0)
                bounds << QStringLiteral("id >= %1").arg(low + span * p / parts);
            if (p + 1 < parts)
                bounds << QStringLiteral("id < %1").arg(low + span * (p + 1) / parts);
            statements.push_back(
                [term, lowered, range = bounds.join(QStringLiteral(" AND "))](const QString &select) {
                    return serverSignatureSearchSelect(select, term, lowered, range);
                });
        }
        std::vector<Part> found = readParts(db, more, parts, statements, parts > 1 ? merged : columns);
        if (firstFailure(found, error))
            return false;
        if (parts == 1) {
            rows = std::move(found[0].rows);
            return true;
        }
        return mergeParts(found, pad, rows, error);
    }

    // Many candidates take long to read: the first page of the list is read
    // first, from the candidates lowest in the list table's sort key. Only
    // where they lie dense enough that the key's index yields them after a
    // short stretch (some 200 entries a candidate at most).
    std::vector<Part> found;
    std::vector<qint64> rest = *ids;
    const qint64 candidates = qint64(ids->size());
    if (shape.firstPage > 0 && candidates > 4 * qint64(shape.firstPage) && candidates * 200 >= span &&
        db.ISTable(serverSortKeyMarker())) {
        QStringList list;
        for (const qint64 id : *ids)
            list << QString::number(id);
        const QString among = QStringLiteral("id IN (") + list.join(u',') + u')';
        std::optional<QString> above;
        std::vector<qint64> taken;
        int hits = 0;
        bool done = false;
        // Rounds growing while candidates turn out not to hold the term.
        for (int round = 0, count = shape.firstPage; round < 4 && !done && hits < shape.firstPage;
             ++round, count *= 2) {
            const std::optional<std::vector<qint64>> next = nextByKey(db, among, above, count, done);
            if (!next)
                break;
            std::vector<Part> read =
                readParts(db, more, parts, candidateStatements(term, *next, parts, lettersPerPart), merged);
            if (firstFailure(read, error))
                return false;
            for (Part &part : read) {
                hits += part.rows.Rows();
                found.push_back(std::move(part));
            }
            taken.insert(taken.end(), next->begin(), next->end());
        }
        if (hits > 0 && !more.cancelled()) {
            TDBRecordsets first;
            if (mergeParts(found, pad, first, error))
                more.showFirst(first);
        }
        std::sort(taken.begin(), taken.end());
        rest.clear();
        std::set_difference(ids->begin(), ids->end(), taken.begin(), taken.end(), std::back_inserter(rest));
    }
    if (!rest.empty() || found.empty()) {
        std::vector<Part> read =
            readParts(db, more, parts, candidateStatements(term, rest, parts, lettersPerPart), merged);
        if (firstFailure(read, error))
            return false;
        std::move(read.begin(), read.end(), std::back_inserter(found));
    }
    return mergeParts(found, pad, rows, error);
}

} // namespace notella::archive
