/*
 * Copies a value character by character with the replacements its database kind needs; literal
 * adds the surrounding double quotes that escape leaves out.
 */
#include "sqlquote.h"

namespace SqlQuote
{

QString escape(const QString &value, TTivraTyp kind)
{
    QString out;
    // Eight spare characters let a value with few replacements grow without a second allocation.
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (c == u'"') {
            out += QStringLiteral("\"\"");
        } else if (c == u'\\' && kind == db_MYSQL) {
            out += QStringLiteral("\\\\");
        } else if (c == QChar(0)) {
            if (kind == db_MYSQL)
                out += QStringLiteral("\\0");
        } else {
            out += c;
        }
    }
    return out;
}

QString literal(const QString &value, TTivraTyp kind)
{
    return u'"' + escape(value, kind) + u'"';
}

} // namespace SqlQuote
