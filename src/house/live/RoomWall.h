// A wall of the house: a vertical panel one storey high along a tile edge,
// from one grid corner to another on the x or the z axis, that picking rays
// hit. A stand-in over the corners that tests give.
#pragma once

#include "house/live/BaseWall.h"
#include "worldgrid/Tile.h"

#include <cstdint>

namespace qf::app {

struct CameraRay;

// One side of a wall, as the object model tints a door or window in it.
class RoomWallFace {
public:
    virtual ~RoomWallFace() = default;
    // The face's tint over the base colour: the base until the house model
    // work colours faces, or the tint given to the face.
    virtual uint32_t GetTint(unsigned base) const { return m_HasTint ? m_Tint : base; }
    void SetTint(uint32_t tint)
    {
        m_Tint = tint;
        m_HasTint = true;
    }

private:
    uint32_t m_Tint = 0;
    bool m_HasTint = false;
};

class RoomWall : public BaseWall {
public:
    // Corners in grid units (tile edges); the wall runs along x when both
    // have the same z, else along z (the x of the second corner is then
    // ignored). It stands on `storey` and is one storey high.
    RoomWall(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t storey, int appearance = kShown);

    // True when the ray meets the panel at a distance d with near < d < far;
    // `distance` and `tile` (the tile under the hit, on the wall's storey)
    // are then written. `flag` is kept for callers that pass it.
    virtual bool Intersection(CameraRay& ray, float& distance, Tile& tile, bool flag);

    // ---- What the object model's tint reads ----
    // The face looking towards the tile: for a wall along x the face on the
    // tile's side of its z line, along z the face on the tile's side of its
    // x line (face 0 on the lower side).
    RoomWallFace* GetFace(const Tile& tile);
    RoomWallFace& GetFaceOnSide(int side) { return m_Faces[side != 0 ? 1 : 0]; }

private:
    RoomWallFace m_Faces[2];
    int32_t m_X0, m_Z0, m_X1, m_Z1, m_Storey;
};

} // namespace qf::app
