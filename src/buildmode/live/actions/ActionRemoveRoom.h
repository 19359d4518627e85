// Sells a room: it is removed and half its worth paid back. A sale is final
// (selling closes the tool without an undo, and leaving the tool clears the
// history), so the undo leaves the house as it is.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Room;

class ActionRemoveRoom : public ActionAlterHouse {
public:
    ActionRemoveRoom(BuildMode* buildMode, const std::shared_ptr<Room>& room);
    ~ActionRemoveRoom() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;

    // The sold room's coverings, kept from construction.
    const Symbol& GetFloorSurface() const { return m_FloorSurface; }
    const Symbol& GetWallSurface() const { return m_WallSurface; }

private:
    Symbol m_FloorSurface;
    Symbol m_WallSurface;
};

} // namespace qf::app
