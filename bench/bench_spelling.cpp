// SPELL_keystroke_5_pages: one keystroke in the middle of a five-page German
// message with live marking on, against re-checking the whole message after
// the same keystroke (reference). SPELL_first_marking_5_pages: marking the
// whole message with a fresh checker, as when a letter is opened first.

#include "benchutil.h"
#include "hunspellchecker.h"
#include "spellhighlighter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace
{

// About 2,500 words in 25 paragraphs, with numbers, addresses, abbreviations and a few typos.
QString fivePages()
{
    const QStringList sentences = {
        u"Sehr geehrte Damen und Herren, vielen Dank für Ihr Schreiben vom 12.03.2024 und die beigefügten Unterlagen."_s,
        u"Wir haben Ihre Anfrage sorgfältig geprüft und möchten Ihnen heute ein verbindliches Angebot unterbreiten."_s,
        u"Die Lieferung erfolgt innerhalb von 14 Tagen nach Eingang Ihrer schriftlichen Bestellung frei Haus."_s,
        u"Bitte beachten Sie, dass sich die Preise zzgl. der gesetzlichen Mehrwertsteuer von 19 % verstehen."_s,
        u"Für Rückfragen steht Ihnen unser Kundendienst unter info@beispiel-firma.de jederzeit gerne zur Verfügung."_s,
        u"Weitere Informationen, z.B. zu Zahlungsbedingungen und Garantie, finden Sie unter www.beispiel-firma.de."_s,
        u"Sollten Sie mit der Abwiklung nicht zufrieden sein, bitten wir um eine kurze Nachricht an unser Büro."_s,
        u"Die Rechnung über 1.250,00 Euro ist innerhalb von 30 Tagen ohne Abzug auf das angegebene Konto zu überweisen."_s,
        u"Unsere Mitarbeiterinnen und Mitarbeiter freuen sich darauf, Sie bald persönlich in Köln begrüßen zu dürfen."_s,
        u"Selbstverständlich berücksichtigen wir auch Ihre besonderen Wünsche bzgl. Verpackung und Versandart."_s,
        u"Im Anhang erhalten Sie außerdem die aktuelle Preisliste sowie unsere Allgemeinen Geschäftsbedingungen."_s,
        u"Wir würden uns sehr freuen, wenn unser Angebot Ihre Zustimmung findet, und verbleiben bis dahin."_s,
    };
    QStringList paragraphs;
    int next = 0;
    for (int p = 0; p < 25; ++p) {
        QStringList paragraph;
        for (int s = 0; s < 7; ++s)
            paragraph.append(sentences.at(next++ % sentences.size()));
        paragraphs.append(paragraph.join(u' '));
    }
    return paragraphs.join(u'\n');
}

struct Message {
    QTemporaryDir folder;
    std::unique_ptr<notella::HunspellChecker> checker;
    QTextEdit edit;
    notella::SpellHighlighter *highlighter = nullptr;
    int middle = 0; // the start of a word in the middle paragraph

    Message()
    {
        checker = std::make_unique<notella::HunspellChecker>(folder.path());
        edit.resize(800, 1000);
        edit.setPlainText(fivePages());
        edit.show();
        highlighter = new notella::SpellHighlighter(edit.document(), checker.get(), &edit);
        highlighter->rehighlight();
        const QTextBlock block = edit.document()->findBlockByNumber(edit.document()->blockCount() / 2);
        middle = block.position() + int(block.text().indexOf(u' ', block.length() / 2)) + 1;
    }
};

// Made in main and gone before the application, as widgets must be.
Message *theMessage = nullptr;

Message &message()
{
    return *theMessage;
}

// Types one letter at the start of a word in the middle and takes it back
// outside the timing; the letter changes, so the changed word is new most times.
template <bool WholeDocument> void keystroke(benchmark::State &state)
{
    Message &m = message();
    if (!m.checker->isAvailable()) {
        state.SkipWithError("no German dictionary");
        return;
    }
    QTextCursor cursor(m.edit.document());
    int letter = 0;
    for (auto _ : state) {
        cursor.setPosition(m.middle);
        cursor.insertText(QString(QChar(u'a' + letter++ % 26)));
        if constexpr (WholeDocument)
            m.highlighter->rehighlight();
        state.PauseTiming();
        cursor.deletePreviousChar();
        state.ResumeTiming();
    }
}

void firstMarking(benchmark::State &state)
{
    Message &m = message();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        notella::HunspellChecker checker(folder.path());
        notella::SpellHighlighter highlighter(nullptr, &checker);
        state.ResumeTiming();
        highlighter.setDocument(m.edit.document());
        highlighter.rehighlight();
        state.PauseTiming();
        highlighter.setDocument(nullptr);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto fixture = std::make_unique<Message>();
    theMessage = fixture.get();
    benchmark::RegisterBenchmark("SPELL_keystroke_5_pages", keystroke<false>)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(500)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SPELL_keystroke_5_pages/reference", keystroke<true>)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SPELL_first_marking_5_pages", firstMarking)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    const int result = benchutil::runAndPrint(argc, argv);
    theMessage = nullptr;
    return result;
}
