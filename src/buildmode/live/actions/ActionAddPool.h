// Buys a pool on the edit's new footprint with the standard interior,
// paving and paver width, clean, at the pool's price; the undo takes it away
// again.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

namespace qf::app {

class ActionAddPool : public ActionAlterHouse {
public:
    ActionAddPool(BuildMode* buildMode, const HouseEditFootprint& edit);
    ~ActionAddPool() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;
};

} // namespace qf::app
