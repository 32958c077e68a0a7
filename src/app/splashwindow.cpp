/*
 * Shows a frameless start window with name, version and a status line that can change while
 * start-up keeps the event loop busy. setTexts and setStatus may be called before or after
 * showWithTimeout, which centres the window and lets a timer hide it.
 */
#include "splashwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace notella
{

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_name(new QLabel(this)), m_version(new QLabel(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("SplashWindow"));
    setFixedSize(350, 250);
    // Needed for the white below: a plain child-style widget paints the palette's window colour
    // only with this set.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_name->setObjectName(QStringLiteral("ProgramName"));
    m_version->setObjectName(QStringLiteral("VersionLine"));
    m_status->setObjectName(QStringLiteral("StatusLine"));
    QFont big = font();
    big.setPointSize(20);
    big.setBold(true);
    m_name->setFont(big);
    for (QLabel *l : {m_name, m_version, m_status})
        l->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addStretch();
    layout->addWidget(m_status);
}

void SplashWindow::setTexts(const QString &name, const QString &version)
{
    m_name->setText(name);
    m_name->setAccessibleName(name);
    m_version->setText(version);
    m_version->setAccessibleName(version);
}

void SplashWindow::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setAccessibleName(text);
    if (isVisible()) {
        // Start-up may not return to the event loop for a while, so the text is painted at once.
        // User input stays queued, so no click or key acts on a half-started program.
        m_status->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void SplashWindow::showWithTimeout()
{
    // On a 1920 x 1080 screen at the origin the centre is (959, 539), less (174, 124) for the
    // window, giving the corner (785, 415).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    QTimer::singleShot(TimeoutMs, this, &QWidget::hide);
}

} // namespace notella
