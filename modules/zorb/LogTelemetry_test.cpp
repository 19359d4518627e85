// The telemetry call: an installed sink receives every event, in order per
// thread, from several threads; without a sink nothing is kept.
#include "zorb/LogTelemetry.h"

#include "RecordingTelemetry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using qf::zorb::LogTelemetry;
using qf::zorb::RecordingTelemetry;
using qf::zorb::TelemetryEvent;

constexpr int kThreads = 4;
constexpr int kEach = 500;

void LogFromThreads()
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                LogTelemetry(t, i, L"v", -i, std::wstring(size_t(t), L'x'));
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(LogTelemetry, InstalledSinkReceivesEveryEventFromSeveralThreadsInOrderPerThread)
{
    RecordingTelemetry recorder;
    LogTelemetry(90001, 15, L"Savefile invalid", 0, L"");
    ASSERT_EQ(recorder.Get(), (std::vector<TelemetryEvent> { { 90001, 15, L"Savefile invalid", 0, L"" } }));

    recorder.Clear();
    LogFromThreads();
    const std::vector<TelemetryEvent> events = recorder.Get();
    ASSERT_EQ(events.size(), size_t(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const TelemetryEvent& event : events) {
        const int thread = event.m_EventType;
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        EXPECT_EQ(event.m_KeyType1, next[size_t(thread)]++);
        EXPECT_EQ(event.m_KeyType2, -event.m_KeyType1);
        EXPECT_EQ(event.m_Value2.size(), size_t(thread));
    }
    recorder.Clear();
    EXPECT_TRUE(recorder.Get().empty());
}

TEST(LogTelemetry, WithoutASinkNothingIsKept)
{
    {
        RecordingTelemetry earlier;
    }
    // Logged with no sink: the events go nowhere, so a recorder installed
    // afterwards starts empty.
    LogFromThreads();
    RecordingTelemetry recorder;
    EXPECT_TRUE(recorder.Get().empty());
    LogTelemetry(1, 2, L"a", 3, L"b");
    EXPECT_EQ(recorder.Get(), (std::vector<TelemetryEvent> { { 1, 2, L"a", 3, L"b" } }));
}

TEST(LogTelemetry, SinkComesAndGoesWhileThreadsLog)
{
    // Installing and removing while other threads log: each removal waits
    // for the events in flight, so no recorder is written after it is gone.
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &stop] {
            for (int i = 0; !stop.load(); ++i)
                LogTelemetry(t, i, L"v", 0, L"");
        });
    for (int round = 0; round < 200; ++round) {
        RecordingTelemetry recorder;
        // Wait until this recorder has received something, so the threads
        // really run while it is installed and removed.
        while (recorder.Get().empty())
            std::this_thread::yield();
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
