// The game scene as placed objects and the person-model loader reach it: the
// view it shows, the people it holds, placing a loaded person, the count of
// model loads still running, and the list of burning objects. The scene
// registers itself; without one these callers do nothing.
#pragma once

#include "game/TimeValue.h"
#include "qf/String.h"
#include "savegame/ObjectRecord.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include <cstdint>
#include <string>
#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class ContextMenuLayer;
class Goal;
class IconLayer;
class TownMapRevenue;
class ISceneGame;
class LocationAI;
class ZebRecord;
class IZebObject;
class MapObject;
class ZebWorld;
class ZebObject;

class IPlacedObjectScene {
public:
    // True while the scene shows the town map.
    virtual bool IsTownMapView() const = 0;
    // The person's live object, or null when the scene holds none for the id.
    virtual MapObject* FindZebToLoad(const Symbol& id) = 0;
    // Marks the person's model as loading and builds it, on the calling thread.
    virtual void BuildZebModels(MapObject& zeb) = 0;
    // Places the built person at the position with the facing (on `support`
    // when given), adds it to the object list and the active people.
    virtual void PlaceLoadedZeb(MapObject& zeb, const Vectormath::Aos::Point3& position, int facing,
                                MapObject* support) = 0;
    // A walkable spot for the person in the room of `object`; false when the
    // object is in no room or the room has none.
    virtual bool FindWalkableSpotInRoomOf(const MapObject& object, MapObject& zeb, Vectormath::Aos::Point3& out)
    {
        (void)object;
        (void)zeb;
        (void)out;
        return false;
    }
    // Raises (+1) or lowers (-1) the count of person-model loads in progress.
    virtual void ChangeBackgroundZebLoads(int delta) = 0;
    virtual void AddBurningObject(MapObject& object) { (void)object; }
    virtual void RemoveBurningObject(MapObject& object) { (void)object; }

    // ---- What the placed object's life cycle and timers ask of the scene ----
    // Neutral without a scene that answers.
    // The world the scene shows, or null.
    virtual ZebWorld* GetZebWorld() const { return nullptr; }
    // The first listed object of the type (earliest added), or null.
    virtual MapObject* FindFirstObjectOfType(const Symbol& type) const { (void)type; return nullptr; }
    // The absolute game time in minutes.
    virtual int32_t GetGameTimeAbs() const { return 0; }
    // The pee cleaner that serves the station, at its position and facing.
    virtual void AddPeeCleaner(MapObject* station, const Vectormath::Aos::Point3& point, int facing)
    {
        (void)station;
        (void)point;
        (void)facing;
    }
    // Removes the person of that id from the lot for good, when there is one.
    virtual void KillZebWithID(const Symbol& id) { (void)id; }
    // Takes the object out of the scene's lists.
    virtual void RemoveObject(MapObject* object) { (void)object; }
    virtual void RefreshCotIconVisibility() {}
    virtual bool AreObjectsBurning() const { return false; }
    virtual int32_t GetActiveZebCountWithAction(const Symbol& kind) const { (void)kind; return 0; }
    // The active people of the scene, in the scene's order.
    virtual std::vector<IZebObject*> GetActiveZebObjects() const { return {}; }
    // The baby-arrived notification of the object, for the scene's current
    // house, and its cancellation.
    virtual void CreateBabyAlarm(MapObject* object, const TimeValue& delay) { (void)object; (void)delay; }
    virtual void CancelBabyAlarmFor(MapObject* object) { (void)object; }

    // What the world's searches and pathfinder read: the scene's objects of
    // a type (or deriving from it), the counter that moves whenever an
    // object is added or removed or a scene is loaded, and whether another
    // active person than `except` stands on the point's tile.
    virtual void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const
    {
        (void)type;
        out.clear();
    }
    virtual uint32_t GetObjectChangeCounter() const { return 0; }
    // Raises that counter: build mode moved or stored an object in place
    // without the list changing.
    virtual void RaiseObjectChangeCounter() {}
    virtual bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const
    {
        (void)point;
        (void)except;
        return false;
    }

    // ---- What footprints, positions, bounds and interest points ask ----
    // True while the scene shows a house lot.
    virtual bool IsHouseMode() const { return false; }
    // The placed object (of the type) covering the tile, or null.
    virtual MapObject* GetObjectAt(const Tile& tile, bool withModelOnly) const
    {
        (void)tile;
        (void)withModelOnly;
        return nullptr;
    }
    virtual MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool preferPickedUp) const
    {
        (void)type;
        (void)tile;
        (void)preferPickedUp;
        return nullptr;
    }
    // The placed object at the tile whose object flags include any of
    // `flags`, or null.
    virtual MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const
    {
        (void)tile;
        (void)flags;
        return nullptr;
    }
    // Whether an object of the type stands on (or covers) the point's tile.
    virtual bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool byFootprint) const
    {
        (void)type;
        (void)point;
        (void)byFootprint;
        return false;
    }

    // ---- What the object model's highlight and wall fading ask ----
    // The scene's clock in milliseconds: the frame time it has run.
    virtual int64_t GetSceneClockMs() const { return 0; }
    virtual bool IsMinigameActive() const { return false; }

    // ---- What a placed object's destruction and restore ask ----
    // The layer of icons drawn over the world, or null.
    virtual IconLayer* GetIconLayer() const { return nullptr; }

    // ---- What the letterbox asks ----
    // The icon layer of the town map, or null.
    virtual IconLayer* GetTownMapIconLayer() const { return nullptr; }

    // ---- What the town's roads and cars ask of the scene (town roads) ----
    // A person of the scene with the current action asked for, the location
    // it came from and its home (where its car is recorded).
    struct DrivingZeb {
        ZebObject* m_Zeb = nullptr;
        Symbol m_PreviousLocation;
        Symbol m_Home;
    };
    // Creates, initialises and adds a placed object (the town's cars and
    // lights get their own classes); null when the type makes none.
    virtual MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing,
                                    Symbol id, ObjectRecord record, bool applyFootprint)
    {
        (void)type;
        (void)position;
        (void)facing;
        (void)id;
        (void)record;
        (void)applyFootprint;
        return nullptr;
    }
    // The town-map population taken when the scene started.
    virtual int32_t GetTownmapZebCount() const { return 0; }
    // The controllable people whose current action is `action`.
    virtual std::vector<DrivingZeb> GetZebsWithAction(const Symbol& action) const
    {
        (void)action;
        return {};
    }
    // The player's person, or null.
    virtual ZebObject* GetPlayerZebObject() const { return nullptr; }
    // The minute of the day, 0 to 1439.
    virtual int32_t GetGameTime() const { return 0; }
    // Counts a watched event for the goals.
    virtual void WatchedConditionalEvent(const Symbol& watcherType, const Symbol& subject)
    {
        (void)watcherType;
        (void)subject;
    }

    // ---- What the world's camera asks of the scene ----
    // The zoom range the boom is kept in; [0, 1] without a scene that
    // answers.
    virtual float GetCameraMinZoom() const { return 0.0f; }
    virtual float GetCameraMaxZoom() const { return 1.0f; }
    // Whether the device tier uses the larger screens' zoom levels.
    virtual bool UsesLargeScreenZoomLevels() const { return false; }
    // The location the scene shows (LAKE, CLUB, TOWN, ...); empty without one.
    virtual const Symbol& GetLocation() const
    {
        static const Symbol s_None;
        return s_None;
    }
    // The game layer host's next zoom map id; empty without one.
    virtual std::string GetNextZoomMapID() const { return {}; }
    // The game layer host's size in pixels; 0 x 0 without one.
    virtual int32_t GetGameLayerWidth() const { return 0; }
    virtual int32_t GetGameLayerHeight() const { return 0; }

    // ---- What the person-model loader asks ----
    // Adds the loaded person, whose saved state is valid here, to the
    // object list, resumes that state and makes it an active person.
    virtual void RestoreLoadedZeb(MapObject& zeb) { (void)zeb; }

    // ---- What the world's storeys and lot bounds ask ----
    // The object the camera follows; null clears it.
    virtual void SetCameraLookAt(MapObject* object) { (void)object; }
    // Makes the scene ignore the next camera-navigation input (a storey
    // change moved the camera).
    virtual void IgnoreNextCameraNavigation() {}
    // Whether every tile counts as on the lot (character creation's shop
    // lifts the bounds).
    virtual bool AreLotBoundsLifted() const { return false; }

    // The same scene as the house reaches it: the house it shows creates
    // its objects through it; null without one.
    virtual ISceneGame* GetSceneGame() { return nullptr; }
    // The scene's state (151: the town-map introduction).
    virtual int32_t GetSceneState() const { return 0; }

    // ---- What the world's render pass and day-night tint read ----
    // The frustum of the current camera; one that culls nothing without a
    // camera.
    virtual gamecamera::Frustum GetCameraFrustum() const { return gamecamera::Frustum(); }
    // Visits every placed object of the scene, people included, in the
    // scene's (update) order.
    virtual void VisitMapObjects(const std::function<void(MapObject&)>& visit) const { (void)visit; }

    // ---- What the developer test houses' drivers ask ----
    // Installs the lot's driver (null removes it); the scene tells it of
    // every frame while it holds one.
    virtual void SetLocationAI(const std::shared_ptr<LocationAI>& ai) { (void)ai; }
    // Puts a person of a new record into the scene; its live object, or
    // null.
    virtual MapObject* InitZeb(std::shared_ptr<ZebRecord> record)
    {
        (void)record;
        return nullptr;
    }
    // Makes the person of that id the player's.
    virtual void SetPlayer(const Symbol& id) { (void)id; }
    // ---- What the placed object's context menu asks of the scene ----
    // Neutral without a scene that answers.
    // The layer the prepared circular menu is handed to; null without one.
    virtual ContextMenuLayer* GetSceneContextMenuLayer() { return nullptr; }
    // Whether the object is in the scene's list (a menu's choice acts only
    // on an object that is).
    virtual bool HoldsObject(const MapObject* object) const { (void)object; return false; }
    // The object of the type nearest to the point, or null.
    virtual MapObject* FindObjectByTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                               bool byFootprint) const
    {
        (void)type;
        (void)point;
        (void)byFootprint;
        return nullptr;
    }
    // A random object of the type among at most 256 that build mode does not
    // hold; null when none.
    virtual MapObject* FindRandomObjectByType(const Symbol& type) { (void)type; return nullptr; }
    // The object offering an action of the kind closest to the point, the
    // player's person passed over; null when none.
    virtual MapObject* FindClosestObjectWithAction(const Vectormath::Aos::Point3& point, const Symbol& kind) const
    {
        (void)point;
        (void)kind;
        return nullptr;
    }
    virtual bool IsDay() const { return true; }
    virtual bool IsNight() const { return false; }
    virtual void ShowQuitJobFor(IZebObject* zeb) { (void)zeb; }
    virtual void GotoMapForObject(MapObject* object) { (void)object; }
    // Runs the work later on the game thread (the scene's RunOnGameThread);
    // without a scene, never.
    virtual void QueueOnGameThread(std::function<void()> work) { (void)work; }
    // ---- What the town map's buildings ask of the scene ----
    // The scene's town-map revenue; null without one.
    virtual TownMapRevenue* GetTownMapRevenue() const { return nullptr; }
    // The notification for the end of a building's construction, `seconds`
    // from now, kept as the building's alarm; and the cancellation by name.
    virtual void CreateWorkplaceAlarm(MapObject* object, float seconds) { (void)object; (void)seconds; }
    virtual void CreateBusinessAlarm(MapObject* object, float seconds) { (void)object; (void)seconds; }
    virtual void CreateHouseAlarm(MapObject* object, float seconds) { (void)object; (void)seconds; }
    virtual void CancelAlarm(const CString& name) { (void)name; }
    // Completes the goal event.
    virtual void CompleteEvent(const Symbol& event) { (void)event; }
    // Opens the building's shop, starts a new member of the household of the
    // house (changing to the building's lot is the menu's GotoMapForObject).
    virtual void OpenShop(MapObject* object) { (void)object; }
    virtual void CreateNewZeb(MapObject* house, int zebcoins, int lifestylePoints)
    {
        (void)house;
        (void)zebcoins;
        (void)lifestylePoints;
    }

    // ---- queue: the alarms a person's actions schedule and cancel ----
    // The wake-up, baking and gardening notifications, `seconds` from now,
    // recorded on the person; and the cancellation of its action alarm.
    virtual void CreateWakeupAlarm(ZebObject* zeb, float seconds)
    {
        (void)zeb;
        (void)seconds;
    }
    virtual void CreateBakingAlarm(ZebObject* zeb, const Symbol& messageId, float seconds)
    {
        (void)zeb;
        (void)messageId;
        (void)seconds;
    }
    virtual void CreateGardeningAlarm(ZebObject* zeb, const Symbol& messageId, float seconds)
    {
        (void)zeb;
        (void)messageId;
        (void)seconds;
    }
    virtual void CancelActionAlarmFor(ZebObject* zeb) { (void)zeb; }

    // ---- what the house's placement asks ----
    // The placed objects covering the tile whose object flags include any
    // of `objectFlags` and whose footprint flags include any of
    // `footprintFlags` (a 0 leaves that test out), in the scene's order;
    // `out` is cleared first. None without a scene that answers.
    virtual void GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t footprintFlags,
                                       std::vector<MapObject*>& out, bool withModelOnly) const
    {
        (void)tile;
        (void)objectFlags;
        (void)footprintFlags;
        (void)withModelOnly;
        out.clear();
    }
    // Drops every path planned over the grid (the world's cached query and
    // the active people's plans); nothing without a scene that answers.
    virtual void InvalidatePathfinding() {}
    // ---- money, experience and rewards ----
    // Counts a watched event without a condition for the goals.
    virtual void WatchedEvent(const Symbol& watcherType) { (void)watcherType; }
    // ---- end money, experience and rewards ----

    // ---- goals: what the goal keeper asks of its scene (neutral in a scene
    // that does not answer) ----
    // Whether the scene is being played (not loading or leaving).
    virtual bool IsInMainGame() const { return false; }
    // Moves the camera to the goal's focus, then queues the goal-finished
    // notification.
    virtual void ShowGoalCompleted(ZebObject* zeb, const Goal* goal)
    {
        (void)zeb;
        (void)goal;
    }
    // Adds a dog of a random kind to the player's household.
    virtual void AddDogRandom() {}
    // The controllable people active in the scene.
    virtual int32_t GetActiveControllableZebCount() const { return 0; }
    // Whether the player is at a community lot.
    virtual bool IsPlayerAtCommunityLot() const { return false; }
    // ---- end goals ----

    // The registered scene; null while there is none.
    static IPlacedObjectScene* GetCurrent() { return s_Current; }
    // The registered scene's icon layer; null without a scene or layer.
    static IconLayer* GetCurrentIconLayer() { return s_Current != nullptr ? s_Current->GetIconLayer() : nullptr; }
    // The scene an object that belongs to `own` reaches: its own while any
    // scene is registered (the registered one for an object made without
    // one), none while none is: an ending scene unregisters itself before it
    // lets its objects go, which must not reach it again.
    static IPlacedObjectScene* GetCurrentFor(IPlacedObjectScene* own)
    {
        return s_Current != nullptr && own != nullptr ? own : s_Current;
    }
    // Registers the scene (null unregisters).
    static void SetCurrent(IPlacedObjectScene* scene) { s_Current = scene; }

protected:
    ~IPlacedObjectScene() = default;

private:
    static inline IPlacedObjectScene* s_Current = nullptr;
};

} // namespace qf::app
