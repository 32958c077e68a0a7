#pragma once
// Handing a file to the program the desktop associates with its type.

#include <functional>
#include <QString>

namespace notella
{

// Opens a file with the program the desktop associates with its type; false
// when no program is associated or none could be started.
bool openWithAssociatedProgram(const QString &path);

// What opens a file; tests hand in their own to see what would be opened.
using FileOpener = std::function<bool(const QString &path)>;

} // namespace notella
