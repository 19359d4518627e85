// The telemetry record: every argument kept, in order, from several threads.
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LogTelemetry, RecordsEveryEventFromSeveralThreadsUntilCleared)
{
    qf::zorb::ClearLoggedTelemetry();
    qf::zorb::LogTelemetry(90001, 15, L"Savefile invalid", 0, L"");
    ASSERT_EQ(qf::zorb::GetLoggedTelemetry().size(), 1u);
    EXPECT_EQ(qf::zorb::GetLoggedTelemetry()[0], (qf::zorb::TelemetryEvent { 90001, 15, L"Savefile invalid", 0, L"" }));

    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                qf::zorb::LogTelemetry(t, i, L"v", -i, std::wstring(size_t(t), L'x'));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<qf::zorb::TelemetryEvent> events = qf::zorb::GetLoggedTelemetry();
    ASSERT_EQ(events.size(), size_t(1 + kThreads * kEach));
    // Each thread's events keep their order.
    std::vector<int> next(kThreads, 0);
    for (size_t i = 1; i < events.size(); ++i) {
        const int thread = events[i].m_EventType;
        EXPECT_EQ(events[i].m_KeyType1, next[size_t(thread)]++);
        EXPECT_EQ(events[i].m_Value2.size(), size_t(thread));
    }
    qf::zorb::ClearLoggedTelemetry();
    EXPECT_TRUE(qf::zorb::GetLoggedTelemetry().empty());
}

} // namespace
