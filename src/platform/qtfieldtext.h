#pragma once
// Filling an edit field from the data without disturbing it.

class QLineEdit;
class QPlainTextEdit;
class QString;

namespace notella
{

// Only a changed text is written, so an edit keeps its cursor and its undo.
void setIfChanged(QLineEdit *edit, const QString &text);
void setIfChanged(QPlainTextEdit *edit, const QString &text);

} // namespace notella
