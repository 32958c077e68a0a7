#pragma once
// The program's one printer. The main window's "Drucker einstellen" changes
// it; every later print (letters, envelopes) starts from its settings.

class QPrinter;

namespace notella
{

// Created on first use with the system's default printer; lives until the program ends.
QPrinter &programPrinter();

// "Drucker einstellen": the queue and its page set-up for the program's printer; false when cancelled.
bool runPrinterSetup();

} // namespace notella
