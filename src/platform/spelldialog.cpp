/*
 * Walks an editor's document from its start and has the user settle one spelling issue at a time.
 * advance() drives the walk: it fetches the first issue at or after m_position, then either
 * applies a remembered replacement and goes on, or shows the issue and returns to wait for a
 * button. Each button slot moves m_position past the word before it calls advance() again. At the
 * end of the document m_cursor becomes null, which turns the slots into no-ops.
 */
#include "spelldialog.h"

#include "dialogs.h"
#include "spellhighlighter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace notella
{

namespace
{

const QString kCaption = u"Rechtschreibprüfung"_s;
constexpr int kContextChars = 60;

QPushButton *makeButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // The ampersand only marks the shortcut key, so "&Ersetzen" is announced as "Ersetzen".
    button->setAccessibleName(QString(text).remove(u'&'));
    // An auto-default button would take over the Return key while it has the focus; this way
    // Return stays with the replace button.
    button->setAutoDefault(false);
    return button;
}

QString kindText(SpellIssue::Kind kind)
{
    switch (kind) {
    case SpellIssue::Kind::Repeated:
        return u"Doppeltes Wort:"_s;
    case SpellIssue::Kind::DualCaps:
        return u"Zwei Großbuchstaben am Wortanfang:"_s;
    case SpellIssue::Kind::Misspelled:
        break;
    }
    return u"Nicht im Wörterbuch:"_s;
}

// The paragraph around the word, cut at blanks, with the word in red and bold.
QString contextHtml(const QTextCursor &word)
{
    // The selection counts from the start of the document. Subtracting the block's position turns
    // it into indexes into text.
    const QTextBlock block = word.document()->findBlock(word.selectionStart());
    const QString text = block.text();
    const int start = word.selectionStart() - block.position();
    const int end = word.selectionEnd() - block.position();

    // A word starting at 100 gives from = 40; with the next blank at 43, the excerpt begins at 44,
    // on a whole word. If no blank lies before the word, the cut stays where it is, even inside a
    // long word.
    int from = qMax(0, start - kContextChars);
    if (from > 0) {
        const int blank = int(text.indexOf(u' ', from));
        from = blank >= 0 && blank < start ? blank + 1 : from;
    }
    // The same cut on the other side: with end = 110 the limit is 170, and a last blank at 166
    // ends the excerpt there. A blank before end would cut into the word itself, so the limit then
    // stays.
    int to = qMin(int(text.size()), end + kContextChars);
    if (to < text.size()) {
        const int blank = int(text.lastIndexOf(u' ', to));
        to = blank >= end ? blank : to;
    }
    // Soft line breaks and embedded objects are single characters in the block's text and are
    // shown as blanks. The escaping is needed because the label renders rich text: a "<" in the
    // paragraph would otherwise be read as markup.
    auto plain = [&](int a, int b) {
        QString part = text.mid(a, b - a);
        part.replace(QChar::LineSeparator, u' ').replace(QChar::ObjectReplacementCharacter, u' ');
        return part.toHtmlEscaped();
    };
    return (from > 0 ? u"… "_s : QString()) + plain(from, start) +
           u"<span style=\"color:red; font-weight:bold\">"_s + plain(start, end) + u"</span>"_s +
           plain(end, to) + (to < text.size() ? u" …"_s : QString());
}

} // namespace

SpellDialog::SpellDialog(QTextEdit *editor, SpellChecker *checker, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_checker(checker)
{
    setObjectName(u"SpellDialog"_s);
    setWindowTitle(kCaption);

    m_kindLabel = new QLabel(this);
    m_kindLabel->setObjectName(u"spellKind"_s);
    m_context = new QLabel(this);
    m_context->setObjectName(u"spellContext"_s);
    m_context->setAccessibleName(u"Textstelle"_s);
    m_context->setTextFormat(Qt::RichText);
    m_context->setWordWrap(true);
    m_context->setFrameShape(QFrame::StyledPanel);
    m_context->setMinimumSize(360, 60);
    m_context->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *replacementLabel = new QLabel(u"Ä&ndern in:"_s, this);
    m_replacement = new QLineEdit(this);
    m_replacement->setObjectName(u"spellReplacement"_s);
    m_replacement->setAccessibleName(u"Ändern in"_s);
    replacementLabel->setBuddy(m_replacement);

    auto *suggestionsLabel = new QLabel(u"&Vorschläge:"_s, this);
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(u"spellSuggestions"_s);
    m_suggestions->setAccessibleName(u"Vorschläge"_s);
    suggestionsLabel->setBuddy(m_suggestions);

    auto *ignoreButton = makeButton(u"&Ignorieren"_s, u"spellIgnore"_s, this);
    auto *ignoreAllButton = makeButton(u"Alle i&gnorieren"_s, u"spellIgnoreAll"_s, this);
    m_addButton = makeButton(u"&Hinzufügen"_s, u"spellAdd"_s, this);
    m_replaceButton = makeButton(u"&Ersetzen"_s, u"spellReplace"_s, this);
    m_replaceButton->setDefault(true);
    m_replaceAllButton = makeButton(u"A&lle ersetzen"_s, u"spellReplaceAll"_s, this);
    auto *cancelButton = makeButton(u"Abbrechen"_s, u"spellCancel"_s, this);

    auto *left = new QVBoxLayout;
    left->addWidget(m_kindLabel);
    left->addWidget(m_context);
    left->addWidget(replacementLabel);
    left->addWidget(m_replacement);
    left->addWidget(suggestionsLabel);
    left->addWidget(m_suggestions);
    auto *right = new QVBoxLayout;
    for (QPushButton *button :
         {ignoreButton, ignoreAllButton, m_addButton, m_replaceButton, m_replaceAllButton})
        right->addWidget(button);
    right->addStretch();
    right->addWidget(cancelButton);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(ignoreButton, &QPushButton::clicked, this, &SpellDialog::ignore);
    connect(ignoreAllButton, &QPushButton::clicked, this, &SpellDialog::ignoreAll);
    connect(m_addButton, &QPushButton::clicked, this, &SpellDialog::addToDictionary);
    connect(m_replaceButton, &QPushButton::clicked, this, &SpellDialog::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &SpellDialog::replaceAll);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Clearing the list reports an empty current text, which must not wipe the replacement field.
    connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_replacement->setText(text);
    });
    // replace() takes its text from the input field, not from the clicked item.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &SpellDialog::replace);
    connect(m_replacement, &QLineEdit::textChanged, this, &SpellDialog::updateReplaceCaption);
}

void SpellDialog::run(QTextEdit *editor, SpellChecker *checker, QWidget *parent)
{
    // Without a dictionary the search finds nothing, and the walk would announce a completed check
    // at once.
    if (!checker->ensureAvailable())
        return;
    SpellDialog dialog(editor, checker, parent ? parent : editor->window());
    // start() is false when the walk already ended, with nothing left to show in a dialog.
    if (dialog.start())
        dialog.exec();
}

bool SpellDialog::start()
{
    m_position = 0;
    m_complete = false;
    m_replaceAll.clear();
    advance();
    return !m_complete;
}

void SpellDialog::advance()
{
    // Both pointers turn null when their object is destroyed, which ends the loop.
    while (m_editor && m_checker) {
        const auto next = nextSpellIssue(m_editor->document(), m_position, *m_checker);
        if (!next)
            break;
        m_issue = next->issue;
        m_cursor = next->cursor;
        const auto choice = m_replaceAll.constFind(m_issue.word);
        // A repetition is put to the user even when its word has a remembered replacement, because
        // that choice was made for the word's spelling.
        if (m_issue.kind == SpellIssue::Kind::Repeated || choice == m_replaceAll.constEnd()) {
            showIssue();
            return;
        }
        // This moves m_position behind the inserted text, so the replacement itself is not
        // examined again. Replacing "foo" by "foo bar" for all occurrences therefore cannot loop.
        replaceCurrent(*choice);
    }
    m_issue = {};
    m_cursor = {};
    m_complete = true;
    // The dialog is closed before the notice, so the message does not appear over a finished
    // issue.
    done(QDialog::Accepted);
    dialogs().information(kCaption, u"Die Rechtschreibprüfung ist abgeschlossen."_s);
}

void SpellDialog::showIssue()
{
    m_kindLabel->setText(kindText(m_issue.kind));
    m_context->setText(contextHtml(m_cursor));

    const QStringList suggestions = suggestionsFor(m_issue, *m_checker);
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    const bool repeated = m_issue.kind == SpellIssue::Kind::Repeated;
    // Without a suggestion the word itself stands ready for the user's own correction.
    m_replacement->setText(suggestions.isEmpty() ? (repeated ? QString() : m_issue.word)
                                                 : suggestions.first());
    // Selecting the row also writes its text into the replacement field through the list's signal.
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
    m_addButton->setEnabled(m_issue.kind == SpellIssue::Kind::Misspelled);
    // replaceAll() remembers nothing for a repetition, so the button is off for that kind.
    m_replaceAllButton->setEnabled(!repeated);
    // Setting an unchanged text emits no signal, so the caption is refreshed explicitly.
    updateReplaceCaption();

    // Selects the word in the editor too, so that the user sees it in place.
    m_editor->setTextCursor(m_cursor);
    m_editor->ensureCursorVisible();
}

void SpellDialog::updateReplaceCaption()
{
    // An empty replacement deletes the word: the button says so.
    const QString text = m_replacement->text().isEmpty() ? u"&Löschen"_s : u"&Ersetzen"_s;
    m_replaceButton->setText(text);
    m_replaceButton->setAccessibleName(QString(text).remove(u'&'));
}

void SpellDialog::replaceCurrent(const QString &replacement)
{
    // A copy, so that widening the selection below leaves m_cursor alone.
    QTextCursor cursor = m_cursor;
    if (replacement.isEmpty()) {
        // A deleted word takes the blanks before it along, within its paragraph.
        QTextDocument *document = cursor.document();
        // In "die die Katze" the second "die" spans 4 to 7. The start moves back to 3, " die" is
        // removed and "die Katze" remains. Stopping at blockStart keeps the paragraph from merging
        // with the one before.
        const int blockStart = document->findBlock(cursor.selectionStart()).position();
        int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        while (start > blockStart && document->characterAt(start - 1).isSpace())
            --start;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.beginEditBlock();
    // Inserting replaces the selection; an empty text just removes it.
    cursor.insertText(replacement);
    cursor.endEditBlock();
    // The cursor now stands behind the new text: "Haus" at 10 to 14 replaced by "Häuser" continues
    // the search at 16.
    m_position = cursor.position();
}

void SpellDialog::replace()
{
    // The cursor is null before the first issue and after the last one.
    if (m_cursor.isNull())
        return;
    replaceCurrent(m_replacement->text());
    advance();
}

void SpellDialog::replaceAll()
{
    if (m_cursor.isNull())
        return;
    // Stored before replace() is called, because the advance() inside it already looks the choice
    // up. The key is the exact spelling, so another capitalisation is asked about separately.
    // Occurrences passed earlier are not revisited.
    if (m_issue.kind != SpellIssue::Kind::Repeated)
        m_replaceAll.insert(m_issue.word, m_replacement->text());
    replace();
}

void SpellDialog::ignore()
{
    if (m_cursor.isNull())
        return;
    // The search accepts an issue that starts exactly at m_position, so continuing from the word's
    // start would find the same word again.
    m_position = m_cursor.selectionEnd();
    advance();
}

void SpellDialog::ignoreAll()
{
    if (m_cursor.isNull())
        return;
    m_position = m_cursor.selectionEnd();
    // Unlike the replace-all choices, this one is kept by the checker and outlasts the dialog.
    m_checker->ignoreWord(m_issue.word);
    advance();
}

void SpellDialog::addToDictionary()
{
    if (m_cursor.isNull())
        return;
    m_position = m_cursor.selectionEnd();
    // A failed save only warns; the walk goes on, as the word is still accepted for this run.
    if (!m_checker->addUserWord(m_issue.word))
        dialogs().warning(kCaption, u"Das Wort konnte nicht im Benutzerwörterbuch gespeichert werden."_s);
    advance();
}

} // namespace notella
