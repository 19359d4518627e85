// The live placed object of a lot or the town map: counted by references, with
// its type, id, flags, position, save record and the operations the scene and
// people call on it. A kind's own state and steps are the behaviour the
// object owns, chosen by its type (MapObjectBehaviour.h); the object's calls
// for a kind forward to it and do nothing on any other object.
#pragma once

#include "game/TimeValue.h"
#include "house/CameraRay.h"
#include "microedition/ReferenceCountedPointer.h"
#include "people/OccupiedLock.h"
#include "buildmode/Footprint.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "sound/GameSoundManager.h"
#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"
#include "world/IMapObject.h"
#include "world/live/MapObjectBehaviour.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace m3g {
class Group;
class Node;
class NodeInstance;
}

namespace qf::app {

class Action;
class CircularContextMenu;
struct CameraRay;
class IZebObject;
class Model;
class IZebObject;
class Room;
class ZebObject;
class ZebWorld;
class MapObject;
class PlantBehaviour;
class PlantMonsterBehaviour;
// Town-map buildings.
class BuildableLot;
class TownMapIcon;

// Model sharing through node instances among scene decorations is off while
// this is set.
extern bool g_DisableModelInstance;

class MapObject : public qf::RefCounted, public IMapObject {
public:
    using Point3 = Vectormath::Aos::Point3;

    // The object type's flag bits (Selectable, MacroMap, ObjectZeb, ...),
    // named here as the scene reads them.
    using enum ObjectType::ObjectFlag;
    // Runtime flag bits: hidden from view, and carried by build mode.
    static constexpr uint32_t kRuntimeFlagHidden = 0x200;
    static constexpr uint32_t kRuntimeFlagBuildModeCarried = 0x100000;
    // More runtime bits the placed object itself reads and writes.
    static constexpr uint32_t kRuntimeFlagOn = 0x40;
    static constexpr uint32_t kRuntimeFlagLoop = 0x80;
    static constexpr uint32_t kRuntimeFlagBuildModeHeld = 0x200000;
    // ---- The person-model loader ----
    // Set on a person while its models are being built.
    static constexpr uint32_t kRuntimeFlagZebLoading = 0x2000000;

    // What preparing the circular menu found: control passes to the tapped
    // person first (house mode), no action for this person, or a menu.
    enum CreateContextMenuResult : int {
        kContextMenuSwitchZeb = 0,
        kContextMenuNoActions = 1,
        kContextMenuPrepared = 2,
    };

    MapObject() = default;
    MapObject(const Symbol& type, const Symbol& id) : m_Type(type), m_ID(id) { ChooseBehaviour(); }
    // Leaves the scene's burning list, unless the game is shutting down (the
    // scene is going away with everything in it).
    ~MapObject() override;

    // IMapObject
    Symbol GetID() const override { return m_ID; }
    // Final: picking asks this of every object of the lot, without a call.
    const IObjectType* GetObjectType() const final { return m_ObjectType; }
    Vectormath::Aos::Point3 GetWorldPosition() const final { return m_Position; }
    const MapObject* AsMapObject() const final { return this; }

    void SetID(const Symbol& id) { m_ID = id; }
    Symbol GetType() const { return m_Type; }
    // The name identifier of the object's type; the type's text without a
    // definition.
    virtual Symbol GetTypeString() const { return m_Type; }
    void SetObjectType(const IObjectType* type);
    // True when the object's type is `type` or derives from it.
    bool IsType(const Symbol& type) const final;
    // The object as the live person it is; null for every other object.
    virtual ZebObject* ToZebObject() { return nullptr; }

    // The object type's flag word.
    uint32_t GetObjectFlags() const { return m_ObjectFlags; }
    void SetObjectFlags(uint32_t flags)
    {
        // The MacroMap flag chooses a town-map building's behaviour.
        const bool macroMapChanged = ((m_ObjectFlags ^ flags) & MacroMap) != 0;
        m_ObjectFlags = flags;
        UpdateTappableObjectFlags();
        if (macroMapChanged)
            ChooseBehaviour();
    }
    bool HasObjectFlag(uint32_t bits) const { return (m_ObjectFlags & bits) != 0; }
    // True when any of the bits is set.
    bool GetRuntimeFlag(uint32_t bits) const final { return (m_RuntimeFlags & bits) != 0; }
    void SetRuntimeFlag(uint32_t bits, bool on);
    uint32_t GetRuntimeFlags() const { return m_RuntimeFlags; }
    void Hide() { SetRuntimeFlag(kRuntimeFlagHidden, true); }
    bool IsHidden() const { return GetRuntimeFlag(kRuntimeFlagHidden); }
    // Set while a person's actions run without animation (the catch-up after
    // a resume, the interface's quick completion); a person's game tick
    // clears it.
    bool IsAbstractUpdate() const { return m_AbstractUpdate; }
    void SetAbstractUpdate(bool on) { m_AbstractUpdate = on; }
    bool IsOccupiedByBuildMode() const { return GetRuntimeFlag(kRuntimeFlagBuildModeCarried | kRuntimeFlagBuildModeHeld); }
    // The flag word while a tap can reach the object (in view, not hidden,
    // not disabled), else 0: kept by the setters of those states, so that
    // picking asks one word of every object of the lot.
    uint32_t GetTappableObjectFlags() const { return m_TappableObjectFlags; }
    // What picking worked out from the object's type, kept so that it asks
    // the type once: kPickingTypeTagUnknown until picking sets it, and again
    // whenever the type or its definition changes (a definition's parent
    // chain is fixed).
    static constexpr uint8_t kPickingTypeTagUnknown = 0;
    uint8_t GetPickingTypeTag() const { return m_PickingTypeTag; }
    void SetPickingTypeTag(uint8_t tag) { m_PickingTypeTag = tag; }

    const Point3& GetPos() const { return m_Position; }
    // Lifts the path-finding occupation, moves, marks the box and transform
    // out of date, refreshes the footprint and occupies again.
    virtual void SetPos(const Point3& position);
    // The tile under the object's position, kept with the position: people
    // and cars ask for it several times a frame.
    Tile GetTilePosition() const { return m_Tile; }
    int GetFacing() const { return m_Facing; }
    void SetFacing(int facing) { m_Facing = facing; }
    int GetStateNumber() const { return m_StateNumber; }
    void SetStateNumber(int state) { m_StateNumber = state; }
    Model* GetModel() const { return m_Model; }
    void SetModel(Model* model)
    {
        m_Model = model;
        m_BoundsDirty = true;
    }

    // The save record; persistent values live in its "state".
    ObjectRecord& GetRecord() { return m_Record; }
    void SetRecord(const ObjectRecord& record) { m_Record = record; }
    bool HasValidRecord() const { return m_Record.IsValid(); }
    // Stores a named value in the record's state (made when absent); nothing
    // without a record.
    void SetPersistentValue(const char* key, const Symbol& value);
    void SetPersistentValue(const char* key, const char* value);
    void SetPersistentValue(const char* key, int value);
    // The named string value, or `fallback` when absent or without a record.
    CString GetPersistentValue(const char* key, const char* fallback) const;
    int GetPersistentValue(const char* key, int fallback) const;

    // Set-up of a new object.
    virtual void Init(const Symbol& type, const Point3& position, int facing, const Symbol& id);
    // The model and build-mode offsets of the object's type and facing, then
    // the footprint.
    virtual void CenterObject();
    // Places the model at the position and facing (the model block below).
    virtual void UpdateModel();
    // Save record in and out, and the repair of a state that no longer fits.
    virtual void Serialize();
    virtual void Deserialize();
    virtual void CheckAndRepairState();
    virtual void Update(int ms);
    virtual void UpdateGameTick(int ms);

    // The room of the shown house at the own tile; null without one.
    virtual std::shared_ptr<Room> GetRoom() const;
    bool IsInView() const { return m_InView; }
    // An object that is never culled stays in view whatever it is told.
    void SetInView(bool inView)
    {
        m_InView = inView || HasObjectFlag(NoCull);
        UpdateTappableObjectFlags();
    }
    // A cot's infant icon set up again (CotBehaviour.h); nothing on any
    // other object.
    virtual void SetupCot();
    // Registers the icon with the town map's icon layer (town-map buildings,
    // TownMapBuildingBehaviour.h).
    virtual void InitializeTownMapIcon();
    // The building's centre on the town map (town-map buildings).
    virtual Point3 GetMacroMapCenter() const;
    // The model's town-map bounds: 0 their minimum, 1 their maximum, 2 the
    // third as stored, (0, 0, 0) for any other index; none without a model.
    virtual int GetMacroMapBoundsCount() const;
    virtual Point3 GetMacroMapBounds(int index) const;
    // The model's hotspots in world space, at least one: the position
    // without a model.
    virtual int GetHotspotCount() const;
    virtual Point3 GetHotspot(int index) const;

    // Whether a person may take a lock on the object now.
    virtual bool CanOccupy() const;
    // How many people the object's occupant list holds (a chair's sitters).
    virtual int GetOccupantCount() const { return int(m_Occupants.size()); }
    // Benchtop slots: one per benchtop locator of the model (none without
    // a model); a slot's world position (the object's position without a
    // model or slot) and the child standing in it.
    virtual int GetBenchtopCount() const;
    virtual Point3 GetBenchtopPosition(int slot) const;
    virtual MapObject* GetBenchtopObject(int index) const;

    // Interest points: those it is given, else those of its type.
    struct InterestPoint {
        Point3 m_Position;
        int m_Facing = 0;
        bool m_Walkable = true;
    };
    void AddInterestPoint(const InterestPoint& point) { m_InterestPoints.push_back(point); }
    int GetInterestPointCount() const;
    // The point's world position; the object's own outside the range.
    Point3 GetInterestPoint(int index) const;
    int GetInterestPointFacing(int index) const;
    // The point's type symbol (empty for any holder, and outside the range).
    Symbol GetInterestPointType(int index) const;
    // The first index whose type is `type`; -1 when none.
    int GetInterestPointWithType(const Symbol& type) const;
    // The point's offset from the own tile, turned by the object's facing.
    Tile GetRelativeInterestPoint(int index) const;
    // The first interest point on a walkable tile, or -1.
    virtual int GetWalkableInterestPoint() const;
    virtual bool IsInterestPointAppropriate(int index, bool flag, ZebObject* zeb, const Symbol& type, bool flag2) const;
    // The first appropriate interest point from `point` on, or -1.
    virtual int GetAppropriateInterestPoint(int point, bool flag, ZebObject* zeb, const Symbol& type) const;

    // The tile `steps` tiles in front of the object along its facing.
    Tile GetTilePositionInFront(int steps) const;
    // Whether the tile lies within the footprint's storeys and rectangle.
    virtual bool ContainsTile(const Tile& tile) const;
    // Places (true) or lifts (false) the object's marks in the world's
    // attribute grid: interest points, footprint, wall fitting.
    virtual void ApplyFootprint(bool put);
    // The type's footprint flags (0 without a type).
    virtual int GetFootprintFlag() const;
    // Whether the ray meets the object (its box, or one of its custom boxes)
    // at a distance d with near < d <= far; `distance` is then d. Picking
    // lowers far to every hit it accepts, so that only nearer objects follow.
    // Where the object is met may depend on far (custom boxes are tried in
    // their order, the first met counts), so a caller must not reuse a hit
    // found with one far limit as the hit under another.
    // Without a model or a valid model box, false.
    virtual bool IsInBounds(CameraRay& ray, float& distance) const;
    // What IsInBounds answers, as picking asks it of every object of the
    // lot: an object of this class itself with a plain box up to date (the
    // common object) is tested here without a call; objects of derived
    // classes, which may have a ray test of their own, and the rest through
    // IsInBounds. The class is learned on the first ask: it never changes.
    bool HitsPickingRay(CameraRay& ray, float& distance) const
    {
        if (m_RayTestClass == kRayTestClassPlain && PlainBoxIsCurrent()) [[likely]]
            return ray.HitsBox(m_CachedBoundsMin, m_CachedBoundsMax, distance);
        if (m_RayTestClass == kRayTestClassUnknown) {
            m_RayTestClass = typeid(*this) == typeid(MapObject) ? kRayTestClassPlain : kRayTestClassDerived;
            return HitsPickingRay(ray, distance);
        }
        return IsInBounds(ray, distance);
    }

    // Whether a chair can be sat on from its front (index -1) or from
    // interest point `interestPoint`; the person is not consulted.
    virtual bool ChairIsSittable(ZebObject* zeb, int interestPoint) const;
    virtual int TvViewingScore(MapObject* seat) const;
    virtual int TvViewingScore(const Tile& tile, ZebObject* zeb) const;
    virtual int RadioDancingScore(const Tile& tile, ZebObject* zeb) const;

    virtual CreateContextMenuResult CreateContextMenu(ZebObject* zeb, bool probe);
    // The position: the scene's camera follows it as it moves within a
    // tile (the footprint's centre, GetCentrePosition, would jump a tile
    // at a time).
    virtual Point3 GetCameraFollowPosition() const { return m_Position; }
    // Town-map buildings: whether a tap collects waiting revenue (never for
    // the party boat), and the collection.
    virtual bool CanCollectRevenue() const;
    virtual void CollectRevenue();
    // False for a poolside type; otherwise the pool bit of the own tile.
    virtual bool IsInPool() const;
    // A TV in state 1, a stereo while someone holds it, a dancefloor while
    // switched on; anything else never.
    virtual bool IsTurnedOn() const;
    // Starts an animation on the model: restarted at once with noFade,
    // else blended in from what plays; looped while runtime 0x80 is set.
    virtual void SetAnim3D(const Symbol& anim, bool noFade);
    // The sound handle's volume, clamped to 0..1.
    virtual void SetSoundVolume(float volume);
    // A consumable container shows what the player holds
    // (ConsumableContainerBehaviour.h); nothing on any other object.
    virtual void ConsumableContainerRefresh();

    // Fire: the object joins the scene's burning list while it burns.
    virtual void StartFire();
    virtual void PutOutFire();
    bool IsOnFire() const { return m_OnFire; }
    // Leaves the scene and the grid: releases benchtop children, drops the
    // models and the sound, and stops burning.
    void Destroy();

    // ---- Life cycle, flags and saved values ----------------------------------
    // The scene's life cycle: Init sets the object up from its type (a type
    // the definitions lack leaves it inert: no model, no flags, no
    // footprint), Update runs every frame, UpdateGameTick every game second,
    // FlagForDestroy has the next Update destroy it.

    // The type's definition; null for a type the definitions lack.
    const ObjectType* GetTypeDefinition() const { return m_TypeDefinition; }
    // Looks the type up in the object factory; an unknown one leaves the
    // object inert (one line on the error channel).
    virtual void SetType(const Symbol& type);
    void FlagForDestroy() { m_FlaggedForDestroy = true; }
    bool IsFlaggedForDestroy() const { return m_FlaggedForDestroy; }
    void SetFlag(uint32_t bits) { SetObjectFlags(m_ObjectFlags | bits); }
    void UnsetFlag(uint32_t bits) { SetObjectFlags(m_ObjectFlags & ~bits); }
    void SetRuntimeFlag(uint32_t bits) { SetRuntimeFlag(bits, true); }
    void UnsetRuntimeFlag(uint32_t bits) { SetRuntimeFlag(bits, false); }
    void Unhide() { SetRuntimeFlag(kRuntimeFlagHidden, false); }
    bool IsIdle() const { return m_StateNumber == 0; }
    int GetStateTime() const { return m_StateTime; }
    bool IsSuppressingFootprint() const { return m_SuppressFootprint; }
    bool AreAnimTriggersMuted() const { return m_MuteAnimTriggers; }
    int GetFacingOverrideMode() const { return m_FacingOverrideMode; }
    float GetFacingOverrideAngle() const { return m_FacingOverrideAngle; }
    // Model sharing: the first scene decoration of a type builds the model
    // and later ones draw it through node instances of their own.
    bool SharesModel() const { return m_SharesModel; }
    bool IsModelAssembled() const { return m_ModelAssembled; }
    // ---- life: a person builds its model itself and marks it as its own
    // for DestroyModels to unload ----
    void SetModelAssembled(bool assembled) { m_ModelAssembled = assembled; }
    ::m3g::NodeInstance* GetModelInstance() const { return m_ModelInstance; }
    MapObject* GetBenchtopParent() const { return m_BenchtopParent; }
    void SetBenchtopParent(MapObject* parent) { m_BenchtopParent = parent; }
    const std::vector<MapObject*>& GetBenchtopChildren() const { return m_BenchtopChildren; }
    std::vector<MapObject*>& GetBenchtopChildren() { return m_BenchtopChildren; }
    // True only for the condition HOME.
    virtual bool MeetsCondition(const Symbol& condition) const;
    // Time away: one game tick of that many seconds; never asks for more.
    virtual bool RestoreRealTimeActionState(float seconds);
    // The first person of the scene, other than this object, whose action
    // queue refers to this object.
    IZebObject* FindZebInteractingWithMe() const;

    // Saved values of the record's "state": a field is made on first write
    // with the value's type; an existing field keeps its type when the value
    // converts. Without a valid record reads give the default and writes
    // are dropped.
    void SetPersistentValue(const char* key, bool value);
    void SetPersistentValue(const char* key, int64_t value);
    bool GetPersistentValue(const char* key, bool fallback) const;
    Symbol GetPersistentValue(const char* key, const Symbol& fallback) const;
    // The value in `out` and true when the field exists and converts;
    // otherwise `fallback` in `out` and false.
    bool GetPersistentValue(const char* key, int& out, const int& fallback) const;

    // One real-time timer of the save: the event it is for, its length
    // (the remaining time while it counts down on frames) and its start in
    // UTC seconds; `m_Unset` marks the entry returned for a missing timer.
    struct TimerData {
        Symbol m_EventID;
        TimeValue m_Length;
        int64_t m_Start = 0;
        bool m_Unset = false;
    };
    // Timers shorter than this count down on frames; the others end on the
    // first game tick after start + length.
    static constexpr int32_t kFrameTimerLimitMs = 4000;
    void StartPersistentTimer(const Symbol& eventId, const TimeValue& length, bool allowDuplicate);
    void QuickCompletePersistentTimer(const Symbol& eventId) override;
    bool HasPersistentTimerData(const Symbol& eventId) const;
    TimerData GetPersistentTimerData(const Symbol& eventId) const;
    // The timers as the lot dialogs reach them.
    PersistentTimer GetPersistentTimer(const Symbol& eventId) const override;
    void StartPersistentTimerSeconds(const Symbol& eventId, int32_t seconds, bool allowDuplicate) override;
    const std::vector<TimerData>& GetPersistentTimers() const { return m_Timers; }
    void UpdatePersistentTimersOnUpdate(int dtMs);
    void UpdatePersistentTimersOnGameTick();
    void SerializePersistentTimers();
    void DeserializePersistentTimers();
    virtual void OnPersistentTimerComplete(const Symbol& eventId);

    // ---- The model and its effects, device states and the kinds' behaviours ----
    virtual void DestroyModels();
    // The view test of a person's model, which the person makes itself.
    virtual void UpdateInView() {}
    virtual void Render2D() {}
    virtual void UpdateModelShadows();
    virtual void UpdateTint();
    // ---- catch-up: posing a model where an animation would have got to ----
    // (MapObjectCatchUp.cpp) Every placed object's: the people's catch-up
    // poses whatever they use and their posture objects, of any kind.
    // Starts the animation without blending and poses the model (its
    // attached model first) after ms; returns the time posed: ms, or the
    // animation's length once it has ended. Without a model: ms.
    virtual int AbstractExecuteAnimation(int ms, const Symbol& animation);
    // Poses the model's player after ms as above; a player without an
    // animation poses nothing (0).
    static int PoseModelAfter(Model& model, int ms);
    // ---- end catch-up ----
    virtual void UpdateAnim3D(int dtMs);
    virtual void UpdateHighlight();
    // A symbol other than SOUND_STOP plays at the position; the empty
    // symbol or SOUND_STOP empties the handle.
    virtual void PlaySound(const Symbol& sound);
    virtual void StopSound();
    // Particle effects by id: attached at every group locator of the model
    // with the user id, removed (all with that id) and asked for.
    virtual void AddParticleFXOnUserID(const Symbol& userId, const Symbol& id, const CString& file, float scale);
    virtual bool HasFX(const Symbol& id) const;
    virtual void RemoveFX(const Symbol& id);
    // Device states (MapObjectDevices.cpp): StateTransition shows the kind's
    // state on the model, keeps it and stores it in the save.
    virtual void StateTransition(int state);
    // A door's frame (DoorBehaviour.h); nothing on any other object.
    virtual void DoorUpdate(int dtMs);
    virtual void UpdateLightStatus();
    // A shower's frame (ShowerBehaviour.h); nothing on any other object.
    virtual void ShowerUpdate();
    virtual void TurnOnOff(bool on);
    virtual void TurnOff();
    // The context menu's answers and animation triggers
    // (MapObjectContextMenu.cpp).
    virtual void RespondToAction(const Symbol& action, IZebObject* actor);
    virtual void OnAnimTrigger(const Symbol& trigger);
    // Per-kind behaviours: letterbox, fish tank, rabbit hutch and town-map
    // buildings (their behaviours); nothing on any other object.
    virtual void InitMailbox();
    virtual void UpdateDailyMail(int ms);
    virtual void InitFishtank();
    virtual void UpdateRabbit(int dtMs);
    // Town-map buildings: moves to a building state (0 vacant plot, 1 under
    // construction, 2 waiting for completion, 3 built, 4 active).
    virtual void BuildingStateTransition(int state);

    // ---- The placed object's context menu (MapObjectContextMenu.cpp) ----
    // The menu as CreateContextMenu builds it for a live Zeb: the person, the
    // test-only flag; the scene's person is converted to its live Zeb first.
    CreateContextMenuResult CreateContextMenuFor(IZebObject* person, bool testOnly);
    // True when the action must not be offered on this object to the person.
    bool InvalidActionConditions(const IZebObject* person, const Action* action, const Symbol& actionId) const;
    // A join-in entry for what `other` (the first occupant in the second
    // form) does here: 2 when added, or when the object has that action but
    // the person may not do it; else 1.
    int AddJoinInAction(const std::shared_ptr<CircularContextMenu>& menu, IZebObject* person, IZebObject* other);
    int AddJoinInAction(const std::shared_ptr<CircularContextMenu>& menu, IZebObject* person);
    // True when a tap on this kind of object shows no menu.
    bool HandleMapObjectSpecificEarlyOut(IZebObject* person);
    // Calls a pet of the type to this object; 0 when it cannot be used.
    int CallOver(const Symbol& petType);
    // The chance weight with which timed mishaps hit the object: a stove's
    // meal in progress gives its fire susceptibility, a full garden stake its
    // seed's monster susceptibility.
    int GetTimeEventSusceptibility() const;
    // Starts a tap's highlight on the scene's clock.
    void StartTapHighlight(int effect);

    // ---- Meals, stoves and fire ----
    // (MapObjectMeals.cpp) The stove keeps the meal being cooked and the one
    // waiting to be sold in its save; the meal-ready icon sells it or, by
    // the meal's fire risk, sets the stove on fire (the stove's behaviour,
    // StoveBehaviour.h, sells and keeps the fire decision).
    void SetMealPersistence(const Symbol& meal, bool platinum);
    // What starting a meal or planting a seed explains once: a risky one's
    // first-risk message (the tutorial and the two texts), else whether the
    // player's consumables were refunded.
    void ExplainFirstRiskOrRefund(const Symbol& riskTutorial, const Symbol& riskTitle, const Symbol& riskText);
    void SetMealCooked(const Symbol& meal);
    void ResetMealPersistence();
    void SellMealFromStove();
    bool StoveCanStartFire();
    // Takes the fire decision for the next sale; a stove keeps it.
    bool StoveWillStartFire();

    // ---- Pet bowls (PetBowlBehaviour.h) ----
    // Full unless a pet emptied it; filling plays the full clip. False and
    // nothing on any other object.
    bool IsBowlFull();
    void FillBowl();

    // ---- Dancefloor (DancefloorBehaviour.h) ----
    // The dancers of an object the code treats as a dancefloor (the club's,
    // OBJECT_DANCEFLOOR and the abstract one); nothing, false, on any other.
    // The frame's tick and the save run it on the club's dancefloor only.
    void DancefloorAddZeb(const Symbol& id);
    // People leave through the game-second tick; nothing happens here.
    void DancefloorRemoveZeb(const Symbol& id);
    virtual bool DancefloorContainsZeb(const Symbol& id) const;
    // The dancers' relationships for the real time since the last tick (the
    // game second that calls plays no part), then the people who stopped
    // dancing leave.
    void UpdateDancefloorGameTick(int ms);
    void DancefloorSerialize();
    void DancefloorDeserialize();

    // ---- Easel (EaselBehaviour.h) ----
    // Shows canvas state 0 to 7 on the model and keeps the state: on an
    // easel and on whatever else a person paints at.
    void EaselSwitchCanvas(int state);

    // ---- Cot (CotBehaviour.h) ----
    // A cot's; on any other object false and nothing (SetupCot, which the
    // scene calls, among the scene's calls above).
    bool CotIsBuildingBaby();
    // Why the cot cannot offer a baby now (true with the text), and whether
    // buying one with lifestyle points is offered instead.
    bool GetCotDisabledString(std::wstring& text, bool& offerBuy);
    void DisplayCotDisabledMessage();
    void AddBabyForLP(int price);

    // ---- Letterbox, rabbit hutch and fish tank (LetterboxBehaviour.h,
    // RabbitHutchBehaviour.h, FishTankBehaviour.h) ----
    // The letterbox's daily reward; nothing on any other object.
    void TriggerDailyReward();
    void ShowDailyReward();
    // Lettuce in the rabbit hutch, shown on its model; nothing on any other
    // object.
    void ToggleLettuce(bool on);
    // A fish tank's fish; none on any other object.
    const std::vector<midp::ReferenceCountedPointer<Model>>& GetExtraModels() const;

    // ---- Device states ----
    // StateTransition hands the model work of doors, showers, trash cans,
    // TVs, stereos, pee puddles, basins, computers and film cameras to their
    // behaviours, which take the new state while m_StateNumber still holds
    // the old; TurnOnOff a lamp's to its behaviour (LampBehaviour.h).
    // Starts the animation and jumps to its end with the animation triggers
    // muted, so that no trigger sound plays.
    void JumpAnimToEnd(const Symbol& anim);
    // Whether the model's player is still playing a clip.
    bool IsModelAnimating() const;
    // Refreshes the model's cached meshes after attaching or detaching.
    void RefreshModelMeshes();
    // Starts opening forward unless the door is open forward or opening so.
    void DoorOpen(ZebObject* zeb);
    // The TV's channel and sound and the stereo's channels, kept in the save.
    void SetTVChannel(const Symbol& channel);
    void SetTVAudio(const Symbol& sound);
    void SetStereoChannels(const Symbol& channel2D, const Symbol& channel3D);
    Symbol GetStereoChannel2D() const final;
    // The kicker's kick: the scene tells the people around, the can turns
    // as the kicker faces and is being kicked.
    void TrashCanKick(ZebObject* kicker);
    // The bath's clips, a toddler's own for a toddler: filling (with its
    // sound) and draining play once, the bath between them loops.
    void BathFill(ZebObject* zeb);
    void BathIdle(ZebObject* zeb);
    void BathDrain(ZebObject* zeb);
    // The pee cleaner station's person ("pee_cleaner_id"), null when the
    // scene holds none; and its return to the tile with the facing, when it
    // is free and at the station.
    IZebObject* GetPeeCleaner() const;
    void ResetPeeCleanerPositionAndFacing(const Tile& tile, int facing);
    void ShowerStart() { StateTransition(1); }
    void ShowerEnd() { StateTransition(0); }
    void ShowerClose();
    void BasinStart() { StateTransition(1); }
    void BasinEnd() { StateTransition(0); }
    void FilmCameraSetIdle() { StateTransition(0); }
    // A computer switched on and showing its play screen.
    void PlayZebs();
    // The player's switch: a lamp leaves automatic light control first.
    void TurnOn();
    void SetAutoLight(bool on);
    bool IsAutoLight() const;
    // Hands a lamp back to automatic light control.
    void TurnAutoLight();
    bool IsBurning() const;
    bool IsBroken() const;
    // Recharge: the type's "recharge_time" in seconds; the progress is 0 right
    // after DepleteCharge and 1 once charged.
    bool IsRechargable() const;
    void DepleteCharge();
    float GetRechargeProgress() const;
    // Runtime bit: the player handed the lamp back to automatic light.
    static constexpr uint32_t kRuntimeFlagAutoLightRestored = 0x8000;

    // ---- World preparation: what it asks of placed objects ----
    // A town-map building's nodes in the town scene and a lake object's
    // node (MapObjectTownMap.cpp); a building's behaviour then makes its
    // icon and restores its state.
    virtual void InitMacromapObject(::m3g::Group* scene, ::m3g::Node* node, ::m3g::Node* empty,
                                    ::m3g::Node* construction, ::m3g::Node* walkTo);
    virtual void InitLakeObject(::m3g::Node* node);

    // ---- Garden plants and plant monsters (PlantBehaviour.h,
    // PlantMonsterBehaviour.h) ----
    // A garden stake owns the plant behaviour and a plant monster the
    // monster's: each null for every other object. The object's type
    // chooses them whenever it is set.
    PlantBehaviour* GetPlantBehaviour();
    const PlantBehaviour* GetPlantBehaviour() const;
    PlantMonsterBehaviour* GetPlantMonsterBehaviour();
    // The object's behaviour when it is of the kind B (a MapObjectBehaviour
    // with its kKind), else null: for callers that know the kind.
    template <class B>
    B* GetBehaviour()
    {
        return m_Behaviour && m_Behaviour->GetKind() == B::kKind ? static_cast<B*>(m_Behaviour.get()) : nullptr;
    }
    template <class B>
    const B* GetBehaviour() const
    {
        return const_cast<MapObject*>(this)->GetBehaviour<B>();
    }
    // What the people and the icon layer ask of a garden stake; on any other
    // object nothing happens and the answers are 0, false, empty or the
    // object's position.
    void PlantSeed(const Symbol& seed, IZebObject* planter);
    void SetPlantPersistence(const Symbol& seed, IZebObject* planter);
    void SetPlantGrowthComplete();
    void ClearActivePlants();
    // Whether the garden stake's plants have spawned a plant monster.
    bool HasSpawnedPlantMonster() const;
    // Milliseconds; 0 when the seed type is missing.
    static int GetPlantMaturityAge(const Symbol& seed);
    int GetPlantMaturityAge() const;
    Point3 GetPlantPosition(unsigned slot);
    std::string GetFruitIconPathForSeed() const;
    bool PlantCanSpawnMonster();
    bool PlantWillSpawnMonster();
    int PlantSellHarvest(int slot);
    // Faces the person's side at once: the herbicide sprayer's target, a
    // plant monster.
    void MonsterSnapToFace(IZebObject* zeb);

    // Writes the cached world box and its dirty flag: a light's trigger
    // volume has no model, its box is the world's.
    void SetCachedWorldBox(const Point3& minimum, const Point3& maximum, bool dirty)
    {
        m_CachedBoundsMin = minimum;
        m_CachedBoundsMax = maximum;
        m_BoundsDirty = dirty;
        m_CullStamp = 0;
    }

    // ---- What the pathfinder asks of stairs ----
    // One usable exit of a multi-tile object such as stairs.
    struct ExitTile {
        Tile m_Tile;
        Symbol m_Anim;
        Symbol m_SupportAnim;
    };
    // The exits a person standing on `from` can reach through the object:
    // from the last entrance point on the tile (not a STAIR_EXIT, one the
    // person's type may hold), the type's "exits" of that entrance whose exit
    // point's tile is walkable and usable. Empty without a person, or when
    // the object cannot be occupied and the person does not hold it.
    virtual std::vector<ExitTile> GetUsableExitsFrom(const Tile& from, const IZebObject* zeb);
    // How a step through the object is made: the type's "stair_action",
    // empty without one.
    virtual Symbol GetStairAction() const;

    // ---- Footprint, placement, position and bounds ----
    using Vector3 = Vectormath::Aos::Vector3;
    // Runtime flag: the object holds its tile's path-finding occupation.
    static constexpr uint32_t kRuntimeFlagPathfindOccupied = 0x8000000;

    // The scene's world; null without a registered scene or world.
    ZebWorld* GetZebWorld() const;
    // Centre (position plus model offset) and half extent of the footprint.
    void GetWorldFootprint(Vector3& centre, Vector3& halfExtent) const;
    virtual void RefreshFootprint();
    const Footprint& GetFootprint() const { return m_Footprint; }
    // The type's footprint width and depth in tiles, each at least 1.
    void GetTypeFootprintSize(int32_t& width, int32_t& depth) const;
    bool GetFootprintFlag(uint32_t mask) const { return (uint32_t(GetFootprintFlag()) & mask) != 0; }
    const Vector3& GetModelOffset() const { return m_ModelOffset; }
    const Vector3& GetBuildModeOffset() const { return m_BuildModeOffset; }
    void Reposition(const Point3& position, int facing);
    void SetFacingDir(int facing);
    // The facing of a direction (a along x, b along z).
    void SetFacingDir(int a, int b);
    static int GetFacingDirFull(int a, int b);
    virtual float GetFacingAngle() const;
    void SetOverrideFacingAngle(float angle);
    void SetRelativeOverrideFacingAngle(float angle);
    virtual Tile GetClosestTileInFootprintTo(const Tile& tile) const;
    Tile GetWalkableTilePositionInFront(int steps) const;
    Point3 GetWalkablePositionInFront(int steps) const;
    Point3 GetPositionBeside(bool first, int steps) const;
    Point3 GetCentrePosition() const;
    // Raises (true) or lowers (false) the path-finding occupation count of
    // the own tile, once, for a person.
    void ApplyPathfindOccupiedFootprint(bool apply);
    void RemovePathfindOccupiedFootprint() { ApplyPathfindOccupiedFootprint(false); }
    bool IsGhostTile(const Tile& tile) const;
    bool IsNoFootprintTile(const Tile& tile) const;
    void SetSuppressFootprint(bool suppress) { m_SuppressFootprint = suppress; }
    void SetUseMacroMapBounds(bool use) { m_UseMacroMapBounds = use; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    // The model's own box has changed (assembled again, recalculated).
    void MarkBoundsDirty() { m_BoundsDirty = true; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    void SetTransformDirty(bool dirty) { m_TransformDirty = dirty; }
    // The world box; the cached one without a model.
    void GetWorldBoundingBox(Point3& minimum, Point3& maximum) const;
    void GetWorldAABB(Point3& centre, Vector3& halfSize) const;
    // The render pass's box test remembered: the answer it gave for the
    // camera planes that `stamp` names (a stamp is never 0), while the
    // world box it tested is the cached one, unchanged since. A person's
    // box is never kept; the pass does not ask for people. False when the
    // test must run again.
    bool RecallInViewTest(uint64_t stamp, bool& inView) const
    {
        // Town-map bounds, once asked for, are read in place of the cache.
        if (m_CullStamp != stamp || m_BoundsDirty || m_UseMacroMapBounds || HasObjectFlag(MacroMap)) [[unlikely]]
            return false;
        inView = m_CulledInView;
        return true;
    }
    // Keeps the answer of the box test just run on GetWorldAABB's box for
    // the planes of `stamp`; a box not read from the cache is not kept.
    void KeepInViewTest(uint64_t stamp, bool inView) const
    {
        m_CullStamp = m_Model && !m_BoundsDirty && WorldBoxIsCached(*m_Model) ? stamp : 0;
        m_CulledInView = inView;
    }
    float GetWorldBBHeight() const;
    bool GetWorldCustomBoundingBoxes(std::vector<std::pair<Point3, Point3>>& out) const;
    // Turns the box's four corners in x and z by `degrees` and takes their
    // bounds; the heights stay.
    static void RotateLocalAABB(float degrees, Point3& minimum, Point3& maximum);
    // Benchtops: the type's supplier and stand-on flags and the children in
    // the slots.
    // ---- Interest points and occupancy ----
    // Takes a lock at point `index` for the person when the object can be
    // occupied (true); otherwise whether the person already holds it.
    bool OccupiedCapture(int index, IZebObject* person, OccupiedLock& lock);
    // Drops the first lock of the same person and point.
    void OccupiedRelease(const OccupiedLock& lock);
    IZebObject* GetFirstOccupant() const;
    // The first lock at the point has a person.
    bool IsOccupied(int index) const;
    const std::vector<OccupiedLock>& GetOccupants() const { return m_Occupants; }
    // Whether the person holds one of the object's locks.
    bool IsHeldBy(const IZebObject* person) const;
    // The point's tile is usable for the person: the rules of the choice
    // below, from the object's type (exclusive: nobody else holds the point
    // and nobody else stands on it).
    bool IsInterestPointAppropriate(int index, bool exclusive, const IZebObject* person, const ObjectType* holderType,
                                    bool requireType) const;
    int GetClosestInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                const ObjectType* holderType) const;
    int GetExplicitAppropriateInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                            const ObjectType* holderType) const;
    int GetRandomApplicableInterestPoint(bool exclusive, const IZebObject* person, const ObjectType* holderType) const;
    int GetClosestInterestPointForPartner(const IZebObject* partner, const IZebObject* person) const;
    virtual int GetAppropriateInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                            const ObjectType* holderType) const;
    bool IsSharingInterestPointGroup(const IZebObject* a, const IZebObject* b) const;
    // Whether build mode must leave the object where it is: held, open,
    // growing, cooking, carrying something in use, sat or lain on, playing,
    // or timing something.
    bool BuildInUse(bool includeCots) const;

    // The placed object covering the tile in front: of `type`, or any when
    // the symbol is empty.
    MapObject* GetObjectInfront(const Symbol& type) const;

    bool IsBenchtopSupplier() const { return HasObjectFlag(BuildBenchtopCreate); }
    bool IsBenchtopObject() const { return HasObjectFlag(BuildBenchtop); }
    bool IsOptionalBenchtopObject() const { return HasObjectFlag(BuildBenchtopOptional); }
    bool IsOnBenchtop() const { return m_BenchtopParent != nullptr; }
    // The position of the first slot on the point's tile, else the point.
    Point3 GetBenchtopPosition(const Point3& point) const;
    // Puts the child into slot `slot` and moves it there; false when the
    // slot is taken or out of range, for a cot, and for pots off a stove or
    // anything else on one.
    bool AddBenchtopChild(MapObject* child, int slot);
    // Into the first slot whose locator lies on the tile (the child's own).
    bool AddBenchtopChild(MapObject* child, const Tile& tile);
    bool AddBenchtopChild(MapObject* child);
    // Frees the child's slot and sets it down at this object's height.
    void RemoveBenchtopChild(MapObject* child);
    // Moves every child to its slot.
    void UpdateBenchtopChildren();

    // ---- The object's model: placement, wall shadows, highlight, tint,
    // particle effects, sound, animation and support models ----
    // The highlight effects; 3 to 5 follow their runtime flags.
    enum HighlightEffect : int {
        kHighlightNone = 0,
        kHighlightSuccessfulTap = 1,
        kHighlightIgnoredTap = 2,
        kHighlightEnRoute = 3,
        kHighlightInvalidPosition = 4,
        kHighlightBuildModeBlocking = 5,
    };
    // Cleared whenever SetAnim3D starts an animation.
    static constexpr uint32_t kRuntimeFlagAnimStarted = 0x10000;
    // Drawn untinted (white).
    static constexpr uint32_t kRuntimeFlagUnlit = 0x1000000;
    // A person is on the way to use the object.
    static constexpr uint32_t kRuntimeFlagEnRoute = 0x4000000;
    // The object blocks what build mode is placing.
    static constexpr uint32_t kRuntimeFlagBuildModeBlocking = 0x20000000;

    // The model, first made empty with its animation triggers reported to
    // OnAnimTrigger.
    Model* GetModelCreate();
    // Makes a model built elsewhere the object's own, as GetModelCreate
    // would have made it (the previous one let go): a model another thread
    // builds stays its own until this hands it over.
    void TakeModel(midp::ReferenceCountedPointer<Model> model);
    // A fresh node instance of the model's root (the previous one let go).
    void InstanceModel();
    // Shows (alpha above 0) or hides the halo shadow and the wall-replacing
    // faces; a window also hides itself at 0, except the community centre's
    // while a minigame runs.
    void HaloSetAlpha(int alpha);
    void WallFadableSetAlpha(int alpha);
    // The tint of the model: white while one of the unlit states holds,
    // else the colour with its red and blue bytes exchanged.
    void SetTint(int colour);
    uint32_t GetTint() const { return m_Tint; }
    HighlightEffect GetHighlightEffect() const { return m_HighlightEffect; }
    int64_t GetHighlightStart() const { return m_HighlightStart; }
    int64_t GetHighlightEnd() const { return m_HighlightEnd; }
    // The effect's colours (white outside 1-5), its fade at a time into it
    // (0 to 1 along one cycle) and how long it runs at least once it has
    // run `elapsedMs`.
    static uint32_t GetFadedOutColorForHighlightEffect(int effect);
    static uint32_t GetFadedInColorForHighlightEffect(int effect);
    static float GetLinearFadeAmountForHighlightEffect(int effect, int elapsedMs);
    static int GetMinimumDurationForHighlightEffect(int effect, int elapsedMs);
    void AddParticleFXOnNode(::m3g::Group* parent, const Symbol& id, const CString& file, float scale);
    void RemoveAllParticleFx();
    void UpdateParticleFX(int dtMs);
    size_t GetParticleFXCount() const { return m_Effects.size(); }
    bool HasAnim(const Symbol& anim) const;
    bool IsAnimating3D() const;
    bool IsNearEndOfAnim() const;
    void SetSupportModel(Model* model, const Symbol& anim, Model::SupportAnimEndState endState,
                         Model::SupportAnimOnEnd onEnd);
    midp::ReferenceCountedPointer<Model> SetSupportModel(const CString& file, const Symbol& anim,
                                                         Model::SupportAnimEndState endState,
                                                         Model::SupportAnimOnEnd onEnd);
    void ReleaseSupportModel();
    void StopSoundIfLooping();
    void MuteSound(bool mute);
    const sound::GameSoundManager::AutoSoundHandle& GetSoundHandle() const { return m_Sound; }

    // ---- Town-map buildings (TownMapBuildingBehaviour.h) ----
    // An object whose type has the MacroMap flag owns the building's
    // behaviour; on any other object these do nothing and answer false,
    // null or no time left.
    void SetModeOnTownmapIcon();
    void StartConstruction(const BuildableLot* lot) final;
    void StartNPCHouseConstruction(const Symbol& templateId, int templateIndex) final;
    void CompleteConstruction(bool quiet);
    void ResetBuilding() final;
    bool BuildingShouldReceiveUpdates() const { return m_StateNumber != 0; }
    // Stored construction end minus now, in seconds (negative once passed).
    TimeValue BuildingTimeTilConstructed() const;
    int32_t BuildingSecondsTilConstructed() const final;
    bool BuildingConstructionFinished() const final;
    // Ends the wait now: the building moves on to its constructed state.
    void SkipConstructionTime() final;
    bool HasRevenueToBeCollected() const;
    // A tap on a town-map object; true when it was consumed. The menu's
    // CreateContextMenu asks this first.
    bool HandleMacromapContextMenu(ZebObject* person);
    // Offers a further house for lifestyle points.
    void AddHouseForLP();
    const BuildableLot* GetBuildableLot() const final;
    void SetBuildableLot(const BuildableLot* lot);
    const std::shared_ptr<TownMapIcon>& GetTownMapIcon() const;
    void SetTownMapIcon(const std::shared_ptr<TownMapIcon>& icon);

    // ---- leaving the lot ----
    // Drops an override angle, so that the facing orients the model again.
    void ClearOverrideFacingAngle() { m_FacingOverrideMode = 0; }
    // ---- end leaving the lot ----

protected:
    // The running highlight: the context menu starts a tap's with the
    // scene's clock and an end of 0 (worked out once the effect may end).
    HighlightEffect m_HighlightEffect = kHighlightNone;
    int64_t m_HighlightStart = 0;
    int64_t m_HighlightEnd = 0;

private:
    // Starts the animation with the restart option (plus loop under
    // runtime 0x80) and the extra options.
    void StartModelAnim(Model& model, const Symbol& anim, uint32_t options) const;
    uint32_t m_Tint = 0xFFFFFFFF;
    int32_t m_CurrentFloorSeen = -1;
    std::vector<std::pair<Symbol, midp::ReferenceCountedPointer<Model>>> m_Effects;
    sound::GameSoundManager::AutoSoundHandle m_Sound;

private:
    // Life cycle helpers.
    void InitModel(const Symbol& type);
    void InitKind();
    void MoveToHeight(MapObject& object, float height);
    // The only writer of the position: the tile under it goes with it.
    void MoveTo(const Point3& position, const Tile& tile)
    {
        m_Position = position;
        m_Tile = tile;
    }
    void MoveTo(const Point3& position) { MoveTo(position, WorldToTile(position)); }
    void RequestSave() const;
    // The type definition behind m_ObjectType; null without one.
    const ObjectType* GetFootprintDefinition() const;
    // The definition whose interest points the object offers: null for an
    // object given points of its own.
    const ObjectType* GetInterestPointDefinition() const;
    // The world box from the model when it is not the cache (then written
    // to the arguments, whose first is returned); null when the cache, made
    // up to date, holds it.
    const Point3* WorldBoxOfModel(const Model& model, Point3& minimum, Point3& maximum) const;
    void RefreshWorldBoxCache(const Point3& localMin, const Point3& localMax) const;
    // Whether GetWorldBoundingBox reads the cache for this model: not for a
    // person's box or the town-map bounds.
    bool WorldBoxIsCached(const Model& model) const;
    // Whether the ray test is the cached world box alone: an object model of
    // one storey, without town-map or custom boxes, whose cached box is up
    // to date.
    bool PlainBoxIsCurrent() const
    {
        const Model* model = m_Model;
        return model && model->IsPlainObjectBox() && !m_BoundsDirty && !m_UseMacroMapBounds &&
               !HasObjectFlag(MacroMap) && m_Footprint.m_FloorCount < 2;
    }
    // IsInBounds of every object its fast path leaves: no model, a cached
    // box to make again, and the other objects below.
    [[gnu::noinline]] bool IsInBoundsOfModel(CameraRay& ray, float& distance) const;
    // IsInBounds of every other object: people, town-map and custom boxes,
    // stairs.
    bool IsInBoundsOfOtherModel(const Model& model, CameraRay& ray, float& distance) const;
    // Every footprint tile's word becomes (word AND keep) OR set.
    void PaintFootprintAttributes(ZebWorld& world, uint32_t keep, uint32_t set) const;
    // Whether the tile is own tile plus one of the type's turned offsets
    // in the extra list `key`.
    bool IsListedFootprintTile(const char* key, const Tile& tile) const;

    // First, together: what the picking test reads of every object. The
    // world box cache, made again after a move, a turn or a new model (a
    // model whose box changes in place raises m_BoundsDirty through
    // MarkBoundsDirty).
    mutable Point3 m_CachedBoundsMin { 0.0f, 0.0f, 0.0f };
    mutable Point3 m_CachedBoundsMax { 0.0f, 0.0f, 0.0f };
    mutable bool m_BoundsDirty = true;
    bool m_UseMacroMapBounds = false;
    // Whether picking may test the plain box without the virtual call: only
    // for an object of this class itself (HitsPickingRay).
    enum RayTestClass : uint8_t { kRayTestClassUnknown, kRayTestClassPlain, kRayTestClassDerived };
    mutable RayTestClass m_RayTestClass = kRayTestClassUnknown;
    // The render pass's last box test (RecallInViewTest); 0: none to recall.
    // Forgotten whenever the cached box is made again or set.
    mutable uint64_t m_CullStamp = 0;
    mutable bool m_CulledInView = false;
    Footprint m_Footprint;
    Vector3 m_ModelOffset { 0.0f, 0.0f, 0.0f };
    Vector3 m_BuildModeOffset { 0.0f, 0.0f, 0.0f };
    int m_FacingOverrideMode = 0;
    float m_FacingOverrideAngle = 0.0f;
    bool m_TransformDirty = true;
    bool m_SuppressFootprint = false;
    MapObject* m_BenchtopParent = nullptr;
    std::vector<MapObject*> m_BenchtopChildren;
    std::vector<OccupiedLock> m_Occupants;

    void UpdateTappableObjectFlags()
    {
        const bool tappable = m_InView && !IsHidden() && !HasObjectFlag(Disabled);
        m_TappableObjectFlags = tappable ? m_ObjectFlags : 0;
    }

    Symbol m_Type;
    Symbol m_ID;
    const IObjectType* m_ObjectType = nullptr;
    uint32_t m_ObjectFlags = 0;
    uint32_t m_RuntimeFlags = 0;
    bool m_AbstractUpdate = false;
    Point3 m_Position;
    // WorldToTile(m_Position), written with it by MoveTo.
    Tile m_Tile = Tile(0, 0, 0);
    int m_Facing = 0;
    int m_StateNumber = 0;
    Model* m_Model = nullptr;
    ObjectRecord m_Record;
    bool m_InView = false;
    bool m_OnFire = false;
    uint8_t m_PickingTypeTag = kPickingTypeTagUnknown;
    uint32_t m_TappableObjectFlags = 0;
    std::vector<InterestPoint> m_InterestPoints;

    // Life cycle and saved values.
    const ObjectType* m_TypeDefinition = nullptr;
    bool m_MuteAnimTriggers = false;
    bool m_FlaggedForDestroy = false;
    bool m_SharesModel = false;
    bool m_ModelAssembled = false;
    int m_StateTime = 0;
    // Holds the model (own or shared) and the node instance it is drawn
    // through; m_Model and m_ModelInstance name them.
    midp::ReferenceCountedPointer<midp::ReferenceCounted> m_ModelHold;
    midp::ReferenceCountedPointer<midp::ReferenceCounted> m_ModelInstanceHold;
    ::m3g::NodeInstance* m_ModelInstance = nullptr;
    std::vector<TimerData> m_Timers;

    // Destruction: whether the type (asked when set) is a stereo.
    bool m_TypeIsStereo = false;
    // The footprint's storeys: whether the type (asked when set) is a stair.
    bool m_TypeIsStairs = false;

    // The kind's behaviour its type chose (ChooseBehaviour); null for a type
    // without one.
    std::unique_ptr<MapObjectBehaviour> m_Behaviour;
    // Makes the behaviour the type asks for, keeping the one there is when
    // the kind stays.
    void ChooseBehaviour();
};

} // namespace qf::app
