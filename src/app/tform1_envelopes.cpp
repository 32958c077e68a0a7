#include "tform1.h"

#include "program.h"

void TForm1::wireEnvelopes(notella::ProgramWindows &)
{
}
