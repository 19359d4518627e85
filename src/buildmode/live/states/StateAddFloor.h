// Adding a storey: when the addition is allowed the arc tool opens at once,
// and opening it adds the storey and shows its price. Confirming switches the
// catalogue to room construction; cancelling takes the storey away again.
#pragma once

#include "buildmode/live/states/StateEditHouse.h"

namespace qf::app {

class StateAddFloor : public StateEditHouse {
public:
    explicit StateAddFloor(BuildMode* buildMode);
    ~StateAddFloor() override;

    bool Update(const Timestep& timestep) override;
    void OnExpose() override;
    void OnArcToolConfirm() override;
    bool DisplayOverlay() const override { return false; }
    void UpdateMeshes() override {}
    void ClearMeshes() override {}
    void SetArcToolTarget() override;
};

} // namespace qf::app
