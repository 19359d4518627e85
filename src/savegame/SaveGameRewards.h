// The small progress records of the save's "player_data": the daily reward,
// competitions, the present for a long absence, the inspire-all refill, the
// dance floor and the player's flags, each a typed field with a default.
#pragma once

#include "savegame/SaveFieldPlace.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::serialization {
class Array;
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;

class SaveGameRewards {
public:
    // The five competition fields, copied.
    struct CompetitionStateDesc {
        int32_t m_State = 0;
        Symbol m_CompetitionId;
        int64_t m_StartTime = 0;
        Symbol m_ZebId;
        bool m_UserNotified = false;
    };

    // Reads and writes `save`'s "player_data"; pays and reports rewards
    // through its currencies.
    explicit SaveGameRewards(SaveGame& save) : m_Save(save) {}
    SaveGameRewards(const SaveGameRewards&) = delete;
    SaveGameRewards& operator=(const SaveGameRewards&) = delete;

    // Zebcoins waiting in the mailbox.
    int GetCurrentDailyReward() const;
    void SetCurrentDailyReward(int reward);
    // 0 when no reward is scheduled.
    int64_t GetNextDailyRewardTime() const;
    // Now plus "daily_reward_timer" (86400 seconds when absent).
    void SetupNextDailyRewardTime();
    void ClearNextDailyRewardTime();
    // Makes the next reward due now.
    void ForceDailyReward();
    // Pays the waiting reward when it is positive, then schedules the next
    // one; answers the reward that was waiting.
    int ApplyDailyReward();

    // 0 no competition, 1 scheduled, 2 running.
    int GetCompetitionState() const;
    void GetCompetitionStateDesc(CompetitionStateDesc& desc) const;
    void ScheduleCompetition(const Symbol& competition, int64_t startTime);
    // The start time and the notified flag stay as they are.
    void StartCompetition(const Symbol& competition, const Symbol& zebId);
    void SetUserNotifiedAboutCompetition();
    // Only while a competition is scheduled: the seconds until it starts,
    // 0 once it may.
    bool GetTimeToNextCompetition(int64_t& seconds) const;
    // False while the clock waits for the server's time.
    bool IsNextCompetitionAvailable() const;
    // The pending result's competition (empty: none) and its place, 0 to 3.
    Symbol GetCompetitionCompleteNotificationPending(int& place) const;
    void SetCompetitionCompleteNotificationPending(const Symbol& competition, int place);

    // "cash_offer_time": when the present for a long absence becomes due.
    void SetInactivityPresentTime(int64_t time);
    // Whether the present is due; `consume` disarms it.
    bool IsInactivityPresentTime(bool consume);
    // Zebcoins by the player's level, or lifestyle points above level 30.
    void GiveInactivityPresent();

    void SetInspireAllTime(int64_t time);
    // A due "inspire_all_time" answers true once and is cleared; otherwise
    // the "inspire_all" flag.
    bool IsInspireAllZebsSet();

    // "dancefloor_zebs", made as an empty array of objects when absent.
    serialization::Array GetDancefloorArrayData();
    int64_t GetDancefloorLastUpdateTime(int64_t fallback) const;
    void StoreDancefloorLastUpdateTime(int64_t time);

    bool RateThisAppReminder() const;
    void SetRateThisAppReminder(bool on);
    // "use_new_reward_rates": daily rewards use the banded rates. Nothing in
    // the game writes it.
    bool GetUseNewRewardRates() const;
    bool HasVisitedCostumeShop() const;
    void SetVisitedCostumeShop(bool visited);
    bool HasVisitedSalon() const;
    void SetVisitedSalon(bool visited);

private:
    // The save's "player_data", taken when the save game was initialised.
    serialization::Object PlayerData() const;

    SaveGame& m_Save;
    // When the present for a long absence becomes due; the goal keeper asks
    // on every game second.
    static constexpr const char kCashOfferKey[] = "cash_offer_time";
    SaveFieldPlace m_CashOfferPlace { kCashOfferKey };
};

} // namespace qf::app
