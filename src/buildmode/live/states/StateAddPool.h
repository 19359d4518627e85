// Dragging out a new pool from a still press on free ground; a valid release
// buys it and opens the arc tool on it.
#pragma once

#include "buildmode/live/states/StateNewConstruction.h"

namespace qf::app {

class BuildModeArcTool;

class StateAddPool : public StateNewConstruction {
public:
    StateAddPool(BuildMode* buildMode, const Tile& start);
    ~StateAddPool() override;

    // Regroups the pools once the purchase stands.
    void OnArcToolConfirm() override;
    void UpdateMeshes() override;
    void SetArcToolTarget() override;
    // No new pool starts on room floor, pool water or pool paving.
    bool OnBeginCreate() override;
    void OnEndCreate() override;
    void UpdateFootprint() override;

    // Points the arc tool at the house's last pool (the one an edit added
    // last), charging the history's last step.
    static void TargetLastPool(BuildMode* buildMode, BuildModeArcTool* tool);
    // After a confirmed pool edit: the pools form their groups anew.
    static void RegroupPools(BuildMode* buildMode);
};

} // namespace qf::app
