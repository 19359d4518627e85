// The language setting: an installed sink receives every code, as given,
// from several threads; without a sink nothing is kept.
#include "zorb/SetLanguage.h"

#include "RecordingTelemetry.h"

#include "zorb/core/SdkStartUp.h"

#include "qf/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::zorb::RecordingLanguages;
using qf::zorb::SetLanguage;

TEST(SetLanguage, InstalledSinkReceivesEveryCodeFromSeveralThreads)
{
    RecordingLanguages recorder;
    SetLanguage("fr");
    SetLanguage(nullptr);
    EXPECT_EQ(recorder.Get(), (std::vector<std::string> { "fr", "" }));

    recorder.Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                SetLanguage(t % 2 ? "en" : "de");
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> codes = recorder.Get();
    EXPECT_EQ(codes.size(), 800u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "en"), 400);
    recorder.Clear();
    EXPECT_TRUE(recorder.Get().empty());
}

TEST(SetLanguage, WithoutASinkNothingIsKept)
{
    SetLanguage("de");
    SetLanguage(nullptr);
    RecordingLanguages recorder;
    EXPECT_TRUE(recorder.Get().empty());
    SetLanguage("en");
    EXPECT_EQ(recorder.Get(), (std::vector<std::string> { "en" }));
}

TEST(SetLanguage, SinkComesAndGoesWhileThreadsSetLanguages)
{
    // Each removal waits for the codes in flight, so no recorder is written
    // after it is gone.
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&stop] {
            while (!stop.load())
                SetLanguage("en");
        });
    for (int round = 0; round < 200; ++round) {
        RecordingLanguages recorder;
        while (recorder.Get().empty())
            std::this_thread::yield();
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
}

TEST(SetLanguage, TheCoreTakesTheLatestCodeOnTheMainThread)
{
    qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
    queue.SetMainThread();
    SetLanguage("fr");
    EXPECT_EQ(zorb::GetLanguage(), "fr") << "on the main thread the core has it at once";
    SetLanguage(nullptr);
    EXPECT_EQ(zorb::GetLanguage(), "en");

    // From other threads the codes wait for the main thread's turn; the
    // last one set wins.
    std::thread game([] {
        SetLanguage("de");
        SetLanguage("es");
    });
    game.join();
    EXPECT_EQ(zorb::GetLanguage(), "en");
    queue.Pump();
    EXPECT_EQ(zorb::GetLanguage(), "es");
}

} // namespace
