// Sells a pool: it is removed with its paving and half its worth paid back.
// A sale is final, so the undo leaves the house as it is.
#pragma once

#include "buildmode/live/actions/ActionAlterHouse.h"

namespace qf::app {

class Pool;

class ActionRemovePool : public ActionAlterHouse {
public:
    ActionRemovePool(BuildMode* buildMode, const std::shared_ptr<Pool>& pool);
    ~ActionRemovePool() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;
};

} // namespace qf::app
