#pragma once
// "Import": adds recipients from the desktop's contacts folder, from a CSV file
// and from the customer table of the sibling invoicing program.

#include "contactimport.h"

#include <functional>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TTivra;

namespace notella
{

// What the window needs of the rest of the program; the main window fills it in.
struct ImportEnvironment {
    TTivra *own = nullptr;                     // Tivra1: the recipients are written here
    TTivra *sibling = nullptr;                 // Tivra2: connected only while a sibling file is read
    std::function<QString()> contactsLocation; // folder or .vcf file; empty: ~/.local/share/contacts
    std::function<QString()> siblingFile;      // the setting FaktunaDatei, else the standard data file
    std::function<QString()> siblingPassword;  // password of the sibling program's files
    std::function<QString()> ownPassword;      // the program's own database password (network entry)
    std::function<void(const QString &)> showWaitMessage; // the message window
    std::function<void()> closeWaitMessage;
};

} // namespace notella

class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    static const QString OutlookCaption;
    static const QString OutlookNote;
    static const QString OutlookHelp;
    static const QString CsvCaption;
    static const QString CsvNote;
    static const QString CsvHelp;
    static const QString FaktunaCaption;
    static const QString FaktunaNote;
    static const QString FaktunaHelp;
    static const QString OutlookFailedText;
    static const QString NoStandardFolderText;
    static const QString NoDatabaseText;
    static const QString FolderDialogTitle;
    // Imports of more contacts than this show a progress bar that can stop them.
    static constexpr int ProgressThreshold = 200;

    explicit ImportWindow(QWidget *parent = nullptr);

    void setEnvironment(notella::ImportEnvironment environment) { m_env = std::move(environment); }
    const notella::ImportEnvironment &environment() const { return m_env; }

    // The start buttons and F12.
    void importOutlook();
    void importCsv();
    void importFaktuna();
    void importFaktunaNetwork();

    bool isBusy() const { return m_busy; }
    // Stops a running import after the current contact (the progress bar's button).
    void cancelImport() { m_cancel = true; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *makeGroup(const char16_t *name, const QString &caption, const QString &note,
                         QPushButton *start, QPushButton *help);
    void setBusy(bool busy);
    bool reportProgress(int done, int total);
    notella::ImportProgress progress();
    // Both files of one installation folder's data folder; false when the first is missing.
    bool importFaktunaFolder(const QString &dataFolder);
    // The file and, when it is the standard data.zvk, the second file data2.zvk beside it.
    void importFaktunaFile(const QString &first);
    void showCount(int count);
    // The count, or the error with the rows really stored when the import failed.
    void showOutcome(int count, const QString &error);
    void showHelp(const QString &text);

    notella::ImportEnvironment m_env;
    QPushButton *m_outlookStart;
    QPushButton *m_csvStart;
    QPushButton *m_faktunaStart;
    QPushButton *m_close;
    QWidget *m_groups;
    QWidget *m_progressRow;
    QProgressBar *m_bar;
    QLabel *m_progressText;
    QPushButton *m_cancelButton;
    QElapsedTimer m_sincePaint;
    bool m_busy = false;
    bool m_cancel = false;
};
