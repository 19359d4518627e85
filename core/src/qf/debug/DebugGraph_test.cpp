// The performance graphs: their start-up state, windows, histograms, range
// groups and developer-menu entries.
#include "qf/debug/DebugGraph.h"

#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using qf::CString;
using qf::Color;
using qf::debug::ActionList;
using qf::debug::DebugGraph;
using qf::debug::DebugMenu;

// Graphs are static state shared by the whole process, so each test creates the standard three and
// deletes everything afterwards.
class DebugGraphTest : public testing::Test {
protected:
    void SetUp() override { DebugGraph::Init(); }
    void TearDown() override { DebugGraph::Shutdown(); }

    // The window's samples, oldest first.
    static std::vector<float> Samples(void* graph)
    {
        const float* values;
        int size, head, tail;
        DebugGraph::GetValues(graph, values, size, head, tail);
        std::vector<float> samples;
        // This check has to come first: the loop below pushes before it tests, so an empty window
        // would yield the content of slot 0.
        if (tail < 0)
            return samples;
        // Testing for the tail after the push lets a full window visit each slot once, although
        // its tail lies right behind its head: with size 4, head 2 and tail 1 the order is 2, 3,
        // 0, 1.
        for (int i = head;; i = (i + 1) % size) {
            samples.push_back(values[i]);
            if (i == tail)
                break;
        }
        return samples;
    }

    static std::vector<int> Counts(void* graph)
    {
        const float* bounds;
        const int* counts;
        int buckets;
        DebugGraph::GetHistogramValues(graph, bounds, counts, buckets);
        // Copies the counts, so a result keeps its numbers when the graph changes later.
        return std::vector<int>(counts, counts + buckets);
    }
};

TEST_F(DebugGraphTest, InitMakesTheThreeTimeGraphsInOneEmptyRangeAndShowsNone)
{
    struct Case {
        int id;
        const char* label;
        Color colour;
    };
    const Case cases[] = {{1, "Frame time (us)", Color::GREEN},
                          {2, "Update time (us)", Color::BLUE},
                          {3, "Render time (us)", Color::RED}};
    EXPECT_TRUE(DebugGraph::IsEnabled());
    EXPECT_EQ(DebugGraph::GetGraphCount(), 3u);
    for (const Case& c : cases) {
        DebugGraph::Graph* graph = DebugGraph::GetGraph(c.id);
        EXPECT_EQ(DebugGraph::GetLabel(graph), c.label);
        EXPECT_EQ(DebugGraph::GetColor(graph).GetARGB(), c.colour.GetARGB()) << c.label;
        EXPECT_EQ(graph->m_Group, 1);
        EXPECT_EQ(graph->GetWindowSize(), 64);
        EXPECT_TRUE(Samples(graph).empty());
        float minimum, maximum;
        DebugGraph::GetRange(graph, minimum, maximum);
        // An empty range is inside out: the minimum is the largest float and the maximum the
        // smallest positive normal one. A check for maximum above minimum, as the graph layer
        // makes, therefore fails on it.
        EXPECT_EQ(minimum, 3.4028235e38f);
        EXPECT_EQ(maximum, 1.1754944e-38f);
    }
    void* listed[8];
    EXPECT_EQ(DebugGraph::GetTimeSeriesGraphs(8, listed), 0);
    EXPECT_EQ(DebugGraph::GetHistogramGraphs(4, listed), 0);
}

TEST_F(DebugGraphTest, NewIdsTakeANumberedLabelAndThePaletteColour)
{
    EXPECT_EQ(DebugGraph::GetLabel(DebugGraph::GetGraph(7)), "Graph #7");
    EXPECT_EQ(DebugGraph::GetColor(DebugGraph::GetGraph(7)).GetARGB(), Color::GREEN.GetARGB());
    EXPECT_EQ(DebugGraph::GetColor(DebugGraph::GetGraph(8)).GetARGB(), Color::BLUE.GetARGB());
    // As a 32-bit unsigned number -1 is 4294967295, so picking a palette entry from it cannot give
    // a negative index.
    EXPECT_EQ(DebugGraph::GetColor(DebugGraph::GetGraph(-1)).GetARGB(), Color::MAGENTA.GetARGB()) << "the id taken as unsigned";
}

TEST_F(DebugGraphTest, AGroupIsResizedTogetherAndSizesBelowOneAreIgnored)
{
    // Created before the resize, so that its unchanged 64 slots prove the resize stays within the
    // range group.
    DebugGraph::GetGraph(7);
    // Naming graph 2 is enough to resize graphs 1, 2 and 3, which share group 1.
    DebugGraph::SetWindowSize(2, 100);
    for (int id : {1, 2, 3}) {
        const float* values;
        int size, head, tail;
        DebugGraph::GetValues(DebugGraph::GetGraph(id), values, size, head, tail);
        EXPECT_EQ(size, 100);
        // Slot 99 exists only since the resize; added slots read as 0.
        EXPECT_EQ(values[99], 0.0f);
    }
    EXPECT_EQ(DebugGraph::GetGraph(7)->GetWindowSize(), 64);

    // Gives the ignored sizes something to destroy: the sample has to survive them as well as the
    // window size.
    DebugGraph::AddSample(7, 5.0f);
    for (int size : {0, -5}) {
        DebugGraph::SetWindowSize(7, size);
        DebugGraph::SetWindowSize(1, size);
        EXPECT_EQ(DebugGraph::GetGraph(7)->GetWindowSize(), 64);
        EXPECT_EQ(DebugGraph::GetGraph(1)->GetWindowSize(), 100);
        EXPECT_EQ(Samples(DebugGraph::GetGraph(7)), std::vector<float>{5.0f});
    }
}

TEST_F(DebugGraphTest, AFullWindowDropsItsOldestSampleAndAShrinkKeepsTheNewest)
{
    DebugGraph::Graph* graph = DebugGraph::GetGraph(7);
    graph->SetWindowSize(4);
    // One limit makes two buckets, below 3.5 and above it.
    const float limits[1] = {3.5f};
    graph->SetHistogramBuckets(2, limits);
    // 1 to 4 fill the window, then 5 and 6 push out 1 and 2. That leaves 3 in the lower bucket and
    // 4, 5 and 6 in the upper, with a sum of 18.
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        DebugGraph::AddSample(7, v);
    EXPECT_EQ(Samples(graph), (std::vector<float>{3, 4, 5, 6}));
    // Confirms that the window has wrapped, which the shrink below depends on to be a real test of
    // sample order.
    EXPECT_LT(graph->m_Tail, graph->m_Head);
    EXPECT_EQ(graph->m_Sum, 18.0f);
    EXPECT_EQ(Counts(graph), (std::vector<int>{1, 3}));

    // Shrinking the wrapped window counts only what it keeps.
    graph->SetWindowSize(2);
    EXPECT_EQ(Samples(graph), (std::vector<float>{5, 6}));
    // 5 + 6 = 11: the dropped 3 and 4 must leave the sum as well as the counts.
    EXPECT_EQ(graph->m_Sum, 11.0f);
    EXPECT_EQ(Counts(graph), (std::vector<int>{0, 2}));

    // Growing keeps both samples in order and the next one goes after them. The new 1 lies below
    // 3.5, so the counts become 1 and 2 and the sum 12.
    graph->SetWindowSize(5);
    DebugGraph::AddSample(7, 1.0f);
    EXPECT_EQ(Samples(graph), (std::vector<float>{5, 6, 1}));
    EXPECT_EQ(graph->m_Sum, 12.0f);
    EXPECT_EQ(Counts(graph), (std::vector<int>{1, 2}));
}

TEST_F(DebugGraphTest, TheDefaultHistogramSplitsTheRangeInSevenSteps)
{
    DebugGraph::Graph* graph = DebugGraph::GetGraph(7);
    // Without samples there is no range to split, so the histogram gets a single bucket and no
    // limits.
    graph->CreateDefaultHistogramBuckets();
    EXPECT_EQ(Counts(graph), std::vector<int>{0}) << "no samples: one bucket";

    // The range becomes 0 to 70, so seven steps of 10 put the limits at 0, 10 and so on up to 60.
    // The first limit is the minimum itself, which leaves bucket 0 for values below the range.
    for (float v : {0.0f, 70.0f, 65.0f, 10.0f})
        DebugGraph::AddSample(7, v);
    graph->CreateDefaultHistogramBuckets();
    const float* bounds;
    const int* counts;
    int buckets;
    DebugGraph::GetHistogramValues(graph, bounds, counts, buckets);
    ASSERT_EQ(buckets, 8);
    const float expected[7] = {0, 10, 20, 30, 40, 50, 60};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(bounds[i], expected[i], 1e-4f);
    EXPECT_EQ(graph->Bucket(65.0f), 7);
    // A value equal to a limit belongs to the bucket above it: 10 is the second limit and falls in
    // bucket 2, just as 0 falls in bucket 1.
    EXPECT_EQ(graph->Bucket(10.0f), 2);
    EXPECT_EQ(Counts(graph), (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 2}));
}

TEST_F(DebugGraphTest, ClearEmptiesTheWindowRangesAndCountsButKeepsTheLimits)
{
    for (float v : {2.0f, 9.0f})
        DebugGraph::AddSample(1, v);
    DebugGraph::Graph* graph = DebugGraph::GetGraph(1);
    graph->CreateDefaultHistogramBuckets();
    float minimum, maximum;
    // Graph 1 belongs to a group, so this reads the shared range; no other graph of the group has
    // samples, which makes it 2 to 9.
    DebugGraph::GetRange(graph, minimum, maximum);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 9.0f);

    graph->Clear();
    EXPECT_TRUE(Samples(graph).empty());
    EXPECT_EQ(graph->m_Sum, 0.0f);
    // Eight buckets stay, all at zero, along with their seven limits, so new samples can be
    // counted without setting up the histogram again.
    EXPECT_EQ(Counts(graph), std::vector<int>(8, 0));
    EXPECT_EQ(graph->m_Bounds.size(), 7u);
    // Read through the group again: clearing the graph has to reset the shared range too.
    DebugGraph::GetRange(graph, minimum, maximum);
    EXPECT_EQ(minimum, std::numeric_limits<float>::max());
    EXPECT_EQ(maximum, std::numeric_limits<float>::min());
}

TEST_F(DebugGraphTest, ListingsHoldTheSwitchedGraphsUpToTheMaximum)
{
    for (int id : {1, 2, 3, 7})
        DebugGraph::GetGraph(id)->m_ShowTimeSeries = true;
    DebugGraph::GetGraph(2)->m_ShowHistogram = true;
    void* listed[8] = {};
    EXPECT_EQ(DebugGraph::GetTimeSeriesGraphs(8, listed), 4);
    // The result is the number of handles written, not the number of graphs switched on, so a
    // caller can use it directly as its loop bound.
    EXPECT_EQ(DebugGraph::GetTimeSeriesGraphs(2, listed), 2);
    EXPECT_EQ(DebugGraph::GetHistogramGraphs(4, listed), 1);
    // The histogram listing has overwritten the first slot, which held a time series handle
    // before.
    EXPECT_EQ(listed[0], DebugGraph::GetGraph(2));
}

TEST_F(DebugGraphTest, PausedOrSwitchedOffGraphsTakeNoSamples)
{
    DebugGraph::Shutdown();
    DebugGraph::AddSample(1, 4.0f);
    // A sample sent while the module is off does not create its graph either; the count stays at
    // 0.
    EXPECT_EQ(DebugGraph::GetGraphCount(), 0u);
    DebugGraph::Init();
    DebugGraph::AddSample(1, 4.0f);
    // One sample, not two: the one sent before Init was dropped, not kept for later.
    EXPECT_EQ(Samples(DebugGraph::GetGraph(1)).size(), 1u);
}

// Stands outside the fixture because the order matters: the menu is enabled and the action list
// created before Init makes the graphs, so that their entries have somewhere to go.
TEST(DebugGraphMenu, EachGraphHasItsEntriesUnderItsLabelAndARenameMovesThem)
{
    // The menu switch is global, so its old state is put back at the end for the tests that
    // follow.
    const bool wasEnabled = DebugMenu::IsEnabled();
    DebugMenu::SetEnabled(true);
    ActionList::Init();
    DebugGraph::Init();
    // Collects a folder's entry names in listing order, so the comparisons below check the order
    // as well as the names.
    auto names = [](const char* folder) {
        std::vector<CString> found;
        for (const auto& entry : ActionList::GetActionList().GetActions(CString(folder)))
            found.push_back(entry.name);
        return found;
    };
    const std::vector<CString> entries = {"Show Time Series", "Show Histogram", "Window Size",
                                          "Create Default Histogram", "Clear"};
    EXPECT_EQ(names("Core/Graphs/Frame time (us)"), entries);
    // A new graph carries a numbered label at first; this shows that none of its entries are left
    // under that label once Init has named it.
    EXPECT_TRUE(names("Core/Graphs/Graph #1").empty());

    DebugGraph::SetLabel(1, CString("Frames"));
    EXPECT_TRUE(names("Core/Graphs/Frame time (us)").empty());
    EXPECT_EQ(names("Core/Graphs/Frames"), entries);

    // The graphs go before the action list, so the list can still be asked whether their entries
    // are gone.
    DebugGraph::Shutdown();
    EXPECT_TRUE(names("Core/Graphs/Frames").empty()) << "no entry outlives its graph";
    ActionList::Shutdown();
    DebugMenu::SetEnabled(wasEnabled);
}

} // namespace
