// Re-homing and sending away the placed objects that a change of the house's
// spaces leaves in another room or in its way.
#include "buildmode/live/actions/ActionAlterHouse.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/actions/ActionAddRemoveObject.h"
#include "buildmode/live/actions/ActionMoveObject.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
#include "house/live/House.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <cstdint>

namespace qf::app {

// Gives the house edits their shared handling of placed objects: each is checked against the
// edited footprint, then left alone, re-homed or given a displacement step. Those steps are kept
// in m_InvalidationActions, performed after they are gathered and rolled back on undo.
// InvalidateObjects starts the list afresh and InvalidateMoreObjects extends it, so the former
// must come first within an edit.
ActionAlterHouse::ActionAlterHouse(BuildMode* buildMode, const HouseEditFootprint& edit)
    : Action(buildMode), m_Footprint(edit)
{
}

ActionAlterHouse::~ActionAlterHouse() = default;

// The corner with the lowest x and z, enough to look up the space covering the footprint.
Tile ActionAlterHouse::FirstTile(const Footprint& footprint)
{
    return Tile(footprint.m_X, footprint.m_Z, footprint.m_Floor);
}

// Turns a refund into a negative cost: 250 becomes -250.
CurrencyValue ActionAlterHouse::Payout(const CurrencyValue& refund)
{
    // INT32_MIN has no positive counterpart in 32 bits, so it is capped at INT32_MAX instead of
    // overflowing.
    const auto negated = [](int32_t amount) { return amount == INT32_MIN ? INT32_MAX : -amount; };
    CurrencyValue payout;
    payout.m_Zebcoins = negated(refund.m_Zebcoins);
    payout.m_LifestylePoints = negated(refund.m_LifestylePoints);
    payout.m_Currency3 = negated(refund.m_Currency3);
    return payout;
}

// Takes a snapshot, so callers can change the scene without disturbing a visit in progress.
// Without a scene it is empty.
std::vector<MapObject*> ActionAlterHouse::CollectObjects() const
{
    std::vector<MapObject*> objects;
    const IPlacedObjectScene* scene = ActionAlterObject::EditedScene(m_BuildMode);
    if (scene != nullptr)
        scene->VisitMapObjects([&objects](MapObject& object) { objects.push_back(&object); });
    return objects;
}

// Selectable objects go to the inventory, and whatever is neither selectable nor a zeb is removed.
// A null result means the object stays where it is, so callers must test for it.
std::unique_ptr<BuildModeHistory::Action> ActionAlterHouse::MakeDisplacement(MapObject* object, bool toStation) const
{
    if (object->HasObjectFlag(MapObject::BuildSelectable))
        return std::make_unique<ActionMoveToInventory>(m_BuildMode, object, true);
    if (object->HasObjectFlag(MapObject::ObjectZeb)) {
        // Among zebs only a pee cleaner is moved, and only when the caller asks for it and its
        // station is found.
        if (!toStation || !object->IsType(SYMBOL_OBJECT_PEE_CLEANER))
            return nullptr;
        const IZebObject* cleaner = IZebObject::Find(object->GetID());
        const MapObject* station = cleaner ? cleaner->GetPeeCleanerStation() : nullptr;
        if (station == nullptr)
            return nullptr;
        return std::make_unique<ActionMoveObject>(m_BuildMode, object, WorldToTile(station->GetPos()),
                                                  station->GetFacing());
    }
    return std::make_unique<ActionAddRemoveObject>(m_BuildMode, object, true);
}

void ActionAlterHouse::InvalidateObjects()
{
    m_InvalidationActions.clear();
    for (MapObject* object : CollectObjects()) {
        int verdict = m_Footprint.ValidateObject(object);
        if (verdict == HouseEditFootprint::OBJECT_READD) {
            // Added again, the object belongs to the room it now stands in.
            if (m_House) {
                m_House->RemoveObject(object);
                // An object the house will not take back is displaced like one in the way.
                if (!m_House->AddObject(object))
                    verdict = HouseEditFootprint::OBJECT_DISPLACED;
            }
        }
        if (verdict != HouseEditFootprint::OBJECT_DISPLACED)
            continue;
        // Only built here and performed after the loop, so no step destroys an object the loop has
        // yet to visit.
        if (std::unique_ptr<Action> step = MakeDisplacement(object, true))
            m_InvalidationActions.push_back(std::move(step));
    }
    // The moves are the edit's consequences, not purchases: their costs stay
    // out of the step's.
    for (const std::unique_ptr<Action>& step : m_InvalidationActions)
        step->Perform();
}

void ActionAlterHouse::InvalidateMoreObjects()
{
    // Steps before this index have already been performed. With 3 in the list and 2 added, only
    // indices 3 and 4 run below.
    const size_t first = m_InvalidationActions.size();
    for (MapObject* object : CollectObjects()) {
        if (!object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement))
            continue;
        // An object still interpolating is passed over, even when flagged invalid.
        if (m_BuildMode && m_BuildMode->IsInterpolating(object))
            continue;
        if (std::unique_ptr<Action> step = MakeDisplacement(object, false))
            m_InvalidationActions.push_back(std::move(step));
    }
    for (size_t i = first; i < m_InvalidationActions.size(); ++i)
        m_InvalidationActions[i]->Perform();
}

void ActionAlterHouse::RestoreInvalidatedObjects()
{
    // The steps stay in the list afterwards; the next InvalidateObjects clears them.
    for (const std::unique_ptr<Action>& step : m_InvalidationActions)
        step->Rollback();
}

} // namespace qf::app
