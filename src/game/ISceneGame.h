// The game scene as lower subsystems reach it: it takes town-value milestones,
// writes its state into the save database before a save, owns the goal
// keeper, moves the camera to the player's Zeb, takes camera gestures back
// from build mode and restores a house's residents.
#pragma once

#include <cstdint>

namespace qf::app {

class IGoalKeeper;
class IZebObject;
class MapObject;
class ObjectRecord;
class Symbol;
struct Tile;
struct GameInputEventArg;
struct TownValueReward;

class ISceneGame {
public:
    // Queues the milestone's dialog for the new town value and grants its
    // gifts through the save game.
    virtual void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) = 0;
    // Writes the scene's state into the save database before a save.
    virtual void Save() = 0;
    // The scene's goal keeper; null while it has none.
    virtual IGoalKeeper* GetGoalKeeper() { return nullptr; }
    // The scene's absolute game time; 0 for a scene that keeps none.
    virtual int GetGameTimeAbs() const { return 0; }
    // The minute of the day, 0 to 1439; 0 for a scene that keeps no time.
    virtual int GetGameTime() const { return 0; }
    // The player's live Zeb; null while the scene has none.
    virtual IZebObject* GetPlayerZeb() const { return nullptr; }
    // Jumps the camera to the player's Zeb and follows it (the HUD's
    // magnify control); nothing for a scene without a camera.
    virtual void SetFindMyZebCameraLookat() {}
    // Moves the camera by a gesture code that build mode does not use;
    // nothing for a scene without a camera.
    virtual void ProcessInputCameraNavigation(int /*code*/, const GameInputEventArg& /*arg*/) {}
    // The person of that id in the scene; null when it is not there.
    virtual IZebObject* GetZeb(const Symbol& /*id*/) const { return nullptr; }
    // Changes the scene, with a fade, to the person's home lot; nothing for
    // a scene that cannot change.
    virtual void GoToZoomLocationWithZeb(IZebObject* /*zeb*/) {}
    // Places the person of that id on the lot as its save left it; nothing
    // for a scene without people.
    virtual void RestoreZeb(const Symbol& /*id*/) {}

    // ---- What the HUD's tutorial gating asks ----
    // True while the scene shows a house lot; a scene without a lot does not.
    virtual bool IsHouseMode() const { return false; }

    // Lets the lot's driver of a developer test house put its people in;
    // false, with nothing done, when the scene holds none.
    virtual bool SpawnLocationZebs() { return false; }

    // Creates, initialises and places an object of the type for the record:
    // at the tile's centre, or at the position; null when the type makes
    // none. The house creates the objects of its record through these.
    virtual MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                               ObjectRecord record, bool applyFootprint) = 0;

protected:
    virtual ~ISceneGame() = default;
};

} // namespace qf::app
