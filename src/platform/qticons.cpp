/*
 * Builds icons from bundled PNG resources, uses them as the fallback for the desktop theme, and
 * puts ready icons on ribbon buttons.
 */
#include "qticons.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <QFile>

namespace notella
{

QIcon bundledIcon(const QString &name)
{
    QIcon icon;
    // Both sizes go into one QIcon, which picks the fitting one when painted; a missing file is
    // skipped.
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

QToolButton *addRibbonButton(QWidget *page, const QString &objectName, const QString &caption,
                             const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(page);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(kRibbonIconSize);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAccessibleName(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setAccessibleDescription(hint);
    button->setAutoRaise(true);
    button->setMinimumWidth(100);
    button->setMinimumHeight(40);
    // The cast is unchecked, so the page needs a QHBoxLayout. With two buttons and the stretch,
    // count() is 3 and the new button goes in at index 2.
    auto *pageLayout = static_cast<QHBoxLayout *>(page->layout());
    pageLayout->insertWidget(pageLayout->count() - 1, button); // before the closing stretch
    return button;
}

} // namespace notella
