// A point eased towards its target with one Hermite filter per axis, as the
// scene camera moves its look-at point.
#pragma once

#include "app/HermiteFilter.h"

#include <array>

namespace qf {

class HermiteVectorFilter {
public:
    // Advances the three filters' clocks by `dt` seconds.
    void Update(float dt)
    {
        m_Axes[0].Update(dt);
        m_Axes[1].Update(dt);
        m_Axes[2].Update(dt);
    }

    HermiteFilter& GetAxis(int axis) { return m_Axes[axis]; }
    const HermiteFilter& GetAxis(int axis) const { return m_Axes[axis]; }

private:
    std::array<HermiteFilter, 3> m_Axes {};
};

} // namespace qf
