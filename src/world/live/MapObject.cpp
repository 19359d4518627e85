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
