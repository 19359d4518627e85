// Adds a storey on top of the house at the storey's price and moves the view
// up to it; the undo takes it away and moves the view down.
#pragma once

#include "buildmode/live/BuildModeHistory.h"

namespace qf::app {

class ActionAddFloor : public BuildModeHistory::Action {
public:
    explicit ActionAddFloor(BuildMode* buildMode);
    ~ActionAddFloor() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;
};

} // namespace qf::app
