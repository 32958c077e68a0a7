#pragma once
// An advisory lock on a file beside the data file, so that programs sharing a
// data file know of each other: each running program holds it shared, and
// replacing the file (compaction) needs it alone.

#include <QString>

namespace notella {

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
    // conflicting way or the file cannot be made.
    bool tryLock(const QString &path, Mode mode);
    void unlock();
    bool isLocked() const { return m_handle != -1; }

private:
    qintptr m_handle = -1;
};

} // namespace notella
