/*
 * Shows the progress of a transfer in a small window, driven through the progress interface it
 * implements. Install registers a factory that creates such a window on request; Oeffne then sets
 * range and texts and shows it, SetPosition and Step move the bar, and Schliesse hides it. Each
 * change repaints at once.
 */
#include "tivraloaddialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TTivraLoadDialog::TTivraLoadDialog(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_title(new QLabel(QStringLiteral("Lade / Speichere"), this)), m_bar(new QProgressBar(this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("TTivraLoadDialog"));
    setWindowTitle(QStringLiteral("Lade / Speichere"));
    setAccessibleName(QStringLiteral("Lade / Speichere"));
    resize(432, 153);

    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->setAccessibleName(QStringLiteral("Lade / Speichere"));
    m_title->move(8, 8);
    m_title->adjustSize();

    m_bar->setObjectName(QStringLiteral("LadeStatus"));
    m_bar->setAccessibleName(QStringLiteral("Fortschritt"));
    m_bar->setGeometry(8, 24, 409, 17);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);

    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setGeometry(8, 48, 409, 65);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setTextFormat(Qt::PlainText);

    // Centred by its own size on the usable area of the primary screen; without a screen the
    // position is left to the system.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TTivraLoadDialog::~TTivraLoadDialog() = default;

void TTivraLoadDialog::Install()
{
    SetTivraProgressFactory([] { return std::make_unique<TTivraLoadDialog>(); });
}

void TTivraLoadDialog::Oeffne(int AMax, const QString &ACaption, const QString &AText)
{
    // No close command: the transfer ends the window, not the user.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // Has to follow setWindowFlag, which hides a window when its flags change.
    show();
    setWindowTitle(ACaption);
    m_status->setText(AText);
    // Zeroed before the new maximum, since a value left above a smaller maximum would reset the
    // bar.
    m_bar->setValue(0);
    m_bar->setMaximum(AMax);
    repaint();
}

void TTivraLoadDialog::SetPosition(int APos, const QString &AStatusText)
{
    // QProgressBar ignores values outside its range, so an overshoot would leave the bar short of
    // its end.
    m_bar->setValue(std::clamp(APos, m_bar->minimum(), m_bar->maximum()));
    showStatus(AStatusText);
}

void TTivraLoadDialog::Step(int AStepCount, const QString &AStatusText)
{
    // From 95 of 100, a step of 10 ends at 100.
    m_bar->setValue(std::min(m_bar->value() + AStepCount, m_bar->maximum()));
    showStatus(AStatusText);
}

void TTivraLoadDialog::Schliesse()
{
    hide();
}

void TTivraLoadDialog::showStatus(const QString &text)
{
    if (!text.isEmpty())
        m_status->setText(text);
    // The transfer holds the event loop; paint now or not at all.
    repaint();
}
