// Hot paths of the 3D renderer against plain baselines measured in the same
// run. The shader cache: BindProgram over 64 cached state keys with the key
// changing on every draw, against std::unordered_map<uint32_t, int>::find on
// the same keys, both with the GL table left as its do-nothing stubs. Also
// printed, not judged: the first use of a new key on Mesa (generate, compile,
// link and the first draw, where Mesa finishes compiling), the hitch a player
// sees.
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FixedFunctionShaderSupport.h"
#include "qf/renderer/ShaderStateKey.h"

#include "BenchSupport.h"
#include "RendererBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kShaderBenchKeyCount = 64;
// Draws per iteration: every key in turn, several rounds.
constexpr int kShaderBenchDraws = kShaderBenchKeyCount * 16;

// 64 keys of the shapes draws take: colours, normals, unit 0's mode, fog
// and alpha test in combination.
std::vector<uint32_t> ShaderBenchKeys()
{
    using Key = m3g::ShaderStateKey;
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; keys.size() < kShaderBenchKeyCount; ++i) {
        uint32_t key = Key::UnitModeBits(0, 1 + i % 6) | Key::FogBits((i / 6) % 4);
        if ((i / 24) % 2)
            key |= Key::kVertexColours;
        if ((i / 48) % 2)
            key |= Key::kNormals | Key::kAlphaTest;
        keys.push_back(key);
    }
    return keys;
}

void BM_ShaderCacheBindProgram(benchmark::State& state)
{
    const std::vector<uint32_t> keys = ShaderBenchKeys();
    m3g::FixedFunctionShaderSupport support;
    for (uint32_t key : keys)
        support.LookupBinding(key);
    for (auto _ : state) {
        for (int draw = 0; draw < kShaderBenchDraws; ++draw) {
            const qf::Ref<m3g::ShaderBinding>& binding = support.BindProgram(keys[draw % kShaderBenchKeyCount]);
            benchmark::DoNotOptimize(binding.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kShaderBenchDraws);
}

void BM_ShaderCacheMapFind(benchmark::State& state)
{
    const std::vector<uint32_t> keys = ShaderBenchKeys();
    std::unordered_map<uint32_t, int> map;
    for (size_t i = 0; i < keys.size(); ++i)
        map.emplace(keys[i], static_cast<int>(i));
    for (auto _ : state) {
        for (int draw = 0; draw < kShaderBenchDraws; ++draw) {
            auto found = map.find(keys[draw % kShaderBenchKeyCount]);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * kShaderBenchDraws);
}

BENCHMARK(BM_ShaderCacheBindProgram)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ShaderCacheMapFind)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One triangle with the current program, waited for by reading a pixel
// back: Mesa finishes compiling a program at its first draw.
void ShaderBenchDraw()
{
    static const float kTriangle[] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    qf::gles::EnableVertexAttribArray(0);
    qf::gles::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, kTriangle);
    qf::gles::DrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4];
    qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

double ShaderBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keys never seen before on a headless Mesa context: generating, compiling
// and linking each, then its first draw; against a draw of a cached key.
void PrintShaderFirstUse()
{
    // Mesa keeps compiled programs on disk between runs; a player's first
    // sight of a key has no such copy.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    std::unique_ptr<qf::GLContext> context = qf::GLContext::CreateHeadless(2, true, 64, 64);
    if (!context || !context->MakeCurrent()) {
        std::printf("shader first use on Mesa: no OpenGL ES 2 context\n");
        return;
    }
    qf::gles::Init(2);
    qf::gles::Viewport(0, 0, 64, 64);
    std::vector<double> build;
    std::vector<double> firstDraw;
    std::vector<double> cachedDraw;
    {
        m3g::FixedFunctionShaderSupport support;
        auto since = [](std::chrono::steady_clock::time_point start) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        for (uint32_t key : ShaderBenchKeys()) {
            auto start = std::chrono::steady_clock::now();
            support.BindProgram(key);
            build.push_back(since(start));
            start = std::chrono::steady_clock::now();
            ShaderBenchDraw();
            firstDraw.push_back(since(start));
            start = std::chrono::steady_clock::now();
            ShaderBenchDraw();
            cachedDraw.push_back(since(start));
        }
    }
    std::printf("shader first use on Mesa, medians over %zu new keys (not judged): generate, compile and link "
                "%.2f ms; first draw %.2f ms; a later draw %.2f ms\n",
                build.size(), ShaderBenchMedian(build), ShaderBenchMedian(firstDraw), ShaderBenchMedian(cachedDraw));
}

const zt::bench::RegisterRatio kShaderCacheRatio("shader cache: BindProgram / unordered_map find, key changing every draw",
                                                 "BM_ShaderCacheBindProgram", "BM_ShaderCacheMapFind",
                                                 zt::bench::AtMost(2));
const zt::bench::RegisterRendererNote kShaderFirstUseNote(&PrintShaderFirstUse);

} // namespace
