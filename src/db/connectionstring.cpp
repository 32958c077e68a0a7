/*
 * Splits a connection string into items in one pass from left to right and looks them up by key,
 * the first match winning.
 */
#include "connectionstring.h"

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype keyEnd = i;
        // Stopping at ';' as well keeps a piece without '=' from swallowing the next one.
        while (keyEnd < n && text[keyEnd] != u'=' && text[keyEnd] != u';')
            ++keyEnd;
        Item item;
        item.key = text.mid(i, keyEnd - i).trimmed();
        i = keyEnd;
        if (i < n && text[i] == u'=') {
            ++i;
            qsizetype start = i;
            // Skip blanks only to see whether a braced value follows.
            qsizetype look = i;
            while (look < n && text[look] == u' ')
                ++look;
            if (look < n && text[look] == u'{') {
                qsizetype close = text.indexOf(u'}', look + 1);
                // In "Driver={A;B};Server=x" this jumps past the inner ';', so the value is
                // "{A;B}". A brace that is not closed takes the rest of the text.
                i = close < 0 ? n : close + 1;
            }
            while (i < n && text[i] != u';')
                ++i;
            // Cut from start, not look, so blanks around a value are kept.
            item.value = text.mid(start, i - start);
        }
        if (i < n && text[i] == u';')
            ++i;
        // Drops the empty pieces that ";;" leaves.
        if (!item.key.isEmpty() || !item.value.isEmpty())
            result.m_items.append(item);
    }
    return result;
}

bool ConnectionString::contains(const QString &key) const
{
    for (const Item &item : m_items)
        if (item.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ConnectionString::value(const QString &key) const
{
    for (const Item &item : m_items)
        if (item.key.compare(key, Qt::CaseInsensitive) == 0)
            return item.value;
    return {};
}
