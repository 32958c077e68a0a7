/*
 * Takes advisory locks on a separate lock file through the system, without waiting, and keeps a
 * list of those held in this process. A successful tryLock() enters the object in that list and
 * unlock() takes it out, both under one mutex. releaseOwnLocks() finds the holders of a path there
 * and unlocks them, since separate opens of one file conflict even within a process.
 */
#include "filelock.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace notella
{

namespace
{
// Every lock this process holds, for releaseOwnLocks.
QMutex registryMutex;
QList<FileLock *> &registry()
{
    static QList<FileLock *> locks;
    return locks;
}
} // namespace

QString FileLock::lockFileFor(const QString &dataFile)
{
    return QFileInfo(dataFile).absoluteFilePath() + QStringLiteral(".lck");
}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(const QString &path, Mode mode)
{
    // A lock held before is given up first, so a failed attempt leaves the object unlocked, also
    // when only the mode was to change.
    unlock();
    m_openError.clear();
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        m_openError = qt_error_string(int(GetLastError()));
        return false;
    }
    OVERLAPPED ov = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(h, flags, 0, 1, 0, &ov)) {
        CloseHandle(h);
        return false;
    }
    m_handle = reinterpret_cast<qintptr>(h);
#else
    // A lock file of its own: flock on the data file itself would interfere
    // with the database engine's own record locks on that file.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // flock needs no write access
    if (fd < 0) {
        m_openError = qt_error_string(errno);
        return false;
    }
    if (::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
#endif
    // Absolute, because releaseOwnLocks() compares paths as text.
    m_path = QFileInfo(path).absoluteFilePath();
    QMutexLocker locked(&registryMutex);
    registry().append(this);
    return true;
}

void FileLock::releaseOwnLocks(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QList<FileLock *> holders;
    {
        QMutexLocker locked(&registryMutex);
        for (FileLock *l : std::as_const(registry()))
            if (l->m_path == absolute)
                holders.append(l);
    }
    // unlock() takes the same non-recursive mutex, so it is called on a copy of the list after the
    // mutex is released.
    for (FileLock *l : std::as_const(holders))
        l->unlock();
}

void FileLock::unlock()
{
    if (m_handle == -1)
        return;
    {
        QMutexLocker locked(&registryMutex);
        registry().removeAll(this);
    }
#ifdef Q_OS_WIN
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
    ::close(int(m_handle));
#endif
    // The value -1 marks the object as unlocked, so the destructor can call unlock() again without
    // closing twice.
    m_handle = -1;
}

} // namespace notella
