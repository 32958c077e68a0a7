// The main window and the current letter: salutation list, place, hand-over
// from the address books, ClearLetter, the message editor's commands, the
// extended editor hand-over, the ribbon and the resize rules.

#include "addresseditdialog.h"
#include "archivewindow.h"
#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "mainwindow.h"
#include "messagetext.h"
#include "previewwindow.h"
#include "program.h"
#include "programfixture.h"
#include "recipientbook.h"
#include "salutation.h"
#include "senderbook.h"
#include "session.h"
#include "storedform.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace notella;

// QTest keeps the cells of a data table as metatypes, and the columns of styleCommands_data hold
// CharStyles. The macro has to stand outside any namespace, so the types are written with their
// full names here.
Q_DECLARE_METATYPE(notella::CharStyle)
Q_DECLARE_METATYPE(notella::CharStyles)

namespace
{

// The day the fixture's clock is set to in init(). Several expected texts are derived from it,
// such as 05.03.2024 in the date field and the status bar, so changing it means changing those
// too. Day and month have one digit, which makes the leading zeros part of the check.
const QDate Today(2024, 3, 5);

// Looks the widget up by object name at any depth below `parent`. The callers use the result
// without testing it, so a renamed control ends in a null pointer; the warning printed just before
// tells which name was not found.
template <typename T> T *child(QObject &parent, const char *name)
{
    T *w = parent.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Returns the texts of the list entries in their order. Text typed into an editable combo box is
// not among them, so the list and the current text have to be checked separately.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The styles of every character of a document, one entry per character.
QList<CharStyles> charStyles(const QTextDocument &doc)
{
    // A fragment is a run of equally formatted characters, so its styles are repeated once per
    // character. Breaks between paragraphs add no entry: an index matches a position in
    // toPlainText() only as long as the document has one paragraph.
    QList<CharStyles> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (int i = 0; i < it.fragment().length(); ++i)
                out << stylesOf(it.fragment().charFormat());
    return out;
}

// Passes each of the four styles to setStyle, on or off, so the format says explicitly what it
// lacks as well as what it has. A single CharStyle may be given too, since it converts to
// CharStyles.
QTextCharFormat formatWith(CharStyles styles)
{
    QTextCharFormat f;
    for (CharStyle s : {CharStyle::Bold, CharStyle::Italic, CharStyle::Underline, CharStyle::StrikeOut})
        setStyle(f, s, styles.testFlag(s));
    return f;
}

// textCursor() hands out a copy, so selecting in it does not touch the editor until the copy is
// set again.
void selectAll(QTextEdit *edit)
{
    QTextCursor c = edit->textCursor();
    c.select(QTextCursor::Document);
    edit->setTextCursor(c);
}

} // namespace

// Each test works on its own session and window, built in init() and taken down in cleanup(), so
// nothing typed or loaded in one test reaches the next. Book and editor windows are opened by real
// button clicks and answered by timers, because such a click returns only after the window has
// closed.
class TestMainWindow : public QObject
{
    Q_OBJECT

    testenv::ProgramFixture<> m_fx;
    // Declared before the window because the window is constructed with a reference to the
    // session; it has to exist first and go last.
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_main;

    // Valid only between init() and cleanup(), while the pointer behind it is set.
    MainWindow &main() { return *m_main; }

private slots:
    // QTest calls this before each test function and, for tests with a data table, before each
    // row.
    void init()
    {
        // The fixture comes first: it sets the clock and provides the folder the session is opened
        // on. The half past nine given here is the time statusBarShowsDate expects in the status
        // bar.
        m_fx.setUp(QDateTime(Today, QTime(9, 30)));
        m_session = std::make_unique<Session>(m_fx.folder(), QStringList{});
        m_main = std::make_unique<MainWindow>(*m_session);
    }
    // QTest calls this after a failed test as well, so a test may return early without tidying up.
    void cleanup()
    {
        // The reverse of init(): the window goes before the session it refers to, and the session
        // before the fixture whose folder it was opened on.
        m_main.reset();
        m_session.reset();
        m_fx.tearDown();
        // The clipboard outlives the window. Text left in it by one test would enable the paste
        // command where contextMenu() expects it to be disabled.
        QGuiApplication::clipboard()->clear();
    }

    // QTest pairs a slot with the one of the same name ending in _data: the latter fills the
    // table, then the test runs once for each row.
    void salutationList_data();
    void salutationList();
    void placeFromPostcodeAndTown_data();
    void placeFromPostcodeAndTown();
    void clearLetterRestoresDefaults();
    void letterRoundTripsThroughTheWindow();
    void senderHandOver();
    void recipientHandOver();
    void archivePreviewUsesPrintPreviewFont();
    void styleCommands_data();
    void styleCommands();
    void styleCommandLeavesWritingFormatWithoutStyle();
    void removeFormatting();
    void contextMenu();
    void extendedEditorHandOver();
    void messageStreamKeepsPictures();
    void ribbon();
    void beendenRunsCloseSequence();
    void resizeRules();
    void everyControlIsNamed();
    void statusBarShowsDate();
};

// ---- Model rules ------------------------------------------------------------

void TestMainWindow::salutationList_data()
{
    // The order of the expected list counts, not just its content: the combo box selects entry 0
    // after a hand-over, and recipientHandOver checks entries by index.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    const QString first = QStringLiteral("Sehr geehrte Damen und Herren,");
    // The name is split at its first blank, here into "Anna" and "Maria Schmidt". After the
    // default come four greetings, each with the full name and then with the last name, followed
    // by five entries without a form of address: 1 + 8 + 5 = 14.
    QTest::newRow("Frau, Anna Maria Schmidt") << u"Frau"_qs << u"Anna Maria Schmidt"_qs
                                              << QStringList{first,
                                                             u"Sehr geehrte Frau Anna Maria Schmidt,"_qs,
                                                             u"Sehr geehrte Frau Maria Schmidt,"_qs,
                                                             u"Hallo Frau Anna Maria Schmidt,"_qs,
                                                             u"Hallo Frau Maria Schmidt,"_qs,
                                                             u"Liebe Frau Anna Maria Schmidt,"_qs,
                                                             u"Liebe Frau Maria Schmidt,"_qs,
                                                             u"Werte Frau Anna Maria Schmidt,"_qs,
                                                             u"Werte Frau Maria Schmidt,"_qs,
                                                             u"Hallo Anna,"_qs,
                                                             u"Hallo Anna Maria Schmidt,"_qs,
                                                             u"Anna Maria Schmidt,"_qs,
                                                             u"Maria Schmidt,"_qs,
                                                             u"Anna,"_qs};
    // The same 14 entries in the same order as for "Frau". Only the endings of "geehrter",
    // "Lieber" and "Werter" follow the form of address; "Hallo" stays as it is.
    QTest::newRow("Herr, Anna Maria Schmidt") << u"Herr"_qs << u"Anna Maria Schmidt"_qs
                                              << QStringList{first,
                                                             u"Sehr geehrter Herr Anna Maria Schmidt,"_qs,
                                                             u"Sehr geehrter Herr Maria Schmidt,"_qs,
                                                             u"Hallo Herr Anna Maria Schmidt,"_qs,
                                                             u"Hallo Herr Maria Schmidt,"_qs,
                                                             u"Lieber Herr Anna Maria Schmidt,"_qs,
                                                             u"Lieber Herr Maria Schmidt,"_qs,
                                                             u"Werter Herr Anna Maria Schmidt,"_qs,
                                                             u"Werter Herr Maria Schmidt,"_qs,
                                                             u"Hallo Anna,"_qs,
                                                             u"Hallo Anna Maria Schmidt,"_qs,
                                                             u"Anna Maria Schmidt,"_qs,
                                                             u"Maria Schmidt,"_qs,
                                                             u"Anna,"_qs};
    // With no form of address both "Frau" and "Herr" are offered, which makes 23 entries. The
    // "Hallo" group does not follow the pattern of the others: the versions without a form stand
    // in its middle, and "Hallo Maria Schmidt," occurs in this list only.
    QTest::newRow("empty form, Anna Maria Schmidt")
        << QString() << u"Anna Maria Schmidt"_qs
        << QStringList{first,
                       u"Sehr geehrte Frau Anna Maria Schmidt,"_qs,
                       u"Sehr geehrter Herr Anna Maria Schmidt,"_qs,
                       u"Sehr geehrte Frau Maria Schmidt,"_qs,
                       u"Sehr geehrter Herr Maria Schmidt,"_qs,
                       u"Hallo Frau Anna Maria Schmidt,"_qs,
                       u"Hallo Herr Anna Maria Schmidt,"_qs,
                       u"Hallo Anna,"_qs,
                       u"Hallo Maria Schmidt,"_qs,
                       u"Hallo Anna Maria Schmidt,"_qs,
                       u"Hallo Frau Maria Schmidt,"_qs,
                       u"Hallo Herr Maria Schmidt,"_qs,
                       u"Liebe Frau Anna Maria Schmidt,"_qs,
                       u"Lieber Herr Anna Maria Schmidt,"_qs,
                       u"Liebe Frau Maria Schmidt,"_qs,
                       u"Lieber Herr Maria Schmidt,"_qs,
                       u"Werte Frau Anna Maria Schmidt,"_qs,
                       u"Werter Herr Anna Maria Schmidt,"_qs,
                       u"Werte Frau Maria Schmidt,"_qs,
                       u"Werter Herr Maria Schmidt,"_qs,
                       u"Anna Maria Schmidt,"_qs,
                       u"Maria Schmidt,"_qs,
                       u"Anna,"_qs};
    // Without a blank the first name is empty and the last name is the whole.
    QTest::newRow("Frau, no blank") << u"Frau"_qs << u"Schmidt"_qs
                                    << QStringList{first,
                                                   u"Sehr geehrte Frau Schmidt,"_qs,
                                                   u"Sehr geehrte Frau Schmidt,"_qs,
                                                   u"Hallo Frau Schmidt,"_qs,
                                                   u"Hallo Frau Schmidt,"_qs,
                                                   u"Liebe Frau Schmidt,"_qs,
                                                   u"Liebe Frau Schmidt,"_qs,
                                                   u"Werte Frau Schmidt,"_qs,
                                                   u"Werte Frau Schmidt,"_qs,
                                                   u"Hallo ,"_qs,
                                                   u"Hallo Schmidt,"_qs,
                                                   u"Schmidt,"_qs,
                                                   u"Schmidt,"_qs,
                                                   u","_qs};
    // The blank at position 0 is where the name is split, so the first name is empty and the last
    // name is "Schmidt". The full name is not trimmed, hence the two blanks in "Herr  Schmidt,"
    // next to the single one in the last-name version.
    QTest::newRow("Herr, leading blank") << u"Herr"_qs << u" Schmidt"_qs
                                         << QStringList{first,
                                                        u"Sehr geehrter Herr  Schmidt,"_qs,
                                                        u"Sehr geehrter Herr Schmidt,"_qs,
                                                        u"Hallo Herr  Schmidt,"_qs,
                                                        u"Hallo Herr Schmidt,"_qs,
                                                        u"Lieber Herr  Schmidt,"_qs,
                                                        u"Lieber Herr Schmidt,"_qs,
                                                        u"Werter Herr  Schmidt,"_qs,
                                                        u"Werter Herr Schmidt,"_qs,
                                                        u"Hallo ,"_qs,
                                                        u"Hallo  Schmidt,"_qs,
                                                        u" Schmidt,"_qs,
                                                        u"Schmidt,"_qs,
                                                        u","_qs};
    // An empty name still gives all 14 entries. Entries that become equal are neither merged nor
    // dropped, so the indexes mean the same for any name.
    QTest::newRow("Frau, empty name") << u"Frau"_qs << QString()
                                      << QStringList{first,
                                                     u"Sehr geehrte Frau ,"_qs,
                                                     u"Sehr geehrte Frau ,"_qs,
                                                     u"Hallo Frau ,"_qs,
                                                     u"Hallo Frau ,"_qs,
                                                     u"Liebe Frau ,"_qs,
                                                     u"Liebe Frau ,"_qs,
                                                     u"Werte Frau ,"_qs,
                                                     u"Werte Frau ,"_qs,
                                                     u"Hallo ,"_qs,
                                                     u"Hallo ,"_qs,
                                                     u","_qs,
                                                     u","_qs,
                                                     u","_qs};
    // A form other than "Frau", "Herr" or the empty one leaves just the default, whatever the name
    // is. The two rows below show that neither case nor a trailing blank is evened out before
    // comparing.
    QTest::newRow("unknown form") << u"Dr."_qs << u"Anna Maria Schmidt"_qs << QStringList{first};
    QTest::newRow("form compared exactly") << u"frau"_qs << u"Anna Maria Schmidt"_qs << QStringList{first};
    QTest::newRow("form with blank") << u"Frau "_qs << u"Anna Maria Schmidt"_qs << QStringList{first};
}

// The namespace is written out in the call because the test slot has the same name and would hide
// the function.
void TestMainWindow::salutationList()
{
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QCOMPARE(notella::salutationList(form, name), expected);
}

// The place is what follows the first six characters, the room taken by a five-digit postcode and
// its blank. The cut goes by position and does not look for the blank.
void TestMainWindow::placeFromPostcodeAndTown_data()
{
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("place");
    QTest::newRow("five-digit postcode") << u"12345 Berlin"_qs << u"Berlin"_qs;
    // Six characters are "1010 W", so "ien" is left. senderHandOver expects the same value in the
    // letter's place field.
    QTest::newRow("four-digit postcode") << u"1010 Wien"_qs << u"ien"_qs;
    // Six characters or fewer leave nothing behind the cut, and the result is an empty string
    // rather than the input.
    QTest::newRow("exactly six") << u"12345 "_qs << QString();
    QTest::newRow("shorter") << u"Wien"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    // The umlaut is one character like the others: "80331 " goes and "München" stays whole.
    QTest::newRow("umlaut kept") << u"80331 München"_qs << u"München"_qs;
}

// Needs the qualified call for the same reason as salutationList().
void TestMainWindow::placeFromPostcodeAndTown()
{
    QFETCH(QString, town);
    QFETCH(QString, place);
    QCOMPARE(notella::placeFromPostcodeAndTown(town), place);
}

// ---- The current letter -----------------------------------------------------

void TestMainWindow::clearLetterRestoresDefaults()
{
    // Fill every field the window shows or holds, as a letter in progress would.
    Letter filled;
    // The values differ from those of a new letter, so a field that ClearLetter passes over shows
    // up in the comparison at the end.
    filled.datum = QDate(2020, 1, 2);
    filled.betreff = u"Betreff"_qs;
    filled.ort = u"Ort"_qs;
    filled.anrede = u"Hallo Anna,"_qs;
    filled.gruss = u"Bis bald"_qs;
    filled.unter = u"Unterschrift"_qs;
    // Not empty on purpose: loading a letter with enclosures ticks cbAnlagen, and the test needs
    // it ticked before clearing.
    filled.anlagen = u"Anlage 1\nAnlage 2"_qs;
    filled.a0 = filled.a1 = filled.a2 = filled.a3 = filled.a4 = filled.a5 = filled.a6 = u"absender"_qs;
    filled.e0 = filled.e1 = filled.e2 = filled.e3 = filled.e4 = filled.e5 = filled.e6 = u"empfaenger"_qs;
    filled.anredeempf = u"Frau"_qs;
    filled.freitext = u"a@b.de"_qs;
    filled.sonstiges = u"USt 1\r\n"_qs;
    filled.bank = u"IBAN\r\n"_qs;
    filled.schuber = u"Privat"_qs;
    main().setLetter(filled);
    // The additional item makes the list itself differ from its default; otherwise a ClearLetter
    // that resets only the current text would go unnoticed.
    auto *anrede = child<QComboBox>(main(), "anrede");
    anrede->addItem(u"Extra"_qs);
    // Moves the closing away from entry 0, so that the index checked below really has to be set
    // back.
    child<QComboBox>(main(), "gruss")->setCurrentIndex(2);
    QTextEdit *editor = main().messageEditor();
    editor->setFocus();
    // Typing, unlike loading a document, goes through the editor's undo history, which ClearLetter
    // has to drop along with the text.
    QTest::keyClicks(editor, u"Text"_qs);
    // Guards the check near the end: if the box were not ticked at this point, finding it unticked
    // later would prove nothing.
    QVERIFY(child<QCheckBox>(main(), "cbAnlagen")->isChecked());

    main().ClearLetter();

    // Written out by hand and compared with newLetter() as well as with the window, so the two
    // cannot drift away from these defaults together.
    Letter expected;
    expected.datum = Today;
    expected.anrede = u"Sehr geehrte Damen und Herren,"_qs;
    expected.gruss = u"Mit freundlichen Grüßen,"_qs;
    QCOMPARE(newLetter(Today), expected);
    Letter actual = main().letter();
    QVERIFY(editor->document()->isEmpty());
    // With steps left in the history, Ctrl+Z in the new letter would bring back text of the
    // previous one.
    QVERIFY(!editor->document()->isUndoAvailable());
    actual.nachricht.clear(); // the stored form of an empty document
    QVERIFY(actual == expected);
    // "Extra" is gone, so the list was filled anew and not merely reset to its first entry.
    QCOMPARE(comboItems(anrede), (QStringList{u"Sehr geehrte Damen und Herren,"_qs, u"Sehr geehrte Frau,"_qs,
                                              u"Sehr geehrter Herr,"_qs}));
    QCOMPARE(anrede->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(main(), "gruss")->currentIndex(), 0);
    QCOMPARE(comboItems(child<QComboBox>(main(), "gruss")),
             (QStringList{u"Mit freundlichen Grüßen,"_qs, u"Mit freundlicher Hochachtung,"_qs,
                          u"Viele Grüße,"_qs}));
    QVERIFY(!child<QCheckBox>(main(), "cbAnlagen")->isChecked());
    // The window is never shown in this test, so isVisible() would be false for any child.
    // isHidden() tells whether the memo itself was hidden.
    QVERIFY(child<QPlainTextEdit>(main(), "anlagen")->isHidden());
    QCOMPARE(child<QDateEdit>(main(), "datum")->text(), u"05.03.2024"_qs);
}

void TestMainWindow::letterRoundTripsThroughTheWindow()
{
    // Starts from a date other than the clock's, so a window that put in today's date while
    // loading would fail the comparison.
    Letter l = newLetter(QDate(2023, 12, 31));
    l.betreff = u"Angebot \"Sommer\""_qs;
    // Neither this salutation nor the closing below is in the combo boxes' lists. Both have to
    // travel as edit text, not as the index of an entry.
    l.anrede = u"Frei getippte Anrede,"_qs;
    l.gruss = u"Herzlich,"_qs;
    l.anlagen = u"Preisliste\nProspekt"_qs;
    l.a1 = u"Max Muster"_qs;
    l.e1 = u"Anna Maria Schmidt"_qs;
    l.anredeempf = u"Frau"_qs;
    l.bank = u"Bank\r\nIBAN DE00\r\n"_qs; // line breaks of a hidden field are kept exactly
    l.schuber = u"Allgemein"_qs;
    // The message is built in a document of its own and turned into the stored form, the form in
    // which a letter carries it. Umlauts, quotes and the backslash check that the form brings such
    // characters back unchanged.
    QTextDocument message;
    QTextCursor(&message).insertText(u"Grüße mit Ümlaut und ' \\ \""_qs, formatWith(CharStyle::Bold));
    l.nachricht = StoredForm::fromDocument(message);

    main().setLetter(l);
    // Loading keeps the salutation items; only the text changes.
    QCOMPARE(child<QComboBox>(main(), "anrede")->count(), 3);
    // Nobody clicked the box: the non-empty enclosures of the loaded letter ticked it.
    QVERIFY(child<QCheckBox>(main(), "cbAnlagen")->isChecked());
    QCOMPARE(main().messageEditor()->toPlainText(), u"Grüße mit Ümlaut und ' \\ \""_qs);
    QCOMPARE(charStyles(*main().messageEditor()->document()).constFirst(), CharStyles(CharStyle::Bold));
    // The fields are compared singly first, so that a failure names the field and both values. The
    // comparison of the whole letter below then covers the rest, such as the addresses.
    const Letter back = main().letter();
    QCOMPARE(back.betreff, l.betreff);
    QCOMPARE(back.anrede, l.anrede);
    QCOMPARE(back.gruss, l.gruss);
    QCOMPARE(back.anlagen, l.anlagen);
    QCOMPARE(back.bank, l.bank);
    QCOMPARE(back.datum, l.datum);
    Letter withSameMessage = back;
    withSameMessage.nachricht = l.nachricht; // the message was compared by its content above
    QVERIFY(withSameMessage == l);

    // Loading must also undo the state of the letter before it: without enclosures the box is
    // unticked again and the memo hidden.
    l.anlagen.clear();
    main().setLetter(l);
    QVERIFY(!child<QCheckBox>(main(), "cbAnlagen")->isChecked());
    QVERIFY(child<QPlainTextEdit>(main(), "anlagen")->isHidden());
}

// Covers the ways out of the sender book: reject() and close() must leave the letter alone,
// accept() takes over the fields of the edit dialog. The dialog's fields are filled directly, so
// no stored address has to be selected in the book.
void TestMainWindow::senderHandOver()
{
    // Local to the test, and handed to the window by address, so it has to live as long as buttons
    // are clicked here.
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    // The window is shown so that its disappearing while the book is open, and its return
    // afterwards, can be observed at all.
    main().show();
    AddressEditDialog &dlg = *windows.senderEdit;
    dlg.line(u"firma")->setText(u"Muster GmbH"_qs);
    dlg.line(u"name")->setText(u"Max Muster"_qs);
    dlg.line(u"zusatz")->setText(u"Postfach 12"_qs);
    dlg.line(u"strasse")->setText(u"Hauptstraße 1"_qs);
    dlg.line(u"ort")->setText(u"1010 Wien"_qs);
    dlg.line(u"fon")->setText(u"01 234"_qs);
    dlg.line(u"fax")->setText(u"01 235"_qs);
    dlg.line(u"freitext")->setText(u"www.muster.at"_qs);
    // A stored value ends with a line break; taken over it must not grow.
    dlg.box(u"bank")->setPlainText(u"Erste Bank\r\nIBAN AT00\r\n"_qs);
    // This value has no line break at its end, while the bank text above has one. After the
    // hand-over both end in exactly one: "UID ATU1" becomes "UID ATU1\r\n" and the bank text stays
    // as long as it was.
    dlg.box(u"sonstiges")->setPlainText(u"UID ATU1"_qs);
    // The subject and the recipient's name are outside the sender block and show that the
    // hand-over writes to nothing else.
    child<QLineEdit>(main(), "betreff")->setText(u"bleibt"_qs);
    child<QLineEdit>(main(), "e1")->setText(u"bleibt auch"_qs);

    // Closed without a choice (Esc): the letter stays as it is.
    const Letter before = main().letter();
    bool hiddenWhileOpen = false;
    // The timer has to be started before the click, because click() does not return until the book
    // is closed. It fires inside the book's own event loop, notes which windows are visible and
    // then closes the book; without it the test would hang.
    QTimer::singleShot(0, windows.senderBook.get(), [&] {
        hiddenWhileOpen = !main().isVisible() && windows.senderBook->isVisible();
        windows.senderBook->reject();
    });
    child<QToolButton>(main(), "btnAbsenderAuswaehlen")->click();
    QVERIFY(hiddenWhileOpen);
    QVERIFY(main().isVisible());
    // The dialog's fields were filled all the time, so this shows that rejecting keeps them out of
    // the letter.
    QCOMPARE(main().letter(), before);

    // The same way of opening, this time with the choice confirmed.
    QTimer::singleShot(0, windows.senderBook.get(), [&] { windows.senderBook->accept(); });
    child<QToolButton>(main(), "btnAbsenderAuswaehlen")->click();
    const Letter l = main().letter();
    QCOMPARE(l.a0, u"Muster GmbH"_qs);
    QCOMPARE(l.a1, u"Max Muster"_qs);
    // The name is used twice, in the address block and as the typed signature below the letter.
    QCOMPARE(l.unter, u"Max Muster"_qs);
    QCOMPARE(l.a2, u"Postfach 12"_qs);
    QCOMPARE(l.a3, u"Hauptstraße 1"_qs);
    QCOMPARE(l.a4, u"1010 Wien"_qs);
    // The place is derived from the town line by placeFromPostcodeAndTown: "1010 Wien" loses its
    // first six characters.
    QCOMPARE(l.ort, u"ien"_qs);
    QCOMPARE(l.a5, u"01 234"_qs);
    QCOMPARE(l.a6, u"01 235"_qs);
    QCOMPARE(l.freitext, u"www.muster.at"_qs);
    QCOMPARE(l.bank, u"Erste Bank\r\nIBAN AT00\r\n"_qs);
    QCOMPARE(l.sonstiges, u"UID ATU1\r\n"_qs);
    QCOMPARE(l.betreff, u"bleibt"_qs);
    QCOMPARE(l.e1, u"bleibt auch"_qs);

    // An emptied edit dialog (after a save there) changes nothing when the
    // book is then closed without a choice...
    for (QLineEdit *e : {dlg.line(u"firma"), dlg.line(u"name"), dlg.line(u"zusatz"), dlg.line(u"strasse"),
                         dlg.line(u"ort"), dlg.line(u"fon"), dlg.line(u"fax"), dlg.line(u"freitext")})
        e->clear();
    dlg.box(u"bank")->clear();
    dlg.box(u"sonstiges")->clear();
    // close() is what the window's close button does; it must count as no choice, just like
    // reject().
    QTimer::singleShot(0, windows.senderBook.get(), [&] { windows.senderBook->close(); });
    child<QToolButton>(main(), "btnAbsenderAuswaehlen")->click();
    QCOMPARE(main().letter(), l);
    // ...and empties the sender block when taken over.
    QTimer::singleShot(0, windows.senderBook.get(), [&] { windows.senderBook->accept(); });
    child<QToolButton>(main(), "btnAbsenderAuswaehlen")->click();
    const Letter empty = main().letter();
    // Covers the derived fields too: signature and place are emptied with the name and town they
    // come from, and an empty bank text does not turn into a lone line break.
    for (const QString &field : {empty.a0, empty.a1, empty.a2, empty.a3, empty.a4, empty.a5, empty.a6,
                                 empty.unter, empty.ort, empty.freitext, empty.bank, empty.sonstiges})
        QCOMPARE(field, QString());
    // The subject survived the empty take-over too.
    QCOMPARE(empty.betreff, u"bleibt"_qs);
}

void TestMainWindow::archivePreviewUsesPrintPreviewFont()
{
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    // Asks the archive anew on each call, so every check below sees the font of that moment and
    // not one fetched when the windows were created.
    const auto archiveFont = [&] { return windows.archive->environment().letterFont(); };
    // Before the print preview was shown once: the platform's default font.
    QCOMPARE(archiveFont(), QString());
    windows.preview->show();
    // Showing the preview is enough to set the font; no button has been clicked yet.
    QCOMPARE(archiveFont(), u"Tahoma"_qs);
    windows.preview->fontButton(1)->click();
    QCOMPARE(archiveFont(), u"Arial"_qs);
    windows.preview->hide();
    // Hiding the preview does not reset the choice, so the archive goes on using the font picked
    // last.
    QCOMPARE(archiveFont(), u"Arial"_qs);
    // Every showing starts again from Tahoma.
    windows.preview->show();
    QCOMPARE(archiveFont(), u"Tahoma"_qs);
    windows.preview->hide();
}

// Differs from the sender's hand-over in what follows from the address: no place is derived from
// the town, but the list of salutations is rebuilt from the form of address and the name.
void TestMainWindow::recipientHandOver()
{
    ProgramWindows windows(&main());
    main().setProgramWindows(&windows);
    main().show();
    AddressEditDialog &dlg = *windows.recipientEdit;
    dlg.line(u"firma")->setText(u"Schmidt AG"_qs);
    // Used twice: it is stored in the letter as anredeempf, and together with the name it decides
    // which salutations are offered.
    dlg.line(u"anrede")->setText(u"Frau"_qs);
    dlg.line(u"name")->setText(u"Anna Maria Schmidt"_qs);
    dlg.line(u"zusatz")->setText(u"Einkauf"_qs);
    dlg.line(u"strasse")->setText(u"Ring 2"_qs);
    dlg.line(u"ort")->setText(u"12345 Stadt"_qs);
    dlg.line(u"fon")->setText(u"0123"_qs);
    dlg.line(u"fax")->setText(u"0124"_qs);
    // The sender's name and the place are set beforehand, so that a hand-over writing too far
    // would overwrite them visibly.
    child<QLineEdit>(main(), "a1")->setText(u"Absender bleibt"_qs);
    child<QLineEdit>(main(), "ort")->setText(u"Ort bleibt"_qs);
    auto *anrede = child<QComboBox>(main(), "anrede");
    // Typed text that is not in the list; the hand-over has to replace it.
    anrede->setEditText(u"Getippt,"_qs);

    bool hiddenWhileOpen = false;
    // Runs in the book's event loop, as in senderHandOver: the click below returns only after
    // accept().
    QTimer::singleShot(0, windows.recipientBook.get(), [&] {
        hiddenWhileOpen = !main().isVisible();
        windows.recipientBook->accept();
    });
    child<QToolButton>(main(), "btnEmpfaengerAuswaehlen")->click();
    QVERIFY(hiddenWhileOpen);
    QVERIFY(main().isVisible());

    const Letter l = main().letter();
    QCOMPARE(l.e0, u"Schmidt AG"_qs);
    QCOMPARE(l.e1, u"Anna Maria Schmidt"_qs);
    QCOMPARE(l.e2, u"Einkauf"_qs);
    QCOMPARE(l.e3, u"Ring 2"_qs);
    QCOMPARE(l.e4, u"12345 Stadt"_qs);
    QCOMPARE(l.e5, u"0123"_qs);
    QCOMPARE(l.e6, u"0124"_qs);
    QCOMPARE(l.anredeempf, u"Frau"_qs);
    QCOMPARE(l.a1, u"Absender bleibt"_qs);
    QCOMPARE(l.ort, u"Ort bleibt"_qs); // the place comes from the sender only

    // The list is rebuilt and its first item replaces the typed salutation.
    QCOMPARE(anrede->count(), 14);
    QCOMPARE(anrede->itemText(2), u"Sehr geehrte Frau Maria Schmidt,"_qs);
    QCOMPARE(anrede->itemText(9), u"Hallo Anna,"_qs);
    QCOMPARE(anrede->currentIndex(), 0);
    QCOMPARE(l.anrede, u"Sehr geehrte Damen und Herren,"_qs);

    // Closed without a choice: neither the address nor the salutations change.
    dlg.line(u"anrede")->setText(u"Prof."_qs);
    // With "Prof." the list would shrink to one entry. The 14 still found after the rejection show
    // that the salutations are rebuilt on accepting only.
    dlg.line(u"name")->clear();
    QTimer::singleShot(0, windows.recipientBook.get(), [&] { windows.recipientBook->reject(); });
    child<QToolButton>(main(), "btnEmpfaengerAuswaehlen")->click();
    QCOMPARE(main().letter(), l);
    QCOMPARE(anrede->count(), 14);

    // A form of address typed freely into the address book gives the single default item.
    dlg.line(u"name")->setText(u"Anna Maria Schmidt"_qs);
    QTimer::singleShot(0, windows.recipientBook.get(), [&] { windows.recipientBook->accept(); });
    child<QToolButton>(main(), "btnEmpfaengerAuswaehlen")->click();
    QCOMPARE(comboItems(anrede), QStringList{u"Sehr geehrte Damen und Herren,"_qs});
    // The letter keeps the form of address as typed, even though no salutation is made from it.
    QCOMPARE(main().letter().anredeempf, u"Prof."_qs);
}

// ---- Message editor ---------------------------------------------------------

void TestMainWindow::styleCommands_data()
{
    // One expected value is enough for both parts, because a command gives the whole selection the
    // same styles. In these rows that is the styles of the first part plus the button's, unless
    // the whole selection has exactly the button's style and nothing else; then the style is taken
    // away.
    QTest::addColumn<CharStyles>("first");  // styles of "Hallo"
    QTest::addColumn<CharStyles>("second"); // styles of " Welt"
    QTest::addColumn<QString>("button");
    QTest::addColumn<CharStyles>("expected");

    const CharStyles none;
    const CharStyles b(CharStyle::Bold);
    const CharStyles bi = CharStyle::Bold | CharStyle::Italic;
    QTest::newRow("plain gets bold") << none << none << u"btnFett"_qs << b;
    QTest::newRow("exactly bold loses bold") << b << b << u"btnFett"_qs << none;
    // The text is bold already, but not only bold. The command therefore adds bold instead of
    // removing it, and nothing changes.
    QTest::newRow("bold and italic is not exactly bold") << bi << bi << u"btnFett"_qs << bi;
    QTest::newRow("partly bold becomes bold") << b << none << u"btnFett"_qs << b;
    // The first part has bold and italic, so the underlined second part ends up bold and italic as
    // well and loses its underline.
    QTest::newRow("mixed attributes become one")
        << bi << CharStyles(CharStyle::Underline) << u"btnKursiv"_qs << (CharStyle::Bold | CharStyle::Italic);
    QTest::newRow("exactly italic loses italic")
        << CharStyles(CharStyle::Italic) << CharStyles(CharStyle::Italic) << u"btnKursiv"_qs << none;
    QTest::newRow("underline on") << b << b << u"btnUnterstrichen"_qs
                                  << (CharStyle::Bold | CharStyle::Underline);
    QTest::newRow("exactly underlined loses it")
        << CharStyles(CharStyle::Underline) << CharStyles(CharStyle::Underline) << u"btnUnterstrichen"_qs
        << none;
    QTest::newRow("strike out on") << none << none << u"btnDurchgestrichen"_qs
                                   << CharStyles(CharStyle::StrikeOut);
    QTest::newRow("exactly struck out loses it")
        << CharStyles(CharStyle::StrikeOut) << CharStyles(CharStyle::StrikeOut) << u"btnDurchgestrichen"_qs
        << none;
}

// Two runs with formats of their own make up the selection, so a row can describe uniform as well
// as mixed text.
void TestMainWindow::styleCommands()
{
    QFETCH(CharStyles, first);
    QFETCH(CharStyles, second);
    QFETCH(QString, button);
    QFETCH(CharStyles, expected);

    QTextEdit *editor = main().messageEditor();
    QTextCursor c(editor->document());
    c.insertText(u"Hallo"_qs, formatWith(first));
    c.insertText(u" Welt"_qs, formatWith(second));
    selectAll(editor);

    // Clicks the real button named in the row, so its connection to the command is tested along
    // with the command.
    main().findChild<QToolButton *>(button)->click();

    QCOMPARE(editor->toPlainText(), u"Hallo Welt"_qs);
    const QList<CharStyles> styles = charStyles(*editor->document());
    // "Hallo" and " Welt" have five characters each. The size is checked first, since the loop
    // below would pass on an empty list.
    QCOMPARE(styles.size(), 10);
    for (const CharStyles s : styles)
        QCOMPARE(s, expected);
}

void TestMainWindow::styleCommandLeavesWritingFormatWithoutStyle()
{
    QTextEdit *editor = main().messageEditor();
    editor->setFocus();
    QTest::keyClicks(editor, u"Wort"_qs);
    selectAll(editor);
    auto *bold = child<QToolButton>(main(), "btnFett");
    bold->click();
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(4, CharStyle::Bold));

    // Typing on after the command is plain again.
    QTest::keyClicks(editor, u"xy"_qs);
    // Typing over a selection would have replaced "Wort". That both are there shows that the
    // command drops the selection and leaves the cursor behind the text.
    QCOMPARE(editor->toPlainText(), u"Wortxy"_qs);
    const QList<CharStyles> styles = charStyles(*editor->document());
    QCOMPARE(styles.mid(4), QList<CharStyles>(2, CharStyles()));

    // Bold twice over the same selection: off, then on again.
    selectAll(editor);
    bold->click();
    // The four bold and two plain characters are a mixed selection, so this first click makes all
    // six bold. Only the next one finds text that is exactly bold and takes the style away.
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(6, CharStyle::Bold));
    selectAll(editor);
    bold->click();
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(6, CharStyles()));
    selectAll(editor);
    bold->click();
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(6, CharStyle::Bold));
    // The command is one step to undo, with the usual hot key.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z takes back the last click on all six characters; had the command recorded several
    // steps, part of the text would still be bold.
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(6, CharStyles()));
}

void TestMainWindow::removeFormatting()
{
    QTextEdit *editor = main().messageEditor();
    auto *button = child<QToolButton>(main(), "btnFormatierungEntfernen");

    // Without a selection nothing changes.
    QTextCursor c(editor->document());
    c.insertText(u"fett"_qs, formatWith(CharStyle::Bold | CharStyle::Underline));
    // Leaves the cursor at the end without a selection, the state in which the button must do
    // nothing.
    editor->moveCursor(QTextCursor::End);
    // The HTML carries the formats as well as the text, so a change of either would be noticed.
    const QString before = editor->toHtml();
    button->click();
    QCOMPARE(editor->toHtml(), before);

    // The four codes go in their order: removing " \b" first leaves " \i" to remove next.
    editor->clear();
    c = QTextCursor(editor->document());
    c.insertText(u"vor "_qs, formatWith(CharStyle::Italic));
    c.insertText(u"A \\bB \\iC \\uD \\sE \\xF \\ \\bi"_qs,
                 formatWith(CharStyle::Bold | CharStyle::StrikeOut));
    c.insertText(u" nach"_qs, formatWith(CharStyle::Italic));
    // Selects the part between "vor " (four characters) and " nach" (five), so the text on both
    // sides can show that the command keeps to the selection.
    c.setPosition(4);
    c.setPosition(editor->toPlainText().size() - 5, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    button->click();
    QCOMPARE(editor->toPlainText(), u"vor ABCDE \\xF nach"_qs);
    // The 18 characters left are 4 of "vor ", 9 of "ABCDE \xF" and 5 of " nach". The middle lost
    // bold and strike out, while its neighbours kept their italics.
    const QList<CharStyles> styles = charStyles(*editor->document());
    QCOMPARE(styles.mid(0, 4), QList<CharStyles>(4, CharStyle::Italic));
    QCOMPARE(styles.mid(4, 9), QList<CharStyles>(9, CharStyles()));
    QCOMPARE(styles.mid(13), QList<CharStyles>(5, CharStyle::Italic));
    QCOMPARE(c.document()->begin().begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
}

void TestMainWindow::contextMenu()
{
    QTextEdit *editor = main().messageEditor();
    // Builds a new menu for each call, because its items are enabled according to the editor and
    // clipboard at the time of creation. The caller owns the menu, hence the unique_ptr.
    // Separators are listed as "-" so that the grouping is compared too.
    const auto menuState = [&] {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        QStringList texts;
        QList<bool> enabled;
        for (QAction *a : menu->actions()) {
            texts << (a->isSeparator() ? u"-"_qs : a->text());
            enabled << a->isEnabled();
        }
        return std::make_pair(texts, enabled);
    };

    auto [texts, enabled] = menuState();
    QCOMPARE(texts, (QStringList{u"Rückgängig"_qs, u"-"_qs, u"Fettschrift"_qs, u"Kursiv"_qs,
                                 u"Unterstrichen"_qs, u"Durchgestrichen"_qs, u"-"_qs,
                                 u"Formatierung entfernen"_qs, u"-"_qs, u"Auswahl kopieren"_qs,
                                 u"Auswahl ausschneiden"_qs, u"Zwischenablage einfügen"_qs}));
    // Nothing typed, nothing selected, empty clipboard: only separators are "enabled".
    QCOMPARE(enabled,
             (QList<bool>{false, true, false, false, false, false, true, false, true, false, false, false}));

    editor->setFocus();
    QTest::keyClicks(editor, u"Hallo"_qs);
    selectAll(editor);
    // Text on the clipboard is what enables pasting; the typed word enables undo, and the
    // selection the style, copy and cut items.
    QGuiApplication::clipboard()->setText(u"Einfügen"_qs);
    std::tie(texts, enabled) = menuState();
    QCOMPARE(enabled, QList<bool>(12, true));

    // "Auswahl kopieren" puts plain text on the clipboard.
    QTextCursor c = editor->textCursor();
    // Makes the selected word bold, so that a copy with formatting would have something to put on
    // the clipboard as HTML.
    c.setCharFormat(formatWith(CharStyle::Bold));
    editor->setTextCursor(c);
    {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        menu->findChild<QAction *>(u"actAuswahlKopieren"_qs)->trigger();
    }
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(mime->text(), u"Hallo"_qs);
    QVERIFY(!mime->hasHtml());

    // "Zwischenablage einfügen" puts the clipboard's plain text in place of the selection.
    auto *rich = new QMimeData;
    rich->setHtml(u"<b>fett</b>"_qs);
    rich->setText(u"fett"_qs);
    QGuiApplication::clipboard()->setMimeData(rich);
    c = editor->textCursor();
    // Selects "Ha", the first two letters of "Hallo". Pasting "fett" over them leaves "fettllo".
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        menu->findChild<QAction *>(u"actZwischenablageEinfuegen"_qs)->trigger();
    }
    QCOMPARE(editor->toPlainText(), u"fettllo"_qs);

    // Menu items run the same commands as the buttons.
    selectAll(editor);
    {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        menu->findChild<QAction *>(u"actKursiv"_qs)->trigger();
    }
    // The text was bold; italic is added and the writing format applies to all of it.
    QCOMPARE(charStyles(*editor->document()), QList<CharStyles>(7, CharStyle::Bold | CharStyle::Italic));
    {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        // Undo takes back the italics alone; the pasted text, an earlier step, stays.
        menu->findChild<QAction *>(u"actRueckgaengig"_qs)->trigger();
    }
    QCOMPARE(editor->toPlainText(), u"fettllo"_qs);
    QVERIFY(!charStyles(*editor->document()).contains(CharStyles(CharStyle::Italic)));

    // Cutting takes the selection out.
    selectAll(editor);
    {
        std::unique_ptr<QMenu> menu(main().createMessageContextMenu());
        menu->findChild<QAction *>(u"actAuswahlAusschneiden"_qs)->trigger();
    }
    QVERIFY(editor->document()->isEmpty());
    // Cutting both removes the text and leaves it on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"fettllo"_qs);
}

// Checks both directions of the hand-over: the message replaces what the extended editor held, and
// what was changed there comes back when its window closes, however it is closed.
void TestMainWindow::extendedEditorHandOver()
{
    auto *extended = child<QToolButton>(main(), "btnErweiterterEditor");
    QVERIFY(!extended->isEnabled()); // nothing to hand over to yet

    // setExtendedEditor takes only a window and a document, so a bare dialog does here. The dialog
    // is declared before the editor: the editor is its child but lives on the stack, so it has to
    // be destroyed first.
    QDialog window;
    QTextEdit editor(&window);
    // Old content that must be gone when the message arrives.
    editor.setPlainText(u"alter Inhalt"_qs);
    main().setExtendedEditor(&window, editor.document());
    QVERIFY(extended->isEnabled());

    QTextCursor c(main().messageEditor()->document());
    c.insertText(u"fett"_qs, formatWith(CharStyle::Bold));
    c.insertText(u" normal"_qs, QTextCharFormat());

    QString seen;
    QList<CharStyles> seenStyles;
    // Runs while the click below is still waiting for the window. It records what has arrived and
    // then adds text in italics, which the message editor has to receive.
    QTimer::singleShot(0, &window, [&] {
        seen = editor.toPlainText();
        seenStyles = charStyles(*editor.document());
        QTextCursor e(editor.document());
        e.movePosition(QTextCursor::End);
        e.insertText(u" neu"_qs, formatWith(CharStyle::Italic));
        window.reject(); // closed without confirming: the changes still come back
    });
    extended->click();

    QCOMPARE(seen, u"fett normal"_qs);
    QCOMPARE(seenStyles.mid(0, 4), QList<CharStyles>(4, CharStyle::Bold));
    QCOMPARE(seenStyles.mid(4), QList<CharStyles>(7, CharStyles()));
    // Four characters of "fett", seven of " normal" and four of " neu": the added text starts at
    // index 11, where its italics are checked.
    QCOMPARE(main().messageEditor()->toPlainText(), u"fett normal neu"_qs);
    const QList<CharStyles> back = charStyles(*main().messageEditor()->document());
    QCOMPARE(back.mid(0, 4), QList<CharStyles>(4, CharStyle::Bold));
    QCOMPARE(back.mid(11), QList<CharStyles>(4, CharStyle::Italic));
}

void TestMainWindow::messageStreamKeepsPictures()
{
    QTextDocument doc;
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // insertImage() below stores only a name in the text; the picture itself has to be registered
    // under the same name, or there would be nothing to write.
    doc.addResource(QTextDocument::ImageResource, QUrl(u"bild"_qs), image);
    QTextCursor c(&doc);
    c.insertText(u"Bild: "_qs);
    c.insertImage(u"bild"_qs);

    const QByteArray stream = writeMessageStream(doc);
    // The stream is 7-bit text: pictures travel as hexadecimal digits.
    QVERIFY(std::all_of(stream.begin(), stream.end(), [](char ch) { return uchar(ch) < 0x80; }));

    QTextDocument back;
    // Reading has to replace the contents of the target document, not add to them.
    QTextCursor(&back).insertText(u"wird ersetzt"_qs);
    QVERIFY(readMessageStream(stream, &back));
    // Only the beginning is compared, because the picture follows as a placeholder character in
    // the plain text.
    QVERIFY(back.toPlainText().startsWith(u"Bild: "_qs));
    // Stays false if no picture is found at all, which the loop alone would not report.
    bool picture = false;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The picture is looked up under the name its own format gives, so the test does
                // not depend on the name "bild" surviving the stream.
                const QVariant res = back.resource(QTextDocument::ImageResource,
                                                   QUrl(it.fragment().charFormat().toImageFormat().name()));
                const QImage img = res.value<QImage>();
                // Size and colour are read from the loaded picture: an image format alone would
                // not prove that its data arrived.
                picture = img.size() == QSize(16, 8) && img.pixelColor(3, 3) == QColor(Qt::red);
            }
    QVERIFY(picture);
}

// ---- Window -----------------------------------------------------------------

void TestMainWindow::ribbon()
{
    // One row per button. The caption serves as the key for finding the row, so it must not occur
    // twice in the table.
    struct Button {
        const char *page;
        const char *caption;
        const char *hint;
        bool enabled;
    };
    // Buttons whose command comes with a later part are disabled until then.
    const Button buttons[] = {
        {"Menü", "Neu",
         "Leert alle Eingaben, speichert eventuell geöffnete Dokumente ab und beginnt ein neues Dokument.",
         false},
        {"Menü", "Laden", "Öffnet den Dialog zum Laden eines schon gespeicherten Dokumentes.", false},
        {"Menü", "Speichern", "Speichert das aktuell geöffnete Dokument ab.", false},
        {"Menü", "Drucken",
         "Öffnet den Druckvorschaudialog in dem das Dokument in verschiedenen Designs gedruckt werden kann.",
         false},
        {"Menü", "Umschläge drucken", "Öffnet den Druckvorschaudialog für verschiedene Umschläge.", false},
        {"Menü", "Rechtschreibprüfung",
         "Überprüft den eingegebenen Haupttext auf Fehler in der Rechtschreibung.", false},
        {"Menü", "Beenden", "Speichert das eventuell geöffnete Dokument und beendet das Programm.", true},
        {"Verwaltungen", "Absenderadressen", "Öffnet die Verwaltung für die Adressen der Absender.", false},
        {"Verwaltungen", "Empfängeradressen", "Öffnet die Verwaltung für die Adressen der Empfänger.", false},
        {"Verwaltungen", "Dokumente", "Öffnet die Verwaltung für die bisher gespeicherten Dokumente.", false},
        {"Programmeinstellungen", "Drucker einstellen",
         "Öffnet den Dialog zum Auswählen sowie zum Konfigurieren des Druckers.", false},
        {"Programmeinstellungen", "Kontakte importieren",
         "Öffnet den Dialog zum Importieren von Kontaktadressen aus verschiedenen Quellmedien.", false},
        {"Programmeinstellungen", "Logo ändern",
         "Öffnet den Dialog zum Einfügen bzw. zum Abändern des Logo für die Geschäftsvorlage.", false},
        {"Programmeinstellungen", "auf Updates prüfen",
         "Startet das integrierte Updateprogramm. (eine aktive Internetverbindung wird benötigt!)", false},
        {"Programmeinstellungen", "Sicherungen", "Öffnet den Dialog zum Sichern der Programmdaten.", false},
        {"Programmeinstellungen", "Kennwörter",
         "Legt eigene Kennwörter für die Datenbank und die Sicherungen fest.", false},
        {"Hilfe ", "Onlinehilfe", "Öffnet die in das Programm integrierte Onlinehilfe.", true},
        {"Hilfe ", "Wartung", "", false},
    };

    QTabWidget *tabs = main().ribbon().tabs;
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->tabText(i);
    // The order of the pages and the blank at the end of "Hilfe " belong to the comparison.
    QCOMPARE(pages, (QStringList{u"Menü"_qs, u"Verwaltungen"_qs, u"Programmeinstellungen"_qs, u"Hilfe "_qs}));
    QCOMPARE(main().ribbon().caption->text(), u"Notella"_qs);
    QCOMPARE(main().windowTitle(), u"Notella 6"_qs);

    int seen = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        const QList<QToolButton *> onPage = tabs->widget(i)->findChildren<QToolButton *>();
        for (QToolButton *b : onPage) {
            const auto it = std::find_if(std::begin(buttons), std::end(buttons), [&](const Button &x) {
                return b->text() == QString::fromUtf8(x.caption);
            });
            // Reports a button that is not in the table, and has to come before `it` is
            // dereferenced.
            QVERIFY2(it != std::end(buttons), qPrintable(b->text()));
            QCOMPARE(tabs->tabText(i), QString::fromUtf8(it->page));
            QCOMPARE(b->toolTip(), QString::fromUtf8(it->hint));
            QCOMPARE(b->statusTip(), QString::fromUtf8(it->hint));
            QCOMPARE(b->isEnabled(), it->enabled);
            ++seen;
        }
    }
    // The loop finds buttons the table does not know; the count finds rows whose button is
    // missing. A new ribbon button therefore needs a row above.
    QCOMPARE(seen, int(std::size(buttons)));

    // The small spell-check button waits for the spell checker like the ribbon's.
    QVERIFY(!main().spellCheckButton()->isEnabled());
    QCOMPARE(main().spellCheckButton()->toolTip(), u"Rechtschreibprüfung durchführen"_qs);
    QCOMPARE(child<QToolButton>(main(), "btnAbsenderAuswaehlen")->toolTip(),
             u"Öffnet den Dialog zum Auswählen des Absenders."_qs);
    QCOMPARE(child<QToolButton>(main(), "btnEmpfaengerAuswaehlen")->toolTip(),
             u"Öffnet den Dialog zum Auswählen des Empfängers."_qs);
    const std::pair<const char *, const char *> hints[] = {
        {"btnFett", "Auswahl in Fettschrift"},
        {"btnKursiv", "Auswahl Kursiv"},
        {"btnUnterstrichen", "Auswahl unterstrichen"},
        {"btnDurchgestrichen", "Auswahl durchgestrichen"},
        {"btnFormatierungEntfernen", "Formatierung entfernen"},
        {"btnErweiterterEditor", "Text im erweiterten Editor öffnen"},
    };
    for (const auto &[name, hint] : hints)
        QCOMPARE(child<QToolButton>(main(), name)->toolTip(), QString::fromUtf8(hint));

    // The first showing opens on "Menü".
    tabs->setCurrentIndex(2);
    main().show();
    QCOMPARE(tabs->currentIndex(), 0);
}

void TestMainWindow::beendenRunsCloseSequence()
{
    main().show();
    // With an update page set, the close sequence ends in the update reminder.
    m_session->config().write(u"Einstellungen"_qs, u"UpdateSeite"_qs,
                              u"https://updates.firma.test/n.html"_qs);
    // The answer has to be in the queue before the click, because the question is asked while
    // click() is still running.
    m_fx.dialogs().enqueueButton(MsgButton::No);
    main().ribbon().beenden->click();
    QVERIFY(!main().isVisible());
    // Exactly one message: the sequence asked nothing before the reminder. Its beginning is enough
    // to recognise it.
    QCOMPARE(m_fx.dialogs().messageTexts().size(), 1);
    QVERIFY(m_fx.dialogs().messageTexts().constFirst().startsWith(u"Sie haben vor einigen Tagen"_qs));
}

void TestMainWindow::resizeRules()
{
    main().show();
    // Sizes and positions are only dependable once the window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&main()));
    QWidget *area = main().centralWidget();
    auto *sender = child<QGroupBox>(main(), "gbAbsender");
    auto *recipient = child<QGroupBox>(main(), "gbEmpfaenger");
    auto *letterBox = child<QGroupBox>(main(), "gbSchreiben");
    auto *firm = child<QLineEdit>(main(), "a0");
    // x() counts from a widget's own parent. The controls compared here have different parents, so
    // their positions are brought into the coordinates of the central area first.
    const auto inArea = [&](QWidget *w) { return w->mapTo(area, QPoint(0, 0)).x(); };

    // The odd width checks the rounding of the halves, and going from 1400 to 900 checks shrinking
    // after growing.
    for (const int width : {1019, 1400, 900}) {
        main().resize(width, 800);
        // The window system may apply a new size late, so the test waits for it before measuring.
        QTRY_COMPARE(area->width(), width);
        const int w = area->width();
        // All rules use the half width rounded down. For 1019 the half is 509: the sender is 484
        // wide, the recipient starts at 514, is 494 wide and ends at 1008, inside the area.
        QCOMPARE(sender->width(), w / 2 - 25);
        QCOMPARE(recipient->x(), w / 2 + 5);
        QCOMPARE(recipient->width(), w / 2 - 15);
        QVERIFY(sender->geometry().right() < recipient->x());
        QVERIFY(inArea(recipient) + recipient->width() <= w);

        for (const char *name : {"betreff", "anrede", "gruss", "ort", "anlagen", "unter"})
            QCOMPARE(main().findChild<QWidget *>(QString::fromLatin1(name))->width(), firm->width());
        // These start 10 pixels inside the recipient box's left edge, which is at w / 2 + 5; for
        // 1400 that is 715.
        for (const char *name : {"lblOrt", "lblDatum", "cbAnlagen"})
            QCOMPARE(inArea(main().findChild<QWidget *>(QString::fromLatin1(name))), w / 2 + 5 + 10);
        auto *subject = child<QLineEdit>(main(), "betreff");
        // The right-hand fields are placed relative to the end of the subject line, 175 pixels
        // behind it, so they move whenever the common field width changes.
        const int placeX = inArea(subject) + subject->width() + 175;
        QCOMPARE(inArea(child<QLineEdit>(main(), "ort")), placeX);
        QCOMPARE(inArea(child<QDateEdit>(main(), "datum")), placeX);
        QCOMPARE(inArea(child<QPlainTextEdit>(main(), "anlagen")), placeX);
        // Everything stays inside the letter box.
        for (QWidget *w2 : letterBox->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(w2->geometry().right() < letterBox->width(), qPrintable(w2->objectName()));

        // The message page is as wide as the control: the rule in twips, within the visible area.
        QTextEdit *editor = main().messageEditor();
        QCOMPARE(editor->lineWrapMode(), QTextEdit::FixedPixelWidth);
        // A twip is 1/1440 of an inch, so the width goes through the screen's resolution. At 96
        // dpi an editor 900 pixels wide has 13410 twips, which are 894 pixels.
        const int rule = messagePageWidthTwips(editor->width()) * editor->logicalDpiX() / 1440;
        // The rule gives way to the viewport, which is narrower than the control; a wider page
        // would need scrolling sideways.
        QCOMPARE(editor->lineWrapColumnOrWidth(), std::min(rule, editor->viewport()->width()));
        QVERIFY(editor->lineWrapColumnOrWidth() > editor->viewport()->width() - 40);
    }
    // The two points fix the rule: 810 twips at width 0, and 12600 more over 900 pixels, which is
    // 14 per pixel.
    QCOMPARE(messagePageWidthTwips(0), 810);
    QCOMPARE(messagePageWidthTwips(900), 13410);

    // The enclosures memo shows only while its box is ticked.
    auto *box = child<QCheckBox>(main(), "cbAnlagen");
    auto *memo = child<QPlainTextEdit>(main(), "anlagen");
    // The window is on the screen in this test, so isVisible() can be used here, unlike in
    // clearLetterRestoresDefaults.
    QVERIFY(!memo->isVisible());
    box->click();
    QVERIFY(memo->isVisible());
    box->click();
    QVERIFY(!memo->isVisible());
}

void TestMainWindow::everyControlIsNamed()
{
    // Parts of compound widgets (a combo box's edit, a tab bar's arrows) are named by their owner.
    const auto isPartOfCompound = [](QWidget *w) {
        // Climbs through all ancestors, because an inner part may sit several levels below the
        // widget it belongs to.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) ||
                qobject_cast<QTabBar *>(p))
                return true;
        return false;
    };
    int checked = 0;
    for (QWidget *w : main().findChildren<QWidget *>()) {
        // Only widgets a user operates or reads need a name; plain containers are passed over. A
        // control of a new kind is checked only if its class is added here.
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QTextEdit *>(w) ||
                             qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                             qobject_cast<QGroupBox *>(w) || qobject_cast<QLabel *>(w);
        // A status panel's name is the text it shows (the accessibility test reads them).
        if (!control || isPartOfCompound(w) || qobject_cast<QStatusBar *>(w->parentWidget()))
            continue;
        // Without an object name the class is all there is to report. Once the name is known to be
        // set, the next check can use it in its message.
        QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        ++checked;
    }
    // A lower bound, so that a filter skipping too much cannot make the test pass with next to
    // nothing checked.
    QVERIFY(checked > 60);
    // Edits are announced by their labels.
    QCOMPARE(child<QLineEdit>(main(), "a2")->accessibleName(), u"Postfach / Zusatz :"_qs);
    // The buddy is the link from a label to the field it describes.
    QCOMPARE(child<QLabel>(main(), "lble4")->buddy(), child<QLineEdit>(main(), "e4"));
    QCOMPARE(main().messageEditor()->accessibleName(), u"Mitteilungstext :"_qs);
}

void TestMainWindow::statusBarShowsDate()
{
    auto *date = main().statusBar()->findChild<QLabel *>(u"sbDatum"_qs);
    auto *time = main().statusBar()->findChild<QLabel *>(u"sbZeit"_qs);
    // Read without showing the window or waiting, so both panels must be filled by the time the
    // window is constructed.
    QCOMPARE(date->text(), u"05.03.2024"_qs);
    QCOMPARE(time->text(), u"09:30:00"_qs);
    // Only the clock is changed; the status bar has to notice by itself. The fixed time does not
    // run on, so the seconds compared below cannot slip.
    Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    QTRY_COMPARE(date->text(), u"31.12.2024"_qs);
    // Compared without waiting: by the time the new date shows, the time must have been updated
    // with it.
    QCOMPARE(time->text(), u"23:59:58"_qs);
}

// Creates the application object the widgets need and runs the slots. The .moc file has to be
// included below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
