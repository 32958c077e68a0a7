#pragma once
// The program's icons: one set at one size per place, looked up by
// freedesktop name in the desktop's icon theme, with the bundled Breeze
// icons where the theme has none.

#include <QIcon>
#include <QSize>

class QToolButton;
class QWidget;

namespace notella
{

// The size of the icons above the captions of ribbon buttons.
inline constexpr QSize kRibbonIconSize{32, 32};
// The size of the icons in tool bars and button rows.
inline constexpr QSize kToolIconSize{22, 22};

// The desktop theme's icon `name`, else the bundled one; null when neither exists.
QIcon themeIcon(const QString &name);
// Only the bundled icon, which is what the tests and the manual's pictures show.
QIcon bundledIcon(const QString &name);

// A ribbon button with its icon above the caption, added to `page` (whose
// layout is a row ending in a stretch) before that stretch.
QToolButton *addRibbonButton(QWidget *page, const QString &objectName, const QString &caption,
                             const QString &hint, const QIcon &icon);

} // namespace notella
