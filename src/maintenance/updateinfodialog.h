#pragma once
// "Infobereich Internet-Update": shows the product page (or the page it
// redirects to) before a download, with OK and cancel.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextBrowser;

class UpdateInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateInfoDialog(QWidget *parent = nullptr);

    // Shows the page modally; true when closed with "&OK".
    bool showPage(const QString &html);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QCheckBox *m_keepShowing;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
