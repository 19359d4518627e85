// One world axis of a pool panel: where a panel vertex lands on that axis,
// from a fixed offset and, when it uses the panel, one panel coordinate
// scaled (all in tiles; the result in world units).
#pragma once

#include <cstdint>

namespace qf::app {

struct PositionCalculator {
    float m_Offset = 0.0f;
    bool m_UsesPanel = false;
    // 0 takes the panel x, 1 the panel y.
    int32_t m_Component = 0;
    float m_Scale = 1.0f;

    // The world coordinate of the panel point (x, y).
    float Calculate(float panelX, float panelY) const;
};

} // namespace qf::app
