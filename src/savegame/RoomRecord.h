// The record of one room of a house: a handle on one element of the house's
// "rooms" array that reads and writes the room's stored fields at each call.
#pragma once

#include "buildmode/Footprint.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class RoomRecord {
public:
    // One wall segment of a room whose geometry comes from the lot's model.
    struct MeshWall {
        int32_t m_X1 = 0;
        int32_t m_Z1 = 0;
        int32_t m_X2 = 0;
        int32_t m_Z2 = 0;
        Symbol m_UserID;
    };

    // Gives the room an "extra" object when it has none.
    explicit RoomRecord(const serialization::Object& room);

    // Points the record at another element (after the array shifted).
    void Refresh(const serialization::Object& room) { m_Object = room; }
    const serialization::Object& GetRecordObject() const { return m_Object; }

    // Column "x", row "y", storey "extra"."floor", one storey high.
    Footprint GetFootprint() const;
    // Writes "x", "y", "extra"."floor", "width" and "height".
    void SetFootprint(const Footprint& footprint);

    Symbol GetWallSurface() const;
    void SetWallSurface(const Symbol& surface);
    Symbol GetFloorSurface() const;
    void SetFloorSurface(const Symbol& surface);
    bool CreateGeometry() const;
    void SetCreateGeometry(bool create);

    // "extra"."meshes" in array order.
    vnstl::vector<Symbol> GetRoomMeshes() const;
    // "mesh_walls" in array order.
    vnstl::vector<MeshWall> GetMeshWalls() const;
    // Rooms built from the lot's model have their walls already.
    bool ShouldPaintWalls() const;

private:
    serialization::Object m_Object;
};

} // namespace qf::app
