// The allocation metrics: their groups, the group report in text and CSV,
// the summary report's columns, the comparator's order, snapshot set
// operations, report files, and the shutdown's report that nothing brings
// the metrics back after.
#include "qf/debug/AllocationMetrics.h"
#include "qf/debug/LeakCheck.h"

#include "ConsoleText.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qf::debug::Allocation;
using qf::debug::AllocationGroup;
using qf::debug::AllocationMetrics;
using qf::debug::AllocationVector;

// What one channel delivered.
class ReportText final : public qf::log::ILogListener {
public:
    // Appends piece by piece, so a report delivered in several messages still compares as one
    // string.
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        m_Text.append(text, size_t(length));
    }
    std::string m_Text;
};

// A channel of its own for each report, and the metrics' format put back.
class AllocationMetricsReport : public ::testing::Test {
protected:
    // The channel keeps a pointer to m_Text, which is declared before it and so is built first and
    // destroyed last.
    AllocationMetricsReport() : m_Channel("alloc-test", &m_Text, true, false) {}
    // The metrics are shared by the whole process, so a format or file switch left on would change
    // what later tests see.
    ~AllocationMetricsReport() override
    {
        m_Metrics->SetFormatCSV(false);
        m_Metrics->SetReportToFile(false);
    }

    AllocationMetrics* m_Metrics = AllocationMetrics::GetAllocationMetrics();
    ReportText m_Text;
    qf::log::LogBuffer m_Channel;
};

// Builds the expected aligned report by hand instead of through the metrics' writers, so a mistake
// in their padding shows up as a difference.
std::string GroupsText()
{
    std::string text = "group                     count      bytes   maxCount   maxBytes \n";
    for (const char* name : { "cstring", "string", "default", "debug", "total" }) {
        std::string line = name;
        // The name column is 20 wide and followed by one space: "total" gets 16 spaces to reach 21
        // characters. Each counter is then a 0 right-aligned in 10, plus a space.
        line += std::string(21 - line.size(), ' ');
        for (int i = 0; i < 4; ++i)
            line += "         0 ";
        text += line + "\n";
    }
    return text + "\n";
}

// In CSV a comma follows each cell, the last one included, so every line but the empty one ends
// with a comma.
const char kGroupsCSV[] = "group,count,bytes,maxCount,maxBytes,\n"
                          "cstring,0,0,0,0,\n"
                          "string,0,0,0,0,\n"
                          "default,0,0,0,0,\n"
                          "debug,0,0,0,0,\n"
                          "total,0,0,0,0,\n"
                          "\n";

TEST(AllocationMetrics, StaticStartCreatesTheFiveGroupsListedNewestFirst)
{
    // Get does not create anything, so a non-null answer here shows that the metrics already
    // existed before the test asked for them.
    AllocationMetrics* metrics = AllocationMetrics::Get();
    ASSERT_NE(metrics, nullptr);
    // A second Init must leave the existing object alone; the next line checks that the pointer is
    // unchanged.
    AllocationMetrics::Init();
    EXPECT_EQ(AllocationMetrics::GetAllocationMetrics(), metrics);

    std::vector<std::string> names;
    for (AllocationGroup* group = metrics->GetFirstGroup(); group; group = group->m_Next) {
        names.push_back(group->m_Name);
        for (int32_t counter : group->m_Counters)
            EXPECT_EQ(counter, 0) << group->m_Name;
        // Checks the back links too, since walking m_Next alone would not notice a wrong m_Prev.
        if (group->m_Next) {
            EXPECT_EQ(group->m_Next->m_Prev, group);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{ "cstring", "string", "default", "debug", "total" }));
}

TEST(AllocationMetrics, GroupsAreFoundByTheTextOfTheirName)
{
    AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
    // Put together at run time so that its address differs from the group's own string; a lookup
    // that compared pointers would fail here.
    const std::string copied = std::string("cstr") + "ing";
    AllocationGroup* group = metrics->FindGroup(copied.c_str());
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->m_Name, "cstring");
    EXPECT_EQ(metrics->FindGroup("other"), nullptr);
    EXPECT_EQ(metrics->FindGroup(nullptr), nullptr);
}

TEST_F(AllocationMetricsReport, GroupReportInTextAndCSV)
{
    m_Metrics->ReportGroups(m_Channel);
    EXPECT_EQ(m_Text.m_Text, GroupsText());

    m_Text.m_Text.clear();
    m_Metrics->SetFormatCSV(true);
    m_Metrics->ReportGroups(m_Channel);
    EXPECT_EQ(m_Text.m_Text, kGroupsCSV);
}

TEST_F(AllocationMetricsReport, ADisabledChannelGetsNothing)
{
    // Reports into the same m_Text as the other channel, but with the third argument false, so a
    // writer that skipped the IsEnabled check would leave text behind.
    qf::log::LogBuffer quiet("alloc-quiet", &m_Text, false, false);
    m_Metrics->ReportGroups(quiet);
    m_Metrics->ReportSummary(quiet, 0x14, "report");
    EXPECT_EQ(m_Text.m_Text, "");
}

TEST_F(AllocationMetricsReport, SummaryColumnsFollowTheMask)
{
    struct Case {
        int m_Mask;
        const char* m_Header;
    };
    // Masks are sums of field bits: 0x14 is name 0x10 plus context 0x04. 0x30 and 0x234 contain
    // size 0x20, so they show no bytes column, while 0x14 and 0x002 gain both count and bytes.
    // 0x1FF is the unmerged listing and gains neither.
    const Case cases[] = {
        { 0x14, "context,name,count,bytes," },
        { 0x1FF, "group,context,addr,id,name,size,filename,line," },
        { 0x30, "name,size,count," },
        { 0x234, "context,name,size,count," },
        { 0x002, "group,count,bytes," },
    };
    m_Metrics->SetFormatCSV(true);
    for (const Case& c : cases) {
        m_Text.m_Text.clear();
        m_Metrics->ReportSummary(m_Channel, c.m_Mask, "report");
        // The table holds no records, so a report is its header line followed by the closing empty
        // line.
        EXPECT_EQ(m_Text.m_Text, std::string(c.m_Header) + "\n\n") << std::hex << c.m_Mask;
    }
}

TEST_F(AllocationMetricsReport, RecordsAreWrittenInColumnsWithTheFileNameAlone)
{
    AllocationGroup* group = m_Metrics->FindGroup("debug");
    AllocationVector records;
    records.push_back(Allocation{ nullptr, 24, "Symbol", "core/src/qf/Symbol.cpp", 12, group, "boot", 48, 7 });
    // A null group and a null context must give empty cells, not a crash or a shifted row.
    records.push_back(Allocation{ nullptr, 8, "Plain", "Plain.cpp", 3, nullptr, nullptr, 0, 9 });
    m_Metrics->SetFormatCSV(true);
    // 0xF7 is every field up to line except the address bit 0x08, whose printed form depends on
    // the platform; 0x600 adds count and bytes. Count repeats the id, hence 7 and 9 twice in the
    // rows.
    m_Metrics->Report(m_Channel, records, 0xF7 | 0x600, "report");
    EXPECT_EQ(m_Text.m_Text, "group,context,id,name,size,filename,line,count,bytes,\n"
                             "debug,boot,7,Symbol,24,Symbol.cpp,12,7,48,\n"
                             ",,9,Plain,8,Plain.cpp,3,9,0,\n"
                             "\n");

    m_Text.m_Text.clear();
    m_Metrics->SetFormatCSV(false);
    // 0x30 selects name, padded on the right to 30, and size, padded on the left to 10, each
    // followed by a space.
    m_Metrics->Report(m_Channel, records, 0x30, "report");
    EXPECT_EQ(m_Text.m_Text, "name                                 size \n"
                             "Symbol                                 24 \n"
                             "Plain                                   8 \n"
                             "\n");
}

TEST(AllocationMetrics, TheComparatorOrdersAddressesFarApart)
{
    AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
    // 2^32 apart: a difference cut to 32 bits would call them equal.
    const uintptr_t low = 0x10;
    // Only the upper half differs: 0x100000010 against 0x10. The shift needs a uintptr_t wider
    // than 32 bits.
    const uintptr_t high = low + (uintptr_t(1) << 32);
    Allocation a{ reinterpret_cast<void*>(high), 1, "a", "", 0, nullptr, "", 0, 1 };
    Allocation b{ reinterpret_cast<void*>(low), 1, "b", "", 0, nullptr, "", 0, 2 };
    const auto compare = metrics->CompareFields(0x008);
    EXPECT_TRUE(compare(b, a));
    EXPECT_FALSE(compare(a, b));
    // A record must not sort before itself; std::sort requires this of its comparator.
    EXPECT_FALSE(compare(a, a));

    // Sizes of opposite signs far apart: ascending, never wrapped round.
    Allocation big{ nullptr, INT32_MAX, "big", "", 0, nullptr, "", 0, 3 };
    // Subtracting INT32_MAX from INT32_MIN in 32 bits would wrap to 1 and put the small size last.
    Allocation small{ nullptr, INT32_MIN, "small", "", 0, nullptr, "", 0, 4 };
    const auto bySize = metrics->CompareFields(0x020);
    EXPECT_TRUE(bySize(small, big));
    EXPECT_FALSE(bySize(big, small));
}

TEST(AllocationMetrics, SummarizeMergesRunsIntoCountsAndBytes)
{
    AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
    AllocationVector records;
    records.push_back(Allocation{ nullptr, 10, "mesh", "", 0, nullptr, "world", 0, 1 });
    records.push_back(Allocation{ nullptr, 5, "text", "", 0, nullptr, "ui", 0, 2 });
    records.push_back(Allocation{ nullptr, 30, "mesh", "", 0, nullptr, "world", 0, 3 });
    // 0x14 compares context first and name second, so "ui" comes ahead of "world" and the record
    // added second ends up at index 0.
    metrics->Summarize(records, metrics->CompareFields(0x14));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].context, "ui");
    EXPECT_EQ(records[0].id, 1);
    EXPECT_EQ(records[0].bytes, 5);
    EXPECT_STREQ(records[1].context, "world");
    // The two "mesh" records in "world" merge: their ids 1 and 3 are replaced by the run's length
    // 2, and 10 + 30 bytes give 40.
    EXPECT_EQ(records[1].id, 2);
    EXPECT_EQ(records[1].bytes, 40);
}

TEST(AllocationMetrics, DifferenceAndIntersectionOfSnapshots)
{
    AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
    // Makes records that differ only in id and size, since the set operations look at the id
    // alone.
    auto snapshot = [](std::vector<int> ids) {
        AllocationVector records;
        for (int id : ids)
            records.push_back(Allocation{ nullptr, id, "", "", 0, nullptr, "", 0, id });
        return records;
    };
    auto ids = [](const AllocationVector& records) {
        std::vector<int> result;
        for (const Allocation& record : records)
            result.push_back(record.id);
        return result;
    };
    struct Case {
        std::vector<int> m_A;
        std::vector<int> m_B;
        std::vector<int> m_Difference;
        std::vector<int> m_Intersection;
    };
    // Inputs are partly out of order, as the results must be sorted whatever the snapshots' order.
    // An empty `a` leaves all of `b` as the difference, and an empty `b` leaves nothing for either
    // operation.
    const Case cases[] = {
        { {}, { 3, 1, 2 }, { 1, 2, 3 }, {} },
        { { 1, 2 }, {}, {}, {} },
        { { 4, 2 }, { 5, 1, 2, 4, 9 }, { 1, 5, 9 }, { 2, 4 } },
        { { 1, 2, 3 }, { 3, 2, 1 }, {}, { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        // The order of arguments matters: the difference holds what is new in `b`, so ids present
        // only in `a` do not appear.
        EXPECT_EQ(ids(metrics->GetDifference(snapshot(c.m_A), snapshot(c.m_B))), c.m_Difference);
        EXPECT_EQ(ids(metrics->GetIntersection(snapshot(c.m_A), snapshot(c.m_B))), c.m_Intersection);
    }
}

TEST(AllocationMetrics, AReportFileIsWrittenOnlyWhenAsked)
{
    // In a process of its own: the test owns the mount of "/var".
    zt::RunInChildProcess([] {
        AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
        ReportText text;
        qf::log::LogBuffer channel("alloc-file", &text, true, false);
        const std::string documents = zt::MakeTempDir("allocreports");
        std::filesystem::create_directories(documents + "/reports");
        qf::VFS::GetVFS()->Clear();
        // Report paths begin with "/var/reports/", so this mount sends them to the "reports"
        // folder created above.
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), documents.c_str(), "/var");

        metrics->SetFormatCSV(true);
        metrics->ReportGroups(channel);
        // With the file switch off, the report must reach the listener and leave the folder empty.
        EXPECT_TRUE(std::filesystem::is_empty(documents + "/reports"));
        EXPECT_EQ(text.m_Text, kGroupsCSV);

        text.m_Text.clear();
        metrics->SetReportToFile(true);
        metrics->ReportGroups(channel);
        // While the file is open it replaces the listener, so the channel's own text must stay
        // empty.
        EXPECT_EQ(text.m_Text, "");
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(documents + "/reports"))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        const std::string name = files[0].filename().string();
        // Only the start and the extension are compared, because the part between them is the
        // local time of the report.
        EXPECT_EQ(name.rfind("alloc-groups ", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".csv") << name;
        // Can be read at once: the file is closed before ReportGroups returns.
        EXPECT_EQ(zt::ReadFile(files[0].string()), kGroupsCSV);

        // The channel's own listener has it back.
        metrics->SetReportToFile(false);
        channel.GetStream() << "after\n";
        EXPECT_EQ(text.m_Text, "after\n");
        metrics->SetFormatCSV(false);
    });
}

TEST(AllocationMetrics, ALeakCheckOfAnEmptyTableReportsNothing)
{
    // In place before the leak check runs, so that any line it wrote to the console would be
    // caught.
    zt::ConsoleText console;
    qf::debug::LeakCheck::StartRecording();
    qf::debug::LeakCheck::StopRecording();
    qf::debug::LeakCheck::ReportLeaks();
    EXPECT_EQ(console.m_Text, "");
}

TEST(AllocationMetrics, ShutdownReportsTheGroupsAndIsFinal)
{
    // Shutdown cannot be undone within a process, so running it here would leave the other tests
    // without metrics.
    zt::RunInChildProcess([] {
        zt::StderrCapture report;
        AllocationMetrics::Shutdown();
        // The console listener's output arrives on standard error. The text must match the aligned
        // group report exactly, with no prefix added by the "shutdown" channel.
        EXPECT_EQ(report.Finish(), GroupsText());
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
        // Before Shutdown this call would create the metrics when there are none; now it must
        // return null as well.
        EXPECT_EQ(AllocationMetrics::GetAllocationMetrics(), nullptr);
        EXPECT_TRUE(AllocationMetrics::IsCleanedUp());

        // Init must not bring them back either, though the pointer is null just as it was before
        // the first Init.
        AllocationMetrics::Init();
        EXPECT_EQ(AllocationMetrics::Get(), nullptr);
    });
}

} // namespace
