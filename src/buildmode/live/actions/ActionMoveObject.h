// Moves a placed object to another tile and facing; the undo moves it back.
// The objects on a benchtop supplier move with it.
#pragma once

#include "buildmode/live/actions/ActionAlterObject.h"

namespace qf::app {

class ActionMoveObject : public ActionAlterObject {
public:
    ActionMoveObject(BuildMode* buildMode, MapObject* object, const Tile& tile, int32_t facing);
    ~ActionMoveObject() override;

    void Perform() override;
    void Rollback() override;

    const Tile& GetFromTile() const { return m_FromTile; }
    const Tile& GetToTile() const { return m_ToTile; }
    int32_t GetFromFacing() const { return m_FromFacing; }
    int32_t GetToFacing() const { return m_ToFacing; }

    // Moves the object found at (from tile, from facing) to (to tile, to
    // facing): off the house, to the new place, its record rewritten, back
    // into the house, which decides its tint. `turnSlots` turns the objects
    // on a benchtop supplier by that many quarter turns (0 for a plain move).
    // Shared with the rotation, which differs only there. False when no
    // such object stands there (nothing is done then).
    static bool MoveFoundObject(ActionAlterObject& action, const Symbol& type, bool preferInvalid,
                                const Tile& fromTile, int32_t fromFacing, const Tile& toTile, int32_t toFacing,
                                int32_t turnSlots);

private:
    void PerformInternal(const Tile& fromTile, int32_t fromFacing, const Tile& toTile, int32_t toFacing);

    Symbol m_Type;
    Tile m_FromTile;
    int32_t m_FromFacing = 0;
    Tile m_ToTile;
    int32_t m_ToFacing = 0;
};

} // namespace qf::app
