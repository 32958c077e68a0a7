#include "qticons.h"

#include <QFile>

namespace notella
{

QIcon bundledIcon(const QString &name)
{
    QIcon icon;
    for (const char *size : {"22", "32"}) {
        const QString file = QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(size), name);
        if (QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
}

QIcon themeIcon(const QString &name)
{
    return QIcon::fromTheme(name, bundledIcon(name));
}

} // namespace notella
