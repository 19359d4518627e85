// The skinning kernels against the generic skinner on the same 10,000
// vertices with 1, 2 and 4 influences, and the cost of checking the bone
// numbers before a skinned draw.
#include "BenchSupport.h"
#include "qf/renderer/SkinningEngine.h"
#include "qf/renderer/SkinningTestSupport.h"
#include "qf/renderer/SoftwareSkinning.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Sizes the data sets and the output buffers alike; the ratio labels in main spell out 10000 by
// hand and must follow a change here.
constexpr int kSkinBenchVertices = 10000;
constexpr int kSkinBenchBones = 40;

using Process = void (*)(float*, int, int, unsigned);

// Pairs a kernel with the array types it reads. The two flags pick the arrays passed to it, so
// they must agree with the function: a wrong flag would feed it elements of another type.
struct SkinBenchKernel {
    const char* m_Name;
    Process m_Process;
    bool m_ShortPositions;
    bool m_ByteWeights;
};

const SkinBenchKernel kSkinBenchKernels[] = {
    {"ProcessSkinSB", &qf::OptimizedSkinningEngine::ProcessSkinSB, true, true},
    {"ProcessSkinFB", &qf::OptimizedSkinningEngine::ProcessSkinFB, false, true},
    {"ProcessSkinSF", &qf::OptimizedSkinningEngine::ProcessSkinSF, true, false},
    {"ProcessSkin", &qf::OptimizedSkinningEngine::ProcessSkin, false, false},
};

// The three sets are built together on the first call and kept for the whole run, so the pointers
// taken from them stay valid. Counts 1 and 2 pick the first two sets; any other value gets the set
// with 4 influences.
const m3g::test::SkinningData& SkinBenchData(int influences)
{
    static const m3g::test::SkinningData s_Data[3] = {
        m3g::test::MakeSkinningData(kSkinBenchVertices, 1, kSkinBenchBones, 11u),
        m3g::test::MakeSkinningData(kSkinBenchVertices, 2, kSkinBenchBones, 12u),
        m3g::test::MakeSkinningData(kSkinBenchVertices, 4, kSkinBenchBones, 14u),
    };
    return s_Data[influences == 1 ? 0 : influences == 2 ? 1 : 2];
}

const m3g::VertexArray* SkinBenchSource(const m3g::test::SkinningData& data, const SkinBenchKernel& kernel)
{
    return kernel.m_ShortPositions ? data.m_ShortPositions.get() : data.m_FloatPositions.get();
}

const m3g::VertexArray* SkinBenchWeights(const m3g::test::SkinningData& data, const SkinBenchKernel& kernel)
{
    return kernel.m_ByteWeights ? data.m_ByteWeights.get() : data.m_FloatWeights.get();
}

// The kernel receives no vertex data as arguments: palette, scale and bias, and input arrays reach
// it through the engine's static setters, which must therefore come first. The palette and scale
// are set once outside the timing, while SetInput is repeated and timed with each pass.
void BenchKernel(benchmark::State& state, const SkinBenchKernel& kernel, int influences)
{
    const m3g::test::SkinningData& data = SkinBenchData(influences);
    std::vector<float> out(3 * kSkinBenchVertices);
    qf::OptimizedSkinningEngine::SetMatrixPalette(&data.m_Bones);
    qf::OptimizedSkinningEngine::SetInputScaleBias(data.m_ScaleBias);
    for (auto _ : state) {
        qf::OptimizedSkinningEngine::SetInput(SkinBenchSource(data, kernel), data.m_Indices.get(),
                                              SkinBenchWeights(data, kernel));
        kernel.m_Process(out.data(), 0, kSkinBenchVertices, 4);
        benchmark::DoNotOptimize(out.data());
        // Together with the line above this makes the compiler treat the output buffer as read, so
        // the writes to it cannot be dropped as unused.
        benchmark::ClobberMemory();
    }
}

// Runs the generic skinner on the very arrays the given kernel reads, which is why it has a result
// per kernel and not one per influence count.
void BenchGeneric(benchmark::State& state, const SkinBenchKernel& kernel, int influences)
{
    const m3g::test::SkinningData& data = SkinBenchData(influences);
    std::vector<float> out(3 * kSkinBenchVertices);
    // Scale 1 and offsets 0, for float positions, which are used as they are; short positions need
    // the data's own scale and bias to become real coordinates.
    const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const m3g::SkinInfluences skin{data.m_Indices.get(), SkinBenchWeights(data, kernel), &data.m_Bones};
    for (auto _ : state) {
        m3g::SkinPointsGeneric(SkinBenchSource(data, kernel), kernel.m_ShortPositions ? data.m_ScaleBias : identity,
                               false, skin, 0, kSkinBenchVertices, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Times the check alone, with no skinning, over the full vertex range. It uses the set with 4
// influences and byte weights, matching the ProcessSkinSB run it is later divided by.
void BenchBoneCheck(benchmark::State& state)
{
    const m3g::test::SkinningData& data = SkinBenchData(4);
    const m3g::SkinInfluences skin{data.m_Indices.get(), data.m_ByteWeights.get(), &data.m_Bones};
    const m3g::VertexArray* arrays[] = {data.m_ShortPositions.get(), data.m_ByteNormals.get()};
    for (auto _ : state)
        benchmark::DoNotOptimize(m3g::CheckSkinRange(skin, arrays, 2, 0, kSkinBenchVertices));
}

struct SkinBenchNames {
    std::vector<std::string> m_Storage;
    std::vector<zt::bench::Ratio> m_Ratios;
};

} // namespace

int main(int argc, char** argv)
{
    SkinBenchNames names;
    // The references fast, slow and label point into this vector while more names are added, so it
    // must not reallocate. Four kernels, three influence counts and three names each make 36
    // strings, which fit in 64; raise this when adding kernels would pass it.
    names.m_Storage.reserve(64);
    for (const SkinBenchKernel& kernel : kSkinBenchKernels) {
        for (int influences : {1, 2, 4}) {
            const std::string suffix = "_" + std::to_string(influences) + "influences";
            const std::string& fast = names.m_Storage.emplace_back(std::string(kernel.m_Name) + suffix);
            const std::string& slow = names.m_Storage.emplace_back(std::string("Generic_as_") + kernel.m_Name + suffix);
            const std::string& label = names.m_Storage.emplace_back(
                "generic / " + std::string(kernel.m_Name) + ", " + std::to_string(influences) +
                " influence(s), 10000 vertices");
            // The benchmark runs after these loops have ended. The kernel may be captured by
            // reference because it sits in a constant array that lives as long as the program; the
            // influence count is a loop variable and has to be copied.
            benchmark::RegisterBenchmark(fast.c_str(), [&kernel, influences](benchmark::State& state) {
                BenchKernel(state, kernel, influences);
            });
            benchmark::RegisterBenchmark(slow.c_str(), [&kernel, influences](benchmark::State& state) {
                BenchGeneric(state, kernel, influences);
            });
            // The generic time is on top, so the ratio is the kernel's speed-up: 100 microseconds
            // against 40 gives 2.5 and meets the lower limit of 2.
            names.m_Ratios.push_back({label.c_str(), slow.c_str(), fast.c_str(), zt::bench::AtLeast(2)});
        }
    }
    // The ratio below finds its two results by name, so this name and the one built from
    // "ProcessSkinSB" and "_4influences" must stay in step with it. The check may take up to a
    // tenth of the kernel's time.
    benchmark::RegisterBenchmark("BoneNumberCheck_4influences", &BenchBoneCheck);
    // The share the check adds to a skinned draw.
    names.m_Ratios.push_back({"bone-number check / ProcessSkinSB, 4 influences", "BoneNumberCheck_4influences",
                              "ProcessSkinSB_4influences", zt::bench::AtMost(0.1)});
    // Runs last, once the benchmarks are registered, and while names is still in scope to own the
    // strings behind them.
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, names.m_Ratios);
}
