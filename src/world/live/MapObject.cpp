// The placed object's own state: flags, record values, interest points, and
// its place on the scene's burning list.
#include "world/live/MapObject.h"

#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Facing.h"
#include "worldgrid/ZebWorld.h"

#include <cmath>

namespace qf::app {

MapObject::~MapObject()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (engine && engine->IsShuttingDown())
        return;
    if (m_OnFire) {
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
            scene->RemoveBurningObject(*this);
    }
}

bool MapObject::IsType(const Symbol& type) const
{
    if (m_ObjectType)
        return m_ObjectType->IsType(type);
    return type == m_Type;
}

void MapObject::SetRuntimeFlag(uint32_t bits, bool on)
{
    if (on)
        m_RuntimeFlags |= bits;
    else
        m_RuntimeFlags &= ~bits;
    UpdateTappableObjectFlags();
}

Tile MapObject::GetTilePosition() const
{
    return ZebWorld::WorldToTile(m_Position);
}

MapObject::Point3 MapObject::GetInterestPoint(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Position;
    return m_InterestPoints[static_cast<size_t>(index)].m_Position;
}

int MapObject::GetInterestPointFacing(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Facing;
    return m_InterestPoints[static_cast<size_t>(index)].m_Facing;
}

int MapObject::GetWalkableInterestPoint() const
{
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (m_InterestPoints[static_cast<size_t>(i)].m_Walkable)
            return i;
    }
    return -1;
}

bool MapObject::IsInterestPointAppropriate(int index, bool flag, ZebObject* zeb, const Symbol& type, bool flag2) const
{
    (void)flag;
    (void)zeb;
    (void)type;
    (void)flag2;
    return index >= 0 && index < GetInterestPointCount() && m_InterestPoints[static_cast<size_t>(index)].m_Walkable;
}

int MapObject::GetAppropriateInterestPoint(int point, bool flag, ZebObject* zeb, const Symbol& type) const
{
    for (int i = point < 0 ? 0 : point; i < GetInterestPointCount(); ++i) {
        if (IsInterestPointAppropriate(i, flag, zeb, type, false))
            return i;
    }
    return -1;
}

Tile MapObject::GetTilePositionInFront(int steps) const
{
    // A rotation of 0 looks along +z; the facing's rotation turns that about
    // the vertical axis.
    const double radians = Facing::FacingToRotation(m_Facing) * 3.14159265358979323846 / 180.0;
    const int dx = static_cast<int>(std::lround(std::sin(radians)));
    const int dz = static_cast<int>(std::lround(std::cos(radians)));
    Tile tile = GetTilePosition();
    tile.m_X += dx * steps;
    tile.m_Z += dz * steps;
    return tile;
}

MapObject::CreateContextMenuResult MapObject::CreateContextMenu(ZebObject* zeb, bool probe)
{
    (void)zeb;
    (void)probe;
    return kContextMenuNoActions;
}

void MapObject::StartFire()
{
    if (m_OnFire)
        return;
    m_OnFire = true;
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->AddBurningObject(*this);
}

void MapObject::PutOutFire()
{
    if (!m_OnFire)
        return;
    m_OnFire = false;
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->RemoveBurningObject(*this);
}

} // namespace qf::app
