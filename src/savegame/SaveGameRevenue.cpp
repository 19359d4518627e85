// The revenue of the town map's buildings: which game data applies to a
// building's entry, the reward due with its once-per-cycle third-currency
// decision, the countdowns, and the walk over the buildings of some states.
#include "savegame/SaveGameRevenue.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"

#include "game/Random.h"
#include "game/Time.h"
#include "store/CurrencyValue.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qf::app {

namespace {

// Kept on the building's entry itself, while the spawn decision below lives in the entry's
// "extra".
constexpr const char kRevenueCountdownName[] = "reward_countdown_millis";
// Negative or missing means undecided for this cycle, 0 means decided against, and 1 or more means
// the third currency is due.
constexpr const char kRevenueSpawnedName[] = "reward_currency3_spawned";

// The entry's "extra", made when the entry has none.
serialization::Object RevenueEntryExtra(serialization::Object& entry)
{
    return entry.GetOrCreateObject("extra");
}

// Milliseconds of an interval in seconds, held to the int range.
int RevenueIntervalMillis(int32_t seconds)
{
    // The product is formed in 64 bits first: 3,000,000 seconds would be 3,000,000,000 ms, which
    // is held at 2,147,483,647.
    return SaturateToInt32(int64_t(seconds) * 1000);
}

} // namespace

// Finds the lot and, for a house, the house cost too. Either may stay null, and true means at
// least one was found, so callers must test the pointer they use. It also writes to the entry when
// the lot type is not yet stored.
bool SaveGameRevenue::GetApplicableBuildingData(serialization::Object entry, const Symbol& buildingId,
                                                const BuildableLot*& lot, const HouseCost*& houseCost)
{
    lot = nullptr;
    houseCost = nullptr;
    if (!entry.IsValid())
        return false;
    int32_t lotType = entry.Get<int32_t>("lot_type", kLotTypeNone);
    // The type is worked out from the id once and stored in the entry. This happens before the
    // check for lot data, so it is kept even when none is loaded.
    if (lotType == kLotTypeNone) {
        lotType = SaveGameBuildings::GetLotTypeFromBuildingID(buildingId);
        entry.Set<int32_t>("lot_type", lotType);
    }
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    if (!lots)
        return false;
    // A negative index reads as a huge unsigned one, which no list reaches.
    const unsigned index = unsigned(entry.Get<int32_t>("index", -1));
    // Relies on the lot types from workplace to social being consecutive, with the house type
    // handled on its own below.
    if (lotType >= kLotTypeWorkplace && lotType <= kLotTypeSocial) {
        lot = lots->GetLotByIndex(lotType, index);
    } else if (lotType == kLotTypeHouse) {
        // A house uses two indices: "index_house" in its "extra" picks the cost, and "index" picks
        // the lot. A missing one reads as -1 and finds nothing.
        houseCost = lots->GetHouseCostsByIndex(unsigned(entry.GetObject("extra").Get<int32_t>("index_house", -1)));
        lot = lots->GetLotByIndex(kLotTypeHouse, index);
    }
    return lot || houseCost;
}

const BuildableLot* SaveGameRevenue::GetBuildableLotData(const Symbol& buildingId)
{
    const BuildableLot* lot = nullptr;
    const HouseCost* houseCost = nullptr;
    GetApplicableBuildingData(m_Buildings.FindBuildingEntry(buildingId), buildingId, lot, houseCost);
    return lot;
}

// Chooses the revenue source in a fixed order: the player's home, then the house cost, then the
// lot. The result points into the game data and is null when none applies.
const BuildingRevenueData* SaveGameRevenue::GetEntryRevenueData(serialization::Object entry)
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const Symbol buildingId = entry.GetSymbol("buildingid");
    // Tested before the lot lookup, since the home's revenue is held apart from the lots and needs
    // no index.
    if (buildingId == Symbol(OBJECT_MM_PLAYER_HOME))
        return lots ? &lots->GetPlayerRevenue() : nullptr;
    const BuildableLot* lot = nullptr;
    const HouseCost* houseCost = nullptr;
    GetApplicableBuildingData(entry, buildingId, lot, houseCost);
    if (houseCost)
        return &houseCost->m_Revenue;
    return lot ? &lot->m_Revenue : nullptr;
}

const BuildingRevenueData* SaveGameRevenue::GetBuildingRevenueData(const Symbol& buildingId)
{
    return GetEntryRevenueData(m_Buildings.FindBuildingEntry(buildingId));
}

// Looks at money and XP only, so a building whose data pays just the third currency answers false.
bool SaveGameRevenue::HasBuildingReward(const Symbol& buildingId)
{
    const BuildingRevenueData* revenue = GetBuildingRevenueData(buildingId);
    return revenue && (revenue->m_Zebcoins > 0 || revenue->m_XP > 0);
}

int SaveGameRevenue::GetBuildingRewardIntervalSecs(const Symbol& buildingId)
{
    const BuildingRevenueData* revenue = GetBuildingRevenueData(buildingId);
    return revenue ? revenue->m_IntervalSeconds : 0;
}

// Gives either money and XP or the third currency, not both. The outputs are zeroed first, so a
// caller gets zeros when there is no entry or no data. The spawn decision is saved in the entry
// and holds until ResetBuildingRewards() clears it.
void SaveGameRevenue::GetBuildingRewards(serialization::Object entry, int& money, int& xp, int& currency3)
{
    money = 0;
    xp = 0;
    currency3 = 0;
    if (!entry.IsValid())
        return;
    const BuildingRevenueData* revenue = GetEntryRevenueData(entry);
    if (!revenue)
        return;
    money = revenue->m_Zebcoins;
    xp = revenue->m_XP;
    // Leaves before the draw, so no decision is stored while the third currency is not allowed.
    if (!CurrencyValue::IsCurrency3Allowed())
        return;
    serialization::Object extra = RevenueEntryExtra(entry);
    int32_t spawned = extra.Get<int32_t>(kRevenueSpawnedName, -1);
    if (spawned < 0) {
        // Decided once per cycle, so asking again before collecting gives
        // the same reward.
        const float draw = Random::GetFloat(0.0f, 100.0f);
        const float chance = revenue->m_Currency3SpawnChance;
        // The chance is a percentage: at 25, a draw of 25 spawns and 25.1 does not. The test for a
        // chance above 0 matters because a draw of exactly 0 would otherwise spawn at a chance of
        // 0.
        spawned = chance > 0.0f && draw <= chance ? 1 : 0;
        extra.Set<int32_t>(kRevenueSpawnedName, spawned);
    }
    if (spawned >= 1) {
        currency3 = revenue->m_Currency3;
        // A spawn whose data gives an amount of 0 keeps the money and XP, so the building does not
        // end up paying nothing.
        if (currency3 > 0) {
            money = 0;
            xp = 0;
        }
    }
}

void SaveGameRevenue::GetBuildingRewards(const Symbol& buildingId, int& money, int& xp, int& currency3)
{
    GetBuildingRewards(m_Buildings.FindBuildingEntry(buildingId), money, xp, currency3);
}

// Opens a new cycle: the next GetBuildingRewards() draws again. Calling it before the reward is
// read would throw away the decision already made.
void SaveGameRevenue::ResetBuildingRewards(const Symbol& buildingId)
{
    serialization::Object entry = m_Buildings.FindBuildingEntry(buildingId);
    if (entry.IsValid())
        RevenueEntryExtra(entry).Set<int32_t>(kRevenueSpawnedName, -1);
}

// Affects one house at most, the first unlocked one in entry order. Passing false does not rule
// the third currency out; it only returns the decision to the next draw.
void SaveGameRevenue::ForceRevenueSpawnOnFirstHouseFound(bool spawn)
{
    const serialization::Array& entries = m_Buildings.GetEntries();
    for (int i = 0; i < entries.Size(); ++i) {
        serialization::Object entry = entries.GetObject(i);
        if (!entry.IsValid() || m_Buildings.BuildingStateBitOf(entry) != SaveGameBuildings::kBuildingUnlocked ||
            SaveGameBuildings::GetLotTypeFromBuildingID(entry.GetSymbol("buildingid")) != kLotTypeHouse)
            continue;
        // No time left on the countdown, so the house's revenue is due without waiting.
        entry.Set<int32_t>(kRevenueCountdownName, 0);
        RevenueEntryExtra(entry).Set<int32_t>(kRevenueSpawnedName, spawn ? 1 : -1);
        return;
    }
}

// Returns the time since the previous call and restarts the measure, so each stretch is handed out
// once and the caller must use the result. It is negative if the clock was set back.
int64_t SaveGameRevenue::SetTownRevenueUpdateTimeToNow()
{
    const int64_t now = Time::m_Time.NowUTC();
    const int64_t previous = m_RevenueStampPlace.Exchange<int64_t>(m_PlayerData, now, now);
    // A damaged time far in the past saturates instead of wrapping.
    int64_t elapsed = 0;
    // The difference overflows upward only when the earlier time is negative, so its sign tells
    // which limit to return.
    if (__builtin_sub_overflow(now, previous, &elapsed))
        return previous < 0 ? INT64_MAX : INT64_MIN;
    return elapsed;
}

// ---- The walk over the buildings ---------------------------------------------

SaveGameRevenue::BuildingUnlockIterator::BuildingUnlockIterator(int stateMask)
    : BuildingUnlockIterator(SaveGame::GetCurrent(), stateMask)
{
}

// Shares ownership of the save, which keeps it alive for the length of the walk. With no save, the
// walk is empty.
SaveGameRevenue::BuildingUnlockIterator::BuildingUnlockIterator(std::shared_ptr<SaveGame> saveGame, int stateMask)
    : m_SaveGame(std::move(saveGame)), m_StateMask(stateMask)
{
    if (m_SaveGame)
        m_Entries = m_SaveGame->GetBuildings().GetEntries();
}

// Call before reading the first building. It searches from just past the current position for an
// entry whose state is in the mask.
bool SaveGameRevenue::BuildingUnlockIterator::MoveNext()
{
    int count = 0;
    const int found = m_SaveGame ? m_SaveGame->GetBuildings().FindEntryInStates(m_Entries, m_Position + 1,
                                                                               m_StateMask, m_Current, &count)
                                 : -1;
    if (found < 0) {
        // Stays at the end, so further calls stay false.
        m_Position = m_SaveGame ? count : m_Entries.Size();
        m_Current = serialization::Object();
        return false;
    }
    m_Position = found;
    // Drops the previous building's reward, which would otherwise be returned for this one.
    m_Resolved = BuildingRevenueData();
    m_IsResolved = false;
    return true;
}

Symbol SaveGameRevenue::BuildingUnlockIterator::GetId() const
{
    return m_SaveGame ? m_SaveGame->GetBuildings().GetFoundEntryBuildingId(m_Entries, m_Position, m_Current)
                      : Symbol();
}

// The result points at the iterator's own copy, which the next MoveNext() clears, so copy out what
// must last longer. Amounts are the reward due now, not the raw game data.
const BuildingRevenueData* SaveGameRevenue::BuildingUnlockIterator::GetBuildingRevenueData()
{
    if (!m_SaveGame)
        return nullptr;
    const BuildingRevenueData* revenue = m_SaveGame->GetRevenue().GetEntryRevenueData(m_Current);
    if (!revenue)
        return nullptr;
    // Resolved once per building: resetting the reward during the same step does not change what
    // this returns until the walk moves on.
    if (!m_IsResolved) {
        m_SaveGame->GetRevenue().GetBuildingRewards(m_Current, m_Resolved.m_Zebcoins, m_Resolved.m_XP,
                                                    m_Resolved.m_Currency3);
        m_Resolved.m_IntervalSeconds = revenue->m_IntervalSeconds;
        m_Resolved.m_Currency3Id = revenue->m_Currency3Id;
        m_Resolved.m_Currency3SpawnChance = revenue->m_Currency3SpawnChance;
        m_IsResolved = true;
    }
    return &m_Resolved;
}

// Takes a frame off the countdown and stores the rest, stopping at 0: 500 ms left less a 700 ms
// frame gives 0, not -200. A result of 0 means the reward is due.
int SaveGameRevenue::BuildingUnlockIterator::UpdateRewardTimeMillis(int frameMillis)
{
    const int64_t left = int64_t(m_Current.Get<int32_t>(kRevenueCountdownName, 0)) - frameMillis;
    const int result = SaturateToInt32(std::max<int64_t>(left, 0));
    m_Current.Set<int32_t>(kRevenueCountdownName, result);
    return result;
}

// Only a negative countdown counts as unset and is restarted at the full interval, so 30 seconds
// becomes 30000. A missing one reads as 0, which means due, and is left alone.
void SaveGameRevenue::BuildingUnlockIterator::ResetTimerIfInvalid()
{
    if (m_Current.Get<int32_t>(kRevenueCountdownName, 0) >= 0 || !m_SaveGame)
        return;
    const BuildingRevenueData* revenue = m_SaveGame->GetRevenue().GetEntryRevenueData(m_Current);
    m_Current.Set<int32_t>(kRevenueCountdownName, revenue ? RevenueIntervalMillis(revenue->m_IntervalSeconds) : 0);
}

} // namespace qf::app
