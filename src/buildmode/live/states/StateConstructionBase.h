// The resting state of the room, storey and pool tools: it shows handles on
// the house (wall previews, optionally labelled by arrow markers) and turns
// touches into three events for the tool: a handle was tapped, an existing
// space was tapped, or the finger rested on free ground long enough to start
// a new space there. A drag pans the camera.
#pragma once

#include "buildmode/live/BuildModeState.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class BuildModeConstructionLayer;
class BuildModeMesh;

class StateConstructionBase : public BuildModeState {
public:
    // How long a still press on free ground waits before it starts a new
    // space, in milliseconds (strictly more than this).
    static constexpr int32_t kHoldToAddMs = 100;

    // With `showOverlay` the tile overlay shows and arrow markers label the
    // handles.
    StateConstructionBase(BuildMode* buildMode, const char* name, bool showOverlay);
    ~StateConstructionBase() override;

    bool Update(const Timestep& timestep) override;
    void ProcessInput(int type, const GameInputEventArg& arg) override;
    // Under a notification the handles go; they come back when it closes.
    // An open arc tool keeps them.
    void OnNotificationEvent(bool shown) override;
    void OnExpose() override;
    void OnUnexpose() override;
    void OnHouseFloorChanged() override;
    void OnArcToolCancel() override;
    void OnArcToolConfirm() override;
    bool DisplayMainUI() const override { return true; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return m_ShowOverlay; }
    bool CategoriesControlFloorSelect() const override { return false; }
    void DebugDraw(debug::DebugGraphics& graphics) const override;

    // The tool fills m_Meshes with its handles.
    virtual void DoCreateMeshes() = 0;
    // A handle was tapped.
    virtual void OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh) = 0;
    // An existing space was tapped.
    virtual void OnRegionSelected(const Tile& tile) = 0;
    // A press rested on free ground.
    virtual void OnAddRegion(const Tile& tile) = 0;
    // Whether the tile lies in a space the tool edits (a room, a pool).
    virtual bool IsExistingRegion(const Tile& tile) const = 0;

    // Replaces the handles by fresh ones, with their markers.
    void CreateMeshes();
    // Removes the handles and their markers.
    void DestroyMeshes();

    const std::vector<std::shared_ptr<BuildModeMesh>>& GetMeshes() const { return m_Meshes; }
    const std::shared_ptr<BuildModeConstructionLayer>& GetConstructionLayer() const { return m_ConstructionLayer; }
    bool IsPressPending() const { return m_PressPending; }

protected:
    std::vector<std::shared_ptr<BuildModeMesh>> m_Meshes;
    int32_t m_PressTime = 0;
    bool m_PressPending = false;
    bool m_Moved = false;
    bool m_PressedInWorld = false;
    Tile m_PressTile = Tile::NotSet;
    bool m_PressOnRegion = false;
    bool m_RebuildMeshes = true;
    bool m_DestroyMeshes = false;
    bool m_ShowOverlay;
    std::shared_ptr<BuildModeConstructionLayer> m_ConstructionLayer;

private:
    // The handle whose box the picking ray through the point meets first;
    // null when it meets none.
    std::shared_ptr<BuildModeMesh> PickHandle(int32_t x, int32_t y) const;
};

} // namespace qf::app
