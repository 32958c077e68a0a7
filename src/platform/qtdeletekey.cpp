/*
 * Installs an event filter that swallows Delete presses on the widget and runs a stored action
 * instead.
 */
#include "qtdeletekey.h"

#include <QKeyEvent>
#include <QWidget>

namespace notella
{

namespace
{
class DeleteKeyFilter : public QObject
{
public:
    DeleteKeyFilter(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Modifiers are not tested, so Shift+Delete triggers the action too.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
} // namespace

void onDeleteKey(QWidget *widget, std::function<void()> action)
{
    // The widget is the filter's parent and deletes it.
    widget->installEventFilter(new DeleteKeyFilter(widget, std::move(action)));
}

} // namespace notella
