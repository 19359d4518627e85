// Dragging one wall of the rooms beside it: the room on one side grows while
// the room beyond shrinks; a valid release moves the wall and opens the arc
// tool on the room.
#pragma once

#include "buildmode/live/states/StateResizeConstruction.h"

#include <memory>

namespace qf::app {

class BuildModeMesh;
class Room;
class RoomWall;

class StateResize : public StateResizeConstruction {
public:
    StateResize(BuildMode* buildMode, const std::shared_ptr<RoomWall>& wall);
    ~StateResize() override;

    void UpdateMeshes() override;
    void ClearMeshes() override;
    void SetArcToolTarget() override;
    void BeginResize() override;
    void OnUpdateResize() override;
    void OnEndResize() override;
    void SetMeshAlpha(float alpha) override;

    const std::shared_ptr<RoomWall>& GetWall() const { return m_Wall; }
    const std::shared_ptr<Room>& GetRoom(int side) const { return m_Rooms[side != 0 ? 1 : 0]; }
    DRAG_WALL GetDragWall(int side) const { return m_DragWalls[side != 0 ? 1 : 0]; }
    const Footprint& GetSideFootprint(int side) const { return m_Footprints[side != 0 ? 1 : 0]; }
    const BuildModeMesh* GetSideMesh(int side) const { return m_Meshes[side != 0 ? 1 : 0].get(); }

private:
    std::shared_ptr<RoomWall> m_Wall;
    std::shared_ptr<Room> m_Rooms[2];
    DRAG_WALL m_DragWalls[2] = {DRAG_WALL_LOW_Z, DRAG_WALL_LOW_Z};
    Footprint m_Footprints[2] = {Footprint::Empty, Footprint::Empty};
    std::unique_ptr<BuildModeMesh> m_Meshes[2];
};

} // namespace qf::app
