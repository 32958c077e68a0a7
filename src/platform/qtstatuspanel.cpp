/*
 * Builds a row of status bar labels and refreshes them from the clock and the lock key source. The
 * constructor creates the labels and the timer but neither fills nor starts them; start() does
 * both, and stop() leaves the last values standing. update() walks the list of panels and writes
 * through setPanelText(), so a screen reader is told only of real changes.
 */
#include "qtstatuspanel.h"

#include "clock.h"

#include <QAccessible>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace notella
{

void setPanelText(QLabel *panel, const QString &text)
{
    if (panel->text() == text)
        return; // the clock's panels are set every second
    // The text must be in place before the event goes out, since a listener may read the new name
    // while handling it.
    panel->setText(text);
    QAccessibleEvent changed(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

namespace
{
struct PanelNames {
    QString objectName;
    QString description;
};

PanelNames panelNames(ClockStatusPanels::Panel which, const QString &textDescription)
{
    using P = ClockStatusPanels::Panel;
    switch (which) {
    case P::Text:
        return {QStringLiteral("sbText"), textDescription};
    case P::Num:
        return {QStringLiteral("sbNum"), QStringLiteral("Num Lock")};
    case P::Caps:
        return {QStringLiteral("sbCaps"), QStringLiteral("Caps Lock")};
    case P::Scroll:
        return {QStringLiteral("sbScroll"), QStringLiteral("Scroll Lock")};
    case P::Time:
        return {QStringLiteral("sbZeit"), QStringLiteral("Uhrzeit")};
    case P::Date:
        return {QStringLiteral("sbDatum"), QStringLiteral("Datum")};
    }
    return {};
}
} // namespace

ClockStatusPanels::ClockStatusPanels(QStatusBar *bar, const QList<Panel> &order, Look look,
                                     LockKeysSource lockKeys, const QString &textDescription)
    : QObject(bar), m_lockKeys(std::move(lockKeys)), m_timer(new QTimer(this))
{
    for (const Panel which : order) {
        const PanelNames names = panelNames(which, textDescription);
        // The bar owns the label; m_panels only refers to it.
        auto *panel = new QLabel(bar);
        panel->setObjectName(names.objectName);
        // No fixed name: a screen reader then reads the panel's text, and hears of
        // each change; what the panel shows is its description.
        panel->setAccessibleDescription(names.description);
        const bool permanent = which != Panel::Text;
        if (look == Look::Spaced) {
            panel->setContentsMargins(4, 0, 4, 0);
        } else if (permanent) {
            panel->setMinimumWidth(60);
            panel->setAlignment(Qt::AlignCenter);
        }
        // Permanent widgets sit at the right end, so the text panel comes to their left wherever
        // it stands in the order, and its stretch of 1 takes the free width.
        if (permanent)
            bar->addPermanentWidget(panel);
        else
            bar->addWidget(panel, 1);
        m_panels.append({which, panel});
    }
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ClockStatusPanels::update);
}

QLabel *ClockStatusPanels::panel(Panel which) const
{
    for (const auto &[kind, label] : m_panels) {
        if (kind == which)
            return label;
    }
    return nullptr;
}

void ClockStatusPanels::update()
{
    // Read once per pass, so time and date come from the same instant even at midnight.
    const QDateTime now = Clock::now();
    // Panels stay empty where the platform does not tell the lock states.
    const std::optional<LockKeyStates> locks = m_lockKeys ? m_lockKeys() : std::nullopt;
    for (const auto &[kind, label] : m_panels) {
        // With no states at all the text is empty and the label disabled; with Num Lock known but
        // off, "NUM" stays and is greyed.
        const auto showLock = [&, label = label](const QString &name, bool on) {
            setPanelText(label, locks ? name : QString());
            label->setEnabled(on);
        };
        switch (kind) {
        // Not touched here, so a text set from elsewhere survives the timer.
        case Panel::Text:
            break;
        case Panel::Num:
            showLock(QStringLiteral("NUM"), locks && locks->numLock);
            break;
        case Panel::Caps:
            showLock(QStringLiteral("CAPS"), locks && locks->capsLock);
            break;
        case Panel::Scroll:
            showLock(QStringLiteral("SCROLL"), locks && locks->scrollLock);
            break;
        case Panel::Time:
            setPanelText(label, now.toString(QStringLiteral("HH:mm:ss")));
            break;
        case Panel::Date:
            setPanelText(label, now.toString(QStringLiteral("dd.MM.yyyy")));
            break;
        }
    }
}

void ClockStatusPanels::start()
{
    // Without this first pass the panels would stay blank for a second, until the timer first
    // fires.
    update();
    m_timer->start();
}

void ClockStatusPanels::stop()
{
    m_timer->stop();
}

} // namespace notella
