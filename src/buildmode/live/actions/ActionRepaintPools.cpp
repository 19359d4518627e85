// Repainting a pool group's surface and giving each member its own back.
#include "buildmode/live/actions/ActionRepaintPools.h"

#include "house/live/House.h"
#include "house/live/Pool.h"
#include "worldgrid/ZebWorld.h"

namespace qf::app {
namespace {

const std::wstring s_RepaintPoolsTelemetry = L"BM Repaint Pools";

Tile FirstTile(const Pool& pool)
{
    const Footprint& footprint = pool.GetFootprint();
    return Tile(footprint.m_X, footprint.m_Z, footprint.m_Floor);
}

// The pool's surface of the kind; none for an unknown kind.
Symbol SurfaceOf(const Pool& pool, int surfaceType)
{
    switch (surfaceType) {
    case ActionRepaintPools::kSurfacePaving:
        return pool.GetPaverType();
    case ActionRepaintPools::kSurfaceInterior:
        return pool.GetPoolType();
    case ActionRepaintPools::kSurfacePaverWidth:
        return pool.GetPaverWidthType();
    default:
        return Symbol();
    }
}

} // namespace

ActionRepaintPools::ActionRepaintPools(BuildMode* buildMode, const std::shared_ptr<Pool>& pool,
                                       const Symbol& surface, int surfaceType)
    : Action(buildMode), m_SurfaceType(surfaceType), m_Surface(surface)
{
    m_Effective = false;
    if (!pool)
        return;
    m_PoolTile = FirstTile(*pool);
    if (surfaceType != kSurfacePaving && surfaceType != kSurfaceInterior && surfaceType != kSurfacePaverWidth)
        return;
    for (const Pool* member : pool->GetPoolGroup()) {
        const Symbol previous = SurfaceOf(*member, surfaceType);
        m_PreviousSurfaces.push_back({FirstTile(*member), previous});
        if (previous != surface)
            m_Effective = true;
    }
}

ActionRepaintPools::~ActionRepaintPools() = default;

void ActionRepaintPools::Perform()
{
    if (!m_House || !m_World)
        return;
    const std::shared_ptr<Pool> pool = m_World->GetPoolAt(m_PoolTile);
    switch (m_SurfaceType) {
    case kSurfaceInterior:
        m_Cost = m_House->RepaintPoolInterior(pool, m_Surface);
        break;
    case kSurfacePaving:
        m_Cost = m_House->RepaintPoolPaving(pool, m_Surface);
        break;
    case kSurfacePaverWidth:
        m_Cost = m_House->RepaintPaverWidth(pool, m_Surface);
        break;
    default:
        break;
    }
}

void ActionRepaintPools::Rollback()
{
    if (!m_World)
        return;
    for (const PoolSurface& previous : m_PreviousSurfaces) {
        const std::shared_ptr<Pool> pool = m_World->GetPoolAt(previous.m_Tile);
        if (!pool)
            continue;
        // The last member's result stays: an undone step is not summed.
        switch (m_SurfaceType) {
        case kSurfacePaving:
            m_Cost = pool->SetPaverType(previous.m_Surface);
            break;
        case kSurfaceInterior:
            m_Cost = pool->SetPoolType(previous.m_Surface);
            break;
        case kSurfacePaverWidth:
            m_Cost = pool->SetPaverWidthType(previous.m_Surface);
            break;
        default:
            break;
        }
    }
    if (m_SurfaceType == kSurfacePaverWidth && m_House)
        m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
}

const std::wstring* ActionRepaintPools::GetTelemetryID() const
{
    return &s_RepaintPoolsTelemetry;
}

} // namespace qf::app
