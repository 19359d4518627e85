// Moving a side of a pool, and moving it back.
#include "buildmode/live/actions/ActionResizePool.h"

#include "buildmode/live/actions/ActionMoveObject.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "house/PoolRecord.h"
#include "store/Price.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <cstdint>
#include <cstdlib>

namespace qf::app {
namespace {

const std::wstring s_ResizePoolTelemetry = L"BM ResizePool";

int32_t AbsoluteChange(int32_t now, int32_t before)
{
    return SaturateToInt32(std::llabs(int64_t(now) - before));
}

} // namespace

ActionResizePool::ActionResizePool(BuildMode* buildMode, const HouseEditFootprint& edit, int dx, int dz)
    : ActionAlterHouse(buildMode, edit)
{
    m_Effective = dx != 0 || dz != 0;
    // The poolside objects along the grabbed stretch travel with it.
    std::vector<MapObject*> objects;
    m_Footprint.m_PoolWall.CollectObjects(objects);
    for (MapObject* object : objects) {
        Tile tile = WorldToTile(object->GetPos());
        tile.m_X += dx;
        tile.m_Z += dz;
        AddSubAction(std::make_unique<ActionMoveObject>(buildMode, object, tile, object->GetFacing()));
    }
}

ActionResizePool::~ActionResizePool() = default;

std::shared_ptr<Pool> ActionResizePool::Rebuild(const Footprint& from, const Footprint& to, CurrencyValue& before)
{
    const House::PoolPointer pool = m_House->GetPoolAt(FirstTile(from));
    const std::shared_ptr<HouseRecord>& house = m_House->GetRecord();
    if (!pool || !pool->GetRecord() || !house)
        return nullptr;
    const std::shared_ptr<PoolRecord> old = pool->GetRecord();
    const Symbol interior = old->GetPoolSurface();
    const Symbol paving = old->GetPaverSurface();
    const Symbol width = old->GetPaverWidth();
    // The pool's own dirt, not its group's: the group is formed anew.
    const float dirtiness = old->GetDirtiness();
    before = pool->GetPrice().GetCost(false);
    m_House->RemovePool(pool, false);
    const std::shared_ptr<PoolRecord> record = house->AddPool(to, dirtiness, interior, paving, width);
    if (!record)
        return nullptr;
    if (m_World)
        m_World->PaintPoolAttributes(record);
    return m_House->AddPool(record, false);
}

void ActionResizePool::Perform()
{
    if (!m_Effective || !m_House || m_Footprint.m_EditType == HouseEditFootprint::EDIT_NONE)
        return;
    const HouseEditFootprint::SpaceEdit& space = m_Footprint.m_Spaces[0];
    CurrencyValue before;
    const std::shared_ptr<Pool> rebuilt = Rebuild(space.m_OldFootprint, space.m_NewFootprint, before);
    m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
    // Priced once the grid is painted again: until then the old pool's water
    // still lies under the tiles a shrunk pool gave up, and the rim along
    // them, part of the price, is missing. Growing and shrinking both cost
    // the difference.
    const CurrencyValue now = rebuilt ? rebuilt->GetPrice().GetCost(false) : CurrencyValue::Free;
    m_Cost = CurrencyValue::Free;
    if (rebuilt) {
        m_Cost.m_Zebcoins = AbsoluteChange(now.m_Zebcoins, before.m_Zebcoins);
        m_Cost.m_LifestylePoints = AbsoluteChange(now.m_LifestylePoints, before.m_LifestylePoints);
        m_Cost.m_Currency3 = AbsoluteChange(now.m_Currency3, before.m_Currency3);
    }
    // The side's objects move with it, are put back while the objects in the
    // edit's way leave, and then move again onto the cleared tiles.
    PerformSubActions(m_Cost);
    InvalidateObjects();
    RollbackSubActions(m_Cost);
    PerformSubActions(m_Cost);
}

void ActionResizePool::Rollback()
{
    if (!m_Effective || !m_House || m_Footprint.m_EditType == HouseEditFootprint::EDIT_NONE)
        return;
    const HouseEditFootprint::SpaceEdit& space = m_Footprint.m_Spaces[0];
    CurrencyValue unused;
    Rebuild(space.m_NewFootprint, space.m_OldFootprint, unused);
    m_Cost = CurrencyValue::Free;
    m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
    RestoreInvalidatedObjects();
    RollbackSubActions(m_Cost);
}

const std::wstring* ActionResizePool::GetTelemetryID() const
{
    return &s_ResizePoolTelemetry;
}

} // namespace qf::app
