#include "mainwindow.h"

#include "logo.h"
#include "maincommands.h"
#include "maintenanceconsole.h"
#include "program.h"
#include "programprinter.h"
#include "session.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

void MainWindow::wireMainCommands(notella::ProgramWindows &)
{
    // A maintenance password written into config.ini in the clear is hashed now, not at its first use.
    m_session.config().maintenancePasswordHash();

    m_ribbon.druckerEinstellen->setEnabled(true);
    connect(m_ribbon.druckerEinstellen, &QToolButton::clicked, this, [] { notella::runPrinterSetup(); });

    m_ribbon.logoAendern->setEnabled(true);
    connect(m_ribbon.logoAendern, &QToolButton::clicked, this,
            [this] { notella::changeLogo(m_session.programFolder()); });

    m_ribbon.wartung->setEnabled(true);
    connect(m_ribbon.wartung, &QToolButton::clicked, this, [this] {
        notella::runMaintenanceConsole(*m_tivra1, [this](const QString &entry) {
            return m_session.config().maintenancePasswordMatches(entry);
        });
    });

    // F1 clicks this button, so replacing its action covers both. Only the
    // clicked connections go: the tool button's own pressed/released ones stay.
    disconnect(m_ribbon.onlinehilfe, &QToolButton::clicked, nullptr, nullptr);
    m_ribbon.onlinehilfe->setEnabled(true);
    connect(m_ribbon.onlinehilfe, &QToolButton::clicked, this,
            [this] { notella::openHelpFile(m_session.programFolder()); });
    // F1 in the other windows opens the manual's page of the window in front.
    qApp->installEventFilter(
        new notella::HelpKeyFilter(m_session.programFolder(), notella::openWithAssociatedProgram, this));

    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { notella::copyRecipientShortAddress(readFields()); });
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F10), this), &QShortcut::activated,
            this, [this] { notella::installMySqlDriver(m_session.programFolder()); });
}
