// The archive window in server mode with 100,000 stored letters of about 4 kB
// on the MariaDB server of scripts/test-services.sh (a database made once and
// kept, see scripts/bench.sh): showing a folder until its first rows are in the
// list (target: under 300 ms), the longest time the window's thread was busy
// meanwhile, the peak memory it added, and searching a word that occurs in 1 %
// of the letters until every hit is listed (target: under 500 ms), and until
// the first hits are (a search with many shows a page of them while it reads
// the rest). With NOTELLA_BENCH_1M=1 the same with one million letters
// (targets: 500 ms and 1 s).

#include "archivewindow.h"
#include "benchdata.h"
#include "benchutil.h"
#include "datamode.h"
#include "fakedialogs.h"
#include "schema.h"
#include "searchindex.h"
#include "searchslices.h"
#include "tivra.h"
#include "tivralistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace
{

using namespace notella;

struct Archive {
    std::unique_ptr<TTivra> db;
    std::unique_ptr<ArchiveWindow> window;
    int letters = 0;
};
std::map<int, Archive> archives;
std::map<std::string, double> longestPause;           // ms, by case
std::map<std::string, std::vector<double>> firstRows; // ms, by case and run
double memoryBefore = 0;

double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs the event loop until the window has its rows; returns the longest
// stretch the loop did not get to run. first: set to the ms until the list
// had its first rows.
double waitForRows(ArchiveWindow &w, double *first = nullptr)
{
    QElapsedTimer gap, since;
    gap.start();
    since.start();
    double longest = 0;
    while (w.isLoading()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
        if (first && *first < 0 && w.letterList()->topLevelItemCount() > 0) {
            w.letterList()->viewport()->repaint();
            *first = double(since.nsecsElapsed()) / 1e6;
        }
    }
    w.letterList()->viewport()->repaint();
    if (first && *first < 0)
        *first = double(since.nsecsElapsed()) / 1e6;
    return longest;
}

Archive *open(int letters)
{
    auto it = archives.find(letters);
    if (it != archives.end())
        return it->second.window ? &it->second : nullptr;
    Archive &a = archives[letters];
    const QString database = QStringLiteral("notella_bench_%1").arg(letters);
    if (!benchdata::serverLetterDatabase(database, letters))
        return nullptr;
    const benchdata::ServerCoordinates c = benchdata::serverCoordinates();
    a.db = std::make_unique<TTivra>();
    if (!a.db->CreateDBConnection(db_MYSQL, c.server(), database, c.user, c.password, false, false, {},
                                  false))
        return nullptr;
    // A kept database gains what later versions add, as at the program's start.
    QElapsedTimer upgrade;
    upgrade.start();
    UpgradeSchema(*a.db, QString());
    if (upgrade.elapsed() > 1000)
        std::fprintf(stderr, "%s brought up to the current schema in %.1f s\n", qPrintable(database),
                     double(upgrade.elapsed()) / 1000.0);
    // The search signatures as the archive window fills them in the background
    // once it has been open; on a kept database there is nothing left to fill.
    QElapsedTimer filling;
    filling.start();
    const std::atomic<bool> stop{false};
    const int filled = archive::fillSearchSignatures(*a.db, stop);
    if (filled < 0)
        return nullptr;
    if (filled > 0)
        std::fprintf(stderr, "%d search signatures filled in %.1f s\n", filled,
                     double(filling.elapsed()) / 1000.0);
    filling.restart();
    const int sliced = archive::sliceSearchSignatures(*a.db, stop);
    if (sliced < 0)
        return nullptr;
    if (sliced > 0)
        std::fprintf(stderr, "%d blocks of search slices written in %.1f s\n", sliced,
                     double(filling.elapsed()) / 1000.0);
    a.window = std::make_unique<ArchiveWindow>();
    ArchiveEnvironment env;
    env.tivra = a.db.get();
    env.archiveColumns = archiveColumnList(DataMode::Server);
    env.letterFont = [] { return QStringLiteral("Tahoma"); };
    a.window->setEnvironment(env);
    a.window->resize(1200, 800);
    a.window->show();
    waitForRows(*a.window);
    a.letters = letters;
    return &a;
}

void showFolder(benchmark::State &state, int letters, const char *name)
{
    Archive *a = open(letters);
    if (!a) {
        state.SkipWithError("no server database");
        return;
    }
    int round = 0;
    double longest = 0;
    for (auto _ : state) {
        a->window->ShowFolder(++round % 2 ? QStringLiteral("Allgemein") : QStringLiteral("Privates"));
        longest = std::max(longest, waitForRows(*a->window));
        if (a->window->letterList()->topLevelItemCount() != 250)
            state.SkipWithError("the list does not show 250 letters");
    }
    longestPause[name] = longest;
}

void search(benchmark::State &state, int letters, const char *name)
{
    Archive *a = open(letters);
    if (!a) {
        state.SkipWithError("no server database");
        return;
    }
    auto &fake = static_cast<FakeDialogs &>(dialogs());
    double longest = 0;
    for (auto _ : state) {
        fake.enqueue(benchdata::rareWord());
        a->window->searchLetters();
        double first = -1;
        longest = std::max(longest, waitForRows(*a->window, &first));
        firstRows[name].push_back(first);
        if (a->window->letterList()->topLevelItemCount() != letters / 100)
            state.SkipWithError("the search did not find the letters");
    }
    longestPause[name] = longest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    memoryBefore = peakMemoryMb();
    for (const benchdata::Size &size : benchdata::sizes()) {
        const int letters = size.letters;
        const std::string show = "ARCHIVE_show_folder_server_" + size.suffix;
        const std::string find = "ARCHIVE_search_server_" + size.suffix;
        benchmark::RegisterBenchmark(
            show.c_str(), [letters, show](benchmark::State &s) { showFolder(s, letters, show.c_str()); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            find.c_str(), [letters, find](benchmark::State &s) { search(s, letters, find.c_str()); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    const int rc = benchutil::runAndPrint(argc, argv);
    for (const auto &[name, runs] : firstRows) {
        double sum = 0;
        for (const double ms : runs)
            sum += ms;
        std::printf("%s_first_rows: %.3f ms\n", name.c_str(), sum / double(std::max<size_t>(runs.size(), 1)));
    }
    for (const auto &[name, ms] : longestPause)
        std::printf("%s longest GUI pause: %.1f ms\n", name.c_str(), ms);
    std::printf("ARCHIVE_server peak memory growth: %.1f MB\n", peakMemoryMb() - memoryBefore);
    archives.clear();
    return rc;
}
