// Ordered start-up and shutdown: what each step creates and releases, in
// which order, and what the skip flags keep.
#include "qf/System.h"

#include "qf/Platform.h"
#include "qf/SystemShutdownItem.h"
#include "TestProcess.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/AllocationMetrics.h"
#include "qf/debug/DebugGraph.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/StringTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qf::System;
using namespace qf::debug;

std::vector<std::string>& Released()
{
    static std::vector<std::string> s_Released;
    return s_Released;
}

class RecordingItem : public qf::SystemShutdownItem {
public:
    explicit RecordingItem(std::string name) : m_Name(std::move(name)) {}
    void Shutdown() override { Released().push_back(m_Name); }

private:
    std::string m_Name;
};

using Names = std::vector<std::string>;

// Stands in for the menu's layer: only its address is registered.
DebugMenuLayer* FakeMenuLayer()
{
    static char s_Layer;
    return reinterpret_cast<DebugMenuLayer*>(&s_Layer);
}

TEST(System, StaticStartRunsBeforeMain)
{
    EXPECT_NE(StringTable::Get(), nullptr);
    EXPECT_NE(AllocationMetrics::Get(), nullptr);
}

TEST(System, InitCreatesTheLaunchServicesOnce)
{
    System::Init();
    System::Init();
    EXPECT_NE(ActionList::Get(), nullptr);
    ASSERT_EQ(DebugGraph::GetGraphCount(), 3u);
    EXPECT_EQ(DebugGraph::GetLabel(DebugGraph::GetGraph(DebugGraph::kFrameTime)), "Frame time (us)");
}

TEST(System, ShutdownReleasesItemsNewestFirstThenTheDebugTools)
{
    zt::RunInChildProcess([] {
        System::Init();
        DebugMenu::SetDebugMenuLayer(FakeMenuLayer());
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        RecordingItem a("A"), b("B"), c("C");

        System::Shutdown();
        EXPECT_EQ(Released(), (Names{"C", "B", "A"}));
        EXPECT_EQ(qf::Platform::GetPlatform(), nullptr);
        EXPECT_EQ(ActionList::Get(), nullptr);
        EXPECT_EQ(DebugGraph::GetGraphCount(), 0u);
        EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), nullptr);

        Released().clear();
        System::Shutdown();
        EXPECT_TRUE(Released().empty());
    });
}

TEST(System, SkippedShutdownReleasesNothing)
{
    zt::RunInChildProcess([] {
        System::Init();
        DebugMenu::SetDebugMenuLayer(FakeMenuLayer());
        RecordingItem a("A");
        System::SkipShutdown();
        System::Shutdown();
        EXPECT_TRUE(Released().empty());
        EXPECT_TRUE(a.IsLinked());
        EXPECT_NE(ActionList::Get(), nullptr);
        EXPECT_EQ(DebugGraph::GetGraphCount(), 3u);
        EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), FakeMenuLayer());
    });
}

TEST(System, StaticShutdownReleasesTheStaticServicesForGood)
{
    zt::RunInChildProcess([] {
        System::StaticShutdown();
        EXPECT_EQ(StringTable::Get(), nullptr);
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        // The metrics are cleaned up: starting again creates nothing.
        System::StaticInit();
        EXPECT_NE(StringTable::Get(), nullptr);
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
    });
}

TEST(System, SkippedStaticShutdownKeepsTheStaticServices)
{
    zt::RunInChildProcess([] {
        System::SkipStaticShutdown();
        System::StaticShutdown();
        EXPECT_NE(StringTable::Get(), nullptr);
        EXPECT_NE(AllocationMetrics::Get(), nullptr);
    });
}

// Set by the child that checks the process exit.
bool s_CheckStaticShutdownAtExit = false;

// Runs in the loader's finalisation, after the destructors of the static
// objects (the static start's among them) at process exit.
__attribute__((destructor)) void ReportStaticShutdownAtExit()
{
    if (s_CheckStaticShutdownAtExit && AllocationMetrics::IsCleanedUp())
        std::fputs("static shutdown ran\n", stderr);
}

TEST(System, ProcessExitRunsTheStaticShutdown)
{
    // Nothing but exiting: the metrics cleaned up by the time every static
    // object is gone show that the static start's exit handler ran the static
    // shutdown.
    zt::RunInChildProcess(
        [] {
            EXPECT_FALSE(AllocationMetrics::IsCleanedUp());
            s_CheckStaticShutdownAtExit = true;
        },
        "static shutdown ran\n");
}

} // namespace
