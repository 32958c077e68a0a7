#include "mainwindow.h"

#include "program.h"
#include "extendededitor.h"

void MainWindow::wireExtendedEditorWindow(notella::ProgramWindows &windows)
{
    ExtendedEditor *editor = windows.editor.get();
    editor->setMainWindow(this);
    editor->setSpellChecker(m_spellChecker);
    setExtendedEditor(editor, editor->document());
}
