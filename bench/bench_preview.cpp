// The print preview: switching the design of a three-page letter in the open
// preview, from the click in the design list until the rebuilt letter's first
// page is painted (target: under 100 ms).

#include "benchdata.h"
#include "benchutil.h"
#include "previewwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>

namespace
{

using namespace notella;

struct Preview {
    QTemporaryDir folder;
    QPrinter printer{QPrinter::HighResolution};
    LetterLayoutInput in;
    PreviewWindow form;

    Preview()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        PreviewWindow::Environment env;
        env.letter = [this] { return in; };
        env.printer = &printer;
        env.programFolder = folder.path() + u'/';
        env.desktopFolder = folder.path();
        env.faxSettingsFile = folder.filePath(QStringLiteral("fritzfax.ini"));
        env.printers = [] { return QList<PrinterEntry>(); };
        form.setEnvironment(std::move(env));
    }
};

void PREVIEW_switch_design_3_pages(benchmark::State &state)
{
    Preview p;
    // The longest letter that fills three pages in design 0.
    p.form.show();
    int paragraphs = 0;
    for (int n = 10; n < 400 && p.form.pageCount() <= 3; n += 5) {
        p.in = benchdata::sampleLetter(n);
        p.form.rebuild();
        if (p.form.pageCount() == 3)
            paragraphs = n;
    }
    p.in = benchdata::sampleLetter(paragraphs);
    p.form.rebuild();
    if (p.form.pageCount() != 3) {
        state.SkipWithError("no three-page letter");
        return;
    }
    QCoreApplication::processEvents();
    int design = 0;
    for (auto _ : state) {
        design = design == 1 ? 0 : 1; // the two standard designs, each a full rebuild
        p.form.designList()->setCurrentRow(design);
        p.form.pageView()->repaint();
        if (p.form.currentPage() != 0 || p.form.pageCount() < 3)
            state.SkipWithError("the first page is not shown");
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("PREVIEW_switch_design_3_pages", PREVIEW_switch_design_3_pages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    return benchutil::runAndPrint(argc, argv);
}
