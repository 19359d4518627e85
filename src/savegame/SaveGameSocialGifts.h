// The social gifts' state in the save (root "social_gifts"): which gifts are
// unlocked and when the next one is due, on the interval of the daily
// rewards.
#pragma once

namespace qf::serialization {
class Array;
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;

class SaveGameSocialGifts {
public:
    explicit SaveGameSocialGifts(SaveGame& save) : m_Save(save) {}
    SaveGameSocialGifts(const SaveGameSocialGifts&) = delete;
    SaveGameSocialGifts& operator=(const SaveGameSocialGifts&) = delete;

    // Element `index` of "social_gifts"."unlocks", grown with false elements
    // to reach it; false for a negative index.
    bool GetSocialGiftUnlocked(int index);
    void SetSocialGiftUnlocked(int index);
    // The next social gift is due now.
    void ForceSocialGift();
    // The next social gift is due one "daily_reward_timer" (86400 seconds
    // when absent) from now.
    void SetupNextSocialGiftTime();
    // Seconds until the next social gift, 0 once it is due.
    int GetSocialGiftCountdownSeconds();
    // Due (an absent time always is), or the online manager's debug switch
    // is on.
    bool IsSocialGiftAvailable();

private:
    serialization::Object GetSocialGifts();
    // "social_gifts"."unlocks" grown to hold `index`; empty when it cannot.
    serialization::Array GetSocialGiftUnlocks(int index);

    SaveGame& m_Save;
};

} // namespace qf::app
