// The archive window with 100,000 (and one million) stored letters of about
// 4 kB each, in local mode: showing a folder (target: under 50 ms), selecting a
// letter until its preview is painted (target: under 100 ms), and searching a
// word that occurs in 1 % of the letters. The search's reference is the sqlite3
// command-line program running the same statement on an unencrypted copy of
// the data (target: at most 0.6 times its time).

#include "archivepreview.h"
#include "archivesql.h"
#include "archivewindow.h"
#include "benchdata.h"
#include "benchutil.h"
#include "datamode.h"
#include "fakedialogs.h"
#include "jetsql.h"
#include "sqlcipherprovider.h"
#include "tivra.h"
#include "tivralistview.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidgetItem>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using namespace notella;

// One data file's archive window, opened once.
struct Archive {
    // Declared before the window, so it is destroyed after it: the window's environment holds a
    // pointer to this connection.
    TTivra db;
    ArchiveWindow window;
    // Empty if sqlite3 is not installed or the copy failed; main then registers no reference case
    // for this size.
    QString plainCopy;
    // Set only after the window has its environment and has been shown, so the cases can rely on
    // both once it is true.
    bool open = false;
};
// Held by pointer because the registered cases and the windows' environments keep raw addresses
// into an Archive. Those must stay valid while the vector grows.
std::vector<std::unique_ptr<Archive>> archives;
// An unencrypted copy of the data file for the sqlite3 program, made once.
QString makePlainCopy(const QString &folder)
{
    // The mere existence of the file counts as a finished copy. That is why a failed export has to
    // be removed below, or the next run would measure against half a file.
    const QString plain = folder + QStringLiteral("plain.db");
    if (QFile::exists(plain))
        return plain;
    try {
        SqlCipherProvider db;
        db.openFile(folder + QStringLiteral("data.zvd"), QStringLiteral("kiwo"));
        db.exportTo(plain, QString());
    } catch (const ProviderException &e) {
        std::fprintf(stderr, "plain copy: %s\n", qPrintable(e.error().description));
        QFile::remove(plain);
        return {};
    }
    return plain;
}

// Returns null and marks the case as skipped if the archive could not be opened. Callers must
// return before their timing loop in that case.
ArchiveWindow *ready(benchmark::State &state, Archive *a)
{
    if (!a->open)
        state.SkipWithError("no data file");
    return a->open ? &a->window : nullptr;
}

void showFolder(benchmark::State &state, Archive *a)
{
    ArchiveWindow *window = ready(state, a);
    if (!window)
        return;
    int round = 0;
    for (auto _ : state) {
        // The first round shows "Allgemein", the second "Privates", and so on. Asking for the same
        // folder twice running would not measure a change of folder.
        window->ShowFolder(++round % 2 ? QStringLiteral("Allgemein") : QStringLiteral("Privates"));
        window->letterList()->viewport()->repaint();
        if (window->letterList()->topLevelItemCount() != 250)
            state.SkipWithError("the list does not show 250 letters");
    }
}

void selectLetter(benchmark::State &state, Archive *a)
{
    ArchiveWindow *window = ready(state, a);
    if (!window)
        return;
    window->ShowFolder(QStringLiteral("Allgemein"));
    TTivraListView *list = window->letterList();
    int row = 0;
    for (auto _ : state) {
        // A step of 37 picks a different row each round instead of the next neighbour. In a list
        // of 250 rows it goes 37, 74 and on to 222, then 259 % 250 = 9. As 37 and 250 share no
        // factor, no row comes back before the others have had their turn.
        row = (row + 37) % list->topLevelItemCount();
        list->setCurrentItem(list->topLevelItem(row));
        // Paints the preview inside the timed round; selecting the row alone would not prove that
        // anything was drawn.
        window->preview()->repaint();
        if (window->selectedLetter() <= 0 || window->preview()->pageCount() < 1)
            state.SkipWithError("no preview");
    }
}

void search(benchmark::State &state, Archive *a)
{
    ArchiveWindow *window = ready(state, a);
    if (!window)
        return;
    // The cast is unchecked: dialogs() has to return a FakeDialogs here, which is why main creates
    // one before any window.
    auto &fake = static_cast<FakeDialogs &>(dialogs());
    for (auto _ : state) {
        // The word must be queued before searchLetters() runs, since nobody is there to type an
        // answer.
        fake.enqueue(benchdata::rareWord());
        window->searchLetters();
        window->letterList()->viewport()->repaint();
        // The check is for the rows listed, not for the number of hits: 1 % of 100,000 letters
        // would be 1000, but the list holds 250.
        if (window->letterList()->topLevelItemCount() != 250)
            state.SkipWithError("the search did not find the letters");
    }
}

void searchReference(benchmark::State &state, const QString &plainCopy)
{
    if (plainCopy.isEmpty()) {
        state.SkipWithError("no plain copy");
        return;
    }
    // sqlite3 knows no German collation; its case-blind one sorts the few hits at a like cost.
    const QString sql = JetSql::toSqlite(archive::searchSelect(archiveColumnList(DataMode::Local),
                                                               benchdata::rareWord(), db_MSAccess))
                            .replace(QStringLiteral("COLLATE deutsch"), QStringLiteral("COLLATE NOCASE"));
    for (auto _ : state) {
        // Starting the process and opening the file are part of the reference time. The output
        // goes to the null device, so no time is spent on showing it.
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), plainCopy, sql});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is constructed, because the platform plugin is chosen
    // there. No display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    const auto timedCase = [](const std::string &name, auto function, int iterations) {
        benchmark::RegisterBenchmark(name.c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->UseRealTime();
    };
    for (const benchdata::Size &size : benchdata::sizes()) {
        // The cases are registered even if the data file is missing or does not open. They then
        // report an error through ready() instead of silently vanishing from the output.
        Archive *a = archives.emplace_back(std::make_unique<Archive>()).get();
        const QString folder = size.programFolder();
        if (!folder.isEmpty() &&
            a->db.CreateDBConnection(db_MSAccess, folder + QStringLiteral("data.zvd"), {}, {}, {}, false,
                                     false, QStringLiteral("kiwo"), false)) {
            ArchiveEnvironment env;
            env.tivra = &a->db;
            env.archiveColumns = archiveColumnList(DataMode::Local);
            env.letterFont = [] { return QStringLiteral("Tahoma"); };
            a->window.setEnvironment(env);
            a->window.resize(1200, 800);
            a->window.show();
            // Lets the window finish its first layout and painting here, so that the first timed
            // round does not pay for them.
            QCoreApplication::processEvents();
            a->open = true;
            if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
                a->plainCopy = makePlainCopy(folder);
        }
        timedCase(
            "ARCHIVE_show_folder_" + size.suffix, [a](benchmark::State &s) { showFolder(s, a); }, 20);
        timedCase(
            "ARCHIVE_select_letter_" + size.suffix, [a](benchmark::State &s) { selectLetter(s, a); }, 20);
        const std::string find = "ARCHIVE_search_1_percent_" + size.suffix;
        timedCase(
            find, [a](benchmark::State &s) { search(s, a); }, 5);
        if (!a->plainCopy.isEmpty())
            timedCase(
                find + "/reference", [a](benchmark::State &s) { searchReference(s, a->plainCopy); }, 5);
    }
    const int rc = benchutil::runAndPrint(argc, argv);
    // Windows and connections must go while the QApplication still exists. The vector is global
    // and would otherwise be destroyed only after main has returned, too late for widgets.
    for (const auto &a : archives) {
        a->window.hide();
        a->db.FreeDBConnection();
    }
    archives.clear();
    return rc;
}
