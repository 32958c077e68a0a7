/*
 * Leaves the archive window unconnected: the body is empty and the argument unused.
 */
#include "tform1.h"

#include "program.h"

void TForm1::wireArchiveWindow(notella::ProgramWindows &)
{
}
