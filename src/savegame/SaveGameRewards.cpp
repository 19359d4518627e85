// The small progress records of "player_data": the daily reward in the
// mailbox, the competitions, the present for a long absence, the inspire-all
// refill, the dance floor and the player's flags.
#include "savegame/SaveGame.h"

#include "game/Time.h"
#include "qf/serialization/FieldType.h"

#include <cstdint>

namespace qf::app {

namespace {

const char* const kRewardsDailyRewardKey = "current_daily_reward";
const char* const kRewardsNextTimeKey = "daily_reward_nexttime";
const char* const kRewardsTimerKey = "daily_reward_timer";
const char* const kRewardsCompetitionStateKey = "competitionState";
const char* const kRewardsCompetitionIdKey = "competitionID";
const char* const kRewardsCompetitionStartKey = "competitionStartTime";
const char* const kRewardsCompetitionZebKey = "competitionZebID";
const char* const kRewardsCompetitionNotifiedKey = "competitionUserNotified";
const char* const kRewardsPendingCompetitionKey = "pendingNotificationCompetitionID";
const char* const kRewardsPendingPlaceKey = "pendingNotificationCompetitionPlace";
const char* const kRewardsCashOfferKey = "cash_offer_time";
const char* const kRewardsInspireAllTimeKey = "inspire_all_time";
const char* const kRewardsDancefloorKey = "dancefloor_zebs";
const char* const kRewardsDancefloorUpdateKey = "dancefloor_last_update";

constexpr int32_t kRewardsDefaultTimer = 86400;
constexpr int32_t kRewardsCompetitionNone = 0;
constexpr int32_t kRewardsCompetitionScheduled = 1;
constexpr int32_t kRewardsCompetitionRunning = 2;
constexpr int kRewardsVeteranLifestylePoints = 10;

// The present for coming back after a week away: the highest level of each
// band, its Zebcoins and the reason the telemetry names. Above the last band
// the present is lifestyle points.
struct RewardsInactivityBand {
    int m_MaxLevel;
    int m_Zebcoins;
    const wchar_t* m_Reason;
};
constexpr RewardsInactivityBand kRewardsInactivityBands[] = {
    { 5, 1000, L"7day_below5" },    { 10, 5000, L"7day_6to10" },    { 15, 10000, L"7day_11to15" },
    { 20, 15000, L"7day_16to20" },  { 25, 25000, L"7day_21to25" },  { 30, 50000, L"7day_26to30" },
};
const wchar_t* const kRewardsVeteranReason = L"7day_30plus";

int64_t RewardsNow()
{
    return Time::m_Time.NowUTC();
}

} // namespace

// ---- Daily reward -----------------------------------------------------------

int SaveGame::GetCurrentDailyReward() const
{
    return m_PlayerData.Get<int32_t>(kRewardsDailyRewardKey, 0);
}

void SaveGame::SetCurrentDailyReward(int reward)
{
    m_PlayerData.Set<int32_t>(kRewardsDailyRewardKey, reward);
}

int64_t SaveGame::GetNextDailyRewardTime() const
{
    return m_PlayerData.Get<int64_t>(kRewardsNextTimeKey, 0);
}

void SaveGame::SetupNextDailyRewardTime()
{
    const int64_t interval = m_PlayerData.Get<int32_t>(kRewardsTimerKey, kRewardsDefaultTimer);
    m_PlayerData.Set<int64_t>(kRewardsNextTimeKey, RewardsNow() + interval);
}

void SaveGame::ClearNextDailyRewardTime()
{
    m_PlayerData.Set<int64_t>(kRewardsNextTimeKey, 0);
}

void SaveGame::ForceDailyReward()
{
    m_PlayerData.Set<int64_t>(kRewardsNextTimeKey, RewardsNow());
}

int SaveGame::ApplyDailyReward()
{
    const int reward = GetCurrentDailyReward();
    if (reward <= 0)
        return reward;
    AdjustMoneyNoTelemetry(reward);
    LogZebcoinsTelemetry(reward, L"Daily Reward");
    SetCurrentDailyReward(0);
    SetupNextDailyRewardTime();
    return reward;
}

// ---- Competitions -------------------------------------------------------------

int SaveGame::GetCompetitionState() const
{
    return m_PlayerData.Get<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionNone);
}

void SaveGame::GetCompetitionStateDesc(CompetitionStateDesc& desc) const
{
    desc.m_State = GetCompetitionState();
    desc.m_CompetitionId = m_PlayerData.Get<Symbol>(kRewardsCompetitionIdKey, Symbol());
    desc.m_StartTime = m_PlayerData.Get<int64_t>(kRewardsCompetitionStartKey, 0);
    desc.m_ZebId = m_PlayerData.Get<Symbol>(kRewardsCompetitionZebKey, Symbol());
    desc.m_UserNotified = m_PlayerData.Get<bool>(kRewardsCompetitionNotifiedKey, false);
}

void SaveGame::ScheduleCompetition(const Symbol& competition, int64_t startTime)
{
    m_PlayerData.Set<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionScheduled);
    m_PlayerData.Set(kRewardsCompetitionIdKey, competition);
    m_PlayerData.Set<int64_t>(kRewardsCompetitionStartKey, startTime);
    m_PlayerData.Set(kRewardsCompetitionNotifiedKey, false);
}

void SaveGame::StartCompetition(const Symbol& competition, const Symbol& zebId)
{
    m_PlayerData.Set(kRewardsCompetitionIdKey, competition);
    m_PlayerData.Set(kRewardsCompetitionZebKey, zebId);
    m_PlayerData.Set<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionRunning);
}

void SaveGame::SetUserNotifiedAboutCompetition()
{
    m_PlayerData.Set(kRewardsCompetitionNotifiedKey, true);
}

bool SaveGame::GetTimeToNextCompetition(int64_t& seconds) const
{
    if (GetCompetitionState() != kRewardsCompetitionScheduled)
        return false;
    const int64_t start = m_PlayerData.Get<int64_t>(kRewardsCompetitionStartKey, 0);
    const int64_t now = RewardsNow();
    // A start time from a damaged save may lie at either end of the range:
    // the difference is taken unsigned and held to the largest wait.
    const uint64_t wait = start > now ? uint64_t(start) - uint64_t(now) : 0;
    seconds = wait > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(wait);
    return true;
}

bool SaveGame::IsNextCompetitionAvailable() const
{
    if (Time::m_Time.IsWaitingForServer())
        return false;
    int64_t seconds = 0;
    return GetTimeToNextCompetition(seconds) && seconds == 0;
}

Symbol SaveGame::GetCompetitionCompleteNotificationPending(int& place) const
{
    place = m_PlayerData.Get<int32_t>(kRewardsPendingPlaceKey, 0);
    return m_PlayerData.Get<Symbol>(kRewardsPendingCompetitionKey, Symbol());
}

void SaveGame::SetCompetitionCompleteNotificationPending(const Symbol& competition, int place)
{
    m_PlayerData.Set(kRewardsPendingCompetitionKey, competition);
    m_PlayerData.Set<int32_t>(kRewardsPendingPlaceKey, place);
}

// ---- The present for a long absence ---------------------------------------------

void SaveGame::SetInactivityPresentTime(int64_t time)
{
    m_PlayerData.Set<int64_t>(kRewardsCashOfferKey, time);
}

bool SaveGame::IsInactivityPresentTime(bool consume)
{
    const int64_t time = m_PlayerData.Get<int64_t>(kRewardsCashOfferKey, 0);
    if (time == 0 || time >= RewardsNow())
        return false;
    if (consume)
        m_PlayerData.Set<int64_t>(kRewardsCashOfferKey, 0);
    return true;
}

void SaveGame::GiveInactivityPresent()
{
    const int level = GetMetascoreLevel();
    for (const RewardsInactivityBand& band : kRewardsInactivityBands) {
        if (level > band.m_MaxLevel)
            continue;
        // A gain: held to the Zebcoin limits, and no spending to count.
        AdjustMoneyNoTelemetry(band.m_Zebcoins);
        LogZebcoinsTelemetry(band.m_Zebcoins, band.m_Reason);
        return;
    }
    AdjustLifestylePointsNoTelemetry(kRewardsVeteranLifestylePoints);
    LogLifestylePointsTelemetry(kRewardsVeteranLifestylePoints, kRewardsVeteranReason);
}

// ---- Inspire all ------------------------------------------------------------------

void SaveGame::SetInspireAllTime(int64_t time)
{
    m_PlayerData.Set<int64_t>(kRewardsInspireAllTimeKey, time);
}

bool SaveGame::IsInspireAllZebsSet()
{
    const int64_t time = m_PlayerData.Get<int64_t>(kRewardsInspireAllTimeKey, 0);
    if (time != 0 && time < RewardsNow()) {
        m_PlayerData.Set<int64_t>(kRewardsInspireAllTimeKey, 0);
        return true;
    }
    return GetInspireAllZebs();
}

// ---- The dance floor --------------------------------------------------------------

serialization::Array SaveGame::GetDancefloorArrayData()
{
    return m_PlayerData.GetOrCreateArray(kRewardsDancefloorKey,
                                         serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
}

int64_t SaveGame::GetDancefloorLastUpdateTime(int64_t fallback) const
{
    return m_PlayerData.Get<int64_t>(kRewardsDancefloorUpdateKey, fallback);
}

void SaveGame::StoreDancefloorLastUpdateTime(int64_t time)
{
    m_PlayerData.Set<int64_t>(kRewardsDancefloorUpdateKey, time);
}

// ---- Flags ------------------------------------------------------------------------

bool SaveGame::RateThisAppReminder() const
{
    return m_PlayerData.Get<bool>("rate_this_app_reminder", false);
}

void SaveGame::SetRateThisAppReminder(bool on)
{
    m_PlayerData.Set("rate_this_app_reminder", on);
}

bool SaveGame::GetUseNewRewardRates() const
{
    return m_PlayerData.Get<bool>("use_new_reward_rates", false);
}

bool SaveGame::HasVisitedCostumeShop() const
{
    return m_PlayerData.Get<bool>("visited_costume_shop", false);
}

void SaveGame::SetVisitedCostumeShop(bool visited)
{
    m_PlayerData.Set("visited_costume_shop", visited);
}

bool SaveGame::HasVisitedSalon() const
{
    return m_PlayerData.Get<bool>("visited_salon", false);
}

void SaveGame::SetVisitedSalon(bool visited)
{
    m_PlayerData.Set("visited_salon", visited);
}

} // namespace qf::app
