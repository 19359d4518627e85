// Adds a room on the edit's new footprint with the default floor and
// wallpaper, at the room's price; the undo takes it away again.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

namespace qf::app {

class ActionAddRoom : public ActionAlterHouse {
public:
    ActionAddRoom(BuildMode* buildMode, const HouseEditFootprint& edit);
    ~ActionAddRoom() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;
};

} // namespace qf::app
