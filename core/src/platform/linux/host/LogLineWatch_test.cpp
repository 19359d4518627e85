// The log watch: lines put together from a channel's pieces, channels kept
// apart, and which line last held each watched text.
#include "platform/linux/host/LogLineWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void Deliver(LogLineWatch& watch, qf::log::LogBuffer& channel, const std::string& text)
{
    watch.OnMessage(&channel, &channel, text.data(), int(text.size()));
}

} // namespace

TEST(LogLineWatch, LinesAreMadeOfEachChannelsPiecesAndMatchedWhenTheyEnd)
{
    LogLineWatch watch({"Time: synchronised", "tap at"});
    ASSERT_EQ(watch.IndexOf("tap at"), 1);
    EXPECT_EQ(watch.IndexOf("other"), -1);

    // One channel's line in pieces, another channel's line in between.
    Deliver(watch, qf::log::info, "Time: synch");
    Deliver(watch, qf::log::error, "tap at nothing\n");
    EXPECT_EQ(watch.GetLineCount(), 1u);
    EXPECT_FALSE(watch.SeenAfter(0, 0));
    EXPECT_TRUE(watch.SeenAfter(1, 0));
    Deliver(watch, qf::log::info, "ronised with the back-end\nsecond line\nthird");
    EXPECT_EQ(watch.GetLineCount(), 3u);
    EXPECT_TRUE(watch.SeenAfter(0, 1));
    // Only lines after the mark count.
    EXPECT_FALSE(watch.SeenAfter(0, 2));
    EXPECT_FALSE(watch.SeenAfter(1, 1));
    EXPECT_FALSE(watch.SeenAfter(7, 0));

    // A line that never ends is taken as ended once it is long.
    const std::string endless(LogLineWatch::kMaxLineBytes * 2, 'x');
    Deliver(watch, qf::log::warn, endless);
    EXPECT_EQ(watch.GetLineCount(), 5u);
    watch.OnMessage(&qf::log::warn, &qf::log::warn, nullptr, 4);
    watch.OnMessage(&qf::log::warn, &qf::log::warn, "\n", 0);
    EXPECT_EQ(watch.GetLineCount(), 5u);
}

// Threads logging at once through the console: each thread's lines reach the
// watch whole, while the watch is asked from another thread.
TEST(LogLineWatch, LinesLoggedByManyThreadsAreEachSeenWhole)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    LogLineWatch watch({"worker 2 line 199 done", "worker 3 line 0 done"});
    watch.WatchConsole();
    const uint64_t before = watch.GetLineCount();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kThreads; ++worker) {
        workers.emplace_back([worker] {
            for (int line = 0; line < kLines; ++line)
                qf::log::info.GetStream() << "worker " << worker << " line " << line << " done\n";
        });
    }
    std::atomic<bool> stop{false};
    std::thread asker([&watch, &stop, before] {
        while (!stop.load())
            (void)(watch.GetLineCount() + watch.SeenAfter(0, before));
    });
    for (std::thread& worker : workers)
        worker.join();
    stop.store(true);
    asker.join();
    EXPECT_EQ(watch.GetLineCount(), before + kThreads * kLines);
    EXPECT_TRUE(watch.SeenAfter(0, before));
    EXPECT_TRUE(watch.SeenAfter(1, before));
}
