// Adding an object to the lot and removing it, each the other's undo.
#include "buildmode/live/actions/ActionAddRemoveObject.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
#include "house/live/Room.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Creates or destroys one object, choosing by m_Add, with Rollback taking the opposite branch from
// Perform. Between calls the object is known by type, tile and facing, because each removal
// destroys it and each add makes a new one. Items on a removed supplier get inventory steps, which
// are built during the removal but run by Perform after it.
ActionAddRemoveObject::ActionAddRemoveObject(BuildMode* buildMode, const ObjectType* type, const Tile& tile,
                                             int32_t facing, bool fromInventory)
    : ActionAlterObject(buildMode), m_Tile(tile), m_Facing(facing), m_Add(true), m_FromInventory(fromInventory)
{
    if (type != nullptr)
        m_Type = type->GetID();
}

// m_Add keeps its default of false, which makes this the removal form. Everything the undo needs
// is copied now, including both placement flags, as the object will be gone by then.
ActionAddRemoveObject::ActionAddRemoveObject(BuildMode* buildMode, MapObject* object, bool isSubAction)
    : ActionAlterObject(buildMode), m_IsSubAction(isSubAction)
{
    if (object == nullptr)
        return;
    m_Type = object->GetType();
    m_Tile = WorldToTile(object->GetPos());
    m_Facing = object->GetFacing();
    m_WasValid = object->GetRuntimeFlag(BuildMode::kFlagValidPlacement);
    m_WasInvalid = object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
}

ActionAddRemoveObject::~ActionAddRemoveObject() = default;

void ActionAddRemoveObject::Perform()
{
    // A removal makes a fresh set of steps for what stood on a supplier.
    m_BenchtopActions.clear();
    if (m_Add)
        AddObject();
    else
        RemoveObject();
    for (const std::unique_ptr<ActionMoveToInventory>& action : m_BenchtopActions)
        action->Perform();
    RequestLayerRefresh();
}

void ActionAddRemoveObject::Rollback()
{
    if (m_Add)
        RemoveObject();
    else
        AddObject();
    // The supplier is back by now, so its items have something to return to.
    for (const std::unique_ptr<ActionMoveToInventory>& action : m_BenchtopActions)
        action->Rollback();
    RequestLayerRefresh();
}

void ActionAddRemoveObject::AddObject()
{
    if (m_FromInventory)
        AdjustInventory(m_Type, -1);
    bool valid = false;
    // The validity result is required by the call but not used here.
    m_Object = CreateObject(m_Type, m_Tile, m_Facing, m_IsSubAction, m_WasValid, m_WasInvalid, valid);
}

void ActionAddRemoveObject::RemoveObject()
{
    if (m_FromInventory)
        AdjustInventory(m_Type, 1);
    // Searched for afresh, since m_Object is only a cache and the removal form never sets it from
    // its argument.
    MapObject* object = FindObject(m_Type, m_Tile, m_Facing, true);
    if (object == nullptr)
        return;
    // The steps must be built while the supplier still exists to list its slots; empty slots give
    // none.
    if (object->IsBenchtopSupplier()) {
        const int slots = object->GetBenchtopCount();
        for (int slot = 0; slot < slots; ++slot)
            if (MapObject* item = object->GetBenchtopObject(slot))
                m_BenchtopActions.push_back(std::make_unique<ActionMoveToInventory>(m_BuildMode, item, true));
    }
    // A lit lamp counts towards its room's lights. This has to precede the destruction, because
    // the flag and the room are read from the object.
    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_LAMP) && object->GetRuntimeFlag(MapObject::kRuntimeFlagOn))
        if (const std::shared_ptr<Room> room = object->GetRoom())
            room->RemoveLight();
    DestroyObject(object, false);
    m_Object = nullptr;
}

} // namespace qf::app
