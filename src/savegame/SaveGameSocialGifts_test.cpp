// The social gifts' state over new games from the published template: the
// unlocks grown on demand, the next gift's time on the daily-reward interval,
// and times far in the future.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTestSupport.h"
#include "game/Time.h"
#include "qf/serialization/Array.h"

#include <gtest/gtest.h>

#include <climits>

namespace qf::app {
namespace {

constexpr int64_t kSocialGiftsTestNow = 1700000000;

// Holds the shared clock at a known second, so that countdowns come out exact, and releases it
// again for the tests that follow.
class SaveGameSocialGiftsTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        Time::m_Time.SetFixedNowUTC(kSocialGiftsTestNow);
    }
    void TearDown() override
    {
        Time::m_Time.ClearFixedNowUTC();
        test::SaveGameTest::TearDown();
    }
};

// Asking is enough to grow the array: index 4 makes five elements and setting index 7 makes eight.
// Lower and negative indexes leave the size alone.
TEST_F(SaveGameSocialGiftsTest, UnlocksGrowWithFalseElementsToTheIndexAsked)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    const serialization::Object gifts = game.GetRoot().GetObject("social_gifts");
    ASSERT_TRUE(gifts.IsValid()) << "the template's is an object";
    EXPECT_FALSE(gifts.HasField("unlocks"));

    EXPECT_FALSE(game.GetSocialGifts().GetSocialGiftUnlocked(4));
    // This handle is kept and read again after the array has grown, so it must keep following the
    // array in the save.
    const serialization::Array unlocks = game.GetRoot().GetObject("social_gifts").GetArray("unlocks");
    ASSERT_EQ(unlocks.Size(), 5);
    // The default of true makes a missing or unreadable element fail, so the new elements must
    // really hold false.
    for (int index = 0; index < 5; ++index)
        EXPECT_FALSE(unlocks.Get<bool>(index, true)) << index;

    game.GetSocialGifts().SetSocialGiftUnlocked(7);
    EXPECT_EQ(unlocks.Size(), 8);
    EXPECT_TRUE(game.GetSocialGifts().GetSocialGiftUnlocked(7));
    EXPECT_FALSE(game.GetSocialGifts().GetSocialGiftUnlocked(6));
    game.GetSocialGifts().SetSocialGiftUnlocked(2);
    EXPECT_TRUE(game.GetSocialGifts().GetSocialGiftUnlocked(2));
    EXPECT_EQ(unlocks.Size(), 8) << "a shorter index does not shrink it";

    EXPECT_FALSE(game.GetSocialGifts().GetSocialGiftUnlocked(-1));
    game.GetSocialGifts().SetSocialGiftUnlocked(-1);
    EXPECT_EQ(unlocks.Size(), 8);
}

// Walks the clock across the due time: one second before it the countdown is 1 and the gift is
// refused, and at the time itself the countdown is 0 and the gift is available.
TEST_F(SaveGameSocialGiftsTest, NextGiftIsDueOneDailyIntervalLaterOrAtOnceWhenForced)
{
    SaveGame game;
    // Both fields are removed so that the first part rests on the defaults, not on what the
    // template holds.
    game.GetPlayerData().Unset("daily_reward_timer");
    game.GetRoot().GetOrCreateObject("social_gifts").Unset("social_gift_nexttime");
    EXPECT_TRUE(game.GetSocialGifts().IsSocialGiftAvailable()) << "an absent time is always due";
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 0);

    game.GetSocialGifts().SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 86400);
    EXPECT_FALSE(game.GetSocialGifts().IsSocialGiftAvailable());
    Time::m_Time.SetFixedNowUTC(kSocialGiftsTestNow + 86399);
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 1);
    EXPECT_FALSE(game.GetSocialGifts().IsSocialGiftAvailable());
    Time::m_Time.SetFixedNowUTC(kSocialGiftsTestNow + 86400);
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 0);
    EXPECT_TRUE(game.GetSocialGifts().IsSocialGiftAvailable()) << "due at the time itself";

    game.GetPlayerData().Set<int32_t>("daily_reward_timer", 600);
    game.GetSocialGifts().SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 600);
    game.GetSocialGifts().ForceSocialGift();
    EXPECT_TRUE(game.GetSocialGifts().IsSocialGiftAvailable());
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), 0);
    // The forced time is the clock's present value, which was moved 86400 seconds on above; the
    // 600-second wait set just before is overwritten.
    EXPECT_EQ(game.GetRoot().GetObject("social_gifts").Get<int64_t>("social_gift_nexttime", 0),
              kSocialGiftsTestNow + 86400);
}

TEST_F(SaveGameSocialGiftsTest, FarTimesSaturateInsteadOfWrapping)
{
    SaveGame game;
    // Adding the clock to this interval passes the 64-bit range, so the stored time stops at
    // INT64_MAX. The wait until then is too long for an int, and the countdown stops at INT_MAX.
    game.GetPlayerData().Set<int64_t>("daily_reward_timer", INT64_MAX);
    game.GetSocialGifts().SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetRoot().GetObject("social_gifts").Get<int64_t>("social_gift_nexttime", 0), INT64_MAX);
    EXPECT_EQ(game.GetSocialGifts().GetSocialGiftCountdownSeconds(), INT_MAX);
    EXPECT_FALSE(game.GetSocialGifts().IsSocialGiftAvailable());
}

// Writes a game, loads it again and checks that the unlocks and the due time come back.
TEST_F(SaveGameSocialGiftsTest, StateSurvivesSavingAndLoading)
{
    WriteGeneration([](SaveGame& game) {
        game.GetSocialGifts().SetSocialGiftUnlocked(3);
        game.GetSocialGifts().SetupNextSocialGiftTime();
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetSocialGifts().GetSocialGiftUnlocked(3));
    EXPECT_FALSE(loaded->GetSocialGifts().GetSocialGiftUnlocked(2));
    // The clock stands still between writing and loading, so the whole day is still left.
    EXPECT_EQ(loaded->GetSocialGifts().GetSocialGiftCountdownSeconds(), 86400);
}

} // namespace
} // namespace qf::app
