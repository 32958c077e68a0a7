#pragma once
// Status-bar panels carry no fixed accessible name, so a screen reader reads
// the text they show; this tells it when that text changes.

class QLabel;
class QString;

namespace notella
{

// Shows the text in the panel and announces the new name (Qt's label does not
// announce a new text by itself).
void setPanelText(QLabel *panel, const QString &text);

} // namespace notella
