// What the benchmark programs share: a reporter that keeps each benchmark's
// best time and prints ratios between them, and a folder of the run for the
// platform's files and the benchmark's own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace zt::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedRealTime();
            const auto found = m_Best.find(name);
            if (found == m_Best.end() || time < found->second)
                m_Best[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "label = T(numerator) / T(denominator)" of the best times, when
    // both benchmarks ran.
    void PrintRatio(const char* label, const char* numerator, const char* denominator) const
    {
        const auto top = m_Best.find(numerator);
        const auto bottom = m_Best.find(denominator);
        if (top != m_Best.end() && bottom != m_Best.end() && bottom->second > 0)
            std::printf("%s = %.2f\n", label, top->second / bottom->second);
    }

    // Prints "label = T(name) unit" of the best time, when the benchmark ran;
    // `unit` names the time unit the benchmark reports in.
    void PrintTime(const char* label, const char* name, const char* unit) const
    {
        const auto found = m_Best.find(name);
        if (found != m_Best.end())
            std::printf("%s = %.1f %s\n", label, found->second, unit);
    }

private:
    std::map<std::string, double> m_Best;
};

// One ratio to print after the run: "label = T(numerator) / T(denominator)".
struct Ratio {
    const char* m_Label;
    const char* m_Numerator;
    const char* m_Denominator;
};

// Ratios that the *_bench.cpp files of a program made of several register at
// static initialisation, in the order the files come; the program's main
// hands them to RunPreparedBenchmarks.
inline std::vector<Ratio>& GetRegisteredRatios()
{
    static std::vector<Ratio> s_Ratios;
    return s_Ratios;
}

struct RegisterRatio {
    RegisterRatio(const char* label, const char* numerator, const char* denominator)
    {
        GetRegisteredRatios().push_back({label, numerator, denominator});
    }
};

// One best time to print after the run: "label = T(name) unit".
struct Time {
    const char* m_Label;
    const char* m_Name;
    const char* m_Unit;
};

// The main of a benchmark program that needs no set-up: runs the benchmarks
// the command line selects and prints the ratios of their best times.
inline int RunBenchmarksAndPrintRatios(int argc, char** argv, const std::vector<Ratio>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio& ratio : ratios)
        reporter.PrintRatio(ratio.m_Label, ratio.m_Numerator, ratio.m_Denominator);
    benchmark::Shutdown();
    return 0;
}

// A new folder below TMPDIR (or /tmp) that also holds the platform's
// folders (ZEBTOWN_ROOT); empty when it cannot be made. The caller removes it.
inline std::string MakeRunFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zebtown-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return std::string();
    }
    setenv("ZEBTOWN_ROOT", folder.c_str(), 1);
    return folder;
}

// The main of a benchmark program that prepares its data in a run folder:
// `prepare` gets the folder (false stops the program with `failure` and
// status 1), the benchmarks the command line selects run and the ratios of
// their best times are printed, then the `times`; `release` runs before the
// folder is removed.
inline int RunPreparedBenchmarks(int argc, char** argv, const std::function<bool(const std::string&)>& prepare,
                                 const char* failure, const std::vector<Ratio>& ratios,
                                 const std::function<void()>& release, const std::vector<Time>& times = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string folder = MakeRunFolder();
    if (folder.empty())
        return 1;
    int status = 0;
    if (!prepare(folder)) {
        std::fprintf(stderr, "%s\n", failure);
        status = 1;
    } else {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const Ratio& ratio : ratios)
            reporter.PrintRatio(ratio.m_Label, ratio.m_Numerator, ratio.m_Denominator);
        for (const Time& time : times)
            reporter.PrintTime(time.m_Label, time.m_Name, time.m_Unit);
    }
    benchmark::Shutdown();
    release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

} // namespace zt::bench
