// The cost of laying out text: TextLayout::Layout of 10,000 glyphs of prose
// into lines 300 points wide, against summing their advances once (the floor
// for any pass over the glyphs); prints that ratio (lower is better).
#include "qf/scene2dnew/Glyph.h"
#include "qf/scene2dnew/TextLayout.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLayoutBenchGlyphCount = 10000;
constexpr float kLayoutBenchLineWidth = 300.0f;

// Words of 2 to 9 letters between single spaces, with a line feed now and
// then, in measured glyphs of a few widths.
class LayoutBenchProse {
public:
    LayoutBenchProse()
    {
        int word = 0;
        int inWord = 0;
        for (int i = 0; i < kLayoutBenchGlyphCount; ++i) {
            wchar_t c = static_cast<wchar_t>(L'a' + (i * 7) % 26);
            if (inWord == 2 + word % 8) {
                c = (word % 40 == 39) ? L'\n' : L' ';
                inWord = 0;
                ++word;
            } else {
                ++inWord;
            }
            const float advance = c == L' ' ? 4.0f : 6.0f + static_cast<float>(c % 5);
            m_Storage.push_back(std::make_unique<qf::Glyph>(qf::BaseRectangle<int>{0, -10, 8, 12}, advance,
                                                            nullptr, c));
            m_Glyphs.push_back(m_Storage.back().get());
        }
    }

    const std::vector<const qf::Glyph*>& Get() const { return m_Glyphs; }

private:
    std::vector<std::unique_ptr<qf::Glyph>> m_Storage;
    std::vector<const qf::Glyph*> m_Glyphs;
};

const LayoutBenchProse& LayoutBenchGlyphs()
{
    static const LayoutBenchProse s_Prose;
    return s_Prose;
}

void BM_TextLayoutLayout(benchmark::State& state)
{
    const std::vector<const qf::Glyph*>& glyphs = LayoutBenchGlyphs().Get();
    qf::TextLayout layout;
    for (auto _ : state) {
        layout.Layout(glyphs, kLayoutBenchLineWidth);
        benchmark::DoNotOptimize(layout.GetLines().data());
    }
    state.counters["lines"] = static_cast<double>(layout.GetLines().size());
    state.SetItemsProcessed(state.iterations() * kLayoutBenchGlyphCount);
}
BENCHMARK(BM_TextLayoutLayout);

void BM_SumAdvancesOnce(benchmark::State& state)
{
    const std::vector<const qf::Glyph*>& glyphs = LayoutBenchGlyphs().Get();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const qf::Glyph* glyph : glyphs)
            sum += glyph->m_Advance;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLayoutBenchGlyphCount);
}
BENCHMARK(BM_SumAdvancesOnce);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"TextLayout::Layout of 10,000 glyphs over summing their advances once", "BM_TextLayoutLayout",
          "BM_SumAdvancesOnce", zt::bench::AtMost(10)},
         // LayoutCache_bench.cpp; the cost per entity is its "per_entity" counter.
         {"GetLayout of 200 entities over building their nodes in code", "BM_GetLayout200Entities",
          "BM_NodeTree200InCode", zt::bench::ReportedOnly("a layout is built as its screen opens, not every frame")}});
}
