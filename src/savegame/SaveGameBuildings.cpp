// The save game's town-map buildings: the entries of "buildingunlocks" and
// their states, the cached counts and unlock cache, the lifestyle-point
// prices and requirements of adding a building or a Zeb, and the town map's
// player data.
#include "savegame/SaveGameBuildings.h"

#include "qf/math/Saturate.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveArrayElement.h"
#include "savegame/SaveGameProgress.h"
#include "data/TownValueRewardData.h"
#include "game/GameLogChannels.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "game/TimeValue.h"
#include "goals/IGoalKeeper.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Database.h"
#include "symbols/Tweaks.h"

#include <algorithm>

namespace qf::app {

namespace {

constexpr const char kSaveGameBuildingsName[] = "buildingunlocks";
// The fields of m_EntryPlaces, in its order.
constexpr int kEntryPlaceId = 0;
constexpr int kEntryPlaceState = 1;

// Null when there is no factory, just as for a lookup without a result. Callers treat both as a
// building of unknown type.
const ObjectType* SaveGameBuildingType(const Symbol& buildingId)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory ? factory->GetObjectType(buildingId) : nullptr;
}

// Without a goal keeper a goal counts as not triggered, so whatever waits on it stays closed.
bool SaveGameGoalTriggered(const Symbol& goal)
{
    IGoalKeeper* keeper = IGoalKeeper::GetCurrent();
    return keeper && keeper->IsTriggered(goal);
}

} // namespace

// ---- Entries and states -----------------------------------------------------

void SaveGameBuildings::TakeHandles(const serialization::Object& root)
{
    // The handles belong to one root, so they must be taken again when the root is replaced. Entry
    // states kept from the earlier array are dropped with them.
    m_BuildingUnlocks = root.GetArray(kSaveGameBuildingsName);
    m_Metascore = root.GetObject("metascore");
    ForgetEntryStates();
}

// Entries store a state as a number that has meaning through the save's own enum, so the numbers
// are looked up by name. Later code takes a negative number as a state this save cannot express.
void SaveGameBuildings::TakeStateNumbers(const serialization::Enum& states)
{
    m_BuildingStateVacant = states.GetValue("Vacant");
    m_BuildingStateConstructing = states.GetValue("Constructing");
    m_BuildingStateUnlocked = states.GetValue("Unlocked");
    m_BuildingStateReadyToAddZeb = states.GetValue("ReadyToAddZeb");
    // A kept state bit was decided by the numbers it was read with.
    ForgetEntryStates();
}

// -1 marks a count that has not been taken. The getters test for >= 0, so a cached count of 0 is a
// real answer and is not counted again.
void SaveGameBuildings::ResetCounts()
{
    m_CachedHouseCount = -1;
    m_CachedWorkplaceCount = -1;
    m_CachedBuildingCount = -1;
}

// A linear search that returns the first entry with the id, or an invalid object when there is
// none. Callers that must tell the two apart test IsValid.
serialization::Object SaveGameBuildings::FindBuildingEntry(const Symbol& buildingId) const
{
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        if (entry.IsValid() && GetEntryBuildingId(entry) == buildingId)
            return entry;
    }
    return serialization::Object();
}

// Maps exactly one state bit to the save's number. A combination of bits falls to the default and
// gives -1, which SetBuildingState refuses to write.
int32_t SaveGameBuildings::BuildingStateNumber(int stateBit) const
{
    switch (stateBit) {
    case kBuildingVacant: return m_BuildingStateVacant;
    case kBuildingConstructing: return m_BuildingStateConstructing;
    case kBuildingUnlocked: return m_BuildingStateUnlocked;
    case kBuildingReadyToAddZeb: return m_BuildingStateReadyToAddZeb;
    default: return -1;
    }
}

// The reverse of BuildingStateNumber. An invalid entry, missing state numbers, an absent field and
// an unrecognised number all read as vacant. If the save numbers Vacant 0, Constructing 1,
// Unlocked 2 and ReadyToAddZeb 3, a stored 2 gives kBuildingUnlocked and a stored 9 gives
// kBuildingVacant.
int SaveGameBuildings::BuildingStateBitOf(const serialization::Object& entry) const
{
    if (!entry.IsValid() || m_BuildingStateVacant < 0)
        return kBuildingVacant;
    const int32_t stored = m_EntryPlaces.Get<int32_t>(entry, kEntryPlaceState, m_BuildingStateVacant);
    for (const int bit : { kBuildingConstructing, kBuildingUnlocked, kBuildingReadyToAddZeb }) {
        const int32_t number = BuildingStateNumber(bit);
        // The first test keeps a state the save lacks, held as a negative number, from matching an
        // equally negative stored value.
        if (number >= 0 && stored == number)
            return bit;
    }
    return kBuildingVacant;
}

// Makes m_KeptEntryStates fit `entries` and must succeed before KeptEntryStateAt is called. When
// the array has changed it discards every kept state; the positions are then filled one by one as
// they are asked for. False means the array has no stamp to check against, and the kept states
// must not be used for it.
bool SaveGameBuildings::KeepEntryStatesOf(const serialization::Array& entries) const
{
    const serialization::Database* database = entries.GetDatabase();
    if (!database || entries.GetObjectIndex() == -1)
        return false;
    // The array's own stamp covers its count and every element's reference;
    // a change that may touch every object raises it as well.
    const uint64_t arrayStamp = database->GetObjectWriteStamp(entries.GetObjectIndex());
    // All parts must match. An equal object index in another database, or in another image of the
    // same one, may name an unrelated object.
    if (m_KeptEntriesDatabase != database || m_KeptEntriesImageSerial != database->GetImageSerial() ||
        m_KeptEntriesArray != entries.GetObjectIndex() || m_KeptEntriesStamp != arrayStamp) {
        // The lower bound keeps a negative size from turning into a huge unsigned one.
        m_KeptEntryStates.assign(size_t(std::max(0, entries.Size())), KeptEntryState());
        m_KeptEntriesDatabase = database;
        m_KeptEntriesImageSerial = database->GetImageSerial();
        m_KeptEntriesArray = entries.GetObjectIndex();
        m_KeptEntriesStamp = arrayStamp;
    }
    return true;
}

// Expects KeepEntryStatesOf to have returned true for `entries` and `position` to be within
// m_KeptEntryStates. The array's stamp guards the list of entries, and each entry's own stamp
// guards its fields, so a write to one building makes just that position be read again. The
// reference holds until the kept states are next reassigned.
SaveGameBuildings::KeptEntryState& SaveGameBuildings::KeptEntryStateAt(const serialization::Array& entries,
                                                                       int position) const
{
    const serialization::Database* database = entries.GetDatabase();
    KeptEntryState& kept = m_KeptEntryStates[size_t(position)];
    // m_Kept is tested first because a position that has not been read yet holds no entry whose
    // stamp could be asked for.
    if (kept.m_Kept && database->GetObjectWriteStamp(kept.m_Entry.GetObjectIndex()) == kept.m_Stamp)
        return kept;
    const serialization::Object entry = entries.GetObject(position);
    // Only a live entry is kept: the stamp of an index that names no
    // object does not rise when an object is made there.
    kept.m_Kept = entry.IsValid();
    kept.m_Entry = entry;
    kept.m_Stamp = database->GetObjectWriteStamp(entry.GetObjectIndex());
    kept.m_StateBit = BuildingStateBitOf(entry);
    // The write that raised the stamp may have changed the id too. It is read again when
    // GetFoundEntryBuildingId first needs it.
    kept.m_IdKnown = false;
    return kept;
}

// True says that the position lies within the array, not that a building is there: an element that
// is no valid object gives an invalid entry and the vacant bit. On false both outputs are set to
// those same values.
bool SaveGameBuildings::GetEntryState(const serialization::Array& entries, int position,
                                      serialization::Object& entry, int& stateBit) const
{
    // KeepEntryStatesOf has to run first, since it sizes the vector that the position is then
    // checked against.
    if (!KeepEntryStatesOf(entries) || position < 0 || size_t(position) >= m_KeptEntryStates.size()) {
        entry = serialization::Object();
        stateBit = kBuildingVacant;
        return false;
    }
    const KeptEntryState& kept = KeptEntryStateAt(entries, position);
    entry = kept.m_Entry;
    stateBit = kept.m_StateBit;
    return true;
}

// Returns the first position at or after `position` whose state is in the mask, so a caller goes
// on from the result plus one. With the states vacant, unlocked, constructing, unlocked and a mask
// of kBuildingUnlocked, a start at 0 gives 1, a start at 2 gives 3 and a start at 4 gives -1.
// `count` may be null; it receives the size of the whole array, not the number of matches.
int SaveGameBuildings::FindEntryInStates(const serialization::Array& entries, int position, int stateMask,
                                         serialization::Object& entry, int* count) const
{
    if (KeepEntryStatesOf(entries)) {
        // The kept states were sized by the array's count under its stamp.
        if (count)
            *count = int(m_KeptEntryStates.size());
        for (int at = std::max(position, 0); size_t(at) < m_KeptEntryStates.size(); ++at) {
            const KeptEntryState& kept = KeptEntryStateAt(entries, at);
            if (kept.m_StateBit & stateMask) {
                entry = kept.m_Entry;
                return at;
            }
        }
    } else if (count) {
        *count = entries.Size();
    }
    // Reached when no state matched or the array could not be kept; the caller's entry is cleared
    // so that it does not hold an earlier find.
    entry = serialization::Object();
    return -1;
}

Symbol SaveGameBuildings::GetEntryBuildingId(const serialization::Object& entry) const
{
    qf::Symbol id;
    m_EntryPlaces.ReadSymbol(entry, kEntryPlaceId, &id);
    return Symbol(id);
}

// Answers from the kept id when it can, and reads it from the entry at most once between changes.
// A position that cannot be used falls back to reading the id straight from `entry`, so the answer
// is the same and just costs a read.
Symbol SaveGameBuildings::GetFoundEntryBuildingId(const serialization::Array& entries, int position,
                                                  const serialization::Object& entry) const
{
    if (position >= 0 && KeepEntryStatesOf(entries) && size_t(position) < m_KeptEntryStates.size()) {
        KeptEntryState& kept = KeptEntryStateAt(entries, position);
        // The position may hold another building since the caller found its entry. The kept id is
        // used when index and database both show the same object.
        if (kept.m_Kept && kept.m_Entry.GetObjectIndex() == entry.GetObjectIndex() &&
            kept.m_Entry.GetDatabase() == entry.GetDatabase()) {
            if (!kept.m_IdKnown) {
                kept.m_Id = GetEntryBuildingId(kept.m_Entry);
                kept.m_IdKnown = true;
            }
            return kept.m_Id;
        }
    }
    return GetEntryBuildingId(entry);
}

// A building without an entry reads as vacant, because BuildingStateBitOf takes the invalid object
// that the search returns.
int SaveGameBuildings::GetBuildingUnlockedState(const Symbol& buildingId) const
{
    return BuildingStateBitOf(FindBuildingEntry(buildingId));
}

// The tweak wins over everything. Once the cache is filled it is the sole source, and a building
// missing from it counts as locked without a look at the entries, so changes of state have to
// reach the cache as SetBuildingState does.
bool SaveGameBuildings::IsBuildingUnlocked(const Symbol& buildingId) const
{
    if (Tweaks::ALL_BUILDINGS_ON)
        return true;
    if (m_BuildingUnlockCacheFilled) {
        for (const BuildingUnlockPair& pair : m_BuildingUnlockCache)
            if (pair.m_BuildingId == buildingId)
                return pair.m_Unlocked;
        return false;
    }
    return GetBuildingUnlockedState(buildingId) == kBuildingUnlocked;
}

// Compares the stored number itself and does not go through BuildingStateBitOf, so the two differ
// on an unrecognised number: with Vacant at 0, a stored 9 is no empty lot here, though
// GetBuildingUnlockedState reports it as vacant.
bool SaveGameBuildings::IsBuildingEmptyLot(const Symbol& buildingId) const
{
    const serialization::Object entry = FindBuildingEntry(buildingId);
    if (!entry.IsValid() || m_BuildingStateVacant < 0)
        return true;
    return entry.Get<int32_t>("unlocked", m_BuildingStateVacant) == m_BuildingStateVacant;
}

// The common path of SetBuildingActive, SetBuildingConstructing and SetBuildingVacant. It finds or
// appends the entry, writes it, then brings the cached counts and the unlock cache into line.
// `state` must be a single state bit, and `time` is in UTC seconds.
void SaveGameBuildings::SetBuildingState(const Symbol& buildingId, int state, int index, int64_t time, int houseIndex)
{
    // Without the save's own numbers no state can be written truthfully.
    const int32_t number = BuildingStateNumber(state);
    if (number < 0)
        return;
    serialization::Object entry = FindBuildingEntry(buildingId);
    if (!entry.IsValid()) {
        if (!m_BuildingUnlocks.IsValid())
            m_BuildingUnlocks = m_Database->GetRoot().GetOrCreateArray(
                kSaveGameBuildingsName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        // A save brought up from an old layout holds the entries as
        // extended structs, which only the array's own element can be.
        entry = AppendSaveArrayElement(m_BuildingUnlocks);
        // When the append fails, nothing has been written and the counts and the cache still fit
        // the entries.
        if (!entry.IsValid())
            return;
        entry.Set("extra", m_Database->CreateObject());
        entry.Set("buildingid", buildingId);
    }
    entry.Set<int32_t>("unlocked", number);
    entry.Set<int64_t>("sublimate_time", time);
    // Stored with the entry so that GetBuildingBeingConstructed can filter by lot type without
    // looking the building up in the factory.
    entry.Set<int32_t>("lot_type", GetLotTypeFromBuildingID(buildingId));
    entry.Set<int32_t>("index", index);
    serialization::Object extra = entry.GetObject("extra");
    // An entry found in the save may lack this object. The new one has to be attached to the
    // entry, or the house index written below would not be reachable from it.
    if (!extra.IsValid()) {
        extra = m_Database->CreateObject();
        entry.Set("extra", extra);
    }
    extra.Set<int32_t>("index_house", houseIndex);

    // A change of state can move a building into or out of any of the three counts, so all of them
    // are taken afresh on the next request.
    ResetCounts();

    // Constructing and ready-to-add-Zeb buildings go into the cache as not unlocked.
    const bool unlocked = state == kBuildingUnlocked;
    for (BuildingUnlockPair& pair : m_BuildingUnlockCache) {
        if (pair.m_BuildingId == buildingId) {
            pair.m_Unlocked = unlocked;
            return;
        }
    }
    // Reached for a building the cache does not hold yet, such as one whose entry was appended
    // above.
    m_BuildingUnlockCache.push_back(BuildingUnlockPair { buildingId, unlocked });
}

// The time is set one second back, so it already lies in the past and nothing remains to wait for.
void SaveGameBuildings::SetBuildingActive(const Symbol& buildingId, int index, int houseIndex)
{
    SetBuildingState(buildingId, kBuildingUnlocked, index, Time::m_Time.NowUTC() - 1, houseIndex);
}

// Stores the moment the work ends, not its length: at 1000 with a duration of two minutes, the
// entry gets 1120.
void SaveGameBuildings::SetBuildingConstructing(const Symbol& buildingId, int index, const TimeValue& duration,
                                                int houseIndex)
{
    SetBuildingState(buildingId, kBuildingConstructing, index,
                     Time::m_Time.NowUTC() + duration.Get(Denomination::kSeconds), houseIndex);
}

// The entry stays in the array with its state set to vacant. GetHouseCount and GetWorkplaceCount
// depend on that, as they subtract vacant entries from a total.
void SaveGameBuildings::SetBuildingVacant(const Symbol& buildingId)
{
    SetBuildingState(buildingId, kBuildingVacant, -1, Time::m_Time.NowUTC() - 1, -1);
}

// 0 stands both for a building without an entry and for an entry without the field.
int64_t SaveGameBuildings::GetBuildingSublimationTime(const Symbol& buildingId) const
{
    return FindBuildingEntry(buildingId).Get<int64_t>("sublimate_time", 0);
}

// Aimed at an existing entry; unlike SetBuildingState, this appends none for an unknown building.
void SaveGameBuildings::SetBuildingSublimationTime(const Symbol& buildingId, int64_t time)
{
    FindBuildingEntry(buildingId).Set<int64_t>("sublimate_time", time);
}

// Falls back to the present moment, so a building with no recorded update shows no elapsed time,
// where a default of 0 would show decades.
int64_t SaveGameBuildings::GetBuildingUpdateTime(const Symbol& buildingId) const
{
    return FindBuildingEntry(buildingId).Get<int64_t>("last_update", Time::m_Time.NowUTC());
}

void SaveGameBuildings::SetBuildingUpdateTime(const Symbol& buildingId, int64_t time)
{
    FindBuildingEntry(buildingId).Set<int64_t>("last_update", time);
}

// Held in milliseconds and 32 bits, unlike the entry's other times, which are 64-bit seconds. The
// largest value is about 24.8 days.
void SaveGameBuildings::SetBuildingRewardTimeMillis(const Symbol& buildingId, int millis)
{
    FindBuildingEntry(buildingId).Set<int32_t>("reward_countdown_millis", millis);
}

// -1 means the building has no entry, while an entry that lacks the index reads as 0.
int SaveGameBuildings::GetBuildingDataHouseIndex(const Symbol& buildingId) const
{
    const serialization::Object entry = FindBuildingEntry(buildingId);
    if (!entry.IsValid())
        return -1;
    return entry.GetObject("extra").Get<int32_t>("index_house", 0);
}

// Appends without searching for an entry of the same id, so the caller must know that there is
// none: with two, FindBuildingEntry would return the earlier one. The state number and the array
// come straight from the database, so this works before TakeStateNumbers and TakeHandles have run.
void SaveGameBuildings::AddTownmapBuilding(const Symbol& buildingId, bool unlocked)
{
    const serialization::Enum states = m_Database->GetEnum("BuildingUnlockState");
    const int32_t number = states.IsValid() ? states.GetValue(unlocked ? "Unlocked" : "Vacant") : -1;
    serialization::Array entries = m_Database->GetRoot().GetOrCreateArray(
        kSaveGameBuildingsName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    if (!m_BuildingUnlocks.IsValid())
        m_BuildingUnlocks = entries;
    // A save brought up from an old layout holds the entries as extended
    // structs, which only the array's own element can be.
    serialization::Object entry = AppendSaveArrayElement(entries);
    if (!entry.IsValid())
        return;
    serialization::Object extra = m_Database->CreateObject();
    entry.Set("extra", extra);
    entry.Set("buildingid", buildingId);
    // Without the save's state numbers the state is left out: it reads vacant.
    if (number >= 0)
        entry.Set<int32_t>("unlocked", number);
    // -1 fills the time and both indexes until SetBuildingState writes real ones. The lot type is
    // not written here, so it reads as kLotTypeNone until then.
    entry.Set<int64_t>("sublimate_time", -1);
    entry.Set<int32_t>("index", -1);
    extra.Set<int32_t>("index_house", -1);
}

// Builds the cache from nothing and switches IsBuildingUnlocked over to it. Elements that are no
// valid object are left out.
void SaveGameBuildings::CacheBuildingUnlocks()
{
    m_BuildingUnlockCache.clear();
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        if (entry.IsValid())
            m_BuildingUnlockCache.push_back(
                BuildingUnlockPair { entry.GetSymbol("buildingid"), BuildingStateBitOf(entry) == kBuildingUnlocked });
    }
    m_BuildingUnlockCacheFilled = true;
    // Every load and every listing builds the cache: the count is a
    // developer's diagnostic, on the loading channel (off unless turned on),
    // not a line in the player's log at each start.
    if (!traceLoading.IsEnabled())
        return;
    const auto unlocked = std::count_if(m_BuildingUnlockCache.begin(), m_BuildingUnlockCache.end(),
                                        [](const BuildingUnlockPair& pair) { return pair.m_Unlocked; });
    traceLoading.GetStream() << "SaveGame: unlock cache of " << m_BuildingUnlockCache.size() << " buildings, "
                             << unlocked << " unlocked\n";
}

// The tests run in order and the first match decides, so a type that fits several abstract types
// gets the earliest. Without a factory or a known type the result is kLotTypeNone.
LotType SaveGameBuildings::GetLotTypeFromBuildingID(const Symbol& buildingId)
{
    const ObjectType* type = SaveGameBuildingType(buildingId);
    if (!type)
        return kLotTypeNone;
    if (type->IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)))
        return kLotTypeWorkplace;
    if (type->IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)))
        return kLotTypeBusiness;
    if (type->IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL)))
        return kLotTypeSocial;
    if (type->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)) || type->IsType(Symbol(OBJECT_MM_PLAYER_HOME)))
        return kLotTypeHouse;
    return kLotTypeNone;
}

// ---- Counts -----------------------------------------------------------------

bool SaveGameBuildings::IsHouseBuilding(const Symbol& buildingId)
{
    // The player's home counts as a house here, while CountHouseEntries leaves it out when asked
    // for NPC houses alone.
    const ObjectType* type = SaveGameBuildingType(buildingId);
    return type && (type->IsType(Symbol(OBJECT_MM_PLAYER_HOME)) || type->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)));
}

// The mask may join several state bits; an entry counts when its own bit is among them.
int SaveGameBuildings::CountHouseEntries(int stateMask, bool npcHousesOnly) const
{
    int count = 0;
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        // The validity test matters when the mask has the vacant bit: BuildingStateBitOf reads an
        // invalid entry as vacant, which would let it through.
        if (!entry.IsValid() || !(BuildingStateBitOf(entry) & stateMask))
            continue;
        const Symbol id = entry.GetSymbol("buildingid");
        if (npcHousesOnly) {
            const ObjectType* type = SaveGameBuildingType(id);
            if (type && type->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)))
                ++count;
        } else if (IsHouseBuilding(id)) {
            ++count;
        }
    }
    return count;
}

// Counts the entries in any state but vacant, so a building under construction is included.
// Invalid elements read as vacant and drop out without a test of their own. The result is kept
// until ResetCounts.
int SaveGameBuildings::GetBuildingCount() const
{
    if (m_CachedBuildingCount >= 0)
        return m_CachedBuildingCount;
    int count = 0;
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i)
        if (BuildingStateBitOf(m_BuildingUnlocks.GetObject(i)) != kBuildingVacant)
            ++count;
    m_CachedBuildingCount = count;
    return count;
}

// Works from the total downwards: the rows of the house cost table less the houses that are still
// vacant. With 12 rows and 9 vacant houses the count is 3. A house with no entry at all is not
// subtracted.
int SaveGameBuildings::GetHouseCount() const
{
    if (m_CachedHouseCount >= 0)
        return m_CachedHouseCount;
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const int rows = lots ? lots->GetHouseCostRowCount() : 0;
    // Never below 0: -1 is the mark of a count not yet taken.
    m_CachedHouseCount = std::max(0, rows - CountHouseEntries(kBuildingVacant, false));
    return m_CachedHouseCount;
}

// The same method as GetHouseCount, with the number of workplace lots as the total: 8 lots with 5
// vacant workplaces give 3.
int SaveGameBuildings::GetWorkplaceCount() const
{
    if (m_CachedWorkplaceCount >= 0)
        return m_CachedWorkplaceCount;
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    int count = lots ? lots->GetLotCount(kLotTypeWorkplace) : 0;
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        if (entry.IsValid() && BuildingStateBitOf(entry) == kBuildingVacant &&
            GetLotTypeFromBuildingID(entry.GetSymbol("buildingid")) == kLotTypeWorkplace)
            --count;
    }
    m_CachedWorkplaceCount = std::max(0, count);
    return m_CachedWorkplaceCount;
}

// Goes through the factory's types and not the save's entries. A type counts when its direct
// parent is `abstractType`, so one that derives through a further type in between is left out.
// With ALL_BUILDINGS_ON every direct child counts.
int SaveGameBuildings::GetTownmapBuildingCount(const Symbol& abstractType) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!factory)
        return 0;
    int count = 0;
    for (const ObjectType* type : factory->FindObjectTypes()) {
        const ObjectType* parent = type ? type->GetSuperType() : nullptr;
        if (parent && parent->GetID() == abstractType && IsBuildingUnlocked(type->GetID()))
            ++count;
    }
    return count;
}

int SaveGameBuildings::GetTownmapSocialBuildingCount() const
{
    return GetTownmapBuildingCount(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL));
}

int SaveGameBuildings::GetTownmapBusinessCount() const
{
    return GetTownmapBuildingCount(Symbol(OBJECT_ABSTRACT_BUSINESS));
}

int SaveGameBuildings::GetTownmapWorkplaceCount() const
{
    return GetTownmapBuildingCount(Symbol(OBJECT_ABSTRACT_WORKPLACE));
}

int SaveGameBuildings::GetTownmapNPCHouseCount() const
{
    return GetTownmapBuildingCount(Symbol(OBJECT_ABSTRACT_NPC_HOUSE));
}

// `lotTypeMask` has one bit for each lot type, at the position of its number: a lot type of 3 is
// matched by a mask with 8 in it. The first matching entry in array order is returned, or an empty
// symbol when there is none.
Symbol SaveGameBuildings::GetBuildingBeingConstructed(int lotTypeMask) const
{
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        if (BuildingStateBitOf(entry) != kBuildingConstructing)
            continue;
        const int32_t lotType = entry.Get<int32_t>("lot_type", kLotTypeNone);
        // The value comes from the save, so its range is checked before the shift; shifting by a
        // negative amount or by the full width of an int is undefined.
        if (lotType >= 0 && lotType < 31 && (lotTypeMask & (1 << lotType)))
            return entry.GetSymbol("buildingid");
    }
    return Symbol();
}

// ---- Prices and requirements --------------------------------------------------

int SaveGameBuildings::GetLifestylePointsRequiredToAddBuilding(LotType lotType) const
{
    // The price depends on how many buildings of the group stand already. Lot types other than
    // workplace and house share one group, found by subtraction: 12 buildings with 4 houses and 3
    // workplaces leave 5.
    int count = 0;
    if (lotType == kLotTypeWorkplace)
        count = GetWorkplaceCount();
    else if (lotType == kLotTypeHouse)
        count = GetHouseCount();
    else
        count = GetBuildingCount() - GetHouseCount() - GetWorkplaceCount();
    return BuildableLotData::GetLifestylePointsRequiredToAddZebOrBuilding(count);
}

int SaveGameBuildings::GetLifestylePointsRequiredToAddBuilding(const Symbol& buildingId) const
{
    return GetLifestylePointsRequiredToAddBuilding(GetLotTypeFromBuildingID(buildingId));
}

// Uses the house count, so adding a Zeb costs the same as adding a house at that moment.
int SaveGameBuildings::GetLifestylePointsRequiredToAddZeb() const
{
    return BuildableLotData::GetLifestylePointsRequiredToAddZebOrBuilding(GetHouseCount());
}

namespace {

// The level rule that follows the blocking reasons: the level the current
// requirements need when the player is below it, else 0.
int SaveGameLevelRule(const BuildableLot* requirements, int playerLevel)
{
    // With a needed level of 7, a player at level 5 gets 7 and a player at level 7 gets 0. Missing
    // requirements or no level requirement also give 0.
    const int needed = requirements ? requirements->GetRequirementCount(kReqTypeLevel) : 0;
    return playerLevel < needed ? needed : 0;
}

} // namespace

// The checks run from the most immediate obstacle onwards, and the first that applies is reported.
// The building passed in has no influence on the answer.
SaveGameBuildings::AddHouseRequirementEnum SaveGameBuildings::GetAddNewHouseRequirement(const Symbol&) const
{
    if (IsHouseConstructionInProgress())
        return kAddHouseConstructionInProgress;
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const BuildableLot* current = lots ? lots->GetCurrentNPCRequirements() : nullptr;
    if (!current)
        return kAddHouseNoLotLeft;
    // The enum also carries plain level numbers: a result that is none of the named reasons is the
    // level the player still has to reach, and 0 means that nothing stands in the way.
    return AddHouseRequirementEnum(SaveGameLevelRule(current, m_Progress.GetMetascoreLevel()));
}

SaveGameBuildings::AddZebRequirementEnum SaveGameBuildings::GetAddNewZebRequirement(const Symbol&,
                                                                                   int townmapZebCount) const
{
    const int zebs = townmapZebCount;
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    // The goal matters solely for the step from two Zebs to three; with other counts it is not
    // asked about.
    if (zebs == 2 && !SaveGameGoalTriggered(Symbol(GOAL_ZEBCOUNT_3)))
        return kAddZebThirdZebNotTriggered;
    // With 10 house lots this applies at 11 Zebs. Without lot data the total is 0, so it applies
    // at one Zeb.
    if (zebs == (lots ? lots->GetLotCount(kLotTypeHouse) : 0) + 1)
        return kAddZebNoHomeLeft;
    // A symbol converts to 0 when it is empty, so this asks whether any house is recorded for a
    // baby.
    if (int(GetBabyConstructionHouse()) != 0)
        return kAddZebBabyUnderConstruction;
    const BuildableLot* current = lots ? lots->GetCurrentZebRequirements() : nullptr;
    if (!current)
        return kAddZebNoZebLotLeft;
    // As for houses, the result may be a level number in place of a named reason.
    return AddZebRequirementEnum(SaveGameLevelRule(current, m_Progress.GetMetascoreLevel()));
}

bool SaveGameBuildings::CanShowBuildBusiness() const
{
    return SaveGameGoalTriggered(Symbol(GOAL_BUILD_1_BUSINESSES));
}

bool SaveGameBuildings::CanShowBuildSocialBuilding() const
{
    return SaveGameGoalTriggered(Symbol(GOAL_BUILD_1_BUSINESSES));
}

bool SaveGameBuildings::CanShowBuildWorkplace() const
{
    return SaveGameGoalTriggered(Symbol(GOAL_TUTE_BUILD_WORK));
}

// ---- Town map player data ------------------------------------------------------

int SaveGameBuildings::GetTownmapValue() const
{
    return m_PlayerData.Get<int32_t>("townmapValue", 0);
}

int SaveGameBuildings::GetTownmapValueMax() const
{
    return m_PlayerData.Get<int32_t>("townmapValue_Max", 0);
}

// The maximum is a high-water mark that does not fall with the value: after a peak of 50, setting
// 30 stores 30 and leaves the maximum at 50.
void SaveGameBuildings::SetTownmapValue(int value)
{
    m_PlayerData.Set<int32_t>("townmapValue", value);
    m_PlayerData.Set<int32_t>("townmapValue_Max", std::max(value, GetTownmapValueMax()));
}

void SaveGameBuildings::AdjustTownmapValue(int delta)
{
    // Summed wide and held to 32 bits: a large rise must not wrap negative.
    const int64_t sum = int64_t(GetTownmapValue()) + delta;
    // For example, 2147483600 plus 100 is held at 2147483647.
    const int value = SaturateToInt32(sum);
    // The reward data is told before SetTownmapValue runs, because it needs the maximum from
    // before this rise; afterwards the stored maximum would already include the new value. A fall
    // or a change of 0 is not reported.
    if (delta > 0)
        TownValueRewardData::GetInstance()->OnTownValueIncrease(GetTownmapValueMax(), value);
    SetTownmapValue(value);
}

Symbol SaveGameBuildings::LoadIntoTownmapBuilding() const
{
    return m_PlayerData.GetSymbol("load_into_townmap");
}

Symbol SaveGameBuildings::GetHouseTemplateUnderConstruction() const
{
    return m_PlayerData.GetSymbol("building_house_template");
}

Symbol SaveGameBuildings::GetNPCMoveInHouse() const
{
    return m_PlayerData.GetSymbol("npc_move_in_house");
}

// Empty when no house is recorded. GetAddNewZebRequirement refuses another Zeb while this is set,
// and RepairBrokenConstructionState takes it as proof that construction is real.
Symbol SaveGameBuildings::GetBabyConstructionHouse() const
{
    return m_PlayerData.GetSymbol("baby_construction_house");
}

void SaveGameBuildings::SetLoadIntoTownmapBuilding(const Symbol& building)
{
    m_PlayerData.Set("load_into_townmap", building);
}

void SaveGameBuildings::SetHouseTemplateUnderConstruction(const Symbol& houseTemplate)
{
    m_PlayerData.Set("building_house_template", houseTemplate);
}

void SaveGameBuildings::SetNPCMoveInHouse(const Symbol& house)
{
    m_PlayerData.Set("npc_move_in_house", house);
}

void SaveGameBuildings::SetBabyConstructionHouse(const Symbol& house)
{
    m_PlayerData.Set("baby_construction_house", house);
}

bool SaveGameBuildings::IsBuildingConstructionInProgress() const
{
    return m_PlayerData.Get<bool>("building_construction_in_progress", false);
}

// Kept apart from the flag for buildings in general. This one makes GetAddNewHouseRequirement
// refuse a new house for as long as it is set.
bool SaveGameBuildings::IsHouseConstructionInProgress() const
{
    return m_PlayerData.Get<bool>("house_construction_in_progress", false);
}

void SaveGameBuildings::SetBuildingConstructionInProgress(bool on)
{
    m_PlayerData.Set("building_construction_in_progress", on);
}

void SaveGameBuildings::SetHouseConstructionInProgress(bool on)
{
    m_PlayerData.Set("house_construction_in_progress", on);
}

// ---- Build mode and families -------------------------------------------------

bool SaveGameBuildings::BuildModeIsUnlocked() const
{
    // Without a stored unlock level the default is 0, so any player level from 0 up opens build
    // mode.
    return m_Progress.GetMetascoreLevel() >= m_Metascore.Get<int32_t>("build_mode_unlock_level", 0);
}

// A save without the field reads as true, so the locks hold until EndPersistantBuildModeLocks
// writes false.
bool SaveGameBuildings::UsingPersistantBuildModeLocks() const
{
    return m_Database->GetRoot().Get<bool>("build_mode_persistant_locks", true);
}

void SaveGameBuildings::EndPersistantBuildModeLocks()
{
    m_Database->GetRoot().Set("build_mode_persistant_locks", false);
}

// Stored at the root of the save, where DeserializeBuildModeLock reads it back; a later call
// replaces the earlier event.
void SaveGameBuildings::SerializeBuildModeLock(const Symbol& helpEvent)
{
    m_Database->GetRoot().Set("build_mode_lock_help_event", helpEvent);
}

Symbol SaveGameBuildings::DeserializeBuildModeLock() const
{
    return m_Database->GetRoot().GetSymbol("build_mode_lock_help_event");
}

// Returns the apartment of the first family with the id. An empty symbol may mean an unknown
// family or one without a recorded apartment.
Symbol SaveGameBuildings::GetApartmentHouseIDForFamily(const Symbol& familyId) const
{
    const serialization::Array families = m_Database->GetRoot().GetArray("families");
    for (int i = 0; i < families.Size(); ++i) {
        const serialization::Object family = families.GetObject(i);
        if (family.IsValid() && Symbol(family.GetSymbol("familyid")) == familyId)
            return family.GetSymbol("apartmentid");
    }
    return Symbol();
}

// ---- The construction flag repair ---------------------------------------------

void SaveGameBuildings::RepairBrokenConstructionState()
{
    // Clears a house construction flag that nothing else in the save supports. Left set, it would
    // make GetAddNewHouseRequirement answer that construction is in progress, with no construction
    // there to finish and clear it.
    if (!IsHouseConstructionInProgress())
        return;
    // A house recorded for a baby or for an NPC moving in is reason enough to leave the flag
    // alone.
    if (int(GetBabyConstructionHouse()) != 0 || int(GetNPCMoveInHouse()) != 0)
        return;
    // An NPC house that is being built or waits for its Zeb also justifies the flag. The player's
    // home is not counted, since the second argument limits the search to NPC houses.
    if (CountHouseEntries(kBuildingConstructing | kBuildingReadyToAddZeb, true) > 0)
        return;
    SetHouseConstructionInProgress(false);
}

} // namespace qf::app
