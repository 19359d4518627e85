// The house of the lot shown: its rooms, walls and pools in order, its exits,
// its player start marker and the people who live in it. A stand-in built
// from the data that the scene or a test gives; tests derive fakes.
#pragma once

#include "buildmode/Footprint.h"
#include "savegame/ObjectRecord.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include "microedition/ReferenceCountedPointer.h"
#include "qf/renderer/SortedRenderNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class Mesh;
class Node;
} // namespace m3g

namespace qf::app {

class HouseRecord;
class ISceneGame;
class MapObject;
class Pool;
class Room;
class RoomWall;

class House {
public:
    explicit House(const Symbol& id, std::shared_ptr<HouseRecord> record = nullptr);
    virtual ~House();
    House(const House&) = delete;
    House& operator=(const House&) = delete;

    const Symbol& GetID() const { return m_ID; }
    const std::shared_ptr<HouseRecord>& GetRecord() const { return m_Record; }

    void AddRoom(const std::shared_ptr<Room>& room) { m_Rooms.push_back(room); }
    const std::vector<std::shared_ptr<Room>>& GetRooms() const { return m_Rooms; }
    void AddWall(const std::shared_ptr<RoomWall>& wall) { m_Walls.push_back(wall); }
    const std::vector<std::shared_ptr<RoomWall>>& GetWalls() const { return m_Walls; }
    void AddPool(const std::shared_ptr<Pool>& pool) { m_Pools.push_back(pool); }
    const std::vector<std::shared_ptr<Pool>>& GetPools() const { return m_Pools; }
    // Exits are placed objects that the scene owns.
    void AddExit(MapObject* exit) { m_Exits.push_back(exit); }
    void ClearExits() { m_Exits.clear(); }

    // One of the exits, drawn with Random::GetInt; null without exits.
    virtual MapObject* GetExit() const;
    // ---- random walk targets: where the house lies and where it is left ----
    // The tile of an exit drawn with Random::GetInt (a draw of its own, not
    // GetExit's); Tile::NotSet without exits.
    virtual Tile GetTilePositionOfExit() const;
    // The smallest rectangle holding every room of storey 0, with the first
    // such room's storey fields; the not-set footprint (column, row and
    // storey 2147483647, no width or depth) when storey 0 has no room.
    virtual Footprint GetBoundsOfRooms() const;
    // The record of the first OBJECT_STARTPOS_ATHOME marker at the player's
    // home (HOUSE_PLAYER_HOME), else of the first OBJECT_STARTPOS_VISITOR;
    // an empty record without a house record or marker.
    virtual ObjectRecord GetPlayerStartPos() const;
    // Asks the scene to restore each resident, in order, unless the scene's
    // test-house driver puts the people in; nothing without a scene.
    virtual void CreateInitialNPCs();
    void SetScene(ISceneGame* scene) { m_Scene = scene; }
    // ---- Garden plants: a plant monster joins the house shown ----
    // Registers a placed object with the house; the runtime house fills it.
    virtual void AddObject(MapObject* object) { (void)object; }
    ISceneGame* GetScene() const { return m_Scene; }
    void SetResidents(std::vector<Symbol> residents) { m_Residents = std::move(residents); }
    // The stand-in keeps the pools as they are and counts the calls.
    virtual void UpdatePoolDirtiness() { ++m_PoolDirtinessUpdates; }
    int GetPoolDirtinessUpdateCount() const { return m_PoolDirtinessUpdates; }

    // -- Reached by the grid and the placed objects --
    // The first room, pool, or pool with its one-tile paving ring, whose
    // rectangle holds the tile; null when none does.
    virtual std::shared_ptr<Room> GetRoomAt(const Tile& tile) const;
    virtual std::shared_ptr<Pool> GetPoolAt(const Tile& tile) const;
    virtual std::shared_ptr<Pool> GetPoolWithPaversAt(const Tile& tile) const;
    // Repaints the world's grid from the house; the house model work fills
    // it, until then the grid stays as painted.
    virtual void RefreshAttributeLayer() {}

    // -- The camera's position, fed by the world every frame --
    // The camera's x and z, yaw and pitch (radians) and the frame time; the
    // house pieces fade walls by it, until then it does nothing.
    virtual void UpdateCameraPos(float x, float z, float yaw, float pitch, int32_t dt)
    {
        (void)x;
        (void)z;
        (void)yaw;
        (void)pitch;
        (void)dt;
    }

    // ---- What the object model's tint reads ----
    // Whether the house is haunted, and the flickering tint it then gives
    // its haunted objects; the house model work builds the haunting.
    virtual bool IsHaunted() const { return m_Haunted; }
    virtual uint32_t GetHauntingTintForHaunted() const { return m_HauntingTint; }
    void SetHaunting(bool haunted, uint32_t tint)
    {
        m_Haunted = haunted;
        m_HauntingTint = tint;
    }
    // The wall a door or window hangs in; none until the house model work
    // builds walls from the house record (tests give one).
    virtual RoomWall* FindWall(const MapObject* object) const
    {
        (void)object;
        return nullptr;
    }

    // ---- What the world's preparation and render pass reach ----
    // The wall mode that ForceShowWalls(true) sets; the render pass then
    // culls upper-storey objects by the frustum only.
    static constexpr int kWallModeForceShow = 3;
    // Builds the house over the lot's scene mesh (null for a lot without
    // one). Until the house geometry lands the house is one flat quad of the
    // lot's size with the grass texture, centred on tile (0, 0).
    virtual void Create(::m3g::Node* sceneMesh);
    // Creates the placed objects of the record through the scene, in the
    // record's order, benchtop objects last; cars and the autonomous actors
    // are not created, and the actors' records leave the house record.
    void CreateObjects();
    // ---- integration: the record's rooms, as rectangles, so that people
    // entering the lot find a room to stand in ----
    // Replaces the rooms with one per room of the record, in the record's
    // order; a record without rooms keeps the rooms given.
    void CreateRooms();
    ::m3g::Node* GetSceneMesh() const { return m_SceneMesh; }
    // The walls' geometry follows the camera; nothing to refresh until the
    // house geometry lands.
    virtual void DoRefreshWallGeometry() {}
    virtual void ForceShowWalls(bool show) { m_WallMode = show ? kWallModeForceShow : 0; }
    int GetWallMode() const { return m_WallMode; }
    // The day-night tint and the haunting flicker: neutral until the house
    // geometry lands (test fakes record them), except that the rooms take
    // the tint (as rooms whose lights are off), so that what stands in a
    // room is lit as what stands outside.
    virtual void ApplyDayNightTint(uint32_t colour);
    virtual void UpdateHaunting(int dt) { (void)dt; }
    // ---- phases: a ghost hunt's wait starts the haunting at once (the
    // haunting work fills it) ----
    virtual void StartHauntingRightNow() {}
    // Adds the house's meshes to the frame's render list: the grass quad.
    virtual void OnRender(::m3g::RenderNodeList& list);
    // The grass quad Create made; null before.
    ::m3g::Mesh* GetGroundMesh() const { return m_Ground.get(); }

private:
    Symbol m_ID;
    std::shared_ptr<HouseRecord> m_Record;
    std::vector<std::shared_ptr<Room>> m_Rooms;
    std::vector<std::shared_ptr<RoomWall>> m_Walls;
    std::vector<std::shared_ptr<Pool>> m_Pools;
    std::vector<MapObject*> m_Exits;
    std::vector<Symbol> m_Residents;
    ISceneGame* m_Scene = nullptr;
    int m_PoolDirtinessUpdates = 0;
    bool m_Haunted = false;
    uint32_t m_HauntingTint = 0xFFFFFFFF;
    // The render pass's stand-in geometry.
    ::m3g::Node* m_SceneMesh = nullptr;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Ground;
    int m_WallMode = 0;
};

} // namespace qf::app
