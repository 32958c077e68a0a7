/*
 * Links the extended editor and the main window to each other, sharing the spell checker and the
 * editor's document.
 */
#include "tform1.h"

#include "program.h"
#include "tform7.h"

void TForm1::wireExtendedEditorWindow(notella::ProgramWindows &windows)
{
    TForm7 *editor = windows.form7.get();
    editor->setMainWindow(this);
    editor->setSpellChecker(m_spellChecker);
    setExtendedEditor(editor, editor->document());
}
