/*
 * Fills the archive window's environment with callbacks into the main window and opens it from two
 * ribbon buttons through one shared handler.
 */
#include "mainwindow.h"

#include "archivewindow.h"
#include "lockkeys.h"
#include "previewwindow.h"
#include "program.h"
#include "session.h"

#include <QToolButton>

void MainWindow::wireArchiveWindow(notella::ProgramWindows &windows)
{
    notella::ArchiveEnvironment env;
    env.tivra = Tivra1();
    env.archiveColumns = m_session.archiveColumns();
    env.saveOpenLetter = [this] {
        return saveBeforeReplacing(QStringLiteral("Das Schreiben wurde erfolgreich gesichert!"));
    };
    env.loadLetter = [this](int id) { LoadLetter(id); };
    env.lockKeys = notella::lockKeyStates;
    // Asks the preview for the font name at each call instead of storing it here, so the preview
    // must stay alive as long as the archive may call this.
    env.letterFont = [preview = windows.preview.get()] { return preview->letterFontName(); };
    windows.archive->setEnvironment(env);

    const auto open = [this, archive = windows.archive.get()] {
        hide();
        archive->exec();
        show();
    };
    m_ribbon.laden->setEnabled(true);
    connect(m_ribbon.laden, &QToolButton::clicked, this, open);
    m_ribbon.dokumente->setEnabled(true);
    connect(m_ribbon.dokumente, &QToolButton::clicked, this, open);
}
