/*
 * Links the extended editor with the main window, its spell checker and the editor's own document.
 */
#include "mainwindow.h"

#include "extendededitor.h"
#include "program.h"

void MainWindow::wireExtendedEditorWindow(notella::ProgramWindows &windows)
{
    ExtendedEditor *editor = windows.editor.get();
    editor->setMainWindow(this);
    editor->setSpellChecker(m_spellChecker);
    setExtendedEditor(editor, editor->document());
}
