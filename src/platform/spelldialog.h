#pragma once
// The interactive spell check: walks an editor's document from its start and
// stops at each word the live marking would mark, with the word in its
// sentence, the suggestions and the usual choices.

#include "spellchecker.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace notella
{

class SpellDialog : public QDialog
{
    Q_OBJECT
public:
    SpellDialog(QTextEdit *editor, SpellChecker *checker, QWidget *parent = nullptr);

    // The whole check as the spell-check buttons run it: the dialog while there
    // is something to decide, then the notice that the check is complete.
    static void run(QTextEdit *editor, SpellChecker *checker, QWidget *parent = nullptr);

    // Stops at the first issue of the document; false when there is none, and
    // then the completion notice has already been shown.
    bool start();
    // Whether the walk reached the end of the document (not cancelled).
    bool isComplete() const { return m_complete; }
    QString currentWord() const { return m_issue.word; }

public slots:
    void replace();
    void replaceAll();
    void ignore();
    void ignoreAll();
    void addToDictionary();

private:
    void advance();
    void showIssue();
    void replaceCurrent(const QString &replacement);
    void updateReplaceCaption();

    QPointer<QTextEdit> m_editor;
    QPointer<SpellChecker> m_checker;
    SpellIssue m_issue;
    QTextCursor m_cursor; // selects the current word; follows edits of the document
    int m_position = 0;   // where the search for the next issue continues
    bool m_complete = false;
    QHash<QString, QString> m_replaceAll; // "Alle ersetzen" choices of this run

    QLabel *m_kindLabel = nullptr;
    QLabel *m_context = nullptr;
    QLineEdit *m_replacement = nullptr;
    QListWidget *m_suggestions = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_addButton = nullptr;
};

} // namespace notella
