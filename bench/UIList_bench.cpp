// The list widget: the update and draw of a long list in a scrolling area that shows a few of
// its items, against the same list updating and drawing every item; and a repack of a long
// row against summing its items' widths.
#include "BenchSupport.h"
#include "ListTestSupport.h"

#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Scrollable;
using qf::app::UIList;
using qf::app::UIListItem;

// Times two pairs of benchmarks on lists of 1,000 items. The frame pair runs the same update and
// draw loop on a freshly built screen, with the culling flag as the only difference. The row pair
// fills identical lists and times a repack against a plain loop over the children. Building
// happens before each timed loop, and main names the pairs whose times are divided.
constexpr int kListBenchItems = 1000;
constexpr float kListBenchItemHeight = 50.0f;
constexpr float kListBenchShown = 10.0f;

std::shared_ptr<UIListItem> MakeListBenchItem(int index, float width, float height)
{
    return zt::MakeTestListItem(("ITEM_" + std::to_string(index)).c_str(), width, height);
}

// A vertical list of 1,000 items in an area 10 items high, scrolled to the middle.
struct ListBenchScreen {
    explicit ListBenchScreen(bool culling)
    {
        m_Area = std::make_shared<Scrollable>(nullptr, Scrollable::OptionVertical);
        m_Area->SetBox(0.0f, 0.0f, 200.0f, kListBenchShown * kListBenchItemHeight, false);
        m_List = std::make_shared<UIList>(qf::app::Symbol("LIST"));
        m_Area->AppendChild(m_List);
        m_List->SetPackFunction([](UIList& list, float& w, float& h) { UIList::PackVertically(list, w, h, 0); });
        for (int i = 0; i < kListBenchItems; ++i)
            m_List->AddListItem(MakeListBenchItem(i, 200.0f, kListBenchItemHeight));
        m_List->Repack();
        // Moves the list up by 1000 * 50 * 0.5 = 25,000. Item 500 then starts at the top of the
        // area, and the 500-high area shows items 500 to 509.
        m_List->SetTranslation(0.0f, -kListBenchItems * kListBenchItemHeight * 0.5f);
        m_List->SetCulling(culling);
    }

    std::shared_ptr<Scrollable> m_Area;
    std::shared_ptr<UIList> m_List;
    qf::SpriteGraphics m_Graphics;
};

void RunListFrames(benchmark::State& state, bool culling)
{
    ListBenchScreen screen(culling);
    const qf::Timestep step(16);
    for (auto _ : state) {
        screen.m_List->OnUpdate(step);
        screen.m_List->OnDraw(screen.m_Graphics);
    }
    // One item here is one frame, not one list entry, so the reported rate is frames per second.
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_ListFrameCulled(benchmark::State& state)
{
    RunListFrames(state, true);
}

void BM_ListFrameUnculled(benchmark::State& state)
{
    RunListFrames(state, false);
}

void BM_RowRepack(benchmark::State& state)
{
    UIList list(qf::app::Symbol("ROW"));
    // Widths cycle from 20 to 26: item 6 is 26 wide and item 7 is 20 again. All 1,000 add up to
    // 22,997.
    for (int i = 0; i < kListBenchItems; ++i)
        list.AddListItem(MakeListBenchItem(i, 20.0f + float(i % 7), 40.0f));
    for (auto _ : state) {
        list.Repack();
        // Reading the right edge uses the result of the repack, so the compiler has to keep it.
        benchmark::DoNotOptimize(list.GetRight());
    }
}

void BM_RowWidthSum(benchmark::State& state)
{
    UIList list(qf::app::Symbol("ROW"));
    // The same widths as in BM_RowRepack, so both sides of the ratio cover equal rows.
    for (int i = 0; i < kListBenchItems; ++i)
        list.AddListItem(MakeListBenchItem(i, 20.0f + float(i % 7), 40.0f));
    for (auto _ : state) {
        float width = 0.0f;
        for (const qf::scene2d_new::NodePtr& child : list.GetChildren())
            width += child->GetRight() - child->GetLeft();
        benchmark::DoNotOptimize(width);
    }
}

// Real time makes the library choose iteration counts by wall clock instead of CPU time.
BENCHMARK(BM_ListFrameCulled)->UseRealTime();
BENCHMARK(BM_ListFrameUnculled)->UseRealTime();
BENCHMARK(BM_RowRepack)->UseRealTime();
BENCHMARK(BM_RowWidthSum)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"culled / unculled frame time, 1000 items showing 10", "BM_ListFrameCulled", "BM_ListFrameUnculled",
          zt::bench::AtMost(0.5)},
         {"repack / width sum time, 1000 items in a row", "BM_RowRepack", "BM_RowWidthSum",
          zt::bench::ReportedOnly("a row repacks when its items change, not every frame")}});
}
