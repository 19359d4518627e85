// The allocation metrics: their groups, the shutdown report and that nothing
// brings them back afterwards.
#include "qf/debug/AllocationMetrics.h"

#include "TestProcess.h"
#include "qf/System.h"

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

TEST(AllocationMetrics, ShutdownReportsEveryGroupOnceAndIsFinal)
{
    zt::RunInChildProcess([] {
        AllocationMetrics::SetReportEnabled(true);
        AllocationMetrics::Get()->FindGroup("string")->m_Counters[1] = 48;
        zt::StderrCapture report;
        AllocationMetrics::Shutdown();
        EXPECT_EQ(report.Finish(),
                  "total count=0 bytes=0 maxCount=0 maxBytes=0\n"
                  "default count=0 bytes=0 maxCount=0 maxBytes=0\n"
                  "debug count=0 bytes=0 maxCount=0 maxBytes=0\n"
                  "string count=0 bytes=48 maxCount=0 maxBytes=0\n"
                  "cstring count=0 bytes=0 maxCount=0 maxBytes=0\n");
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        EXPECT_TRUE(AllocationMetrics::IsCleanedUp());

        AllocationMetrics::Init();
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        zt::StderrCapture again;
        AllocationMetrics::Shutdown();
        EXPECT_EQ(again.Finish(), "");
    });
}

TEST(AllocationMetrics, ShutdownIsQuietUnlessAsked)
{
    struct Case {
        const char* name;
        const char* environment; // null: unset
        bool asked;
        bool reported;
    };
    const Case cases[] = {
        {"not asked", nullptr, false, false},
        {"variable empty", "", false, false},
        {"variable 0", "0", false, false},
        {"variable 1", "1", false, true},
        {"asked in code", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::RunInChildProcess([&c] {
            if (c.environment)
                setenv(AllocationMetrics::kReportVariable, c.environment, 1);
            else
                unsetenv(AllocationMetrics::kReportVariable);
            if (c.asked)
                AllocationMetrics::SetReportEnabled(true);
            EXPECT_EQ(AllocationMetrics::IsReportEnabled(), c.reported);
            zt::StderrCapture report;
            AllocationMetrics::Shutdown();
            const std::string text = report.Finish();
            EXPECT_EQ(text.find("total count=") != std::string::npos, c.reported) << text;
            // Quiet or not, the metrics are gone for good.
            EXPECT_EQ(AllocationMetrics::Get(), nullptr);
            EXPECT_TRUE(AllocationMetrics::IsCleanedUp());
        });
    }
}

TEST(AllocationMetrics, AskedReportIsWrittenAtExitWhenTheShutdownIsSkipped)
{
    // The child ends through std::exit without calling Shutdown itself; the
    // static shutdown is skipped, as the game does.
    zt::RunInChildProcess(
        [] {
            unsetenv(AllocationMetrics::kReportVariable);
            qf::System::SkipStaticShutdown();
            AllocationMetrics::SetReportEnabled(true);
        },
        "total count=0 bytes=0 maxCount=0 maxBytes=0");
}

} // namespace
