// The state in which the player places one object: a new one from the
// catalogue (bought or taken from the inventory) or one that stands on the
// lot. The object is dragged over the tiles with snapping and its validity
// tint, turned and confirmed, sold or stored through the arc tool; every
// change of tile or facing is one history step. Objects that block a tall
// object pulse, and the storey above shows its wall outline.
#pragma once

#include "buildmode/live/BuildModeState.h"
#include "qf/RefCounted.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Vectormath::Aos {
class Point3;
}

namespace qf::app {

class BuildModeMesh;
class InvalidatingHighlight;
class ObjectType;

class StatePlacement : public BuildModeState {
public:
    // A new object of the type, bought or (`fromInventory`) taken from the
    // inventory; it is made on the first exposure.
    StatePlacement(BuildMode* buildMode, const ObjectType* type, bool fromInventory);
    // An object standing on the lot.
    StatePlacement(BuildMode* buildMode, MapObject* object);
    ~StatePlacement() override;

    bool Update(const Timestep& timestep) override;
    void ProcessInput(int type, const GameInputEventArg& arg) override;
    // Takes an unconfirmed edit back: a new object leaves (or returns to the
    // inventory), an existing one goes back where it stood and is stored
    // when that place is invalid too.
    void OnAppSuspension() override;
    void OnNotificationEvent(bool shown) override;
    void OnExpose() override;
    void OnUnexpose() override;
    void OnHouseFloorChanged() override;
    void OnArcToolCancel() override;
    void OnArcToolConfirm() override;
    void OnArcToolDragStart(int x, int y) override;
    void OnArcToolInventory() override;
    void OnArcToolRotate() override;
    void OnArcToolSell() override;
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return true; }
    bool CategoriesControlFloorSelect() const override { return false; }
    // True while the target is tinted invalid or was just picked in the
    // catalogue and not confirmed: no other object may be selected then.
    bool PreventExit() const override;
    void OnCreateArcTool() override;

    void SetupNewObject(const ObjectType* type, bool fromInventory);
    void SetupExistingObject(MapObject* object);
    // Makes the object the target (refused while PreventExit holds, or for
    // a sink before the hand-washing goal is done).
    void OnSelectObject(MapObject* object, const Tile& tile);
    // Moves the target so that the tile under the point, less the drag
    // offset, becomes its tile (snapped to a wall or a pool edge by type).
    void MoveTargetTo(const Vectormath::Aos::Point3& point);
    // Picking filters: true skips the object.
    bool SelectObjectFilter(MapObject* object) const;
    bool BenchtopItemFilter(MapObject* object) const;
    void RefreshUIElements();
    void RefreshFloorPlanMeshes();
    void RefreshInvalidatingHightlights();

    MapObject* GetTarget() const { return m_Target; }
    const Tile& GetTile() const { return m_Tile; }
    int32_t GetFacing() const { return m_Facing; }
    bool IsNewObject() const { return m_IsNewObject; }
    bool IsFromInventory() const { return m_FromInventory; }
    bool IsDraggingTarget() const { return m_DraggingTarget; }
    size_t GetFloorPlanMeshCount() const { return m_FloorPlanMeshes.size(); }
    const std::vector<qf::Ref<InvalidatingHighlight>>& GetInvalidatingHighlights() const
    {
        return m_InvalidatingHighlights;
    }

private:
    // Ends the current gesture.
    void ResetGesture();
    // The drag offset from the target's tile to the tile under the screen
    // point.
    void SetDragOffsetTo(int32_t x, int32_t y);
    // Picks at the screen point with the state's filters; true when an
    // object was hit.
    bool PickAt(int32_t x, int32_t y);
    void ShowTargetHighlight();

    MapObject* m_Target = nullptr;
    bool m_PointerMoved = false;
    bool m_DraggingTarget = false;
    bool m_PointerDown = false;
    bool m_IsNewObject = false;
    bool m_FromInventory = false;
    bool m_PressMissed = false;
    int32_t m_DragOffsetX = 0;
    int32_t m_DragOffsetZ = 0;
    Tile m_Tile = Tile::NotSet;
    int32_t m_Facing = 0;
    std::function<void()> m_PendingSetup;
    std::vector<std::shared_ptr<BuildModeMesh>> m_FloorPlanMeshes;
    std::vector<qf::Ref<InvalidatingHighlight>> m_InvalidatingHighlights;
    int32_t m_HighlightTime = 0;
};

} // namespace qf::app
