// The interface benchmark program's parts: each *_bench.cpp of the program
// registers its benchmarks (BENCHMARK) and the ratios it reports; the
// program's main runs them all in a run folder of their own (ZEBTOWN_ROOT).
#pragma once

#include "BenchSupport.h"

#include <vector>

namespace zt::bench {

// Registered at static initialisation, in the order the files come.
std::vector<Ratio>& GetUILayoutRatios();

// A ratio of two benchmarks' best times, printed after the run; the texts
// are literals.
struct RegisterUILayoutRatio {
    RegisterUILayoutRatio(const char* label, const char* numerator, const char* denominator)
    {
        GetUILayoutRatios().push_back({ label, numerator, denominator });
    }
};

} // namespace zt::bench
