// A wall panel tested against a picking ray.
#include "house/live/RoomWall.h"

#include "house/CameraRay.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

RoomWall::RoomWall(int32_t x0, int32_t z0, int32_t x1, int32_t z1, int32_t storey, int appearance)
    : BaseWall(appearance), m_X0(x0), m_Z0(z0), m_X1(x1), m_Z1(z1), m_Storey(storey)
{
}

RoomWallFace* RoomWall::GetFace(const Tile& tile)
{
    // A tile's column and row are the grid lines at its lower edges.
    const bool alongX = m_Z0 == m_Z1;
    const bool lowerSide = alongX ? tile.m_Z < m_Z0 : tile.m_X < m_X0;
    return &m_Faces[lowerSide ? 0 : 1];
}

bool RoomWall::Intersection(CameraRay& ray, float& distance, Tile& tile, bool /*flag*/)
{
    // The panel's plane is x = const for a wall along z, z = const along x.
    const bool alongX = m_Z0 == m_Z1;
    const int axis = alongX ? 2 : 0;
    const double plane = double(alongX ? m_Z0 : m_X0) * ZebWorld::kTileSize;
    const double start = ray.m_Start[axis];
    const double direction = ray.m_Direction[axis];
    if (std::fabs(direction) < 1e-6)
        return false;
    const double t = (plane - start) / direction;
    if (!(t > ray.m_Near && t < ray.m_Far))
        return false;
    const Vectormath::Aos::Point3 hit = ray.GetPoint(float(t));
    // Along the wall: between the two corners; up: within the storey.
    const int other = alongX ? 0 : 2;
    const double from = double(alongX ? std::min(m_X0, m_X1) : std::min(m_Z0, m_Z1)) * ZebWorld::kTileSize;
    const double to = double(alongX ? std::max(m_X0, m_X1) : std::max(m_Z0, m_Z1)) * ZebWorld::kTileSize;
    const double along = hit[other];
    const double floorY = ZebWorld::FloorToWorldY(m_Storey);
    if (along < from || along > to || hit.getY() < floorY || hit.getY() > floorY + ZebWorld::kStoreyHeight)
        return false;
    distance = float(t);
    tile = ZebWorld::WorldToTile(hit);
    tile.m_Floor = m_Storey;
    return true;
}

} // namespace qf::app
