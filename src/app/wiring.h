#pragma once
// The program's assembly: the windows made after the main window are
// connected to it and to each other, through the main window's public
// accessors only. Each window family gets its environment and its ribbon
// buttons here.

class MainWindow;

namespace notella
{
struct ProgramWindows;

// Wires every window of `windows` to the main window and enables the ribbon
// buttons that open them. Runs once, when the windows are handed over.
void wireProgram(MainWindow &main, ProgramWindows &windows);

} // namespace notella
