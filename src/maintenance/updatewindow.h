#pragma once
// "Programm-Update via Internet": shows what the update page offers, and on
// "&Update starten" runs the check, the download and the start of the update.

#include "webupdate.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class WaitNote;
class UpdateInfoDialog;

namespace notella
{

// What the update window needs from the rest of the program; the main window
// fills it once after creating the windows.
struct UpdateWiring {
    // The update page: updatePageAddress() of the setting "UpdateSeite" in section "Einstellungen";
    // empty when updates are not configured.
    QUrl pageAddress = updatePageAddress({});
    // Stores the day from which the update reminder asks again (key "Update", section "User").
    std::function<void(const QDate &)> writeReminderDate;
    // Saves the open letter and shows the backup window modally; false when the
    // letter could not be saved (the backup window then stays closed) or the program
    // is about to restart (a completed backup restarts it): the check must not run.
    std::function<bool()> showBackup;
    // Closes the main window, which ends the program with its usual closing steps;
    // false when the program stays open (the user kept a letter), and the update is not started.
    std::function<bool()> closeProgram;
    // The authorities the update's signature must chain to.
    TrustedCertificates trust = TrustedCertificates::system();
    // The program's message window; the update window makes its own when none is given.
    WaitNote *messageWindow = nullptr;
    // Starts the checked update; empty: a detached process.
    WebUpdate::Starter starter;
};

} // namespace notella

class UpdateWindow : public QDialog, private notella::WebUpdateEvents
{
    Q_OBJECT
public:
    explicit UpdateWindow(QWidget *parent = nullptr);
    ~UpdateWindow() override;

    void setWiring(notella::UpdateWiring wiring);
    const notella::UpdateWiring &wiring() const { return m_wiring; }

    // "&Update starten": the advice to back up, the backup window, then the check.
    void startUpdate();
    // The check alone, from reading the page to starting the update.
    void runUpdateCheck();

    UpdateInfoDialog *infoWindow();
    WaitNote *messageWindow();

public slots:
    // The window cannot be closed while a check runs.
    void reject() override;

private:
    void onBeforeGetInfo() override;
    void onAfterGetInfo(const notella::UpdatePage &page) override;
    void onNoUpdateFound() override;
    bool onUpdateAvailable(const QString &ownVersion, const QString &newVersion) override;
    bool onShowInfo(const QString &html) override;
    void onGetClientFileName(const QString &path) override;
    bool onClientFileExists(const QString &path) override;
    void onDownload(qint64 total, qint64 received) override;
    void onDownloadError() override;
    bool onAfterDownload(const QString &path) override;

    notella::UpdateWiring m_wiring;
    notella::WebUpdate m_update;
    QLabel *m_product;
    QLabel *m_email;
    QLabel *m_available;
    QLabel *m_own;
    QLabel *m_hint; // what "Update starten" is going to do
    QProgressBar *m_progress;
    QLabel *m_notConfigured; // shown while no update page is set
    QPushButton *m_start;
    QPushButton *m_close;
    UpdateInfoDialog *m_info = nullptr;
    std::unique_ptr<WaitNote> m_ownMessage;
};
