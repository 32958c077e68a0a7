#include "tform1.h"

#include "program.h"

void TForm1::wireExtendedEditorWindow(notella::ProgramWindows &)
{
}
