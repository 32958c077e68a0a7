#include "qtstatuspanel.h"

#include <QAccessible>
#include <QLabel>

namespace notella
{

void setPanelText(QLabel *panel, const QString &text)
{
    if (panel->text() == text)
        return; // the clock's panels are set every second
    panel->setText(text);
    QAccessibleEvent changed(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace notella
