// The house record's fields, its placed objects, and the room and pool lists
// kept equal to the house's arrays through every add and remove.
#include "savegame/HouseRecord.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveArrayElement.h"
#include "buildmode/Footprint.h"
#include "game/Time.h"
#include "house/PoolRecord.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "ui/StringHelper.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace qf::app {
namespace {

// The town-map models face a quarter turn away from the map's rotation.
constexpr int kHouseRecordTownRotationOffset = 90;

// The element of `array` that is `object`: the one at `hint` when it is,
// else the first; -1 when none is. Empty handles match nothing.
int HouseRecordFindElement(const serialization::Array& array, const serialization::Object& object, int hint)
{
    // Checked before the loop, so that an empty handle is not compared with elements that may be
    // empty too.
    if (!object.IsValid())
        return -1;
    const int count = array.Size();
    // A record's list index normally equals its element index, so the hint saves the scan. It is
    // verified first, and a wrong or negative hint merely falls through to the search.
    if (hint >= 0 && hint < count && array.GetObject(hint) == object)
        return hint;
    for (int index = 0; index < count; ++index)
        if (array.GetObject(index) == object)
            return index;
    return -1;
}

// A new element at the end of `array` holding a new object of the struct
// `structName` (an ad-hoc object where the save lacks the struct), or the
// struct element itself for an array of inline structs. An empty handle,
// with the array as it was, when the array cannot take it.
serialization::Object HouseRecordAppendStructObject(serialization::Array& array, const char* structName)
{
    // The database is taken from the array below, so an invalid array has to leave here.
    if (!array.IsValid())
        return serialization::Object();
    serialization::Database& database = *array.GetDatabase();
    const int index = array.Size();
    array.Resize(index + 1);
    // In an array of inline structs the new slot is usable at once. In an array of objects it is
    // still empty and needs an object created for it.
    serialization::Object element = array.GetObject(index);
    if (!element.IsValid()) {
        const serialization::Struct definition = database.GetStruct(structName);
        const serialization::Object created =
            definition.IsValid() ? database.CreateObject(definition) : database.CreateObject();
        // The element is read back from the array, so the caller gets the handle of what is really
        // stored there.
        if (created.IsValid() && array.Set(index, created))
            element = array.GetObject(index);
    }
    if (!element.IsValid()) {
        // Back to the old size, so a failed append leaves no empty slot at the end.
        array.Resize(index);
        return serialization::Object();
    }
    return element;
}

// Whether the tile lies in the footprint, in 64 bits so that damaged sizes
// cannot overflow.
bool HouseRecordFootprintHolds(const Footprint& footprint, const Tile& tile)
{
    // The range is half open: start 2 with size 3 holds 2, 3 and 4 but not 5. A size of zero or
    // less holds nothing.
    const auto within = [](int64_t value, int64_t start, int64_t size) {
        return value >= start && value < start + size;
    };
    return within(tile.m_Floor, footprint.m_Floor, footprint.m_FloorCount) &&
           within(tile.m_X, footprint.m_X, footprint.m_Width) && within(tile.m_Z, footprint.m_Z, footprint.m_Depth);
}

template <class Record>
std::shared_ptr<Record> HouseRecordListAt(const vnstl::vector<std::shared_ptr<Record>>& list, int index)
{
    // Callers may pass an index from a save or a count that no longer fits; they get null and have
    // to check for it.
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    return list[size_t(index)];
}

// Makes a record for each element of the array, in order.
template <class Record>
void HouseRecordPopulate(vnstl::vector<std::shared_ptr<Record>>& list, const serialization::Array& array)
{
    // This appends, so the list has to be empty beforehand; otherwise record i would no longer
    // stand for element i.
    const int count = array.Size();
    for (int index = 0; index < count; ++index)
        list.push_back(std::make_shared<Record>(array.GetObject(index)));
}

// Points record i at element i again, after the array shifted.
template <class Record>
void HouseRecordRefresh(vnstl::vector<std::shared_ptr<Record>>& list, const serialization::Array& array)
{
    // The shorter of the two sets the limit. Records or elements beyond it are left alone, and
    // nothing is added or dropped.
    const int count = std::min(array.Size(), int(list.size()));
    for (int index = 0; index < count; ++index)
        list[size_t(index)]->Refresh(array.GetObject(index));
}

// Removes the record and its element; nothing when the record is not in the
// list or its element is no longer in the array.
template <class Record>
void HouseRecordRemove(vnstl::vector<std::shared_ptr<Record>>& list, serialization::Array array,
                       const std::shared_ptr<Record>& record)
{
    // Found by pointer, not by content: a second record made for the same element does not count
    // as listed.
    const auto found = std::find(list.begin(), list.end(), record);
    if (!record || found == list.end())
        return;
    const int listIndex = int(found - list.begin());
    // The element is looked up by the record's own object, with the list index as the hint, in
    // case list and array have drifted apart.
    const int element = HouseRecordFindElement(array, record->GetRecordObject(), listIndex);
    if (element == -1)
        return;
    // The array shrinks first, then the list, and then the records are pointed at their elements
    // again. Removing index 1 of 4 moves elements 2 and 3 to 1 and 2, and without the refresh the
    // later records would keep their old handles. The record argument may be a reference into this
    // very list, so it is not to be read after the erase.
    array.RemoveAtIndex(element);
    list.erase(found);
    HouseRecordRefresh(list, array);
}

} // namespace

namespace {

// Lot-size revisions are drawn from one counter, so that a new record never
// repeats the revision of one it replaces.
uint64_t NextLotSizeRevision()
{
    // The first value handed out is 1. Relaxed order is enough, because the number has to be
    // unique but does not publish other data.
    static std::atomic<uint64_t> s_Revision{0};
    return s_Revision.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// Building a record can write to the save: the pool list asks for its array through
// GetOrCreatePoolsArray, which creates "extra" and "pools" where they are missing. The room list
// merely reads.
HouseRecord::HouseRecord(const serialization::Object& house) : m_Object(house), m_LotSizeRevision(NextLotSizeRevision())
{
    PopulateRoomArray();
    PopulatePoolArray();
}

HouseRecord::~HouseRecord() = default;

// The reading side: nothing is created when "extra" is missing, and the getters built on this then
// give their defaults. Setters go through GetOrCreateExtra instead.
serialization::Object HouseRecord::GetExtra() const
{
    return m_Object.GetObject("extra");
}

serialization::Object HouseRecord::GetOrCreateExtra()
{
    return m_Object.GetOrCreateObject("extra");
}

// Creates both "extra" and the array on demand, which is why callers that just want to count or
// look still may change the save.
serialization::Array HouseRecord::GetOrCreatePoolsArray()
{
    return GetOrCreateExtra().GetOrCreateArray("pools", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
}

Symbol HouseRecord::GetID() const
{
    return m_Object.Get<Symbol>("houseid");
}

void HouseRecord::SetID(const Symbol& id)
{
    m_Object.Set("houseid", id);
}

Symbol HouseRecord::GetTownObjectType() const
{
    return m_Object.Get<Symbol>("town_object_type");
}

// A quarter turn is taken off, so 90 gives 0 and 0 gives -90; the result is not brought back into
// one full turn. Subtracting can leave the int range only at the lower end, hence the single
// clamp.
int HouseRecord::GetTownRot() const
{
    // In 64 bits: the stored rotation is whatever the building gave.
    return int(std::max<int64_t>(int64_t(m_TownRot) - kHouseRecordTownRotationOffset, std::numeric_limits<int32_t>::min()));
}

// ---- Lot appearance ----------------------------------------------------------

Symbol HouseRecord::GetWallSurface() const
{
    return m_Object.Get<Symbol>("wall");
}

void HouseRecord::SetWallSurface(const Symbol& surface)
{
    m_Object.Set("wall", surface);
}

Symbol HouseRecord::GetRoofSurface() const
{
    return m_Object.Get<Symbol>("roof");
}

void HouseRecord::SetRoofSurface(const Symbol& surface)
{
    m_Object.Set("roof", surface);
}

CString HouseRecord::GetMeshName() const
{
    return m_Object.Get<CString>("mesh");
}

CString HouseRecord::GetSkyDomeName() const
{
    return m_Object.Get<CString>("skydome");
}

int32_t HouseRecord::GetBackgroundColour() const
{
    return m_Object.Get<int32_t>("background_colour", 0);
}

// Two houses have a fixed animation that wins over whatever the save holds; the others use the
// saved field.
Symbol HouseRecord::GetAmbientAnimation() const
{
    const Symbol id = GetID();
    if (id == CLUB)
        return Symbol(ANIM_MM_AMBIENT);
    if (id == SWIMMINGCENTER)
        return Symbol(ANIM_IDLE);
    return m_Object.Get<Symbol>("animation");
}

// A house that stores no floor count has one floor.
int32_t HouseRecord::GetFloors() const
{
    return GetExtra().Get<int32_t>("floors", 1);
}

void HouseRecord::SetFloors(int32_t floors)
{
    GetOrCreateExtra().Set<int32_t>("floors", floors);
}

// 18 is the width of a lot that stores none; GetLotHeight uses the same default.
int32_t HouseRecord::GetLotWidth() const
{
    return GetExtra().Get<int32_t>("lot_width", 18);
}

int32_t HouseRecord::GetLotHeight() const
{
    return GetExtra().Get<int32_t>("lot_height", 18);
}

// True as soon as one room does not paint its walls or brings meshes of its own. It asks the
// record list, so it is false for a house without rooms and after ReleaseRoomsAndPools.
bool HouseRecord::HasMeshWalls() const
{
    return std::any_of(m_Rooms.begin(), m_Rooms.end(), [](const RoomPointer& room) {
        return !room->ShouldPaintWalls() || !room->GetRoomMeshes().empty();
    });
}

// ---- Flags and times ---------------------------------------------------------

bool HouseRecord::IsCommunityLot() const
{
    return m_Object.Get<bool>("community_lot", false);
}

// Without a stored time the answer is the current time, so no time seems to have passed since the
// last update. That answer is not saved, and a later call gives a later time until
// SetLastUpdateTime is used.
int64_t HouseRecord::GetLastUpdateTime() const
{
    int64_t time = 0;
    if (GetExtra().Read("last_update_time", &time))
        return time;
    return Time::m_Time.NowUTC();
}

void HouseRecord::SetLastUpdateTime(int64_t time)
{
    GetOrCreateExtra().Set<int64_t>("last_update_time", time);
}

bool HouseRecord::GetPoolCleanerFixApplied() const
{
    return GetExtra().Get<bool>("pool_cleaner_fix_applied", false);
}

// There is no way back through this class: the flag is set to true and has no setter that clears
// it.
void HouseRecord::SetPoolCleanerFixApplied()
{
    GetOrCreateExtra().Set<bool>("pool_cleaner_fix_applied", true);
}

bool HouseRecord::ShouldRelocateCots() const
{
    return GetExtra().Get<bool>("relocate_cots", false);
}

void HouseRecord::SetRelocateCots(bool relocate)
{
    GetOrCreateExtra().Set<bool>("relocate_cots", relocate);
}

// ---- Family name -------------------------------------------------------------

void HouseRecord::SetSurname(const String& surname)
{
    m_Object.Set("surname", surname);
}

// A typed surname wins. With an empty one the symbol is localized on each call, so that name
// follows the current language. SetSurname leaves the symbol alone, so setting an empty name
// brings the symbol's name back.
String HouseRecord::GetSurname() const
{
    const String surname = m_Object.Get<String>("surname");
    const Symbol symbol = m_Object.Get<Symbol>("surname_symbol");
    if (surname.empty() && symbol != Symbol())
        return StringHelper::GetInstance().GetLocalizedString(symbol);
    return surname;
}

// ---- Placed objects ----------------------------------------------------------

int HouseRecord::GetObjectCount() const
{
    return m_Object.GetArray("objects").Size();
}

// Objects have no record list as rooms do: a new view is made from the save on each call. An index
// out of range gives an empty record, to be tested with IsValid.
ObjectRecord HouseRecord::GetObject(int index) const
{
    const serialization::Array objects = m_Object.GetArray("objects");
    if (index < 0 || index >= objects.Size())
        return ObjectRecord();
    return ObjectRecord(objects.GetObject(index));
}

ObjectRecord HouseRecord::AddObject(const Symbol& type, const Tile& tile, int rotation)
{
    // -1 marks the cached count as unknown. It is dropped before the append, so a failed append
    // costs no more than a recount.
    m_UniqueObjectCount = -1;
    serialization::Array objects =
        m_Object.GetOrCreateArray("objects", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    const serialization::Object element = HouseRecordAppendStructObject(objects, "ObjectRecord");
    if (!element.IsValid())
        return ObjectRecord();
    // The record is a view of the new element, so the three setters below fill in the save itself.
    ObjectRecord record(element);
    record.SetType(type);
    record.SetPosition(tile);
    record.SetFacing(rotation);
    return record;
}

// A record that belongs to another house, or an empty one, removes nothing. Indices above the
// removed object shift down by one, so do not remove while counting upwards.
void HouseRecord::RemoveObject(const ObjectRecord& record)
{
    m_UniqueObjectCount = -1;
    serialization::Array objects = m_Object.GetArray("objects");
    const int index = HouseRecordFindElement(objects, record.GetRecordObject(), -1);
    if (index != -1)
        objects.RemoveAtIndex(index);
}

// Compares the stored position, not the area an object covers, and gives the first match in array
// order.
ObjectRecord HouseRecord::GetObjectAt(const Tile& tile) const
{
    const int count = GetObjectCount();
    for (int index = 0; index < count; ++index) {
        ObjectRecord record = GetObject(index);
        if (record.GetPosition() == tile)
            return record;
    }
    return ObjectRecord();
}

// With several objects of the type the first in the array wins. The car and the footpath are found
// through this too, so array order matters there.
ObjectRecord HouseRecord::GetFirstObjectRecord(const Symbol& type) const
{
    const int count = GetObjectCount();
    for (int index = 0; index < count; ++index) {
        ObjectRecord record = GetObject(index);
        if (record.IsType(type))
            return record;
    }
    return ObjectRecord();
}

bool HouseRecord::HasObject(const Symbol& type) const
{
    return GetFirstObjectRecord(type).IsValid();
}

// Unknown types, types that do not match and locked ones are skipped. With matching objects at 200
// and 500 and a locked one at 900 the answer is 500. 0 stands for no match, and also for a missing
// factory.
int HouseRecord::GetHighestPricedObject(const Symbol& type) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!factory)
        return 0;
    // The goal keeper compares the answer with object prices, so prices are
    // what is compared here (never a type's quality).
    int highest = 0;
    for (int index = GetObjectCount() - 1; index >= 0; --index) {
        const ObjectRecord record = GetObject(index);
        const ObjectType* objectType = factory->GetObjectType(record.GetType());
        if (!objectType || !objectType->IsType(type) || !objectType->ObjectIsUnlocked())
            continue;
        highest = std::max(highest, int(objectType->m_Price.GetCost(false).m_Zebcoins));
    }
    return highest;
}

// Counts distinct types, not objects: two chairs of one type and a lamp give 2, provided both
// types can be selected in build mode. The result is kept until the count is set back to -1, so
// code that changes the objects array has to do that.
int HouseRecord::GetUniqueObjectCount()
{
    if (m_UniqueObjectCount >= 0)
        return m_UniqueObjectCount;
    std::unordered_set<const ObjectType*> types;
    if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
        for (int index = GetObjectCount() - 1; index >= 0; --index) {
            const ObjectType* type = factory->GetObjectType(GetObject(index).GetType());
            // Types without the BuildSelectable flag do not count, nor do objects whose type the
            // factory does not know.
            if (type && (type->GetFlags() & ObjectType::BuildSelectable) != 0)
                types.insert(type);
        }
    }
    m_UniqueObjectCount = int(types.size());
    return m_UniqueObjectCount;
}

// ---- Rooms and pools ---------------------------------------------------------

int HouseRecord::GetRoomCount() const
{
    // Counts the saved array, whereas GetRoom reads the record list. After ReleaseRoomsAndPools
    // the count can be above zero while GetRoom gives null.
    return GetExtra().GetArray("rooms").Size();
}

HouseRecord::RoomPointer HouseRecord::GetRoom(int index) const
{
    return HouseRecordListAt(m_Rooms, index);
}

HouseRecord::RoomPointer HouseRecord::AddRoom(const Footprint& footprint, const Symbol& floorSurface,
                                              const Symbol& wallSurface)
{
    serialization::Object extra = GetOrCreateExtra();
    // Looked up without creating, so an existing array keeps its element type, whichever of the
    // two below it was made with.
    serialization::Array rooms = extra.GetArray("rooms");
    if (!rooms.IsValid() && extra.IsValid()) {
        // The first room of a house without any: an array of the save's room struct.
        const serialization::Struct definition = extra.GetDatabase()->GetStruct("Room2");
        // With the Room2 struct known, rooms are stored inline; otherwise the array holds objects.
        const serialization::FieldType element =
            definition.IsValid() ? serialization::FieldType(serialization::TYPE_STRUCT, definition.GetIndex())
                                 : serialization::FieldType(serialization::TYPE_OBJECT, 0);
        rooms = extra.GetOrCreateArray("rooms", element, 0);
    }
    const serialization::Object element = AppendSaveArrayElement(rooms);
    // A record is made even when the append failed, so the caller gets a non-null pointer. Leaving
    // that record out of the list keeps list and array at equal indices.
    auto room = std::make_shared<RoomRecord>(element);
    // A damaged array takes no room: the record then stands for nothing.
    if (element.IsValid())
        m_Rooms.push_back(room);
    room->SetFootprint(footprint);
    room->SetFloorSurface(floorSurface);
    room->SetWallSurface(wallSurface);
    room->SetCreateGeometry(true);
    return room;
}

void HouseRecord::RemoveRoom(const RoomPointer& room)
{
    HouseRecordRemove(m_Rooms, GetExtra().GetArray("rooms"), room);
}

// Where footprints overlap, the first room in the list wins; a tile outside the rooms gives null.
HouseRecord::RoomPointer HouseRecord::GetRoomAt(const Tile& tile) const
{
    for (const RoomPointer& room : m_Rooms)
        if (HouseRecordFootprintHolds(room->GetFootprint(), tile))
            return room;
    return nullptr;
}

// Adds to the list without clearing it, so call ReleaseRoomsAndPools first when the list is not
// empty.
void HouseRecord::PopulateRoomArray()
{
    HouseRecordPopulate(m_Rooms, GetExtra().GetArray("rooms"));
}

void HouseRecord::RefreshRoomArray()
{
    HouseRecordRefresh(m_Rooms, GetExtra().GetArray("rooms"));
}

// Not const, because counting creates the pools array when the house has none.
int HouseRecord::GetPoolCount()
{
    return GetOrCreatePoolsArray().Size();
}

HouseRecord::PoolPointer HouseRecord::GetPool(int index) const
{
    return HouseRecordListAt(m_Pools, index);
}

HouseRecord::PoolPointer HouseRecord::AddPool(const Footprint& footprint, float dirtiness, const Symbol& poolSurface,
                                              const Symbol& paverSurface, const Symbol& paverWidth)
{
    serialization::Array pools = GetOrCreatePoolsArray();
    const serialization::Object element = AppendSaveArrayElement(pools);
    auto pool = std::make_shared<PoolRecord>(element);
    // As in AddRoom: a pool without an element is returned but not listed.
    if (element.IsValid())
        m_Pools.push_back(pool);
    pool->SetFootprint(footprint);
    pool->SetPoolSurface(poolSurface);
    pool->SetPaverSurface(paverSurface);
    pool->SetPaverWidth(paverWidth);
    pool->SetCreateGeometry(true);
    pool->SetDirtiness(dirtiness);
    return pool;
}

void HouseRecord::RemovePool(const PoolPointer& pool)
{
    HouseRecordRemove(m_Pools, GetOrCreatePoolsArray(), pool);
}

void HouseRecord::PopulatePoolArray()
{
    HouseRecordPopulate(m_Pools, GetOrCreatePoolsArray());
}

void HouseRecord::RefreshPoolArray()
{
    HouseRecordRefresh(m_Pools, GetOrCreatePoolsArray());
}

// Rooms and pools share one set, so a surface used in both counts once. Two rooms with the same
// walls but different floors give 3. An unset surface goes in as the empty Symbol and counts as
// one more.
int HouseRecord::GetUniqueSurfaceCount() const
{
    std::unordered_set<Symbol> surfaces;
    for (const RoomPointer& room : m_Rooms) {
        surfaces.insert(room->GetWallSurface());
        surfaces.insert(room->GetFloorSurface());
    }
    for (const PoolPointer& pool : m_Pools) {
        surfaces.insert(pool->GetPoolSurface());
        surfaces.insert(pool->GetPaverSurface());
    }
    return int(surfaces.size());
}

// Clears the lists and leaves the saved arrays as they are. Records that others still hold through
// their shared pointers stay alive.
void HouseRecord::ReleaseRoomsAndPools()
{
    m_Rooms.clear();
    m_Pools.clear();
}

// ---- Car ---------------------------------------------------------------------

Symbol HouseRecord::GetHouseCar() const
{
    return m_Object.Get<Symbol>("car");
}

// The house stores the car's type, not its object, so the object is found as the first one of that
// type.
ObjectRecord HouseRecord::GetCarObjectRecord() const
{
    const Symbol car = GetHouseCar();
    return car == Symbol() ? ObjectRecord() : GetFirstObjectRecord(car);
}

// Swaps the car's type and its placed object together. Of the old car's state just "driving" is
// carried over, even when the new type equals the old.
void HouseRecord::SetHouseCar(const Symbol& type)
{
    bool driving = false;
    const Symbol old = GetHouseCar();
    if (old != Symbol()) {
        const ObjectRecord car = GetFirstObjectRecord(old);
        if (car.IsValid()) {
            // Has to be read before the removal below takes the object out of the house.
            driving = car.GetState().Get<bool>("driving", false);
            RemoveObject(car);
        }
    }
    // Written before the early return, so an empty type clears the car and places no new object.
    m_Object.Set("car", type);
    if (type == Symbol())
        return;
    ObjectRecord added = AddObject(type, Tile::Zero, 0);
    // The new object starts without the flag, so its state is created just for a car that was
    // being driven.
    if (driving)
        added.CreateState().Set<bool>("driving", true);
}

// ---- Textures ----------------------------------------------------------------

void HouseRecord::LoadTexturesIfNeeded()
{
    if (!m_Textures.IsLoaded())
        RefreshTextureNames();
}

const HouseTextures& HouseRecord::GetTextureNames()
{
    LoadTexturesIfNeeded();
    return m_Textures;
}

// The flag is filled in by RefreshTextureNames, so the textures have to be loaded before it is
// read.
bool HouseRecord::FootpathRequired()
{
    LoadTexturesIfNeeded();
    return m_FootpathRequired;
}

// Gives the same answer as FootpathRequired: both read one flag.
bool HouseRecord::TintShouldBeApplied()
{
    LoadTexturesIfNeeded();
    return m_FootpathRequired;
}

void HouseRecord::RefreshTextureNames()
{
    // The defaults go in first, so they remain when there is no footpath, no factory, or a type
    // without usable extra data.
    m_Textures.SetDefaults();
    const ObjectRecord footpath = GetFirstObjectRecord(Symbol(OBJECT_ROAD_PATH));
    if (!footpath.IsValid())
        return;
    // Set before the type is looked up: a placed footpath counts even if its type is unknown.
    m_FootpathRequired = true;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (const ObjectType* type = factory ? factory->GetObjectType(footpath.GetType()) : nullptr)
        if (type->IsExtraDataUsable())
            m_Textures.ReadFrom(type->m_Extra);
}

// ---- Whole house -------------------------------------------------------------

void HouseRecord::StealHouseFrom(const serialization::Object& source, const CString& networkId)
{
    // The look and the contents come from the source, but the house id and the surname are not
    // touched, so the record remains the same house with another interior.
    m_Object.Set("network_id", networkId);
    m_Object.Set("wall", source.Get<Symbol>("wall"));
    m_Object.Set("roof", source.Get<Symbol>("roof"));
    m_Object.Set("mesh", source.Get<CString>("mesh"));
    for (const char* array : {"rooms", "objects", "unwalkable_areas"})
        m_Object.Set(array, source.GetArray(array));
    m_Object.Set<bool>("community_lot", source.Get<bool>("community_lot", false));
    m_Object.Set<int32_t>("background_colour", source.Get<int32_t>("background_colour", 0));
    SetHouseCar(source.Get<Symbol>("car"));
    m_Object.Set("extra", source.GetObject("extra"));
    // Rooms, pools and lot sizes live in "extra", so a source without one leaves a new empty
    // object here. The validity test guards the use of the database.
    if (!GetExtra().IsValid() && m_Object.IsValid())
        m_Object.Set("extra", m_Object.GetDatabase()->CreateObject());
    // The lot width and height are read from the "extra" just replaced, so a reader that remembers
    // the old revision can see that they may have changed.
    m_LotSizeRevision = NextLotSizeRevision();
    // The old records point into the replaced data, and populating appends, so the lists have to
    // be emptied before they are filled again.
    ReleaseRoomsAndPools();
    PopulateRoomArray();
    PopulatePoolArray();
    // The count and the textures were worked out from the previous objects.
    m_UniqueObjectCount = -1;
    m_Textures.Clear();
}

void HouseRecord::MakeEmptyHouse()
{
    m_Object.Set("network_id", CString());
    serialization::Object extra = GetExtra();
    serialization::Array rooms = extra.GetArray("rooms");
    // A missing rooms array already means no rooms, so none is created for the sake of emptying
    // it.
    if (rooms.IsValid())
        rooms.Resize(0);
    GetOrCreatePoolsArray().Resize(0);

    // Holds copies of the first footpath and the first trashcan, the two objects that outlast the
    // clearing. They are cloned before the array shrinks, while the originals can still be found
    // in it.
    vnstl::vector<serialization::Object> kept;
    if (m_Object.IsValid()) {
        serialization::Database& database = *m_Object.GetDatabase();
        // Source and target of the cloning are the same database: the copies go back into this
        // save.
        database.BeginClone(database);
        for (const Symbol type : {Symbol(OBJECT_ROAD_PATH), Symbol(OBJECT_ABSTRACT_TRASHCAN)}) {
            const ObjectRecord found = GetFirstObjectRecord(type);
            if (!found.IsValid())
                continue;
            const serialization::Object copy = database.CloneObject(found.GetRecordObject());
            if (copy.IsValid())
                kept.push_back(copy);
        }
    }
    serialization::Array objects = m_Object.GetArray("objects");
    if (objects.IsValid()) {
        // The array is cut to the number of copies, from 0 to 2, and the slots are then
        // overwritten. With ten objects and just a footpath among them, one slot remains and holds
        // its copy.
        objects.Resize(int(kept.size()));
        for (size_t index = 0; index < kept.size(); ++index)
            objects.Set(int(index), kept[index]);
    }
    // Both arrays are empty now, so the lists stay empty too and need no populating.
    ReleaseRoomsAndPools();
    m_UniqueObjectCount = -1;
    m_Textures.Clear();
}

} // namespace qf::app
