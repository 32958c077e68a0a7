#pragma once
// The status line of the splash window, set by each window while it is created.

#include <functional>
#include <QString>

namespace notella
{

// Shows the text on the splash window when one is up; otherwise does nothing.
void setStartupStatus(const QString &text);
void setStartupStatusHandler(std::function<void(const QString &)> handler);

} // namespace notella
