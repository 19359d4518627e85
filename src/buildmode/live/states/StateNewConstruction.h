// Dragging out a new space (a room, a pool) from the tile where the press
// rested: the rectangle between the start tile and the tile under the finger,
// both included, follows the finger and the panning camera. A valid release
// pushes the edit and opens the arc tool; anything else ends the state.
#pragma once

#include "buildmode/Footprint.h"
#include "buildmode/live/states/StateEditHouse.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class BuildModeMesh;

class StateNewConstruction : public StateEditHouse {
public:
    StateNewConstruction(BuildMode* buildMode, const char* name, const Tile& start);
    ~StateNewConstruction() override;

    bool Update(const Timestep& timestep) override;
    void ProcessInput(int type, const GameInputEventArg& arg) override;
    void OnExpose() override;
    void ClearMeshes() override;

    // Whether a new space may start at the start tile.
    virtual bool OnBeginCreate() = 0;
    // Pushes the edit's action and opens the arc tool.
    virtual void OnEndCreate() = 0;
    // Builds the edit for m_Rectangle and hands it to SetFootprint.
    virtual void UpdateFootprint() = 0;

    // Stretches the rectangle to the tile under the screen point.
    void UpdateCreate(int x, int y);

    const Footprint& GetRectangle() const { return m_Rectangle; }
    const Tile& GetStartTile() const { return m_StartTile; }
    const Tile& GetCurrentTile() const { return m_CurrentTile; }
    const std::shared_ptr<BuildModeMesh>& GetMesh() const { return m_Mesh; }

protected:
    Tile m_StartTile;
    Tile m_CurrentTile;
    Footprint m_Rectangle{2147483647, 2147483647, 2147483647, 0, 0};
    std::shared_ptr<BuildModeMesh> m_Mesh;
    bool m_MovePending = false;
    int16_t m_LastX = 0;
    int16_t m_LastY = 0;
};

} // namespace qf::app
