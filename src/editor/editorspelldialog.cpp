/*
 * Steps a QTextEdit through its misspelled words: each hit is selected in the editor, shown with
 * suggestions, and the dialog moves beside it. The editor's own selection is the state the steps
 * share: a search begins at its end, a replacement overwrites it, and cancelling collapses it to
 * its start. Showing the dialog runs the first search, and both Continue and Replace end in the
 * same search routine. When that finds nothing the fields are emptied and the dialog closes,
 * except while it is just being shown.
 */
#include "editorspelldialog.h"

#include "spellchecker.h"
#include "spellhighlighter.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

EditorSpellDialog::EditorSpellDialog(QTextEdit *editor, notella::SpellChecker *checker, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_editor(editor),
      m_checker(checker)
{
    setObjectName(QStringLiteral("EditorSpellDialog"));
    setWindowTitle(QStringLiteral("SpellCheck Example"));
    setAccessibleName(windowTitle());

    m_word = new QLineEdit(this);
    m_word->setObjectName(QStringLiteral("edWord"));
    m_word->setAccessibleName(QStringLiteral("Wort"));
    m_word->setReadOnly(true);
    m_replacement = new QLineEdit(this);
    m_replacement->setObjectName(QStringLiteral("edReplacement"));
    m_replacement->setAccessibleName(QStringLiteral("Ersetzen durch"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstSuggestions"));
    m_list->setAccessibleName(QStringLiteral("Vorschläge"));
    // Clearing the list can report an empty current text; the check keeps that from wiping the
    // replacement field.
    connect(m_list, &QListWidget::currentTextChanged, m_replacement, [this](const QString &text) {
        if (!text.isEmpty())
            m_replacement->setText(text);
    });

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(QString(text).remove(u'&'));
        // Without auto-default, Enter in the replacement field does not press one of the buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *cont = button("btnContinue", QStringLiteral("&Continue"));
    QPushButton *repl = button("btnReplace", QStringLiteral("&Replace"));
    QPushButton *cancel = button("btnCancel", QStringLiteral("&Cancel"));
    connect(cont, &QPushButton::clicked, this, &EditorSpellDialog::continueCheck);
    connect(repl, &QPushButton::clicked, this, &EditorSpellDialog::replaceWord);
    connect(cancel, &QPushButton::clicked, this, &EditorSpellDialog::cancelCheck);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_word, 0, 0);
    grid->addWidget(cont, 0, 1);
    grid->addWidget(m_replacement, 1, 0);
    grid->addWidget(repl, 1, 1);
    grid->addWidget(m_list, 2, 0, 2, 1);
    grid->addWidget(cancel, 2, 1, Qt::AlignTop);
    m_list->setMaximumHeight(90);
    setFixedSize(sizeHint());
}

QPoint EditorSpellDialog::placement(const QPoint &wordPoint, const QRect &screen, int dialogHeight)
{
    QPoint at = wordPoint;
    // The middle is counted from the screen's own top, as a second screen need not start at 0.
    // With a screen of 0..1080 and a dialog 200 high, a word at y 800 gives 800 - 230 = 570; one
    // at 540 or above keeps its point.
    if (wordPoint.y() > screen.top() + screen.height() / 2)
        at.ry() -= dialogHeight + 30;
    return at;
}

void EditorSpellDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Tells continueCheck not to close the dialog from inside its own show event; with no word
    // found it stays open with empty fields.
    m_showing = true;
    continueCheck();
    m_showing = false;
}

void EditorSpellDialog::continueCheck()
{
    std::optional<notella::DocumentSpellIssue> next;
    if (m_editor && m_checker && m_checker->isAvailable()) {
        const QTextCursor cursor = m_editor->textCursor();
        // Starting at the selection's end steps past the word selected by the previous search, so
        // Continue moves on. With the editor or checker gone, or no dictionary service available,
        // next stays empty and counts as nothing found.
        next = notella::nextSpellIssue(m_editor->document(), cursor.selectionEnd(), *m_checker);
    }
    m_list->clear();
    if (!next) {
        m_word->clear();
        m_replacement->clear();
        if (!m_showing)
            close();
        return;
    }
    // Select and scroll first: the word's screen position below is valid only once the editor has
    // stopped scrolling.
    m_editor->setTextCursor(next->cursor);
    m_editor->ensureCursorVisible();
    QTextCursor start = next->cursor;
    start.setPosition(next->cursor.selectionStart());
    const QPoint word = m_editor->viewport()->mapToGlobal(m_editor->cursorRect(start).bottomLeft());
    const QScreen *screen = QGuiApplication::screenAt(word);
    // No screen is found when the point lies outside all of them; the dialog's own screen then
    // serves for the placement.
    if (!screen)
        screen = this->screen();
    move(placement(word, screen->geometry(), frameGeometry().height()));
    m_word->setText(next->issue.word);
    m_replacement->setText(next->issue.word);
    m_list->addItems(notella::suggestionsFor(next->issue, *m_checker));
}

void EditorSpellDialog::replaceWord()
{
    if (m_editor) {
        QTextCursor cursor = m_editor->textCursor();
        if (cursor.hasSelection()) {
            // Inserting replaces the selection and leaves the cursor behind the new text, so the
            // following search starts after it. An empty replacement deletes the word.
            cursor.insertText(m_replacement->text());
            m_editor->setTextCursor(cursor);
        }
    }
    continueCheck();
}

void EditorSpellDialog::cancelCheck()
{
    // The next search starts where the cursor is: drop the word's selection.
    if (m_editor) {
        QTextCursor cursor = m_editor->textCursor();
        // With the word at 10..15 selected, the cursor goes to 10 and a later search meets the
        // word again; left selected, it would start at 15.
        cursor.setPosition(cursor.selectionStart());
        m_editor->setTextCursor(cursor);
    }
    close();
}
