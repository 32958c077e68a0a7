#pragma once
// Program entry: the application object, the splash window, and the thirteen
// windows created once in their fixed order.

#include <memory>
#include <QStringList>

class MainWindow;
class ArchiveWindow;
class SenderBook;
class RecipientBook;
class EnvelopeWindow;
class PreviewWindow;
class UpdateWindow;
class WaitNote;
class ExtendedEditor;
class AddressEditDialog;
class ImportWindow;
class BackupWindow;

namespace notella
{

class Session;
class SplashWindow;

// The windows after the main window, created in this order and living until the program ends.
struct ProgramWindows {
    explicit ProgramWindows(MainWindow *main);
    ~ProgramWindows();

    std::unique_ptr<ArchiveWindow> archive;
    std::unique_ptr<SenderBook> senderBook;
    std::unique_ptr<RecipientBook> recipientBook;
    std::unique_ptr<EnvelopeWindow> envelopes;
    std::unique_ptr<PreviewWindow> preview;
    std::unique_ptr<UpdateWindow> update;
    std::unique_ptr<WaitNote> message;
    std::unique_ptr<ExtendedEditor> editor;
    std::unique_ptr<AddressEditDialog> recipientEdit;
    std::unique_ptr<AddressEditDialog> senderEdit;
    std::unique_ptr<ImportWindow> contactImport;
    std::unique_ptr<BackupWindow> backup;
};

// Runs the program; returns its exit code.
int runProgram(int argc, char **argv);

} // namespace notella
