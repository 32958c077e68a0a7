/*
 * Shows an HTML page in a modal dialog and reports whether the user agreed to it. The constructor
 * builds the widgets and connects the two buttons to accept and reject; showPage then fills the
 * browser and waits for that result. The dialog can be used again, as each call replaces the page.
 */
#include "updateinfodialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The flags leave out the close box, so the dialog ends through its buttons or the keyboard;
// Escape counts as cancel.
UpdateInfoDialog::UpdateInfoDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_browser(new QTextBrowser(this)),
      m_keepShowing(new QCheckBox(QStringLiteral("W&eiterhin anzeigen"), this)),
      m_ok(new QPushButton(QStringLiteral("&OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Abbrechen"), this))
{
    setObjectName(QStringLiteral("UpdateInfoDialog"));
    setWindowTitle(QStringLiteral("Infobereich Internet-Update"));
    setAccessibleName(windowTitle());
    setModal(true);
    resize(560, 420);

    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setAccessibleName(windowTitle());
    // Links open in the user's browser; the page itself never navigates or
    // reads local files.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        // Links with other schemes, such as file or mailto, do nothing when clicked. QUrl keeps
        // schemes in lower case, so a link written with "HTTP" passes too.
        if (url.scheme() == u"http" || url.scheme() == u"https")
            QDesktopServices::openUrl(url);
    });

    m_keepShowing->setObjectName(QStringLiteral("chkWeiterhinAnzeigen"));
    m_keepShowing->setAccessibleName(QStringLiteral("Weiterhin anzeigen"));
    // A hidden widget takes no room in the layout, so just the two buttons are seen.
    m_keepShowing->setVisible(false);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnAbbrechen"));
    m_cancel->setAccessibleName(QStringLiteral("Abbrechen"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_keepShowing);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
}

bool UpdateInfoDialog::showPage(const QString &html)
{
    m_browser->setHtml(html);
    return exec() == QDialog::Accepted;
}
