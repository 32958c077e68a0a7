#include "dialogs.h"

#include <QCoreApplication>

namespace notella {
namespace {

// Answers like an unattended user: default button, cancel everything else.
class UnattendedDialogs : public Dialogs
{
public:
    MsgButton message(const MessageRequest &r) override
    {
        if (r.defaultButton != MsgButton::NoButton)
            return r.defaultButton;
        for (MsgButton b : {MsgButton::Ok, MsgButton::Yes, MsgButton::No, MsgButton::Cancel, MsgButton::Close})
            if (r.buttons.testFlag(b))
                return b;
        return MsgButton::Ok;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString openFileName(const FileDialogRequest &) override { return {}; }
    QString saveFileName(const FileDialogRequest &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    bool printDialog(QPrinter *, const PrintDialogRequest &) override { return false; }
    bool printerSetupDialog(QPrinter *) override { return false; }
};

UnattendedDialogs unattended;
Dialogs *current = nullptr;

} // namespace

Dialogs &dialogs()
{
    return current ? *current : unattended;
}

void setDialogs(Dialogs *instance)
{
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
