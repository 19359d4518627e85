// The game scene as lower subsystems reach it: it takes town-value milestones,
// writes its state into the save database before a save, owns the goal
// keeper, moves the camera to the player's Zeb, takes camera gestures back
// from build mode and restores a house's residents.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Vectormath::Aos {
class Point3;
class Vector3;
}

namespace qf::app {

namespace gamecamera {
class CameraTransition;
}

class BuildMode;
class Career;
class RoomWall;
class IGoalKeeper;
class IMapObject;
class IZebObject;
class LocationAI;
class MAZDescription;
class MAZLayer;
class MapObject;
class ObjectRecord;
class Symbol;
class ZebObject;
class ZebRecord;
struct CameraRay;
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
    // Completes the active photo goals whose subject is in view; a scene
    // without goals has none.
    virtual void CheckPhotoGoalComplete() {}
    // The scene's goal keeper; null while it has none.
    virtual IGoalKeeper* GetGoalKeeper() { return nullptr; }
    // The scene's absolute game time; 0 for a scene that keeps none.
    virtual int GetGameTimeAbs() const { return 0; }
    // The minute of the day, 0 to 1439; 0 for a scene that keeps no time.
    virtual int GetGameTime() const { return 0; }
    // ---- sound: the place and the population the ambient sounds follow ----
    // The loaded house's id: TOWN when no house is loaded (the town map and
    // a scene without a world), LAKE for the lake lot.
    virtual Symbol GetHouseID() const;
    // The town's population: the save's town-map Zeb count as the scene took
    // it when it started; 0 for a scene that keeps none.
    virtual int32_t GetTownmapZebCount() const { return 0; }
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

    // Counts a watched event for the goals (a find in a collection); nothing
    // for a scene without goals.
    virtual void WatchedConditionalEvent(const Symbol& watcherType, const Symbol& subject)
    {
        (void)watcherType;
        (void)subject;
    }

    // Counts an event of a watcher type for the goals (a pet bought); nothing
    // for a scene without goals.
    virtual void WatchedEvent(const Symbol& event) { (void)event; }
    // A new cat or dog of the type joins the household of the home; null for
    // a scene that makes no pets.
    virtual ZebObject* AddCat(Symbol home, const Symbol& catType);
    virtual ZebObject* AddDog(Symbol home, const Symbol& dogType);

    // The storey the scene's world shows; none while the scene has no world.
    virtual std::optional<int32_t> GetViewedFloor() const { return std::nullopt; }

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

    // ---- occupancy: what a person's action arguments name ----
    // The placed object or person whose record has the save identifier;
    // null for 0 and for a scene that holds none.
    virtual MapObject* FindObjectBySaveID(int32_t saveId, bool unused) const
    {
        (void)saveId;
        (void)unused;
        return nullptr;
    }

    // ---- phases: what a person's phase machine asks of its scene; neutral
    // for a scene without people ----
    // Takes the person out of the lot after the current update pass, and
    // drops it from that list again.
    virtual void FlagZebForRemoval(ZebObject* zeb) { (void)zeb; }
    virtual void UnflagZebForRemoval(ZebObject* zeb) { (void)zeb; }
    // Hands the player's control to a person that is not busy when the
    // player person is missing, inactive or busy.
    virtual void MakeActiveZebPlayer() {}
    // The first person of the type (or deriving from it), or null.
    virtual ZebObject* FindZebByType(const Symbol& type) const
    {
        (void)type;
        return nullptr;
    }
    // The object deriving from the type nearest to the point, or null.
    virtual MapObject* FindObjectByParentTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                                     bool unused) const
    {
        (void)type;
        (void)point;
        (void)unused;
        return nullptr;
    }
    // Places the person when its map location is the house shown.
    virtual void SpawnZebIfInCurrentScene(ZebObject* zeb, int thread)
    {
        (void)zeb;
        (void)thread;
    }
    // Leaves towards another lot or the town map through a fade.
    virtual void ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location)
    {
        (void)kind;
        (void)state;
        (void)location;
    }

    // ---- queue: what a person's action queue asks of the scene; neutral in
    // a scene that does not answer ----
    // Tells the people around that the event happened; they may respond.
    virtual void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius)
    {
        (void)event;
        (void)source;
        (void)target;
        (void)radius;
    }
    // Completes the game event (goals, help notices) for the person, or for
    // none.
    virtual void CompleteEvent(const Symbol& event, ZebObject* zeb)
    {
        (void)event;
        (void)zeb;
    }
    // The camera follows the object; null stops following.
    virtual void SetCameraFollow(MapObject* object) { (void)object; }
    // Changes the scene, with a fade, to the lot of the town-map building;
    // nothing for a scene that cannot change.
    virtual void GotoMapForObject(MapObject* object) { (void)object; }
    // Leaves the town map to create a new adult living in the house's
    // building, handing on what it costs; nothing for a scene without one.
    virtual void CreateNewZeb(MapObject* house, int zebcoins, int lifestylePoints)
    {
        (void)house;
        (void)zebcoins;
        (void)lifestylePoints;
    }
    // Shows or hides each cot's baby icon as its state now asks (a baby
    // dialog has just closed); nothing for a scene without cots.
    virtual void RefreshCotIconVisibility() {}
    // The object the camera follows or looks at; null when none.
    virtual MapObject* GetCameraTarget() const { return nullptr; }
    // The blend the scene switches camera profiles with; null for a switch
    // without one.
    virtual gamecamera::CameraTransition* GetCameraTransition() { return nullptr; }
    // Scene changes: to the town map, and to the lot of the family named.
    virtual void GotoMap() {}
    virtual void GotoMapForNPCFamily(const Symbol& family) { (void)family; }

    // ---- autonomy: what an idle person's choice asks of its scene; neutral
    // for a scene without people ----
    // The scene's fairness queue grants the person its needs check now; a
    // scene without one grants none.
    virtual bool CanCheckNeedsNow(ZebObject* zeb)
    {
        (void)zeb;
        return false;
    }
    // The developer test lot's driver, whose need check replaces the
    // people's own; empty on every other lot.
    virtual const std::shared_ptr<LocationAI>& GetLocationAI() const
    {
        static const std::shared_ptr<LocationAI> s_None;
        return s_None;
    }
    // The burning object nearest to the point, or null.
    virtual MapObject* GetClosestBurningObject(const Vectormath::Aos::Point3& point) const
    {
        (void)point;
        return nullptr;
    }
    // An object of the type that can still be occupied, or null.
    virtual MapObject* FindOccupableObjectOfType(const Symbol& type) const
    {
        (void)type;
        return nullptr;
    }
    // How many people's models the device keeps loaded at once.
    virtual int32_t GetMaxZebModelsLoaded() const { return std::numeric_limits<int32_t>::max(); }
    // Changes the scene to the player's home lot.
    virtual void GoHome(bool flag) { (void)flag; }
    // ---- What the HUD's radial menu asks ----
    // Sends the person to work.
    virtual void GotoWork(ZebObject* zeb) { (void)zeb; }
    // ---- What the careers' screens ask ----
    // Whether the person may leave for work now; when not, the player is told
    // why. A scene that keeps no work has no reason to refuse.
    virtual bool CheckGoToWorkConditions(ZebObject* zeb)
    {
        (void)zeb;
        return true;
    }
    // Asks the player to confirm quitting the person's job.
    virtual void ShowQuitJob(ZebObject* zeb) { (void)zeb; }
    // ---- end careers ----
    // Whether the player's Zeb is on its home lot, or at a community lot.
    virtual bool IsPlayerAtHome() const { return false; }
    virtual bool IsPlayerAtCommunityLot() const { return false; }
    // The developer's force-doll switch, cleared by the asking: true once
    // after it was set.
    virtual bool TakeCheatForceDoll() { return false; }
    virtual bool IsMinigameActive() const { return false; }
    virtual void GotoBuildMode() {}
    // The town map's rewards ready to collect, an OR of the bits 1 and 2
    // (building revenue), 4 (construction coins) and 8 (the party boat's
    // gift).
    virtual int32_t GetTownMapRewardMask() const { return 0; }

    // ---- phase set-up: what the set-up of a person's phase asks of its
    // scene; neutral in a scene that does not answer ----
    // True while the scene shows the town map.
    virtual bool IsMapMode() const { return false; }
    // True while the game itself runs (not a loading or editing screen).
    virtual bool IsInMainGame() const { return false; }
    // Makes the person of the id the player's person.
    virtual void SwitchPlayer(const Symbol& id, bool playSound)
    {
        (void)id;
        (void)playSound;
    }
    // Opens the shop of the object.
    virtual void OpenShop(MapObject* object) { (void)object; }
    // Opens the character-creation shop for the person; the context names
    // what opened it.
    virtual void OpenMAZShop(ZebObject* zeb, const Symbol& context)
    {
        (void)zeb;
        (void)context;
    }
    // Whether another active person than `except` stands on the point's tile.
    virtual bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const
    {
        (void)point;
        (void)except;
        return false;
    }
    // Tells the scene's AI handler, when it has one, that a person's phase
    // raised the event.
    virtual void NotifyAIHandler(const Symbol& event, const Symbol& actionId, ZebObject* zeb, MapObject* target)
    {
        (void)event;
        (void)actionId;
        (void)zeb;
        (void)target;
    }
    // ---- postures: a person waiting for a child's posture finds the child
    // by id ----
    // The placed object with the id when it is a child, or null.
    virtual MapObject* FindChildZeb(const Symbol& id) const
    {
        (void)id;
        return nullptr;
    }
    // ---- walking: the marker of a commanded walk ----
    // The single placed object that marks where the selected person's walk
    // command goes; null for a scene without one.
    virtual MapObject* GetWalkToMarker() const { return nullptr; }
    // ---- end walking ----
    // ---- search phases ----
    // The seat and spot searches a person's search phases run; none found
    // in a scene that does not answer.
    // A free seat for the person (with a table, of the chair and table
    // types when given); the closest one to the point.
    virtual MapObject* FindSitObject(const ZebObject* zeb, bool needTable, const Symbol& seatType,
                                     const Symbol& tableType) const
    {
        (void)zeb;
        (void)needTable;
        (void)seatType;
        (void)tableType;
        return nullptr;
    }
    virtual MapObject* FindSitObjectClosest(const ZebObject* zeb, const Vectormath::Aos::Point3& point, bool needTable,
                                            const Symbol& seatType, const Symbol& tableType) const
    {
        (void)zeb;
        (void)point;
        (void)needTable;
        (void)seatType;
        (void)tableType;
        return nullptr;
    }
    // A free seat before the TV.
    virtual MapObject* FindSitObjectTV(const ZebObject* zeb, const MapObject* tv) const
    {
        (void)zeb;
        (void)tv;
        return nullptr;
    }
    // A free floor tile before the TV, and a tile to dance on by the radio
    // or dance floor: true with the tile in `out`.
    virtual bool FindSitFloorTV(ZebObject* zeb, MapObject* tv, Tile& out) const
    {
        (void)zeb;
        (void)tv;
        (void)out;
        return false;
    }
    virtual bool FindRandomDancePosInRoom(ZebObject* zeb, MapObject* radio, Tile& out) const
    {
        (void)zeb;
        (void)radio;
        (void)out;
        return false;
    }
    // True with the benchtop's tile when the seat stands at a dinner
    // benchtop.
    virtual bool GetChairDinnerBenchtop(MapObject* seat, Tile& out) const
    {
        (void)seat;
        (void)out;
        return false;
    }
    // A random object for the ghost hunt, or null.
    virtual MapObject* FindRandomObjectForGhostHunt(ZebObject* hunter)
    {
        (void)hunter;
        return nullptr;
    }
    // ---- end search phases ----

    // ---- payment phases ----
    // The consumable containers show what the inventory now holds; nothing
    // for a scene without them.
    virtual void RefreshConsumableContainers() {}
    // ---- end payment phases ----

    // ---- appearance, bartending and mini-games ----
    // Whether the developer's house-template editing is on; off in a scene
    // without the developer tools.
    virtual bool IsHouseTemplateEditing() const { return false; }
    // Runs the character editor behind a loading screen in a scene of its
    // own; nothing in a scene that cannot change.
    virtual void ShowAppearanceEditor(const std::shared_ptr<MAZLayer>& editor) { (void)editor; }
    // The active person whose shell action is the id, or null.
    virtual ZebObject* FindActiveZebWithShellAction(const Symbol& id) const
    {
        (void)id;
        return nullptr;
    }
    // The active people whose current action targets the object, in the
    // scene's order.
    virtual std::vector<ZebObject*> FindActiveZebsInteractingWith(const MapObject* object) const
    {
        (void)object;
        return {};
    }
    // The hobby mini-games' actors added near the person; null when none is
    // made.
    virtual ZebObject* AddDoll(ZebObject* person, const Symbol& dollType)
    {
        (void)person;
        (void)dollType;
        return nullptr;
    }
    virtual ZebObject* AddGhost(ZebObject* person, const Symbol& ghostType)
    {
        (void)person;
        (void)ghostType;
        return nullptr;
    }
    virtual ZebObject* AddDummyFish(ZebObject* person, const Symbol& fishType)
    {
        (void)person;
        (void)fishType;
        return nullptr;
    }
    // Removes the person from the lot for good.
    virtual void KillZeb(ZebObject* zeb) { (void)zeb; }
    // ---- end appearance, bartending and mini-games ----

    // ---- the live events' visitors: the UFO and the event actors ----
    // The first active Zeb of the type in the scene; null when none.
    virtual ZebObject* FindActiveZebByType(const Symbol& type) const
    {
        (void)type;
        return nullptr;
    }
    // Sends the event actor in the scene away.
    virtual void RemoveEventActor() {}
    // Brings the Zeb of the id into the scene at the lot's entry.
    virtual void SpawnZeb(const Symbol& id) { (void)id; }
    // The look of a Zeb of the object type; false when the scene makes none.
    virtual bool GetMAZDescriptionOfType(const Symbol& type, MAZDescription& out) const
    {
        (void)type;
        (void)out;
        return false;
    }
    // The game camera's position and the third axis of its transform; false
    // without a camera.
    virtual bool GetCameraFrame(Vectormath::Aos::Point3& position, Vectormath::Aos::Vector3& thirdAxis) const
    {
        (void)position;
        (void)thirdAxis;
        return false;
    }
    // ---- end visitors ----

    // ---- relationships and company ----
    // The object whose context menu is open; null while none is.
    virtual MapObject* GetContextMenuObject() const { return nullptr; }
    // Queues the milestone dialog of the state the two people reached and
    // pays the player its rewards once more; nothing in a scene without
    // dialogs or a save.
    virtual void OnRelationshipRewardReceived(const Symbol& state, const ZebObject* a, const ZebObject* b)
    {
        (void)state;
        (void)a;
        (void)b;
    }
    // ---- end relationships and company ----

    // ---- context menu and interface hooks ----
    // Opens the context menu prepared in the context-menu layer for the
    // object (a pick list's partner, a pet); nothing for a scene without the
    // layer.
    virtual void InitContextMenuLayer(IMapObject* object) { (void)object; }
    // Opens the naming of the person of the record; nothing for a scene
    // without the screen.
    virtual void NameSelectedZeb(ZebRecord* record) { (void)record; }
    // ---- end context menu and interface hooks ----

    // ---- careers and work ----
    // What a person's career asks of its scene; neutral in a scene that does
    // not answer.
    // The building the career is worked in; null when none is found.
    virtual MapObject* FindCareerRabbitHole(const Career* career)
    {
        (void)career;
        return nullptr;
    }
    // The box that ends the person's work day with its pay and experience.
    virtual void PostPayMessageBox(ZebObject* zeb, int pay, int xp)
    {
        (void)zeb;
        (void)pay;
        (void)xp;
    }
    // Adds the person to the active ones after the current update pass.
    virtual void FlagZebForBackgroundAddition(ZebObject* zeb) { (void)zeb; }
    // The absolute game minute at which the person's next shift starts; -1
    // without a career.
    virtual int32_t GetNextWorkStartTime(const ZebRecord& record) const
    {
        (void)record;
        return -1;
    }
    // Schedules the person's start-of-work notification that many seconds
    // from now, and cancels its work notification.
    virtual void CreateStartWorkAlarm(ZebObject* zeb, float seconds)
    {
        (void)zeb;
        (void)seconds;
    }
    virtual void CancelWorkAlarm(ZebObject* zeb) { (void)zeb; }
    // ---- end careers and work ----

    // ---- build mode: what its controller and states ask of the scene;
    // neutral in a scene without a camera or build mode ----
    // The scene's build mode; null for a scene without one.
    virtual BuildMode* GetBuildMode() const { return nullptr; }
    // Enters the scene state (build mode leaves to the play state).
    virtual void StateTransition(int32_t state) { (void)state; }
    // The camera's zoom, 0 closest; a scene without a camera keeps 0.
    virtual float GetZoom() const { return 0.0f; }
    virtual void SetZoom(float zoom) { (void)zoom; }
    // The zoom limits of the current mode and device: the closest and the
    // farthest.
    virtual float GetCameraMinZoom() const { return 0.0f; }
    virtual float GetCameraMaxZoom() const { return 1.0f; }
    // The camera looks at the ground point (x, z).
    virtual void SetCameraLookAtPoint(float x, float z)
    {
        (void)x;
        (void)z;
    }
    // Whether the camera's current profile is the world's build-mode one.
    virtual bool IsBuildModeCameraProfileCurrent() const { return false; }
    // Picks at the screen point: objects the filter rejects and walls the
    // wall filter skips are passed through; the callback gets the object hit
    // and its tile. True when the callback ran.
    using PickObjectFilter = std::function<bool(MapObject*)>;
    using PickWallFilter = std::function<bool(const std::shared_ptr<RoomWall>&)>;
    using PickObjectHit = std::function<void(MapObject*, const Tile&)>;
    virtual bool GetObjectAtScreenPosition(int32_t x, int32_t y, const PickObjectFilter& skip,
                                           const PickWallFilter& skipWall, const PickObjectHit& onObject)
    {
        (void)x;
        (void)y;
        (void)skip;
        (void)skipWall;
        (void)onObject;
        return false;
    }
    // The nearest wall of the shown house along the ray that the filter
    // does not skip (an empty filter skips none): lowers the ray's far
    // distance to it and writes its tile. Null for a scene without a house.
    virtual std::shared_ptr<RoomWall> FindWall(const PickWallFilter& skipWall, CameraRay& ray, Tile& tile, bool flag)
    {
        (void)skipWall;
        (void)ray;
        (void)tile;
        (void)flag;
        return nullptr;
    }
    // The pool cleaner build mode places: a new one at the point with the
    // facing; null for a scene that makes none.
    virtual MapObject* AddPoolCleaner(const Vectormath::Aos::Point3& point, int facing)
    {
        (void)point;
        (void)facing;
        return nullptr;
    }
    // ---- end build mode ----

    // ---- floor selection: the storey shown and the storeys there are, as
    // the floor selector changes them; nothing in a scene without a world
    // (GetViewedFloor answers whether there is one) ----
    // The world's top storey, 0 with one storey.
    virtual int32_t GetViewedTopFloor() const { return 0; }
    // One storey up or down, within the house's storeys.
    virtual void ViewFloorAbove() {}
    virtual void ViewFloorBelow() {}
    virtual void SetViewedFloor(int32_t storey) { (void)storey; }
    // Whether the house shown has at least one room.
    virtual bool ViewedHouseHasRooms() const { return false; }
    // Whether build mode is active.
    virtual bool IsBuildModeActive() const { return false; }
    // ---- end floor selection ----

    // ---- the HUD's info panel ----
    // Opens the interaction menu of the person, as a tap on it would.
    virtual void ShowContextMenu(IZebObject* zeb) { (void)zeb; }
    // ---- end info panel ----

    // The sound-effect volume of every placed object's sound.
    virtual void SetMapObjectsVolume(float volume) { (void)volume; }

protected:
    virtual ~ISceneGame() = default;
};

} // namespace qf::app
