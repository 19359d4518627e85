// The small progress records of "player_data": the daily reward in the
// mailbox, the competitions, the present for a long absence, the inspire-all
// refill, the dance floor and the player's flags.
#include "savegame/SaveGameRewards.h"

#include "savegame/SaveGame.h"

#include "game/Time.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

// These names are stored in saves, so changing one would make an existing save read as its
// default. Where a field is both read and written here, one constant serves both sides.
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
const char* const kRewardsInspireAllTimeKey = "inspire_all_time";
const char* const kRewardsDancefloorKey = "dancefloor_zebs";
const char* const kRewardsDancefloorUpdateKey = "dancefloor_last_update";

constexpr int32_t kRewardsDefaultTimer = 86400;
// The state is stored as these numbers, so they must keep their values for existing saves to mean
// the same.
constexpr int32_t kRewardsCompetitionNone = 0;
constexpr int32_t kRewardsCompetitionScheduled = 1;
constexpr int32_t kRewardsCompetitionRunning = 2;
// The fourth place, the last a competition draws.
constexpr int32_t kRewardsLastPlace = 3;
constexpr int kRewardsVeteranLifestylePoints = 10;

// The present for coming back after a week away: the highest level of each
// band, its Zebcoins and the reason the telemetry names. Above the last band
// the present is lifestyle points.
struct RewardsInactivityBand {
    // The bound is inclusive, and a band's lower end is implied by the row before it: levels 6 to
    // 10 take the second row. The rows must therefore stay in rising order.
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

// Gives a handle, not a copy: a Set on the returned temporary reaches the save, which is how the
// setters below work.
serialization::Object SaveGameRewards::PlayerData() const
{
    return m_Save.GetPlayerDataHandle();
}

// ---- Daily reward -----------------------------------------------------------

int SaveGameRewards::GetCurrentDailyReward() const
{
    return PlayerData().Get<int32_t>(kRewardsDailyRewardKey, 0);
}

void SaveGameRewards::SetCurrentDailyReward(int reward)
{
    PlayerData().Set<int32_t>(kRewardsDailyRewardKey, reward);
}

int64_t SaveGameRewards::GetNextDailyRewardTime() const
{
    return PlayerData().Get<int64_t>(kRewardsNextTimeKey, 0);
}

void SaveGameRewards::SetupNextDailyRewardTime()
{
    // The 32-bit timer is widened before the addition, so the sum is made in 64 bits. With the
    // clock at 1,500,000,000 and no stored timer, the next reward falls due at 1,500,086,400.
    const int64_t interval = PlayerData().Get<int32_t>(kRewardsTimerKey, kRewardsDefaultTimer);
    PlayerData().Set<int64_t>(kRewardsNextTimeKey, RewardsNow() + interval);
}

void SaveGameRewards::ClearNextDailyRewardTime()
{
    PlayerData().Set<int64_t>(kRewardsNextTimeKey, 0);
}

void SaveGameRewards::ForceDailyReward()
{
    // The current time is stored and not 0, because 0 would read as no reward scheduled.
    PlayerData().Set<int64_t>(kRewardsNextTimeKey, RewardsNow());
}

// Does not look at the scheduled time; a caller that wants the reward to wait for it must compare
// GetNextDailyRewardTime first.
int SaveGameRewards::ApplyDailyReward()
{
    const int reward = GetCurrentDailyReward();
    // A zero or negative amount is answered as it stands, without payment, report or a new
    // schedule, and it stays in the mailbox.
    if (reward <= 0)
        return reward;
    // The adjuster that sends no telemetry is used because the payment is reported just below with
    // its reason; a report from both would count it twice.
    m_Save.AdjustMoneyNoTelemetry(reward);
    m_Save.LogZebcoinsTelemetry(reward, L"Daily Reward");
    // Emptying the mailbox makes a second call find 0 and pay nothing, while `reward` keeps the
    // paid amount for the answer.
    SetCurrentDailyReward(0);
    SetupNextDailyRewardTime();
    return reward;
}

// ---- Competitions -------------------------------------------------------------

int SaveGameRewards::GetCompetitionState() const
{
    return PlayerData().Get<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionNone);
}

void SaveGameRewards::GetCompetitionStateDesc(CompetitionStateDesc& desc) const
{
    desc.m_State = GetCompetitionState();
    desc.m_CompetitionId = PlayerData().Get<Symbol>(kRewardsCompetitionIdKey, Symbol());
    desc.m_StartTime = PlayerData().Get<int64_t>(kRewardsCompetitionStartKey, 0);
    desc.m_ZebId = PlayerData().Get<Symbol>(kRewardsCompetitionZebKey, Symbol());
    desc.m_UserNotified = PlayerData().Get<bool>(kRewardsCompetitionNotifiedKey, false);
}

// Replaces whatever competition was stored. The Zeb's field is not touched, so the previous
// competition's Zeb stays readable until StartCompetition writes a new one.
void SaveGameRewards::ScheduleCompetition(const Symbol& competition, int64_t startTime)
{
    PlayerData().Set<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionScheduled);
    PlayerData().Set(kRewardsCompetitionIdKey, competition);
    PlayerData().Set<int64_t>(kRewardsCompetitionStartKey, startTime);
    // Without this reset the notice given for the previous competition would count for the new
    // one.
    PlayerData().Set(kRewardsCompetitionNotifiedKey, false);
}

void SaveGameRewards::StartCompetition(const Symbol& competition, const Symbol& zebId)
{
    PlayerData().Set(kRewardsCompetitionIdKey, competition);
    PlayerData().Set(kRewardsCompetitionZebKey, zebId);
    PlayerData().Set<int32_t>(kRewardsCompetitionStateKey, kRewardsCompetitionRunning);
}

void SaveGameRewards::SetUserNotifiedAboutCompetition()
{
    PlayerData().Set(kRewardsCompetitionNotifiedKey, true);
}

// Leaves `seconds` untouched when it answers false, so the caller must test the result before
// using it.
bool SaveGameRewards::GetTimeToNextCompetition(int64_t& seconds) const
{
    if (GetCompetitionState() != kRewardsCompetitionScheduled)
        return false;
    const int64_t start = PlayerData().Get<int64_t>(kRewardsCompetitionStartKey, 0);
    const int64_t now = RewardsNow();
    // A start time from a damaged save may lie at either end of the range:
    // the difference is taken unsigned and held to the largest wait.
    const uint64_t wait = start > now ? uint64_t(start) - uint64_t(now) : 0;
    // With the clock at -10 and a start of INT64_MAX, the unsigned wait is INT64_MAX + 10, which
    // does not fit the signed result and becomes INT64_MAX.
    seconds = wait > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(wait);
    return true;
}

bool SaveGameRewards::IsNextCompetitionAvailable() const
{
    // This test comes first, so even a start long past answers false until the server's time has
    // arrived.
    if (Time::m_Time.IsWaitingForServer())
        return false;
    int64_t seconds = 0;
    return GetTimeToNextCompetition(seconds) && seconds == 0;
}

// The place is written whether or not a result is pending, and 0 is also a real place, so the
// returned symbol is what tells the two apart. A stored 7 reads as 3 and a stored -1 as 0.
Symbol SaveGameRewards::GetCompetitionCompleteNotificationPending(int& place) const
{
    // A competition has four places; a damaged save's place is held to them.
    place = std::clamp<int32_t>(PlayerData().Get<int32_t>(kRewardsPendingPlaceKey, 0), 0, kRewardsLastPlace);
    return PlayerData().Get<Symbol>(kRewardsPendingCompetitionKey, Symbol());
}

void SaveGameRewards::SetCompetitionCompleteNotificationPending(const Symbol& competition, int place)
{
    PlayerData().Set(kRewardsPendingCompetitionKey, competition);
    PlayerData().Set<int32_t>(kRewardsPendingPlaceKey, place);
}

// ---- The present for a long absence ---------------------------------------------

void SaveGameRewards::SetInactivityPresentTime(int64_t time)
{
    PlayerData().Set<int64_t>(kCashOfferKey, time);
}

bool SaveGameRewards::IsInactivityPresentTime(bool consume)
{
    serialization::Object player = PlayerData();
    const int64_t time = m_CashOfferPlace.Get<int64_t>(player, 0);
    // Zero means not armed and has to be excluded by itself, since it lies before any ordinary
    // current time. The comparison is strict: a present timed for this very second is not due yet.
    if (time == 0 || time >= RewardsNow())
        return false;
    if (consume)
        m_CashOfferPlace.Set<int64_t>(player, 0);
    return true;
}

// Checks no due time and disarms nothing; calling IsInactivityPresentTime with `consume` set is
// what keeps a present from being given again.
void SaveGameRewards::GiveInactivityPresent()
{
    const int level = m_Save.GetMetascoreLevel();
    // The first band whose top reaches the level wins: level 7 passes over the row ending at 5 and
    // gets 5000 from the row ending at 10. Level 31 passes over all the rows and falls out to the
    // lifestyle points.
    for (const RewardsInactivityBand& band : kRewardsInactivityBands) {
        if (level > band.m_MaxLevel)
            continue;
        // A gain: held to the Zebcoin limits, and no spending to count.
        m_Save.AdjustMoneyNoTelemetry(band.m_Zebcoins);
        m_Save.LogZebcoinsTelemetry(band.m_Zebcoins, band.m_Reason);
        return;
    }
    m_Save.AdjustLifestylePointsNoTelemetry(kRewardsVeteranLifestylePoints);
    m_Save.LogLifestylePointsTelemetry(kRewardsVeteranLifestylePoints, kRewardsVeteranReason);
}

// ---- Inspire all ------------------------------------------------------------------

void SaveGameRewards::SetInspireAllTime(int64_t time)
{
    PlayerData().Set<int64_t>(kRewardsInspireAllTimeKey, time);
}

// A time still ahead does not hold the refill back, because the flag is asked then too. A due time
// is used up without touching the flag, so a set flag goes on answering true in later calls.
bool SaveGameRewards::IsInspireAllZebsSet()
{
    const int64_t time = PlayerData().Get<int64_t>(kRewardsInspireAllTimeKey, 0);
    if (time != 0 && time < RewardsNow()) {
        PlayerData().Set<int64_t>(kRewardsInspireAllTimeKey, 0);
        return true;
    }
    return m_Save.GetInspireAllZebs();
}

// ---- The dance floor --------------------------------------------------------------

serialization::Array SaveGameRewards::GetDancefloorArrayData()
{
    // The array is created in the save on the first request, which is why this getter is not
    // const; later calls return the same array.
    return PlayerData().GetOrCreateArray(kRewardsDancefloorKey,
                                         serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
}

// The caller decides what a save without the field means; a stored 0 is returned as 0 and not
// replaced by the fallback.
int64_t SaveGameRewards::GetDancefloorLastUpdateTime(int64_t fallback) const
{
    return PlayerData().Get<int64_t>(kRewardsDancefloorUpdateKey, fallback);
}

void SaveGameRewards::StoreDancefloorLastUpdateTime(int64_t time)
{
    PlayerData().Set<int64_t>(kRewardsDancefloorUpdateKey, time);
}

// ---- Flags ------------------------------------------------------------------------

bool SaveGameRewards::RateThisAppReminder() const
{
    return PlayerData().Get<bool>("rate_this_app_reminder", false);
}

void SaveGameRewards::SetRateThisAppReminder(bool on)
{
    PlayerData().Set("rate_this_app_reminder", on);
}

bool SaveGameRewards::GetUseNewRewardRates() const
{
    return PlayerData().Get<bool>("use_new_reward_rates", false);
}

bool SaveGameRewards::HasVisitedCostumeShop() const
{
    return PlayerData().Get<bool>("visited_costume_shop", false);
}

void SaveGameRewards::SetVisitedCostumeShop(bool visited)
{
    PlayerData().Set("visited_costume_shop", visited);
}

bool SaveGameRewards::HasVisitedSalon() const
{
    return PlayerData().Get<bool>("visited_salon", false);
}

void SaveGameRewards::SetVisitedSalon(bool visited)
{
    PlayerData().Set("visited_salon", visited);
}

} // namespace qf::app
