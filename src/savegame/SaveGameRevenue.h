// The revenue of the town map's buildings: which game data applies to a
// building's entry, the reward due with its once-per-cycle third-currency
// decision, the countdowns, and the walk over the buildings of some states.
#pragma once

#include "definitions/BuildableLotData.h"
#include "savegame/SaveFieldPlace.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class SaveGame;
class SaveGameBuildings;

class SaveGameRevenue {
public:
    // `playerData` is the save game's own handle, so the view follows it
    // when the save takes it anew; `buildings` holds the entries.
    SaveGameRevenue(serialization::Object& playerData, SaveGameBuildings& buildings)
        : m_PlayerData(playerData), m_Buildings(buildings)
    {
    }

    // The lot definition and house cost row that apply to the entry; both
    // null without them. A missing "lot_type" is written back from the id.
    bool GetApplicableBuildingData(serialization::Object entry, const Symbol& buildingId, const BuildableLot*& lot,
                                   const HouseCost*& houseCost);
    // The lot definition of the building's entry; null without one.
    const BuildableLot* GetBuildableLotData(const Symbol& buildingId);
    // What the entry earns: the player home's own revenue, else its house
    // cost row's, else its lot definition's; null when it earns nothing.
    const BuildingRevenueData* GetEntryRevenueData(serialization::Object entry);
    const BuildingRevenueData* GetBuildingRevenueData(const Symbol& buildingId);
    // Whether it earns Zebcoins or XP; the third currency alone is no reward.
    bool HasBuildingReward(const Symbol& buildingId);
    // 0 without revenue.
    int GetBuildingRewardIntervalSecs(const Symbol& buildingId);
    // The reward due now. The third-currency decision is taken once per
    // cycle and kept in the entry; when it spawns an amount above 0, that
    // amount replaces the Zebcoins and XP.
    void GetBuildingRewards(serialization::Object entry, int& money, int& xp, int& currency3);
    void GetBuildingRewards(const Symbol& buildingId, int& money, int& xp, int& currency3);
    // Clears the third-currency decision for the next cycle.
    void ResetBuildingRewards(const Symbol& buildingId);
    // Makes the first unlocked house lot due now, spawning the third
    // currency or leaving that undecided.
    void ForceRevenueSpawnOnFirstHouseFound(bool spawn);
    // Stores now as "last_revenue_update" and returns the seconds since the
    // value stored before (0 when there was none).
    int64_t SetTownRevenueUpdateTimeToNow();

    // Walks the current save game's buildings whose state bit is in a mask,
    // resolving each one's reward at most once per step.
    class BuildingUnlockIterator {
    public:
        explicit BuildingUnlockIterator(int stateMask);
        // The same walk over the entries of `saveGame`, for a caller that
        // holds the current save already.
        BuildingUnlockIterator(std::shared_ptr<SaveGame> saveGame, int stateMask);

        // The next entry in the mask; false, with no current entry, after the last.
        bool MoveNext();
        Symbol GetId() const;
        // The current entry's revenue with its reward resolved; null when it
        // earns nothing.
        const BuildingRevenueData* GetBuildingRevenueData();
        // Counts the countdown down by the frame's milliseconds, not below 0,
        // and returns what is left.
        int UpdateRewardTimeMillis(int frameMillis);
        // Restarts a countdown that is not running at the revenue's interval.
        void ResetTimerIfInvalid();

    private:
        std::shared_ptr<SaveGame> m_SaveGame;
        serialization::Array m_Entries;
        serialization::Object m_Current;
        int m_Position = -1;
        int m_StateMask = 0;
        BuildingRevenueData m_Resolved;
        bool m_IsResolved = false;
    };

private:
    serialization::Object& m_PlayerData;
    SaveGameBuildings& m_Buildings;
    // The town map writes the stamp on every game second.
    SaveFieldPlace m_RevenueStampPlace { "last_revenue_update" };
};

} // namespace qf::app
