// The footprint's derived rectangles, its centre, and the walk over its tiles.
#include "buildmode/Footprint.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <optional>

namespace qf::app {

namespace {

// The storey the game scene's world shows; none without a scene or world.
std::optional<int32_t> ViewedFloor()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    return scene ? scene->GetViewedFloor() : std::nullopt;
}

} // namespace

Footprint Footprint::GetLevelFootprint(int32_t deltaLevel) const
{
    Footprint level = *this;
    level.m_Floor = int32_t(int64_t(m_Floor) + deltaLevel);
    level.m_FloorCount = 1;
    return level;
}

Footprint Footprint::GetInset(int32_t margin) const
{
    return GetExpanded(int32_t(-int64_t(margin)));
}

Footprint Footprint::GetExpanded(int32_t n) const
{
    Footprint grown = *this;
    grown.m_X = int32_t(int64_t(m_X) - n);
    grown.m_Z = int32_t(int64_t(m_Z) - n);
    grown.m_Width = int32_t(int64_t(m_Width) + 2 * int64_t(n));
    grown.m_Depth = int32_t(int64_t(m_Depth) + 2 * int64_t(n));
    grown.m_FloorCount = 1;
    return grown;
}

Vectormath::Aos::Point3 Footprint::GetCenterInWorldSpace() const
{
    int64_t storey = m_Floor;
    // A footprint without storeys keeps its first one.
    if (const std::optional<int32_t> viewed = ViewedFloor(); viewed && *viewed >= m_Floor && m_FloorCount >= 1)
        storey = std::min<int64_t>(*viewed, int64_t(m_Floor) + m_FloorCount - 1);
    // Computed in double: the far tiles of the 32-bit range stay finite.
    const double x = (double(m_X) + double(m_Width) * 0.5) * kTileSize;
    const double z = (double(m_Z) + double(m_Depth) * 0.5) * kTileSize;
    return Vectormath::Aos::Point3(float(x), float(double(storey) * kStoreyHeight), float(z));
}

Footprint::TileIterator Footprint::GetRandomStart() const
{
    if (IsEmpty())
        return TileIterator(*this, Tile::Zero);
    const int32_t column = Random::GetInt(0, m_Width);
    const int32_t row = Random::GetInt(0, m_Depth);
    return TileIterator(*this, Tile(column, row, 0));
}

Footprint::TileIterator::TileIterator(const Footprint& footprint, const Tile& start)
    : m_Footprint(footprint), m_Levels(footprint.m_FloorCount), m_IX(start.m_X), m_IZ(start.m_Z),
      m_ILevel(start.m_Floor)
{
    // Without tiles, or from outside them, there is nothing to walk: the walk
    // ends at once rather than visiting tiles the footprint does not cover.
    const bool inside = m_IX >= 0 && m_IX < footprint.m_Width && m_IZ >= 0 && m_IZ < footprint.m_Depth &&
                        m_ILevel >= 0 && m_ILevel < m_Levels;
    if (footprint.IsEmpty() || !inside) {
        m_IX = 0;
        m_IZ = 0;
        m_ILevel = std::max(m_Levels, 0);
    }
    UpdateTile();
}

Footprint::TileIterator& Footprint::TileIterator::operator++()
{
    if (IsDone())
        return *this;
    if (++m_IZ >= m_Footprint.m_Depth) {
        m_IZ = 0;
        if (++m_IX >= m_Footprint.m_Width) {
            m_IX = 0;
            ++m_ILevel;
        }
    }
    UpdateTile();
    return *this;
}

void Footprint::TileIterator::UpdateTile()
{
    m_Tile = Tile(int32_t(int64_t(m_Footprint.m_X) + m_IX), int32_t(int64_t(m_Footprint.m_Z) + m_IZ),
                  int32_t(int64_t(m_Footprint.m_Floor) + m_ILevel));
}

} // namespace qf::app
