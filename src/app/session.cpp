#include "session.h"

#include "clock.h"
#include "compact.h"
#include "dialogs.h"
#include "printers.h"
#include "tivra.h"
#include "updatepage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace notella {

Session::Session(const QString &programFolder, const QStringList &arguments)
    : m_programFolder(programFolder), m_mode(dataModeFromArguments(arguments)), m_config(programFolder)
{
}

bool Session::selectDataModeAndConnect(TTivra &tivra)
{
    if (m_mode == DataMode::Server) {
        tivra.SetDBCanShowMSG(true);
        tivra.SetDBType(db_MYSQL);
        tivra.SetDBDataSource(m_config.server());
        tivra.SetDBInitialDB(m_config.database());
        tivra.SetDBPassword(m_config.pass());
        tivra.SetDBUsername(m_config.user());
        // A server that cannot be reached has shown its own messages; the program goes on.
        tivra.CreateDBConnection();
        m_archiveColumns = archiveColumnList(m_mode);
        m_updateV03 = updateV03Statement(m_mode);
        return true;
    }

    m_archiveColumns = archiveColumnList(m_mode);
    m_updateV03 = updateV03Statement(m_mode);
    if (m_mode == DataMode::Local) {
        m_dataFolder = m_programFolder;
    } else {
        m_dataFolder = m_config.pfad();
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
    if (!QFileInfo::exists(file)) {
        dialogs().error(
            QCoreApplication::applicationName(),
            QStringLiteral("Datenbankverbindung abgebrochen - keine Datenbank vorhanden!\n\nProgramm wird geschlossen!"));
        return false;
    }
    if (!tivra.CreateDBConnection(db_MSAccess, file, QString(), QString(), QString(), false, false,
                                  m_config.databasePassword(), false)) {
        // A file that is no database of ours, or has another password: end
        // before anything could touch it.
        dialogs().error(QCoreApplication::applicationName(),
                        QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden:\n%2\n\n"
                                       "Programm wird geschlossen!")
                            .arg(QDir::toNativeSeparators(file), tivra.DBConnection()->LastError.msg));
        return false;
    }
    // Tell compaction at another workstation's close that this program uses the file.
    for (int i = 0; i < 50 && !m_dataLock.tryLock(FileLock::lockFileFor(file),
                                                  FileLock::Mode::Shared);
         ++i)
        QThread::msleep(100);
    return true;
}

bool Session::CheckDefaultPrinter()
{
    if (printers().defaultPrinterName().isEmpty()) {
        dialogs().information(
            QCoreApplication::applicationName(),
            QStringLiteral("Achtung - Fehler\n\nQuillo Notella benötigt zum einwandfreien Betrieb einen installierten "
                           "Standarddrucker. Derzeit ist leider kein Drucker installiert - deshalb wird Quillo Notella "
                           "erst einmal angehalten!\n\nEs startet nun der Dialog zur Drucker-Installation. Bitte "
                           "installieren Sie einen Drucker und starten danach Quillo Notella neu!"));
        printers().startPrinterSetupTool();
        return false;
    }
    const QString manifest = m_programFolder + QStringLiteral("quillo.exe.manifest");
    if (QFileInfo::exists(manifest))
        QFile::remove(manifest);
    return true;
}

void Session::closeConnectionAndCompact(TTivra &tivra)
{
    tivra.FreeDBConnection();
    m_dataLock.unlock();
    CompactDataFile(dataFile(), m_config.databasePassword());
}

bool Session::RemindOfUpdate(const std::function<void()> &showUpdateDialog)
{
    // Without an update page a check can only fail: no reminder then.
    if (updatePageAddress(m_config.read(QStringLiteral("Einstellungen"), QStringLiteral("UpdateSeite")))
            .isEmpty())
        return false;
    if (!(m_config.updateDate() < Config::yearFirst(Clock::today())))
        return false;
    const MsgButton answer = dialogs().question(
        QCoreApplication::applicationName(),
        QStringLiteral("Sie haben vor einigen Tagen die letzte Aktualisierung durchgeführt.\nMöchten Sie jetzt auf "
                       "vorliegende Aktualisierungen überprüfen? (empfohlen)"),
        MsgButton::Yes | MsgButton::No);
    if (answer == MsgButton::Yes && showUpdateDialog)
        showUpdateDialog();
    return true;
}

} // namespace notella
