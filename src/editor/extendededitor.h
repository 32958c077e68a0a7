#pragma once
// The extended editor ("Bearbeitungsfenster"): the message of the current
// letter in a full-size word-processing window. The main window hands the
// document in and takes it back however the window closes.

#include <functional>
#include <QDialog>
#include <QPointer>
#include <QTextCursor>

class QAction;
class QComboBox;
class QFontComboBox;
class QMenu;
class QTextDocument;
class QToolBar;
class QToolButton;
class EditorSpellDialog;

namespace notella
{
class EditorView;
class SpellChecker;
} // namespace notella

class ExtendedEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ExtendedEditor(QWidget *parent = nullptr);
    ~ExtendedEditor() override;

    notella::EditorView *editor() const { return m_editor; }
    QTextDocument *document() const;

    // The window the editor opens centred over.
    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }
    // Registers the editor with the program's spell checker (live marking and
    // both spell dialogs); once, for the whole run.
    void setSpellChecker(notella::SpellChecker *checker);

    // The editor's context menu with its items enabled for the selection; the caller owns it.
    QMenu *createContextMenu();
    // The small spell dialog (made with the spell checker); nullptr before.
    EditorSpellDialog *spellDialog() const { return m_spDialog; }

    // The tool bar commands that ask something (through the dialogs seam).
    void insertTable();
    void insertPicture();
    void find();
    void replace();
    void runSpellCheck();
    void runSimpleSpellCheck();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBars();
    // A tool bar command: its icon where the icon set has one, else its name as a word.
    QAction *addToolAction(QToolBar *bar, const char *name, const QString &hint);
    QAction *addCommand(QToolBar *bar, const char *name, const QString &hint, void (ExtendedEditor::*slot)());
    QAction *addCommand(QToolBar *bar, const char *name, const QString &hint,
                        const std::function<void(QTextCursor &)> &command);
    QToolButton *colourButton(const char *name, const QString &text, const QString &hint, bool background);
    void updateFontControls();

    notella::EditorView *m_editor = nullptr;
    QFontComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QPointer<QWidget> m_mainWindow;
    QPointer<notella::SpellChecker> m_checker;
    EditorSpellDialog *m_spDialog = nullptr;
    QList<QAction *> m_spellActions;
    QString m_lastSearch;
    QString m_lastReplacement;
};
