// The save game's questions about its whole population of Zebs: the player's
// Zeb, the household flags, single records, lists of ids and counts, and
// which houses are empty or may be demolished. Every query walks the records
// in the order of "zebs".
#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"

#include <algorithm>
#include <vector>

namespace qf::app {

namespace {

// The getter and the setter of the player Zeb share this key; if they differed, a stored choice
// would read back as the default id once the save is loaded again.
constexpr const char kPopulationPlayerZebKey[] = "player_zeb";

// Whether the record's running action moves it out of the scene.
bool PopulationIsLeavingScene(const ZebRecord& record)
{
    // The action id 0 stands for no running action, so an idle Zeb counts as staying.
    const Symbol running = record.GetActiveAction();
    if (int(running) == 0)
        return false;
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* action = actions ? actions->GetAction(running) : nullptr;
    // An action id that the factory does not know, or a missing factory, also counts as staying: a
    // Zeb is left out of a count just when a known action carries the flag.
    return action && action->HasFlag(Action::ChangesScene);
}

} // namespace

// The test asks the type definition, so a broad type such as OBJECT_ADULT_ZEB also matches a
// record of type OBJECT_ADULT. A record whose type has no definition matches nothing and drops out
// of every query that filters through here.
bool SaveGame::IsZebOfType(const ZebRecord& record, const Symbol& type)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* objectType = factory ? factory->GetObjectType(record.GetObjectType()) : nullptr;
    return objectType && objectType->IsType(type);
}

// The lock is asked of the building the Zeb lives in, not of the place where it stands, so a Zeb
// from a locked home stays excluded while it visits an unlocked one.
bool SaveGame::IsHomeBuildingUnlocked(const ZebRecord& record) const
{
    // A home without a house record stands for the empty building.
    const HouseRecordPointer house = GetHouseRecord(record.GetHome());
    return IsBuildingUnlocked(house ? house->GetTownObjectType() : Symbol());
}

// This is the shared filter behind the map, presence and empty-house queries. A change here shifts
// GetTownmapZebCount, GetZebsAtHouse, IsEmptyHouse and GetEmptyHouseCount together.
bool SaveGame::IsControllable(const ZebRecord& record) const
{
    return !record.IsDead() && IsZebOfType(record, Symbol(OBJECT_ABSTRACT_ZEB)) && IsHomeBuildingUnlocked(record);
}

// ---- The player Zeb and the household flags ----------------------------------

Symbol SaveGame::GetPlayerZeb() const
{
    // The id 0 means that nothing has been cached yet. After the first read the player data is no
    // longer consulted, so a change of player has to go through SetPlayerZeb; writing the key
    // directly would go unnoticed here.
    if (int(m_PlayerZebId) != 0)
        return m_PlayerZebId;
    m_PlayerZebId = FindPlayerData().Get<Symbol>(kPopulationPlayerZebKey, Symbol(ZEB_PLAYER_CREATED));
    return m_PlayerZebId;
}

void SaveGame::SetPlayerZeb(Symbol id)
{
    // Cache and player data are written together, so GetPlayerZeb and the next save agree on the
    // id.
    m_PlayerZebId = id;
    GetPlayerData().Set(kPopulationPlayerZebKey, id);
}

bool SaveGame::GetZebWasDeleted() const
{
    // A save without the key reads as false, as with the two other household flags below.
    return FindPlayerData().Get<bool>("zeb_was_deleted", false);
}

void SaveGame::SetZebWasDeleted(bool deleted)
{
    GetPlayerData().Set("zeb_was_deleted", deleted);
}

bool SaveGame::GetInfantWasAdded() const
{
    return FindPlayerData().Get<bool>("infant_was_added", false);
}

void SaveGame::SetInfantWasAdded(bool added)
{
    GetPlayerData().Set("infant_was_added", added);
}

bool SaveGame::GetNPCWasAdded()
{
    return FindPlayerData().Get<bool>("npc_was_added", false);
}

void SaveGame::SetNPCWasAdded(bool added)
{
    GetPlayerData().Set("npc_was_added", added);
}

// ---- Single records ------------------------------------------------------------

SaveGame::ZebRecordPointer SaveGame::GetZebRecord(const Symbol& id)
{
    // Dead records are found too, so a caller that needs a living Zeb has to ask IsDead itself. If
    // two records shared an id, the earlier one would win.
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (record->GetID() == id)
            return record;
    }
    return nullptr;
}

// The const overload does the same search but hands out a pointer to a const record, so a const
// save does not give write access this way.
std::shared_ptr<const ZebRecord> SaveGame::GetZebRecord(const Symbol& id) const
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (record->GetID() == id)
            return record;
    }
    return nullptr;
}

SaveGame::ZebRecordPointer SaveGame::FindDeadZebRecordOfType(const Symbol& type)
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Neither the home nor its lock matters here; the first dead record that fits the type is
        // taken.
        if (record->IsDead() && IsZebOfType(*record, type))
            return record;
    }
    return nullptr;
}

SaveGame::ZebRecordPointer SaveGame::GetFirstAvailableAdult() const
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // IsAdult is asked of the record, while GetAdultZebIds tests the object type against
        // OBJECT_ADULT_ZEB. They are two separate tests, so a change to one does not carry over to
        // the other.
        if (IsControllable(*record) && record->IsAdult())
            return record;
    }
    return nullptr;
}

// ---- Lists of ids --------------------------------------------------------------

SaveGame::ZebIdList SaveGame::GetZebIds() const
{
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Death is the sole reason to be left out, so Zebs with a locked home or an undefined type
        // are still listed.
        if (!record->IsDead())
            ids.push_back(record->GetID());
    }
    return ids;
}

// The lock of the home is not tested, unlike in GetZebCountByType, so the list can be longer than
// the count for the same type. With four adults in unlocked homes and one in a locked home, the
// list has five ids and the count is 4.
SaveGame::ZebIdList SaveGame::GetZebIdsByType(const Symbol& type) const
{
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (!record->IsDead() && IsZebOfType(*record, type))
            ids.push_back(record->GetID());
    }
    return ids;
}

SaveGame::ZebIdList SaveGame::GetControllableZebIds() const
{
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (IsControllable(*record))
            ids.push_back(record->GetID());
    }
    return ids;
}

SaveGame::ZebIdList SaveGame::GetAdultZebIds() const
{
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (!record->IsDead() && IsZebOfType(*record, Symbol(OBJECT_ADULT_ZEB)) && IsHomeBuildingUnlocked(*record))
            ids.push_back(record->GetID());
    }
    return ids;
}

SaveGame::ZebIdList SaveGame::GetOccupantsOfHouse(Symbol house)
{
    // The type is looked up once per record because two tests need it. A record of undefined type
    // fails both ways and is no occupant.
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Occupants are chosen by home, wherever they are now, and a locked home does not exclude
        // them.
        if (record->IsDead() || record->GetHome() != house)
            continue;
        const ObjectType* type = factory ? factory->GetObjectType(record->GetObjectType()) : nullptr;
        if (type && !type->IsType(Symbol(OBJECT_SPECIAL_ZEB)) &&
            !type->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)))
            ids.push_back(record->GetID());
    }
    return ids;
}

SaveGame::ZebIdList SaveGame::GetZebsAtHouse(Symbol place)
{
    ZebIdList ids;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Presence goes by map location: visitors are listed, and residents who are out are not.
        if (IsControllable(*record) && record->GetMapLocation() == place)
            ids.push_back(record->GetID());
    }
    return ids;
}

// ---- Counts ----------------------------------------------------------------------

int SaveGame::GetZebCountByType(const Symbol& type) const
{
    int count = 0;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // For OBJECT_ADULT_ZEB these are the same three tests as in GetAdultZebIds, so the count
        // equals the length of that list.
        if (!record->IsDead() && IsZebOfType(*record, type) && IsHomeBuildingUnlocked(*record))
            ++count;
    }
    return count;
}

int SaveGame::GetAdultCountLivingAtHouse(Symbol house)
{
    int count = 0;
    // The adult list has already dropped homes in locked buildings, so such a house gives 0 even
    // if an adult lives there.
    for (const Symbol& id : GetAdultZebIds()) {
        const ZebRecordPointer record = GetZebRecord(id);
        if (record && record->GetHome() == house)
            ++count;
    }
    return count;
}

int SaveGame::GetCountZebsWithPreviousLocation(Symbol place)
{
    int count = 0;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Type and lock are ignored on purpose of the count: any living Zeb with this previous
        // location is enough to make CanDemolishHouse refuse.
        if (!record->IsDead() && record->GetPreviousLocation() == place)
            ++count;
    }
    return count;
}

int SaveGame::GetTownmapZebCount() const
{
    int count = 0;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // A Zeb whose home is LIMBO is controllable but has no house on the map, so it is not
        // counted.
        if (IsControllable(*record) && record->GetHome() != Symbol(LIMBO))
            ++count;
    }
    return count;
}

int SaveGame::GetZebCountCareer(const Symbol& career) const
{
    int count = 0;
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // An adult without a career entry reads as the empty Symbol, so asking for the empty
        // Symbol counts the adults that have no career.
        if (IsControllable(*record) && record->IsAdult() &&
            record->GetZebObject().GetObject("career").Get<Symbol>("career", Symbol()) == career)
            ++count;
    }
    return count;
}

int SaveGame::GetZebTypeCountAtHouse(Symbol place, Symbol kind)
{
    // The kind selects one of the record's own age tests, which the loop then calls through this
    // member pointer. It stays null for any other kind.
    bool (ZebRecord::*test)() const = nullptr;
    // The kinds are compared for equality, not through IsType, so a more specific type than the
    // four named here gives 0.
    if (kind == Symbol(OBJECT_ADULT_ZEB))
        test = &ZebRecord::IsAdult;
    else if (kind == Symbol(OBJECT_INFANT))
        test = &ZebRecord::IsInfant;
    else if (kind == Symbol(OBJECT_TWEEN))
        test = &ZebRecord::IsTween;
    else if (kind == Symbol(OBJECT_TODDLER))
        test = &ZebRecord::IsToddler;
    if (!test)
        return 0;
    int count = 0;
    for (const Symbol& id : GetZebsAtHouse(place)) {
        const ZebRecordPointer record = GetZebRecord(id);
        // A Zeb on its way out still has this place as its map location and would be counted
        // without the last test. With four adults present, one of them running a scene-changing
        // action, the result is 3.
        if (record && ((*record).*test)() && !PopulationIsLeavingScene(*record))
            ++count;
    }
    return count;
}

int SaveGame::GetInfantCountAtHouse(Symbol place)
{
    return GetZebTypeCountAtHouse(place, Symbol(OBJECT_INFANT));
}

int SaveGame::GetToddlerCountAtHouse(Symbol place)
{
    return GetZebTypeCountAtHouse(place, Symbol(OBJECT_TODDLER));
}

int SaveGame::GetTweenCountAtHouse(Symbol place)
{
    return GetZebTypeCountAtHouse(place, Symbol(OBJECT_TWEEN));
}

int SaveGame::GetAdultCountAtHouse(Symbol place)
{
    return GetZebTypeCountAtHouse(place, Symbol(OBJECT_ADULT_ZEB));
}

// ---- Tests -------------------------------------------------------------------------

Symbol SaveGame::GetHouseOccupantOfAbstractType(const Symbol& abstractType, const Symbol& house) const
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // The result is the occupant's concrete object type, not its id; with several matches the
        // first in record order decides, and the empty Symbol means none.
        if (!record->IsDead() && record->GetHome() == house && IsZebOfType(*record, abstractType))
            return record->GetObjectType();
    }
    return Symbol();
}

bool SaveGame::IsChildLivingAtHouse(const Symbol& house) const
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // Any controllable resident that is not an adult counts, which is not the IsChild test
        // that IsChildAtHouse uses. Home is compared here, map location there.
        if (IsControllable(*record) && record->GetHome() == house && !record->IsAdult())
            return true;
    }
    return false;
}

bool SaveGame::IsChildAtHouse(const Symbol& place, bool babysittingOnly) const
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (!IsControllable(*record) || record->GetMapLocation() != place)
            continue;
        // The flag swaps one test for the other; it does not narrow IsChild further.
        if (babysittingOnly ? record->RequiresBabysitting() : record->IsChild())
            return true;
    }
    return false;
}

bool SaveGame::IsChildLeavingTo(Symbol place)
{
    for (const ZebRecordPointer& record : m_ZebRecords) {
        // The fourth argument is compared as the destination of ACTION_LEAVEAREA, so the action is
        // checked first; another action could hold the same Symbol there with a different meaning.
        if (IsControllable(*record) && record->RequiresBabysitting() &&
            record->GetActiveAction() == Symbol(ACTION_LEAVEAREA) && record->GetActiveActionArg4() == place)
            return true;
    }
    return false;
}

// ---- Repair ------------------------------------------------------------------------

void SaveGame::PurgeErroneousZebs(const Symbol& house, const Symbol& keep)
{
    // Records are marked dead and stay in the list, so ids, order and held pointers remain valid.
    // If "keep" matches no adult of the house, none of them is spared.
    for (const ZebRecordPointer& record : m_ZebRecords) {
        if (!record->IsDead() && record->IsAdult() && record->GetHome() == house && record->GetID() != keep)
            record->SetDead(true);
    }
}

// ---- Houses and the Zebs in them ------------------------------------------------

bool SaveGame::CanDemolishHouse(const Symbol& houseId)
{
    if (GetCountZebsWithPreviousLocation(houseId) >= 1 || m_Buildings.GetBabyConstructionHouse() == houseId)
        return false;
    // Anyone alive and present blocks the demolition, controllable or not, except the two kinds of
    // cleaner. Residents who are elsewhere do not block it, since home is not asked.
    for (const ZebRecordPointer& zeb : m_ZebRecords)
        if (!zeb->IsDead() && zeb->GetMapLocation() == houseId && !zeb->IsPeeCleaner() && !zeb->IsPoolCleaner())
            return false;
    return true;
}

bool SaveGame::IsEmptyHouse(const Symbol& houseId) const
{
    // A house lived in just by Zebs that are not controllable, such as a pet, counts as empty, and
    // so does one with visitors but no residents.
    for (const Symbol& id : GetControllableZebIds()) {
        const std::shared_ptr<const ZebRecord> zeb = GetZebRecord(id);
        if (zeb && zeb->GetHome() == houseId)
            return false;
    }
    return true;
}

int SaveGame::GetEmptyHouseCount() const
{
    // Homes are house ids while the building entries carry building types, so each home is
    // translated through its house record first. Repeated types do no harm, as the list is merely
    // searched.
    std::vector<Symbol> lived;
    for (const Symbol& id : GetControllableZebIds()) {
        const std::shared_ptr<const ZebRecord> zeb = GetZebRecord(id);
        const HouseRecordPointer home = zeb ? GetHouseRecord(zeb->GetHome()) : nullptr;
        if (home)
            lived.push_back(home->GetTownObjectType());
    }
    int count = 0;
    const serialization::Array& entries = m_Buildings.GetEntries();
    for (int i = 0; i < entries.Size(); ++i) {
        const serialization::Object entry = entries.GetObject(i);
        const Symbol building = entry.GetSymbol("buildingid");
        // The validity test comes first so that an invalid entry never reaches the state lookup. A
        // building in the vacant state is not an empty house here: what counts is a house past
        // that state in which no controllable Zeb lives.
        if (entry.IsValid() && m_Buildings.BuildingStateBitOf(entry) != kBuildingVacant &&
            SaveGameBuildings::IsHouseBuilding(building) &&
            std::find(lived.begin(), lived.end(), building) == lived.end())
            ++count;
    }
    return count;
}

} // namespace qf::app
