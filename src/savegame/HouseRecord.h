// The persistent record of one house lot of the town: a typed view over the
// house's object in the save database, with the room and pool records that
// mirror its arrays, its texture names, and its building's place on the town
// map (kept in memory only).
#pragma once

#include "savegame/HouseTextures.h"
#include "savegame/ObjectRecord.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class PoolRecord;
class RoomRecord;
struct Footprint;
struct Tile;

class HouseRecord {
public:
    using RoomPointer = std::shared_ptr<RoomRecord>;
    using PoolPointer = std::shared_ptr<PoolRecord>;

    // Builds the room and pool records of the house's arrays.
    explicit HouseRecord(const serialization::Object& house);
    ~HouseRecord();
    HouseRecord(const HouseRecord&) = delete;
    HouseRecord& operator=(const HouseRecord&) = delete;

    const serialization::Object& GetRecordObject() const { return m_Object; }
    Symbol GetID() const;
    void SetID(const Symbol& id);
    Symbol GetTownObjectType() const;

    // ---- The building on the town map (not saved) ----
    int GetTownX() const { return m_TownX; }
    int GetTownZ() const { return m_TownZ; }
    void SetTownX(int x) { m_TownX = x; }
    void SetTownZ(int z) { m_TownZ = z; }
    void SetTownRot(int rotation) { m_TownRot = rotation; }
    // The stored rotation less a quarter turn: the building's models face
    // along another axis than the map.
    int GetTownRot() const;

    // ---- Lot appearance ----
    Symbol GetWallSurface() const;
    void SetWallSurface(const Symbol& surface);
    Symbol GetRoofSurface() const;
    void SetRoofSurface(const Symbol& surface);
    // The stored names, as they are: the world set-up checks them.
    CString GetMeshName() const;
    CString GetSkyDomeName() const;
    int32_t GetBackgroundColour() const;
    // The club and the swimming centre have fixed ambient animations.
    Symbol GetAmbientAnimation() const;
    int32_t GetFloors() const;
    void SetFloors(int32_t floors);
    int32_t GetLotWidth() const;
    int32_t GetLotHeight() const;
    // A number, unique in the process, that changes whenever the lot size
    // may have changed: a new record, or StealHouseFrom taking over another
    // lot's "extra" object (the only writers of the size: it is written
    // when a house object is made). The world keeps the shown lot's size in
    // memory under it.
    uint64_t GetLotSizeRevision() const { return m_LotSizeRevision; }
    // Whether some room has mesh walls or meshes of its own.
    bool HasMeshWalls() const;

    // ---- Flags and times ----
    bool IsCommunityLot() const;
    // The house's last update in game-clock seconds; now when never written.
    int64_t GetLastUpdateTime() const;
    void SetLastUpdateTime(int64_t time);
    bool GetPoolCleanerFixApplied() const;
    void SetPoolCleanerFixApplied();
    bool ShouldRelocateCots() const;
    void SetRelocateCots(bool relocate);

    // ---- Family name ----
    void SetSurname(const String& surname);
    // "surname", else the text of "surname_symbol" when that is set.
    String GetSurname() const;

    // ---- Placed objects ----
    int GetObjectCount() const;
    // An empty record for an index outside the array.
    ObjectRecord GetObject(int index) const;
    ObjectRecord AddObject(const Symbol& type, const Tile& tile, int rotation);
    void RemoveObject(const ObjectRecord& record);
    ObjectRecord GetObjectAt(const Tile& tile) const;
    // The first object whose type is `type` or derives from it.
    ObjectRecord GetFirstObjectRecord(const Symbol& type) const;
    bool HasObject(const Symbol& type) const;
    // The highest current price (first amount) among the unlocked objects of
    // the type; 0 when there is none.
    int GetHighestPricedObject(const Symbol& type) const;
    // The number of distinct build-selectable types among the objects.
    int GetUniqueObjectCount();

    // ---- Rooms and pools ----
    int GetRoomCount() const;
    // Null for an index outside the list.
    RoomPointer GetRoom(int index) const;
    RoomPointer AddRoom(const Footprint& footprint, const Symbol& floorSurface, const Symbol& wallSurface);
    void RemoveRoom(const RoomPointer& room);
    RoomPointer GetRoomAt(const Tile& tile) const;
    void PopulateRoomArray();
    void RefreshRoomArray();
    int GetPoolCount();
    PoolPointer GetPool(int index) const;
    PoolPointer AddPool(const Footprint& footprint, float dirtiness, const Symbol& poolSurface,
                        const Symbol& paverSurface, const Symbol& paverWidth);
    void RemovePool(const PoolPointer& pool);
    void PopulatePoolArray();
    void RefreshPoolArray();
    // Distinct surfaces of every room's walls and floor and every pool's
    // interior and pavers (the empty one counting as one).
    int GetUniqueSurfaceCount() const;

    // ---- Car ----
    Symbol GetHouseCar() const;
    ObjectRecord GetCarObjectRecord() const;
    // Replaces the car object; a car that was driving keeps driving.
    void SetHouseCar(const Symbol& type);

    // ---- Textures ----
    const HouseTextures& GetTextureNames();
    bool FootpathRequired();
    bool TintShouldBeApplied();
    void RefreshTextureNames();

    // ---- Whole house ----
    // Takes over the lot of `source` (an object of the same database): its
    // look, arrays and extra data, keeping this house's identity and name.
    void StealHouseFrom(const serialization::Object& source, const CString& networkId);
    // Leaves the lot with only its footpath and trash can.
    void MakeEmptyHouse();

private:
    serialization::Object GetExtra() const;
    serialization::Object GetOrCreateExtra();
    serialization::Array GetOrCreatePoolsArray();
    void LoadTexturesIfNeeded();
    void ReleaseRoomsAndPools();

    serialization::Object m_Object;
    uint64_t m_LotSizeRevision;
    bool m_FootpathRequired = false;
    int m_TownX = 0;
    int m_TownZ = 0;
    int m_TownRot = 0;
    HouseTextures m_Textures;
    int m_UniqueObjectCount = -1;
    vnstl::vector<RoomPointer> m_Rooms;
    vnstl::vector<PoolPointer> m_Pools;
};

} // namespace qf::app
