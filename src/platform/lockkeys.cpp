#include "lockkeys.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace notella
{

std::optional<LockKeyStates> lockKeyStates()
{
#if defined(Q_OS_WIN)
    return LockKeyStates{(GetKeyState(VK_NUMLOCK) & 1) != 0, (GetKeyState(VK_CAPITAL) & 1) != 0,
                         (GetKeyState(VK_SCROLL) & 1) != 0};
#elif defined(Q_OS_LINUX)
    // Every keyboard has its own LEDs (input3::capslock, ...); a lock is on
    // when any keyboard shows it, as the X server and the console keep them in step.
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    LockKeyStates states;
    bool found = false;
    for (const QString &name : names) {
        bool *state = nullptr;
        if (name.endsWith(u"::numlock"))
            state = &states.numLock;
        else if (name.endsWith(u"::capslock"))
            state = &states.capsLock;
        else if (name.endsWith(u"::scrolllock"))
            state = &states.scrollLock;
        if (!state)
            continue;
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        if (!brightness.open(QIODevice::ReadOnly))
            continue;
        found = true;
        if (brightness.readAll().trimmed().toInt() > 0)
            *state = true;
    }
    if (found)
        return states;
#endif
    return std::nullopt;
}

} // namespace notella
