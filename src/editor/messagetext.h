#pragma once
// Commands on the message document that need no widget: the four character
// styles, removing formatting, the page width rule and the stream in which
// the message travels to the extended editor and back.

#include <QByteArray>
#include <QFlags>

class QMimeData;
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

// The style command: when the styles of the selection's text are exactly
// {style} the style goes off, otherwise on; all selected text takes the
// resulting writing format, so mixed formatting inside it becomes one, while
// pictures, tables and paragraphs stay in place. Returns the writing format
// for text typed afterwards, which never carries the style.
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

// A paste from another program: its RTF (a word processor's lists, tables,
// pictures) goes in through the program's own reader. False when the data
// holds no readable RTF; the caller then takes HTML or plain text.
bool canInsertRtf(const QMimeData *source);
bool insertRtf(QTextCursor &cursor, const QMimeData *source);

} // namespace notella
