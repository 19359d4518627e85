// The render framework's hot paths against plain baselines measured in the
// same run: recording 10,000 small commands into a command queue and running
// them, against pushing the same calls into a std::vector of std::function
// and calling them; interning 1,000 vertex declarations (100 distinct),
// against a std::unordered_map keyed by a text of each layout.
#include "qf/prism/RenderCommandQueue.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/VertexDeclaration.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times two render framework mechanisms, each beside a baseline that does equal work with standard
// containers. The command pair records the same 10,000 small payloads and adds them into g_Sink,
// once through RunSmallCommand and once through captured lambdas. The declaration pair runs
// through one request list from DeclarationRequests, so both sides meet the same layouts in the
// same order. The ratios at the end put the baseline's time first, so higher is better for the
// framework.
constexpr int kCommands = 10000;

struct SmallCommand {
    uint32_t m_Name;
    int32_t m_Size;
    uint32_t m_Extra[2];
};

// Both command benchmarks add into this and pass it to DoNotOptimize, so the compiler cannot drop
// the calls.
uint64_t g_Sink = 0;

// Must do the same sum as the lambda in the baseline. Command 1 holds 1, 4 and 1 ^ 7 = 6, and adds
// 11.
void RunSmallCommand(void* payload)
{
    const SmallCommand command = qf::prism::Renderer::ReadPayload<SmallCommand>(payload);
    g_Sink += command.m_Name + uint32_t(command.m_Size) + command.m_Extra[0];
}

void BM_PrismQueueRecordAndRun(benchmark::State& state)
{
    qf::prism::RenderCommandQueue queue(64 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            const SmallCommand command{uint32_t(i), i * 4, {uint32_t(i) ^ 7u, 0}};
            // Reserve hands back raw room for the payload along with the function to run on it.
            // The bytes must be copied in before Execute, and their type must be the one
            // RunSmallCommand reads.
            void* payload = queue.Reserve(sizeof(command), &RunSmallCommand);
            __builtin_memcpy(payload, &command, sizeof(command));
        }
        queue.Execute();
        benchmark::DoNotOptimize(g_Sink);
    }
}
BENCHMARK(BM_PrismQueueRecordAndRun);

void BM_PrismFunctionVectorRecordAndRun(benchmark::State& state)
{
    std::vector<std::function<void()>> calls;
    // Reserved once, and clear keeps the capacity, so growth of the vector stays out of the
    // timing.
    calls.reserve(kCommands);
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            const SmallCommand command{uint32_t(i), i * 4, {uint32_t(i) ^ 7u, 0}};
            calls.push_back([command] { g_Sink += command.m_Name + uint32_t(command.m_Size) + command.m_Extra[0]; });
        }
        for (const std::function<void()>& call : calls)
            call();
        calls.clear();
        benchmark::DoNotOptimize(g_Sink);
    }
}
BENCHMARK(BM_PrismFunctionVectorRecordAndRun);

// 100 distinct layouts of two or three streams, each asked for ten times.
std::vector<std::vector<qf::prism::VertexStream>> DeclarationRequests()
{
    using namespace qf::prism;
    std::vector<std::vector<VertexStream>> layouts;
    // The position index i / 4 runs from 0 to 24 and the texture coordinate index i % 4 from 0 to
    // 3, which gives 100 different pairs. Layout 5 has 1 and 1, and being odd also has the colour
    // stream.
    for (int i = 0; i < 100; ++i) {
        std::vector<VertexStream> streams(2 + i % 2);
        streams[0].m_Usage = VertexStreamUsage::Position;
        streams[0].m_ElementType = VertexStreamElementType::F32;
        streams[0].m_ElementCount = 3;
        streams[1].m_Usage = VertexStreamUsage::TexCoord;
        streams[1].m_Index = i % 4;
        streams[1].m_ElementType = VertexStreamElementType::S16;
        streams[1].m_ElementCount = 2;
        if (streams.size() > 2) {
            streams[2].m_Usage = VertexStreamUsage::Color;
            streams[2].m_ElementType = VertexStreamElementType::U8;
            streams[2].m_ElementCount = 4;
            streams[2].m_ScaleBiasIndex = VertexStreamPackingMode::Normalize;
        }
        // With the texture coordinate set, 100 distinct layouts.
        streams[0].m_Index = i / 4;
        layouts.push_back(streams);
    }
    std::vector<std::vector<VertexStream>> requests;
    // Whole rounds are appended, so equal layouts stand 100 requests apart, and from the second
    // round on each request is for a layout already seen.
    for (int round = 0; round < 10; ++round)
        requests.insert(requests.end(), layouts.begin(), layouts.end());
    return requests;
}

void BM_PrismDeclarationIntern(benchmark::State& state)
{
    const std::vector<std::vector<qf::prism::VertexStream>> requests = DeclarationRequests();
    for (auto _ : state) {
        for (const std::vector<qf::prism::VertexStream>& streams : requests)
            benchmark::DoNotOptimize(qf::prism::VertexDeclaration::Get(streams.data(), int(streams.size()), 7));
    }
}
BENCHMARK(BM_PrismDeclarationIntern);

void BM_PrismDeclarationTextMap(benchmark::State& state)
{
    const std::vector<std::vector<qf::prism::VertexStream>> requests = DeclarationRequests();
    std::unordered_map<std::string, int> layouts;
    for (auto _ : state) {
        for (const std::vector<qf::prism::VertexStream>& streams : requests) {
            // Building the text for each request is part of the baseline's cost. The separators
            // keep neighbouring numbers apart: 1 and 12 give 1:12, while 11 and 2 give 11:2.
            std::string text;
            for (const qf::prism::VertexStream& stream : streams) {
                text += std::to_string(stream.m_Usage) + ":" + std::to_string(stream.m_Index) + ":" +
                        std::to_string(stream.m_ElementType) + ":" + std::to_string(stream.m_ElementCount) + ":" +
                        std::to_string(stream.m_ScaleBiasIndex) + ";";
            }
            // emplace leaves a known key's entry alone and returns it. The map outlives the
            // iterations, so only the first pass inserts, numbering the layouts 0 to 99, and later
            // ones just look up.
            benchmark::DoNotOptimize(layouts.emplace(std::move(text), int(layouts.size())).first->second);
        }
    }
}
BENCHMARK(BM_PrismDeclarationTextMap);

// AtLeast, because the baseline is on top: if the queue takes 100 microseconds, the vector of
// functions must take 150 or more.
const zt::bench::RegisterRatio kPrismQueueRatio("command queue: vector of functions / queue record and run",
                                                "BM_PrismFunctionVectorRecordAndRun", "BM_PrismQueueRecordAndRun",
                                                zt::bench::AtLeast(1.5));
const zt::bench::RegisterRatio kPrismDeclarationRatio("vertex declarations: text-keyed map / interning",
                                                      "BM_PrismDeclarationTextMap", "BM_PrismDeclarationIntern",
                                                      zt::bench::AtLeast(1.5));

} // namespace
