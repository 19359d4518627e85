// The game scene: the lot or town map on screen with its people and objects.
// The host creates it once and reuses it for every later change to the game
// scene; until the scene is written it loads and saves nothing, draws an
// empty frame, and its frame update only waits for the back-end's time.
#pragma once

#include "app/Scene.h"
#include "app/SceneObjectList.h"
#include "app/SceneZebRegistry.h"
#include "game/ISceneGame.h"
#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "worldgrid/Tile.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace qf {
class BackgroundLayer;
}

namespace qf::app {

class AppEngine;
class IconLayer;
class MAZDescription;
class MapObject;
class ObjectRecord;
class Room;
class SaveGame;
class ZebObject;
class ZebRecord;
class ZebWorld;

class SceneGame : public Scene, public ISceneGame {
public:
    explicit SceneGame(AppEngine* engine);
    ~SceneGame() override;

    void Pause() override {}
    void Resume() override {}
    void End(bool /*flag*/) override {}

    // True for the locations that are no house: LIMBO, TOWN, TOWN_DRIVING,
    // WORK and WORLDRECORDVENUE.
    static bool IsNonHouseLocation(const Symbol& location);

    // Enters `state`; mode 1 is a fresh start, 2 a change within the game
    // scene. Sets the started flag.
    void Start(int32_t state, int32_t mode) override;
    // The loading thread polls the started flag while the run loop sets it.
    bool IsStarted() const { return m_Started.load(); }
    void ClearStarted() { m_Started = false; }
    // Loads the scene's lot on the loading thread once it has started.
    virtual void Load() {}
    // The loading screen has given way to the game.
    virtual void OnFinishedLoading() {}
    void SetLocation(const Symbol& location) { m_Location = location; }
    const Symbol& GetLocation() const { return m_Location; }
    // Person models still loading in the background; a scene change waits
    // for them.
    virtual int32_t GetBackgroundLoadCount() const { return 0; }

    // The frame: while the clock waits for the back-end's time, the
    // connecting step runs with the load step as what follows the answer;
    // a pending load step runs once the time is known.
    void Update(int32_t ms) override;
    // The scene's load step; so far it only tells the clock the load is done.
    virtual void OnSceneLoad();
    // Until the world draws the lot, the frame is cleared to black, so that
    // nothing of an earlier screen stays on it.
    void Render() override;

    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override;
    void Save() override;

    // ---- game clock -----------------------------------------------------------
    // The clock counts game minutes since the save's epoch, a Monday 00:00
    // of local time; one game minute is one real minute and day 0 of each
    // week is Monday. Minutes of day run 0 to 1439.

    static constexpr int32_t kMinutesPerDay = 1440;
    static constexpr int32_t kMinutesPerWeek = 10080;

    // The save's absolute game time; 0 without a save.
    int32_t GetGameTimeAbs() const override;
    // The current minute of day.
    int32_t GetGameTime() const;
    // The minute of day of `t`, negative `t` included.
    static int32_t GetGameTime(int32_t t);
    // The start of `t`'s day for non-negative `t` (truncating).
    static int32_t GetGameMidnight(int32_t t);
    // The day symbol (DAY_MON to DAY_SUN) of `t`, -1 meaning now; empty for
    // a time before the epoch's week.
    Symbol GetGameDay(int32_t t) const;
    // Day is 06:01 to 17:59; night the rest, 18:00 to 06:00 inclusive.
    bool IsDay() const;
    bool IsNight() const;
    // Whether minute of day `t` lies in [start, end]; the ends are taken
    // modulo a day and a range with end not after start runs across
    // midnight.
    static bool IsTimeInRange(int32_t t, int32_t start, int32_t end);
    // Sets the absolute game time from the local wall clock, moving the
    // epoch back when the device clock went back before it. Does nothing
    // while real time is disabled by tuning.
    void SetGameTimeAbsFromRealClock();
    // The absolute game minute at which the person's next working day
    // starts (never today), or -1 without a career.
    int32_t GetNextWorkStartTime(const ZebRecord& record) const;
    // Advances the game to the next 09:00.
    void SkipToNextMorning();
    // Advances the people and the clock by `ms` of game update.
    virtual void AdvanceGameTimeCheat(int32_t ms);

    // ---- people of the scene ------------------------------------------------
    // Every living person of the save has a live object from the scene's
    // load on, whether or not it stands in the lot shown; the people in the
    // lot are the active ones. Activations made while the update pass walks
    // the active people, removals and background additions wait for the end
    // of the pass. The maps walk in the order their ids were first entered.

    using ZebRegistry = SceneZebRegistry<ZebObject, qf::Ref<ZebObject>>;

    // Makes the person's live object from its record and stores it under
    // the record's id, replacing (and releasing) an object of that id.
    ZebObject* InitZeb(std::shared_ptr<ZebRecord> record);
    // The live objects of every living person of the save, in the save's
    // order; nothing when the Zeb map already holds people.
    void InitZebs();
    // Enters the person into the lot under its record's id, or holds it
    // back until the end of a running update pass.
    void AddToActiveZebs(ZebObject* zeb);
    void FlagZebForRemoval(ZebObject* zeb);
    // Drops every occurrence of the person from the removal list.
    void UnflagZebForRemoval(ZebObject* zeb);
    void FlagZebForBackgroundAddition(ZebObject* zeb);
    // Run after every update pass, in this order.
    void RemoveFlaggedZebs();
    void AddFlaggedZebsInBackground();
    // Removes the person for good: dead in its record, hidden, out of its
    // room, and out of the lot at the end of the pass.
    void KillZeb(ZebObject* zeb);
    void RemoveEventActor();
    // Stores and removes every object and person but the player's person.
    void RemoveObjectAllNonPlayer();
    ZebWorld* GetZebWorld() const { return m_ZebWorld.get(); }
    void SetZebWorld(std::shared_ptr<ZebWorld> world) { m_ZebWorld = std::move(world); }

    ZebObject* GetZeb(const Symbol& id) const { return m_Zebs.Get(id); }
    ZebObject* FindActiveZeb(const Symbol& id) const { return m_Zebs.FindActive(id); }
    ZebObject* FindZebByType(const Symbol& type) const;
    ZebObject* FindActiveZebByType(const Symbol& type) const;
    // Active people on the tile, storey included.
    std::vector<ZebObject*> GetZebsAt(const Tile& tile) const;
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const;
    std::vector<ZebObject*> FindActiveZebsInteractingWith(const MapObject* object) const;
    ZebObject* FindActiveZebWithAction(const Symbol& kind) const;
    ZebObject* FindActiveZebWithShellAction(const Symbol& id) const;
    int32_t GetActiveZebCountWithAction(const Symbol& kind) const;
    // The placed object with the id when it is a child; the first object
    // with the id decides.
    MapObject* FindChildZeb(const Symbol& id) const;
    // Asked by an idle person before its autonomy runs; true grants the
    // needs check.
    bool CanCheckNeedsNow(ZebObject* zeb);
    const ZebRegistry& GetZebRegistry() const { return m_Zebs; }

    // ---- placed objects -------------------------------------------------------
    // Everything placed in the lot or on the town map, people in the lot
    // included, in the order it was added. The update pass walks a copy
    // (the tick list), so objects may add and remove objects from their own
    // update: a removed object is still visited by the running pass, an
    // added one waits for the next.

    using ObjectList = SceneObjectList<qf::Ref<MapObject>>;

    void AddObject(MapObject* object, bool applyFootprint);
    void RemoveObject(MapObject* object);
    void RemoveObjectAll();
    // The active people, the people who arrived during their pass, then
    // every other object; then the deferred removals and additions.
    void UpdateObjects(int32_t ms);

    // The new object, or null (an unknown or abstract type). A person type
    // makes nothing: it places the existing person of that id (and, on the
    // town map, only returns it).
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool applyFootprint);
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint);
    MapObject* CreateObjectInRoom(const Symbol& type, const std::shared_ptr<Room>& room, Symbol id, ObjectRecord record);

    // Queries walk the list in order; "first" is the earliest added.
    MapObject* FindFirstObjectOfType(const Symbol& type) const;
    // Appends; `out` is not cleared.
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const;
    MapObject* FindOccupableObjectOfType(const Symbol& type) const;
    // Smallest 3-D squared distance; the first on a tie.
    MapObject* FindObjectByTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                       bool occupableOnly) const;
    // Smallest x/z Manhattan distance; the first on a tie.
    MapObject* FindObjectByParentTypeNearest(const Symbol& type, const Vectormath::Aos::Point3& point,
                                             bool unused) const;
    // Clears `out` first.
    void GetObjectsAt(const Tile& tile, std::vector<MapObject*>& out, bool withModelOnly) const;
    MapObject* GetObjectAt(const Tile& tile, bool withModelOnly) const;
    // With `preferPickedUp`: the object build mode carries when one covers
    // the tile, else the last one that does.
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool preferPickedUp) const;
    bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool byFootprint) const;
    MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const;
    // Clears `out` first.
    void GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t footprintFlags,
                               std::vector<MapObject*>& out, bool withModelOnly) const;
    // The placed objects first, then the people of the Zeb map.
    MapObject* FindObjectBySaveID(int32_t saveId, bool unused) const;
    MapObject* FindClosestObjectWithAction(const Vectormath::Aos::Point3& point, const Symbol& kind) const;
    // Whether an occupant of the house is a toddler or an infant; occupants
    // without a live object are skipped.
    bool HouseContainsChildren(const Symbol& houseId) const;

    void SetMapObjectsVolume(float volume);
    void RefreshConsumableContainers();
    void RefreshCotIconVisibility();
    void InvalidatePathfinding();

    // The looks of a pet or minigame actor from its type's "description"
    // data; an empty age is a dog's, an empty right eye takes the left one.
    MAZDescription GetMAZDescriptionFromType(const Symbol& type) const;

    const ObjectList& GetObjectList() const { return m_Objects; }
    uint32_t GetObjectChangeCounter() const { return m_Objects.GetChangeCounter(); }

    // The player's person: the Zeb-map entry of the save's player id.
    IZebObject* GetPlayerZeb() const override;
    // The layer whose object and busy icons go with a removed object.
    void SetIconLayer(IconLayer* layer) { m_IconLayer = layer; }

protected:
    // ---- what the registries call on (empty until their owners land) --------
    // Makes the live object of a person; a test scene scripts its own.
    virtual qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record);
    // Places the person in the lot through the model loader when its map
    // location is the lot shown.
    virtual void SpawnZebIfInCurrentScene(ZebObject* /*zeb*/, int /*background*/) {}
    virtual MapObject* GetFocusObject() const { return nullptr; }
    virtual void ClearFocusObject() {}
    virtual MapObject* GetCameraLookAt() const { return nullptr; }
    virtual void SetCameraLookAt(MapObject* /*object*/) {}
    // Tells the HUD to refresh (its people changed).
    virtual void SendHUDRefresh() {}
    // Whether the object type of `object` has an action of the kind.
    virtual bool ObjectHasActionOfKind(const MapObject* object, const Symbol& kind) const;

public:
    // The class CreateObject makes for a type that is no person: the town
    // map's cars (by parent type), traffic lights and trigger volumes (by
    // type), else a plain object when the type's flags have Object, else
    // none.
    enum class CreatedObjectClass { None, Plain, TownCar, TrafficLight, TriggerVolume };
    static CreatedObjectClass ChooseObjectClass(const Symbol& type, const Symbol& parent, uint32_t flags);

protected:
    virtual qf::Ref<MapObject> NewObjectOfClass(CreatedObjectClass kind, const Symbol& type);
    // Whether the world shows the town map (where people are not placed).
    bool IsTownMapShown() const;

private:
    std::shared_ptr<SaveGame> GetClockSaveGame() const;

    Symbol m_Location;
    std::atomic<bool> m_Started { false };
    std::shared_ptr<BackgroundLayer> m_EmptyFrame;

    // ---- people and placed objects ----
    ZebRegistry m_Zebs;
    ObjectList m_Objects;
    std::shared_ptr<ZebWorld> m_ZebWorld;
    IconLayer* m_IconLayer = nullptr;
};

} // namespace qf::app
