/*
 * Feeds the print preview with the current letter and opens it from the ribbon after two steps on
 * the letter's data.
 */
#include "mainwindow.h"

#include "letter.h"
#include "letterdocument.h"
#include "maincommands.h"
#include "previewwindow.h"
#include "program.h"
#include "session.h"

#include <QToolButton>

void MainWindow::wirePrintPreview(notella::ProgramWindows &windows)
{
    PreviewWindow *preview = windows.preview.get();
    PreviewWindow::Environment env;
    // Read at every rebuild, so the preview shows the letter as it is now.
    env.letter = [this] { return notella::layoutInputFromLetter(letter(), enclosuresTicked()); };
    env.database = Tivra1();
    env.programFolder = m_session.programFolder();
    preview->setEnvironment(std::move(env));

    m_ribbon.drucken->setEnabled(true);
    connect(m_ribbon.drucken, &QToolButton::clicked, this, [this, preview] {
        // One copy serves the date check and the clipboard; the preview fetches the letter itself
        // through env.letter. Neither step can cancel the click, so the preview opens in any case.
        const notella::Letter current = letter();
        notella::warnIfPastDate(current.datum);
        notella::putRecipientOnClipboard(current);
        hide();
        preview->exec();
        show();
    });
}
