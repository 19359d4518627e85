// The revenue of the town map's buildings: which game data applies to a
// building's entry, the reward due with its once-per-cycle third-currency
// decision, the countdowns, and the walk over the buildings of some states.
#include "savegame/SaveGame.h"

#include "game/Random.h"
#include "game/Time.h"
#include "store/CurrencyValue.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qf::app {

namespace {

constexpr const char kRevenueCountdownName[] = "reward_countdown_millis";
constexpr const char kRevenueSpawnedName[] = "reward_currency3_spawned";

// The entry's "extra", made when the entry has none.
serialization::Object RevenueEntryExtra(serialization::Object& entry)
{
    return entry.GetOrCreateObject("extra");
}

// The revenue the entry earns (the player home's own, else its house cost
// row's, else its lot definition's); null when none applies.
const BuildingRevenueData* RevenueOfEntry(SaveGame& game, serialization::Object entry)
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const Symbol buildingId = entry.GetSymbol("buildingid");
    if (buildingId == Symbol(OBJECT_MM_PLAYER_HOME))
        return lots ? &lots->GetPlayerRevenue() : nullptr;
    const BuildableLot* lot = nullptr;
    const HouseCost* houseCost = nullptr;
    game.GetApplicableBuildingData(entry, buildingId, lot, houseCost);
    if (houseCost)
        return &houseCost->m_Revenue;
    return lot ? &lot->m_Revenue : nullptr;
}

// Milliseconds of an interval in seconds, held to the int range.
int RevenueIntervalMillis(int32_t seconds)
{
    return int(std::clamp<int64_t>(int64_t(seconds) * 1000, INT_MIN, INT_MAX));
}

} // namespace

bool SaveGame::GetApplicableBuildingData(serialization::Object entry, const Symbol& buildingId,
                                         const BuildableLot*& lot, const HouseCost*& houseCost)
{
    lot = nullptr;
    houseCost = nullptr;
    if (!entry.IsValid())
        return false;
    int32_t lotType = entry.Get<int32_t>("lot_type", kLotTypeNone);
    if (lotType == kLotTypeNone) {
        lotType = GetLotTypeFromBuildingID(buildingId);
        entry.Set<int32_t>("lot_type", lotType);
    }
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    if (!lots)
        return false;
    // A negative index reads as a huge unsigned one, which no list reaches.
    const unsigned index = unsigned(entry.Get<int32_t>("index", -1));
    if (lotType >= kLotTypeWorkplace && lotType <= kLotTypeSocial) {
        lot = lots->GetLotByIndex(lotType, index);
    } else if (lotType == kLotTypeHouse) {
        houseCost = lots->GetHouseCostsByIndex(unsigned(entry.GetObject("extra").Get<int32_t>("index_house", -1)));
        lot = lots->GetLotByIndex(kLotTypeHouse, index);
    }
    return lot || houseCost;
}

const BuildableLot* SaveGame::GetBuildableLotData(const Symbol& buildingId)
{
    const BuildableLot* lot = nullptr;
    const HouseCost* houseCost = nullptr;
    GetApplicableBuildingData(FindBuildingEntry(buildingId), buildingId, lot, houseCost);
    return lot;
}

const BuildingRevenueData* SaveGame::GetBuildingRevenueData(const Symbol& buildingId)
{
    return RevenueOfEntry(*this, FindBuildingEntry(buildingId));
}

bool SaveGame::HasBuildingReward(const Symbol& buildingId)
{
    const BuildingRevenueData* revenue = GetBuildingRevenueData(buildingId);
    return revenue && (revenue->m_Zebcoins > 0 || revenue->m_XP > 0);
}

int SaveGame::GetBuildingRewardIntervalSecs(const Symbol& buildingId)
{
    const BuildingRevenueData* revenue = GetBuildingRevenueData(buildingId);
    return revenue ? revenue->m_IntervalSeconds : 0;
}

void SaveGame::GetBuildingRewards(serialization::Object entry, int& money, int& xp, int& currency3)
{
    money = 0;
    xp = 0;
    currency3 = 0;
    if (!entry.IsValid())
        return;
    const BuildingRevenueData* revenue = RevenueOfEntry(*this, entry);
    if (!revenue)
        return;
    money = revenue->m_Zebcoins;
    xp = revenue->m_XP;
    if (!IsCurrency3Allowed())
        return;
    serialization::Object extra = RevenueEntryExtra(entry);
    int32_t spawned = extra.Get<int32_t>(kRevenueSpawnedName, -1);
    if (spawned < 0) {
        // Decided once per cycle, so asking again before collecting gives
        // the same reward.
        const float draw = Random::GetFloat(0.0f, 100.0f);
        const float chance = revenue->m_Currency3SpawnChance;
        spawned = chance > 0.0f && draw <= chance ? 1 : 0;
        extra.Set<int32_t>(kRevenueSpawnedName, spawned);
    }
    if (spawned >= 1) {
        currency3 = revenue->m_Currency3;
        if (currency3 > 0) {
            money = 0;
            xp = 0;
        }
    }
}

void SaveGame::GetBuildingRewards(const Symbol& buildingId, int& money, int& xp, int& currency3)
{
    GetBuildingRewards(FindBuildingEntry(buildingId), money, xp, currency3);
}

void SaveGame::ResetBuildingRewards(const Symbol& buildingId)
{
    serialization::Object entry = FindBuildingEntry(buildingId);
    if (entry.IsValid())
        RevenueEntryExtra(entry).Set<int32_t>(kRevenueSpawnedName, -1);
}

void SaveGame::ForceRevenueSpawnOnFirstHouseFound(bool spawn)
{
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        if (!entry.IsValid() || BuildingStateBitOf(entry) != kBuildingUnlocked ||
            GetLotTypeFromBuildingID(entry.GetSymbol("buildingid")) != kLotTypeHouse)
            continue;
        entry.Set<int32_t>(kRevenueCountdownName, 0);
        RevenueEntryExtra(entry).Set<int32_t>(kRevenueSpawnedName, spawn ? 1 : -1);
        return;
    }
}

int64_t SaveGame::SetTownRevenueUpdateTimeToNow()
{
    const int64_t now = Time::m_Time.NowUTC();
    const int64_t previous = m_PlayerData.Get<int64_t>("last_revenue_update", now);
    m_PlayerData.Set<int64_t>("last_revenue_update", now);
    // A damaged time far in the past saturates instead of wrapping.
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, previous, &elapsed))
        return previous < 0 ? INT64_MAX : INT64_MIN;
    return elapsed;
}

// ---- The walk over the buildings ---------------------------------------------

SaveGame::BuildingUnlockIterator::BuildingUnlockIterator(int stateMask)
    : m_SaveGame(SaveGame::GetCurrent()), m_StateMask(stateMask)
{
    if (m_SaveGame)
        m_Entries = m_SaveGame->m_BuildingUnlocks;
}

bool SaveGame::BuildingUnlockIterator::MoveNext()
{
    for (;;) {
        ++m_Position;
        if (!m_SaveGame || m_Position >= m_Entries.Size()) {
            // Stays at the end, so further calls stay false.
            m_Position = m_Entries.Size();
            m_Current = serialization::Object();
            return false;
        }
        m_Current = m_Entries.GetObject(m_Position);
        if (m_SaveGame->BuildingStateBitOf(m_Current) & m_StateMask)
            break;
    }
    m_Resolved = BuildingRevenueData();
    m_IsResolved = false;
    return true;
}

Symbol SaveGame::BuildingUnlockIterator::GetId() const
{
    return m_Current.GetSymbol("buildingid");
}

const BuildingRevenueData* SaveGame::BuildingUnlockIterator::GetBuildingRevenueData()
{
    if (!m_SaveGame)
        return nullptr;
    const BuildingRevenueData* revenue = RevenueOfEntry(*m_SaveGame, m_Current);
    if (!revenue)
        return nullptr;
    if (!m_IsResolved) {
        m_SaveGame->GetBuildingRewards(m_Current, m_Resolved.m_Zebcoins, m_Resolved.m_XP, m_Resolved.m_Currency3);
        m_Resolved.m_IntervalSeconds = revenue->m_IntervalSeconds;
        m_Resolved.m_Currency3Id = revenue->m_Currency3Id;
        m_Resolved.m_Currency3SpawnChance = revenue->m_Currency3SpawnChance;
        m_IsResolved = true;
    }
    return &m_Resolved;
}

int SaveGame::BuildingUnlockIterator::UpdateRewardTimeMillis(int frameMillis)
{
    const int64_t left = int64_t(m_Current.Get<int32_t>(kRevenueCountdownName, 0)) - frameMillis;
    const int result = int(std::clamp<int64_t>(left, 0, INT_MAX));
    m_Current.Set<int32_t>(kRevenueCountdownName, result);
    return result;
}

void SaveGame::BuildingUnlockIterator::ResetTimerIfInvalid()
{
    if (m_Current.Get<int32_t>(kRevenueCountdownName, 0) >= 0 || !m_SaveGame)
        return;
    const BuildingRevenueData* revenue = RevenueOfEntry(*m_SaveGame, m_Current);
    m_Current.Set<int32_t>(kRevenueCountdownName, revenue ? RevenueIntervalMillis(revenue->m_IntervalSeconds) : 0);
}

} // namespace qf::app
