/*
 * Marks spelling issues paragraph by paragraph, corrects double capitals behind the typing cursor
 * and finds the next issue for a document walk. Marking and searching both take their issues from
 * findSpellIssues, so they stop at the same words. The corrector works separately: its event
 * filter only notices the key that ends a word and queues the correction for after the editor has
 * handled it.
 */
#include "spellhighlighter.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace notella
{

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker, QObject *parent)
    : QSyntaxHighlighter(parent ? parent : static_cast<QObject *>(document)), m_checker(checker)
{
    // A QTextEdit parent has already installed this on its own document.
    if (this->document() != document)
        setDocument(document);
    // Accepting a word can clear marks anywhere in the document, so every paragraph is checked
    // again.
    if (checker)
        connect(checker, &SpellChecker::changed, this, &QSyntaxHighlighter::rehighlight);
}

QTextCharFormat SpellHighlighter::misspelledFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    // Setting no format is enough to remove old marks, because the base class starts each run with
    // cleared formats.
    if (!m_checker || !m_checker->isAvailable() || !m_checker->options().liveSpelling)
        return;
    const QTextCharFormat format = misspelledFormat();
    for (const SpellIssue &issue : findSpellIssues(text, *m_checker))
        setFormat(int(issue.start), int(issue.length), format);
}

SpellLiveCorrector::SpellLiveCorrector(QTextEdit *editor, SpellChecker *checker)
    : QObject(editor), m_editor(editor), m_checker(checker)
{
    editor->installEventFilter(this);
}

bool SpellLiveCorrector::eventFilter(QObject *watched, QEvent *event)
{
    // Every path returns false, so the editor still receives each event.
    if (event->type() != QEvent::KeyPress || !m_checker || !m_editor)
        return false;
    const SpellOptions &options = m_checker->options();
    if (!options.liveCorrect || !options.flagDualCaps || !m_checker->isAvailable())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Return and Enter are tested by key code because their text is a control character, which
    // isPrint() rejects. Otherwise a single printable character that cannot belong to a word
    // counts, such as a blank or a comma.
    const bool endsWord =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        (text.size() == 1 && !text[0].isLetterOrNumber() && !text[0].isMark() && text[0].isPrint());
    if (!endsWord)
        return false;
    // The editor inserts the character after this filter returns.
    QMetaObject::invokeMethod(
        this, [this] { correctBefore(m_editor ? m_editor->textCursor().position() : 0); },
        Qt::QueuedConnection);
    return false;
}

void SpellLiveCorrector::correctBefore(int position)
{
    if (!m_editor || !m_checker)
        return;
    QTextDocument *document = m_editor->document();
    // After "HAllo " the position is 6, so end is 5 and the loop below moves start back to 0. A
    // letter or digit at end means that the cursor does not stand behind a word's end.
    const int end = position - 1; // the character just typed
    if (end <= 0 || document->characterAt(end).isLetterOrNumber())
        return;
    int start = end;
    while (start > 0 && document->characterAt(start - 1).isLetter())
        --start;
    // Part of a longer word ("A4-HAllo", "x.HAllo"): leave it to the marking.
    if (start > 0 && !document->characterAt(start - 1).isSpace() &&
        !u"([{\"'„“‚‘»«"_s.contains(document->characterAt(start - 1)))
        return;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString word = cursor.selectedText();
    // "PCs" has the same shape as "HAllo", so a word the checker accepts is left alone.
    if (!isDualCaps(word) || m_checker->isCorrect(word))
        return;
    const QString fixed = fixDualCaps(word);
    if (!m_checker->isCorrect(fixed))
        return;
    // Forms an undo step of its own.
    cursor.beginEditBlock();
    cursor.insertText(fixed);
    cursor.endEditBlock();
}

SpellHighlighter *attachSpellChecking(QTextEdit *editor, SpellChecker *checker)
{
    // The result is not needed: both helpers ask for the dictionary each time they run.
    checker->ensureAvailable();
    auto *highlighter = new SpellHighlighter(editor->document(), checker, editor);
    new SpellLiveCorrector(editor, checker);
    return highlighter;
}

std::optional<DocumentSpellIssue> nextSpellIssue(QTextDocument *document, int position,
                                                 const SpellChecker &checker)
{
    if (!checker.isAvailable())
        return std::nullopt;
    // The first block is checked as a whole, even when position lies in its middle, so a
    // repetition is still recognised by the word before it. Issues starting before position are
    // then skipped.
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        for (const SpellIssue &issue : findSpellIssues(block.text(), checker)) {
            // In a block at 120, an issue at 8 starts at document position 128.
            const int start = block.position() + int(issue.start);
            if (start < position)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(start);
            cursor.setPosition(start + int(issue.length), QTextCursor::KeepAnchor);
            return DocumentSpellIssue{issue, cursor};
        }
    }
    return std::nullopt;
}

} // namespace notella
