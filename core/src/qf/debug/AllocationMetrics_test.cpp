// The allocation metrics: their groups, a quiet shutdown and that nothing
// brings them back afterwards.
#include "qf/debug/AllocationMetrics.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::debug::AllocationGroup;
using qf::debug::AllocationMetrics;

TEST(AllocationMetrics, StaticStartCreatesTheFiveGroupsWithZeroCounters)
{
    AllocationMetrics* metrics = AllocationMetrics::Get();
    ASSERT_NE(metrics, nullptr);
    AllocationMetrics::Init();
    EXPECT_EQ(AllocationMetrics::Get(), metrics);

    std::vector<std::string> names;
    for (AllocationGroup* group = metrics->GetFirstGroup(); group; group = group->m_Next) {
        names.push_back(group->m_Name);
        for (int32_t counter : group->m_Counters)
            EXPECT_EQ(counter, 0) << group->m_Name;
        if (group->m_Next) {
            EXPECT_EQ(group->m_Next->m_Prev, group);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"total", "default", "debug", "string", "cstring"}));

    EXPECT_NE(metrics->FindGroup("cstring"), nullptr);
    EXPECT_EQ(metrics->FindGroup("other"), nullptr);
    EXPECT_EQ(metrics->FindGroup(nullptr), nullptr);
}

TEST(AllocationMetrics, ShutdownWritesNothingAndIsFinal)
{
    zt::RunInChildProcess([] {
        AllocationMetrics::Get()->FindGroup("string")->m_Counters[1] = 48;
        zt::StderrCapture report;
        AllocationMetrics::Shutdown();
        // Nothing counts into the groups, so there is no report to write.
        EXPECT_EQ(report.Finish(), "");
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        EXPECT_TRUE(AllocationMetrics::IsCleanedUp());

        AllocationMetrics::Init();
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        AllocationMetrics::Shutdown();
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
    });
}

} // namespace
