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

void MapObject::SetPersistentValue(const char* key, const Symbol& value)
{
    if (m_Record.IsValid())
        m_Record.CreateState().Set<Symbol>(key, value);
}

void MapObject::SetPersistentValue(const char* key, const char* value)
{
    if (m_Record.IsValid())
        m_Record.CreateState().Set<CString>(key, CString(value));
}

void MapObject::SetPersistentValue(const char* key, int value)
{
    if (m_Record.IsValid())
        m_Record.CreateState().Set<int32_t>(key, value);
}

CString MapObject::GetPersistentValue(const char* key, const char* fallback) const
{
    return m_Record.GetState().Get<CString>(key, CString(fallback));
}

int MapObject::GetPersistentValue(const char* key, int fallback) const
{
    return m_Record.GetState().Get<int32_t>(key, fallback);
}

void MapObject::Init(const Symbol& type, const Point3& position, int facing, const Symbol& id)
{
    m_Type = type;
    m_PickingTypeTag = kPickingTypeTagUnknown;
    m_Position = position;
    m_Facing = facing;
    m_ID = id;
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

void MapObject::Destroy()
{
    PutOutFire();
}

} // namespace qf::app
