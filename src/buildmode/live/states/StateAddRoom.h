// Dragging out a new room from a still press on free ground; a valid release
// adds it and opens the arc tool on it.
#pragma once

#include "buildmode/live/states/StateNewConstruction.h"

namespace qf::app {

class StateAddRoom : public StateNewConstruction {
public:
    StateAddRoom(BuildMode* buildMode, const Tile& start);
    ~StateAddRoom() override;

    void UpdateMeshes() override;
    void SetArcToolTarget() override;
    // No new room starts on room floor, pool water or pool paving.
    bool OnBeginCreate() override;
    void OnEndCreate() override;
    void UpdateFootprint() override;
};

} // namespace qf::app
