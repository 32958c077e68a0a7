#include "archivesearch.h"

#include "archivesql.h"
#include "germanorder.h"
#include "jetsql.h"
#include "likeindex.h"
#include "sqlcipherprovider.h"
#include "tivra.h"
#include "tivraconnect.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace notella::archive
{

namespace
{

// What the merge needs of a letter found: its id and its recipient.
struct Found {
    qint64 id = 0;
    std::optional<QByteArray> e0; // nullopt: NULL, which SQLite sorts before any text
    std::optional<QByteArray> e1;
};

using Range = std::vector<Found>;

// Reads one range's statement; false on any failure or on a recipient that is
// neither text nor NULL (its place among texts would need SQLite's rules).
bool readRange(sqlite3 *db, const QByteArray &sql, Range &out)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int rc = SQLITE_OK;
    bool ok = true;
    while (ok && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Found f;
        f.id = sqlite3_column_int64(statement, 0);
        for (int c = 1; c <= 2 && ok; ++c) {
            std::optional<QByteArray> &text = c == 1 ? f.e0 : f.e1;
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_TEXT:
                text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                  sqlite3_column_bytes(statement, c));
                break;
            default:
                ok = false;
            }
        }
        out.push_back(std::move(f));
    }
    sqlite3_finalize(statement);
    return ok && rc == SQLITE_DONE;
}

int compareText(const GermanOrder::TextComparer &compare, const std::optional<QByteArray> &a,
                const std::optional<QByteArray> &b)
{
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return compare(*a, *b);
}

bool fileMoved(sqlite3 *db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

} // namespace

std::optional<QList<qint64>> parallelSearch(TTivra &tivra, const QString &term, int limit, int ranges)
{
    TTivraConnect *connection = tivra.DBConnection();
    auto *provider = connection ? dynamic_cast<SqlCipherProvider *>(connection->OleConnect.get()) : nullptr;
    sqlite3 *own = provider ? provider->handle() : nullptr;
    // Inside a transaction the second connection would not see what it changed;
    // a file replaced under the connection is reopened by the single statement.
    if (!own || limit <= 0 || ranges <= 0 || sqlite3_get_autocommit(own) == 0 || fileMoved(own))
        return std::nullopt;

    qint64 low = 0, high = -1;
    {
        sqlite3_stmt *bounds = nullptr;
        const bool ok = sqlite3_prepare_v2(own, "SELECT min(id), max(id) FROM dokumente", -1, &bounds,
                                           nullptr) == SQLITE_OK &&
                        sqlite3_step(bounds) == SQLITE_ROW;
        if (ok && sqlite3_column_type(bounds, 0) != SQLITE_NULL) {
            low = sqlite3_column_int64(bounds, 0);
            high = sqlite3_column_int64(bounds, 1);
        }
        sqlite3_finalize(bounds);
        if (!ok)
            return std::nullopt;
    }
    if (high < low)
        return QList<qint64>{}; // no letters

    sqlite3 *second = provider->reader();
    if (!second)
        return std::nullopt;

    // Each range sorted as the list is and cut to the list's length: the first
    // `limit` of all ranges are among the first `limit` of each.
    const qint64 span = high - low + 1;
    ranges = int(std::min<qint64>(ranges, span));
    const QString head = QStringLiteral("SELECT TOP %1 id, e0, e1 FROM dokumente WHERE ").arg(limit);
    const QString condition = u'(' + searchCondition(term, db_MSAccess) + u')';
    const QString order = recipientThenIdOrder(db_MSAccess);
    std::vector<QByteArray> statements;
    for (int r = 0; r < ranges; ++r) {
        const qint64 from = low + span * r / ranges;
        const qint64 to = low + span * (r + 1) / ranges - 1;
        // The outer ranges are open, so a letter stored meanwhile is not missed.
        QString bounds;
        if (r > 0)
            bounds += QStringLiteral("id >= %1 AND ").arg(from);
        if (r + 1 < ranges)
            bounds += QStringLiteral("id <= %1 AND ").arg(to);
        statements.push_back(JetSql::toSqlite(head + bounds + condition + order).toUtf8());
    }

    std::vector<Range> found(size_t(ranges), Range{});
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](sqlite3 *db) {
        try {
            for (int r; !failed && (r = next++) < ranges;)
                if (!readRange(db, statements[size_t(r)], found[size_t(r)]))
                    failed = true;
        } catch (...) {
            failed = true;
        }
    };
    std::thread helper(work, second);
    work(own);
    helper.join();
    if (failed)
        return std::nullopt;

    // Merged by recipient; equal recipients from the lower range first, which
    // holds the lower ids, and within a range they come by id already.
    const GermanOrder::TextComparer compare;
    const auto before = [&compare](const Found &a, const Found &b) {
        const int c = compareText(compare, a.e0, b.e0);
        return c != 0 ? c < 0 : compareText(compare, a.e1, b.e1) < 0;
    };
    std::vector<size_t> at(size_t(ranges), 0);
    QList<qint64> ids;
    while (ids.size() < limit) {
        int best = -1;
        for (int r = 0; r < ranges; ++r) {
            const Range &range = found[size_t(r)];
            if (at[size_t(r)] < range.size() &&
                (best < 0 || before(range[at[size_t(r)]], found[size_t(best)][at[size_t(best)]])))
                best = r;
        }
        if (best < 0)
            break;
        ids.append(found[size_t(best)][at[size_t(best)]++].id);
    }
    return ids;
}

// The search through the letters' pictures (LikeIndex): the letters whose
// picture holds every piece of the term, and those stored after the last
// picture by a writer without the triggers; LIKE then decides as always.
std::optional<QString> pictureSearchSelect(TTivra &tivra, const QString &columns, const QString &term)
{
    const QByteArray wanted = LikeIndex::termPicture(term);
    if (wanted.isEmpty() || !tivra.ISTable(QStringLiteral("dokumente_suchbild")))
        return std::nullopt;
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(
               " FROM dokumente WHERE id IN (SELECT id FROM dokumente_suchbild WHERE suchtreffer(bild, "
               "X'%1') UNION ALL SELECT id FROM dokumente WHERE id > IFNULL((SELECT max(id) FROM "
               "dokumente_suchbild), 0)) AND (")
               .arg(QString::fromLatin1(wanted.toHex())) +
           searchCondition(term, db_MSAccess) + u')' + recipientThenIdOrder(db_MSAccess);
}

QString searchListSelect(TTivra *tivra, const QString &columns, const QString &term)
{
    const TTivraTyp kind = tivra ? tivra->DBType() : db_MSAccess;
    if (tivra && kind != db_MYSQL)
        if (const std::optional<QString> select = pictureSearchSelect(*tivra, columns, term))
            return *select;
    const int limit = listLimit(columns);
    const std::optional<QList<qint64>> ids =
        tivra && kind != db_MYSQL && limit > 0 ? parallelSearch(*tivra, term, limit) : std::nullopt;
    if (!ids)
        return searchSelect(columns, term, kind);
    QStringList list;
    list.reserve(ids->size());
    for (const qint64 id : *ids)
        list << QString::number(id);
    const QString where =
        list.isEmpty() ? QStringLiteral("id IS NULL") : QStringLiteral("id IN (") + list.join(u',') + u')';
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente WHERE ") + where +
           recipientThenIdOrder(kind);
}

} // namespace notella::archive
