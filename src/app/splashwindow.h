#pragma once
// The window shown while the program creates its windows.

#include <QLabel>
#include <QWidget>

namespace notella
{

class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 10000;

    explicit SplashWindow(QWidget *parent = nullptr);
    void setTexts(const QString &name, const QString &version);
    void setStatus(const QString &text);
    QString status() const { return m_status->text(); }
    // Shows the window and hides it again after the time-out.
    void showWithTimeout();

private:
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_status;
};

} // namespace notella
