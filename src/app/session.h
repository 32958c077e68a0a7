#pragma once
// What start-up decides once for the whole run — data mode, folders, the
// SQL pieces of the mode — and the start and end steps that work on it.

#include "config.h"
#include "datamode.h"
#include "filelock.h"

#include <functional>
#include <QString>
#include <QStringList>

class TTivra;

namespace notella
{

class Session
{
public:
    // The program folder always ends with a separator.
    Session(const QString &programFolder, const QStringList &arguments);

    DataMode mode() const { return m_mode; }
    const QString &programFolder() const { return m_programFolder; }
    const QString &dataFolder() const { return m_dataFolder; }
    QString dataFile() const { return m_dataFolder + QStringLiteral("data.zvd"); }
    const QString &archiveColumns() const { return m_archiveColumns; }
    const QString &updateV03() const { return m_updateV03; }
    Config &config() { return m_config; }

    // Chooses the data folder and opens the main connection. False when the
    // program must end at once (its message has been shown).
    bool selectDataModeAndConnect(TTivra &tivra);
    // False when the program must end (no default printer; message shown, set-up tool started).
    bool CheckDefaultPrinter();
    // The end of the run after the letter is saved: connection closed, data
    // file compacted, update reminder.
    void closeConnectionAndCompact(TTivra &tivra);
    // Asks about an update check when the reminder date has passed and an
    // update page is set; calls showUpdateDialog on Yes. True when it asked.
    bool RemindOfUpdate(const std::function<void()> &showUpdateDialog);

    // Once per run, when the data file was opened with the shipped key: asks
    // whether to set an own password now (default No; Cancel: never again, kept
    // in config.ini). True when the user wants the window "Kennwörter".
    bool offerOwnKey();

    // How long start-up waits for the data lock (held alone while another
    // program compacts or restores the file) before it asks.
    static constexpr int DataLockWaitMs = 5000;

private:
    // Takes the shared data lock, waiting and asking while another program
    // holds the file alone. False when the user chose to end.
    bool lockDataFile(const QString &file);
    // The key that opens the data file: the stored (or shipped) one, else the
    // passphrase the user enters, which is then kept in the secret store.
    // False when the user cancelled.
    bool findDataFileKey(const QString &file, QString *key);
    static bool looksKeyed(const QString &file);

    QString m_programFolder;
    DataMode m_mode;
    QString m_dataFolder;
    QString m_archiveColumns;
    QString m_updateV03;
    Config m_config;
    FileLock m_dataLock;
    bool m_openedWithShippedKey = false;
    bool m_ownKeyOffered = false;
};

} // namespace notella
