// The letter document: building and paginating a one-page and a ten-page
// letter in design 1 (targets: under 30 ms and 150 ms), and writing a
// one-page PDF (target: under 150 ms). Reference for each: LibreOffice
// converting the RTF export of the same letter to PDF
// (soffice --headless --convert-to pdf), when it is installed; ratio target
// at most 0.1.

#include "benchdata.h"
#include "benchutil.h"
#include "letterdocumentbuilder.h"
#include "letterrenderer.h"
#include "letterrtf.h"
#include "pdfwriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

namespace
{

using namespace notella;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The longest such letter that fills exactly `pages` pages of design 1 in
// Tahoma 10 (whatever font stands in for Tahoma here).
LetterLayoutInput letterInput(int pages)
{
    static std::map<int, LetterLayoutInput> found;
    if (const auto it = found.find(pages); it != found.end())
        return it->second;
    LetterDocument doc;
    LetterRenderer renderer;
    int paragraphs = 0;
    for (int n = 1; n < 1000; ++n) {
        buildLetterDocument(doc, 1, benchdata::sampleLetter(n), LayoutFont{});
        renderer.setDocument(doc);
        if (renderer.pageCount() > pages)
            break;
        if (renderer.pageCount() == pages)
            paragraphs = n;
    }
    return found[pages] = benchdata::sampleLetter(paragraphs);
}

void buildAndPaginate(benchmark::State &state, int pages)
{
    const LetterLayoutInput in = letterInput(pages);
    LetterDocument doc;
    LetterRenderer renderer;
    for (auto _ : state) {
        buildLetterDocument(doc, 1, in, LayoutFont{});
        renderer.setDocument(doc);
        if (renderer.pageCount() != pages)
            state.SkipWithError(
                qPrintable(QStringLiteral("%1 pages instead of %2").arg(renderer.pageCount()).arg(pages)));
    }
}

void LETTER_build_paginate_1_page(benchmark::State &state)
{
    buildAndPaginate(state, 1);
}

void LETTER_build_paginate_10_pages(benchmark::State &state)
{
    buildAndPaginate(state, 10);
}

void PDF_write_1_page(benchmark::State &state)
{
    LetterDocument doc;
    buildLetterDocument(doc, 1, letterInput(1), LayoutFont{});
    const QString file = scratch().filePath(QStringLiteral("brief.pdf"));
    for (auto _ : state) {
        TRichViewPDF pdf;
        pdf.RichView = &doc;
        if (!pdf.SaveToPDFFile(file))
            state.SkipWithError(qPrintable(pdf.errorString()));
    }
}

// LibreOffice converting the RTF export of the same letter.
void soffice(benchmark::State &state, int pages)
{
    LetterDocument doc;
    buildLetterDocument(doc, 1, letterInput(pages), LayoutFont{});
    const QString rtf = scratch().filePath(QStringLiteral("brief%1.rtf").arg(pages));
    if (!saveLetterBodyRtf(doc, rtf)) {
        state.SkipWithError("RTF export failed");
        return;
    }
    const QString profile = QUrl::fromLocalFile(scratch().filePath(QStringLiteral("lo-profile"))).toString();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                 QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                 scratch().path(), rtf});
        if (!p.waitForFinished(180000) || p.exitCode() != 0)
            state.SkipWithError("soffice failed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("LETTER_build_paginate_1_page", LETTER_build_paginate_1_page)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::RegisterBenchmark("LETTER_build_paginate_10_pages", LETTER_build_paginate_10_pages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    benchmark::RegisterBenchmark("PDF_write_1_page", PDF_write_1_page)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->UseRealTime();
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        // Two runs each: the very first one also sets up LibreOffice's profile.
        benchmark::RegisterBenchmark("LETTER_build_paginate_1_page/reference",
                                     [](benchmark::State &s) { soffice(s, 1); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
        benchmark::RegisterBenchmark("LETTER_build_paginate_10_pages/reference",
                                     [](benchmark::State &s) { soffice(s, 10); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
        benchmark::RegisterBenchmark("PDF_write_1_page/reference", [](benchmark::State &s) { soffice(s, 1); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2)
            ->UseRealTime();
    }
    return benchutil::runAndPrint(argc, argv);
}
