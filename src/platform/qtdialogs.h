/*
 * Implements the dialog interface with calls that block until the user answers. A cancelled input
 * box returns nullopt, a cancelled file or directory choice an empty string, and a cancelled print
 * or page setup false. message() returns a button in every case.
 */
#pragma once
// The Dialogs of the running program, on Qt Widgets.

#include "dialogs.h"

namespace notella
{

class QtDialogs : public Dialogs
{
public:
    MsgButton message(const MessageRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &defaultText,
                                    bool masked) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString existingDirectory(const QString &title, const QString &startDirectory) override;
    bool printDialog(QPrinter *printer, const PrintDialogRequest &request) override;
    bool printerSetupDialog(QPrinter *printer) override;
};

} // namespace notella
