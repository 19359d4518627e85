// The town map's buildings in the save: the entries of "buildingunlocks" and
// their states, the cached counts and unlock cache, the lifestyle-point
// prices and requirements of adding a building or a Zeb, and the town map's
// player data.
#pragma once

#include "definitions/BuildableLotData.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/FieldPlaces.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::serialization {
class Database;
class Enum;
} // namespace qf::serialization

namespace qf::app {

class SaveGameProgress;
class TimeValue;

class SaveGameBuildings {
public:
    // The state bits of "BuildingUnlockState".
    enum BuildingStateBit : int {
        kBuildingVacant = 1,
        kBuildingConstructing = 2,
        kBuildingUnlocked = 4,
        kBuildingReadyToAddZeb = 8,
    };
    // What blocks adding a house or a Zeb: 0 nothing, 1 to 127 the level
    // needed, higher values the reasons below.
    enum AddHouseRequirementEnum : int {
        kAddHouseOk = 0,
        kAddHouseConstructionInProgress = 129,
        kAddHouseNoLotLeft = 130,
    };
    enum AddZebRequirementEnum : int {
        kAddZebOk = 0,
        kAddZebThirdZebNotTriggered = 129,
        kAddZebNoHomeLeft = 130,
        kAddZebBabyUnderConstruction = 131,
        kAddZebNoZebLotLeft = 132,
    };

    // `database` and `playerData` are the save game's own, so the view
    // follows them when the save takes them anew; `progress` gives the
    // player's level.
    SaveGameBuildings(const std::shared_ptr<serialization::Database>& database,
                      serialization::Object& playerData, const SaveGameProgress& progress)
        : m_Database(database), m_PlayerData(playerData), m_Progress(progress)
    {
    }

    // Takes root "buildingunlocks" and "metascore".
    void TakeHandles(const serialization::Object& root);
    // Takes the save's numbers of the states from its enum "BuildingUnlockState".
    void TakeStateNumbers(const serialization::Enum& states);
    // Forgets the counts, so that they are counted again on demand.
    void ResetCounts();

    // The entries, one per building the save knows.
    const serialization::Array& GetEntries() const { return m_BuildingUnlocks; }
    // The first entry of the building; empty when none.
    serialization::Object FindBuildingEntry(const Symbol& buildingId) const;
    // The state bit of an entry; vacant for an unknown number.
    int BuildingStateBitOf(const serialization::Object& entry) const;
    // The entry at `position` of `entries` (the entries as GetEntries gave
    // them) in `entry` and its state bit in `stateBit`, as
    // entries.GetObject(position) and BuildingStateBitOf give; false, with
    // an empty entry, outside the entries. For the walk over the entries
    // that runs every game second: what it read of a live entry is kept,
    // and read again only after a write that may have touched the entry,
    // the array or the whole database.
    bool GetEntryState(const serialization::Array& entries, int position, serialization::Object& entry,
                       int& stateBit) const;
    // The first position from `position` on whose state bit is in
    // `stateMask`, with its entry in `entry`, as GetEntryState gives them
    // position by position; -1, with an empty entry, when none is. The
    // array's stamp is checked once for the whole search. `count`, when
    // given, receives the array's count, as entries.Size() gives it.
    int FindEntryInStates(const serialization::Array& entries, int position, int stateMask,
                          serialization::Object& entry, int* count = nullptr) const;
    // The building id of an entry; empty when it has none.
    Symbol GetEntryBuildingId(const serialization::Object& entry) const;
    // The building id of `entry`, which FindEntryInStates gave at
    // `position` of `entries`: kept with the entry's state while the entry
    // stays unwritten, read as GetEntryBuildingId reads it otherwise.
    Symbol GetFoundEntryBuildingId(const serialization::Array& entries, int position,
                                   const serialization::Object& entry) const;
    // Whether the building's object type is or derives from one of the house types.
    static bool IsHouseBuilding(const Symbol& buildingId);

    // The state bit; vacant without an entry or for an unknown state.
    int GetBuildingUnlockedState(const Symbol& buildingId) const;
    bool IsBuildingUnlocked(const Symbol& buildingId) const;
    bool IsBuildingEmptyLot(const Symbol& buildingId) const;
    // `state` is a state bit. Adds the entry when missing; resets the counts
    // and keeps the unlock cache. Without the save's state enum nothing is
    // written.
    void SetBuildingState(const Symbol& buildingId, int state, int index, int64_t time, int houseIndex);
    void SetBuildingActive(const Symbol& buildingId, int index, int houseIndex);
    void SetBuildingConstructing(const Symbol& buildingId, int index, const TimeValue& duration, int houseIndex);
    void SetBuildingVacant(const Symbol& buildingId);
    int64_t GetBuildingSublimationTime(const Symbol& buildingId) const;
    void SetBuildingSublimationTime(const Symbol& buildingId, int64_t time);
    int64_t GetBuildingUpdateTime(const Symbol& buildingId) const;
    void SetBuildingUpdateTime(const Symbol& buildingId, int64_t time);
    void SetBuildingRewardTimeMillis(const Symbol& buildingId, int millis);
    // "extra"."index_house", 0 when absent; -1 without an entry.
    int GetBuildingDataHouseIndex(const Symbol& buildingId) const;
    // Appends an entry for a building a newer version adds; the counts and
    // the unlock cache stay as they are.
    void AddTownmapBuilding(const Symbol& buildingId, bool unlocked);
    void CacheBuildingUnlocks();
    static LotType GetLotTypeFromBuildingID(const Symbol& buildingId);

    int GetBuildingCount() const;
    int GetHouseCount() const;
    int GetWorkplaceCount() const;
    // The unlocked buildings among the object types whose direct parent is
    // `abstractType`.
    int GetTownmapBuildingCount(const Symbol& abstractType) const;
    int GetTownmapSocialBuildingCount() const;
    int GetTownmapBusinessCount() const;
    int GetTownmapWorkplaceCount() const;
    int GetTownmapNPCHouseCount() const;
    // The first building under construction whose lot type bit is in the
    // mask; empty when none.
    Symbol GetBuildingBeingConstructed(int lotTypeMask) const;

    int GetLifestylePointsRequiredToAddBuilding(LotType lotType) const;
    int GetLifestylePointsRequiredToAddBuilding(const Symbol& buildingId) const;
    int GetLifestylePointsRequiredToAddZeb() const;
    AddHouseRequirementEnum GetAddNewHouseRequirement(const Symbol& building) const;
    // `townmapZebCount` is the town's Zeb count as the save game counts it.
    AddZebRequirementEnum GetAddNewZebRequirement(const Symbol& building, int townmapZebCount) const;
    bool CanShowBuildBusiness() const;
    bool CanShowBuildSocialBuilding() const;
    bool CanShowBuildWorkplace() const;

    int GetTownmapValue() const;
    int GetTownmapValueMax() const;
    void SetTownmapValue(int value);
    // A rise is told to the town-value rewards before it is stored.
    void AdjustTownmapValue(int delta);
    Symbol LoadIntoTownmapBuilding() const;
    Symbol GetHouseTemplateUnderConstruction() const;
    Symbol GetNPCMoveInHouse() const;
    Symbol GetBabyConstructionHouse() const;
    void SetLoadIntoTownmapBuilding(const Symbol& building);
    void SetHouseTemplateUnderConstruction(const Symbol& houseTemplate);
    void SetNPCMoveInHouse(const Symbol& house);
    void SetBabyConstructionHouse(const Symbol& house);
    bool IsBuildingConstructionInProgress() const;
    bool IsHouseConstructionInProgress() const;
    void SetBuildingConstructionInProgress(bool on);
    void SetHouseConstructionInProgress(bool on);

    bool BuildModeIsUnlocked() const;
    bool UsingPersistantBuildModeLocks() const;
    void EndPersistantBuildModeLocks();
    void SerializeBuildModeLock(const Symbol& helpEvent);
    Symbol DeserializeBuildModeLock() const;
    Symbol GetApartmentHouseIDForFamily(const Symbol& familyId) const;

    // Clears a stale "house_construction_in_progress" unless a baby is on its
    // way, an NPC family is to move in or an NPC house is being built.
    void RepairBrokenConstructionState();

private:
    // The save's number of a state bit; -1 when the save does not define it.
    int32_t BuildingStateNumber(int stateBit) const;
    // Entries of house buildings in a state of the mask.
    int CountHouseEntries(int stateMask, bool npcHousesOnly) const;

    const std::shared_ptr<serialization::Database>& m_Database;
    serialization::Object& m_PlayerData;
    const SaveGameProgress& m_Progress;
    serialization::Array m_BuildingUnlocks;
    serialization::Object m_Metascore;
    int32_t m_BuildingStateVacant = -1;
    int32_t m_BuildingStateConstructing = -1;
    int32_t m_BuildingStateReadyToAddZeb = -1;
    int32_t m_BuildingStateUnlocked = -1;
    // Counted on demand, -1 until then; every state change resets them.
    mutable int32_t m_CachedHouseCount = -1;
    mutable int32_t m_CachedWorkplaceCount = -1;
    mutable int32_t m_CachedBuildingCount = -1;
    // (building id, unlocked) per entry, in entry order; once filled it alone
    // answers IsBuildingUnlocked.
    struct BuildingUnlockPair {
        Symbol m_BuildingId;
        bool m_Unlocked;
    };
    std::vector<BuildingUnlockPair> m_BuildingUnlockCache;
    bool m_BuildingUnlockCacheFilled = false;
    // Where the entries' id and state lie in their struct: the town's
    // revenue reads every entry's state every tick.
    mutable serialization::FieldPlaces m_EntryPlaces{"buildingid", "unlocked"};
    // GetEntryState's entries: the array they were read from (its database,
    // image and write stamp when its count was taken) and per position the
    // entry with its write stamp when its state was read; a position whose
    // entry was not live is read again on every call.
    struct KeptEntryState {
        serialization::Object m_Entry;
        uint64_t m_Stamp = 0;
        int m_StateBit = kBuildingVacant;
        bool m_Kept = false;
        // The entry's building id once asked, under the same stamp.
        bool m_IdKnown = false;
        Symbol m_Id;
    };
    void ForgetEntryStates() { m_KeptEntriesDatabase = nullptr; }
    // Keeps the states of `entries` from now on, dropping those of another
    // array or an older stamp of it; false for an array without a database.
    bool KeepEntryStatesOf(const serialization::Array& entries) const;
    // The kept state at `position`, read again when its entry may have
    // been written; `position` within the kept states.
    KeptEntryState& KeptEntryStateAt(const serialization::Array& entries, int position) const;
    mutable std::vector<KeptEntryState> m_KeptEntryStates;
    mutable const serialization::Database* m_KeptEntriesDatabase = nullptr;
    mutable uint64_t m_KeptEntriesImageSerial = 0;
    mutable uint64_t m_KeptEntriesStamp = 0;
    mutable int m_KeptEntriesArray = -1;
};

} // namespace qf::app
