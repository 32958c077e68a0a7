#pragma once
// The letter as the print layout reads it, taken from the main window.

#include "letterdocument.h"

class MainWindow;

namespace notella
{
struct Letter;

// The fields of a letter record; nachricht turned from its stored form back
// into RTF. The enclosures flag is not part of the record and is given.
LetterLayoutInput layoutInputFromLetter(const Letter &letter, bool enclosures);

// The main window's current letter, with its "Anlagen :" box.
LetterLayoutInput layoutInputFromMainWindow(const MainWindow &window);
} // namespace notella
