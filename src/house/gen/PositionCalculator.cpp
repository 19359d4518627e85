// One world axis of a pool panel vertex.
#include "house/gen/PositionCalculator.h"

#include "worldgrid/Tile.h"

namespace qf::app {

float PositionCalculator::Calculate(float panelX, float panelY) const
{
    const float along = m_UsesPanel ? (m_Component == 0 ? panelX : panelY) * m_Scale : 0.0f;
    return (m_Offset + along) * kTileSize;
}

} // namespace qf::app
