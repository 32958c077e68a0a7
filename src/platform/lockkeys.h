#pragma once
// The states of Num Lock, Caps Lock and Scroll Lock for the status bar. Qt
// has no portable way to ask; on Linux the keyboard LEDs in sysfs tell them.

#include <functional>
#include <optional>

namespace notella
{

struct LockKeyStates {
    bool numLock = false;
    bool capsLock = false;
    bool scrollLock = false;
};

// std::nullopt where the platform does not tell (no keyboard LEDs visible).
std::optional<LockKeyStates> lockKeyStates();
// Where a window asks for the states: lockKeyStates, or a test's own.
using LockKeysSource = std::function<std::optional<LockKeyStates>()>;

} // namespace notella
