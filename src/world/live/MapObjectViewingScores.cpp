// Where a person watches a TV or dances to a radio: the scores the scene's
// searches give a seat or a floor tile in front of the object.
#include "world/live/MapObject.h"

#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// Tile attribute bits that rule a tile out for watching or dancing: blocked
// by an object, occupancy counters, a reserved destination, a pool.
constexpr uint32_t kViewingBlockedBits = 0x1107080u;

} // namespace

// ---- Viewing and dancing scores -----------------------------------------------

int MapObject::TvViewingScore(MapObject* seat) const
{
    if (seat == nullptr)
        return 0;
    if (!seat->HasObjectFlag(ObjectZeb) && seat->GetFacing() == GetFacing())
        return 0;
    const Tile tv = WorldToTile(m_Position);
    const Tile place = WorldToTile(seat->GetPos());
    if (tv.m_Floor != place.m_Floor)
        return 0;
    const int fx = Facing::GetFacingOffsetWrongX(1, 0, GetFacing());
    const int fz = Facing::GetFacingOffsetWrongZ(1, 0, GetFacing());
    const int dx = place.m_X - tv.m_X;
    const int dz = place.m_Z - tv.m_Z;
    if (fx * dx + fz * dz < 2)
        return 0;
    const int sx = Facing::GetFacingOffsetWrongX(1, 0, seat->GetFacing());
    const int sz = Facing::GetFacingOffsetWrongZ(1, 0, seat->GetFacing());
    const int facingDot = -(sx * fx + sz * fz);
    if (facingDot < 0)
        return 0;
    int score = int(10.0f - std::sqrt(float(dx * dx + dz * dz)) + 0.5f);
    if (facingDot >= 1)
        score += 1000;
    return std::max(score, 0);
}

namespace {

// The floor-tile score of a TV (watching) or a radio (dancing) at `tile`.
int FloorTileScore(const MapObject& object, const Tile& tile, const ZebObject* person, bool tv)
{
    const Tile own = WorldToTile(object.GetPos());
    if (tile.m_Floor != own.m_Floor)
        return 0;
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : object.GetZebWorld();
    if (world == nullptr || (world->GetAttribute(tile) & kViewingBlockedBits) != 0)
        return 0;
    const int dx = tile.m_X - own.m_X;
    const int dz = tile.m_Z - own.m_Z;
    const int fx = Facing::GetFacingOffsetWrongX(1, 0, object.GetFacing());
    const int fz = Facing::GetFacingOffsetWrongZ(1, 0, object.GetFacing());
    const int dot = fx * dx + fz * dz;
    if (tv) {
        if (dot < 0)
            return 0;
        if (scene != nullptr && scene->IsZebAt(TileToWorld(tile), person))
            return 0;
    }
    float distance = std::sqrt(float(dx * dx + dz * dz));
    if (distance < 1.5f)
        distance += 2.25f;
    int multiplier = 1;
    if (tv) {
        const float angle = std::acos(std::clamp(float(dot) / distance, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
        if (angle >= 90.0f)
            return 0;
        multiplier = angle < 45.0f ? 2 : 1;
    }
    return std::max(multiplier * int(10.0f - distance + 0.5f), 0);
}

} // namespace

int MapObject::TvViewingScore(const Tile& tile, ZebObject* zeb) const
{
    return FloorTileScore(*this, tile, zeb, true);
}

int MapObject::RadioDancingScore(const Tile& tile, ZebObject* zeb) const
{
    return FloorTileScore(*this, tile, zeb, false);
}

} // namespace qf::app
