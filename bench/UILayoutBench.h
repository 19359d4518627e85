// The interface benchmark program's parts: each *_bench.cpp of the program
// registers its benchmarks (BENCHMARK) and the ratios it reports; the
// program's main runs them all in a run folder of their own (ZEBTOWN_ROOT).
#pragma once

#include <string>
#include <vector>

namespace zt::bench {

struct UILayoutRatio {
    std::string m_Label; // says which way is better
    std::string m_Numerator;
    std::string m_Denominator;
};

// Registered at static initialisation, in the order the files come.
std::vector<UILayoutRatio>& GetUILayoutRatios();

// A ratio of two benchmarks' best times, printed after the run.
struct RegisterUILayoutRatio {
    RegisterUILayoutRatio(const char* label, const char* numerator, const char* denominator)
    {
        GetUILayoutRatios().push_back({ label, numerator, denominator });
    }
};

} // namespace zt::bench
