/*
 * Shows a short text in a frameless window on top of the others while the calling thread is busy.
 * `ShowText` may be called again to change the text; the note stays until `CloseMessage` hides it,
 * and can be reused afterwards.
 */
#include "waitnote.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

WaitNote::WaitNote(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_panel(new QLabel(this))
{
    setObjectName(QStringLiteral("WaitNote"));
    setAccessibleName(QStringLiteral("Hinweis"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    m_panel->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    resize(300, 80);
}

void WaitNote::ShowText(const QString &text)
{
    m_panel->setText(text);
    m_panel->setAccessibleName(text);
    // Centre minus half the note's size: on a 1920 by 1080 screen at the origin, (959, 539) less
    // (149, 39) puts the corner at (810, 500).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    repaint();
    // Paint now: the work that follows runs in this thread and blocks the loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitNote::CloseMessage()
{
    hide();
}
