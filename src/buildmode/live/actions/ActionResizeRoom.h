// Moves a wall: the rooms on its sides are rebuilt on their new footprints
// with their coverings, the price difference is charged (for a wall between
// two rooms only what the room that grew dearer gained), and the doors,
// windows and pictures on the wall travel with it.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

namespace qf::app {

class ActionResizeRoom : public ActionAlterHouse {
public:
    // The wall moved by (dx, dz) tiles; with both 0 the step does nothing.
    ActionResizeRoom(BuildMode* buildMode, const HouseEditFootprint& edit, int dx, int dz);
    ~ActionResizeRoom() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;

private:
    // Replaces the edited spaces' rooms found on `from` footprints by rooms
    // on `to` footprints with the same coverings, without refresh; the
    // change of cost of each, judged by the edit's kind, is added to the
    // step's when `charge` is set.
    void Rebuild(bool toNew, bool charge);
};

} // namespace qf::app
