#pragma once
// A small borderless note that stays on top while the program works:
// "Bitte warten!", "Updatestatus wird geprüft!".

#include <QLabel>
#include <QWidget>

class WaitNote : public QWidget
{
    Q_OBJECT
public:
    explicit WaitNote(QWidget *parent = nullptr);

    // Sets the text, shows the window without waiting and paints it at once.
    void ShowText(const QString &text);
    void CloseMessage();
    QString text() const { return m_panel->text(); }

private:
    QLabel *m_panel;
};
