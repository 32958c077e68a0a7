#pragma once
// The main window: holds the current letter and the program's database
// components, runs the start-up steps at its creation and the close sequence
// when it closes.

#include "letter.h"
#include "letterstore.h"
#include "mainwindowribbon.h"
#include "messagetext.h"

#include <QMainWindow>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QTimer;
class QToolButton;
class TTivra;
class AddressEditDialog;

namespace notella
{
class ClockStatusPanels;
class Session;
class SpellChecker;
class SplashWindow;
struct ProgramWindows;
} // namespace notella

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(notella::Session &session, notella::SplashWindow *splash = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    TTivra *Tivra1() const { return m_tivra1; }
    TTivra *Tivra2() const { return m_tivra2; }
    notella::Session &session() const { return m_session; }

    // The start-up sequence; false when the program must end at once,
    // without the close sequence.
    bool startUp();
    // After the window is shown: offers once to set own passwords while the data
    // file still has the shipped key.
    void offerOwnPasswords();
    // The close sequence: save the letter, close the connection, compact, remind.
    // False when the letter could not be stored and the user keeps the window open.
    bool runCloseSequence();

    // True once the close sequence has run: the letter is dealt with.
    bool isClosed() const { return m_closed; }
    // "Kennwörter": the passwords window, modally.
    void showPasswordsWindow();

    // The windows opened from here; they are created after the main window.
    // Handing them over wires them (wiring.h).
    void setProgramWindows(notella::ProgramWindows *windows);

    // The current letter as the controls hold it; nachricht is the stored form
    // of the message editor's document, warum stays empty (made when saving).
    notella::Letter letter() const;
    // Fills the controls from a letter: the salutation and closing-phrase
    // boxes take the texts without changing their items, "Anlagen :" is ticked
    // when there are enclosures, the message is read from its stored form.
    // *readProblem (German) says what of the message could not be read.
    void setLetter(const notella::Letter &letter, QString *readProblem = nullptr);
    // The box "Anlagen :": whether the enclosures are printed.
    bool enclosuresTicked() const;
    // Resets the current letter to a new, empty one dated today.
    void ClearLetter();

    // Stores the current letter: a new row, the equal stored letter
    // overwritten or a marked copy, as the duplicate question decides.
    // message is shown after a new row.
    notella::SaveResult SaveLetter(const QString &message);
    // Fills the window from the stored letter with this key; false (with a
    // message, the window unchanged) when it cannot be read.
    bool LoadLetter(int id);
    // The ribbon's "Speichern"; false when the letter could not be stored.
    bool saveCommand();
    // The ribbon's "Neu": save, then a new letter unless the save failed or the
    // user keeps a letter that cannot be stored.
    void newCommand();
    // The save before the letter is replaced or dropped ("Neu", loading from
    // the archive, backup and update): false when it must stay in the window,
    // because the save failed or the user keeps a letter that cannot be stored.
    bool saveBeforeReplacing(const QString &message);
    // True when the window holds exactly the letter it last saved or loaded;
    // a new letter has no stored version and is never unchanged.
    bool isUnchangedSinceStored() const;

    // "Absender auswählen" / "Empfänger auswählen": the address book modally,
    // then the hand-over when an entry was chosen.
    void chooseSender();
    void chooseRecipient();
    // The hand-over alone: copies the edit dialog's fields into the letter;
    // for a recipient the salutation list is rebuilt.
    void takeOverSender(const AddressEditDialog &dialog);
    void takeOverRecipient(const AddressEditDialog &dialog);

    // The message editor and its commands.
    QTextEdit *messageEditor() const { return m_nachricht; }
    void applyStyleCommand(notella::CharStyle style);
    void removeFormatting();
    // The editor's context menu with its items enabled for the current
    // selection and clipboard; the caller owns it.
    QMenu *createMessageContextMenu();

    // The extended editor: once set, "erweiterter Editor" hands the message
    // to editorDocument, shows editorWindow modally and takes the document back.
    void setExtendedEditor(QDialog *editorWindow, QTextDocument *editorDocument);
    void runExtendedEditor();

    // Buttons that later parts enable and connect: the ribbon's, and the small
    // spell-check button beside the message editor (disabled until the spell
    // checker is attached, like the ribbon's "Rechtschreibprüfung").
    const notella::MainRibbon &ribbon() const { return m_ribbon; }
    QToolButton *spellCheckButton() const { return m_btnSpell; }
    // The program's one spell checker, made at start-up; the extended editor uses it too.
    notella::SpellChecker *spellChecker() const { return m_spellChecker; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbonAndStatusBar();
    void buildLetterArea();
    QGroupBox *buildAddressBox(const QString &objectName, const QString &title, QChar prefix,
                               QLineEdit **edits, QToolButton **chooseButton);
    void layoutLetterArea();
    void applyMessagePageWidth();

    // Every field but the message; reading leaves warum empty. Writing leaves
    // the box "Anlagen :" alone, so a hand-over does not change it.
    notella::Letter readFields() const;
    void writeFields(const notella::Letter &letter);
    void resetSalutations(const QStringList &items);
    // True when the fields differ from a new letter (the date aside) or the message holds anything.
    bool holdsTypedContent() const;
    // After a save that the save conditions refused: true when there is nothing
    // typed to lose or the user agrees to discard it.
    bool mayDiscardIncomplete();

    notella::Session &m_session;
    notella::SplashWindow *m_splash;
    TTivra *m_tivra1;
    TTivra *m_tivra2;
    bool m_closed = false;
    notella::Letter m_blank; // the fields of a new letter, to tell typed content
    // The letter as the window held it right after its last save or load.
    std::optional<notella::Letter> m_storedVersion;
    bool m_shownOnce = false;
    notella::ProgramWindows *m_windows = nullptr;
    QDialog *m_extendedEditor = nullptr;
    QTextDocument *m_extendedDocument = nullptr;

    notella::MainRibbon m_ribbon;
    notella::ClockStatusPanels *m_statusPanels = nullptr;
    QLabel *m_sbText = nullptr;

    QWidget *m_area = nullptr;
    QGroupBox *m_gbAbsender = nullptr;
    QGroupBox *m_gbEmpfaenger = nullptr;
    QGroupBox *m_gbSchreiben = nullptr;
    QLineEdit *m_a[7] = {};
    QLineEdit *m_e[7] = {};
    QLabel *m_addressLabels[2][7] = {};
    QToolButton *m_btnAbsender = nullptr;
    QToolButton *m_btnEmpfaenger = nullptr;

    QLabel *m_lblBetreff = nullptr;
    QLineEdit *m_betreff = nullptr;
    QLabel *m_lblAnrede = nullptr;
    QComboBox *m_anrede = nullptr;
    QLabel *m_lblOrt = nullptr;
    QLineEdit *m_ort = nullptr;
    QLabel *m_lblDatum = nullptr;
    QDateEdit *m_datum = nullptr;
    QToolButton *m_btnStyle[4] = {};
    QToolButton *m_btnRemoveFormatting = nullptr;
    QToolButton *m_btnSpell = nullptr;
    notella::SpellChecker *m_spellChecker = nullptr;
    QToolButton *m_btnExtended = nullptr;
    QLabel *m_lblNachricht = nullptr;
    QTextEdit *m_nachricht = nullptr;
    QLabel *m_lblGruss = nullptr;
    QComboBox *m_gruss = nullptr;
    QCheckBox *m_cbAnlagen = nullptr;
    QPlainTextEdit *m_anlagen = nullptr;
    QLabel *m_lblUnter = nullptr;
    QLineEdit *m_unter = nullptr;
    // The record as last written into the window. Its fields without a control
    // (freitext, anredeempf, schuber, sonstiges, bank) are the letter's; the
    // others are read from the controls.
    notella::Letter m_record;
};
