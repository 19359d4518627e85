// The save game's houses: the list of house records over the root array
// "houses", creating and taking over houses, and the questions asked about
// the objects of the town's houses.
#include "savegame/SaveGameHouses.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "buildmode/Footprint.h"
#include "data/HouseTemplateData.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "worldgrid/Tile.h"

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

// The storeys the house's rooms stand on: one above the highest room that
// lies on a storey a house has, at least the ground.
int32_t SaveGameHouseStoreysOfRooms(const HouseRecord& record)
{
    int32_t storeys = 1;
    const int count = record.GetRoomCount();
    for (int i = 0; i < count; ++i) {
        const HouseRecord::RoomPointer room = record.GetRoom(i);
        const int32_t storey = room ? room->GetFootprint().m_Floor : 0;
        if (storey >= 0 && storey < kMaxStoreys)
            storeys = std::max(storeys, storey + 1);
    }
    return storeys;
}

// A storey count outside what a house holds is damage: the world would lay a
// layer for each and the house its walls, and the game would stall. The
// house keeps the storeys its rooms stand on.
void SaveGameHouseRepairStoreys(HouseRecord& record)
{
    const int32_t floors = record.GetFloors();
    if (floors >= 1 && floors <= kMaxStoreys)
        return;
    const int32_t kept = SaveGameHouseStoreysOfRooms(record);
    log::warn.GetStream() << "SaveGame: house " << record.GetID().c_str() << " holds " << floors
                          << " storeys, outside 1 to " << kMaxStoreys << "; it keeps " << kept
                          << ", the storeys its rooms stand on\n";
    record.SetFloors(kept);
}

} // namespace

void SaveGameHouses::PopulateHouseRecordList()
{
    const serialization::Array houses = m_Database->GetRoot().GetArray(kSaveGameHousesName);
    for (int i = 0; i < houses.Size(); ++i) {
        auto record = std::make_shared<HouseRecord>(houses.GetObject(i));
        SaveGameHouseRepairStoreys(*record);
        m_HouseRecords.push_back(std::move(record));
    }
}

SaveGameHouses::HouseRecordPointer SaveGameHouses::GetHouseRecord(const Symbol& houseId) const
{
    for (const HouseRecordPointer& record : m_HouseRecords)
        if (record->GetID() == houseId)
            return record;
    return nullptr;
}

SaveGameHouses::HouseRecordPointer SaveGameHouses::GetHouseRecordWithTownObjectType(const Symbol& type) const
{
    for (const HouseRecordPointer& record : m_HouseRecords)
        if (record->GetTownObjectType() == type)
            return record;
    return nullptr;
}

void SaveGameHouses::ModifyOrCreateHouseRecord(const Symbol& houseId, const serialization::Object& house)
{
    if (const HouseRecordPointer record = GetHouseRecord(houseId)) {
        m_Database->BeginClone(*m_Database);
        record->StealHouseFrom(m_Database->CloneObject(house), CString());
        return;
    }
    auto record = std::make_shared<HouseRecord>(house);
    record->SetID(houseId);
    m_HouseRecords.push_back(record);
    serialization::Array houses = m_Database->GetRoot().GetOrCreateArray(
        kSaveGameHousesName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    const int count = houses.Size();
    houses.Resize(count + 1);
    houses.Set(count, house);
}

void SaveGameHouses::ReplaceHouseRecord(const Symbol& houseId, const serialization::Object& house,
                                        const CString& networkId)
{
    const HouseRecordPointer record = GetHouseRecord(houseId);
    if (!record) {
        log::warn.GetStream() << "SaveGame: no house " << houseId.c_str() << " to replace\n";
        return;
    }
    m_Database->BeginClone(*m_Database);
    record->StealHouseFrom(m_Database->CloneObject(house), networkId);
}

void SaveGameHouses::SetupNewHouseRecord(serialization::Object house, const Symbol& houseId,
                                         const Symbol& townObjectType)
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

void SaveGameHouses::PushHouseTemplates()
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

int SaveGameHouses::GetHighestPricedObject(const Symbol& objectType) const
{
    int highest = 0;
    for (const HouseRecordPointer& record : m_HouseRecords) {
        if (int(record->GetTownObjectType()) == 0)
            continue;
        highest = std::max(highest, record->GetHighestPricedObject(objectType));
    }
    return highest;
}

bool SaveGameHouses::SomeoneOwnsObject(const Symbol& objectType, bool skipCommunityLots) const
{
    for (const HouseRecordPointer& record : m_HouseRecords) {
        if (int(record->GetTownObjectType()) == 0 || (skipCommunityLots && record->IsCommunityLot()))
            continue;
        if (record->HasObject(objectType))
            return true;
    }
    return false;
}

} // namespace qf::app
