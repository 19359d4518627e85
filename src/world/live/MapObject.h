// The live placed object of a lot or the town map: counted by references, with
// its type, id, flags, position, save record and the operations the scene and
// people call on it. Every operation has a neutral default; object kinds
// derive and answer for themselves.
#pragma once

#include "game/TimeValue.h"
#include "microedition/ReferenceCountedPointer.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "world/IMapObject.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class NodeInstance;
}

namespace qf::app {

struct CameraRay;
class IZebObject;
class Model;
class Room;
class ZebObject;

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

    // What preparing the circular menu found: control passes to the tapped
    // person first (house mode), no action for this person, or a menu.
    enum CreateContextMenuResult : int {
        kContextMenuSwitchZeb = 0,
        kContextMenuNoActions = 1,
        kContextMenuPrepared = 2,
    };

    MapObject() = default;
    MapObject(const Symbol& type, const Symbol& id) : m_Type(type), m_ID(id) {}
    // Leaves the scene's burning list, unless the game is shutting down (the
    // scene is going away with everything in it).
    ~MapObject() override;

    // IMapObject
    Symbol GetID() const override { return m_ID; }
    // Final: picking asks this of every object of the lot, without a call.
    const IObjectType* GetObjectType() const final { return m_ObjectType; }

    void SetID(const Symbol& id) { m_ID = id; }
    Symbol GetType() const { return m_Type; }
    // The name identifier of the object's type; the type's text without a
    // definition.
    virtual Symbol GetTypeString() const { return m_Type; }
    void SetObjectType(const IObjectType* type);
    // True when the object's type is `type` or derives from it.
    bool IsType(const Symbol& type) const;

    // The object type's flag word.
    uint32_t GetObjectFlags() const { return m_ObjectFlags; }
    void SetObjectFlags(uint32_t flags)
    {
        m_ObjectFlags = flags;
        UpdateTappableObjectFlags();
    }
    bool HasObjectFlag(uint32_t bits) const { return (m_ObjectFlags & bits) != 0; }
    // True when any of the bits is set.
    bool GetRuntimeFlag(uint32_t bits) const { return (m_RuntimeFlags & bits) != 0; }
    void SetRuntimeFlag(uint32_t bits, bool on);
    uint32_t GetRuntimeFlags() const { return m_RuntimeFlags; }
    void Hide() { SetRuntimeFlag(kRuntimeFlagHidden, true); }
    bool IsHidden() const { return GetRuntimeFlag(kRuntimeFlagHidden); }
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
    virtual void SetPos(const Point3& position) { m_Position = position; }
    // The tile under the object's position.
    Tile GetTilePosition() const;
    int GetFacing() const { return m_Facing; }
    void SetFacing(int facing) { m_Facing = facing; }
    int GetStateNumber() const { return m_StateNumber; }
    void SetStateNumber(int state) { m_StateNumber = state; }
    Model* GetModel() const { return m_Model; }
    void SetModel(Model* model) { m_Model = model; }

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
    virtual void CenterObject() {}
    virtual void UpdateModel() {}
    // Save record in and out, and the repair of a state that no longer fits.
    virtual void Serialize();
    virtual void Deserialize();
    virtual void CheckAndRepairState();
    virtual void Update(int ms);
    virtual void UpdateGameTick(int ms);

    virtual std::shared_ptr<Room> GetRoom() const { return {}; }
    bool IsInView() const { return m_InView; }
    // An object that is never culled stays in view whatever it is told.
    void SetInView(bool inView)
    {
        m_InView = inView || HasObjectFlag(NoCull);
        UpdateTappableObjectFlags();
    }
    virtual void SetupCot() {}
    virtual void InitializeTownMapIcon() {}
    virtual Point3 GetMacroMapCenter() const { return m_Position; }
    virtual int GetMacroMapBoundsCount() const { return 0; }
    virtual Point3 GetMacroMapBounds(int index) const { (void)index; return m_Position; }
    virtual int GetHotspotCount() const { return 0; }
    virtual Point3 GetHotspot(int index) const { (void)index; return m_Position; }

    virtual bool CanOccupy() const { return false; }
    // How many people the object's occupant list holds (a chair's sitters).
    virtual int GetOccupantCount() const { return 0; }
    virtual int GetBenchtopCount() const { return 0; }
    virtual Point3 GetBenchtopPosition(int slot) const { (void)slot; return m_Position; }
    virtual MapObject* GetBenchtopObject(int index) const { (void)index; return nullptr; }

    // Interest points: the stand-in keeps those it is given.
    struct InterestPoint {
        Point3 m_Position;
        int m_Facing = 0;
        bool m_Walkable = true;
    };
    void AddInterestPoint(const InterestPoint& point) { m_InterestPoints.push_back(point); }
    int GetInterestPointCount() const { return static_cast<int>(m_InterestPoints.size()); }
    // The point's world position; the object's own outside the range.
    Point3 GetInterestPoint(int index) const;
    int GetInterestPointFacing(int index) const;
    // The first interest point on a walkable tile, or -1.
    virtual int GetWalkableInterestPoint() const;
    virtual bool IsInterestPointAppropriate(int index, bool flag, ZebObject* zeb, const Symbol& type, bool flag2) const;
    // The first appropriate interest point from `point` on, or -1.
    virtual int GetAppropriateInterestPoint(int point, bool flag, ZebObject* zeb, const Symbol& type) const;

    // The tile `steps` tiles in front of the object along its facing.
    Tile GetTilePositionInFront(int steps) const;
    // The stand-in's footprint is its own tile.
    virtual bool ContainsTile(const Tile& tile) const { return tile == GetTilePosition(); }
    virtual void ApplyFootprint(bool put) { (void)put; }
    virtual int GetFootprintFlag() const { return 0; }
    // Whether the ray meets the object (its box, or one of its custom boxes)
    // at a distance d with near < d <= far; `distance` is then d. Picking
    // lowers far to every hit it accepts, so that only nearer objects follow.
    // Where the object is met may depend on far (custom boxes are tried in
    // their order, the first met counts), so a caller must not reuse a hit
    // found with one far limit as the hit under another.
    virtual bool IsInBounds(CameraRay& ray, float& distance) const { (void)ray; (void)distance; return false; }

    virtual bool ChairIsSittable(ZebObject* zeb, int interestPoint) const { (void)zeb; (void)interestPoint; return false; }
    virtual int TvViewingScore(MapObject* seat) const { (void)seat; return 0; }
    virtual int TvViewingScore(const Tile& tile, ZebObject* zeb) const { (void)tile; (void)zeb; return 0; }
    virtual int RadioDancingScore(const Tile& tile, ZebObject* zeb) const { (void)tile; (void)zeb; return 0; }
    virtual bool DancefloorContainsZeb(const Symbol& id) const { (void)id; return false; }

    virtual CreateContextMenuResult CreateContextMenu(ZebObject* zeb, bool probe);
    virtual Point3 GetCameraFollowPosition() const { return m_Position; }
    virtual bool CanCollectRevenue() const { return false; }
    virtual void CollectRevenue() {}
    virtual bool IsInPool() const { return false; }
    virtual bool IsTurnedOn() const { return false; }
    virtual void SetAnim3D(const Symbol& anim, bool flag) { (void)anim; (void)flag; }
    virtual void SetSoundVolume(float volume) { (void)volume; }
    virtual void ConsumableContainerRefresh() {}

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
    void QuickCompletePersistentTimer(const Symbol& eventId);
    bool HasPersistentTimerData(const Symbol& eventId) const;
    TimerData GetPersistentTimerData(const Symbol& eventId) const;
    const std::vector<TimerData>& GetPersistentTimers() const { return m_Timers; }
    void UpdatePersistentTimersOnUpdate(int dtMs);
    void UpdatePersistentTimersOnGameTick();
    void SerializePersistentTimers();
    void DeserializePersistentTimers();
    virtual void OnPersistentTimerComplete(const Symbol& eventId);

    // ---- Calls into later work (neutral until the behaviours are built) ------
    // Model, highlight, effects, sound and animation.
    virtual void DestroyModels();
    virtual void UpdateInView() {}
    virtual void Render2D() {}
    virtual void UpdateModelShadows() {}
    virtual void UpdateTint() {}
    virtual void AbstractExecuteAnimation(int kind, const Symbol& animation) { (void)kind; (void)animation; }
    virtual void UpdateAnim3D(int dtMs) { (void)dtMs; }
    virtual void UpdateHighlight() {}
    virtual void PlaySound(const Symbol& sound) { (void)sound; }
    virtual void StopSound() {}
    virtual void AddParticleFX(const Symbol& name, const CString& file, float scale) { (void)name; (void)file; (void)scale; }
    virtual void AddParticleFXOnUserID(const Symbol& name, const CString& file, float scale, const Symbol& userId)
    {
        (void)name;
        (void)file;
        (void)scale;
        (void)userId;
    }
    virtual bool HasParticleFX(const Symbol& name) const { (void)name; return false; }
    virtual void RemoveParticleFX(const Symbol& name) { (void)name; }
    // Device states. StateTransition only keeps the state and restarts its
    // clock until the device states are built.
    virtual void StateTransition(int state);
    virtual void DoorUpdate(int dtMs) { (void)dtMs; }
    virtual void UpdateLightStatus() {}
    virtual void ShowerUpdate() {}
    virtual void TurnOnOff(bool on) { (void)on; }
    virtual void TurnOff() { TurnOnOff(false); }
    // The context menu's answers and animation triggers.
    virtual void RespondToAction(const Symbol& action, IZebObject* actor) { (void)action; (void)actor; }
    virtual void OnAnimTrigger(const Symbol& trigger) { (void)trigger; }
    // Per-kind behaviours: letterbox, plants and monsters, stove, dancefloor,
    // fish tank, rabbit hutch and town-map buildings.
    virtual void InitMailbox() {}
    virtual void UpdateDailyMail() {}
    virtual void PlantUpdate(int dtMs) { (void)dtMs; }
    virtual void PlantSerialize() {}
    virtual void PlantDeserialize() {}
    virtual void MonsterUpdate(int dtMs) { (void)dtMs; }
    virtual void MonsterUpdateGameTick() {}
    virtual void UpdateDancefloorGameTick() {}
    virtual void DancefloorSerialize() {}
    virtual void DancefloorDeserialize() {}
    virtual void InitFishtank() {}
    virtual void UpdateRabbit() {}
    virtual void BuildingStateTransition(int state) { (void)state; }
    // Footprint: recomputes the tiles covered from position and facing.
    virtual void RefreshFootprint() {}

    // ---- What the pathfinder asks of stairs (their footprints and exits come
    // with the footprint and interest-point work; these are its neutral
    // stand-ins) ----
    // One usable exit of a multi-tile object such as stairs.
    struct ExitTile {
        Tile m_Tile;
        Symbol m_Anim;
        Symbol m_SupportAnim;
    };
    // The footprint tile nearest the given tile: the object's own tile for a
    // footprint of one tile.
    virtual Tile GetClosestTileInFootprintTo(const Tile& tile) const { (void)tile; return GetTilePosition(); }
    // The exits a person standing on `from` can reach through the object.
    virtual std::vector<ExitTile> GetUsableExitsFrom(const Tile& from, const IZebObject* zeb)
    {
        (void)from;
        (void)zeb;
        return {};
    }
    // How a step through the object is made: the type's "stair_action",
    // empty without one.
    virtual Symbol GetStairAction() const;

private:
    // Life cycle helpers.
    bool IsModelAnimating() const;
    void InitModel(const Symbol& type);
    void InitKind();
    void MoveToHeight(MapObject& object, float height);
    void RequestSave() const;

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
    Point3 m_Position;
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
    bool m_SuppressFootprint = false;
    bool m_MuteAnimTriggers = false;
    bool m_FlaggedForDestroy = false;
    bool m_BoundsDirty = true;
    bool m_TransformDirty = true;
    bool m_SharesModel = false;
    bool m_ModelAssembled = false;
    int m_StateTime = 0;
    int m_FacingOverrideMode = 0;
    float m_FacingOverrideAngle = 0.0f;
    // Holds the model (own or shared) and the node instance it is drawn
    // through; m_Model and m_ModelInstance name them.
    midp::ReferenceCountedPointer<midp::ReferenceCounted> m_ModelHold;
    midp::ReferenceCountedPointer<midp::ReferenceCounted> m_ModelInstanceHold;
    ::m3g::NodeInstance* m_ModelInstance = nullptr;
    MapObject* m_BenchtopParent = nullptr;
    std::vector<MapObject*> m_BenchtopChildren;
    std::vector<TimerData> m_Timers;
};

} // namespace qf::app
