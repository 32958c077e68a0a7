/*
 * Gives the sender and recipient books their database, environment and edit dialogs, then turns
 * two ribbon buttons into modal calls that hide the main window while a book is open.
 */
#include "mainwindow.h"

#include "addresseditdialog.h"
#include "lockkeys.h"
#include "program.h"
#include "recipientbook.h"
#include "senderbook.h"
#include "session.h"

#include <QToolButton>

void MainWindow::wireAddressBooks(notella::ProgramWindows &windows)
{
    notella::AddressBookEnvironment env;
    env.tivra = Tivra1();
    env.programFolder = m_session.programFolder();
    env.lockKeys = notella::lockKeyStates;

    windows.senderEdit->setDatabase(Tivra1());
    windows.senderBook->setEnvironment(env);
    windows.senderBook->setEditDialog(windows.senderEdit.get());
    windows.recipientEdit->setDatabase(Tivra1());
    windows.recipientBook->setEnvironment(env);
    windows.recipientBook->setEditDialog(windows.recipientEdit.get());

    // Managing the books hands nothing over; choosing does (chooseSender, chooseRecipient).
    const auto manage = [this](QDialog *book) {
        // exec() blocks until the book is closed, so show() brings the main window back only then.
        // The click handlers hold raw pointers, so the books have to outlive the connections made
        // below.
        hide();
        book->exec();
        show();
    };
    m_ribbon.absenderadressen->setEnabled(true);
    connect(m_ribbon.absenderadressen, &QToolButton::clicked, this,
            [manage, b = windows.senderBook.get()] { manage(b); });
    m_ribbon.empfaengeradressen->setEnabled(true);
    connect(m_ribbon.empfaengeradressen, &QToolButton::clicked, this,
            [manage, b = windows.recipientBook.get()] { manage(b); });
}
