#pragma once
// Status-bar panels carry no fixed accessible name, so a screen reader reads
// the text they show; this tells it when that text changes. The windows with
// the lock keys and the clock in their status bar build it here.

#include "lockkeys.h"

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QTimer;

namespace notella
{

// Shows the text in the panel and announces the new name (Qt's label does not
// announce a new text by itself).
void setPanelText(QLabel *panel, const QString &text);

// The status bar of a window with the lock keys ("NUM", "CAPS", "SCROLL", shown
// disabled while the key is off), the time and the date, refreshed every
// second while running, and optionally a text panel that takes the rest.
class ClockStatusPanels : public QObject
{
public:
    enum class Panel { Text, Num, Caps, Scroll, Time, Date };
    // The main window spaces its panels; the dialogs centre them in a minimum width.
    enum class Look { Spaced, Centred };

    // Adds the panels to the bar in the given order. textDescription: what a
    // screen reader says the text panel shows.
    ClockStatusPanels(QStatusBar *bar, const QList<Panel> &order, Look look, LockKeysSource lockKeys,
                      const QString &textDescription = QString());

    // nullptr for a panel the bar does not have.
    QLabel *panel(Panel which) const;

    // Shows the current date, time and lock states.
    void update();
    // Updates now and then every second until stop().
    void start();
    void stop();

private:
    QList<std::pair<Panel, QLabel *>> m_panels;
    LockKeysSource m_lockKeys;
    QTimer *m_timer;
};

} // namespace notella
