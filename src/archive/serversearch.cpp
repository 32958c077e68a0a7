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

// Candidate ids per statement, and the largest share of the letters (one in
// so many) that is still read by id rather than in ranges.
constexpr size_t CandidateBatch = 1000;
constexpr qint64 MaxCandidateShare = 20;

} // namespace

bool serverSearch(TTivra &db, ServerConnections &more, const QString &columns, const QString &term,
                  bool signatures, int parts, TDBRecordsets &rows, QString &error, qint64 lettersPerPart)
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
    // With few letters another connection costs more than it saves.
    parts =
        int(std::clamp<qint64>(std::min<qint64>(parts, span / std::max<qint64>(lettersPerPart, 1)), 1, 64));
    // Without a blank's weight the parts cannot be merged as the server sorts.
    if (pad.isEmpty())
        parts = 1;

    // Each part's statement, given the columns it reads; in id order, the
    // parts' ids ascending from one part to the next.
    std::vector<std::function<QString(const QString &)>> statements;
    if (signatures && lowered.size() >= 3 && !pad.isEmpty() && db.ISTable(serverSliceMarker())) {
        // The candidates that the slices leave are read by id, in batches, on
        // every connection: beyond a share of the letters, reading them in
        // ranges is quicker.
        const qint64 limit = std::max<qint64>(span / MaxCandidateShare, qint64(CandidateBatch));
        if (const std::optional<std::vector<qint64>> ids = sliceCandidates(db, lowered, limit)) {
            // At least one batch for each connection.
            const size_t perBatch = size_t(std::clamp<qint64>(
                std::min<qint64>((qint64(ids->size()) + parts - 1) / parts, lettersPerPart), 1,
                qint64(CandidateBatch)));
            for (size_t first = 0; first < ids->size() || first == 0; first += perBatch) {
                QStringList batch;
                for (size_t i = first; i < std::min(ids->size(), first + perBatch); ++i)
                    batch << QString::number((*ids)[i]);
                statements.push_back([term, batch](const QString &select) {
                    return serverCandidateSearchSelect(select, term, batch);
                });
            }
            parts = std::min(parts, int(statements.size()));
        }
    }
    if (statements.empty()) {
        for (int p = 0; p < parts; ++p) {
            // The outer ranges are open, so a letter stored meanwhile is not missed.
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
    }
    const bool merge = statements.size() > 1;
    const QString select = merge ? columns + QStringLiteral(", ") + sortColumns() : columns;

    // Each connection reads the next statement not yet taken; one that cannot
    // connect (the server's limit reached) leaves the statements to the others.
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
    for (int p = 1; p < parts; ++p) {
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
    for (const Part &part : found) {
        if (!part.ok) {
            error = part.error;
            return false;
        }
    }
    if (!merge) {
        rows = std::move(found[0].rows);
        return true;
    }

    // Merged by the keys; equal keys from the earlier part first, which holds
    // the lower ids, and within a part they come by id already.
    const TDBRecordsets &first = found[0].rows;
    const int width = int(first.Columns.size()) - int(SortColumns.size());
    if (width <= 0 || first.ColumnIndex(SortColumns[0]) != width) {
        error = QStringLiteral("Die Suchergebnisse ließen sich nicht zusammenführen.");
        return false;
    }
    QStringList names = first.Columns.mid(0, width);
    QList<TTypeInfo> types;
    for (const QString &name : names)
        types << first.GetValType(name);
    rows.ClearRecordset();
    rows.SetColumns(names, types);
    std::size_t total = 0;
    for (const Part &part : found)
        total += std::size_t(part.rows.Rows());
    rows.ReserveRows(total);

    const int count = int(found.size());
    std::vector<int> at(found.size(), 0);
    std::vector<std::vector<QString>> keys(found.size());
    const auto keysOf = [&](int p) {
        std::vector<QString> &k = keys[size_t(p)];
        k.clear();
        for (int i = 0; i < int(SortColumns.size()); ++i)
            k.push_back(found[size_t(p)].rows.GetValue(at[size_t(p)], width + i));
    };
    const auto before = [&](int a, int b) {
        const std::vector<QString> &ka = keys[size_t(a)], &kb = keys[size_t(b)];
        for (size_t i = 0; i < ka.size(); ++i) {
            // Weights pad with a blank's weight, bytes with a blank.
            const int c = compareKey(ka[i], kb[i], i % 2 ? QStringView(u"20") : QStringView(pad));
            if (c != 0)
                return c < 0;
        }
        return false;
    };
    for (int p = 0; p < count; ++p)
        if (found[size_t(p)].rows.Rows() > 0)
            keysOf(p);
    for (;;) {
        int best = -1;
        for (int p = 0; p < count; ++p)
            if (at[size_t(p)] < found[size_t(p)].rows.Rows() && (best < 0 || before(p, best)))
                best = p;
        if (best < 0)
            break;
        const TDBRecordsets &from = found[size_t(best)].rows;
        for (int c = 0; c < width; ++c)
            rows.AppendValue(from.GetValue(at[size_t(best)], c));
        if (++at[size_t(best)] < from.Rows())
            keysOf(best);
    }
    return true;
}

} // namespace notella::archive
