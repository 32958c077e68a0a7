/*
 * Gives the envelope window a callback that reads the current letter and opens it from the ribbon.
 */
#include "mainwindow.h"

#include "envelopewindow.h"
#include "letterdocument.h"
#include "maincommands.h"
#include "program.h"

#include <QToolButton>

void MainWindow::wireEnvelopes(notella::ProgramWindows &windows)
{
    EnvelopeWindow *envelopes = windows.envelopes.get();
    EnvelopeWindow::Environment env;
    env.letter = [this] { return notella::layoutInputFromLetter(letter(), enclosuresTicked()); };
    envelopes->setEnvironment(std::move(env));
    m_ribbon.umschlaege->setEnabled(true);
    connect(m_ribbon.umschlaege, &QToolButton::clicked, this, [this, envelopes] {
        // The check comes before hide(), so a click it turns down leaves the main window on
        // screen.
        if (!notella::envelopeRecipientPresent(letter()))
            return;
        hide();
        envelopes->exec();
        show();
    });
}
