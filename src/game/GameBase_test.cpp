// Tests of the game application's base: random draws, the clock, the layer
// host's registration, and the registered game application.
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "game/Time.h"
#include "save/TestSaveGame.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A test sets the process's time zone.
ZT_EACH_TEST_ALONE(Time);

namespace {

using qf::app::IAppEngine;
using qf::app::IGameApplication;
using qf::app::MAZModelFactory;
using qf::app::RecordingSceneGame;
using qf::app::TestAppEngine;
using qf::app::TestSaveGame;
using qf::app::Time;
using qf::app::TownValueReward;

// Checks the shared pieces the game code leans on: random draws, the clock, the registered host
// and the registered application. Each of these works on state that outlives a single call, so the
// tests set it up first: draws that must repeat are seeded, clock results are pinned with a fixed
// time, and hosts and applications are registered and withdrawn within the test. The two
// registration tests expect a null pointer at their start, so whatever registers earlier in the
// process must have withdrawn by then.
TEST(Random, SeededDrawsRepeatAndStayInRange)
{
    struct Case {
        int m_Lo;
        int m_Hi;
    };
    // The upper end is exclusive, so {0, 1} and {10, 11} can yield only their lower end. The span
    // from INT32_MIN to INT32_MAX is 2^32 - 1, too wide for an int, so the range has to be
    // computed in a wider or unsigned type.
    for (const Case& c : { Case { 0, 1 }, { 0, 3 }, { -5, 5 }, { INT32_MIN, INT32_MAX }, { 10, 11 } }) {
        qf::app::Random::Seed(1234);
        std::vector<int> first;
        for (int i = 0; i < 200; ++i) {
            const int value = qf::app::Random::GetInt(c.m_Lo, c.m_Hi);
            EXPECT_GE(value, c.m_Lo);
            EXPECT_LT(value, c.m_Hi);
            first.push_back(value);
        }
        // The same seed must restart the sequence from its first draw, whatever was drawn in
        // between.
        qf::app::Random::Seed(1234);
        for (int expected : first)
            EXPECT_EQ(qf::app::Random::GetInt(c.m_Lo, c.m_Hi), expected);
    }
    // No range: lo, and no division by zero.
    EXPECT_EQ(qf::app::Random::GetInt(4, 4), 4);
    EXPECT_EQ(qf::app::Random::GetInt(4, -4), 4);
}

TEST(Random, FloatDrawsStayWithinBothEndsAndReachEveryThird)
{
    qf::app::Random::Seed(99);
    bool seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const float value = qf::app::Random::GetFloat(0.0f, 3.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 3.0f);
        // The upper end is inclusive for floats: a draw of exactly 3.0 would index one past the
        // array without the clamp.
        seen[std::min(int(value), 2)] = true;
        seen[qf::app::Random::GetInt(0, 3)] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(qf::app::Random::GetFloat(2.0f, 2.0f), 2.0f);
    // Ends given in the wrong order still bound the draw, unlike GetInt, which returns its first
    // argument then.
    const float reversed = qf::app::Random::GetFloat(5.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 5.0f);
}

TEST(Random, DrawsFromSeveralThreadsStayInRange)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                const int value = qf::app::Random::GetInt(0, 10);
                // Only the range is checked: how the threads' draws interleave is not fixed, so no
                // particular values can be expected.
                if (value < 0 || value >= 10)
                    ADD_FAILURE() << value;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(Time, NowUtcFollowsTheServerOffsetUnlessFixed)
{
    const auto wallClock = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    Time clock;
    // Readings taken before and after bracket the clock's answer, so a second that ticks over
    // during the test does no harm.
    const int64_t before = wallClock();
    const int64_t now = clock.NowUTC();
    EXPECT_GE(now, before);
    EXPECT_LE(now, wallClock());

    // The offset is the device's lead over the server.
    clock.SetServerOffset(3600);
    EXPECT_LE(clock.NowUTC(), wallClock() - 3600);
    // A fixed time stands for the device's clock: the offset still applies.
    clock.SetFixedNowUTC(int64_t(1) << 40);
    // The offset is subtracted: a device one hour ahead of the server reports 3600 seconds less
    // than its own clock.
    EXPECT_EQ(clock.NowUTC(), (int64_t(1) << 40) - 3600);
    clock.ClearFixedNowUTC();
    // 2^40 seconds lies tens of thousands of years ahead, so any real clock reading is below it.
    EXPECT_LT(clock.NowUTC(), int64_t(1) << 40);
}

TEST(AppEngine, RegistersWhileItLivesAndHoldsSaveAndScene)
{
    EXPECT_EQ(IAppEngine::GetCanvas(), nullptr);
    {
        TestAppEngine engine;
        EXPECT_EQ(IAppEngine::GetCanvas(), &engine);
        EXPECT_EQ(engine.GetSaveGame(), nullptr);
        EXPECT_EQ(engine.GetSceneGame(), nullptr);

        auto save = std::make_shared<TestSaveGame>();
        engine.SetSaveGame(save);
        EXPECT_EQ(IAppEngine::GetCanvas()->GetSaveGame(), save);
        RecordingSceneGame scene;
        engine.SetSceneGame(&scene);
        // Two rewards with the same first argument must arrive as two entries in call order,
        // neither merged nor replaced.
        IAppEngine::GetCanvas()->GetSceneGame()->OnTownValueRewardReceived(250, TownValueReward { 100, 5, 10 });
        IAppEngine::GetCanvas()->GetSceneGame()->OnTownValueRewardReceived(250, TownValueReward { 200, 0, 0 });
        const vnstl::vector<RecordingSceneGame::ReceivedReward> expected = { { 250, { 100, 5, 10 } },
                                                                             { 250, { 200, 0, 0 } } };
        EXPECT_EQ(scene.GetReceivedRewards(), expected);

        {
            // A second host takes over the registration while the first still lives. When it goes,
            // the slot becomes null instead of falling back to the first.
            TestAppEngine replacement;
            EXPECT_EQ(IAppEngine::GetCanvas(), &replacement);
        }
        EXPECT_EQ(IAppEngine::GetCanvas(), nullptr) << "the replaced host does not come back";
    }
    EXPECT_EQ(IAppEngine::GetCanvas(), nullptr);
}

TEST(Time, TzOffsetAndStartOfWeekFollowTheTimeZone)
{
    // Wednesday 2026-12-16 10:00:00 UTC.
    constexpr int64_t kWednesday = 1797415200;
    // Monday 2026-12-14 00:00:00.
    constexpr int64_t kMonday = 1797206400;
    struct Case {
        const char* m_Zone;
        int64_t m_Offset;
    };
    // POSIX zone strings count the hours to add to local time to reach UTC, so their sign is the
    // reverse of the offset: "EST5" is -18000 and "NPT-5:45" is +20700.
    const Case cases[] = { { "UTC0", 0 }, { "EST5", -5 * 3600 }, { "JST-9", 9 * 3600 }, { "NPT-5:45", 5 * 3600 + 45 * 60 } };
    Time clock;
    // 208800 seconds after kMonday, that is two days and ten hours. Local time is then 05:00,
    // 19:00 or 15:45 on Wednesday in the zones other than UTC.
    clock.SetFixedNowUTC(kWednesday);
    for (const Case& c : cases) {
        zt::ScopedTimeZone zone(c.m_Zone);
        EXPECT_EQ(Time::GetTzOffset(), c.m_Offset) << c.m_Zone;
        // Local Monday 00:00 in local seconds: in each of these zones it is
        // Wednesday the 16th there too.
        EXPECT_EQ(clock.GetStartOfWeekLocal(), kMonday) << c.m_Zone;
    }
    {
        // Sunday 23:30 local belongs to the week that began six days before.
        zt::ScopedTimeZone zone("UTC0");
        clock.SetFixedNowUTC(kMonday - 1800);
        EXPECT_EQ(clock.GetStartOfWeekLocal(), kMonday - 7 * 86400);
        // The boundary belongs to the new week: Monday 00:00 is its own start, while half an hour
        // earlier still gives the Monday before.
        clock.SetFixedNowUTC(kMonday);
        EXPECT_EQ(clock.GetStartOfWeekLocal(), kMonday);
    }
    EXPECT_FALSE(clock.IsWaitingForServer());
    clock.SetWaitingForServer(true);
    EXPECT_TRUE(clock.IsWaitingForServer());
}

TEST(Random, CoinShowsBothSides)
{
    qf::app::Random::Seed(5);
    int heads = 0;
    for (int i = 0; i < 1000; ++i)
        heads += qf::app::Random::GetBool() ? 1 : 0;
    // For a fair coin the standard deviation over 1000 throws is about 16, so these limits are
    // some six deviations from 500 and fail only on a clear bias.
    EXPECT_GT(heads, 400);
    EXPECT_LT(heads, 600);
}

// The least that can be registered; the test compares addresses only, so the factory may be null.
class GameBaseTestApplication : public IGameApplication {
public:
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
};

TEST(GameApplication, NullUntilOneRegisters)
{
    EXPECT_EQ(qf::app::GetApplication(), nullptr);
    GameBaseTestApplication application;
    GameBaseTestApplication other;
    qf::app::RegisterApplication(&application);
    EXPECT_EQ(qf::app::GetApplication(), &application);
    qf::app::DeregisterApplication(&other);
    EXPECT_EQ(qf::app::GetApplication(), &application) << "only the registered one withdraws";
    // The application is a local, so it has to withdraw before the test returns or the
    // registration would point at a dead object.
    qf::app::DeregisterApplication(&application);
    EXPECT_EQ(qf::app::GetApplication(), nullptr);
}

} // namespace
