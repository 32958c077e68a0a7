// Saving and loading letters with 100,000 (and one million) letters of about
// 4 kB already stored, in local mode: SaveLetter of a new letter, SaveLetter of a letter
// already stored (overwritten), and LoadLetter (target: each under 20 ms).
// The data file is a copy, so the stored letters stay as made.

#include "benchdata.h"
#include "benchutil.h"
#include "clock.h"
#include "fakedialogs.h"
#include "letter.h"
#include "letterstore.h"
#include "mainwindow.h"
#include "printers.h"
#include "session.h"
#include "tivra.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>
#include <vector>

namespace
{

using namespace notella;

// Stands in for the system's printers: it names one default printer and reports the setup dialog
// as not started.
class AnyPrinter : public Printers
{
public:
    QString defaultPrinterName() override { return QStringLiteral("PDF"); }
    bool startPrinterSetupTool() override { return false; }
};

// Shared by the fixed clock and the new letters, so the runs do not depend on the real date.
const QDate Today(2025, 6, 2);

// Member order matters: destruction runs backwards, so the window goes before the session it
// refers to, and the folder with the data file goes last. A null main marks a setup that failed.
struct Program {
    QTemporaryDir folder;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> main;
};

// About 4 kB of plain message text, as a typical one-page letter.
QString messageText()
{
    QString text;
    // Each pass adds 120 characters, so the loop stops after 34 passes with 4,080.
    while (text.size() < 4000)
        text += QStringLiteral("Wir bestätigen den Eingang Ihrer Bestellung und danken für das Vertrauen. "
                               "Die Lieferung erfolgt in der kommenden Woche.\n");
    return text;
}

// Only the subject differs between calls; the other fields and the message stay the same.
void fill(MainWindow &main, const QString &subject)
{
    Letter l = newLetter(Today);
    l.betreff = subject;
    l.ort = QStringLiteral("Berlin");
    l.a1 = QStringLiteral("Max Muster");
    l.unter = QStringLiteral("Max Muster");
    l.e0 = QStringLiteral("Kunz GmbH");
    l.e1 = QStringLiteral("Anna Schmidt");
    l.e3 = QStringLiteral("Ring 2");
    l.e4 = QStringLiteral("12345 Stadt");
    main.setLetter(l);
    main.messageEditor()->setPlainText(messageText());
}

// The step starts the clock itself, after its own preparation, so filling the form or queuing an
// answer is not timed. A step must have started the clock before it returns true.
template <typename Step> void timed(benchmark::State &state, Program *program, Step step)
{
    // Checked here because the steps dereference main without a test of their own.
    if (!program->main) {
        state.SkipWithError("no data file");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        if (!step(++round, clock)) {
            state.SkipWithError("the step failed");
            return;
        }
        // Manual time is given in seconds: 5,000,000 ns becomes 0.005. It counts only because main
        // registers these benchmarks with UseManualTime.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void saveNew(benchmark::State &state, Program *program)
{
    timed(state, program, [program](int round, QElapsedTimer &clock) {
        // The round number makes each subject new within the run; a save that overwrites instead
        // of inserting counts as failed.
        fill(*program->main, QStringLiteral("Neues Angebot %1").arg(round));
        clock.start();
        return program->main->SaveLetter(QString()) == SaveResult::Inserted;
    });
}

void saveDuplicate(benchmark::State &state, Program *program)
{
    // The cast holds only while dialogs() returns the FakeDialogs made in main.
    auto *dialogs = static_cast<FakeDialogs *>(&notella::dialogs());
    // The first save, untimed, puts the letter in place that every timed round then overwrites.
    // With no window, timed reports the error.
    if (program->main) {
        fill(*program->main, QStringLiteral("Gespeichertes Angebot"));
        program->main->SaveLetter(QString());
    }
    timed(state, program, [program, dialogs](int, QElapsedTimer &clock) {
        // Queued once per round, before the clock starts; without it the box would get its default
        // button.
        dialogs->enqueueButton(MsgButton::Yes); // overwrite the stored letter
        clock.start();
        return program->main->SaveLetter(QString()) == SaveResult::Overwritten;
    });
}

void loadLetter(benchmark::State &state, Program *program, int letters)
{
    timed(state, program, [program, letters](int, QElapsedTimer &clock) {
        // bounded(letters) yields 0 to letters - 1, so the ids run from 1 to letters, for example
        // 1 to 100,000.
        const int id = 1 + int(QRandomGenerator::global()->bounded(letters));
        clock.start();
        return program->main->LoadLetter(id);
    });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnyPrinter printer;
    setPrinters(&printer);
    FakeDialogs dialogs; // answers every box with its default button unless told otherwise
    Clock::setFixed(QDateTime(Today, QTime(9, 0)));

    // Held by pointer, so the Program addresses captured in the lambdas stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<Program>> programs;
    for (const benchdata::Size &size : benchdata::sizes()) {
        Program *p = programs.emplace_back(std::make_unique<Program>()).get();
        const QString source = size.programFolder();
        // If there is no source or the copy fails, main stays null; the benchmarks are still
        // registered and report the missing data file.
        if (!source.isEmpty() && QFile::copy(source + QStringLiteral("data.zvd"),
                                             p->folder.filePath(QStringLiteral("data.zvd")))) {
            p->session = std::make_unique<Session>(p->folder.path() + u'/', QStringList{});
            p->session->config().setUpdateDate(Today.addYears(1));
            p->main = std::make_unique<MainWindow>(*p->session);
            if (!p->main->startUp())
                p->main.reset();
        }
        // Copied so the lambda can capture it by value, as it runs only after this loop has ended.
        const int letters = size.letters;
        for (auto *bench :
             {benchmark::RegisterBenchmark(("SAVE_new_letter_" + size.suffix).c_str(),
                                           [p](benchmark::State &s) { saveNew(s, p); }),
              benchmark::RegisterBenchmark(("SAVE_duplicate_letter_" + size.suffix).c_str(),
                                           [p](benchmark::State &s) { saveDuplicate(s, p); }),
              benchmark::RegisterBenchmark(("LOAD_letter_" + size.suffix).c_str(),
                                           [p, letters](benchmark::State &s) { loadLetter(s, p, letters); })})
            bench->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();
    }
    const int rc = benchutil::runAndPrint(argc, argv);
    // Connections are closed while the temporary folders still exist; these go when the vector is
    // destroyed.
    for (const auto &p : programs)
        if (p->main)
            p->main->Tivra1()->FreeDBConnection();
    return rc;
}
