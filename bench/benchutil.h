#pragma once
// Runs the Google Benchmark cases registered in one executable and prints one
// line per figure: "name: value unit". A case named "NAME/reference" is the
// reference of case "NAME" in the same run; for such a pair it also prints
// "NAME ratio: x" (time of NAME divided by time of its reference).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchutil
{

class LineReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                std::printf("%s: failed (%s)\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed = true;
                continue;
            }
            // Milliseconds per iteration of wall time.
            double ms = run.GetAdjustedRealTime() * factor(run.time_unit);
            times[run.benchmark_name()] = ms;
        }
    }
    void Finalize() override {}

    std::map<std::string, double> times;
    bool failed = false;

private:
    static double factor(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1.0;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1.0;
    }
};

// Strips Google Benchmark's suffixes ("/iterations:5", "/real_time") from a name.
inline std::string baseName(const std::string &name)
{
    std::string n = name;
    for (const char *suffix : {"/real_time", "/manual_time"}) {
        auto pos = n.find(suffix);
        if (pos != std::string::npos)
            n.erase(pos, std::string(suffix).size());
    }
    auto it = n.find("/iterations:");
    if (it != std::string::npos)
        n.erase(it);
    return n;
}

// Runs every registered case and prints the lines; returns main's exit code.
inline int runAndPrint(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    LineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> byName;
    for (const auto &[name, ms] : reporter.times)
        byName[baseName(name)] = ms;
    for (const auto &[name, ms] : byName) {
        if (name.size() > 10 && name.ends_with("/reference"))
            continue;
        std::printf("%s: %.3f ms\n", name.c_str(), ms);
        auto ref = byName.find(name + "/reference");
        if (ref != byName.end()) {
            std::printf("%s reference: %.3f ms\n", name.c_str(), ref->second);
            std::printf("%s ratio: %.2f\n", name.c_str(), ms / ref->second);
        }
    }
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}

} // namespace benchutil
