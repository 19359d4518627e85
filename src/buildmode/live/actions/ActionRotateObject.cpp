// Turning a placed object a quarter turn about its centre tile, and back.
#include "buildmode/live/actions/ActionRotateObject.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/actions/ActionMoveObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

ActionRotateObject::ActionRotateObject(BuildMode* buildMode, MapObject* object) : ActionAlterObject(buildMode)
{
    if (object == nullptr)
        return;
    m_Type = object->GetType();
    m_FromTile = WorldToTile(object->GetPos());
    m_FromFacing = object->GetFacing();
    const Tile centre = WorldToTile(object->GetCentrePosition());
    // The offsets from the centre tile swap: a footprint anchored at one
    // corner stays centred when its width and depth swap.
    m_ToTile = Tile(centre.m_X + (m_FromTile.m_Z - centre.m_Z), centre.m_Z + (m_FromTile.m_X - centre.m_X),
                    centre.m_Floor);
    m_ToFacing = (m_FromFacing >= 0 && m_FromFacing < 3) ? m_FromFacing + 1 : 0;
    m_Effective = !object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
}

ActionRotateObject::~ActionRotateObject() = default;

void ActionRotateObject::Perform()
{
    PerformInternal(m_FromTile, m_FromFacing, m_ToTile, m_ToFacing, 1);
}

void ActionRotateObject::Rollback()
{
    PerformInternal(m_ToTile, m_ToFacing, m_FromTile, m_FromFacing, -1);
}

void ActionRotateObject::PerformInternal(const Tile& fromTile, int32_t fromFacing, const Tile& toTile,
                                         int32_t toFacing, int32_t turnSlots)
{
    if (ActionMoveObject::MoveFoundObject(*this, m_Type, !m_Effective, fromTile, fromFacing, toTile, toFacing,
                                          turnSlots))
        PlayBuildSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMROTATE);
}

} // namespace qf::app
