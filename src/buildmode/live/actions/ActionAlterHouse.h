// The base of the undoable edits of the house's rooms, storeys and pools: it
// keeps a copy of the proposed edit and, once the house has changed, asks the
// edit what must happen to each placed object, making those moves its own
// steps so that undoing the edit puts the objects back.
#pragma once

#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/HouseEditFootprint.h"

#include <memory>
#include <vector>

namespace qf::app {

class MapObject;

class ActionAlterHouse : public BuildModeHistory::Action {
public:
    ActionAlterHouse(BuildMode* buildMode, const HouseEditFootprint& edit);
    ~ActionAlterHouse() override;

    // After the house has changed: objects that now stand in another room
    // are taken out of the house and added again; those in the edit's way
    // go to the inventory, are deleted, or (a pee cleaner) go back to their
    // station. The moves are performed at once and not charged.
    void InvalidateObjects();
    // Sends away the objects that still stand invalidly after the edit (and
    // are not already flying to the inventory); only these new moves are
    // performed.
    void InvalidateMoreObjects();
    // Takes every move of the last Perform back, first to last.
    void RestoreInvalidatedObjects();

    const HouseEditFootprint& GetFootprint() const { return m_Footprint; }
    size_t GetInvalidationCount() const { return m_InvalidationActions.size(); }

protected:
    // The first tile of a footprint, where the house finds the room that
    // covers it.
    static Tile FirstTile(const Footprint& footprint);
    // What a sale pays out: each amount of the refund negated, the most
    // negative 32-bit amount held at the largest positive one.
    static CurrencyValue Payout(const CurrencyValue& refund);
    // The placed objects of the scene being edited, in the scene's order.
    std::vector<MapObject*> CollectObjects() const;
    // The move that takes a displaced object out of the way: furniture to
    // the inventory, anything else deleted; a person is never deleted, but a
    // pee cleaner goes back to its station when `toStation` allows it. Null
    // when the object stays.
    std::unique_ptr<BuildModeHistory::Action> MakeDisplacement(MapObject* object, bool toStation) const;

    std::vector<std::unique_ptr<BuildModeHistory::Action>> m_InvalidationActions;
    HouseEditFootprint m_Footprint;
};

} // namespace qf::app
