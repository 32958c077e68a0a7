#include "storedlines.h"

#include <QStringList>

namespace notella
{

QString storedLines(const QString &plainText)
{
    if (plainText.isEmpty())
        return {};
    QStringList lines = plainText.split(u'\n');
    // A stored value ends with a line break; loaded back into a box it would
    // otherwise grow by one empty line at every save.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QString boxLines(const QString &stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace notella
