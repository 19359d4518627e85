// The save game's houses: the list of house records over the root array
// "houses", creating and taking over houses, and the questions the game asks
// about whole houses of the town.
#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "data/HouseTemplateData.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Struct.h"

#include <algorithm>

namespace qf::app {

namespace {

constexpr const char kSaveGameHousesName[] = "houses";

// Lot sizes whose templates the developer push writes back.
struct SaveGameHouseLotSize {
    int32_t m_Width;
    int32_t m_Height;
};
constexpr SaveGameHouseLotSize kSaveGamePushedLotSizes[] = { { 18, 18 }, { 36, 18 } };

} // namespace

void SaveGame::PopulateHouseRecordList()
{
    const serialization::Array houses = GetRoot().GetArray(kSaveGameHousesName);
    for (int i = 0; i < houses.Size(); ++i)
        m_HouseRecords.push_back(std::make_shared<HouseRecord>(houses.GetObject(i)));
}

SaveGame::HouseRecordPointer SaveGame::GetHouseRecord(const Symbol& houseId) const
{
    for (const HouseRecordPointer& record : m_HouseRecords)
        if (record->GetID() == houseId)
            return record;
    return nullptr;
}

SaveGame::HouseRecordPointer SaveGame::GetHouseRecordWithTownObjectType(const Symbol& type) const
{
    for (const HouseRecordPointer& record : m_HouseRecords)
        if (record->GetTownObjectType() == type)
            return record;
    return nullptr;
}

void SaveGame::ModifyOrCreateHouseRecord(const Symbol& houseId, const serialization::Object& house)
{
    if (const HouseRecordPointer record = GetHouseRecord(houseId)) {
        m_Database->BeginClone(*m_Database);
        record->StealHouseFrom(m_Database->CloneObject(house), CString());
        return;
    }
    auto record = std::make_shared<HouseRecord>(house);
    record->SetID(houseId);
    m_HouseRecords.push_back(record);
    serialization::Array houses = GetRoot().GetOrCreateArray(
        kSaveGameHousesName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    const int count = houses.Size();
    houses.Resize(count + 1);
    houses.Set(count, house);
}

void SaveGame::ReplaceHouseRecord(const Symbol& houseId, const serialization::Object& house, const CString& networkId)
{
    const HouseRecordPointer record = GetHouseRecord(houseId);
    if (!record) {
        log::warn.GetStream() << "SaveGame: no house " << houseId.c_str() << " to replace\n";
        return;
    }
    m_Database->BeginClone(*m_Database);
    record->StealHouseFrom(m_Database->CloneObject(house), networkId);
}

void SaveGame::SetupNewHouseRecord(serialization::Object house, const Symbol& houseId, const Symbol& townObjectType)
{
    house.Set("houseid", houseId);
    house.Set("town_object_type", townObjectType);
    serialization::Object extra = m_Database->CreateObject();
    const serialization::Struct room2 = m_Database->GetStruct("Room2");
    if (room2.IsValid()) {
        extra.Set("rooms", m_Database->CreateArray(room2, 0));
    } else {
        // A save that declares neither room struct gets plain objects, so
        // that the house still has its (empty) rooms array.
        const serialization::Struct room = m_Database->GetStruct("Room");
        house.Set("rooms", room.IsValid() ? m_Database->CreateArray(room, 0)
                                          : m_Database->CreateArray(
                                                serialization::FieldType(serialization::TYPE_OBJECT, 0), 0));
    }
    house.Set("extra", extra);
}

void SaveGame::PushHouseTemplates()
{
    HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (!templates)
        return;
    vnstl::vector<Symbol> ids;
    for (const SaveGameHouseLotSize& size : kSaveGamePushedLotSizes)
        templates->GetHouseTemplateIDs(ids, true, size.m_Width, size.m_Height);
    for (const Symbol& id : ids)
        if (const HouseRecordPointer record = GetHouseRecord(id))
            templates->ReplaceHouseTemplate(id, record->GetRecordObject());
}

int SaveGame::GetHighestPricedObject(const Symbol& objectType) const
{
    int highest = 0;
    for (const HouseRecordPointer& record : m_HouseRecords) {
        if (int(record->GetTownObjectType()) == 0)
            continue;
        highest = std::max(highest, record->GetHighestPricedObject(objectType));
    }
    return highest;
}

bool SaveGame::SomeoneOwnsObject(const Symbol& objectType, bool skipCommunityLots) const
{
    for (const HouseRecordPointer& record : m_HouseRecords) {
        if (int(record->GetTownObjectType()) == 0 || (skipCommunityLots && record->IsCommunityLot()))
            continue;
        if (record->HasObject(objectType))
            return true;
    }
    return false;
}

bool SaveGame::CanDemolishHouse(const Symbol& houseId)
{
    if (GetCountZebsWithPreviousLocation(houseId) >= 1 || GetBabyConstructionHouse() == houseId)
        return false;
    for (const ZebRecordPointer& zeb : m_ZebRecords)
        if (!zeb->IsDead() && zeb->GetMapLocation() == houseId && !zeb->IsPeeCleaner() && !zeb->IsPoolCleaner())
            return false;
    return true;
}

bool SaveGame::IsEmptyHouse(const Symbol& houseId) const
{
    for (const Symbol& id : GetControllableZebIds()) {
        const std::shared_ptr<const ZebRecord> zeb = GetZebRecord(id);
        if (zeb && zeb->GetHome() == houseId)
            return false;
    }
    return true;
}

int SaveGame::GetEmptyHouseCount() const
{
    std::vector<Symbol> lived;
    for (const Symbol& id : GetControllableZebIds()) {
        const std::shared_ptr<const ZebRecord> zeb = GetZebRecord(id);
        const HouseRecordPointer home = zeb ? GetHouseRecord(zeb->GetHome()) : nullptr;
        if (home)
            lived.push_back(home->GetTownObjectType());
    }
    int count = 0;
    for (int i = 0; i < m_BuildingUnlocks.Size(); ++i) {
        const serialization::Object entry = m_BuildingUnlocks.GetObject(i);
        const Symbol building = entry.GetSymbol("buildingid");
        if (entry.IsValid() && BuildingStateBitOf(entry) != kBuildingVacant && IsHouseBuilding(building) &&
            std::find(lived.begin(), lived.end(), building) == lived.end())
            ++count;
    }
    return count;
}

} // namespace qf::app
