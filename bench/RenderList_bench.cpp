// How fast the render list sorts: 5,000 draw records of a busy frame (three
// layers, opaque and blended appearances, scattered depths, shared vertex
// buffers) sorted as the renderer sorts them (RenderListSorter: keys made once
// a record, in the comparator's order) and with the list's comparator,
// against a stable sort of the same records by one precomputed 64-bit key
// (layer, REPLACE first, depth of blended records, appearance). Every sort
// restores the unsorted list in each iteration. Prints each sort's time over
// the key's: lower is better, 1 would mean the order costs nothing over a
// key made beforehand.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/RenderNodeCompare.h"
#include "qf/renderer/SortedRenderNode.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kRecordCount = 5000;
constexpr int kAppearanceCount = 120;
constexpr int kVertexBufferCount = 400;

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

struct KeyedRecord {
    uint64_t m_Key;
    m3g::SortedRenderNode m_Node;
};

struct SortWorkload {
    std::vector<Ptr<m3g::Appearance>> m_Appearances;
    std::vector<Ptr<m3g::VertexBuffer>> m_VertexBuffers;
    Ptr<m3g::Mesh> m_Mesh;
    m3g::RenderNodeList m_List;
    std::vector<KeyedRecord> m_Keyed;
};

SortWorkload g_Sort;

// Layer in the top 16 bits, then REPLACE first, then the depth of blended
// records (back to front), then the appearance's place among all appearances.
uint64_t SortKey(const m3g::SortedRenderNode& node, uint32_t appearanceIndex)
{
    const uint64_t layer = static_cast<uint16_t>(node.layer + 0x8000);
    const bool replace = node.blending == m3g::CompositingMode::REPLACE;
    // Depths are at most 0: the larger magnitude (farther) first.
    const uint64_t depth = replace ? 0u : 0x7FFFFFFFu - (std::bit_cast<uint32_t>(node.depth) & 0x7FFFFFFFu);
    return layer << 48 | uint64_t{replace ? 0u : 1u} << 47 | (depth & 0x7FFFFFFFu) << 16 | (appearanceIndex & 0xFFFFu);
}

void MakeSortWorkload()
{
    std::mt19937 random(7);
    const int blendings[] = {m3g::CompositingMode::REPLACE, m3g::CompositingMode::REPLACE,
                             m3g::CompositingMode::ALPHA, m3g::CompositingMode::ALPHA_ADD};
    for (int i = 0; i < kAppearanceCount; ++i) {
        m3g::Appearance* appearance = new m3g::Appearance();
        appearance->SetLayer(static_cast<int>(random() % 3) - 1);
        m3g::CompositingMode* mode = new m3g::CompositingMode();
        mode->SetBlending(blendings[random() % 4]);
        mode->SetDepthWriteEnable(random() % 4 != 0);
        appearance->SetCompositingMode(mode);
        g_Sort.m_Appearances.emplace_back(appearance);
    }
    for (int i = 0; i < kVertexBufferCount; ++i)
        g_Sort.m_VertexBuffers.emplace_back(new m3g::VertexBuffer());
    g_Sort.m_Mesh = new m3g::Mesh();
    static const Vectormath::Aos::Matrix4 kModel = Vectormath::Aos::Matrix4::identity();
    for (int i = 0; i < kRecordCount; ++i) {
        const uint32_t appearanceIndex = random() % kAppearanceCount;
        m3g::Appearance* appearance = g_Sort.m_Appearances[appearanceIndex];
        m3g::SortedRenderNode node;
        node.mesh = g_Sort.m_Mesh;
        node.modelMatrix = &kModel;
        node.layer = appearance->GetLayer();
        node.blending = appearance->GetCompositingMode()->GetBlending();
        node.appearance = appearance;
        node.vertexBuffer = g_Sort.m_VertexBuffers[random() % kVertexBufferCount];
        node.order = i + 1;
        node.depth = -static_cast<float>(random() % 100000) / 100.0f;
        g_Sort.m_List.push_back(node);
        g_Sort.m_Keyed.push_back({SortKey(node, appearanceIndex), node});
    }
}

// Built on first use, once the program runs, not during static initialisation.
void EnsureSortWorkload()
{
    static const bool made = (MakeSortWorkload(), true);
    (void)made;
}

void BM_SortWithComparator(benchmark::State& state)
{
    EnsureSortWorkload();
    m3g::RenderNodeList list;
    for (auto _ : state) {
        list = g_Sort.m_List;
        std::stable_sort(list.begin(), list.end(), [](const m3g::SortedRenderNode& a, const m3g::SortedRenderNode& b) {
            return m3g::RenderNodeCompare(&a, &b) < 0;
        });
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortWithComparator)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SortRenderList(benchmark::State& state)
{
    EnsureSortWorkload();
    m3g::RenderNodeList list;
    m3g::RenderListSorter sorter;
    for (auto _ : state) {
        list = g_Sort.m_List;
        sorter.Sort(list);
        benchmark::DoNotOptimize(list.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortRenderList)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SortByKey(benchmark::State& state)
{
    EnsureSortWorkload();
    std::vector<KeyedRecord> keyed;
    for (auto _ : state) {
        keyed = g_Sort.m_Keyed;
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const KeyedRecord& a, const KeyedRecord& b) { return a.m_Key < b.m_Key; });
        benchmark::DoNotOptimize(keyed.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortByKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

const zt::bench::RegisterRatio kRenderListSortRatio("render list sort, renderer's sort / 64-bit key time",
                                                    "BM_SortRenderList", "BM_SortByKey", zt::bench::AtMost(1.5));
const zt::bench::RegisterRatio kRenderListComparatorRatio(
    "render list sort, comparator / 64-bit key time", "BM_SortWithComparator", "BM_SortByKey",
    zt::bench::ReportedOnly("the comparator defines the order; the renderer sorts by keys made once a record"));
