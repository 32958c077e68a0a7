#pragma once
// Live spelling on a text document: misspelled words get a red wavy
// underline while the user types, and DUal caps are corrected after the word.
// Marks are layout formats only; they never reach the document's RTF.

#include "spellchecker.h"

#include <optional>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextEdit;

namespace notella
{

// Marks the issues of each paragraph. QSyntaxHighlighter re-runs only the
// paragraph a keystroke changed; the whole document is re-checked when the
// checker's words or options change.
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // Owned by parent when given, otherwise by the document.
    SpellHighlighter(QTextDocument *document, SpellChecker *checker, QObject *parent = nullptr);

    SpellChecker *checker() const { return m_checker; }
    static QTextCharFormat misspelledFormat();

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<SpellChecker> m_checker;
};

// Corrects a DUal-caps word ("HAllo" -> "Hallo") when the user types the
// character after it, if the dictionary knows the corrected word. Typed keys
// only: pasted text and undo stay as they are. One undo step takes it back.
class SpellLiveCorrector : public QObject
{
    Q_OBJECT
public:
    SpellLiveCorrector(QTextEdit *editor, SpellChecker *checker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void correctBefore(int position);

    QPointer<QTextEdit> m_editor;
    QPointer<SpellChecker> m_checker;
};

// Registers an editor for live checking (the highlighter and the corrector,
// both owned by the editor). Without a dictionary the editor stays unmarked
// and the checker tells the user once.
SpellHighlighter *attachSpellChecking(QTextEdit *editor, SpellChecker *checker);

// The next issue at or after position, searched paragraph by paragraph, with
// a cursor that selects its word; std::nullopt when none is left.
struct DocumentSpellIssue {
    SpellIssue issue;
    QTextCursor cursor;
};
std::optional<DocumentSpellIssue> nextSpellIssue(QTextDocument *document, int position,
                                                 const SpellChecker &checker);

} // namespace notella
