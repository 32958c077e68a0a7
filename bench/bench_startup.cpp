// Start-up to the main window shown, in local mode, with 100,000 (and one
// million) stored letters of about 4 kB against the same start with an empty database:
// start-up must not grow with the data. The same for the end of a session:
// closing the connection and compaction at close.

#include "benchdata.h"
#include "benchutil.h"
#include "mainwindow.h"
#include "printers.h"
#include "program.h"
#include "session.h"
#include "tivra.h"

#include <QApplication>

namespace
{
class AnyPrinter : public notella::Printers
{
public:
    QString defaultPrinterName() override { return QStringLiteral("PDF"); }
    bool startPrinterSetupTool() override { return false; }
};

QString emptyFolder;

void startUp(benchmark::State &state, const QString &folder)
{
    if (folder.isEmpty()) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        notella::Session session(folder, {});
        MainWindow main(session);
        if (!main.startUp()) {
            state.SkipWithError("start-up failed");
            return;
        }
        notella::ProgramWindows windows(&main);
        main.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        main.Tivra1()->FreeDBConnection();
        state.ResumeTiming();
    }
}

// The end of a session as the main window ends it, after a start that is not timed.
void closeDown(benchmark::State &state, const QString &folder)
{
    if (folder.isEmpty()) {
        state.SkipWithError("no data file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        notella::Session session(folder, {});
        MainWindow main(session);
        if (!main.startUp()) {
            state.SkipWithError("start-up failed");
            return;
        }
        state.ResumeTiming();
        session.closeConnectionAndCompact(*main.Tivra1());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnyPrinter printer;
    notella::setPrinters(&printer);
    emptyFolder = benchdata::programFolder(QStringLiteral("letters-empty"), 0);
    // One start first, untimed: the process's first start loads plugins and
    // fonts, which would otherwise count against whichever case runs first.
    if (!emptyFolder.isEmpty()) {
        notella::Session session(emptyFolder, {});
        MainWindow main(session);
        if (main.startUp()) {
            main.show();
            QCoreApplication::processEvents();
            main.Tivra1()->FreeDBConnection();
        }
    }
    // The empty start is the reference of the large ones, and a figure of its own.
    const auto timedCase = [](const std::string &name, auto function, int iterations) {
        benchmark::RegisterBenchmark(name.c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->UseRealTime();
    };
    const auto startEmpty = [](benchmark::State &s) { startUp(s, emptyFolder); };
    const auto closeEmpty = [](benchmark::State &s) { closeDown(s, emptyFolder); };
    for (const benchdata::Size &size : benchdata::sizes()) {
        const QString folder = size.programFolder();
        timedCase(
            "STARTUP_local_" + size.suffix, [folder](benchmark::State &s) { startUp(s, folder); }, 10);
        timedCase("STARTUP_local_" + size.suffix + "/reference", startEmpty, 10);
    }
    timedCase("STARTUP_local_empty", startEmpty, 10);
    for (const benchdata::Size &size : benchdata::sizes()) {
        const QString folder = size.programFolder();
        timedCase(
            "CLOSE_local_" + size.suffix, [folder](benchmark::State &s) { closeDown(s, folder); }, 5);
        timedCase("CLOSE_local_" + size.suffix + "/reference", closeEmpty, 5);
    }
    return benchutil::runAndPrint(argc, argv);
}
