// Adding a pool and taking it away again.
#include "buildmode/live/actions/ActionAddPool.h"

#include "house/live/House.h"
#include "house/live/Pool.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {
namespace {

// Puts a pool on the edit's first space, then deals with the objects it displaces; the undo runs
// the pool's removal before the objects' return. The edit must hold at least one space.
const std::wstring s_AddPoolTelemetry = L"BM AddPool";

} // namespace

ActionAddPool::ActionAddPool(BuildMode* buildMode, const HouseEditFootprint& edit) : ActionAlterHouse(buildMode, edit)
{
}

ActionAddPool::~ActionAddPool() = default;

void ActionAddPool::Perform()
{
    if (!m_House)
        return;
    const House::PoolPointer pool =
        m_House->AddPool(m_Footprint.m_Spaces[0].m_NewFootprint, 0.0f, SYMBOL_POOL_INTERIOR_CONCRETE_DARK,
                         SYMBOL_POOL_PAVING_TERRACOTTA_BROWN, SYMBOL_PAVER_WIDTH_01, true);
    // When no pool was made the cost is free, and the steps below still run.
    m_Cost = pool ? pool->GetPrice().GetCost(false) : CurrencyValue::Free;
    PerformSubActions(m_Cost);
    InvalidateObjects();
}

void ActionAddPool::Rollback()
{
    if (!m_House)
        return;
    // Perform keeps no pointer to its pool, so the undo finds it by a tile it covers.
    if (const House::PoolPointer pool = m_House->GetPoolAt(FirstTile(m_Footprint.m_Spaces[0].m_NewFootprint)))
        m_House->RemovePool(pool, true);
    // Comes after the removal, so the objects return to ground the pool has left.
    RestoreInvalidatedObjects();
    m_Cost = CurrencyValue::Free;
    RollbackSubActions(m_Cost);
}

const std::wstring* ActionAddPool::GetTelemetryID() const
{
    return &s_AddPoolTelemetry;
}

} // namespace qf::app
