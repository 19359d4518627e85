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

class SaveGameSocialGifts : public test::SaveGameTest {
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

TEST_F(SaveGameSocialGifts, UnlocksGrowWithFalseElementsToTheIndexAsked)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    const serialization::Object gifts = game.GetRoot().GetObject("social_gifts");
    ASSERT_TRUE(gifts.IsValid()) << "the template's is an object";
    EXPECT_FALSE(gifts.HasField("unlocks"));

    EXPECT_FALSE(game.GetSocialGiftUnlocked(4));
    const serialization::Array unlocks = game.GetRoot().GetObject("social_gifts").GetArray("unlocks");
    ASSERT_EQ(unlocks.Size(), 5);
    for (int index = 0; index < 5; ++index)
        EXPECT_FALSE(unlocks.Get<bool>(index, true)) << index;

    game.SetSocialGiftUnlocked(7);
    EXPECT_EQ(unlocks.Size(), 8);
    EXPECT_TRUE(game.GetSocialGiftUnlocked(7));
    EXPECT_FALSE(game.GetSocialGiftUnlocked(6));
    game.SetSocialGiftUnlocked(2);
    EXPECT_TRUE(game.GetSocialGiftUnlocked(2));
    EXPECT_EQ(unlocks.Size(), 8) << "a shorter index does not shrink it";

    EXPECT_FALSE(game.GetSocialGiftUnlocked(-1));
    game.SetSocialGiftUnlocked(-1);
    EXPECT_EQ(unlocks.Size(), 8);
}

TEST_F(SaveGameSocialGifts, NextGiftIsDueOneDailyIntervalLaterOrAtOnceWhenForced)
{
    SaveGame game;
    game.GetPlayerData().Unset("daily_reward_timer");
    game.GetRoot().GetOrCreateObject("social_gifts").Unset("social_gift_nexttime");
    EXPECT_TRUE(game.IsSocialGiftAvailable()) << "an absent time is always due";
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 0);

    game.SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 86400);
    EXPECT_FALSE(game.IsSocialGiftAvailable());
    Time::m_Time.SetFixedNowUTC(kSocialGiftsTestNow + 86399);
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 1);
    EXPECT_FALSE(game.IsSocialGiftAvailable());
    Time::m_Time.SetFixedNowUTC(kSocialGiftsTestNow + 86400);
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 0);
    EXPECT_TRUE(game.IsSocialGiftAvailable()) << "due at the time itself";

    game.GetPlayerData().Set<int32_t>("daily_reward_timer", 600);
    game.SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 600);
    game.ForceSocialGift();
    EXPECT_TRUE(game.IsSocialGiftAvailable());
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), 0);
    EXPECT_EQ(game.GetRoot().GetObject("social_gifts").Get<int64_t>("social_gift_nexttime", 0),
              kSocialGiftsTestNow + 86400);
}

TEST_F(SaveGameSocialGifts, FarTimesSaturateInsteadOfWrapping)
{
    SaveGame game;
    game.GetPlayerData().Set<int64_t>("daily_reward_timer", INT64_MAX);
    game.SetupNextSocialGiftTime();
    EXPECT_EQ(game.GetRoot().GetObject("social_gifts").Get<int64_t>("social_gift_nexttime", 0), INT64_MAX);
    EXPECT_EQ(game.GetSocialGiftCountdownSeconds(), INT_MAX);
    EXPECT_FALSE(game.IsSocialGiftAvailable());
}

TEST_F(SaveGameSocialGifts, StateSurvivesSavingAndLoading)
{
    WriteGeneration([](SaveGame& game) {
        game.SetSocialGiftUnlocked(3);
        game.SetupNextSocialGiftTime();
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetSocialGiftUnlocked(3));
    EXPECT_FALSE(loaded->GetSocialGiftUnlocked(2));
    EXPECT_EQ(loaded->GetSocialGiftCountdownSeconds(), 86400);
}

} // namespace
} // namespace qf::app
