/*
 * Turns SQL templates and date values into text for the database kind of one process-wide
 * component. InitTivra stores that component in a guarded static pointer, and the converting
 * functions read its DBType at every call; without a live component they show an error message and
 * return an empty string. SQLFormats works on a copy of the template: for MySQL and Access it
 * replaces the key type marker, then it turns the first row limit marker into TOP or LIMIT, and
 * finally it blanks out leftover markers.
 */
#include "sqlconvert.h"

#include "dialogs.h"
#include "tivra.h"

#include <QPointer>

namespace
{
// A guarded pointer: a component that is gone counts as no component.
QPointer<TTivra> currentTivra;

const QString topMarker = QStringLiteral("#!top");

void showError(const QString &text)
{
    notella::dialogs().message({notella::MsgIcon::None, QString(), text, notella::MsgButton::Ok});
}

// Index of the ')' that closes the '(' at open; -1 when the text is unbalanced.
qsizetype matchingClose(const QString &s, qsizetype open)
{
    // Starts at 0 and becomes 1 at open itself, so in "(a(b)c)" the inner pair brings it back to 1
    // and the answer is index 6.
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s[i] == u'(')
            ++depth;
        else if (s[i] == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// The row count of the first row-limit marker: the first element of its argument list.
QString rowLimitArgument(const QString &sql)
{
    const qsizetype marker = sql.indexOf(topMarker, 0, Qt::CaseInsensitive);
    if (marker < 0)
        return {};
    const qsizetype open = sql.indexOf(u'(', marker);
    if (open < 0)
        return {};
    const qsizetype close = matchingClose(sql, open);
    const QString inner = close < 0 ? sql.mid(open + 1) : sql.mid(open + 1, close - open - 1);
    // Only a comma outside nested parentheses ends the first element: "max(1,2), x" gives
    // "max(1,2)", not "max(1".
    int depth = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'(')
            ++depth;
        else if (inner[i] == u')')
            --depth;
        else if (inner[i] == u',' && depth == 0)
            return inner.left(i).trimmed();
    }
    return inner.trimmed();
}

// Deletes the first marker with its parenthesised argument and the one character after it.
void removeMarker(QString &sql)
{
    const qsizetype marker = sql.indexOf(topMarker, 0, Qt::CaseInsensitive);
    if (marker < 0)
        return;
    qsizetype i = marker + topMarker.size();
    while (i < sql.size() && sql[i] == u' ')
        ++i;
    if (i < sql.size() && sql[i] == u'(') {
        const qsizetype close = matchingClose(sql, i);
        // Taking one character beyond the parenthesis keeps the blanks before and after the marker
        // from both staying; std::min covers a marker at the very end.
        const qsizetype end = close < 0 ? sql.size() : std::min(close + 2, sql.size());
        sql.remove(marker, end - marker);
    }
}

void rewriteAsLimit(QString &sql)
{
    if (!sql.contains(topMarker, Qt::CaseSensitive))
        return;
    // The argument has to be read before removeMarker deletes it. "SELECT #!top(5) * FROM t"
    // becomes "SELECT * FROM t LIMIT 5 ".
    sql += QStringLiteral(" LIMIT ") + rowLimitArgument(sql) + u' ';
    removeMarker(sql);
}

void rewriteAsTop(QString &sql)
{
    const qsizetype at = sql.indexOf(topMarker, 0, Qt::CaseSensitive);
    if (at < 0)
        return;
    // TOP goes in front of the marker, which stays in place for removeMarker to find. "SELECT
    // #!top(5) * FROM t" ends up with " TOP 5 " where the marker was.
    sql.insert(at, QStringLiteral(" TOP ") + rowLimitArgument(sql) + u' ');
    removeMarker(sql);
}

QString datePart(TTivraTyp kind, const QDate &d)
{
    // 5 March 2024 gives 2024-3-5 here and 3/5/2024 below; the parts are not padded with zeros.
    if (kind == db_MYSQL)
        return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}
} // namespace

void TTivraSQLConvert::InitTivra(TTivra *ATivra)
{
    if (ATivra)
        currentTivra = ATivra;
}

TTivra *TTivraSQLConvert::CurrentTivra()
{
    return currentTivra.data();
}

QString TTivraSQLConvert::SQLFormats(const QString &SQL)
{
    if (!currentTivra) {
        showError(QStringLiteral("Fehler beim Konvertieren zu dem SQL Format."));
        return {};
    }
    QString sql = SQL;
    switch (currentTivra->DBType()) {
    case db_MSSQL:
        rewriteAsTop(sql);
        break;
    case db_MYSQL:
        sql.replace(QStringLiteral("#!autoinc"), QStringLiteral("int AUTO_INCREMENT"), Qt::CaseInsensitive);
        rewriteAsLimit(sql);
        break;
    case db_MSAccess:
        sql.replace(QStringLiteral("#!autoinc"), QStringLiteral("COUNTER"), Qt::CaseInsensitive);
        rewriteAsTop(sql);
        break;
    default:
        // A kind without a dialect here gets "0" in place of the whole statement.
        return QStringLiteral("0");
    }
    sql.replace(topMarker, QStringLiteral(" "), Qt::CaseInsensitive);
    return sql;
}

QString TTivraSQLConvert::DateToSQLDate(const QDate &ADate)
{
    if (!currentTivra) {
        showError(QStringLiteral("Fehler beim Konvertieren zu SQL Datum."));
        return {};
    }
    switch (currentTivra->DBType()) {
    case db_MSSQL:
    case db_MSAccess:
        return u'#' + datePart(currentTivra->DBType(), ADate) + u'#';
    case db_MYSQL:
        return u'\'' + datePart(db_MYSQL, ADate) + u'\'';
    default:
        return QStringLiteral("0");
    }
}

QString TTivraSQLConvert::DateTimeToSQLDateTime(const QDateTime &ADateTime)
{
    if (!currentTivra) {
        showError(QStringLiteral("Fehler beim Konvertieren zu SQL Datum."));
        return {};
    }
    const TTivraTyp kind = currentTivra->DBType();
    const QTime t = ADateTime.time();
    const QString text = datePart(kind, ADateTime.date()) +
                         QStringLiteral(" %1:%2:%3").arg(t.hour()).arg(t.minute()).arg(t.second());
    switch (kind) {
    case db_MSSQL:
    case db_MSAccess:
        return u'#' + text + u'#';
    case db_MYSQL:
        return u'\'' + text + u'\'';
    default:
        // Unlike DateToSQLDate, which gives "0", an unsupported kind gives an empty string.
        return {};
    }
}
