#include "archivesql.h"

#include "germanorder.h"
#include "sqlquote.h"
#include "tivra.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <zlib.h>

namespace notella::archive
{

namespace
{

QString orderByRecipient(TTivraTyp kind)
{
    return GermanOrder::orderBy({QStringLiteral("e0"), QStringLiteral("e1")}, kind);
}

// Searched over the stored form: the message is matched as RTF, as stored.
const QStringList SearchColumns = {QStringLiteral("warum"),     QStringLiteral("betreff"),
                                   QStringLiteral("nachricht"), QStringLiteral("e1"),
                                   QStringLiteral("e0"),        QStringLiteral("datum")};

} // namespace

QString generalFolder()
{
    return QStringLiteral("Allgemein");
}

QString folderSelect(const QString &columns, const std::optional<QString> &folder, TTivraTyp kind)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente");
    if (folder)
        sql += QStringLiteral(" WHERE schuber=") + SqlQuote::literal(*folder, kind);
    return sql + recipientThenIdOrder(kind);
}

QString listOrderFolderSelect(const QString &columns, const std::optional<QString> &folder, int limit)
{
    const QString where =
        folder ? QStringLiteral(" WHERE schuber=") + SqlQuote::literal(*folder, db_MSAccess) : QString();
    // Keys never fall as the order rises, so every letter of the list has a key
    // up to the one at its last place; with fewer letters, above every key.
    const QString lastKey =
        QStringLiteral("IFNULL((SELECT schluessel FROM dokumente_ordnung%1 ORDER BY schluessel "
                       "LIMIT 1 OFFSET %2), X'%3')")
            .arg(where)
            .arg(std::max(limit, 1) - 1)
            .arg(QString(2 * (GermanOrder::ListOrder::KeyBytes + 1), u'F'));
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente_ordnung") +
           (where.isEmpty() ? QStringLiteral(" WHERE ") : where + QStringLiteral(" AND ")) +
           QStringLiteral("schluessel <= ") + lastKey + recipientThenIdOrder(db_MSAccess);
}

int listLimit(const QString &columns)
{
    static const QRegularExpression top(QStringLiteral("^\\s*TOP\\s+(\\d+)\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(columns);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString serverListMarker()
{
    return QStringLiteral("Update_v04");
}

QString recipientThenIdOrder(TTivraTyp kind)
{
    return orderByRecipient(kind) + QStringLiteral(", id");
}

QString serverSearchText(const QString &prefix)
{
    QStringList columns;
    for (const QString &column : SearchColumns)
        columns << prefix + column;
    return QStringLiteral("CONCAT_WS(' ', ") + columns.join(QStringLiteral(", ")) + u')';
}

QByteArray searchSignature(const QByteArray &lowered)
{
    QByteArray signature(SignatureBytes, '\0');
    const auto *bytes = reinterpret_cast<const Bytef *>(lowered.constData());
    for (qsizetype i = 0; i + 3 <= lowered.size(); ++i) {
        const uLong bit = crc32(0, bytes + i, 3) & (SignatureBytes * 8 - 1);
        signature[qsizetype(bit >> 3)] = char(signature[qsizetype(bit >> 3)] | (1 << (bit & 7)));
    }
    return signature;
}

QString signatureBitsCondition(const QByteArray &wanted)
{
    QStringList bits;
    for (int i = 0; i < wanted.size(); ++i) {
        const int mask = quint8(wanted[i]);
        if (mask)
            bits << QStringLiteral("ASCII(SUBSTRING(signatur, %1, 1)) & %2 = %2").arg(i + 1).arg(mask);
    }
    return bits.join(QStringLiteral(" AND "));
}

QString serverCandidateSearchSelect(const QString &columns, const QString &term, const QStringList &ids)
{
    const QString among =
        ids.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("id IN (") + ids.join(u',') + u')';
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente WHERE ") + among +
           QStringLiteral(" AND (") + searchCondition(term, db_MYSQL) + u')' + recipientThenIdOrder(db_MYSQL);
}

QString serverSliceMarker()
{
    return QStringLiteral("Update_v07");
}

QString serverSignatureSearchSelect(const QString &columns, const QString &term,
                                    const QByteArray &loweredTerm, const QString &idRange)
{
    const QString range = idRange.isEmpty() ? QString() : idRange + QStringLiteral(" AND ");
    if (loweredTerm.size() < 3)
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente WHERE ") + range + u'(' +
               searchCondition(term, db_MYSQL) + u')' + recipientThenIdOrder(db_MYSQL);
    // Letters without a signature yet (saved since the last filling) are read as before. The
    // candidates are read first (STRAIGHT_JOIN): the server would otherwise walk every letter and
    // look each one up among them. Only `kandidat` comes from them, so the columns stay the letters'.
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(" FROM (SELECT id AS kandidat FROM dokumente_suche WHERE ") + range +
           QStringLiteral("(signatur IS NULL OR (") + signatureBitsCondition(searchSignature(loweredTerm)) +
           QStringLiteral(
               "))) kandidaten STRAIGHT_JOIN dokumente ON dokumente.id = kandidaten.kandidat WHERE (") +
           searchCondition(term, db_MYSQL) + u')' + recipientThenIdOrder(db_MYSQL);
}

QString serverPageSelect(const QString &columns, const std::optional<QString> &folder, int offset,
                         bool listTable)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                  (listTable ? QStringLiteral("dokumente_liste") : QStringLiteral("dokumente"));
    if (folder)
        sql += QStringLiteral(" WHERE schuber=") + SqlQuote::literal(*folder, db_MYSQL);
    return sql + recipientThenIdOrder(db_MYSQL) +
           QStringLiteral(" LIMIT %1 OFFSET %2").arg(ServerPageRows).arg(offset);
}

QString serverSortKeyMarker()
{
    return QStringLiteral("Update_v05");
}

QString serverSortKey(const QString &column)
{
    // The collation of GermanOrder::orderBy on the server. Its weights compare
    // as bytes in the collation's order; it ignores trailing blanks (PAD SPACE),
    // so a shorter text compares as if padded with blanks, and so is the key: a
    // tab, which weighs less than a blank, still sorts before the end of a text.
    const auto weights = [](const QString &text) {
        return QStringLiteral("WEIGHT_STRING(CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_unicode_520_ci)")
            .arg(text);
    };
    return QStringLiteral("IF(%1 IS NULL, '', LEFT(CONCAT(%2, REPEAT(%3, 32)), 64))")
        .arg(column, weights(column), weights(QStringLiteral("' '")));
}

namespace
{

// The index on (ordner, sk, id) holds a folder's keys in order; the one on (sk, id) all letters'.
QString keyedFolder(const std::optional<QString> &folder)
{
    return folder ? QStringLiteral(" WHERE ordner=") + SqlQuote::literal(*folder, db_MYSQL) : QString();
}

QString andOrWhere(const std::optional<QString> &folder)
{
    return folder ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
}

QString keyAt(const std::optional<QString> &folder, int offset)
{
    return QStringLiteral("HEX((SELECT sk FROM dokumente_liste") + keyedFolder(folder) +
           QStringLiteral(" ORDER BY sk LIMIT 1 OFFSET %1))").arg(offset);
}

} // namespace

QString serverPageBoundsSelect(const std::optional<QString> &folder, int offset)
{
    const QString longNames =
        folder ? QStringLiteral("(SELECT COUNT(*) FROM dokumente_liste WHERE ordner IS NULL AND schuber=") +
                     SqlQuote::literal(*folder, db_MYSQL) + u')'
               : QStringLiteral("0");
    return QStringLiteral("SELECT ") + longNames + QStringLiteral(" AS lang, ") + keyAt(folder, offset) +
           QStringLiteral(" AS von, ") + keyAt(folder, offset + ServerPageRows - 1) +
           QStringLiteral(" AS bis");
}

QString serverPageBeforeSelect(const std::optional<QString> &folder, const QByteArray &lo)
{
    return QStringLiteral("SELECT COUNT(*) AS davor FROM dokumente_liste") + keyedFolder(folder) +
           andOrWhere(folder) + QStringLiteral("sk < X'") + QString::fromLatin1(lo) + u'\'';
}

QString serverKeyRangePageSelect(const QString &columns, const std::optional<QString> &folder, int offset,
                                 const std::optional<QByteArray> &lo, const std::optional<QByteArray> &hi,
                                 int before)
{
    QStringList bounds;
    if (lo)
        bounds << QStringLiteral("sk >= X'") + QString::fromLatin1(*lo) + u'\'';
    if (hi)
        bounds << QStringLiteral("sk <= X'") + QString::fromLatin1(*hi) + u'\'';
    QString sql =
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente_liste") + keyedFolder(folder);
    if (!bounds.isEmpty())
        sql += andOrWhere(folder) + bounds.join(QStringLiteral(" AND "));
    return sql + recipientThenIdOrder(db_MYSQL) +
           QStringLiteral(" LIMIT %1 OFFSET %2").arg(ServerPageRows).arg(offset - before);
}

QString serverSortedPageSelect(TTivra &db, const QString &columns, const std::optional<QString> &folder,
                               int offset)
{
    if (!db.DB_SELECT(serverPageBoundsSelect(folder, offset)) || db.Recordset.Rows() != 1 ||
        db.Recordset.GetValue(0, QStringLiteral("lang")) != u"0")
        return serverPageSelect(columns, folder, offset, true);
    // The keys come back in hex, NULL (read as "NULL") where the folder has no
    // such row; the key of a letter without recipient is empty.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-F]{2})*$"));
    const auto key = [&db](const char *name) -> std::optional<QByteArray> {
        const QString value = db.Recordset.GetValue(0, QString::fromLatin1(name));
        if (!hex.match(value).hasMatch())
            return std::nullopt;
        return value.toLatin1();
    };
    const std::optional<QByteArray> lo = key("von");
    const std::optional<QByteArray> hi = key("bis");
    if (!lo) // nothing from the offset on
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente_liste LIMIT 0");
    // The keys are in list order, so every letter with a key below the page's
    // first key comes before the page, every one above its last key after it:
    // the page lies within the letters from lo to hi, from `before` on.
    int before = 0;
    if (offset > 0) {
        if (!db.DB_SELECT(serverPageBeforeSelect(folder, *lo)) || db.Recordset.Rows() != 1)
            return serverPageSelect(columns, folder, offset, true);
        before = db.Recordset.GetValue(0, QStringLiteral("davor")).toInt();
    }
    // Without a key at the page's last row the folder ends within the page.
    return serverKeyRangePageSelect(columns, folder, offset, offset > 0 ? lo : std::nullopt, hi, before);
}

QString containsPattern(const QString &term)
{
    QString escaped;
    escaped.reserve(term.size() + 2);
    for (const QChar c : term) {
        if (c == u'!' || c == u'%' || c == u'_')
            escaped += u'!';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString searchCondition(const QString &term, TTivraTyp kind)
{
    const QString pattern = SqlQuote::literal(containsPattern(term), kind);
    QStringList conditions;
    for (const QString &column : SearchColumns) {
        if (kind == db_MYSQL) {
            // The server's collation may ignore accents ("a" would find "ä") or be
            // binary (case-sensitive); lower case on both sides, compared as
            // code points, finds umlauts regardless of case and nothing else.
            // CONVERT lets this work on columns of an older, non-Unicode table too.
            conditions << QStringLiteral("LOWER(CONVERT(%1 USING utf8mb4)) COLLATE utf8mb4_bin LIKE "
                                         "LOWER(CONVERT(%2 USING utf8mb4)) ESCAPE \"!\"")
                              .arg(column, pattern);
        } else {
            // The embedded provider's LIKE ignores case for all of Unicode.
            conditions << column + QStringLiteral(" LIKE ") + pattern + QStringLiteral(" ESCAPE \"!\"");
        }
    }
    return conditions.join(QStringLiteral(" OR "));
}

QString searchSelect(const QString &columns, const QString &term, TTivraTyp kind)
{
    // The German order is no index's order, so the embedded database reads the
    // table in its own order and sorts the hits, which for a rare term is
    // several times quicker than walking an index and fetching every letter.
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM dokumente WHERE ") +
           searchCondition(term, kind) + orderByRecipient(kind);
}

QString insertFolderStatement(const QString &name, TTivraTyp kind)
{
    return QStringLiteral("INSERT INTO schubkasten (gruppe) VALUES (") + SqlQuote::literal(name, kind) + u')';
}

QString deleteFolderStatement(const QString &name, TTivraTyp kind)
{
    return QStringLiteral("DELETE FROM schubkasten WHERE gruppe=") + SqlQuote::literal(name, kind);
}

QString moveLetterStatement(int id, const QString &folder, TTivraTyp kind)
{
    return QStringLiteral("UPDATE dokumente SET schuber=") + SqlQuote::literal(folder, kind) +
           QStringLiteral(" WHERE id=") + QString::number(id);
}

QString folderExistsSelect(const QString &folder, TTivraTyp kind)
{
    return QStringLiteral("SELECT gruppe FROM schubkasten WHERE gruppe=") + SqlQuote::literal(folder, kind);
}

QList<int> proportionalWidths(int listWidth)
{
    const int hundredth = listWidth / 100;
    return {30 * hundredth, 25 * hundredth, 50 * hundredth};
}

} // namespace notella::archive
