// The renderer benchmark program's parts: each *_bench.cpp of the program
// registers its benchmarks (BENCHMARK), the ratios it reports and the notes
// it prints after the run; the program's main runs them all.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zt::bench {

struct RendererRatio {
    std::string m_Label; // says which way is better
    std::string m_Numerator;
    std::string m_Denominator;
};

// Registered at static initialisation, in the order the files come.
std::vector<RendererRatio>& GetRendererRatios();
std::vector<std::function<void()>>& GetRendererNotes();

// A ratio of two benchmarks' best times, printed after the run.
struct RegisterRendererRatio {
    RegisterRendererRatio(const char* label, const char* numerator, const char* denominator)
    {
        GetRendererRatios().push_back({label, numerator, denominator});
    }
};

// A note printed after the ratios (figures that are shown, not judged).
struct RegisterRendererNote {
    explicit RegisterRendererNote(std::function<void()> note) { GetRendererNotes().push_back(std::move(note)); }
};

} // namespace zt::bench
