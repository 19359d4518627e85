// Moves one side of a pool: the pool is rebuilt on its new footprint with its
// surfaces and dirt, the change of price is charged whichever way it goes,
// and the poolside objects along the moved side travel with it.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

#include <utility>

namespace qf::app {

class ActionResizePool : public ActionAlterHouse {
public:
    // The side moved by (dx, dz) tiles; with both 0 the step does nothing.
    ActionResizePool(BuildMode* buildMode, const HouseEditFootprint& edit, int dx, int dz);
    ~ActionResizePool() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;

private:
    // Replaces the pool found on `from` by a new pool and record on `to`
    // with the same surfaces and dirt, without refresh. Returns the old and
    // the new pool's cost; both free when no pool stands on `from`.
    std::pair<CurrencyValue, CurrencyValue> Rebuild(const Footprint& from, const Footprint& to);
};

} // namespace qf::app
