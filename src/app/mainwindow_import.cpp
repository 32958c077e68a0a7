/*
 * Hands the import window both databases, its settings and the wait message, then opens it from
 * the ribbon and from the recipient book.
 */
#include "mainwindow.h"

#include "config.h"
#include "importwindow.h"
#include "mainwindowribbon.h"
#include "program.h"
#include "recipientbook.h"
#include "session.h"
#include "siblingimport.h"
#include "waitnote.h"

#include <QToolButton>

void MainWindow::wireImportWindow(notella::ProgramWindows &windows)
{
    // The lambdas capture this reference and read the session's settings at each call, long after
    // this method has returned, so the config object must outlive the import window.
    notella::Config &config = m_session.config();
    notella::ImportEnvironment env;
    env.own = m_tivra1;
    env.sibling = m_tivra2;
    // Both settings live in [Einstellungen]; empty means the desktop's contacts
    // folder and the sibling program's standard installation.
    env.contactsLocation = [&config] {
        return config.read(QStringLiteral("Einstellungen"), QStringLiteral("KontakteOrdner"));
    };
    env.siblingFile = [&config] {
        const QString file = config.read(QStringLiteral("Einstellungen"), QStringLiteral("FaktunaDatei"));
        // A setting of blanks only counts as empty and gives way to the default file; other text
        // is returned as read.
        return file.trimmed().isEmpty() ? notella::defaultSiblingFile() : file;
    };
    env.siblingPassword = [&config] { return config.siblingDatabasePassword(); };
    env.ownPassword = [&config] { return config.databasePassword(); };
    WaitNote *message = windows.message.get();
    env.showWaitMessage = [message](const QString &text) { message->ShowText(text); };
    env.closeWaitMessage = [message] { message->CloseMessage(); };
    windows.contactImport->setEnvironment(std::move(env));

    m_ribbon.kontakteImportieren->setEnabled(true);
    // The dialog is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(m_ribbon.kontakteImportieren, &QToolButton::clicked, windows.contactImport.get(),
            [f = windows.contactImport.get()] { f->exec(); });
    // The recipient book's import button opens the same window and refills its list afterwards.
    windows.recipientBook->setImport([f = windows.contactImport.get()] { f->exec(); });
}
