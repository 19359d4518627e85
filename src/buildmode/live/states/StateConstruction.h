// The room tool's resting state: a handle on every wall of the viewed storey
// that can be moved, the plan of the walls one storey below, a still press
// on free ground to start a new room, a tap on a handle to move its wall and
// a tap in a room to offer it for sale.
#pragma once

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/states/StateConstructionBase.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::app {

class HouseEditFootprint;
class Room;
class RoomWall;

class StateConstruction : public StateConstructionBase {
public:
    explicit StateConstruction(BuildMode* buildMode);
    ~StateConstruction() override;

    void OnArcToolSell() override;
    void OnCreateArcTool() override;
    void DoCreateMeshes() override;
    void OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh) override;
    void OnRegionSelected(const Tile& tile) override;
    void OnAddRegion(const Tile& tile) override;
    bool IsExistingRegion(const Tile& tile) const override;

    // Whether the selected room may be sold now.
    bool CanSellRoom() const;
    // Why it may not: empty when it may.
    Symbol CantSellReason() const;

    const std::shared_ptr<Room>& GetSelectedRoom() const { return m_SelectedRoom; }
    // The wall a handle moves; null for anything that is no handle.
    std::shared_ptr<RoomWall> GetHandleWall(const BuildModeMesh* mesh) const;
    const std::vector<std::shared_ptr<BuildModeMesh>>& GetFloorPlanMeshes() const { return m_FloorPlanMeshes; }

    // Points the drag state's arc tool at the house's last room (the one an
    // edit added last), charging the history's last step; `checkGoals` runs
    // for that room on confirm.
    using RoomGoalCheck = void (*)(const BuildModeArcTool::HouseTarget&, const Room*);
    static void TargetLastRoom(BuildMode* buildMode, BuildModeArcTool* tool, RoomGoalCheck checkGoals);

    // The reason a removal edit of a room or storey is refused, from its
    // verdict: a person or occupied tile, another object, or neither.
    static Symbol SaleRefusal(const HouseEditFootprint& edit, const char* person, const char* object,
                              const char* neither);

private:
    // The selected room's removal, judged now.
    HouseEditFootprint RemovalEdit() const;
    // Whether a handle may move the wall: its corners are ordinary on every
    // side that has a room.
    static bool HasOrdinaryCorners(const std::shared_ptr<RoomWall>& wall);

    // Set by the press (a const query, as the base asks it).
    mutable std::shared_ptr<Room> m_SelectedRoom;
    std::unordered_map<const BuildModeMesh*, std::shared_ptr<RoomWall>> m_WallMeshes;
    std::vector<std::shared_ptr<BuildModeMesh>> m_FloorPlanMeshes;
};

} // namespace qf::app
