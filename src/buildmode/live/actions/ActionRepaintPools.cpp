// Repainting a pool group's surface and giving each member its own back.
#include "buildmode/live/actions/ActionRepaintPools.h"

#include "house/live/House.h"
#include "house/live/Pool.h"
#include "savegame/SurfaceData.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

// Repaints one surface kind of a pool group and undoes it pool by pool. The constructor notes a
// tile and the present surface for each group member; Perform hands one pool and the new surface
// to the house, while Rollback sets the noted surfaces on the pools directly. Pools are looked up
// by tile at each run, so the step keeps no pool pointers between runs.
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
    case Surface::PoolPaving:
        return pool.GetPaverType();
    case Surface::PoolInterior:
        return pool.GetPoolType();
    case Surface::PaverWidth:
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
    // Stays false for a null pool, an unknown surface kind, or a group that already has the
    // surface throughout.
    m_Effective = false;
    if (!pool)
        return;
    m_PoolTile = FirstTile(*pool);
    if (surfaceType != Surface::PoolPaving && surfaceType != Surface::PoolInterior && surfaceType != Surface::PaverWidth)
        return;
    for (const Pool* member : pool->GetPoolGroup()) {
        const Symbol previous = SurfaceOf(*member, surfaceType);
        // Members that already have the new surface are noted too, so the undo covers the whole
        // group. With members in A, B and A and a repaint to A, the B alone makes the step
        // effective, yet three entries are kept.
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
    case Surface::PoolInterior:
        m_Cost = m_House->RepaintPoolInterior(pool, m_Surface);
        break;
    case Surface::PoolPaving:
        m_Cost = m_House->RepaintPoolPaving(pool, m_Surface);
        break;
    case Surface::PaverWidth:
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
    // A tile where no pool stands now is skipped, and the remaining members still get their
    // surfaces back.
    for (const PoolSurface& previous : m_PreviousSurfaces) {
        const std::shared_ptr<Pool> pool = m_World->GetPoolAt(previous.m_Tile);
        if (!pool)
            continue;
        // The last member's result stays: an undone step is not summed.
        switch (m_SurfaceType) {
        case Surface::PoolPaving:
            m_Cost = pool->SetPaverType(previous.m_Surface);
            break;
        case Surface::PoolInterior:
            m_Cost = pool->SetPoolType(previous.m_Surface);
            break;
        case Surface::PaverWidth:
            m_Cost = pool->SetPaverWidthType(previous.m_Surface);
            break;
        default:
            break;
        }
    }
    // Of the three kinds, the paver width alone ends with a refresh of the pools, done once after
    // the loop rather than per member.
    if (m_SurfaceType == Surface::PaverWidth && m_House)
        m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
}

const std::wstring* ActionRepaintPools::GetTelemetryID() const
{
    return &s_RepaintPoolsTelemetry;
}

} // namespace qf::app
