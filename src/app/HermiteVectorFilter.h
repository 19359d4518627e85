// A point eased towards its target with one Hermite filter per axis, as the
// scene camera moves its look-at point.
#pragma once

#include "game/HermiteFilter.h"

#include <array>

namespace qf {

class HermiteVectorFilter {
public:
    // Advances the three filters' clocks by `dt` seconds.
    void Update(float dt)
    {
        // Resting axes, as the camera's are on most frames, only count the
        // time on; a step back in time may start a curve's end again.
        if (m_Resting && dt >= 0.0f) {
            m_Axes[0].AdvanceResting(dt);
            m_Axes[1].AdvanceResting(dt);
            m_Axes[2].AdvanceResting(dt);
            return;
        }
        m_Axes[0].Update(dt);
        m_Axes[1].Update(dt);
        m_Axes[2].Update(dt);
        m_Resting = m_Axes[0].IsResting() && m_Axes[1].IsResting() && m_Axes[2].IsResting();
    }

    // Every retarget goes through here, so the axes count as moving until
    // the next update finds them resting.
    HermiteFilter& GetAxis(int axis)
    {
        m_Resting = false;
        return m_Axes[axis];
    }
    const HermiteFilter& GetAxis(int axis) const { return m_Axes[axis]; }

private:
    std::array<HermiteFilter, 3> m_Axes {};
    // Whether the last update left every axis resting, with nothing
    // retargeted since.
    bool m_Resting = false;
};

} // namespace qf
