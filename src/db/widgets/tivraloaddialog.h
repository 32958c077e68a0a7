#pragma once
// The small progress window of the binary transfers: a caption, a bar from
// 0 to the given maximum and a status text. It stays on top and is painted at
// once at every change, since the transfer keeps the event loop waiting.

#include "bintransfer.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TTivraLoadDialog : public QWidget, public TTivraProgress
{
    Q_OBJECT
public:
    explicit TTivraLoadDialog(QWidget *parent = nullptr);
    ~TTivraLoadDialog() override;

    // Makes every binary transfer of the layer show this window.
    static void Install();

    void Oeffne(int AMax, const QString &ACaption, const QString &AText) override;
    void SetPosition(int APos, const QString &AStatusText) override;
    void Step(int AStepCount, const QString &AStatusText) override;
    void Schliesse() override;

    QProgressBar *LadeStatus() const { return m_bar; }
    QLabel *Status() const { return m_status; }

private:
    void showStatus(const QString &text);

    QLabel *m_title;
    QProgressBar *m_bar;
    QLabel *m_status;
};
