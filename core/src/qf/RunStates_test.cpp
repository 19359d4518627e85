/*
 * Drives the run states from both sides: as the host, which asks for names and reads them back,
 * and as the game, which publishes places and idle flags. All of it is static state shared by the
 * whole process, so each test resets it at the start and again at its end. The first two cases
 * step through the order of asking, publishing and reading on one thread; the last runs host and
 * game at the same time.
 */
#include "qf/RunStates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(RunStatesPlaces, OnlyANameAskedForIsPublishedAndOnlyWhileShown)
{
    qf::RunStates::Reset();
    float x = -1.0f;
    float y = -1.0f;
    // Nobody asked: the game's report is dropped and the game sees no names.
    qf::RunStates::SetPlace("OBJECT_FRIDGE_BASIC", true, 0.5f, 0.25f);
    EXPECT_FALSE(qf::RunStates::GetPlace("OBJECT_FRIDGE_BASIC", x, y));
    EXPECT_TRUE(qf::RunStates::GetAskedPlaces().empty());

    // The report made before this call was not kept, so the name starts out unpublished and the
    // game has to report it again.
    qf::RunStates::AskPlace("OBJECT_FRIDGE_BASIC");
    ASSERT_EQ(qf::RunStates::GetAskedPlaces(), std::vector<std::string> {"OBJECT_FRIDGE_BASIC"});
    EXPECT_FALSE(qf::RunStates::GetPlace("OBJECT_FRIDGE_BASIC", x, y)) << "asked, not yet published";
    qf::RunStates::SetPlace("OBJECT_FRIDGE_BASIC", true, 0.5f, 0.25f);
    ASSERT_TRUE(qf::RunStates::GetPlace("OBJECT_FRIDGE_BASIC", x, y));
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    // Off the view again: not a place to tap.
    qf::RunStates::SetPlace("OBJECT_FRIDGE_BASIC", false, 0.0f, 0.0f);
    EXPECT_FALSE(qf::RunStates::GetPlace("OBJECT_FRIDGE_BASIC", x, y));

    qf::RunStates::Reset();
    EXPECT_TRUE(qf::RunStates::GetAskedPlaces().empty());
}

TEST(RunStatesPlaces, AZebIsFreeToActOnlyWhenAskedForAndSaidSoWhereverItStands)
{
    qf::RunStates::Reset();
    // Nobody asked: dropped.
    qf::RunStates::SetIdle("ZEB_A", true);
    EXPECT_FALSE(qf::RunStates::IsIdle("ZEB_A"));
    qf::RunStates::AskPlace("ZEB_A");
    EXPECT_FALSE(qf::RunStates::IsIdle("ZEB_A")) << "asked, not yet published";
    qf::RunStates::SetIdle("ZEB_A", true);
    EXPECT_TRUE(qf::RunStates::IsIdle("ZEB_A"));
    // Its place coming and going leaves what was said of it.
    qf::RunStates::SetPlace("ZEB_A", false, 0.0f, 0.0f);
    // Place and idle flag share one entry but are written separately, so hiding the thing does not
    // clear the flag.
    EXPECT_TRUE(qf::RunStates::IsIdle("ZEB_A"));
    qf::RunStates::SetIdle("ZEB_A", false);
    qf::RunStates::SetPlace("ZEB_A", true, 0.5f, 0.5f);
    EXPECT_FALSE(qf::RunStates::IsIdle("ZEB_A"));
    qf::RunStates::SetIdle("ZEB_A", true);
    qf::RunStates::Reset();
    EXPECT_FALSE(qf::RunStates::IsIdle("ZEB_A"));
}

TEST(RunStatesPlaces, TheHostAsksAndReadsWhileTheGamePublishes)
{
    qf::RunStates::Reset();
    std::atomic<bool> stop {false};
    // The game thread publishes every name asked for, on and off the view.
    std::thread game([&stop] {
        int frame = 0;
        while (!stop.load()) {
            for (const std::string& name : qf::RunStates::GetAskedPlaces()) {
                // Shown on even frames and idle on every third: frame 2 is shown but busy, frame 3
                // idle but hidden, and frame 6 both. The host therefore waits for each in its own
                // loop.
                qf::RunStates::SetPlace(name, frame % 2 == 0, 0.25f, 0.75f);
                qf::RunStates::SetIdle(name, frame % 3 == 0);
            }
            ++frame;
        }
    });
    for (int i = 0; i < 50; ++i) {
        const std::string name = "ZEB_" + std::to_string(i);
        qf::RunStates::AskPlace(name);
        float x = 0.0f;
        float y = 0.0f;
        // Spins until the game thread has picked up the new name and published it on an even
        // frame.
        while (!qf::RunStates::GetPlace(name, x, y)) {
        }
        while (!qf::RunStates::IsIdle(name)) {
        }
        EXPECT_FLOAT_EQ(x, 0.25f);
        EXPECT_FLOAT_EQ(y, 0.75f);
    }
    stop.store(true);
    // The thread holds `stop` by reference and still publishes until it sees the flag, so it is
    // joined before the reset and before `stop` goes out of scope.
    game.join();
    qf::RunStates::Reset();
}

} // namespace
