// What the benchmark programs share: the goal a ratio or time is held to, a
// reporter that keeps each benchmark's best time and prints ratios between
// them with their goals, and a folder of the run for the platform's files and
// the benchmark's own.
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

// What a figure is held to, stated once where the figure is declared:
// lower is better up to an upper bound, higher is better down to a lower
// bound, or the figure is reported only, with the reason why it has no goal.
struct Goal {
    enum class Kind { AtMost, AtLeast, ReportedOnly };
    Kind m_Kind;
    double m_Bound;
    const char* m_Reason;
};

constexpr Goal AtMost(double bound) { return {Goal::Kind::AtMost, bound, nullptr}; }
constexpr Goal AtLeast(double bound) { return {Goal::Kind::AtLeast, bound, nullptr}; }
constexpr Goal ReportedOnly(const char* reason) { return {Goal::Kind::ReportedOnly, 0.0, reason}; }

// One ratio to print after the run: "label = T(numerator) / T(denominator)"
// of the best times, with its goal.
struct Ratio {
    const char* m_Label;
    const char* m_Numerator;
    const char* m_Denominator;
    Goal m_Goal;
};

// One best time to print after the run: "label = T(name) unit", with its
// goal in the same unit.
struct Time {
    const char* m_Label;
    const char* m_Name;
    const char* m_Unit;
    Goal m_Goal;
};

// Prints one figure line, the form `./zebtown bench` reads
// (tools/bench_table.py):
//   label = 1.23 (goal at most 1.5)
//   label = 1.23 (goal at least 0.8)
//   label = 1.23 (reported only: reason)
//   label = 12.3 ms (goal at most 50 ms)
// and "label = not measured (...)" when a benchmark it needs did not run
// (null `value`). `unit` is empty for a ratio.
inline void PrintFigure(const char* label, const double* value, int decimals, const std::string& unit,
                        const Goal& goal)
{
    const std::string spacedUnit = unit.empty() ? unit : " " + unit;
    if (value)
        std::printf("%s = %.*f%s", label, decimals, *value, spacedUnit.c_str());
    else
        std::printf("%s = not measured", label);
    switch (goal.m_Kind) {
    case Goal::Kind::AtMost:
        std::printf(" (goal at most %g%s)\n", goal.m_Bound, spacedUnit.c_str());
        break;
    case Goal::Kind::AtLeast:
        std::printf(" (goal at least %g%s)\n", goal.m_Bound, spacedUnit.c_str());
        break;
    case Goal::Kind::ReportedOnly:
        std::printf(" (reported only: %s)\n", goal.m_Reason ? goal.m_Reason : "no reason given");
        break;
    }
}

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

    // Prints the ratio of the best times with its goal ("not measured" when
    // either benchmark did not run).
    void PrintRatio(const Ratio& ratio) const
    {
        const auto top = m_Best.find(ratio.m_Numerator);
        const auto bottom = m_Best.find(ratio.m_Denominator);
        const bool measured = top != m_Best.end() && bottom != m_Best.end() && bottom->second > 0;
        const double value = measured ? top->second / bottom->second : 0.0;
        PrintFigure(ratio.m_Label, measured ? &value : nullptr, 2, std::string(), ratio.m_Goal);
    }

    // Prints the best time in the unit the benchmark reports in, with its
    // goal.
    void PrintTime(const Time& time) const
    {
        const auto found = m_Best.find(time.m_Name);
        PrintFigure(time.m_Label, found != m_Best.end() ? &found->second : nullptr, 1, time.m_Unit ? time.m_Unit : "",
                    time.m_Goal);
    }

private:
    std::map<std::string, double> m_Best;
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
    RegisterRatio(const char* label, const char* numerator, const char* denominator, Goal goal)
    {
        GetRegisteredRatios().push_back({label, numerator, denominator, goal});
    }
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
        reporter.PrintRatio(ratio);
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
            reporter.PrintRatio(ratio);
        for (const Time& time : times)
            reporter.PrintTime(time);
    }
    benchmark::Shutdown();
    release();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

} // namespace zt::bench
