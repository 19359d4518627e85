// Moving a placed object to another tile and facing, and back.
#include "buildmode/live/actions/ActionMoveObject.h"

#include "buildmode/live/BuildMode.h"
#include "house/live/House.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// Keeps a start and a target place and moves the object between them: Perform runs the move
// forwards, Rollback runs it with the two ends swapped. Both reach MoveFoundObject, which looks
// the object up afresh, so an undo finds it only while it stands on the target tile with the
// target facing. The constructor records in m_Effective whether the object was free of the invalid
// mark, and that one answer steers the search in both directions.
ActionMoveObject::ActionMoveObject(BuildMode* buildMode, MapObject* object, const Tile& tile, int32_t facing)
    : ActionAlterObject(buildMode), m_ToTile(tile), m_ToFacing(facing)
{
    if (object == nullptr)
        return;
    m_Type = object->GetType();
    m_FromTile = WorldToTile(object->GetPos());
    m_FromFacing = object->GetFacing();
    // A validly placed object is found first; an invalid one is searched for
    // among its stacked twins.
    m_Effective = !object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
}

ActionMoveObject::~ActionMoveObject() = default;

void ActionMoveObject::Perform()
{
    PerformInternal(m_FromTile, m_FromFacing, m_ToTile, m_ToFacing);
}

void ActionMoveObject::Rollback()
{
    PerformInternal(m_ToTile, m_ToFacing, m_FromTile, m_FromFacing);
}

void ActionMoveObject::PerformInternal(const Tile& fromTile, int32_t fromFacing, const Tile& toTile,
                                       int32_t toFacing)
{
    MoveFoundObject(*this, m_Type, !m_Effective, fromTile, fromFacing, toTile, toFacing, 0);
}

bool ActionMoveObject::MoveFoundObject(ActionAlterObject& action, const Symbol& type, bool preferInvalid,
                                       const Tile& fromTile, int32_t fromFacing, const Tile& toTile,
                                       int32_t toFacing, int32_t turnSlots)
{
    MapObject* object = action.FindObject(type, fromTile, fromFacing, preferInvalid);
    if (object == nullptr)
        return false;
    // The house lets go of the object while it still stands at its old place, and takes it back
    // only when position, record and model all agree on the new one.
    if (action.m_House)
        action.m_House->RemoveObject(object);
    if (object->IsType(SYMBOL_OBJECT_PEE_CLEANER_STATION))
        object->ResetPeeCleanerPositionAndFacing(toTile, toFacing);
    object->SetPos(TileToWorld(toTile));
    object->SetFacingDir(toFacing);
    object->GetRecord().SetPosition(toTile);
    object->GetRecord().SetFacingDir(toFacing);
    action.OnObjectAlteredInScene();
    object->CenterObject();
    object->SetInView(true);
    object->UpdateModel();
    object->UpdateModelShadows();
    // The children are brought along first, because the loop copies their new world positions into
    // their records.
    if (object->IsBenchtopSupplier()) {
        object->UpdateBenchtopChildren();
        const int slots = object->GetBenchtopCount();
        for (int slot = 0; slot < slots; ++slot) {
            MapObject* item = object->GetBenchtopObject(slot);
            if (item == nullptr)
                continue;
            // Keeps the facing within 0 to 3 for turns either way: 3 turned by 1 gives 4 % 4 = 0,
            // and 0 turned by -1 gives -1, which the added 4 makes 3.
            if (turnSlots != 0)
                item->SetFacingDir(((item->GetFacing() + turnSlots) % 4 + 4) % 4);
            item->GetRecord().SetPosition(WorldToTile(item->GetPos()));
            item->GetRecord().SetFacingDir(item->GetFacing());
        }
    }
    // A refusal, or having no house, does not cancel the move: the object stays at the new place
    // marked invalid, and the result is still true.
    const bool valid = action.m_House != nullptr && action.m_House->AddObject(object);
    if (action.m_BuildMode)
        action.m_BuildMode->SetValidState(object, valid);
    else
        BuildMode::SetValidStateInternal(object, valid, !valid);
    return true;
}

} // namespace qf::app
