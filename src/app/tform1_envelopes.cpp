/*
 * Hands the envelope window a callback that reads the letter from the main window, and enables the
 * ribbon button that opens it. A letter without a recipient ends the click before anything is
 * hidden.
 */
#include "tform1.h"

#include "letterlayoutinput.h"
#include "maincommands.h"
#include "program.h"
#include "tform44.h"

#include <QToolButton>

void TForm1::wireEnvelopes(notella::ProgramWindows &windows)
{
    TForm44 *envelopes = windows.form44.get();
    TForm44::Environment env;
    env.letter = [this] { return notella::layoutInputFromMainWindow(*this); };
    envelopes->setEnvironment(std::move(env));
    m_ribbon.umschlaege->setEnabled(true);
    connect(m_ribbon.umschlaege, &QToolButton::clicked, this, [this, envelopes] {
        if (!notella::envelopeRecipientPresent(letter()))
            return;
        hide();
        envelopes->exec();
        show();
    });
}
