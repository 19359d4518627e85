// Dragging one wall of a space (a room, a pool) along one axis: the tool
// recomputes the edit whenever the wall moves by a whole tile. A valid
// release that moved the wall pushes the edit and opens the arc tool;
// anything else ends the state.
#pragma once

#include "buildmode/Footprint.h"
#include "buildmode/live/states/StateEditHouse.h"
#include "worldgrid/Tile.h"

#include <cstdint>

namespace qf::app {

class StateResizeConstruction : public StateEditHouse {
public:
    // The side of a footprint that moves.
    enum DRAG_WALL : int {
        DRAG_WALL_LOW_Z = 0,
        DRAG_WALL_HIGH_Z = 1,
        DRAG_WALL_LOW_X = 2,
        DRAG_WALL_HIGH_X = 3,
    };

    StateResizeConstruction(BuildMode* buildMode, const char* name, const Tile& start, bool dragAlongX);
    ~StateResizeConstruction() override;

    bool Update(const Timestep& timestep) override;
    void ProcessInput(int type, const GameInputEventArg& arg) override;
    void OnExpose() override;

    // Builds the preview of the wall as grabbed.
    virtual void BeginResize() = 0;
    // Recomputes the footprints and the edit for the current offsets.
    virtual void OnUpdateResize() = 0;
    // Pushes the edit's action.
    virtual void OnEndResize() = 0;
    virtual void SetMeshAlpha(float alpha) = 0;

    // Moves the wall to the tile under the screen point.
    void UpdateResize(int x, int y);
    // The footprint with the side moved by the current offsets, on its
    // storey with one level.
    Footprint GetNewFootprint(DRAG_WALL wall, const Footprint& footprint) const;

    const Tile& GetStartTile() const { return m_StartTile; }
    bool IsDragAlongX() const { return m_DragAlongX; }
    int32_t GetOffsetX() const { return m_OffsetX; }
    int32_t GetOffsetZ() const { return m_OffsetZ; }

protected:
    Tile m_StartTile;
    bool m_DragAlongX;
    int32_t m_OffsetX = 0;
    int32_t m_OffsetZ = 0;
    bool m_MovePending = false;
    int16_t m_LastX = 0;
    int16_t m_LastY = 0;
};

} // namespace qf::app
