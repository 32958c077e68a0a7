/*
 * Takes a run from choosing its database to closing it. selectDataModeAndConnect comes first,
 * because it fills the data folder that dataFile() builds on and the SQL pieces of the mode. In
 * server mode it only connects, with no lock and no key. For a database file the order is lock,
 * key, open, and a failure after the lock gives the lock back. findDataFileKey also notes whether
 * the shipped key fitted, which offerOwnKey reads later. closeConnectionAndCompact undoes these
 * steps in reverse and then compacts the file.
 */
#include "session.h"

#include "accessadmin.h"
#include "clock.h"
#include "compact.h"
#include "dialogs.h"
#include "printers.h"
#include "secretstore.h"
#include "sqlcipherprovider.h"
#include "startupstatus.h"
#include "tivra.h"
#include "updatepage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace notella
{

// Only the mode is settled here. The data folder and the SQL pieces stay empty until
// selectDataModeAndConnect has run.
Session::Session(const QString &programFolder, const QStringList &arguments)
    : m_programFolder(programFolder), m_mode(dataModeFromArguments(arguments)), m_config(programFolder)
{
}

bool Session::selectDataModeAndConnect(TTivra &tivra)
{
    // Clear-text passwords left in config.ini by older versions go into the secret store.
    m_config.moveSecretsToStore();
    if (m_mode == DataMode::Server) {
        // The call of CreateDBConnection below passes no arguments, so everything it needs to know
        // about the server has to be set beforehand.
        tivra.SetDBCanShowMSG(true);
        tivra.SetDBType(db_MYSQL);
        tivra.SetDBDataSource(m_config.server());
        tivra.SetDBInitialDB(m_config.database());
        tivra.SetDBPassword(m_config.pass());
        tivra.SetDBUsername(m_config.user());
        // A server that cannot be reached has shown its own messages; the program goes on.
        tivra.CreateDBConnection();
        // Set whatever the connection attempt gave, since this branch returns true even without a
        // connection and later callers still read both texts.
        m_archiveColumns = archiveColumnList(m_mode);
        m_updateV03 = updateV03Statement(m_mode);
        return true;
    }

    m_archiveColumns = archiveColumnList(m_mode);
    m_updateV03 = updateV03Statement(m_mode);
    if (m_mode == DataMode::Local) {
        // Taken over as it is: the program folder already ends with the separator that dataFile()
        // relies on.
        m_dataFolder = m_programFolder;
    } else {
        m_dataFolder = m_config.pfad();
        // Asked only while no folder is stored. A cancelled choice stores nothing, so the question
        // comes back at the next start.
        if (m_dataFolder.isEmpty()) {
            const QString folder = dialogs().existingDirectory(
                QStringLiteral("Ordner der gemeinsamen Datenbank wählen"), QDir::homePath());
            if (!folder.isEmpty()) {
                m_dataFolder = QDir::toNativeSeparators(folder);
                if (!m_dataFolder.endsWith(QDir::separator()))
                    m_dataFolder += QDir::separator();
                m_config.setPfad(m_dataFolder);
            }
        }
    }

    const QString file = dataFile();
    // Checked before the lock is taken, so a wrong or empty folder ends here with a plain message
    // instead of a lock file beside a database that does not exist.
    if (!QFileInfo::exists(file)) {
        dialogs().error(QCoreApplication::applicationName(),
                        QStringLiteral("Datenbankverbindung abgebrochen - keine Datenbank "
                                       "vorhanden!\n\nProgramm wird geschlossen!"));
        return false;
    }
    // The lock first: a compaction at another workstation's close replaces the
    // file only while no program holds the lock, so the file opened below stays
    // the one at the path for the whole run.
    if (!lockDataFile(file))
        return false;
    QString key;
    if (!findDataFileKey(file, &key)) {
        m_dataLock.unlock();
        return false;
    }
    if (!tivra.CreateDBConnection(db_MSAccess, file, QString(), QString(), QString(), false, false, key,
                                  false)) {
        // Released before the message box, which may stay open for a long time: a shared lock held
        // meanwhile would keep another program from getting the file alone.
        m_dataLock.unlock();
        // A file that is no database of ours, or has another password: end
        // before anything could touch it.
        dialogs().error(QCoreApplication::applicationName(),
                        QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden:\n%2\n\n"
                                       "Programm wird geschlossen!")
                            .arg(QDir::toNativeSeparators(file), tivra.DBConnection()->LastError.msg));
        return false;
    }
    return true;
}

// Tries the stored key first and asks the user only when it fails and the file looks encrypted.
// True does not prove the key: for a file with the plain SQLite header, or one too short to judge,
// *key is just the stored one and the open that follows decides.
bool Session::findDataFileKey(const QString &file, QString *key)
{
    *key = m_config.databasePassword();
    // A file that is no database at all is left to the open below, which names the fault.
    if (AccessDB_KeyOpens(file, *key)) {
        // Set only on this path; after a passphrase typed in below it stays false, and offerOwnKey
        // then asks nothing.
        m_openedWithShippedKey = *key == Config::shippedDatabasePassword();
        return true;
    }
    if (!looksKeyed(file))
        return true;
    const QString caption = QCoreApplication::applicationName();
    const QString prompt =
        QStringLiteral(
            "Die Datenbank \"%1\" ist mit einem eigenen Kennwort geschützt, das an diesem "
            "Arbeitsplatz noch nicht hinterlegt ist.\n\nBitte geben Sie das Kennwort der Datenbank ein:")
            .arg(QDir::toNativeSeparators(file));
    for (;;) {
        const std::optional<QString> entry = dialogs().inputBox(caption, prompt, {}, true);
        // Cancelling is the only way out without a key. An empty entry is not tried, counts as
        // wrong and brings the box back.
        if (!entry)
            return false;
        // Only read, never written: a wrong entry leaves the file as it is.
        if (!entry->isEmpty() && AccessDB_KeyOpens(file, *entry)) {
            *key = *entry;
            // A failure to store is only a warning, because the key has just opened the file and
            // this run can go on with it.
            if (!m_config.setDatabasePassword(*entry))
                dialogs().warning(
                    caption, QStringLiteral("Das Kennwort ist richtig, kann aber nicht im Schlüsselbund "
                                            "dieses Arbeitsplatzes gespeichert werden (%1).\nBeim nächsten "
                                            "Start wird erneut danach gefragt.")
                                 .arg(secretStore().error()));
            return true;
        }
        dialogs().error(caption,
                        QStringLiteral("Das eingegebene Kennwort ist falsch.\n\nBitte versuchen Sie es "
                                       "erneut oder brechen Sie ab, um das Programm zu beenden."));
    }
}

bool Session::offerOwnKey()
{
    const QString never = QStringLiteral("KennwortNichtMehrFragen");
    // All three conditions must allow the question: the shipped key opened the file, this run has
    // not asked yet, and no earlier Cancel was recorded.
    if (!m_openedWithShippedKey || m_ownKeyOffered ||
        m_config.read(QStringLiteral("Einstellungen"), never) == QStringLiteral("1"))
        return false;
    // Set before the box is shown, so any answer, also No, uses up the one question of this run.
    m_ownKeyOffered = true;
    MessageRequest box;
    box.icon = MsgIcon::Question;
    box.caption = QCoreApplication::applicationName();
    box.text = QStringLiteral(
        "Die Datenbank ist noch mit dem mitgelieferten Kennwort verschlüsselt. Wer eine Kopie der Datei und "
        "das "
        "Programm hat, kann alle Briefe und Adressen lesen.\n\nMöchten Sie jetzt ein eigenes Kennwort "
        "festlegen?\n\nJa: Fenster \"Kennwörter\" öffnen\nNein: beim nächsten Start erneut fragen\n"
        "Abbrechen: nicht mehr fragen");
    box.buttons = MsgButton::Yes | MsgButton::No | MsgButton::Cancel;
    box.defaultButton = MsgButton::No;
    const MsgButton answer = dialogs().message(box);
    // Only Cancel is recorded. After Yes nothing is written, so a user who leaves the window
    // without setting a password is asked again at a later start.
    if (answer == MsgButton::Cancel)
        m_config.write(QStringLiteral("Einstellungen"), never, QStringLiteral("1"));
    return answer == MsgButton::Yes;
}

// An encrypted file starts with random bytes, an unkeyed SQLite file with its
// header text: only for the first is asking for a passphrase any help.
bool Session::looksKeyed(const QString &file)
{
    QFile f(file);
    // A file that cannot be read counts as not keyed, so nobody is asked for a passphrase that
    // could not help.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    // The length 16 must be given: the text has 15 characters and a closing null byte that belongs
    // to the header. Without it QByteArray would stop at the null, 15 bytes would never equal 16,
    // and every plain file would look encrypted. A file shorter than 16 bytes is not keyed.
    return head.size() == 16 && head != QByteArray("SQLite format 3\0", 16);
}

bool Session::lockDataFile(const QString &file)
{
    const QString lockFile = FileLock::lockFileFor(file);
    {
        // Nobody else at the file: copies beside it are leftovers of a
        // compaction that was killed.
        FileLock alone;
        // Tried once without waiting; if another program has the file, the clean-up is skipped.
        // The inner block ends the life of this lock before the shared one is requested, which it
        // would otherwise keep out.
        if (alone.tryLock(lockFile, FileLock::Mode::Exclusive))
            SqlCipherProvider::removeStaleCopies(file);
    }
    for (;;) {
        // Made anew in each round, so every Yes grants another full 5000 ms, about 50 tries at 100
        // ms apart.
        QDeadlineTimer deadline(DataLockWaitMs);
        bool waiting = false;
        // The lock is tried before the deadline is looked at, so a free file costs no wait. An
        // open error ends the loop at once, because waiting does not cure missing rights.
        while (!m_dataLock.tryLock(lockFile, FileLock::Mode::Shared) && m_dataLock.openError().isEmpty() &&
               !deadline.hasExpired()) {
            if (!waiting) {
                setStartupStatus(QStringLiteral("Bitte warten - die Datenbank wird gerade von einem anderen "
                                                "Arbeitsplatz bearbeitet ..."));
                waiting = true;
            }
            QThread::msleep(100);
        }
        if (m_dataLock.isLocked()) {
            // The status text is put back only if the wait had replaced it.
            if (waiting)
                setStartupStatus(QStringLiteral("Lade Hauptprogramm und Wörterbücher ..."));
            return true;
        }
        const QString where = QDir::toNativeSeparators(file);
        // An empty open error means the lock is merely held by someone else; otherwise the lock
        // file itself is the trouble, and the text names it with the reason.
        const QString text =
            m_dataLock.openError().isEmpty()
                ? QStringLiteral(
                      "Die Datenbank \"%1\" wird gerade von einem anderen Arbeitsplatz bearbeitet "
                      "(zum Beispiel beim Komprimieren nach dem Beenden oder beim Einspielen einer "
                      "Sicherung).\n\nBitte warten Sie einen Moment. Möchten Sie es erneut versuchen?\n"
                      "Mit \"Nein\" wird Quillo Notella beendet.")
                      .arg(where)
                : QStringLiteral(
                      "Die Sperrdatei \"%1\" neben der Datenbank kann nicht angelegt oder geöffnet "
                      "werden (%2). Ohne sie könnte ein anderer Arbeitsplatz die Datenbank ersetzen, "
                      "während Sie damit arbeiten.\n\nBitte prüfen Sie Ihre Rechte im Ordner der "
                      "Datenbank. Möchten Sie es erneut versuchen?\nMit \"Nein\" wird Quillo Notella "
                      "beendet.")
                      .arg(QDir::toNativeSeparators(lockFile), m_dataLock.openError());
        // "Nein" is the default: a box answered without a user must not wait forever.
        if (dialogs().question(QCoreApplication::applicationName(), text, MsgButton::Yes | MsgButton::No,
                               MsgButton::No) != MsgButton::Yes)
            return false;
    }
}

bool Session::CheckDefaultPrinter()
{
    // An empty name counts as no printer, also when printers are installed but none is the
    // default.
    if (printers().defaultPrinterName().isEmpty()) {
        dialogs().information(
            QCoreApplication::applicationName(),
            QStringLiteral(
                "Achtung - Fehler\n\nQuillo Notella benötigt zum einwandfreien Betrieb einen installierten "
                "Standarddrucker. Derzeit ist leider kein Drucker installiert - deshalb wird Quillo Notella "
                "erst einmal angehalten!\n\nEs startet nun der Dialog zur Drucker-Installation. Bitte "
                "installieren Sie einen Drucker und starten danach Quillo Notella neu!"));
        printers().startPrinterSetupTool();
        return false;
    }
    const QString manifest = m_programFolder + QStringLiteral("quillo.exe.manifest");
    // Reached only once a default printer is found. The result of the removal is not looked at, so
    // a file that cannot be deleted does not stop the start.
    if (QFileInfo::exists(manifest))
        QFile::remove(manifest);
    return true;
}

void Session::closeConnectionAndCompact(TTivra &tivra)
{
    // The order matters: the connection closes while the lock still protects the file, and the
    // lock goes before the compaction, which needs the file free of every holder, this program
    // included.
    tivra.FreeDBConnection();
    m_dataLock.unlock();
    CompactDataFile(dataFile(), m_config.databasePassword(), m_config.compactionFreePercent());
}

bool Session::RemindOfUpdate(const std::function<void()> &showUpdateDialog)
{
    // Without an update page a check can only fail: no reminder then.
    if (updatePageAddress(m_config.read(QStringLiteral("Einstellungen"), QStringLiteral("UpdateSeite")))
            .isEmpty())
        return false;
    // Strictly earlier than today: on the stored day itself nothing is asked yet.
    if (!(m_config.updateDate() < Config::yearFirst(Clock::today())))
        return false;
    const MsgButton answer = dialogs().question(
        QCoreApplication::applicationName(),
        QStringLiteral(
            "Sie haben vor einigen Tagen die letzte Aktualisierung durchgeführt.\nMöchten Sie jetzt auf "
            "vorliegende Aktualisierungen überprüfen? (empfohlen)"),
        MsgButton::Yes | MsgButton::No);
    // No also returns true, since the result only tells that the question was shown. The stored
    // date is not moved here, so after No the reminder stays due.
    if (answer == MsgButton::Yes && showUpdateDialog)
        showUpdateDialog();
    return true;
}

} // namespace notella
