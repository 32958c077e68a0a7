#pragma once
// Commands on the message document that need no widget: the four character
// styles, removing formatting, the page width rule and the stream in which
// the message travels to the extended editor and back.

#include <QByteArray>
#include <QFlags>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace notella
{

enum class CharStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(CharStyles, CharStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(CharStyles)

CharStyles stylesOf(const QTextCharFormat &format);
void setStyle(QTextCharFormat &format, CharStyle style, bool on);

// The styles that every selected character carries; without a selection,
// the styles of the cursor's own format.
CharStyles selectionStyles(const QTextCursor &cursor);

// The style command: when the selection's styles are exactly {style} the
// style goes off, otherwise on; the selection is typed anew as plain text
// with the resulting writing format, so mixed formatting inside it becomes
// one. Returns the writing format for text typed afterwards, which never
// carries the style.
QTextCharFormat applyStyleCommand(QTextCursor &cursor, CharStyle style);

// Replaces a non-empty selection by its plain text without any character
// formatting; the texts " \b", " \i", " \u" and " \s" are dropped from it.
// Returns false when nothing was selected.
bool removeFormatting(QTextCursor &cursor);

// Page width of the message editor in twips for a control width in pixels
// (all four page margins are 0).
int messagePageWidthTwips(int controlWidthPixels);

// The hand-over to the extended editor: the document in the editor's own
// format (RTF), and back. readMessageStream replaces the document's content.
QByteArray writeMessageStream(const QTextDocument &document);
bool readMessageStream(const QByteArray &stream, QTextDocument *document);

} // namespace notella
