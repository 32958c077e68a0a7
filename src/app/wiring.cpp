/*
 * Connects the main window with the windows made after it. wireProgram calls one function per
 * window family; typically it fills an environment of values and callbacks, hands it to the window
 * and enables the ribbon button that opens it. Values put straight into an environment are fixed
 * at wiring time, while callbacks ask the main window or its Config when they are called. The
 * callbacks hold references and raw pointers, so the main window, its session and the windows must
 * outlive every call.
 */
#include "wiring.h"

#include "mainwindow.h"

#include "addresseditdialog.h"
#include "archivewindow.h"
#include "backupwindow.h"
#include "config.h"
#include "envelopewindow.h"
#include "extendededitor.h"
#include "importwindow.h"
#include "letter.h"
#include "letterdocument.h"
#include "lockkeys.h"
#include "logo.h"
#include "maincommands.h"
#include "maintenanceconsole.h"
#include "mainwindowribbon.h"
#include "passwordswindow.h"
#include "previewwindow.h"
#include "program.h"
#include "programprinter.h"
#include "recipientbook.h"
#include "senderbook.h"
#include "session.h"
#include "siblingimport.h"
#include "tivra.h"
#include "updatewindow.h"
#include "waitnote.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

namespace notella
{

namespace
{

// Passed to saveBeforeReplacing on both ways into a backup, the ribbon button and the update
// window's showBackup.
const QString BeforeBackupText =
    QStringLiteral("Vor einer Sicherung werden alle geöffneten Dokumente automatisch gespeichert!");

void wireBackupWindow(MainWindow &main, ProgramWindows &windows)
{
    BackupEnvironment env;
    env.programFolder = main.session().programFolder();
    env.executable = QCoreApplication::applicationFilePath();
    // Asked from the config at each call, so the password is not fixed at wiring time.
    env.password = [&main] { return main.session().config().backupPassword(); };
    env.shippedPassword = [] { return Config::shippedBackupPassword(); };
    env.writeBackupDate = [&main](const QDate &d) { main.session().config().setBackupDate(d); };
    // The counterpart of reopenConnections: frees the connections of both database objects.
    env.closeConnections = [&main] {
        main.Tivra1()->FreeDBConnection();
        main.Tivra2()->FreeDBConnection();
    };
    // After a failed backup or restore the folder is as it was: open the data again as at start.
    env.reopenConnections = [&main] { main.session().selectDataModeAndConnect(*main.Tivra1()); };
    windows.backup->setEnvironment(env);
    main.ribbon().sicherungen->setEnabled(true);
    QObject::connect(main.ribbon().sicherungen, &QToolButton::clicked, &main,
                     [&main, b = windows.backup.get()] {
                         // A backup ends with a restart: a letter that could not be stored would be lost.
                         if (!main.saveBeforeReplacing(BeforeBackupText))
                             return;
                         // Reached only when the letter is dealt with, so a refused save leaves
                         // the main window in view.
                         main.hide();
                         b->exec();
                         main.show();
                     });
}

// Needs no ProgramWindows: the click goes straight to the main window's own slot.
void wirePasswordsWindow(MainWindow &main)
{
    main.ribbon().kennwoerter->setEnabled(true);
    QObject::connect(main.ribbon().kennwoerter, &QToolButton::clicked, &main,
                     &MainWindow::showPasswordsWindow);
}

void wireUpdateWindow(MainWindow &main, ProgramWindows &windows)
{
    // The lambda below captures this reference by reference, which binds it to the Config object
    // and not to the local name. It therefore stays valid after this function returns, as long as
    // the session keeps its Config.
    Config &config = main.session().config();
    UpdateWiring w;
    // Read once here, so a changed UpdateSeite entry takes effect only when the wiring runs again,
    // at the next start.
    w.pageAddress =
        updatePageAddress(config.read(QStringLiteral("Einstellungen"), QStringLiteral("UpdateSeite")));
    w.writeReminderDate = [&config](const QDate &d) { config.setUpdateDate(d); };
    // Three cases: with the main window already closed the backup opens without a save; with it
    // open and the save refused the result is false and nothing opens; with it open and the letter
    // saved the backup opens and the result is true.
    w.showBackup = [&main, b = windows.backup.get()] {
        // As on the ribbon: the restart after a backup must not drop the letter. After the
        // close sequence (the update reminder) the letter is already dealt with.
        if (!main.isClosed() && !main.saveBeforeReplacing(BeforeBackupText))
            return false;
        // Since a completed backup does not return, the true below tells the caller that the
        // window was opened, not that a backup was made.
        b->exec();
        return true; // a completed backup restarts the program and never comes back here
    };
    // True only when the program really ends; the close sequence runs once.
    w.closeProgram = [&main] { return main.isClosed() || main.close(); };
    // The same message window also shows the import's wait text, see wireImportWindow.
    w.messageWindow = windows.message.get();
    windows.update->setWiring(std::move(w));
    main.ribbon().updates->setEnabled(true);
    // The update window is the receiver, so the connection ends with it. Unlike the books and the
    // archive, it opens with the main window still in view.
    QObject::connect(main.ribbon().updates, &QToolButton::clicked, windows.update.get(),
                     [u = windows.update.get()] { u->exec(); });
}

// Both books get the same environment and work on the same database object as their edit dialogs,
// so a record changed in a dialog is in the data its book reads.
void wireAddressBooks(MainWindow &main, ProgramWindows &windows)
{
    AddressBookEnvironment env;
    env.tivra = main.Tivra1();
    env.programFolder = main.session().programFolder();
    // The function itself is stored, not its result, so the key states are read at each call.
    env.lockKeys = lockKeyStates;

    windows.senderEdit->setDatabase(main.Tivra1());
    windows.senderBook->setEnvironment(env);
    windows.senderBook->setEditDialog(windows.senderEdit.get());
    windows.recipientEdit->setDatabase(main.Tivra1());
    windows.recipientBook->setEnvironment(env);
    windows.recipientBook->setEditDialog(windows.recipientEdit.get());

    // Managing the books hands nothing over; choosing does (chooseSender, chooseRecipient).
    const auto manage = [&main](QDialog *book) {
        main.hide();
        book->exec();
        main.show();
    };
    main.ribbon().absenderadressen->setEnabled(true);
    // manage is captured by copy because it is a local that is gone when the click arrives; the
    // main window inside it is still a reference.
    QObject::connect(main.ribbon().absenderadressen, &QToolButton::clicked, &main,
                     [manage, b = windows.senderBook.get()] { manage(b); });
    main.ribbon().empfaengeradressen->setEnabled(true);
    QObject::connect(main.ribbon().empfaengeradressen, &QToolButton::clicked, &main,
                     [manage, b = windows.recipientBook.get()] { manage(b); });
}

void wireArchiveWindow(MainWindow &main, ProgramWindows &windows)
{
    ArchiveEnvironment env;
    env.tivra = main.Tivra1();
    // Taken once at wiring time, unlike the callbacks below, which look at the main window or the
    // preview when called.
    env.archiveColumns = main.session().archiveColumns();
    // Passes on the result of saveBeforeReplacing, so the caller learns whether the open letter
    // was dealt with; as for the backup, false means it was not.
    env.saveOpenLetter = [&main] {
        return main.saveBeforeReplacing(QStringLiteral("Das Schreiben wurde erfolgreich gesichert!"));
    };
    env.loadLetter = [&main](int id) { main.LoadLetter(id); };
    env.lockKeys = lockKeyStates;
    // Asks the preview window for its font name at each call, so the archive follows a change made
    // there.
    env.letterFont = [preview = windows.preview.get()] { return preview->letterFontName(); };
    windows.archive->setEnvironment(env);

    // One handler for two buttons: laden and dokumente both open this same window.
    const auto open = [&main, archive = windows.archive.get()] {
        main.hide();
        archive->exec();
        main.show();
    };
    main.ribbon().laden->setEnabled(true);
    QObject::connect(main.ribbon().laden, &QToolButton::clicked, &main, open);
    main.ribbon().dokumente->setEnabled(true);
    QObject::connect(main.ribbon().dokumente, &QToolButton::clicked, &main, open);
}

void wireMainCommands(MainWindow &main, ProgramWindows &)
{
    // A maintenance password written into config.ini in the clear is hashed now, not at its first use.
    main.session().config().maintenancePasswordHash();

    main.ribbon().druckerEinstellen->setEnabled(true);
    QObject::connect(main.ribbon().druckerEinstellen, &QToolButton::clicked, &main,
                     [] { runPrinterSetup(); });

    main.ribbon().logoAendern->setEnabled(true);
    // The folder is asked for at the click; only the reference to the main window is kept.
    QObject::connect(main.ribbon().logoAendern, &QToolButton::clicked, &main,
                     [&main] { changeLogo(main.session().programFolder()); });

    main.ribbon().wartung->setEnabled(true);
    // The console gets a function that checks an entry, not the password or its hash, so the
    // comparison stays in Config.
    QObject::connect(main.ribbon().wartung, &QToolButton::clicked, &main, [&main] {
        runMaintenanceConsole(*main.Tivra1(), [&main](const QString &entry) {
            return main.session().config().maintenancePasswordMatches(entry);
        });
    });

    // F1 clicks this button, so replacing its action covers both. Only the
    // clicked connections go: the tool button's own pressed/released ones stay.
    QObject::disconnect(main.ribbon().onlinehilfe, &QToolButton::clicked, nullptr, nullptr);
    main.ribbon().onlinehilfe->setEnabled(true);
    // Must come after the disconnect above, which drops every clicked connection of this button
    // and would take this one along.
    QObject::connect(main.ribbon().onlinehilfe, &QToolButton::clicked, &main,
                     [&main] { openHelpFile(main.session().programFolder()); });
    // F1 in the other windows opens the manual's page of the window in front.
    qApp->installEventFilter(
        new HelpKeyFilter(main.session().programFolder(), openWithAssociatedProgram, &main));

    // The shortcut is a child of the main window, which deletes it. With Qt's default context it
    // fires only while that window is the active one.
    QObject::connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1), &main), &QShortcut::activated, &main,
                     [&main] { copyRecipientShortAddress(main.letter()); });
    QObject::connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F10), &main),
                     &QShortcut::activated, &main,
                     [&main] { installMySqlDriver(main.session().programFolder()); });
}

// Sets the link in both directions. The editor knows the main window and its spell checker before
// the main window receives the editor together with the document it edits.
void wireExtendedEditorWindow(MainWindow &main, ProgramWindows &windows)
{
    ExtendedEditor *editor = windows.editor.get();
    editor->setMainWindow(&main);
    editor->setSpellChecker(main.spellChecker());
    main.setExtendedEditor(editor, editor->document());
}

void wireEnvelopes(MainWindow &main, ProgramWindows &windows)
{
    EnvelopeWindow *envelopes = windows.envelopes.get();
    EnvelopeWindow::Environment env;
    // Builds the layout input anew at each call, from the letter and the enclosures tick as they
    // are then.
    env.letter = [&main] { return layoutInputFromLetter(main.letter(), main.enclosuresTicked()); };
    envelopes->setEnvironment(std::move(env));
    main.ribbon().umschlaege->setEnabled(true);
    QObject::connect(main.ribbon().umschlaege, &QToolButton::clicked, &main, [&main, envelopes] {
        // Checked before hiding, so a letter without a recipient leaves the main window where it
        // is.
        if (!envelopeRecipientPresent(main.letter()))
            return;
        main.hide();
        envelopes->exec();
        main.show();
    });
}

void wireImportWindow(MainWindow &main, ProgramWindows &windows)
{
    Config &config = main.session().config();
    ImportEnvironment env;
    env.own = main.Tivra1();
    env.sibling = main.Tivra2();
    // Both settings live in [Einstellungen]; empty means the desktop's contacts
    // folder and the sibling program's standard installation.
    env.contactsLocation = [&config] {
        // Returned as read, even when empty, whereas siblingFile below puts in the default itself.
        return config.read(QStringLiteral("Einstellungen"), QStringLiteral("KontakteOrdner"));
    };
    env.siblingFile = [&config] {
        const QString file = config.read(QStringLiteral("Einstellungen"), QStringLiteral("FaktunaDatei"));
        // Blanks alone count as empty and give the default file; any other value is returned as it
        // was read.
        return file.trimmed().isEmpty() ? defaultSiblingFile() : file;
    };
    env.siblingPassword = [&config] { return config.siblingDatabasePassword(); };
    env.ownPassword = [&config] { return config.databasePassword(); };
    WaitNote *message = windows.message.get();
    // Captures the pointer by value, since the local variable message ends with this function
    // while the window lives on.
    env.showWaitMessage = [message](const QString &text) { message->ShowText(text); };
    env.closeWaitMessage = [message] { message->CloseMessage(); };
    windows.contactImport->setEnvironment(std::move(env));

    main.ribbon().kontakteImportieren->setEnabled(true);
    // Opens over the visible main window, with the import window itself as receiver.
    QObject::connect(main.ribbon().kontakteImportieren, &QToolButton::clicked, windows.contactImport.get(),
                     [f = windows.contactImport.get()] { f->exec(); });
    // The recipient book's import button opens the same window and refills its list afterwards.
    windows.recipientBook->setImport([f = windows.contactImport.get()] { f->exec(); });
}

void wirePrintPreview(MainWindow &main, ProgramWindows &windows)
{
    PreviewWindow *preview = windows.preview.get();
    PreviewWindow::Environment env;
    // Read at every rebuild, so the preview shows the letter as it is now.
    env.letter = [&main] { return layoutInputFromLetter(main.letter(), main.enclosuresTicked()); };
    env.database = main.Tivra1();
    env.programFolder = main.session().programFolder();
    preview->setEnvironment(std::move(env));

    main.ribbon().drucken->setEnabled(true);
    QObject::connect(main.ribbon().drucken, &QToolButton::clicked, &main, [&main, preview] {
        // One copy for both steps below, so the date warning and the clipboard work on the same
        // state of the letter. The preview reads the letter again through its own callback.
        const Letter current = main.letter();
        // Both steps run before hide, while the main window is still on screen.
        warnIfPastDate(current.datum);
        putRecipientOnClipboard(current);
        main.hide();
        preview->exec();
        main.show();
    });
}

} // namespace

// The windows in `windows` must all exist by now, because raw pointers to them are stored in the
// handlers. A second run would connect the buttons again, and one click would then open a window
// twice in a row. The order of the calls matters little, since the handlers run only after the
// wiring is done.
void wireProgram(MainWindow &main, ProgramWindows &windows)
{
    wireUpdateWindow(main, windows);
    wireBackupWindow(main, windows);
    wirePasswordsWindow(main);
    wireArchiveWindow(main, windows);
    wireAddressBooks(main, windows);
    wireImportWindow(main, windows);
    wireExtendedEditorWindow(main, windows);
    wirePrintPreview(main, windows);
    wireEnvelopes(main, windows);
    wireMainCommands(main, windows);
}

} // namespace notella
