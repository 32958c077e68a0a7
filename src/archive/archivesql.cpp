#include "archivesql.h"

#include "germanorder.h"
#include "sqlquote.h"

#include <QStringList>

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
    return sql + orderByRecipient(kind);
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
