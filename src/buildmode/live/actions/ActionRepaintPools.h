// Repaints one surface of a whole pool group: the interior, the paving or
// the paver width. The group's previous surfaces are remembered member by
// member so that the undo gives each pool its own back.
#pragma once

#include "buildmode/live/BuildModeHistory.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <memory>
#include <vector>

namespace qf::app {

class Pool;

class ActionRepaintPools : public BuildModeHistory::Action {
public:
    // One group member, found again by the first tile of its footprint, and
    // its surface of the repainted kind before the repaint.
    struct PoolSurface {
        Tile m_Tile;
        Symbol m_Surface;
    };

    // `surfaceType` is the surface data's type (paving, interior or paver
    // width). Effective when a member of the pool's group has another
    // surface of that type; never for any other type.
    ActionRepaintPools(BuildMode* buildMode, const std::shared_ptr<Pool>& pool, const Symbol& surface, int surfaceType);
    ~ActionRepaintPools() override;

    void Perform() override;
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;

    int GetSurfaceType() const { return m_SurfaceType; }
    const Symbol& GetSurface() const { return m_Surface; }
    const std::vector<PoolSurface>& GetPreviousSurfaces() const { return m_PreviousSurfaces; }

private:
    int m_SurfaceType;
    Symbol m_Surface;
    Tile m_PoolTile;
    std::vector<PoolSurface> m_PreviousSurfaces;
};

} // namespace qf::app
