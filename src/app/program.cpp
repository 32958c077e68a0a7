/*
 * Starts the program and takes it down again. A command line call runs without a window and
 * returns; otherwise splash window, program folder, session and main window follow in that order.
 * Dialogs, printers and startup messages go through global handlers that refer to locals of
 * runProgram, so each way out after their setup must reset them.
 */
#include "program.h"

#include "addresseditdialog.h"
#include "application.h"
#include "archivewindow.h"
#include "backupwindow.h"
#include "commandline.h"
#include "envelopewindow.h"
#include "extendededitor.h"
#include "importwindow.h"
#include "keychainsecretstore.h"
#include "mainwindow.h"
#include "previewwindow.h"
#include "programfolder.h"
#include "qtdialogs.h"
#include "qtprinters.h"
#include "recipientbook.h"
#include "senderbook.h"
#include "session.h"
#include "splashwindow.h"
#include "startupstatus.h"
#include "tivraloaddialog.h"
#include "updatewindow.h"
#include "waitnote.h"

#include <QDir>

namespace notella
{

ProgramWindows::ProgramWindows(MainWindow *)
    : archive(std::make_unique<ArchiveWindow>()), senderBook(std::make_unique<SenderBook>()),
      recipientBook(std::make_unique<RecipientBook>()), envelopes(std::make_unique<EnvelopeWindow>()),
      preview(std::make_unique<PreviewWindow>()), update(std::make_unique<UpdateWindow>()),
      message(std::make_unique<WaitNote>()), editor(std::make_unique<ExtendedEditor>()),
      recipientEdit(std::make_unique<AddressEditDialog>(AddressEditDialog::Recipient)),
      senderEdit(std::make_unique<AddressEditDialog>(AddressEditDialog::Sender)),
      contactImport(std::make_unique<ImportWindow>()), backup(std::make_unique<BackupWindow>())
{
}

// Defined here because the header only forward-declares the window classes, and unique_ptr needs
// the complete types to delete them.
ProgramWindows::~ProgramWindows() = default;

namespace
{
// Needs a living application object, since Qt takes the path from it. The result ends with a
// separator, as in "/usr/bin/".
QString executableFolder()
{
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}
} // namespace

int runProgram(int argc, char **argv)
{
    // Decoded by hand because the choice between command line and windows must fall before the
    // application object exists: Qt picks its platform plugin while constructing it.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Passwords of the office's own live in the desktop's keyring.
    static KeychainSecretStore keychain;
    setSecretStore(&keychain);
    if (isCommandLineCall(arguments)) {
        // No window is shown, so no display is needed either.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Application app(argc, argv);
        return runCommandLine(executableFolder(), app.arguments().mid(1));
    }

    Application app(argc, argv);
    QtDialogs dialogs;
    setDialogs(&dialogs);
    QtPrinters printers;
    setPlatformPrinters(&printers);
    // Binary transfers show their progress in this window.
    TTivraLoadDialog::Install();

    SplashWindow splash;
    setStartupStatusHandler([&splash](const QString &text) { splash.setStatus(text); });
    splash.showWithTimeout();

    // Dialogs must be installed by now, because programFolder shows its own error before it
    // returns an empty text.
    const QString folder = programFolder(executableFolder());
    if (folder.isEmpty()) {
        setStartupStatusHandler({});
        setPlatformPrinters(nullptr);
        setDialogs(nullptr);
        return 1;
    }
    Session session(folder, app.arguments().mid(1));

    // Stays 0 when startUp returns false and the event loop is never entered.
    int rc = 0;
    {
        MainWindow main(session, &splash);
        if (main.startUp()) {
            ProgramWindows windows(&main);
            main.setProgramWindows(&windows);
            main.show();
            main.offerOwnPasswords();
            rc = app.exec();
            // The event loop has ended, but the main window can still reach the other windows
            // here. They are detached next, because they are destroyed before it at the end of
            // this block.
            main.runCloseSequence();
            main.setProgramWindows(nullptr);
        }
    }
    setStartupStatusHandler({});
    setPlatformPrinters(nullptr);
    setDialogs(nullptr);
    return rc;
}

} // namespace notella
