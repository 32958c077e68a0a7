/*
 * Gives the two address book windows and their edit dialogs what they need to work, then enables
 * the ribbon buttons that open the books. The main window is hidden while a book runs and comes
 * back once it closes.
 */
#include "tform1.h"

#include "lockkeys.h"
#include "program.h"
#include "session.h"
#include "tform2.h"
#include "tform3.h"
#include "tform_edit_abs.h"
#include "tform_edit_emp.h"

#include <QToolButton>

void TForm1::wireAddressBooks(notella::ProgramWindows &windows)
{
    notella::AddressBookEnvironment env;
    env.tivra = Tivra1();
    env.programFolder = m_session.programFolder();
    // An unreadable key state is passed on as nullopt, which keeps it apart from three keys that
    // are read as off.
    env.lockKeys = []() -> std::optional<notella::AddressBookLockKeys> {
        const std::optional<notella::LockKeyStates> s = notella::lockKeyStates();
        if (!s)
            return std::nullopt;
        return notella::AddressBookLockKeys{s->numLock, s->capsLock, s->scrollLock};
    };

    windows.editAbs->setDatabase(Tivra1());
    windows.form2->setEnvironment(env);
    windows.form2->setEditDialog(windows.editAbs.get());
    windows.editEmp->setDatabase(Tivra1());
    windows.form3->setEnvironment(env);
    windows.form3->setEditDialog(windows.editEmp.get());

    // Managing the books hands nothing over; choosing does (chooseSender, chooseRecipient).
    const auto manage = [this](QDialog *book) {
        hide();
        // exec blocks until the book is closed, so the main window reappears only then.
        book->exec();
        show();
    };
    m_ribbon.absenderadressen->setEnabled(true);
    connect(m_ribbon.absenderadressen, &QToolButton::clicked, this,
            [manage, b = windows.form2.get()] { manage(b); });
    m_ribbon.empfaengeradressen->setEnabled(true);
    connect(m_ribbon.empfaengeradressen, &QToolButton::clicked, this,
            [manage, b = windows.form3.get()] { manage(b); });
}
