/*
 * Keeps one letter in the window's controls and moves it between them, the database and the
 * address books. readFields and letter collect it, writeFields and setLetter put it back, and
 * m_record carries the fields that have no control. Two snapshots steer the questions put to the
 * user: m_blank tells whether something was typed, m_storedVersion whether the window still equals
 * the last save or load. startUp opens the connection that saving and loading use, and
 * runCloseSequence saves before it closes that connection.
 */
#include "mainwindow.h"

#include "passwordswindow.h"

#include "hunspellchecker.h"
#include "spelldialog.h"
#include "spellhighlighter.h"

#include "addresseditdialog.h"
#include "backupwindow.h"
#include "clock.h"
#include "dialogs.h"
#include "letterstore.h"
#include "program.h"
#include "qtfieldtext.h"
#include "recipientbook.h"
#include "rtfreader.h"
#include "salutation.h"
#include "schema.h"
#include "senderbook.h"
#include "session.h"
#include "splashwindow.h"
#include "startupstatus.h"
#include "storedform.h"
#include "tivra.h"
#include "updatewindow.h"
#include "wiring.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

using notella::setIfChanged;

namespace
{
const QString SavedText = QStringLiteral("Das Schreiben wurde erfolgreich gesichert!");
const QString AutoSavedText = QStringLiteral(
    "Da das geöffnete Schreiben noch nicht abgespeichert gewesen war, wurde es jetzt gesichert!");
} // namespace

// The session is kept by reference and must outlive the window. Both database components are
// children of the window, so Qt deletes them with it.
MainWindow::MainWindow(notella::Session &session, notella::SplashWindow *splash, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_splash(splash), m_tivra1(new TTivra(this)),
      m_tivra2(new TTivra(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Notella 6"));
    setAccessibleName(windowTitle());
    m_tivra1->setObjectName(QStringLiteral("Tivra1"));
    m_tivra2->setObjectName(QStringLiteral("Tivra2"));
    // Both are configured for the server kind; every connect sets the kind anyway.
    m_tivra1->SetDBType(db_MYSQL);
    m_tivra2->SetDBType(db_MYSQL);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    // The builders have to run before the connects below, which dereference the ribbon buttons and
    // letter controls.
    buildRibbonAndStatusBar();
    buildLetterArea();
    setMinimumSize(800, 620);
    resize(1019, 734);

    m_ribbon.beenden->setEnabled(true);
    connect(m_ribbon.beenden, &QToolButton::clicked, this, &QWidget::close);
    m_ribbon.onlinehilfe->setEnabled(true);
    // Hot keys of ribbon buttons work on every page and only while the button is enabled.
    const auto hotKey = [this](const QKeySequence &keys, QToolButton *button) {
        // The button is the connection's context object, so the shortcut no longer calls the
        // lambda once the button is deleted. click() runs the same slot as the mouse.
        connect(new QShortcut(keys, this), &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    };
    hotKey(QKeySequence(Qt::CTRL | Qt::Key_S), m_ribbon.speichern);
    // Enabled once the database is open (startUp).
    connect(m_ribbon.neu, &QToolButton::clicked, this, &MainWindow::newCommand);
    connect(m_ribbon.speichern, &QToolButton::clicked, this, &MainWindow::saveCommand);
    hotKey(QKeySequence(Qt::Key_F1), m_ribbon.onlinehilfe);

    connect(m_btnAbsender, &QToolButton::clicked, this, &MainWindow::chooseSender);
    connect(m_btnEmpfaenger, &QToolButton::clicked, this, &MainWindow::chooseRecipient);
    // Qt reports this position in viewport coordinates for a text editor, hence the mapping
    // through the viewport. The menu is made anew for each request because its items are enabled
    // from the selection and clipboard of that moment.
    connect(m_nachricht, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = createMessageContextMenu();
        menu->exec(m_nachricht->viewport()->mapToGlobal(pos));
        delete menu;
    });

    // Start-up step 6: the window starts with a new letter.
    ClearLetter();
}

MainWindow::~MainWindow() = default;

// The order matters: the schema upgrade needs the open connection, and new and save are enabled
// only after connection, printer check and upgrade. A false return comes before any of these
// buttons is enabled or the spell checker is created.
bool MainWindow::startUp()
{
    if (m_splash)
        m_splash->setTexts(QStringLiteral("Quillo Notella"), QStringLiteral("Version 6 standard"));
    notella::setStartupStatus(QStringLiteral("Lade Hauptprogramm und Wörterbücher ..."));
    if (!m_session.selectDataModeAndConnect(*m_tivra1))
        return false;
    if (!m_session.CheckDefaultPrinter())
        return false;
    notella::UpgradeSchema(*m_tivra1, m_session.updateV03());
    m_ribbon.neu->setEnabled(true);
    m_ribbon.speichern->setEnabled(true);
    // Live spell checking of the message; a missing dictionary is told once and
    // leaves the editor working without marks.
    m_spellChecker = new notella::HunspellChecker(m_session.programFolder(),
                                                  notella::HunspellChecker::defaultSystemFolders(), this);
    m_spellChecker->ensureAvailable();
    notella::attachSpellChecking(messageEditor(), m_spellChecker);
    // Both buttons are enabled even without a dictionary; each click asks the checker again and
    // opens the dialog only when it is available.
    for (QToolButton *b : {m_ribbon.rechtschreibung, m_btnSpell}) {
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, this, [this] {
            if (m_spellChecker->ensureAvailable())
                notella::SpellDialog::run(messageEditor(), m_spellChecker, this);
        });
    }
    return true;
}

// Saving comes first because it needs the connection that is closed further down. A failed or
// incomplete save can still stop the close; then m_closed stays false, the connection stays open
// and the user can go on editing.
bool MainWindow::runCloseSequence()
{
    if (m_closed)
        return true;
    const notella::SaveResult saved = SaveLetter(AutoSavedText);
    if (saved == notella::SaveResult::Failed &&
        notella::dialogs().question(QCoreApplication::applicationName(),
                                    QStringLiteral("Möchten Sie Quillo Notella trotzdem beenden? Das nicht "
                                                   "gespeicherte Schreiben geht dabei verloren."),
                                    notella::MsgButton::Yes | notella::MsgButton::No,
                                    notella::MsgButton::No) != notella::MsgButton::Yes)
        return false;
    if (saved == notella::SaveResult::Incomplete && !mayDiscardIncomplete())
        return false;
    // Set before the connection goes away, so that a further close returns at once instead of
    // trying to save over a closed connection.
    m_closed = true;
    m_session.closeConnectionAndCompact(*m_tivra1);
    m_session.RemindOfUpdate([this] {
        if (m_windows)
            m_windows->update->exec();
    });
    return true;
}

void MainWindow::showPasswordsWindow()
{
    notella::PasswordsWindow w(this);
    notella::PasswordsEnvironment env;
    env.config = &m_session.config();
    env.dataFile = m_session.mode() == notella::DataMode::Server ? QString() : m_session.dataFile();
    env.closeConnections = [this] {
        m_tivra1->FreeDBConnection();
        m_tivra2->FreeDBConnection();
    };
    env.reopenConnections = [this] { m_session.selectDataModeAndConnect(*m_tivra1); };
    w.setEnvironment(std::move(env));
    w.exec();
}

void MainWindow::offerOwnPasswords()
{
    if (m_session.offerOwnKey())
        showPasswordsWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (runCloseSequence())
        event->accept();
    else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when the window returns from hide(), as after choosing an address. The
    // flag keeps such a return from switching the user back to the first ribbon tab.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_ribbon.tabs->setCurrentIndex(0);
        applyMessagePageWidth();
    }
}

void MainWindow::setProgramWindows(notella::ProgramWindows *windows)
{
    m_windows = windows;
    if (windows)
        notella::wireProgram(*this, *windows);
}

// ---- The letter record ----------------------------------------------------

notella::Letter MainWindow::readFields() const
{
    // Starting from m_record keeps the fields without a control; a default letter here would lose
    // them at the next save or hand-over. The message and warum are emptied, so comparing two
    // results of this method depends on neither.
    notella::Letter l = m_record;
    l.warum.clear();
    l.nachricht.clear();
    l.datum = m_datum->date();
    l.betreff = m_betreff->text();
    l.ort = m_ort->text();
    l.anrede = m_anrede->currentText();
    l.gruss = m_gruss->currentText();
    l.unter = m_unter->text();
    l.anlagen = m_anlagen->toPlainText();
    // The tables give the numbered members an index: at i = 3 the text of m_a[3] goes to a3 and
    // that of m_e[3] to e3. writeFields relies on the same order.
    QString *a[7] = {&l.a0, &l.a1, &l.a2, &l.a3, &l.a4, &l.a5, &l.a6};
    QString *e[7] = {&l.e0, &l.e1, &l.e2, &l.e3, &l.e4, &l.e5, &l.e6};
    for (int i = 0; i < 7; ++i) {
        *a[i] = m_a[i]->text();
        *e[i] = m_e[i]->text();
    }
    return l;
}

// The combo boxes and the enclosures are set only when their text differs. setPlainText, for one,
// drops undo history and cursor position, and SaveLetter writes the fields back twice for each
// save. The message is not written here.
void MainWindow::writeFields(const notella::Letter &l)
{
    m_datum->setDate(l.datum);
    setIfChanged(m_betreff, l.betreff);
    setIfChanged(m_ort, l.ort);
    if (m_anrede->currentText() != l.anrede)
        m_anrede->setEditText(l.anrede);
    if (m_gruss->currentText() != l.gruss)
        m_gruss->setEditText(l.gruss);
    setIfChanged(m_unter, l.unter);
    if (m_anlagen->toPlainText() != l.anlagen)
        m_anlagen->setPlainText(l.anlagen);
    const QString *a[7] = {&l.a0, &l.a1, &l.a2, &l.a3, &l.a4, &l.a5, &l.a6};
    const QString *e[7] = {&l.e0, &l.e1, &l.e2, &l.e3, &l.e4, &l.e5, &l.e6};
    for (int i = 0; i < 7; ++i) {
        setIfChanged(m_a[i], *a[i]);
        setIfChanged(m_e[i], *e[i]);
    }
    m_record = l;
}

notella::Letter MainWindow::letter() const
{
    notella::Letter l = readFields();
    l.nachricht = StoredForm::fromDocument(*m_nachricht->document());
    return l;
}

void MainWindow::setLetter(const notella::Letter &l, QString *readProblem)
{
    writeFields(l);
    // writeFields leaves this box alone, so it is set here, and the enclosures field is shown or
    // hidden to match.
    m_cbAnlagen->setChecked(!l.anlagen.isEmpty());
    m_anlagen->setVisible(m_cbAnlagen->isChecked());
    // Cleared before the test below, so that a letter with an empty message does not keep the
    // previous letter's text.
    m_nachricht->clear();
    QString problem;
    if (!l.nachricht.isEmpty())
        RtfReader::read(StoredForm::toRtf(l.nachricht), m_nachricht->document(), &problem);
    if (readProblem)
        *readProblem = problem;
}

bool MainWindow::enclosuresTicked() const
{
    return m_cbAnlagen->isChecked();
}

// Selecting the first entry also puts its text into the box, replacing the salutation shown
// before. A caller that wants another text must write it afterwards.
void MainWindow::resetSalutations(const QStringList &items)
{
    m_anrede->clear();
    m_anrede->addItems(items);
    m_anrede->setCurrentIndex(0);
}

// The salutation list and the closing phrase are reset before writeFields, so the new letter's own
// texts win over the first list entries.
void MainWindow::ClearLetter()
{
    const notella::Letter fresh = notella::newLetter(notella::Clock::today());
    resetSalutations(notella::defaultSalutations());
    m_gruss->setCurrentIndex(0);
    writeFields(fresh);
    m_cbAnlagen->setChecked(false);
    m_anlagen->hide();
    m_nachricht->clear();
    // QTextEdit::clear() keeps the current format when the cursor already stands at the start.
    // Without this line, bold chosen in an empty message would carry over into the new letter.
    m_nachricht->setCurrentCharFormat(QTextCharFormat());
    applyMessagePageWidth();
    m_nachricht->viewport()->update();
    // Read back from the controls instead of copied from fresh, so that an adjustment made by a
    // control does not later count as typed.
    m_blank = readFields();
    m_storedVersion.reset();
}

bool MainWindow::isUnchangedSinceStored() const
{
    return m_storedVersion && letter() == *m_storedVersion;
}

bool MainWindow::holdsTypedContent() const
{
    notella::Letter now = readFields();
    // The date alone is nothing worth keeping.
    now.datum = m_blank.datum;
    // Message text counts, a format chosen in an empty editor does not. A letter whose only change
    // is a date moved from 3 to 5 May therefore holds nothing typed.
    return now != m_blank || !m_nachricht->toPlainText().isEmpty();
}

bool MainWindow::mayDiscardIncomplete()
{
    if (!holdsTypedContent())
        return true;
    const QStringList missing = notella::missingForSave(letter(), m_nachricht->toPlainText());
    // Three missing items A, B and C give "A, B und C fehlen", a single A gives "A fehlt".
    // value(0) returns an empty string for an empty list, where an index access would be out of
    // range.
    const QString what = missing.size() > 1
                             ? missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" und ") + missing.constLast() + QStringLiteral(" fehlen")
                             : missing.value(0) + QStringLiteral(" fehlt");
    return notella::dialogs().question(QCoreApplication::applicationName(),
                                       QStringLiteral("Das Schreiben kann nicht gespeichert werden, weil ") +
                                           what + QStringLiteral(".\n\nMöchten Sie es verwerfen?"),
                                       notella::MsgButton::Yes | notella::MsgButton::No,
                                       notella::MsgButton::No) == notella::MsgButton::Yes;
}

bool MainWindow::saveBeforeReplacing(const QString &message)
{
    // Stored as it stands: another save would only ask the duplicate question.
    if (isUnchangedSinceStored())
        return true;
    // Only a failed save, or an incomplete letter the user wants to keep, holds up the
    // replacement; every other result lets it go on.
    switch (SaveLetter(message)) {
    case notella::SaveResult::Failed:
        return false;
    case notella::SaveResult::Incomplete:
        return mayDiscardIncomplete();
    default:
        return true;
    }
}

// ---- Saving and loading ----------------------------------------------------

notella::SaveResult MainWindow::SaveLetter(const QString &message)
{
    notella::Letter l = letter();
    // The user sees the replaced quotes even when the letter cannot be stored.
    notella::prepareForSave(l);
    writeFields(l);
    const notella::SaveOutcome outcome =
        notella::saveLetter(*m_tivra1, l, m_nachricht->toPlainText(), message);
    writeFields(l); // an overwrite files the letter in the general folder again
    // The snapshot is taken after the second writeFields, so it includes what the save changed in
    // the fields of l. With any other result the earlier snapshot stays in force.
    if (outcome.result == notella::SaveResult::Inserted || outcome.result == notella::SaveResult::Overwritten)
        m_storedVersion = letter();
    if (outcome.error)
        notella::dialogs().error(QCoreApplication::applicationName(), outcome.message);
    else if (!outcome.message.isEmpty())
        notella::dialogs().showMessage(outcome.message);
    return outcome.result;
}

bool MainWindow::saveCommand()
{
    return SaveLetter(SavedText) != notella::SaveResult::Failed;
}

void MainWindow::newCommand()
{
    if (saveBeforeReplacing(AutoSavedText))
        ClearLetter();
}

bool MainWindow::LoadLetter(int id)
{
    notella::Letter stored;
    QString problem;
    // Read first: a row that cannot be loaded leaves the window as it is.
    if (!notella::readStoredLetter(*m_tivra1, id, stored, &problem)) {
        notella::dialogs().error(QCoreApplication::applicationName(), problem);
        return false;
    }
    QString readProblem;
    setLetter(stored, &readProblem);
    // Taken from the controls, not from stored: letter() empties warum and converts the message
    // anew, so a comparison with the row as read could report a change nobody made.
    m_storedVersion = letter();
    // Overwriting would store only what was read: the user must know before.
    if (!readProblem.isEmpty())
        notella::dialogs().warning(
            QCoreApplication::applicationName(),
            QStringLiteral("Die Nachricht dieses Schreibens konnte nur teilweise gelesen werden:\n\n") +
                readProblem +
                QStringLiteral(
                    "\n\nWenn Sie das Schreiben überschreiben, wird nur der angezeigte Text gespeichert."));
    return true;
}

// ---- Senders and recipients -----------------------------------------------

void MainWindow::chooseSender()
{
    if (!m_windows)
        return;
    // The main window is hidden while the address book runs modally and comes back before the
    // hand-over, whatever the outcome. The values are then read from the edit dialog, not from the
    // book.
    hide();
    // Only a choice changes the letter; Esc or "Schließen" leave it as it is.
    const bool chosen = m_windows->senderBook->exec() == QDialog::Accepted;
    show();
    if (chosen)
        takeOverSender(*m_windows->senderEdit);
}

void MainWindow::chooseRecipient()
{
    if (!m_windows)
        return;
    hide();
    const bool chosen = m_windows->recipientBook->exec() == QDialog::Accepted;
    show();
    if (chosen)
        takeOverRecipient(*m_windows->recipientEdit);
}

void MainWindow::takeOverSender(const AddressEditDialog &dialog)
{
    notella::SenderHandOver sender;
    sender.firma = dialog.value(u"firma");
    sender.name = dialog.value(u"name");
    sender.zusatz = dialog.value(u"zusatz");
    sender.strasse = dialog.value(u"strasse");
    sender.ort = dialog.value(u"ort");
    sender.fon = dialog.value(u"fon");
    sender.fax = dialog.value(u"fax");
    sender.freitext = dialog.value(u"freitext");
    sender.bank = notella::linesWithCrLf(dialog.value(u"bank"));
    sender.sonstiges = notella::linesWithCrLf(dialog.value(u"sonstiges"));

    // readFields picks up what was typed since the last write, so the hand-over does not lose it.
    // The message is empty in l, but writeFields does not write it and the editor keeps its text.
    notella::Letter l = readFields();
    notella::takeOverSender(l, sender);
    writeFields(l);
}

void MainWindow::takeOverRecipient(const AddressEditDialog &dialog)
{
    notella::RecipientHandOver recipient;
    recipient.firma = dialog.value(u"firma");
    recipient.anrede = dialog.value(u"anrede");
    recipient.name = dialog.value(u"name");
    recipient.zusatz = dialog.value(u"zusatz");
    recipient.strasse = dialog.value(u"strasse");
    recipient.ort = dialog.value(u"ort");
    recipient.fon = dialog.value(u"fon");
    recipient.fax = dialog.value(u"fax");

    notella::Letter l = readFields();
    notella::takeOverRecipient(l, recipient);
    writeFields(l);
    // Runs after writeFields because it replaces the text in the salutation box; the other way
    // round, l.anrede would be written over the first entry of the new list.
    resetSalutations(notella::salutationList(l.anredeempf, l.e1));
}

// ---- Message editor ---------------------------------------------------------

void MainWindow::applyStyleCommand(notella::CharStyle style)
{
    QTextCursor cursor = m_nachricht->textCursor();
    // textCursor() returns a copy, so the cursor must be set back to take effect. The writing
    // format follows last, because setting a cursor brings that cursor's own format with it.
    const QTextCharFormat writing = notella::applyStyleCommand(cursor, style);
    m_nachricht->setTextCursor(cursor);
    m_nachricht->setCurrentCharFormat(writing);
    m_nachricht->setFocus();
}

void MainWindow::removeFormatting()
{
    QTextCursor cursor = m_nachricht->textCursor();
    if (notella::removeFormatting(cursor))
        m_nachricht->setTextCursor(cursor);
    m_nachricht->setFocus();
}

QMenu *MainWindow::createMessageContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("nachrichtMenu"));
    const bool selected = m_nachricht->textCursor().hasSelection();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    const bool clipboardText = clip && clip->hasText() && !clip->text().isEmpty();

    const auto add = [menu](const QString &objectName, const QString &text, bool enabled) {
        QAction *action = menu->addAction(text);
        action->setObjectName(objectName);
        action->setEnabled(enabled);
        return action;
    };

    connect(add(QStringLiteral("actRueckgaengig"), QStringLiteral("Rückgängig"),
                m_nachricht->document()->isUndoAvailable()),
            &QAction::triggered, m_nachricht, &QTextEdit::undo);
    menu->addSeparator();
    // Each label serves as visible text and as part of the object name, as in "Kursiv" and
    // "actKursiv". It is read with fromLatin1, so labels should stay within ASCII.
    const std::pair<notella::CharStyle, const char *> styles[] = {
        {notella::CharStyle::Bold, "Fettschrift"},
        {notella::CharStyle::Italic, "Kursiv"},
        {notella::CharStyle::Underline, "Unterstrichen"},
        {notella::CharStyle::StrikeOut, "Durchgestrichen"},
    };
    for (const auto &[style, text] : styles) {
        const QString name = QString::fromLatin1(text);
        // The style is copied into the capture because the local array is gone by the time the
        // action is triggered.
        connect(add(QStringLiteral("act") + name, name, selected), &QAction::triggered, this,
                [this, s = style] { applyStyleCommand(s); });
    }
    menu->addSeparator();
    connect(
        add(QStringLiteral("actFormatierungEntfernen"), QStringLiteral("Formatierung entfernen"), selected),
        &QAction::triggered, this, &MainWindow::removeFormatting);
    menu->addSeparator();
    connect(add(QStringLiteral("actAuswahlKopieren"), QStringLiteral("Auswahl kopieren"), selected),
            &QAction::triggered, this, [this] {
                // Embedded objects appear in the plain text as the replacement character, which
                // would be pasted elsewhere as a stray symbol. setText() stores plain text only,
                // so formatting is not copied.
                QString text = m_nachricht->textCursor().selection().toPlainText();
                text.remove(QChar::ObjectReplacementCharacter);
                QGuiApplication::clipboard()->setText(text);
            });
    connect(add(QStringLiteral("actAuswahlAusschneiden"), QStringLiteral("Auswahl ausschneiden"), selected),
            &QAction::triggered, m_nachricht, &QTextEdit::cut);
    // Inserting plain text keeps foreign formatting out of the letter. The clipboard is read again
    // when the action is triggered, not taken from the check above.
    connect(add(QStringLiteral("actZwischenablageEinfuegen"), QStringLiteral("Zwischenablage einfügen"),
                clipboardText),
            &QAction::triggered, this,
            [this] { m_nachricht->insertPlainText(QGuiApplication::clipboard()->text()); });
    return menu;
}

// ---- Extended editor --------------------------------------------------------

void MainWindow::setExtendedEditor(QDialog *editorWindow, QTextDocument *editorDocument)
{
    m_extendedEditor = editorWindow;
    m_extendedDocument = editorDocument;
    // Passing null for either pointer disables the button again.
    m_btnExtended->setEnabled(editorWindow && editorDocument);
}

void MainWindow::runExtendedEditor()
{
    if (!m_extendedEditor || !m_extendedDocument)
        return;
    // The text travels as a stream between two separate documents, so edits reach the letter only
    // after exec() returns.
    notella::readMessageStream(notella::writeMessageStream(*m_nachricht->document()), m_extendedDocument);
    m_extendedEditor->exec();
    // The edited text always comes back, however the window was closed.
    notella::readMessageStream(notella::writeMessageStream(*m_extendedDocument), m_nachricht->document());
}
