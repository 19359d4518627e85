// The renderer benchmark program's parts: each *_bench.cpp of the program
// registers its benchmarks (BENCHMARK), the ratios it reports
// (RegisterRatio, BenchSupport.h) and the notes it prints after the run; the
// program's main runs them all.
#pragma once

#include <functional>
#include <vector>

namespace zt::bench {

// Registered at static initialisation, in the order the files come.
std::vector<std::function<void()>>& GetRendererNotes();

// A note printed after the ratios (figures that are shown, not judged).
struct RegisterRendererNote {
    explicit RegisterRendererNote(std::function<void()> note) { GetRendererNotes().push_back(std::move(note)); }
};

} // namespace zt::bench
