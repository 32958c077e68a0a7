/*
 * Answers dialogs with no user present and hands out the instance that callers ask for. dialogs()
 * returns the installed object or, with none, a built-in one that picks a button at once and
 * cancels the rest. The shorthands only fill in a request and end in the virtual message(), so an
 * override of that one method answers them too.
 */
#include "dialogs.h"

#include <QCoreApplication>

namespace notella
{

MsgButton UnattendedDialogs::message(const MessageRequest &r)
{
    if (r.defaultButton != MsgButton::NoButton)
        return r.defaultButton;
    // The button flags carry no order, so this list decides: No with Cancel gives No, Yes with No
    // gives Yes.
    for (MsgButton b : {MsgButton::Ok, MsgButton::Yes, MsgButton::No, MsgButton::Cancel, MsgButton::Close})
        if (r.buttons.testFlag(b))
            return b;
    return MsgButton::Ok;
}

std::optional<QString> UnattendedDialogs::inputBox(const QString &, const QString &, const QString &, bool)
{
    return std::nullopt;
}

QString UnattendedDialogs::openFileName(const FileDialogRequest &)
{
    return {};
}
QString UnattendedDialogs::saveFileName(const FileDialogRequest &)
{
    return {};
}
QString UnattendedDialogs::existingDirectory(const QString &, const QString &)
{
    return {};
}
bool UnattendedDialogs::printDialog(QPrinter *, const PrintDialogRequest &)
{
    return false;
}
bool UnattendedDialogs::printerSetupDialog(QPrinter *)
{
    return false;
}

namespace
{

UnattendedDialogs unattended;
Dialogs *current = nullptr;

} // namespace

Dialogs &dialogs()
{
    return current ? *current : unattended;
}

void setDialogs(Dialogs *instance)
{
    // Only the pointer is kept, so the instance must be taken out again before it is destroyed.
    current = instance;
}

MsgButton Dialogs::showMessage(const QString &text)
{
    return message({MsgIcon::None, QCoreApplication::applicationName(), text, MsgButton::Ok});
}

MsgButton Dialogs::information(const QString &caption, const QString &text)
{
    return message({MsgIcon::Information, caption, text, MsgButton::Ok});
}

MsgButton Dialogs::warning(const QString &caption, const QString &text)
{
    return message({MsgIcon::Warning, caption, text, MsgButton::Ok});
}

MsgButton Dialogs::error(const QString &caption, const QString &text)
{
    return message({MsgIcon::Error, caption, text, MsgButton::Ok});
}

MsgButton Dialogs::question(const QString &caption, const QString &text, MsgButtons buttons,
                            MsgButton defaultButton)
{
    return message({MsgIcon::Question, caption, text, buttons, defaultButton});
}

} // namespace notella
