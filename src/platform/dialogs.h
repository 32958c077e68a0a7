#pragma once
// Every message box, input box and file, folder and print dialog of the
// program goes through this seam, so that tests can answer them and check
// their exact texts. Windows never call QMessageBox or QFileDialog directly.

#include <optional>
#include <QFlags>
#include <QString>

class QPrinter;
class QWidget;

namespace notella
{

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButton {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Close = 0x10,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

struct MessageRequest {
    MsgIcon icon = MsgIcon::None;
    QString caption;
    QString text;
    MsgButtons buttons = MsgButton::Ok;
    MsgButton defaultButton = MsgButton::NoButton; // NoButton: the first button
    // A box without owner window (otherwise owned by the active window).
    bool ownerless = false;
};

struct FileDialogRequest {
    QString title;
    QString filter;        // Qt form: "PDF-Dateien (*.pdf);;Alle Dateien (*)"
    QString defaultSuffix; // without the dot
    QString directory;     // folder to start in
    QString fileName;      // proposed name
    bool confirmOverwrite = true;
};

enum class PrintRange { AllPages, PageRange };

struct PrintDialogRequest {
    int minPage = 1;
    int maxPage = 1;
    bool allowPageRange = true;
    bool allowSelection = false; // offer "Markierung" beside all pages and a range
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A modal box; the button that closed it (Escape and the close box give
    // Cancel or Close when offered, otherwise No, otherwise Ok).
    virtual MsgButton message(const MessageRequest &request) = 0;
    // An input box; std::nullopt when cancelled. masked shows '*' for each character.
    virtual std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                            const QString &defaultText, bool masked = false) = 0;
    // File and folder dialogs; an empty text when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    virtual QString existingDirectory(const QString &title, const QString &startDirectory) = 0;
    // The print dialog and the printer set-up dialog work on the given printer;
    // false when cancelled.
    virtual bool printDialog(QPrinter *printer, const PrintDialogRequest &request) = 0;
    virtual bool printerSetupDialog(QPrinter *printer) = 0;

    // Shorthands for the usual boxes.
    MsgButton showMessage(const QString &text); // plain notice, application title as caption, OK
    MsgButton information(const QString &caption, const QString &text);
    MsgButton warning(const QString &caption, const QString &text);
    MsgButton error(const QString &caption, const QString &text);
    MsgButton question(const QString &caption, const QString &text, MsgButtons buttons,
                       MsgButton defaultButton = MsgButton::NoButton);
};

// Answers every box as an unattended user would: the default button (or the
// first one offered), cancelled dialogs. What runs while no user is there uses it.
class UnattendedDialogs : public Dialogs
{
public:
    MsgButton message(const MessageRequest &request) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &defaultText,
                                    bool masked = false) override;
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;
    QString existingDirectory(const QString &title, const QString &startDirectory) override;
    bool printDialog(QPrinter *printer, const PrintDialogRequest &request) override;
    bool printerSetupDialog(QPrinter *printer) override;
};

// The process-wide instance. Until one is installed, every box is answered
// like a fake with an empty queue would answer it, so library code never blocks.
Dialogs &dialogs();
// Installs an instance (not owned); nullptr restores the default.
void setDialogs(Dialogs *instance);

} // namespace notella
