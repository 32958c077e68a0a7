#pragma once
// The Delete key on a list deletes its selected entry.

#include <functional>

class QWidget;

namespace notella
{

// Runs action when Delete is pressed in widget; the key goes no further.
void onDeleteKey(QWidget *widget, std::function<void()> action);

} // namespace notella
