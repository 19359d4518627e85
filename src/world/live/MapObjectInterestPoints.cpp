// The spots from which people use a placed object: their tiles, positions
// and facings from the object's type, turned with the object.
#include "world/live/MapObject.h"

#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Facing.h"
#include "worldgrid/ZebWorld.h"

#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// A person's rotation snapped to a quarter turn: toward zero for positive
// angles, away from it for negative ones (45 -> 0, -45 -> -90).
int InterestPointQuarterTurn(int rotation)
{
    if (rotation >= 0)
        return rotation / 90 * 90;
    return -((-rotation + 89) / 90 * 90);
}

int32_t InterestPointRound(double value)
{
    return int32_t(std::lround(value));
}

} // namespace

const ObjectType* MapObject::GetInterestPointDefinition() const
{
    return m_InterestPoints.empty() ? GetFootprintDefinition() : nullptr;
}

int MapObject::GetInterestPointCount() const
{
    if (const ObjectType* type = GetInterestPointDefinition())
        return int(type->m_InterestPoints.size());
    return static_cast<int>(m_InterestPoints.size());
}

Symbol MapObject::GetInterestPointType(int index) const
{
    const ObjectType* type = GetInterestPointDefinition();
    if (!type || index < 0 || index >= GetInterestPointCount())
        return Symbol();
    return type->GetInterestPoint(index).m_Type;
}

int MapObject::GetInterestPointWithType(const Symbol& wanted) const
{
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (GetInterestPointType(i) == wanted)
            return i;
    }
    return -1;
}

Tile MapObject::GetRelativeInterestPoint(int index) const
{
    const ObjectType* type = GetInterestPointDefinition();
    if (!type || index < 0 || index >= GetInterestPointCount())
        return Tile::Zero;
    const ObjectType::InterestPoint& point = type->GetInterestPoint(index);
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    return Facing::TransformObjectOffset(Tile(point.m_X, point.m_Y, point.m_Floor), m_Facing, width, depth);
}

Point3 MapObject::GetInterestPoint(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Position;
    const ObjectType* type = GetInterestPointDefinition();
    if (!type)
        return m_InterestPoints[static_cast<size_t>(index)].m_Position;
    const ObjectType::InterestPoint& point = type->GetInterestPoint(index);
    Tile offset;
    if (IsType(SYMBOL_OBJECT_ABSTRACT_ZEB) || IsType(SYMBOL_OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) {
        const double theta = double(InterestPointQuarterTurn(Facing::FacingToRotation(m_Facing))) *
                             3.14159265358979323846 / 180.0;
        const double x = point.m_X;
        const double y = point.m_Y;
        offset = Tile(InterestPointRound(x * std::cos(theta) + y * std::sin(theta)),
                      InterestPointRound(y * std::cos(theta) - x * std::sin(theta)), point.m_Floor);
    } else {
        int32_t width = 1;
        int32_t depth = 1;
        if (!IsType(SYMBOL_OBJECT_ABSTRACT_DOOR))
            GetTypeFootprintSize(width, depth);
        offset = Facing::TransformObjectOffset(Tile(point.m_X, point.m_Y, point.m_Floor), m_Facing, width, depth);
    }
    const Tile own = GetTilePosition();
    const Tile target(int32_t(int64_t(own.m_X) + offset.m_X), int32_t(int64_t(own.m_Z) + offset.m_Z),
                      int32_t(int64_t(own.m_Floor) + offset.m_Floor));
    return ZebWorld::TileToWorld(target);
}

int MapObject::GetInterestPointFacing(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Facing;
    const ObjectType* type = GetInterestPointDefinition();
    if (!type)
        return m_InterestPoints[static_cast<size_t>(index)].m_Facing;
    int rotation = Facing::FacingToRotation(m_Facing);
    if (IsType(SYMBOL_OBJECT_ABSTRACT_ZEB))
        rotation = InterestPointQuarterTurn(rotation);
    return Facing::RotationToFacing(Facing::MultiplyRotations(type->GetInterestPoint(index).m_Facing, rotation));
}

int MapObject::GetWalkableInterestPoint() const
{
    const ObjectType* type = GetInterestPointDefinition();
    const ZebWorld* world = type ? GetZebWorld() : nullptr;
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        const bool walkable = type ? world && world->IsWorldPointWalkable(GetInterestPoint(i))
                                   : m_InterestPoints[static_cast<size_t>(i)].m_Walkable;
        if (walkable)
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
    if (index < 0 || index >= GetInterestPointCount())
        return false;
    if (!GetInterestPointDefinition())
        return m_InterestPoints[static_cast<size_t>(index)].m_Walkable;
    const ZebWorld* world = GetZebWorld();
    return world && world->IsWorldPointWalkable(GetInterestPoint(index));
}

int MapObject::GetAppropriateInterestPoint(int point, bool flag, ZebObject* zeb, const Symbol& type) const
{
    for (int i = point < 0 ? 0 : point; i < GetInterestPointCount(); ++i) {
        if (IsInterestPointAppropriate(i, flag, zeb, type, false))
            return i;
    }
    return -1;
}

} // namespace qf::app
