#pragma once
// The embedded provider: the program's data file is an SQLCipher database
// keyed with the database password. It reads the Jet connection string and
// takes the Jet dialect, which it translates for SQLite.

#include "provider.h"

struct sqlite3;

class SqlCipherProvider : public ProviderConnection
{
public:
    SqlCipherProvider();
    ~SqlCipherProvider() override;

    void open(const QString &connectionString, const QString &user, const QString &password) override;
    bool isOpen() const override { return m_db != nullptr; }
    void close() override;
    qint64 execute(const QString &sql) override;
    std::shared_ptr<ClientRecordset> query(const QString &sql) override;
    QList<SchemaEntry> tables() override;
    QList<SchemaEntry> views() override;
    QString version() const override;

    // Opens a file directly (used by administration and tests).
    void openFile(const QString &path, const QString &key);
    sqlite3 *handle() const { return m_db; }

    // Creates a new, empty database file keyed with the password. Fails when
    // the file exists already.
    static void createDatabase(const QString &path, const QString &password);

    // Copies the whole open database into a new file keyed with targetPassword
    // (empty: an unkeyed file). The target must not exist; on failure it is removed.
    void exportTo(const QString &targetPath, const QString &targetPassword);
    // exportTo, then the checks a copy passes before it may replace the file:
    // it opens with targetPassword, PRAGMA quick_check says "ok", and every
    // table holds as many rows as here. A copy that fails is removed.
    void exportCheckedTo(const QString &targetPath, const QString &targetPassword);
    // The checks alone: throws when the file at targetPath is no faithful copy of this database.
    void checkCopy(const QString &targetPath, const QString &targetPassword);

    // A free name for a copy of dataFile beside it ("~SM<name>.XXXXXX"), so
    // that the rename that puts it in place stays on one file system.
    static QString reserveCopyName(const QString &dataFile);
    // Removes the copies (and their journals) that an interrupted compaction or
    // password change left beside dataFile. Only call it while holding the data
    // file alone (exclusive data lock): a copy being written is not stale.
    // Returns how many files were removed.
    static int removeStaleCopies(const QString &dataFile);

    // Changes the key of the open, keyed database in place.
    void rekey(const QString &newPassword);

    // A second connection to the open file, read-only, with the same key,
    // page size, functions and collation: for reading on another thread while
    // this one reads too. Opened on first use (the key derivation is slow) and
    // kept until this connection closes or changes; nullptr when it cannot be
    // opened. One thread at a time may use it.
    sqlite3 *reader();

    // How long a statement waits for another program's lock before failing.
    static constexpr int BusyTimeoutMs = 10000;
    // Encrypted page size of files this program writes. Every page is
    // decrypted and authenticated on its own, so small pages make reading
    // the whole file (a search over all letters) several times slower.
    static constexpr int CipherPageSize = 65536;
    // The library's default, used by files written before; such files still open.
    static constexpr int LegacyCipherPageSize = 1024;
    // Keys a freshly opened connection for the given encrypted page size.
    static int applyKey(sqlite3 *db, const QByteArray &key, int pageSize);

private:
    [[noreturn]] void fail(int rc, const QString &context = QString()) const;
    std::shared_ptr<ClientRecordset> run(const QString &sql, bool wantRows, qint64 *changes);
    std::shared_ptr<ClientRecordset> runOnce(const QString &sql, bool wantRows, qint64 *changes);
    // Whether the file at the path is no longer the one this connection has open
    // (another program replaced or removed it).
    bool fileHasMoved() const;

    void closeReader();

    sqlite3 *m_db = nullptr;
    sqlite3 *m_reader = nullptr;
    QString m_path;
    QString m_key;
    int m_pageSize = 0;
    mutable bool m_failedOnMovedFile = false;
};

// Maps a declared column type of the embedded database to a provider type code and size.
void sqliteDeclTypeToAdo(const QString &declType, qint16 *type, qint32 *size);
