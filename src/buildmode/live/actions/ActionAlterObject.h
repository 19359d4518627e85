// The base of the undoable edits on placed objects: it finds an object again
// by type, tile and facing, creates one from a new save record and destroys
// one, so that no edit keeps a pointer from one step to the next (an undo in
// between may have destroyed and re-created the object).
#pragma once

#include "buildmode/live/BuildModeHistory.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>

namespace qf::app {

class IPlacedObjectScene;
class MapObject;

class ActionAlterObject : public BuildModeHistory::Action {
public:
    explicit ActionAlterObject(BuildMode* buildMode);
    ~ActionAlterObject() override;

    // The scene whose placed objects the edits walk: the one the placement
    // rules read, else the controller's.
    static IPlacedObjectScene* EditedScene(const BuildMode* buildMode);

    // Raises the scene's object-change counter, so that what is cached per
    // wall is rebuilt.
    void OnObjectAlteredInScene();
    // The object of the type (or a type derived from it) standing on the tile
    // with the facing, in the scene's order: the first one; with
    // `preferInvalid` the first one tinted invalid, else the last one. Null
    // when none.
    MapObject* FindObject(const Symbol& type, const Tile& tile, int32_t facing, bool preferInvalid) const;
    // A new object of the type at the tile, repaired, centred and added to
    // the house, which decides `valid`. A sub-action's object that does not
    // fit may be destroyed again, and null is returned.
    MapObject* CreateObject(const Symbol& type, const Tile& tile, int32_t facing, bool isSubAction, bool wasValid,
                            bool wasInvalid, bool& valid);
    // Clears the tint of a sub-action's object that fits, or that stood
    // invalid before the edit began; destroys it otherwise. True when kept.
    bool SetValidStateForSubAction(MapObject* object, bool valid, bool wasValid, bool wasInvalid);
    // Takes the object's record off the world and the object off the house;
    // with `keepInstance` the object survives (to fly to the inventory),
    // else it leaves the game.
    void DestroyObject(MapObject* object, bool keepInstance);

protected:
    // Plays a build-mode interface sound.
    static void PlayBuildSound(const Symbol& sound);
    // The build-mode screen refreshes its lists at its next update.
    void RequestLayerRefresh() const;
    // One of the type more (+1) or less (-1) in the save's inventory.
    static void AdjustInventory(const Symbol& type, int delta);
};

} // namespace qf::app
