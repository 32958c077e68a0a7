// Spelling on the real Hunspell with the system's German dictionary: which
// words are marked, the live marking on a real editor, the user's words, the
// interactive dialog and a missing dictionary.

#include "fakedialogs.h"
#include "hunspellchecker.h"
#include "spelldialog.h"
#include "spellhighlighter.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include <memory>

using namespace notella;
using namespace Qt::Literals::StringLiterals;

namespace
{

// Compared word for word with the recorded message texts, so a change to the program's wording
// must be made here as well.
const QString kNotice =
    u"Das deutsche Wörterbuch wurde nicht gefunden. Die Rechtschreibprüfung ist ausgeschaltet."_s;
const QString kComplete = u"Die Rechtschreibprüfung ist abgeschlossen."_s;

// "?word@start" misspelled, "=word@start" repeated, "^word@start" DUal caps.
QStringList issueList(const QString &text, const SpellChecker &checker)
{
    QStringList result;
    for (const SpellIssue &issue : findSpellIssues(text, checker)) {
        // A kind other than Repeated or DualCaps falls through to "?", so a newly added kind would
        // look like a plain misspelling here.
        const QChar kind = issue.kind == SpellIssue::Kind::Repeated   ? u'='
                           : issue.kind == SpellIssue::Kind::DualCaps ? u'^'
                                                                      : u'?';
        result.append(kind + issue.word + u'@' + QString::number(issue.start));
        // The issue must describe the text it came from.
        if (text.mid(issue.start, issue.length) != issue.word)
            result.append(u"bad range"_s);
    }
    return result;
}

// The words the highlighter marked; a mark other than the red wave shows as "wrong format:word".
QStringList markedWords(QTextDocument *document)
{
    QStringList result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            const QString word = block.text().mid(range.start, range.length);
            // Both style and colour must match; otherwise the entry gets the prefix and no longer
            // equals the plain word a test expects.
            const bool wave = range.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                              range.format.underlineColor() == QColor(Qt::red);
            result.append(wave ? word : u"wrong format:"_s + word);
        }
    }
    return result;
}

// Passes every question on to the real checker and records which words were asked.
class CountingChecker : public SpellChecker
{
public:
    explicit CountingChecker(SpellChecker *inner) : m_inner(inner) {}
    bool isAvailable() const override { return m_inner->isAvailable(); }
    QStringList suggestions(const QString &word) const override { return m_inner->suggestions(word); }
    bool addUserWord(const QString &word) override { return m_inner->addUserWord(word); }
    // Mutable because lookUp() is const yet has to record. Words pile up until a test clears the
    // list.
    mutable QStringList asked;

protected:
    bool lookUp(const QString &word) const override
    {
        asked.append(word);
        return m_inner->isCorrect(word);
    }

private:
    // Not owned; the inner checker must outlive the wrapper.
    SpellChecker *m_inner;
};

// True only if the whole content was accepted. Opening does not create missing folders, so the
// parent folder has to exist first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with expected content simply fails.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() before the tests. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per row
// and fetches its columns with QFETCH.
class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void marking_data();
    void marking();
    void optionSwitchedOff_data();
    void optionSwitchedOff();

    void highlighterRechecksOnlyTheChangedParagraph();
    void highlighterFollowsTheCheckersWords();
    void liveCorrect_data();
    void liveCorrect();
    void nextIssueFromPosition();

    void userWordsPersist();
    void ownDictionaryComesFirstInItsEncoding();

    void dialog_data();
    void dialog();
    void dialogAddsWord();

    void missingDictionaryToldOnce();

private:
    // A checker on the system's dictionary in a program folder of its own.
    std::unique_ptr<HunspellChecker> freshChecker(QTemporaryDir &folder)
    {
        auto checker = std::make_unique<HunspellChecker>(folder.path());
        if (!checker->isAvailable())
            qFatal("the German dictionary (hunspell-de-de) is not installed");
        return checker;
    }

    // Declared before m_checker, so the checker is destroyed first and the folder is removed
    // afterwards.
    QTemporaryDir m_folder;
    std::unique_ptr<HunspellChecker> m_checker; // shared by the tests that change neither words nor options
};

void TestSpelling::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_checker = freshChecker(m_folder);
    // Proves that the shared checker really uses the installed dictionary and not one from its
    // program folder.
    QVERIFY(m_checker->dictionaryPath().startsWith(u"/usr/share/"_s));
}

// The rows without issues matter as much as the others: they hold text that must not be marked.
// Positions count characters from zero and include quotes and brackets, so the typo in
// "(Anschrft)" is at 16 and its bracket at 15.
void TestSpelling::marking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("issues");

    QTest::newRow("letter phrases") << u"Sehr geehrte Damen und Herren, mit freundlichen Grüßen"_s
                                    << QStringList();
    QTest::newRow("umlauts and ß") << u"Ärger über Öl, die Größe, das Maß und die Straße."_s << QStringList();
    QTest::newRow("typo") << u"Der Brifkopf ist fertig."_s << QStringList{u"?Brifkopf@4"_s};
    QTest::newRow("ss for ß") << u"Der Fuß, nicht der Fuss."_s << QStringList{u"?Fuss@19"_s};
    QTest::newRow("typos in quotes and brackets")
        << u"„Brifkopf“ und (Anschrft)"_s << QStringList{u"?Brifkopf@1"_s, u"?Anschrft@16"_s};
    // The closing "3 3" must not count as a repeated word either.
    QTest::newRow("numbers") << u"Am 12.03.2024 um 14:30 Uhr, Rechnung Nr. 4711 über 3,5 % und 2x 3 3"_s
                             << QStringList();
    QTest::newRow("typo after a number") << u"Seite 3 Brifkopf"_s << QStringList{u"?Brifkopf@8"_s};
    // "firma.de" has neither "www" nor a scheme and must still pass as an address.
    QTest::newRow("web addresses")
        << u"Besuchen Sie www.example.de, https://example.com/pfad?id=1 oder firma.de."_s << QStringList();
    QTest::newRow("e-mail address")
        << u"Schreiben Sie an info@firma.de, bitte (kontakt@beispiel-firma.com)."_s << QStringList();
    QTest::newRow("abbreviations") << u"Bitte z.B. Kopien usw. senden, ggf. auch bzw. per Fax an Dr. Meier."_s
                                   << QStringList();
    QTest::newRow("short all-capital words") << u"Die QXZ und der ADAC"_s << QStringList();
    QTest::newRow("DUal caps") << u"HAllo Herr Meier"_s << QStringList{u"^HAllo@0"_s};
    // The second of the two words is the one reported: the first "die" is at 10, the issue at 14.
    QTest::newRow("repeated word") << u"Wir haben die die Unterlagen"_s << QStringList{u"=die@14"_s};
    QTest::newRow("repeated word, other case") << u"Die die Unterlagen"_s << QStringList{u"=die@4"_s};
    // Only words with nothing but space between them count as repeated here; the comma makes the
    // second "weiß" legitimate.
    QTest::newRow("repetition across a comma") << u"Ich weiß, weiß es aber nicht"_s << QStringList();
    QTest::newRow("hyphens and apostrophe")
        << u"E-Mail, US-Wirtschaft, Ost- und Westdeutschland; so geht's"_s << QStringList();
}

void TestSpelling::marking()
{
    QFETCH(QString, text);
    QFETCH(QStringList, issues);
    QCOMPARE(issueList(text, *m_checker), issues);
}

// Each row gives the issues with the default options and then with the one named option off. An
// "ignore" option that is off adds issues, while a "flag" option that is off takes its own kind
// away.
void TestSpelling::optionSwitchedOff_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("issuesOn");
    QTest::addColumn<QStringList>("issuesOff");

    QTest::newRow("numbers") << u"ignoreNumbers"_s << u"Brief2 liegt bei"_s << QStringList()
                             << QStringList{u"?Brief2@0"_s};
    QTest::newRow("internet") << u"ignoreInternet"_s << u"Siehe www.example.de"_s << QStringList()
                              << QStringList{u"?www.example.de@6"_s};
    // The reported word is "usw" without its full stop, so the range covers three characters.
    QTest::newRow("abbreviations") << u"ignoreAbbreviations"_s << u"Kopien usw. senden"_s << QStringList()
                                   << QStringList{u"?usw@7"_s};
    QTest::newRow("repeated") << u"flagRepeated"_s << u"die die Post"_s << QStringList{u"=die@4"_s}
                              << QStringList();
    // Switching the option off does not make the word correct: "HAllo" changes from "^" to an
    // ordinary "?" misspelling.
    QTest::newRow("DUal caps") << u"flagDualCaps"_s << u"HAllo"_s << QStringList{u"^HAllo@0"_s}
                               << QStringList{u"?HAllo@0"_s};
}

void TestSpelling::optionSwitchedOff()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QStringList, issuesOn);
    QFETCH(QStringList, issuesOff);

    // Maps the names used in the rows to member pointers, so that one test body can switch any of
    // these options.
    const QHash<QString, bool SpellOptions::*> members{
        {u"ignoreNumbers"_s, &SpellOptions::ignoreNumbers},
        {u"ignoreInternet"_s, &SpellOptions::ignoreInternet},
        {u"ignoreAbbreviations"_s, &SpellOptions::ignoreAbbreviations},
        {u"flagRepeated"_s, &SpellOptions::flagRepeated},
        {u"flagDualCaps"_s, &SpellOptions::flagDualCaps},
    };
    // Has to come before the lookup below: value() returns a null member pointer for an unknown
    // name, and writing through that is undefined.
    QVERIFY(members.contains(option));
    // The wrapper takes the changed options, so the shared checker keeps its own for the tests
    // that follow.
    CountingChecker checker(m_checker.get());
    // Runs before any setOptions() call and therefore also pins down the defaults.
    QCOMPARE(issueList(text, checker), issuesOn);
    SpellOptions options;
    // The call binds tighter than ".*", so the member pointer is looked up first and then applied
    // to options.
    options.*members.value(option) = false;
    checker.setOptions(options);
    QCOMPARE(issueList(text, checker), issuesOff);
}

void TestSpelling::highlighterRechecksOnlyTheChangedParagraph()
{
    CountingChecker checker(m_checker.get());
    QTextEdit edit;
    edit.setPlainText(u"Sehr geehrte Damen und Herren,\nder Brifkopf ist fertig.\nMit freundlichen Grüßen"_s);
    SpellHighlighter highlighter(edit.document(), &checker);
    // QSyntaxHighlighter queues its first pass for the event loop, which does not run here; the
    // explicit call makes the marks available at once.
    highlighter.rehighlight();
    QCOMPARE(markedWords(edit.document()), QStringList{u"Brifkopf"_s});

    // Typing at the end of the first paragraph re-checks neither the ones before nor after it.
    checker.asked.clear();
    QTextCursor cursor(edit.document()->firstBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(u" Anschrft"_s);
    QCOMPARE(markedWords(edit.document()), (QStringList{u"Anschrft"_s, u"Brifkopf"_s}));
    QVERIFY(checker.asked.contains(u"Anschrft"_s));
    // "fertig" stands in the second paragraph and "freundlichen" in the third; either one in the
    // list would mean that an untouched paragraph was checked again. The recorded words are
    // printed on failure.
    QVERIFY2(!checker.asked.contains(u"fertig"_s) && !checker.asked.contains(u"freundlichen"_s),
             qPrintable(checker.asked.join(u' ')));

    // Correcting the word removes its mark, and only its mark.
    cursor = edit.document()->find(u"Brifkopf"_s);
    cursor.insertText(u"Briefkopf"_s);
    QCOMPARE(markedWords(edit.document()), QStringList{u"Anschrft"_s});
}

void TestSpelling::highlighterFollowsTheCheckersWords()
{
    QTemporaryDir folder;
    // Needs a checker of its own, because ignored and added words would otherwise leak into the
    // tests on the shared one.
    auto checker = freshChecker(folder);
    QTextEdit edit;
    edit.setPlainText(u"Der Brifkopf von Notellax"_s);
    SpellHighlighter highlighter(edit.document(), checker.get());
    highlighter.rehighlight();
    QCOMPARE(markedWords(edit.document()), (QStringList{u"Brifkopf"_s, u"Notellax"_s}));

    // No rehighlight() follows the changes to the words: the marks have to disappear by themselves
    // as soon as the call returns.
    checker->ignoreWord(u"Brifkopf"_s);
    QCOMPARE(markedWords(edit.document()), QStringList{u"Notellax"_s});
    QVERIFY(checker->addUserWord(u"Notellax"_s));
    QCOMPARE(markedWords(edit.document()), QStringList());

    SpellOptions options;
    options.liveSpelling = false;
    checker->setOptions(options);
    // Text appended while live spelling is off must stay unmarked, although "Anschrft" is
    // misspelled.
    edit.append(u"Anschrft"_s);
    QCOMPARE(markedWords(edit.document()), QStringList());
}

// A correction needs two things: a character that ends the word, and a corrected form the checker
// knows. "HAllo" without a space stays as typed, and "ABcdefgh " stays because "Abcdefgh" is no
// word.
void TestSpelling::liveCorrect_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("space after DUal caps") << u"HAllo "_s << u"Hallo "_s;
    QTest::newRow("comma after DUal caps") << u"Sehr IHnen,"_s << u"Sehr Ihnen,"_s;
    QTest::newRow("word still being typed") << u"HAllo"_s << u"HAllo"_s;
    QTest::newRow("corrected form unknown") << u"ABcdefgh "_s << u"ABcdefgh "_s;
}

void TestSpelling::liveCorrect()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // Declared before the editor, so it is still there while the editor and its attached
    // highlighter are destroyed.
    CountingChecker checker(m_checker.get());
    QTextEdit edit;
    attachSpellChecking(&edit, &checker);
    QTest::keyClicks(&edit, typed);
    // Lets queued work run before the text is compared.
    QCoreApplication::processEvents();
    QCOMPARE(edit.toPlainText(), expected);
    if (expected != typed) {
        // The correction is one undo step of its own.
        edit.undo();
        // One undo takes back the capital only: "Hallo " becomes "HAllo " again, with the typed
        // space kept.
        QCOMPARE(edit.toPlainText(), typed);
    }
}

void TestSpelling::nextIssueFromPosition()
{
    QTextDocument document;
    document.setPlainText(u"Brifkopf eins.\nZwei Anschrft drei."_s);
    // Position 3 lies inside "Brifkopf", which began at 0 and is therefore passed over. The search
    // goes on into the next paragraph.
    auto issue = nextSpellIssue(&document, 3, *m_checker);
    QVERIFY(issue);
    QCOMPARE(issue->issue.word, u"Anschrft"_s);
    QCOMPARE(issue->cursor.selectedText(), u"Anschrft"_s);
    // A position in the whole document, not in the paragraph: the second paragraph starts at 15,
    // and "Zwei " takes five more characters.
    QCOMPARE(issue->cursor.selectionStart(), 20);
    // One character past the start of "Anschrft" is enough to skip it; nothing wrong follows, so
    // the result is empty.
    QVERIFY(!nextSpellIssue(&document, 21, *m_checker));
}

void TestSpelling::userWordsPersist()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"Woerterbuecher/Benutzer.dic"_s);
    {
        auto first = freshChecker(folder);
        QCOMPARE(first->userWordsPath(), file);
        QVERIFY(!first->isCorrect(u"Quöllbär"_s));
        QVERIFY(first->addUserWord(u"Quöllbär"_s));
        QVERIFY(first->isCorrect(u"Quöllbär"_s));
        QCOMPARE(readFile(file), u"Quöllbär\n"_s.toUtf8());
    }
    auto second = freshChecker(folder);
    QVERIFY(second->isCorrect(u"Quöllbär"_s));
    QVERIFY(!second->isCorrect(u"Brifkopf"_s));
    QVERIFY(second->addUserWord(u"Notellax"_s));
    // Adding a word must keep those of earlier sessions: one word per line in UTF-8, in the order
    // added.
    QCOMPARE(readFile(file), u"Quöllbär\nNotellax\n"_s.toUtf8());
}

void TestSpelling::ownDictionaryComesFirstInItsEncoding()
{
    // A tiny dictionary in ISO-8859-1, so that words only pass when converted to its bytes.
    QTemporaryDir folder;
    // Created by hand because writeFile() does not make folders.
    QVERIFY(QDir(folder.path()).mkdir(u"Woerterbuecher"_s));
    QVERIFY(writeFile(folder.filePath(u"Woerterbuecher/de_DE.aff"_s),
                      "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\n"));
    // The first line of a .dic file is the word count. The bytes are Latin-1 to match the SET line
    // of the .aff file.
    QVERIFY(writeFile(folder.filePath(u"Woerterbuecher/de_DE.dic"_s),
                      u"2\nGrößenwahn\nBriefkopf\n"_s.toLatin1()));

    HunspellChecker checker(folder.path());
    QVERIFY(checker.isAvailable());
    QCOMPARE(checker.dictionaryPath(), folder.filePath(u"Woerterbuecher/de_DE.dic"_s));
    QVERIFY(checker.isCorrect(u"Größenwahn"_s));
    QVERIFY(!checker.isCorrect(u"Haus"_s)); // only in the system's dictionary
    // The euro sign does not exist in ISO-8859-1. A word that cannot be converted must count as
    // wrong and not pass on the strength of its convertible part.
    QVERIFY(!checker.isCorrect(u"Größenwahn€"_s));
    QCOMPARE(checker.suggestions(u"Größenwahnn"_s), QStringList{u"Größenwahn"_s});
    // A user's word with umlauts must also be found again with a dictionary that is not in UTF-8.
    QVERIFY(checker.addUserWord(u"Übermaß"_s));
    QVERIFY(checker.isCorrect(u"Übermaß"_s));
}

// "clicks" holds object names of buttons and needs exactly one entry in "stops" for each, as both
// are read with the same index.
void TestSpelling::dialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("stops"); // the word shown before each click
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("complete");

    const QString replace = u"spellReplace"_s;
    QTest::newRow("nothing to fix") << u"Alles ist richtig."_s << QStringList() << QStringList()
                                    << u"Alles ist richtig."_s << true;
    QTest::newRow("replace") << u"Der Brifkopf ist neu."_s << QStringList{replace}
                             << QStringList{u"Brifkopf"_s} << u"Der Briefkopf ist neu."_s << true;
    // Ignoring once applies to that one place, so the same word stops the dialog again; only the
    // second is replaced.
    QTest::newRow("ignore once, then replace")
        << u"Brifkopf und Brifkopf."_s << QStringList{u"spellIgnore"_s, replace}
        << QStringList{u"Brifkopf"_s, u"Brifkopf"_s} << u"Brifkopf und Briefkopf."_s << true;
    // The third misspelling lies in the next paragraph and has no stop of its own, because the
    // first click already replaced it.
    QTest::newRow("replace all, across paragraphs")
        << u"Brifkopf und Anschrft.\nNoch ein Brifkopf."_s << QStringList{u"spellReplaceAll"_s, replace}
        << QStringList{u"Brifkopf"_s, u"Anschrft"_s} << u"Briefkopf und Anschrift.\nNoch ein Briefkopf."_s
        << true;
    QTest::newRow("ignore all") << u"Brifkopf und Brifkopf."_s << QStringList{u"spellIgnoreAll"_s}
                                << QStringList{u"Brifkopf"_s} << u"Brifkopf und Brifkopf."_s << true;
    // For a repeated word the replace button deletes, and one of the spaces goes too, so no double
    // space is left.
    QTest::newRow("delete repeated word") << u"Wir haben die die Unterlagen."_s << QStringList{replace}
                                          << QStringList{u"die"_s} << u"Wir haben die Unterlagen."_s << true;
    QTest::newRow("DUal caps") << u"HAllo Herr Meier"_s << QStringList{replace} << QStringList{u"HAllo"_s}
                               << u"Hallo Herr Meier"_s << true;
    QTest::newRow("cancel") << u"Brifkopf und Brifkopf."_s << QStringList{u"spellCancel"_s}
                            << QStringList{u"Brifkopf"_s} << u"Brifkopf und Brifkopf."_s << false;
}

void TestSpelling::dialog()
{
    QFETCH(QString, text);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, stops);
    QFETCH(QString, expected);
    QFETCH(bool, complete);

    // Set up before the dialog so that its messages are recorded from the start.
    FakeDialogs fake;
    QTemporaryDir folder;
    // A fresh checker per row, as "ignore all" would otherwise silence "Brifkopf" in later rows.
    auto checker = freshChecker(folder);
    QTextEdit edit;
    edit.setPlainText(text);
    SpellDialog dialog(&edit, checker.get());

    // start() returns false when there is nothing to stop at; the run then already counts as
    // complete and the closing message is shown.
    QCOMPARE(dialog.start(), !clicks.isEmpty());
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        QVERIFY2(!dialog.isComplete(), qPrintable(clicks.at(i)));
        QCOMPARE(dialog.currentWord(), stops.at(i));
        // The editor's selection has to follow the dialog, so the user sees the word in its place.
        QCOMPARE(edit.textCursor().selectedText(), stops.at(i));
        auto *button = dialog.findChild<QPushButton *>(clicks.at(i));
        // click() does nothing on a disabled button, which would only show up later as a wrong
        // text.
        QVERIFY(button && button->isEnabled());
        button->click();
    }
    QCOMPARE(edit.toPlainText(), expected);
    QCOMPARE(dialog.isComplete(), complete);
    // Cancelling ends without the closing message, since the text was not checked to its end.
    QCOMPARE(fake.messageTexts(), complete ? QStringList{kComplete} : QStringList());
}

void TestSpelling::dialogAddsWord()
{
    FakeDialogs fake;
    QTemporaryDir folder;
    auto checker = freshChecker(folder);
    QTextEdit edit;
    edit.setPlainText(u"Viele Grüße von Notellax und Notellax"_s);
    SpellDialog dialog(&edit, checker.get());
    QVERIFY(dialog.start());
    QCOMPARE(dialog.currentWord(), u"Notellax"_s);
    // The context line is rich text with the wrong word in bold red between its neighbours.
    QVERIFY(dialog.findChild<QLabel *>(u"spellContext"_s)
                ->text()
                .contains(u"Grüße von <span style=\"color:red; font-weight:bold\">Notellax</span> und"_s));

    dialog.findChild<QPushButton *>(u"spellAdd"_s)->click();
    QVERIFY(dialog.isComplete()); // the second one is known now
    QCOMPARE(fake.messageTexts(), QStringList{kComplete});
    QVERIFY(readFile(checker->userWordsPath()).contains("Notellax\n"));
}

void TestSpelling::missingDictionaryToldOnce()
{
    FakeDialogs fake;
    QTemporaryDir folder;
    // The empty second argument leaves no other place to search, so the dictionary is missing even
    // on a machine that has it installed.
    HunspellChecker checker(folder.path(), {});
    QVERIFY(!checker.isAvailable());

    QTextEdit edit;
    edit.setPlainText(u"Der Brifkopf"_s);
    SpellHighlighter *highlighter = attachSpellChecking(&edit, &checker);
    highlighter->rehighlight();
    // Without a dictionary nothing is marked at all, not even "Brifkopf"; the alternative would be
    // a text full of red waves.
    QCOMPARE(markedWords(edit.document()), QStringList());
    QCOMPARE(fake.messages().size(), 1);
    QCOMPARE(fake.messages().first().message.caption, u"Rechtschreibprüfung"_s);
    QCOMPARE(fake.messageTexts(), QStringList{kNotice});

    // The extended editor registers too, and the user starts the dialog: no further notice.
    QTextEdit other;
    attachSpellChecking(&other, &checker);
    SpellDialog::run(&edit, &checker);
    QVERIFY(!checker.ensureAvailable());
    // The unchanged list also shows that the dialog did not report the check as completed.
    QCOMPARE(fake.messageTexts(), QStringList{kNotice});

    // The editor itself keeps working.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, u" HAllo "_s);
    QCoreApplication::processEvents();
    // "HAllo" stays as typed: without a dictionary no corrected form can be confirmed.
    QCOMPARE(edit.toPlainText(), u"Der Brifkopf HAllo "_s);
}

// Supplies main() with the application object that the widgets need. The include below it brings
// in the meta-object code, required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
