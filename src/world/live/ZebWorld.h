// The world of the lot or town map being shown, which the game scene owns:
// its attribute grid, the houses of the town, the camera it picks and renders
// through, and its frame; tests derive scripted fakes from it. The tile
// arithmetic it works in is the grid base's (worldgrid/Tile.h).
#pragma once

#include "worldgrid/PathNode.h"
#include "buildmode/Footprint.h"
#include "qf/RefCounted.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Tile.h"

#include "house/SubmeshInstance.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transform.h"
#include "qf/String.h"
#include "qf/math/AABB.h"
#include "qf/renderer/SortedRenderNode.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qf {
class BackgroundLayer;
}

namespace midp {
template <class T>
class array;
}

namespace m3g {
class Background;
class Camera;
class Group;
class Node;
class Renderer;
class Transform;
class World;
}

namespace qf::app {

class AnimPlayer3D;
class House;
class HouseExternalMesh;
class MeshCompactor;
class ObjectType;
class HouseRecord;
class ISceneGame;
class IZebObject;
class MapObject;
class ObjectRecord;
class Pathfinding;
struct Footprint;
class Pool;
class PoolRecord;
class Room;
class RoomRecord;
class TownCarObject;
class TownmapRoadHelper;
class ZebObject;
struct CameraRay;

namespace gamecamera {
class Frustum;
class BoomSplineController;
class Camera;
class CameraProfile;
class DollyController;
class FramingController;
class OffsetController;
class PerspectiveController;
class PitchController;
class YawController;
} // namespace gamecamera

class ZebWorld {
public:

    // Attribute bits the scene reads.
    static constexpr uint32_t kAttributeRoomFloor = 0x1;
    static constexpr uint32_t kAttributeBlockedMask = 0x78;
    static constexpr uint32_t kAttributeBlocked = 0x80;
    static constexpr uint32_t kAttributeWalkTap = 0x800;
    static constexpr uint32_t kAttributePool = 0x1000000;
    // The attribute of a tile on a storey without a layer, or outside it.
    static constexpr uint32_t kAttributeNoLayer = 120;

    // The flat colour (0xAARRGGBB) that the frame is cleared to until the
    // lot's scenery is drawn.
    static constexpr uint32_t kLotColour = 0xFF5A8C3C;

    // One house of the town: its id, the object type of its town-map
    // building, the exterior mesh that picking tests on the town map, and
    // the live house that preparing its lot shows.
    struct TownHouse {
        Symbol m_HouseID;
        Symbol m_MacroObjectType;
        std::shared_ptr<HouseExternalMesh> m_ExternalMesh;
        std::shared_ptr<House> m_House;
    };

    ZebWorld();
    virtual ~ZebWorld();
    ZebWorld(const ZebWorld&) = delete;
    ZebWorld& operator=(const ZebWorld&) = delete;

    // -- Preparing and unloading --
    // Shows the house lot `houseID`: the town's house of that id, or a new
    // empty house; storey 0; camera mode 0.
    virtual void PrepareWorldHouse(const Symbol& houseID);
    // Shows the town map (no house); storey 0; camera mode 2.
    virtual void PrepareWorldMacromap(bool intro, bool second);
    virtual void Unload();
    // Whether a lot or the town map is prepared.
    bool IsLoaded() const { return m_Loaded; }
    bool IsMacromap() const { return m_Macromap; }
    // The two flags of the last town-map preparation.
    bool GetMacromapFirstFlag() const { return m_MacromapFlags[0]; }
    bool GetMacromapSecondFlag() const { return m_MacromapFlags[1]; }

    // -- Houses --
    // The house shown; null on the town map.
    const std::shared_ptr<House>& GetHouse() const { return m_House; }
    // Shows a house built elsewhere (preparing a lot makes its own); the
    // house tests build theirs over a bare grid.
    void SetHouse(const std::shared_ptr<House>& house) { m_House = house; }
    // The shown house's id, or the symbol TOWN without a house.
    virtual Symbol GetHouseID() const;
    // The shown house's record; null without a house or record (the town
    // map).
    std::shared_ptr<HouseRecord> GetHouseRecord() const;
    // The town's houses in the order they were added; later entries with
    // an id already listed replace the earlier one in place.
    void AddTownHouse(const TownHouse& house);
    void ClearTownHouses() { m_TownHouses.clear(); }
    const std::vector<TownHouse>& GetTownHouses() const { return m_TownHouses; }
    // The id of the house whose town-map building has object type `type`;
    // the empty symbol when none has.
    virtual Symbol GetHouseForObject(const Symbol& type) const;
    // The town-map object type of the house; the empty symbol when the
    // town has no such house.
    virtual Symbol GetHouseMacroObject(const Symbol& houseID) const;

    // -- Attribute grid --
    // Gives storey `storey` a layer of width x depth tiles centred on tile
    // (0, 0), all 0, and storeys below it that have none an empty entry
    // (world preparation makes the layers; tests use this directly). A
    // storey below 0 or an empty size is refused.
    bool SetAttributeLayer(int32_t storey, int32_t width, int32_t depth);
    // The number of entries in the per-storey layer list, and a storey's
    // layer (null for a storey without one).
    int32_t GetAttributeLayerCount() const { return int32_t(m_AttributeLayers.size()); }
    AttributeLayer* GetAttributeLayer(int32_t storey) const
    {
        if (storey < 0 || size_t(storey) >= m_AttributeLayers.size())
            return nullptr;
        return m_AttributeLayers[size_t(storey)].get();
    }
    // Replaces the tile's word by `bits`; false outside every layer.
    bool SetAttribute(const Tile& tile, uint32_t bits);
    // word := (word AND keep) OR set on the tile's storey; a tile outside
    // its layer or a storey without one is ignored.
    void SetAttribute(const Tile& tile, int keep, int set);
    // The tile's word; 0x78 outside its layer or on a storey without one.
    virtual uint32_t GetAttribute(const Tile& tile) const;
    // The rule over the rectangle of `width` columns and `depth` rows from
    // the tile, on the tile's storey only.
    void PaintAttributes(const Tile& tile, int32_t width, int32_t depth, int keep, int set);
    // The rule over the footprint's rectangle on every storey of its range:
    // a level count of 0 means every storey with a layer.
    void PaintAttributes(const Footprint& footprint, int keep, int set);
    // A debugging hook; it does nothing.
    void DumpAttribute(const Tile& tile) const;

    // -- Painting the grid from rooms, pools, the scene's bounds and town
    // houses (ZebWorldAttributes.cpp) --
    // A room's floor (room bit on, no-ground bit off) and, unless the lot's
    // model brings them, its walls: each recorded on both tiles it parts.
    void PaintRoomAttributes(const std::shared_ptr<RoomRecord>& room);
    // The pool's water, and the one-tile paving ring around it.
    void PaintPoolAttributes(const std::shared_ptr<PoolRecord>& pool);
    // Every room, then every pool, in the record's order.
    void PaintHouseAttributes(const std::shared_ptr<HouseRecord>& house);
    // Clears the grid (keeping the occupancy and traffic counts and the
    // reservations when keepDynamic; upper storeys start without ground),
    // adds missing upper storeys, repaints the house and the road-path
    // object's scene bounds.
    void ClearAndPaintHouseAttributes(const std::shared_ptr<HouseRecord>& house, bool keepDynamic, bool clear);
    // Makes the layer list hold `storeys` entries (shrinking it only when
    // exact) and gives every upper storey without a layer a 64 x 32 one.
    void PrepareUpperAttributeLayers(int storeys, bool exact);
    // Moves the build-edit marking from the stored footprint to this one.
    void SetBuildEdit(const Footprint& footprint);
    void ClearBuildEdit();
    const Footprint& GetBuildEdit() const { return m_BuildEdit; }
    // Whether the footprint has a wall on side 0 (+x), 1 (+z), 2 (-x) or
    // 3 (-z), read from one corner tile; true on a storey without a layer.
    bool CheckWallOnSide(const Footprint& footprint, int side) const;
    // out[k] = CheckWallOnSide(footprint, (facing + k) % 4) for k = 0..3, as
    // many as the array holds.
    void GetWallStatus(const Footprint& footprint, int facing, midp::array<bool>& out) const;
    // Paints the tiles under every mesh of the subtree, `parent` being the
    // transform above the node.
    void PaintNodeAttributes(::m3g::Node* node, int keep, int set, const Vectormath::Aos::Matrix4& parent);
    // Paints the grid from the scene's bounds nodes (walkable, not walkable,
    // driving, path, doll) and computes the town's roads.
    void PaintUserIDAttributes(::m3g::Group* scene, bool clear, bool keepNodes);
    // Paints a house's rooms and pools onto the town map at its town tile
    // and rotation, each grown by one tile when asked.
    void PaintTownmapHouseAttributes(const std::shared_ptr<HouseRecord>& house, int keep, int set, bool growRooms,
                                     bool growPools);
    // The group that takes the scene's bounds nodes once they are painted:
    // the prepared location's root of everything drawn; null while none is
    // prepared.
    ::m3g::Group* GetVisuals() const;

    // Not all four bits of 0x78, and neither 0x80 nor 0x800.
    virtual bool IsWorldTileWalkable(const Tile& tile) const;
    bool IsWorldPointWalkable(const Vectormath::Aos::Point3& point) const;
    // The first pool of the house covering the tile; null without one.
    virtual std::shared_ptr<Pool> GetPoolAt(const Tile& tile) const;
    // ---- The house's rooms and pools and the scene's benchtop suppliers at a
    // tile; null without a house (the town map) or a scene ----
    std::shared_ptr<Room> GetRoomAt(const Tile& tile) const;
    // The pool whose paving ring (one tile around it) or water covers the tile.
    std::shared_ptr<Pool> GetPoolWithPaversAt(const Tile& tile) const;
    // The object at the tile that makes benchtops (object flag 0x40000).
    MapObject* GetBenchtopSupplierAt(const Tile& tile) const;
    MapObject* GetBenchtopSupplierAt(const Vectormath::Aos::Point3& point) const;
    // A walkable tile centre of the pool, searched from a random tile of it;
    // false for a null pool or one without a walkable tile.
    virtual bool FindWalkableLocationInPool(const std::shared_ptr<Pool>& pool, Vectormath::Aos::Point3& out) const;
    // A tile centre of the room's footprint where the person could be placed
    // (IsWalkableLocation), searched from a random tile of it; false for a
    // null room or none placeable. Without a person, only a tile of the
    // room's largest walkable area (FindLargestWalkableArea) is taken.
    virtual bool FindWalkableLocationInRoom(const std::shared_ptr<Room>& room, IZebObject* zeb,
                                            Vectormath::Aos::Point3& out) const;
    // The nearest tile around the person (rings of radius 1 to 10) without
    // an object or occupancy; walls are not tested.
    virtual bool FindClosestWalkableLocation(IZebObject* zeb, Vectormath::Aos::Point3& out) const;
    // Drops the pathfinder's cached query.
    virtual void InvalidatePathCache();
    // The first town car the Zeb drives; null when it drives none.
    virtual TownCarObject* GetTownCarWithZebIn(ZebObject* zeb) const;
    // ---- Town cars (town roads) ----
    // Takes the Zeb's car off the map (the drive has ended).
    void RemoveTownCarWithZebInside(ZebObject* zeb);
    // The car type recorded in the save's record of the house; the empty
    // symbol for the empty id or a house the save does not hold.
    Symbol GetCarForHouse(Symbol houseId) const;
    // The town's roads; the world owns them from its construction.
    TownmapRoadHelper& GetRoadHelper() const { return *m_RoadHelper; }

    // -- Storeys --
    int32_t GetCurrentFloor() const { return m_CurrentFloor; }
    // The storey being viewed, kept within [0, top storey]; a change clears
    // the scene's camera look-at and moves the camera (PostFloorChange).
    virtual void SetCurrentFloor(int32_t storey);
    // The storey of a position, kept within [0, top storey]; a change moves
    // the camera, the look-at stays.
    void UpdateFloorFromPosition(const Vectormath::Aos::Vector3& position);
    // The house's storeys - 1; without a house record, the layers - 1; never
    // below 0.
    int32_t GetTopFloor() const;

    // -- Camera --
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t GetViewportWidth() const { return m_ViewportWidth; }
    int32_t GetViewportHeight() const { return m_ViewportHeight; }
    // The centre of the camera's box: on a lot -288 in x for a lot wider
    // than 18 tiles, else the origin; on the town map the camera-centre
    // locator of the scenery, else the origin; the origin at the lake and
    // when the next zoom map is the street side.
    virtual void InitCamera();
    // Gives the world the camera whose profiles and controllers the camera
    // modes resolve, and shares its node and its three transforms; a new
    // camera drops everything resolved from the old.
    virtual void SetGameCamera(const std::shared_ptr<gamecamera::Camera>& camera);
    // Releases the node, the transforms, the camera, every controller and
    // every profile; nothing without a camera.
    void ClearGameCamera();
    const std::shared_ptr<gamecamera::Camera>& GetGameCamera() const { return m_GameCamera; }
    // Resolves the profiles and controllers of mode 0 (lot), 1 (older lot
    // camera) or 2 (town map), switches the camera to the mode's profile,
    // records the boom spline's base height (kept when the mode's boom does
    // not resolve), keeps the zoom within the scene's limits and, off the
    // larger screens, gives build mode its zoom tweaks. Modes outside 0 to 2
    // and a world without a camera change nothing.
    virtual void ApplyCameraMode(int mode);
    int GetStoredMode() const { return m_StoredCameraMode; }
    float GetSavedBoomHeight() const { return m_SavedBoomHeight; }
    const std::shared_ptr<gamecamera::CameraProfile>& GetModeProfile() const { return m_ModeProfile; }
    const std::shared_ptr<gamecamera::CameraProfile>& GetFocusProfile() const { return m_FocusProfile; }
    const std::shared_ptr<gamecamera::CameraProfile>& GetTalkingProfile() const { return m_TalkingProfile; }
    const std::shared_ptr<gamecamera::CameraProfile>& GetBuildProfile() const { return m_BuildProfile; }
    const std::shared_ptr<gamecamera::DollyController>& GetDolly() const { return m_Dolly; }
    const std::shared_ptr<gamecamera::YawController>& GetYaw() const { return m_Yaw; }
    const std::shared_ptr<gamecamera::YawController>& GetYawBuild() const { return m_YawBuild; }
    const std::shared_ptr<gamecamera::BoomSplineController>& GetBoomSpline() const { return m_BoomSpline; }
    const std::shared_ptr<gamecamera::OffsetController>& GetOffset() const { return m_Offset; }
    const std::shared_ptr<gamecamera::FramingController>& GetFraming() const { return m_Framing; }
    const std::shared_ptr<gamecamera::PitchController>& GetPitch() const { return m_Pitch; }
    const std::shared_ptr<gamecamera::OffsetController>& GetBuildOffset() const { return m_BuildOffset; }
    const std::shared_ptr<gamecamera::PerspectiveController>& GetPerspective() const { return m_Perspective; }
    // The box the dolly may move in, about the camera centre: half-size
    // CAMERA_MAP_HARD_LIMIT on the town map, 800 at the lake, 170 in the
    // club, 800 for a lot wider or deeper than 18 tiles, else 550; widened
    // towards the closest zoom (the town map by up to a tenth, the lake by
    // up to three tenths); 32 above and below the current storey's floor.
    // With equal zoom limits it is the farthest zoom's box.
    virtual math::AABB GetCurrentCameraBoundingBox() const;
    // The per-frame follow-up of the camera: the house's camera position,
    // the sky dome under the dolly and the sound listener. Asked every
    // frame: with nothing that follows the camera, the frame ends at the
    // checks, inline.
    void UpdateCameraPos(int32_t ms)
    {
        if ((m_House && m_GameCamera) || (m_SkyDome && m_Dolly) || m_AmbientAnimPlayer || m_ListenerTransform)
            FollowCamera(ms);
    }
    bool IsDebugCameraStateToggled() const { return m_DebugCameraState; }
    void DebugToggleState() { m_DebugCameraState = !m_DebugCameraState; }

    // -- Picking, through the game camera --
    // The ray from the camera's position through the screen point (the game
    // layer's pixels), near 0, far the largest float. Without a camera the
    // ray starts at the origin and looks down -z.
    virtual CameraRay GetCameraPickingRay(int32_t x, int32_t y) const;
    // Where the ray meets the current storey's floor. A ray level with the
    // floor (|direction y| < 0.01) meets none: its start dropped onto the
    // floor then, at distance 0.
    Vectormath::Aos::Point3 CoordScreenToWorld(int32_t x, int32_t y) const;
    // The same, writing the distance along the ray.
    Vectormath::Aos::Point3 CoordScreenToWorld(float& distance, int32_t x, int32_t y) const;
    Vectormath::Aos::Point3 CoordScreenToWorldAtFloor(int32_t x, int32_t y, int32_t storey) const;
    // Screen x and y of the point through the scene graph's active camera,
    // and a depth (clip z plus the near distance); (0, 0, 0) without an
    // active camera.
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const;
    // Everything CoordWorldToScreen reads, read once: the active camera (null
    // without one or without a path to it, the rest then zero), the
    // world-to-camera and projection matrices, the depth's near distance and
    // the viewport. Plain fields without padding, so that a caller can tell
    // bit for bit whether the screen mapping changed.
    struct ScreenMapping {
        Vectormath::Aos::Matrix4 m_WorldToCamera{};
        Vectormath::Aos::Matrix4 m_Projection{};
        const ::m3g::Camera* m_Camera = nullptr;
        float m_DepthOffset = 0.0f;
        int32_t m_Viewport[4] = {0, 0, 0, 0};
        int32_t m_Unused = 0;
    };
    ScreenMapping GetScreenMapping() const;
    static Vectormath::Aos::Point3 MapToScreen(const ScreenMapping& mapping, const Vectormath::Aos::Point3& point);

    // ---- Camera modes, picking and screen conversion (ZebWorldCamera.cpp) ----
    // Developer tools: mode 0 becomes 1 and 1 becomes 0; otherwise nothing.
    void DebugToggleMode();
    // Whether the game layer host's next zoom map is the town's street side.
    bool NextZoomMapIsStreetside() const;
    // Whether the scene shows the town map (the world's own preparation
    // decides without a scene).
    bool IsMapMode() const;
    float GetCameraCentreX() const { return m_CameraCentreX; }
    float GetCameraCentreZ() const { return m_CameraCentreZ; }

    // -- Frame (ZebWorldRender.cpp) --
    // On a lot the house's haunting; on the town map the water's scroll.
    // Asked every frame; a world with neither ends at the checks, inline.
    void Update(int32_t ms)
    {
        if (m_House || m_Macromap)
            UpdateHouseOrMap(ms);
    }
    // Counts the tint period down by the frame time; at its end, or when
    // forced, recomputes the tint and applies it when it changed or was
    // forced. Most frames only count, inline.
    void UpdateDayNightTint(int32_t ms)
    {
        const int64_t left = int64_t(m_TintTimer) - ms;
        m_TintTimer = left < INT32_MIN ? INT32_MIN : int32_t(left);
        if (m_TintTimer < 0 || m_ForceTint)
            RefreshDayNightTint();
    }
    // UpdateDayNightTint's work at the end of a period or when forced.
    virtual void RefreshDayNightTint();
    // Pushes the tint and the night flag to the house or the town's house
    // exteriors, every placed object, the scenery, the compacted meshes and
    // the night textures; the additive lights show only at night.
    virtual void ApplyDayNightTint();
    // The frame's 3D pass.
    virtual void RenderWorld();

    // -- Placed objects' calls into world preparation --
    // The road's additive visuals and a placed object's record leaving the
    // lot: world preparation builds them; until then they do nothing.
    void GetSceneAdditiveVisuals(::m3g::Node* node);
    void RemoveObject(MapObject* object);

    // ---- World preparation (ZebWorldPrepare.cpp) ----------------------------
    // The scene's state during the town-map introduction.
    static constexpr int32_t kTownmapIntroState = 151;
    // The common first step of both preparations: the layers (storey 0 kept
    // when its size is width x depth), the background, a new scene-graph
    // world holding the camera.
    void PrepareWorld(int storeys, int width, int depth);
    // Creates the placed objects that the scene's locators stand for; their
    // model instances hang under `parent`, or under the locator's parent.
    void ConstructPlacableSceneObjects(const Symbol& sceneId, ::m3g::Node* root, ::m3g::Group* parent);
    // Loads the lot's scene mesh into the tinted scenery.
    void AddSceneMesh(const CString& meshName, const std::shared_ptr<HouseRecord>& record);
    // The lake lot's extra objects and fish leap spots.
    void PrepareWorldLakeExtra(const midp::ReferenceCountedPointer<::m3g::Node>& scene);
    // A trigger volume under every camera-aligned light below the node.
    void PrepareLightBoundingVolume(::m3g::Node* node, const Vectormath::Aos::Point3& offset);
    void CreateSkyDome(const CString& name);
    // Adds the node as the last child of the visuals.
    void AddWorldNode(::m3g::Node* node);
    // Parks the house's car at the road path's car-spawn locator.
    void SpawnCarAtHouse(Symbol houseID);
    bool CarIsOutForDrive(Symbol houseID) const;
    // Whether a mesh or sky-dome name from a house record may become a model
    // path: 1 to 64 characters of [A-Za-z0-9_.-], without "..".
    static bool IsSceneNameAcceptable(const CString& name);
    ::m3g::World* GetWorld() const { return m_World.get(); }
    ::m3g::Background* GetBackground() const { return m_Background.get(); }
    ::m3g::Group* GetTintedVisuals() const { return m_TintedVisuals.get(); }
    ::m3g::Node* GetAdditiveVisuals() const { return m_AdditiveVisuals.get(); }
    const std::vector<SubmeshInstance>& GetAdditiveSubMeshes() const { return m_AdditiveSubMeshes; }
    ::m3g::Group* GetSkyDome() const { return m_SkyDome; }
    MeshCompactor* GetMeshCompactor() const { return m_MeshCompactor.get(); }
    AnimPlayer3D* GetAmbientAnimPlayer() const { return m_AmbientAnimPlayer.get(); }
    const std::vector<::m3g::Transform>& GetFishLeapSpots() const { return m_FishLeapSpots; }

    // ---- Walkability, location searches and paths (zebtownworldlive) ----
    // Further attribute bits these read: the footpath, the occupancy count
    // (bits 12-14) and the stairs entry.
    static constexpr uint32_t kAttributeFootpath = 0x200;
    static constexpr uint32_t kAttributeOccupancyMask = 0x7000;
    // Whether a person may step from `from` into `to`: the walls of `to`
    // facing back, and its object bit unless ignoreObjects.
    bool IsWorldTileWalkableFrom(const Tile& from, const Tile& to, bool ignoreObjects) const;
    // The same for points; the destination comes first here.
    bool IsWorldPointWalkableFrom(const Vectormath::Aos::Point3& to, const Vectormath::Aos::Point3& from,
                                  bool ignoreObjects) const;
    // Whether a person could be placed on the tile: it may walk there, no
    // other person stands there, the tile is walkable, and with outsideOnly
    // it is neither a room floor nor a footpath.
    bool IsWalkableLocation(IZebObject* zeb, const Tile& tile, bool outsideOnly) const;
    // Whether no wall separates the tile from the object's nearest tile.
    bool IsInterestPointUsable(const Tile& standing, const MapObject* object) const;
    // The first tile of square rings of radius innerRadius to outerRadius
    // around the centre's tile whose word has every bit of `required` and
    // none of `forbidden`; out is its centre on the centre's storey.
    bool FindWalkableLocationNearby(const Vectormath::Aos::Point3& centre, int innerRadius, int outerRadius,
                                    int required, int forbidden, Vectormath::Aos::Point3& out) const;
    // The first tile of the footprint, from a random tile of its first storey
    // on and wrapping, that the predicate accepts; every tile is tried once.
    bool FindSuitableLocationInRectangle(const Footprint& footprint, Vectormath::Aos::Point3& out,
                                         const std::function<bool(Tile)>& predicate) const;
    bool FindStandableLocationInRectangle(const Footprint& footprint, Vectormath::Aos::Point3& out) const;
    // The footprint's tiles where a person could be placed (IsWalkableLocation
    // without a person) that paths join into the largest group, in the
    // footprint's order; the first such group when two are as large.
    std::vector<Tile> FindLargestWalkableArea(const Footprint& footprint) const;
    bool FindWalkableLocationInFootprint(IZebObject* zeb, const Footprint& footprint, Vectormath::Aos::Point3& out,
                                         bool outsideOnly) const;
    bool FindWalkableLocationInPool(const std::shared_ptr<Pool>& pool, IZebObject* zeb,
                                    Vectormath::Aos::Point3& out) const;
    // A random room of the house other than `current`; null without a house,
    // without rooms, or when the only room is the one given.
    std::shared_ptr<Room> FindRandomOtherRoom(const std::shared_ptr<Room>& current) const;
    // A path between the points' tiles (Pathfinding::PathFind).
    std::vector<PathNode> PathFind(const Vectormath::Aos::Point3& from, const Vectormath::Aos::Point3& to, int flags,
                                   const IZebObject* zeb);
    bool TileIsWalkable(const Tile& tile) const;
    Pathfinding& GetPathfinding() const { return *m_Pathfinding; }

    // ---- Town-map houses, storeys and world lookups (ZebWorldTown.cpp) ----
    // Paints the house onto the town grid (no-building bit 0x100 with its
    // pools grown by a tile, then its walls) and makes its exterior mesh
    // anew, hiding the old one; the object is not read.
    void PrepareTownMapHouse(const std::shared_ptr<HouseRecord>& house, MapObject* object);
    // Hides the house's mesh and takes its walls off the town grid; the
    // no-building bit stays. Nothing for a house that is not on the map.
    void RemoveTownHouse(const std::shared_ptr<HouseRecord>& house);
    // The house's exterior mesh on the town map; null when it has none.
    std::shared_ptr<HouseExternalMesh> GetExternalMeshForHouseRecord(const std::shared_ptr<HouseRecord>& house) const;
    // One storey up or down, as SetCurrentFloor does it.
    void IncrementCurrentFloor();
    void DecrementCurrentFloor();
    // Moves the camera to the current storey: the dolly's box and target,
    // or build mode's target while build mode drives the camera.
    void PostFloorChange();
    // The object type's footprint in tiles along x and z; 0 for an unknown
    // type.
    int32_t GetObjectFootprintWidth(const Symbol& type) const;
    int32_t GetObjectFootprintHeight(const Symbol& type) const;
    // Whether the door on the ground floor leads outside: its own tile or a
    // neighbour across its facing lies in no room of the house; `outside`
    // is that tile.
    bool IsExternalDoor(const std::shared_ptr<HouseRecord>& house, ObjectRecord door, Tile& outside);
    // Whether the tile lies on the lot: 9 - W <= x <= 8 and -9 <= z < H - 9
    // for a lot of W x H tiles (18 x 18 without a house); every tile while
    // the scene lifts the bounds.
    bool IsPointInBounds(const Tile& tile) const;
    // Adds an object record to the shown house's record, storing the facing
    // as degrees; an empty record, adding nothing, without a house record
    // (the town map).
    ObjectRecord AddObject(const Symbol& type, const Tile& tile, int facing);
    ObjectRecord AddObject(const Symbol& type, const Vectormath::Aos::Point3& position, int facing);
    // Removes the record from the shown house's record; nothing without one.
    void RemoveObject(ObjectRecord record);

    // ---- The render pass and the day-night tint (ZebWorldRender.cpp) ----
    // The tint is recomputed at most this often.
    static constexpr int32_t kTintPeriodMs = 750;
    // The frame's 3D pass: decides which placed objects are in view,
    // refreshes their models, collects the meshes to draw and draws them.
    virtual void RenderWorld3D();
    // Adds the meshes of the visible subtree to the list.
    void RenderNode(::m3g::Node* node, ::m3g::RenderNodeList& list) const;
    // Recomputes the tint, the stage colour and the night flag from the
    // location's fog stages at the scene's time of day; true when any of
    // them changed.
    bool CalcDayNightTint();
    // Every placed object of the scene refreshes its tint.
    void ApplyMapObjectTint();
    // Every town house's exterior mesh: those of the save's houses placed on
    // the town map, then those of the town's list.
    void VisitTownHouseMeshes(const std::function<void(HouseExternalMesh*)>& visit) const;
    // Virtual: tests of the placed objects' tint give their own.
    virtual uint32_t GetTint() const { return m_Tint; }
    uint32_t GetStageColour() const { return m_StageColour; }
    virtual bool IsNight() const { return m_IsNight; }
    int32_t GetTintTimer() const { return m_TintTimer; }
    bool GetForceTint() const { return m_ForceTint; }
    // The scene sets it when a scene has finished loading.
    void SetForceTint(bool force) { m_ForceTint = force; }
    MeshBatcher& GetMeshBatcher() { return m_MeshBatcher; }
    // The frame's list: empty between frames, its storage kept.
    const ::m3g::RenderNodeList& GetRenderList() const { return m_RenderList; }
    // The developer switch "Don't Render World 3D": the frame is only
    // cleared with the world's background.
    static bool s_DontRenderWorld3D;
    // The developer overlay's switch "Debug Wall Occlusion Enabled"; false
    // at start.
    static bool s_DebugWallOccusion;

    // ---- leaving the lot ----
    // The lot's teleport locators (translation and rotation), where a
    // teleporting person may appear; none until the lot names some.
    const std::vector<::m3g::Transform>& GetTeleportLocators() const { return m_TeleportLocators; }
    void SetTeleportLocators(std::vector<::m3g::Transform> locators) { m_TeleportLocators = std::move(locators); }
    // ---- end leaving the lot ----

protected:
    // What world preparation builds and the render pass draws.
    midp::ReferenceCountedPointer<::m3g::Group> m_Visuals;
    midp::ReferenceCountedPointer<::m3g::Node> m_AdditiveVisuals;
    std::vector<SubmeshInstance> m_AdditiveSubMeshes;
    // Batches the town's house exteriors.
    MeshBatcher m_MeshBatcher{0, -10};
    std::unique_ptr<MeshCompactor> m_MeshCompactor;

private:
    // Update's work on a lot with a house or on the town map.
    void UpdateHouseOrMap(int32_t ms);
    // UpdateCameraPos's work once something follows the camera.
    [[gnu::noinline]] void FollowCamera(int32_t ms);
    // The fixed camera's camera-to-world matrix (ZebWorldLive.cpp).
    static Vectormath::Aos::Matrix4 FixedCameraToWorld();
    // The frame's camera-to-world transform: the world's active camera,
    // else the game camera, else the fixed camera picking looks through.
    ::m3g::Camera* FrameCamera(::m3g::Transform& cameraToWorld, ::m3g::Transform& worldToCamera) const;
    // Takes a new cull stamp when the camera's planes differ from the last
    // frame's.
    void NoteCullPlanes(const gamecamera::Frustum& frustum);
    // The in-view decision of one placed object, as the pass visits the
    // scene's objects.
    void CollectMapObject(MapObject& object, const gamecamera::Frustum& frustum, ::m3g::Renderer* renderer);

    ::m3g::RenderNodeList m_RenderList;
    // The camera planes the render pass last culled with and their stamp
    // (MapObject::RecallInViewTest): a new stamp, unique in the process,
    // whenever the planes change.
    Vectormath::Aos::Vector4 m_CullPlanes[6];
    uint64_t m_CullStamp = 0;
    // The background the frame is cleared with before a world is prepared.
    midp::ReferenceCountedPointer<::m3g::Background> m_LotBackground;
    int32_t m_TintTimer = 0;
    bool m_ForceTint = false;
    uint32_t m_Tint = 0xFFFFFFFFu;
    uint32_t m_StageColour = 0;
    bool m_IsNight = false;

private:
    std::unique_ptr<Pathfinding> m_Pathfinding;

    const TownHouse* FindTownHouse(const Symbol& houseID) const;

    std::unique_ptr<TownmapRoadHelper> m_RoadHelper;
    std::shared_ptr<House> m_House;
    // The shown lot's size as IsPointInBounds last read it from the house
    // record, and the record's lot-size revision it was read under (0: none
    // read): build mode asks for the bounds at every step of a drag, and a
    // read of the record is a database lookup.
    mutable uint64_t m_LotSizeRevision = 0;
    mutable int32_t m_LotWidth = 0;
    mutable int32_t m_LotHeight = 0;
    std::vector<TownHouse> m_TownHouses;
    // One entry per storey from 0; an empty entry is a storey without a
    // layer.
    std::vector<Ref<AttributeLayer>> m_AttributeLayers;
    // The tiles marked as under build mode's edit; on no storey at first.
    Footprint m_BuildEdit = Footprint::Empty;
    int32_t m_CurrentFloor = 0;

    std::shared_ptr<gamecamera::Camera> m_GameCamera;
    std::shared_ptr<gamecamera::CameraProfile> m_ModeProfile;
    std::shared_ptr<gamecamera::CameraProfile> m_FocusProfile;
    std::shared_ptr<gamecamera::CameraProfile> m_TalkingProfile;
    std::shared_ptr<gamecamera::CameraProfile> m_BuildProfile;
    std::shared_ptr<gamecamera::DollyController> m_Dolly;
    std::shared_ptr<gamecamera::YawController> m_Yaw;
    std::shared_ptr<gamecamera::YawController> m_YawBuild;
    std::shared_ptr<gamecamera::BoomSplineController> m_BoomSpline;
    std::shared_ptr<gamecamera::OffsetController> m_Offset;
    std::shared_ptr<gamecamera::FramingController> m_Framing;
    std::shared_ptr<gamecamera::PitchController> m_Pitch;
    std::shared_ptr<gamecamera::OffsetController> m_BuildOffset;
    std::shared_ptr<gamecamera::PerspectiveController> m_Perspective;
    int m_StoredCameraMode = -1;
    float m_SavedBoomHeight = 0.0f;
    bool m_DebugCameraState = false;

    // -- Camera modes, picking and screen conversion --
    Vectormath::Aos::Point3 FloorPointOnRay(float& distance, int32_t x, int32_t y, int32_t storey) const;
    // The game camera's node and its three transforms, in the camera's
    // order: the picking ray reads the first, the listener the second.
    midp::ReferenceCountedPointer<::m3g::Camera> m_Camera;
    midp::ReferenceCountedPointer<::m3g::Transform> m_CameraTransform;
    midp::ReferenceCountedPointer<::m3g::Transform> m_ListenerTransform;
    midp::ReferenceCountedPointer<::m3g::Transform> m_CameraTransform3;
    float m_CameraCentreX = 0.0f;
    float m_CameraCentreZ = 0.0f;

protected:
    // The location's scene graph as world preparation builds it: the root
    // with its active camera, the scenery holding the camera-centre locator,
    // and the sky dome group (a child of the scenery, not owned).
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    midp::ReferenceCountedPointer<::m3g::Group> m_TintedVisuals;
    ::m3g::Group* m_SkyDome = nullptr;

private:

    int32_t m_ViewportX = 0;
    int32_t m_ViewportY = 0;
    int32_t m_ViewportWidth = 0;
    int32_t m_ViewportHeight = 0;

    // ---- World preparation: the location's scene graph ----
    void PrepareWorldHouseScenery(const Symbol& houseID, const std::shared_ptr<HouseRecord>& record);
    void ConstructTownmapBuildings();
    void SpawnSceneObject(::m3g::Group* group, ::m3g::Node* root, ::m3g::Group* parent,
                          const std::vector<const ObjectType*>& candidates);
    midp::ReferenceCountedPointer<::m3g::Background> m_Background;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_AmbientAnimPlayer;
    std::vector<::m3g::Transform> m_FishLeapSpots;
    // ---- leaving the lot ----
    std::vector<::m3g::Transform> m_TeleportLocators;
    // Counts the town-map introduction's empty friend-house groups while the
    // scene's locators are visited.
    int m_EmptyFriendHouseCount = 0;
    bool m_SpawningInIntro = false;

    std::shared_ptr<BackgroundLayer> m_Clear;
    bool m_Loaded = false;
    bool m_Macromap = false;
    bool m_MacromapFlags[2] = {false, false};

    // ---- Town-map houses ----
    std::map<std::shared_ptr<HouseRecord>, std::shared_ptr<HouseExternalMesh>> m_TownHouseMeshes;
};

} // namespace qf::app
