// The archive window with 100,000 stored letters of about 4 kB each, in local
// mode: showing a folder (target: under 50 ms), selecting a letter until its
// preview is painted (target: under 100 ms), and searching a word that occurs
// in 1 % of the letters. The search's reference is the sqlite3 command-line
// program running the same statement on an unencrypted copy of the data
// (target: at most 1.5 times its time).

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

namespace
{

using namespace notella;

ArchiveWindow *window = nullptr;
QString plainCopy;

// An unencrypted copy of the data file for the sqlite3 program, made once.
QString makePlainCopy(const QString &folder)
{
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

bool ready(benchmark::State &state)
{
    if (!window)
        state.SkipWithError("no data file");
    return window;
}

void ARCHIVE_show_folder_100k(benchmark::State &state)
{
    if (!ready(state))
        return;
    int round = 0;
    for (auto _ : state) {
        window->ShowFolder(++round % 2 ? QStringLiteral("Allgemein") : QStringLiteral("Privates"));
        window->letterList()->viewport()->repaint();
        if (window->letterList()->topLevelItemCount() != 250)
            state.SkipWithError("the list does not show 250 letters");
    }
}

void ARCHIVE_select_letter_100k(benchmark::State &state)
{
    if (!ready(state))
        return;
    window->ShowFolder(QStringLiteral("Allgemein"));
    TTivraListView *list = window->letterList();
    int row = 0;
    for (auto _ : state) {
        row = (row + 37) % list->topLevelItemCount();
        list->setCurrentItem(list->topLevelItem(row));
        window->preview()->repaint();
        if (window->selectedLetter() <= 0 || window->preview()->pageCount() < 1)
            state.SkipWithError("no preview");
    }
}

void ARCHIVE_search_1_percent_100k(benchmark::State &state)
{
    if (!ready(state))
        return;
    auto &fake = static_cast<FakeDialogs &>(dialogs());
    for (auto _ : state) {
        fake.enqueue(benchdata::rareWord());
        window->searchLetters();
        window->letterList()->viewport()->repaint();
        if (window->letterList()->topLevelItemCount() != 250)
            state.SkipWithError("the search did not find the letters");
    }
}

void ARCHIVE_search_reference(benchmark::State &state)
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    TTivra t;
    ArchiveWindow form;
    const QString folder = benchdata::programFolder(QStringLiteral("letters-100k"), 100000);
    if (!folder.isEmpty() && t.CreateDBConnection(db_MSAccess, folder + QStringLiteral("data.zvd"), {}, {},
                                                  {}, false, false, QStringLiteral("kiwo"), false)) {
        ArchiveEnvironment env;
        env.tivra = &t;
        env.archiveColumns = archiveColumnList(DataMode::Local);
        env.letterFont = [] { return QStringLiteral("Tahoma"); };
        form.setEnvironment(env);
        form.resize(1200, 800);
        form.show();
        QCoreApplication::processEvents();
        window = &form;
        if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            plainCopy = makePlainCopy(folder);
    }

    benchmark::RegisterBenchmark("ARCHIVE_show_folder_100k", ARCHIVE_show_folder_100k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ARCHIVE_select_letter_100k", ARCHIVE_select_letter_100k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ARCHIVE_search_1_percent_100k", ARCHIVE_search_1_percent_100k)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
    if (!plainCopy.isEmpty())
        benchmark::RegisterBenchmark("ARCHIVE_search_1_percent_100k/reference", ARCHIVE_search_reference)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
    const int rc = benchutil::runAndPrint(argc, argv);
    window = nullptr;
    form.hide();
    t.FreeDBConnection();
    return rc;
}
