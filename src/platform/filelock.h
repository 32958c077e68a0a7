#pragma once
// An advisory lock on a file beside the data file, so that programs sharing a
// data file know of each other: each running program holds it shared, and
// replacing the file (compaction) needs it alone.

#include <QString>

namespace notella
{

class FileLock
{
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // The lock file that programs sharing the data file hold: beside it, named after it.
    static QString lockFileFor(const QString &dataFile);

    // Takes the lock without waiting; false when another process holds it in a
    // conflicting way or the file cannot be made. A lock file of another user
    // that this one may only read is locked all the same.
    bool tryLock(const QString &path, Mode mode);
    void unlock();
    bool isLocked() const { return m_handle != -1; }
    // Why the last tryLock failed when the lock file could not even be opened
    // or made (the system's words); empty when another process held the lock.
    const QString &openError() const { return m_openError; }

    // Gives up every lock this process holds on the lock file, so that the
    // process itself can take it alone (before replacing the data file). The
    // holders see isLocked() false and take it again as they usually do.
    static void releaseOwnLocks(const QString &path);

private:
    qintptr m_handle = -1;
    QString m_path;
    QString m_openError;
};

} // namespace notella
