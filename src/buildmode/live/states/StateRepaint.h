// Repainting with a catalogue surface: the rooms of the storey shown (or the
// pools) that the surface would change pulse, a tap picks one and repaints
// it as a history step, and the arc tool confirms and charges it. The whole
// house's outer walls and roof are repainted by the screen before this state
// comes up, so for them the arc tool opens at once.
#pragma once

#include "buildmode/live/BuildModeState.h"

#include <memory>
#include <vector>

namespace qf::app {

class BuildModeMesh;
class Pool;
class Room;
class Surface;

class StateRepaint : public BuildModeState {
public:
    StateRepaint(BuildMode* buildMode, const Surface* surface);
    ~StateRepaint() override;

    bool ShouldExitBuildModeOnBackButton() const override { return false; }
    bool Update(const Timestep& timestep) override;
    void ProcessInput(int type, const GameInputEventArg& arg) override;
    // Takes an unconfirmed step back and ends the state.
    void OnAppSuspension() override;
    // The highlights hide while a notification covers the screen.
    void OnNotificationEvent(bool shown) override;
    void OnExpose() override;
    void OnUnexpose() override;
    void OnHouseFloorChanged() override;
    void OnArcToolCancel() override;
    void OnArcToolConfirm() override;
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }
    void OnCreateArcTool() override;

    // Highlights every room of the storey shown (every pool, for the pool
    // surfaces) whose surface differs from the one applied.
    void GenerateHighlightMeshes();
    void ClearHighlightMeshes();

    // A highlighted candidate: the room or pool it stands for and its
    // preview.
    struct Highlight {
        const void* m_Key = nullptr;
        std::unique_ptr<BuildModeMesh> m_Mesh;
    };
    const std::vector<Highlight>& GetHighlightMeshes() const { return m_HighlightMeshes; }
    // The highlight of the room or pool; null when it has none.
    BuildModeMesh* GetHighlight(const void* key) const;
    const std::shared_ptr<Room>& GetRoom() const { return m_Room; }
    const std::shared_ptr<Pool>& GetPool() const { return m_Pool; }
    const Surface* GetSurface() const { return m_Surface; }
    bool IsDone() const { return m_SkipExitCheck; }

private:
    // The repaint the release at the screen point asks for; null when the
    // tap finds nothing to repaint (for a room or pool without a highlight).
    BuildModeHistory::Action* MakeActionAt(int32_t x, int32_t y);
    // The room whose wall the camera ray hits on the storey shown: the
    // pointer is set when a wall is hit, the room may still be null.
    bool PickWallRoom(int32_t x, int32_t y, std::shared_ptr<Room>& room) const;
    bool IsPoolSurface() const;
    bool IsWallSurface() const;

    std::shared_ptr<Room> m_Room;
    std::shared_ptr<Pool> m_Pool;
    const Surface* m_Surface;
    bool m_Pressed;
    // In the house's order, so that the pulse runs across them the same way
    // each time they are built.
    std::vector<Highlight> m_HighlightMeshes;
    bool m_RegenerateHighlights = false;
    bool m_ClearHighlights = false;
};

} // namespace qf::app
