#pragma once
// The small spell dialog of the extended editor: steps through the misspelled
// words of the editor from its cursor, beside the word on screen.

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace notella
{
class SpellChecker;
}

class EditorSpellDialog : public QDialog
{
    Q_OBJECT
public:
    EditorSpellDialog(QTextEdit *editor, notella::SpellChecker *checker, QWidget *parent = nullptr);

    QLineEdit *wordField() const { return m_word; }
    QLineEdit *replacementField() const { return m_replacement; }
    QListWidget *suggestionList() const { return m_list; }

    // Where the dialog goes for a word shown at wordPoint (its lower left
    // corner, in screen pixels): there, or above it by the dialog's height
    // plus 30 when the word lies in the lower half of the screen.
    static QPoint placement(const QPoint &wordPoint, const QRect &screen, int dialogHeight);

public slots:
    // "&Continue": the next misspelled word from the editor's cursor.
    void continueCheck();
    // "&Replace": the selected word becomes the replacement, then continue.
    void replaceWord();
    // "&Cancel": the search starts again at the cursor next time.
    void cancelCheck();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QTextEdit> m_editor;
    QPointer<notella::SpellChecker> m_checker;
    bool m_showing = false;
    QLineEdit *m_word = nullptr;
    QLineEdit *m_replacement = nullptr;
    QListWidget *m_list = nullptr;
};
