/*
 * Turns the program's dialog requests into modal Qt dialogs and their outcomes back into plain
 * return values. The calls block until the user closes the dialog, which is parented to the window
 * active at that moment unless a message asks for no owner. The two file name methods share
 * runFileDialog() and differ only in the modes they pass. Cancelling yields an empty string,
 * nullopt or false, while message() settles on a button.
 */
#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace notella
{
namespace
{
QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// "&Ja" is read as "Ja": the mnemonic marker is no part of a button's name.
QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // In "A&&B" the first "&" moves i on to the second, which is then copied, giving "A&B"; a
        // lone "&" at the end has nothing after it and ends the loop.
        if (text[i] == u'&' && ++i == text.size()) // the marker is skipped; "&&" leaves one "&"
            break;
        out += text[i];
    }
    return out;
}

// Null when no window of the program is active; the dialog then has no parent.
QWidget *owner()
{
    return QApplication::activeWindow();
}
} // namespace

MsgButton QtDialogs::message(const MessageRequest &request)
{
    QMessageBox box(request.ownerless ? nullptr : owner());
    box.setIcon(toQt(request.icon));
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setObjectName(QStringLiteral("MessageBox"));
    struct Choice {
        MsgButton ours;
        QMessageBox::StandardButton qt;
    };
    // The order matters: without a requested default, the first row whose button is asked for
    // becomes the default, so Yes and No together default to Yes.
    const Choice choices[] = {{MsgButton::Ok, QMessageBox::Ok},
                              {MsgButton::Yes, QMessageBox::Yes},
                              {MsgButton::No, QMessageBox::No},
                              {MsgButton::Cancel, QMessageBox::Cancel},
                              {MsgButton::Close, QMessageBox::Close}};
    MsgButton first = MsgButton::NoButton;
    for (const Choice &c : choices) {
        if (!request.buttons.testFlag(c.ours))
            continue;
        QAbstractButton *b = box.addButton(c.qt);
        b->setAccessibleName(withoutMnemonic(b->text()));
        if (first == MsgButton::NoButton)
            first = c.ours;
        if (request.defaultButton == c.ours)
            box.setDefaultButton(static_cast<QPushButton *>(b));
    }
    if (request.defaultButton == MsgButton::NoButton && first != MsgButton::NoButton)
        for (const Choice &c : choices)
            if (c.ours == first)
                box.setDefaultButton(c.qt);
    box.exec();
    // standardButton() gives NoButton when no button was clicked; no row holds that value, so the
    // fallback below decides. For Yes and No it returns No, as Cancel and Close were not offered.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Choice &c : choices)
        if (c.qt == clicked)
            return c.ours;
    // Closed with Escape or the close box.
    for (MsgButton b : {MsgButton::Cancel, MsgButton::Close, MsgButton::No, MsgButton::Ok})
        if (request.buttons.testFlag(b))
            return b;
    return MsgButton::Ok;
}

std::optional<QString> QtDialogs::inputBox(const QString &caption, const QString &prompt,
                                           const QString &defaultText, bool masked)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        owner(), caption, prompt, masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    // Keeps a cancelled prompt apart from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

static QString runFileDialog(const FileDialogRequest &request, QFileDialog::AcceptMode mode,
                             QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(owner(), request.title, request.directory, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    // Qt appends this suffix to a typed name that has none.
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Callers see a cancel as an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogs::openFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString QtDialogs::saveFileName(const FileDialogRequest &request)
{
    return runFileDialog(request, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString QtDialogs::existingDirectory(const QString &title, const QString &startDirectory)
{
    return QFileDialog::getExistingDirectory(owner(), title, startDirectory);
}

bool QtDialogs::printDialog(QPrinter *printer, const PrintDialogRequest &request)
{
    // The dialog works on the caller's printer, so accepted choices are found there afterwards;
    // the return value only says whether to go on.
    QPrintDialog dialog(printer, owner());
    dialog.setMinMax(request.minPage, request.maxPage);
    // Passing false clears the option, so the request decides in both directions.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.allowPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.allowSelection);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::printerSetupDialog(QPrinter *printer)
{
    QPageSetupDialog dialog(printer, owner());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace notella
