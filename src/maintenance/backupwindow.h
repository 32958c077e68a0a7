#pragma once
// "Sicherungen": backs up the program folder into a password-protected ZIP
// archive and restores such an archive over it, then starts the program anew.

#include <functional>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace notella
{

struct BackupProgress;
struct ProgramStart;

// What the window needs of the rest of the program; the main window fills it in,
// because this library cannot know the main window or the configuration.
struct BackupEnvironment {
    QString programFolder;                              // the folder that is backed up and restored
    QString executable;                                 // the running program: never archived
    std::function<QString()> password;                  // the backup password setting
    std::function<QString()> shippedPassword;           // the program's shipped backup password
    std::function<void(const QDate &)> writeBackupDate; // [User] Backup in config.ini
    std::function<void()> closeConnections;             // Tivra1 and Tivra2, so that no file is held open
    std::function<void()> reopenConnections;            // after a failure: the program goes on working
    std::function<void(const ProgramStart &)> restart;  // empty: notella::restartProgram()
};

} // namespace notella

class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    static const QString GroupText;
    static const QString DialogTitle;
    static const QString DialogFilter;
    static const QString RefuseOverwriteText;
    static const QString BackupDoneText;
    static const QString RestoreQuestionText;
    static const QString RestoreDoneText;

    explicit BackupWindow(QWidget *parent = nullptr);

    void setEnvironment(notella::BackupEnvironment environment) { m_env = std::move(environment); }
    const notella::BackupEnvironment &environment() const { return m_env; }

    // "Sicherung erstellen" and "Sicherung einspielen".
    void createBackup();
    void restoreBackup();

    bool isBusy() const { return m_busy; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class BusyToggle;

    // Switches each button between enabled and disabled and brings the window to the front.
    void toggleBusy();
    bool runBackup();
    bool runRestore();
    bool runArchiveWork(const QString &file, const QString &password, bool restoring,
                        const QString &doneText);
    void showProgress(const notella::BackupProgress &progress, bool restoring);
    void restart();

    notella::BackupEnvironment m_env;
    QGroupBox *m_group;
    QLabel *m_text;
    QPushButton *m_create;
    QPushButton *m_restore;
    QPushButton *m_close;
    QProgressBar *m_upper;
    QProgressBar *m_lower;
    QElapsedTimer m_sincePaint;
    bool m_busy = false;
};
