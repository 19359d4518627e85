// The platform object's singleton life and its version comparison.
#include "qf/Platform.h"

#include "TestProcess.h"
#include "qf/IThread.h"
#include "qf/System.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Platform, CompareVersionText)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {L"6.1", L"6.0", 1},
        {L"5.1.1", L"6", -1},
        {L"6.0", L"6.0", 0},
        {L"6.0", L"6.0.0", -1}, // the text that runs out first is lower
        {L"5.0.1", L"5.0", 1},
        {L"4.3.5", L"5.0", -1},
        {L"9.0", L"10.0", -1},   // numbers, not characters
        {L"3.2", L"4.0", -1},
        {L"4.0", L"4.0", 0},
        {L"6.1.0-18-amd64", L"4.0", 1},
        {L"6.01", L"6.1", 0},   // leading zeros do not count
        {L"6.010", L"6.9", 1},
        {L"", L"", 0},
        {L"", L"1", -1},
        {L"1", L"", 1},
        {L"99999999999999999999999", L"99999999999999999998", 1}, // longer than 64 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qf::Platform::CompareVersionText(c.a, c.b), c.expected)
            << qf::String(c.a) << " vs " << qf::String(c.b);
    }
}

TEST(Platform, OneInstanceForEveryThread)
{
    std::vector<qf::Platform*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = qf::Platform::GetPlatform(); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (qf::Platform* platform : seen)
        EXPECT_EQ(platform, seen[0]);
    EXPECT_TRUE(qf::Platform::IsInitialized());

    qf::Platform* platform = qf::Platform::GetPlatform();
    qf::String version = platform->GetDeviceVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(platform->CompareDeviceVersion(version), 0);
}

TEST(Platform, AfterReleaseNothingIsCreatedAndThreadsAreStillNamed)
{
    zt::RunInChildProcess([] {
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(qf::Platform::GetPlatform(), nullptr);
        EXPECT_FALSE(qf::Platform::IsInitialized());

        std::string name;
        std::thread worker([&] {
            qf::IThread::SetName("Late Worker");
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
            name = buffer;
        });
        worker.join();
        EXPECT_EQ(name, "Late Worker");
    });
}

} // namespace
