// Selling a pool.
#include "buildmode/live/actions/ActionRemovePool.h"

#include "house/live/House.h"
#include "house/live/Pool.h"
#include "store/Price.h"

namespace qf::app {
namespace {

// Removes a pool and turns its refund into the step's cost. The constructor records the pool's
// footprint in the base's edit, and Perform uses the first tile of it to find the pool in the
// house.
const std::wstring s_RemovePoolTelemetry = L"BM RemovePool";

HouseEditFootprint PoolRemovalEdit(const std::shared_ptr<Pool>& pool)
{
    HouseEditFootprint edit;
    edit.DeletePoolFootprint(pool);
    return edit;
}

} // namespace

ActionRemovePool::ActionRemovePool(BuildMode* buildMode, const std::shared_ptr<Pool>& pool)
    : ActionAlterHouse(buildMode, PoolRemovalEdit(pool))
{
}

ActionRemovePool::~ActionRemovePool() = default;

void ActionRemovePool::Perform()
{
    if (!m_House)
        return;
    // The pool is found by tile, not by a kept pointer; if none is there any more, the step ends
    // without a payout.
    const House::PoolPointer pool = m_House->GetPoolAt(FirstTile(m_Footprint.m_Spaces[0].m_OldFootprint));
    if (!pool)
        return;
    // The step pays the refund out; the price includes the paving.
    m_Cost = Payout(pool->GetPrice().GetConstructionRefund());
    // Removed only after its price has been read, and before the objects are checked against the
    // changed house.
    m_House->RemovePool(pool, true);
    InvalidateObjects();
}

void ActionRemovePool::Rollback() {}

const std::wstring* ActionRemovePool::GetTelemetryID() const
{
    return &s_RemovePoolTelemetry;
}

} // namespace qf::app
