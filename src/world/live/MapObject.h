// The live placed object of a lot or the town map: counted by references, with
// its type, id, flags, position, save record and the operations the scene and
// people call on it. Every operation has a neutral default; object kinds
// derive and answer for themselves.
#pragma once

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

namespace qf::app {

struct CameraRay;
class IZebObject;
class Model;
class Room;
class ZebObject;

class MapObject : public qf::RefCounted, public IMapObject {
public:
    using Point3 = Vectormath::Aos::Point3;

    // The object type's flag bits (Selectable, MacroMap, ObjectZeb, ...),
    // named here as the scene reads them.
    using enum ObjectType::ObjectFlag;
    // Runtime flag bits: hidden from view, and carried by build mode.
    static constexpr uint32_t kRuntimeFlagHidden = 0x200;
    static constexpr uint32_t kRuntimeFlagBuildModeCarried = 0x100000;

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
    void SetObjectType(const IObjectType* type)
    {
        m_ObjectType = type;
        m_PickingTypeTag = kPickingTypeTagUnknown;
    }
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
    bool IsOccupiedByBuildMode() const { return GetRuntimeFlag(kRuntimeFlagBuildModeCarried); }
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
    virtual void Serialize() {}
    virtual void Deserialize() {}
    virtual void CheckAndRepairState() {}
    virtual void Update(int ms) { (void)ms; }
    virtual void UpdateGameTick(int ms) { (void)ms; }

    virtual std::shared_ptr<Room> GetRoom() const { return {}; }
    bool IsInView() const { return m_InView; }
    void SetInView(bool inView)
    {
        m_InView = inView;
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
    // Leaves the burning list and stops burning.
    void Destroy();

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
    // How a step through the object is made ("stair_action").
    virtual Symbol GetStairAction() const { return Symbol(); }

private:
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
};

} // namespace qf::app
