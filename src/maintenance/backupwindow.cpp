/*
 * Runs the dialog that writes a backup archive or restores one, then restarts the program if that
 * worked. Both buttons take the same path: BusyToggle locks the window, runBackup or runRestore
 * asks its questions, and runArchiveWork closes the connections and lets a BackupArchive do the
 * work. That work runs in the GUI thread and reports through showProgress, which also handles
 * pending events. What the window needs from the rest of the program comes through the callbacks
 * in m_env, which may be empty. The m_busy flag is shared by the actions and both ways of closing
 * the window.
 */
#include "backupwindow.h"

#include "backuparchive.h"
#include "clock.h"
#include "dialogs.h"
#include "restart.h"
#include "startupstatus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace notella;

const QString BackupWindow::GroupText = QStringLiteral(
    "In regelmäßigen Abständen sollten Sie von Ihrer Datenbank ein Backup erstellen! Wählen Sie "
    "diese Option, um alle Datenbanken, Schreiben und Einstellungen zu sichern. Das Backup "
    "enthält die Hauptdatenbank, die Textdatenbank, die Unterschriften, das Logo und alle "
    "Einstellungen!");
const QString BackupWindow::DialogTitle = QStringLiteral("Speicherort des Backups");
const QString BackupWindow::DialogFilter = QStringLiteral("Zip Dateien (*.zip)");
const QString BackupWindow::RefuseOverwriteText = QStringLiteral(
    "Sie möchten eine bestehende Dateisicherung mit einer neuen Sicherung überschreiben.\n\nDies ist "
    "nicht zulässig - bitte wählen Sie eine andere Datei!");
const QString BackupWindow::BackupDoneText =
    QStringLiteral("Backup erfolgreich erstellt!\nBitte das Backup gut "
                   "aufbewahren!");
const QString BackupWindow::RestoreQuestionText =
    QStringLiteral("Möchten Sie jetzt die vorhandenen Daten mit den Daten aus dem Backup überschreiben?");
const QString BackupWindow::RestoreDoneText =
    QStringLiteral("Daten erfolgreich wiederhergestellt!\nQuillo startet jetzt neu!");

namespace
{

// The parent owns the button, so no caller deletes it. The hint serves twice, as tooltip and as
// description for screen readers.
QPushButton *makeButton(QWidget *parent, const char16_t *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf16(name));
    b->setAccessibleName(caption);
    b->setToolTip(hint);
    b->setAccessibleDescription(hint);
    return b;
}

QProgressBar *makeBar(QWidget *parent, const char16_t *name, const QString &accessibleName)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromUtf16(name));
    bar->setAccessibleName(accessibleName);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

// Multiplies before dividing so that the integer division keeps the share: 50 of 200 gives 5000 /
// 200 = 25, while 50 / 200 would give 0. The clamp holds a count beyond the size at 100, and a
// size of 0 counts as finished, which also avoids dividing by zero.
int percent(qint64 done, qint64 size)
{
    return size > 0 ? int(std::clamp<qint64>(done * 100 / size, 0, 100)) : 100;
}

QString caption()
{
    return QCoreApplication::applicationName();
}

} // namespace

// Applied when an action starts and once more when it ends, however it ends.
class BusyToggle
{
public:
    // Sets the flag before the buttons change, so closing is refused from the first moment.
    // Instances must not be nested: toggleBusy flips the buttons, and a second flip would enable
    // them while work still runs.
    explicit BusyToggle(BackupWindow &form) : m_form(form)
    {
        m_form.m_busy = true;
        m_form.toggleBusy();
    }
    // Runs on each way out of the enclosing block, including early returns and exceptions, so the
    // buttons cannot stay disabled after a cancelled dialog.
    ~BusyToggle()
    {
        m_form.toggleBusy();
        m_form.m_busy = false;
    }
    // A copy would flip the buttons once more when destroyed, which breaks the pairing of the two
    // calls.
    BusyToggle(const BusyToggle &) = delete;
    BusyToggle &operator=(const BusyToggle &) = delete;

private:
    BackupWindow &m_form;
};

BackupWindow::BackupWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(QStringLiteral("Sicherungen"));
    setAccessibleName(windowTitle());
    // With CustomizeWindowHint the title bar gets just the parts named here: the title and the
    // close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_group = new QGroupBox(QStringLiteral("Backups erstellen"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setAccessibleName(m_group->title());
    m_text = new QLabel(GroupText, m_group);
    m_text->setObjectName(QStringLiteral("Label1"));
    m_text->setWordWrap(true);
    m_text->setAccessibleName(m_text->text());
    m_create = makeButton(m_group, u"ButtonBackup", QStringLiteral("Sicherung erstellen"),
                          QStringLiteral("Erstellt eine Sicherheitskopie."));
    m_restore = makeButton(m_group, u"ButtonRestore", QStringLiteral("Sicherung einspielen"),
                           QStringLiteral("Liest eine Sicherheitskopie ein."));
    m_close = makeButton(this, u"ButtonClose", QStringLiteral("Beenden"),
                         QStringLiteral("Schließt dieses Fenster."));
    m_upper = makeBar(this, u"ProgressBar1", QStringLiteral("Oberer Fortschrittsbalken"));
    m_lower = makeBar(this, u"ProgressBar2", QStringLiteral("Unterer Fortschrittsbalken"));

    auto *groupLayout = new QVBoxLayout(m_group);
    groupLayout->addWidget(m_text);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_create);
    buttons->addWidget(m_restore);
    groupLayout->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addWidget(m_upper);
    layout->addWidget(m_lower);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The running program's own folder until the main window says more.
    m_env.programFolder = QCoreApplication::applicationDirPath();
    // Both values are defaults: setEnvironment replaces the whole structure, so an environment
    // passed there has to bring its own folder and executable.
    m_env.executable = QCoreApplication::applicationFilePath();

    connect(m_create, &QPushButton::clicked, this, &BackupWindow::createBackup);
    connect(m_restore, &QPushButton::clicked, this, &BackupWindow::restoreBackup);
    connect(m_close, &QPushButton::clicked, this, &BackupWindow::close);

    notella::setStartupStatus(QStringLiteral("Fertig ..."));
}

// Inverts the current state instead of setting a given one, so calls have to come in pairs.
// Starting from three enabled buttons, the first call disables them and the second enables them
// again.
void BackupWindow::toggleBusy()
{
    for (QPushButton *b : {m_create, m_restore, m_close})
        b->setEnabled(!b->isEnabled());
    raise();
    activateWindow();
}

void BackupWindow::reject()
{
    // Escape and the close box must not leave a restore half done.
    if (!m_busy)
        QDialog::reject();
}

// While busy, the ignored event keeps the window open. This covers close(), which the "Beenden"
// button calls, while reject() covers Escape.
void BackupWindow::closeEvent(QCloseEvent *event)
{
    if (m_busy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void BackupWindow::createBackup()
{
    // Declared outside the block so that the result outlives BusyToggle. The restart has to wait
    // until the block has ended, because restartProgram() does not return and the toggle would
    // otherwise not be undone.
    bool done = false;
    {
        BusyToggle busy(*this);
        done = runBackup();
    }
    if (done)
        restart();
}

void BackupWindow::restoreBackup()
{
    // Same order as in createBackup: the busy state ends first, then the restart follows if the
    // restore succeeded.
    bool done = false;
    {
        BusyToggle busy(*this);
        done = runRestore();
    }
    if (done)
        restart();
}

// Returns true once the archive has been written. A cancelled dialog, an existing target or an
// empty password returns false before the connections are closed, so nothing has to be reopened.
bool BackupWindow::runBackup()
{
    FileDialogRequest request;
    request.title = DialogTitle;
    request.filter = DialogFilter;
    request.defaultSuffix = QStringLiteral("zip");
    request.directory = QDir::homePath();
    request.fileName = BackupArchive::suggestedName(Clock::today());
    request.confirmOverwrite = true;
    const QString file = dialogs().saveFileName(request);
    if (file.isEmpty())
        return false;
    // An existing backup is never overwritten, even when the dialog's own question was answered with Yes.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        dialogs().information(caption(), RefuseOverwriteText);
        return false;
    }
    // Calling an empty std::function throws, hence the test. A missing callback is treated like an
    // empty password and ends the backup with the message below.
    const QString password = m_env.password ? m_env.password() : QString();
    if (password.isEmpty()) {
        dialogs().error(caption(), QStringLiteral("Für Sicherungen ist kein Kennwort eingestellt."));
        return false;
    }

    // The date handed over lies seven days ahead: on 28 March it is 4 April.
    if (m_env.writeBackupDate)
        m_env.writeBackupDate(Clock::today().addDays(7));
    return runArchiveWork(file, password, false, BackupDoneText);
}

// Asks for the file first and then for consent; up to that point the connections stay open and no
// data has been touched.
bool BackupWindow::runRestore()
{
    FileDialogRequest request;
    request.title = DialogTitle;
    request.filter = DialogFilter;
    request.defaultSuffix = QStringLiteral("zip");
    request.directory = QDir::homePath();
    request.fileName = QStringLiteral("Quillo-backup");
    request.confirmOverwrite = false;
    const QString file = dialogs().openFileName(request);
    if (file.isEmpty())
        return false;
    // Any answer other than Yes, including a dismissed question, cancels the restore.
    if (dialogs().question(caption(), RestoreQuestionText, MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return false;
    // Unlike in runBackup, an empty password does not end the action here; it is passed on to the
    // archive.
    const QString password = m_env.password ? m_env.password() : QString();
    return runArchiveWork(file, password, true, RestoreDoneText);
}

// Closes the connections so that no file is held open, then runs the backup
// or the restore with progress. On failure nothing of the program folder has
// changed, so the connections are opened again and the program goes on.
bool BackupWindow::runArchiveWork(const QString &file, const QString &password, bool restoring,
                                  const QString &doneText)
{
    // Comes after all questions have been answered, so from here on there are two outcomes:
    // success with a restart, or failure with reopened connections.
    if (m_env.closeConnections)
        m_env.closeConnections();
    // Clears what an earlier failed run may have left in the bars.
    m_upper->setValue(0);
    m_lower->setValue(0);
    BackupArchive archive(m_env.programFolder, password);
    archive.setExecutable(m_env.executable);
    if (m_env.shippedPassword)
        archive.setShippedPassword(m_env.shippedPassword());
    // The handler captures this window by pointer. That holds because the archive is a local
    // object and its work ends before this function returns.
    archive.setProgressHandler([this, restoring](const BackupProgress &p) { showProgress(p, restoring); });
    const BackupResult result = restoring ? archive.restore(file) : archive.create(file);
    // The message appears while the connections are still closed; they are reopened once the user
    // has dismissed it. Returning false keeps the caller from restarting.
    if (!result.ok()) {
        dialogs().error(caption(), result.message());
        if (m_env.reopenConnections)
            m_env.reopenConnections();
        return false;
    }
    // The connections stay closed on success, since the caller goes straight on to the restart.
    // Text about left-out items, if there is any, is appended to the success message.
    dialogs().information(caption(), doneText + result.leftOutText());
    return true;
}

// Called by the archive during its work, in the GUI thread. With 30 of 120 bytes done in total,
// the bar for the whole shows 25.
void BackupWindow::showProgress(const BackupProgress &progress, bool restoring)
{
    // Backup: whole archive above, current file below; restore: the other way round.
    QProgressBar *whole = restoring ? m_lower : m_upper;
    QProgressBar *current = restoring ? m_upper : m_lower;
    whole->setValue(percent(progress.totalDone, progress.totalSize));
    current->setValue(percent(progress.fileDone, progress.fileSize));
    // The work runs in this thread; let the window paint now and then. The buttons
    // are disabled and closing is refused meanwhile, so no click can start anything.
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= 50) {
        // The first call gets here at once because the timer is not yet valid; later calls wait
        // until 50 ms have passed. Restarting the timer afterwards leaves the time spent on events
        // out of that interval.
        QCoreApplication::processEvents();
        m_sincePaint.restart();
    }
}

// Reached after a successful backup or restore, with the connections closed. A restart callback in
// the environment takes the place of the built-in restart.
void BackupWindow::restart()
{
    const ProgramStart start = restartCommand();
    if (m_env.restart)
        m_env.restart(start);
    else
        restartProgram(start);
}
