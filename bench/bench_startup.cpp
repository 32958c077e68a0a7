// Start-up to the main window shown, in local mode, with 100,000 stored
// letters of about 4 kB against the same start with an empty database:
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

QString bigFolder;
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

void CLOSE_local_100k(benchmark::State &state)
{
    closeDown(state, bigFolder);
}

void CLOSE_local_empty(benchmark::State &state)
{
    closeDown(state, emptyFolder);
}

void STARTUP_local_100k(benchmark::State &state)
{
    startUp(state, bigFolder);
}

void STARTUP_local_empty(benchmark::State &state)
{
    startUp(state, emptyFolder);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnyPrinter printer;
    notella::setPrinters(&printer);
    emptyFolder = benchdata::programFolder(QStringLiteral("letters-empty"), 0);
    bigFolder = benchdata::programFolder(QStringLiteral("letters-100k"), 100000);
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
    // The empty start is the reference of the large one, and a figure of its own.
    benchmark::RegisterBenchmark("STARTUP_local_100k", STARTUP_local_100k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("STARTUP_local_100k/reference", STARTUP_local_empty)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("STARTUP_local_empty", STARTUP_local_empty)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CLOSE_local_100k", CLOSE_local_100k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
    benchmark::RegisterBenchmark("CLOSE_local_100k/reference", CLOSE_local_empty)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
    return benchutil::runAndPrint(argc, argv);
}
