// The house of the lot shown, built from its house record: rooms, wall
// corners, walls and pools with their batched geometry, the generated roof,
// shadow, footpath, grass and attic meshes, the objects placed in it, its
// exits and its people. The world creates one when it prepares a lot and
// drops it when the lot is left; build mode edits it; the world tints it,
// cuts it away for the camera and draws it every frame.
#pragma once

#include "buildmode/Footprint.h"
#include "house/CameraRay.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "savegame/ObjectRecord.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include "microedition/ReferenceCountedPointer.h"
#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace m3g {
class Mesh;
class Node;
} // namespace m3g

namespace qf::debug {
class DebugGraphics;
}

namespace qf::app {

class HouseAtticMesh;
class HouseFootPathMesh;
class HouseGrassMesh;
class HouseInternalRoofMesh;
class HouseRecord;
class ISceneGame;
class MapObject;
class ObjectType;
class Pool;
class PoolRecord;
class Room;
class RoomCorner;
class RoomRecord;
class RoomWall;
class ZebWorld;

class House {
public:
    using RoomPointer = std::shared_ptr<Room>;
    using WallPointer = std::shared_ptr<RoomWall>;
    using CornerPointer = std::shared_ptr<RoomCorner>;
    using PoolPointer = std::shared_ptr<Pool>;
    // An outline ring of the union of the room footprints, storey 0.
    using Ring = std::vector<Tile>;

    // ================================================================
    // The house and its construction
    // ================================================================
    // Takes the scene of the application's canvas (when there is one).
    House(const std::shared_ptr<HouseRecord>& record, ZebWorld* world);
    virtual ~House();
    House(const House&) = delete;
    House& operator=(const House&) = delete;

    // Builds everything, in order: rooms and pools, objects, the rooms',
    // walls' and corners' geometry, roof, shadow and footpath, the exits;
    // `node` is the lot's prebuilt scene, handed to mesh rooms.
    void Create(::m3g::Node* node);
    void CreateRoomsAndPools(::m3g::Node* node);
    void CreateObjects();

    // The texture keys of outside faces by storey.
    MeshBatcher::TextureID GroundFloorExteriorTextureId() const;
    MeshBatcher::TextureID MiddleFloorExteriorTextureId() const;
    MeshBatcher::TextureID TopFloorExteriorTextureId() const;

    static int MaxUniqueObjects() { return 240; }
    static int MaxUniqueSurfaces() { return 116; }
    int CollectUniqueObjects(std::set<const ObjectType*>& types) const;
    int CollectUniqueSurfaces(std::set<Symbol>& surfaces) const;
    bool SurfaceSoftLimitReached() const;
    bool ObjectSoftLimitReached() const;
    // A loaded house's wait for its next haunting, in ms: one longer than
    // 20 s becomes a uniform wait from 20001 ms up to the full wait.
    static int32_t ShortenLoadedHauntingWait(int32_t timer);

    // The scene given, else the scene showing the lot now (the registered
    // one, else the canvas's).
    ISceneGame* GetScene() const;
    void SetScene(ISceneGame* scene) { m_Scene = scene; }
    ZebWorld* GetWorld() const { return m_World; }
    const std::shared_ptr<HouseRecord>& GetRecord() const { return m_Record; }
    // The record's id; empty without a record.
    Symbol GetID() const;
    const std::vector<RoomPointer>& GetRooms() const { return m_Rooms; }
    const std::vector<CornerPointer>& GetCorners() const { return m_Corners; }
    const std::vector<WallPointer>& GetWalls() const { return m_Walls; }
    const std::vector<PoolPointer>& GetPools() const { return m_Pools; }
    const std::vector<Ring>& GetBoundary() const { return m_Boundary; }
    MeshBatcher& GetBatcher() { return m_Batcher; }
    const MeshBatcher& GetBatcher() const { return m_Batcher; }
    bool HasMeshRooms() const { return m_HasMeshRooms; }
    uint32_t GetExteriorTint() const { return m_ExteriorTint; }
    ::m3g::Mesh* GetShadowMesh() const { return m_Shadow.get(); }
    HouseInternalRoofMesh* GetInternalRoof() const { return m_InternalRoof.get(); }
    HouseFootPathMesh* GetFootPath() const { return m_FootPath.get(); }
    HouseGrassMesh* GetGrass() const { return m_Grass.get(); }
    HouseAtticMesh* GetAttic() const { return m_Attic.get(); }
    int GetHauntingTimer() const { return m_HauntingTimer; }
    bool IsHaunting() const { return m_Haunting; }
    // Whether a haunting is under way (the object tint reads it).
    bool IsHaunted() const { return m_Haunting; }

    // ================================================================
    // Edits, the wall network and refresh
    // ================================================================
    // `refresh` asks for RefreshGeometryAndAttributes at the end.
    RoomPointer AddRoom(const std::shared_ptr<RoomRecord>& record, bool refresh);
    RoomPointer AddRoom(const Footprint& footprint, const Symbol& floorSurface, const Symbol& wallSurface,
                        bool refresh);
    void RemoveRoom(const RoomPointer& room, bool refresh);
    void AddFloor(bool refresh);
    // Never below one storey.
    void RemoveFloor(bool refresh);
    PoolPointer AddPool(const std::shared_ptr<PoolRecord>& record, bool refresh);
    PoolPointer AddPool(const Footprint& footprint, float dirtiness, const Symbol& poolSurface,
                        const Symbol& paverSurface, const Symbol& paverWidth, bool refresh);
    void RemovePool(const PoolPointer& pool, bool refresh);

    // Each returns the cost; zero when nothing changed.
    CurrencyValue RepaintRoof(const Symbol& surface);
    CurrencyValue RepaintWalls(const RoomPointer& room, const Symbol& surface);
    CurrencyValue RepaintFloor(const RoomPointer& room, const Symbol& surface);
    CurrencyValue RepaintPoolInterior(const PoolPointer& pool, const Symbol& surface);
    CurrencyValue RepaintPoolPaving(const PoolPointer& pool, const Symbol& surface);
    CurrencyValue RepaintPaverWidth(const PoolPointer& pool, const Symbol& width);

    void CreateCornersForRoom(const RoomPointer& room);
    void CreateWallsForRoom(const RoomPointer& room);
    void AddCorner(const Tile& tile);
    CornerPointer GetCornerAt(const Tile& tile) const;
    // The nearest unmarked corner strictly between two corners on their line.
    CornerPointer GetFirstCornerBetween(const CornerPointer& from, const CornerPointer& to) const;
    void AddWallsBetween(const Tile& a, const Tile& b);
    WallPointer AddWall(CornerPointer a, CornerPointer b);
    void RecalculateBoundary();
    void CreateBoundaryWallsForFloor(int32_t storey);

    // Flag 1: rooms changed; flag 2: pools changed. Storey 0 rebuilds every
    // storey, any other only that storey's rooms, walls and corners.
    static constexpr int kRefreshRooms = 1;
    static constexpr int kRefreshPools = 2;
    void RefreshGeometryAndAttributes(int flags, int32_t storey);
    void RefreshRoofGeometry();
    void RefreshShadowGeometry();
    void RefreshFootPathGeometry();
    // Rebuilds the dirty walls.
    void DoRefreshWallGeometry();
    void CalcAreaAndPerimeter();
    int GetFloorArea();
    int GetExteriorPerimeter();

    // ================================================================
    // Tile attributes, objects in the house and lookups
    // ================================================================
    // Repaints every storey's attributes; with an object, refreshes what its
    // arrival or departure may change (footpath, its wall, floors it cuts).
    void RefreshAttributeLayer(MapObject* object = nullptr);
    void PaintPoolAttributes();
    // Places the object under the house's rules; false (the grid unchanged)
    // when it may not stand there.
    bool AddObject(MapObject* object);
    void RemoveObject(MapObject* object);
    bool RelocateToValidPosition(MapObject* object);
    // The first wall the object stands on, or null.
    WallPointer FindWall(const MapObject* object) const;
    bool IsInterestPointInUseAt(const Tile& tile) const;
    RoomPointer GetRoomAt(const Tile& tile) const;
    PoolPointer GetPoolAt(const Tile& tile) const;
    PoolPointer GetPoolWithPaversAt(const Tile& tile) const;
    bool IsConnectedToPoolGroup(const PoolPointer& pool, const MapObject* object) const;
    // Once per game tick: dirt from time and swimmers, by pool group.
    void UpdatePoolDirtiness();
    // Rooms whose footprint the room's footprint grown by one overlaps.
    int GetAdjacentRooms(const RoomPointer& room, std::vector<RoomPointer>& out) const;
    // The developer overlay's shapes of the house: every corner and wall, a
    // line between the centres of adjacent rooms, the interior roof's and
    // the foot path's own shapes (HouseDebugDraw.cpp).
    void DebugDraw(debug::DebugGraphics& graphics) const;

    // ================================================================
    // Day/night tint, room lighting and haunting
    // ================================================================
    // ARGB, from the world.
    void ApplyDayNightTint(uint32_t tint);
    void CalculateDayNightTint(uint32_t tint, uint32_t litTint, bool haunted);
    void RefreshRoomLighting();
    void RefreshHauntedLevel();
    void UpdateHaunting(int32_t elapsed);
    void StartHauntingRightNow();
    void StopHaunting();
    // min(level, MAX_HAUNTED_CAP).
    int GetHauntedLevel() const;
    int GetRawHauntedLevel() const { return m_HauntedLevel; }
    void ApplyHauntedTint();
    // ARGB: the flicker that haunted objects take during a haunting.
    uint32_t GetHauntingTintForHaunted() const;
    // The wait before the next haunting, in ms (0 while the level is 0).
    int32_t NextHauntingInterval() const;

    // ================================================================
    // Camera cut-away and drawing
    // ================================================================
    // The world's camera values are not read: the camera is the scene's.
    void UpdateCameraPos(float x, float z, float yaw, float pitch, int32_t dt);
    void ShowRoof(bool show);
    bool RoofVisible() const;
    // True forces every wall full (mode 3), false lets them follow the camera.
    static constexpr int kWallModeForceShow = 3;
    void ForceShowWalls(bool show) { m_WallMode = show ? kWallModeForceShow : 0; }
    int GetWallMode() const { return m_WallMode; }
    void OnRender(::m3g::RenderNodeList& list);

    // ================================================================
    // People, start position, exits and bounds
    // ================================================================
    // Creates or finds the exits; never leaves none.
    void SpawnExitObject();
    const std::vector<MapObject*>& GetExits() const { return m_Exits; }
    MapObject* GetExit() const;
    Tile GetTilePositionOfExit() const;
    void CreateInitialNPCs();
    ObjectRecord GetPlayerStartPos() const;
    Footprint GetBoundsOfRooms() const;

private:
    // The grass again from the record, every pool's geometry rebuilt and the
    // pool groups marked for regrouping: what construction and a refresh of
    // the pools share.
    void RebuildGrassAndPools();
    // Keeps the record's storey count within the storeys the world has.
    void ClampStoreyCount();

    ISceneGame* m_Scene = nullptr;
    ZebWorld* m_World;
    std::shared_ptr<HouseRecord> m_Record;
    std::vector<RoomPointer> m_Rooms;
    std::vector<CornerPointer> m_Corners;
    std::vector<WallPointer> m_Walls;
    std::vector<Ring> m_Boundary;
    std::vector<PoolPointer> m_Pools;
    MeshBatcher m_Batcher{-5, -5};
    bool m_HasMeshRooms = false;
    bool m_AreaDirty = true;
    int m_FloorArea = 0;
    int m_ExteriorPerimeter = 0;
    // Opaque white until the world's first tint, so that corners built
    // before it read a defined colour.
    uint32_t m_ExteriorTint = 0xFFFFFFFFu;
    std::vector<MapObject*> m_Exits;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Shadow;
    std::unique_ptr<HouseInternalRoofMesh> m_InternalRoof;
    std::unique_ptr<HouseFootPathMesh> m_FootPath;
    std::unique_ptr<HouseGrassMesh> m_Grass;
    std::unique_ptr<HouseAtticMesh> m_Attic;
    // The camera ray of the last UpdateCameraPos, kept so that a frame
    // allocates nothing for it.
    std::vector<CameraRay> m_CameraRays = std::vector<CameraRay>(1);
    int m_WallMode = 0;
    int m_HauntedLevel = 0;
    int32_t m_HauntingTimer = 0;
    bool m_Haunting = false;
    bool m_PoolGroupsDirty = true;
};

} // namespace qf::app
