// Removes the top storey with every room that spans it and sends the objects
// on it away; a storey is not refunded. A sale is final, so the undo leaves
// the house as it is.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

#include <cstdint>

namespace qf::app {

class ActionRemoveFloor : public ActionAlterHouse {
public:
    ActionRemoveFloor(BuildMode* buildMode, int32_t storey);
    ~ActionRemoveFloor() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;

    int32_t GetFloor() const { return m_Floor; }

private:
    int32_t m_Floor = 0;
};

} // namespace qf::app
