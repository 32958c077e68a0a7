#include "serversearch.h"

#include "archivesql.h"
#include "serverquery.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QStringView>

#include <algorithm>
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
    QString error;
    bool onMain = false; // no connection of its own: read after the first part
};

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
    // Without a blank's weight the ranges cannot be merged as the server sorts.
    if (pad.isEmpty())
        parts = 1;

    const QString select = parts > 1 ? columns + QStringLiteral(", ") + sortColumns() : columns;
    std::vector<QString> statements;
    for (int p = 0; p < parts; ++p) {
        // The outer ranges are open, so a letter stored meanwhile is not missed.
        QStringList bounds;
        if (p > 0)
            bounds << QStringLiteral("id >= %1").arg(low + span * p / parts);
        if (p + 1 < parts)
            bounds << QStringLiteral("id < %1").arg(low + span * (p + 1) / parts);
        statements.push_back(
            serverSignatureSearchSelect(select, term, lowered, bounds.join(QStringLiteral(" AND "))));
    }

    std::vector<Part> found(static_cast<size_t>(parts));
    const auto read = [&](TTivra &on, Part &part, const QString &statement) {
        part.ok = on.DB_SELECT(statement);
        if (part.ok)
            part.rows = std::move(on.Recordset);
        else
            part.error = connectionError(on);
    };
    std::vector<std::thread> threads;
    for (int p = 1; p < parts; ++p) {
        threads.emplace_back([&, p] {
            TTivra own;
            if (more.open(own)) {
                read(own, found[size_t(p)], statements[size_t(p)]);
                own.FreeDBConnection();
            } else {
                found[size_t(p)].onMain = true;
            }
        });
    }
    read(db, found[0], statements[0]);
    for (std::thread &t : threads)
        t.join();
    // A server that takes no further connection (its limit reached) still answers on this one.
    for (int p = 1; p < parts; ++p)
        if (found[size_t(p)].onMain && !more.cancelled())
            read(db, found[size_t(p)], statements[size_t(p)]);
    for (const Part &part : found) {
        if (!part.ok) {
            error = part.error;
            return false;
        }
    }
    if (parts == 1) {
        rows = std::move(found[0].rows);
        return true;
    }

    // Merged by the keys; equal keys from the lower range first, which holds
    // the lower ids, and within a range they come by id already.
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

    std::vector<int> at(static_cast<size_t>(parts), 0);
    std::vector<std::vector<QString>> keys(static_cast<size_t>(parts));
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
    for (int p = 0; p < parts; ++p)
        if (found[size_t(p)].rows.Rows() > 0)
            keysOf(p);
    for (;;) {
        int best = -1;
        for (int p = 0; p < parts; ++p)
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
