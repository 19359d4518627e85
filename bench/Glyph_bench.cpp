// The glyph atlas's cost on the drawing path: GetGlyphs of a 1,000-character
// string whose glyphs are all in the atlas, against one hash look-up per
// character (the floor for any per-character cache); prints that ratio (lower
// is better). Also prints, not judged, the cost per glyph of preparing 200
// characters new to the atlas (rasterising with FreeType and placing them),
// the hitch of a first screen in a new language. Uses DejaVu Sans from the
// system's fonts.
#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IGraphicsContext.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/GlyphBuffer.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kGlyphBenchFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kGlyphBenchTextLength = 1000;
constexpr int kGlyphBenchNewCharacters = 200;

std::shared_ptr<qf::IFont> g_GlyphBenchFont;

std::shared_ptr<qf::IFont> GlyphBenchOpenFont()
{
    std::ifstream file(kGlyphBenchFontPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::shared_ptr<qf::FreeTypeFace> face = qf::FreeTypeFace::OpenBytes(std::move(bytes));
    if (!face)
        return nullptr;
    return std::make_shared<qf::FontUIFont>("DejaVu Sans", 16.0f, std::move(face));
}

// Printable ASCII repeated: the characters of a line of interface text.
qf::String GlyphBenchText()
{
    qf::String text;
    for (int i = 0; i < kGlyphBenchTextLength; ++i)
        text.push_back(static_cast<wchar_t>(L' ' + i % 95));
    return text;
}

void BM_GetGlyphsCached(benchmark::State& state)
{
    qf::GlyphBuffer atlas(&qf::IGraphicsContext::Create);
    const qf::String text = GlyphBenchText();
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(*g_GlyphBenchFont, text, glyphs);
    for (auto _ : state) {
        glyphs.clear();
        atlas.GetGlyphs(*g_GlyphBenchFont, text, glyphs);
        benchmark::DoNotOptimize(glyphs.data());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphBenchTextLength);
}
BENCHMARK(BM_GetGlyphsCached);

void BM_HashLookupPerCharacter(benchmark::State& state)
{
    qf::GlyphBuffer atlas(&qf::IGraphicsContext::Create);
    const qf::String text = GlyphBenchText();
    std::vector<const qf::Glyph*> glyphs;
    atlas.GetGlyphs(*g_GlyphBenchFont, text, glyphs);
    std::unordered_map<wchar_t, const qf::Glyph*> map;
    for (size_t i = 0; i < glyphs.size(); ++i)
        map[text[i]] = glyphs[i];
    for (auto _ : state) {
        glyphs.clear();
        for (wchar_t character : text)
            glyphs.push_back(map.find(character)->second);
        benchmark::DoNotOptimize(glyphs.data());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphBenchTextLength);
}
BENCHMARK(BM_HashLookupPerCharacter);

// Latin-1, Greek and Cyrillic letters that a new language's screen brings.
void BM_PrepareNewCharacters(benchmark::State& state)
{
    qf::String text;
    for (wchar_t c = 0xC0; text.size() < 60; ++c)
        text.push_back(c);
    for (wchar_t c = 0x391; text.size() < 100; ++c) {
        if (c != 0x3A2)
            text.push_back(c);
    }
    for (wchar_t c = 0x410; text.size() < kGlyphBenchNewCharacters; ++c)
        text.push_back(c);
    for (auto _ : state) {
        state.PauseTiming();
        auto atlas = std::make_unique<qf::GlyphBuffer>(&qf::IGraphicsContext::Create);
        atlas->AddTexturePage(100, 256, 256, 1);
        state.ResumeTiming();
        atlas->PrepareCharactersInString(g_GlyphBenchFont, text);
        state.PauseTiming();
        atlas.reset();
        state.ResumeTiming();
    }
    state.counters["per_glyph"] =
        benchmark::Counter(kGlyphBenchNewCharacters, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepareNewCharacters)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    g_GlyphBenchFont = GlyphBenchOpenFont();
    if (!g_GlyphBenchFont) {
        std::fprintf(stderr, "glyph_bench: cannot open %s\n", kGlyphBenchFontPath);
        return 1;
    }
    const int status = zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv, {{"GetGlyphs over one hash look-up a character", "BM_GetGlyphsCached",
                      "BM_HashLookupPerCharacter", zt::bench::AtMost(2)}});
    g_GlyphBenchFont.reset();
    return status;
}
