// The scalar Hermite filter: the curve, its rate at a retarget, and the
// clock that its updates advance.
#include "game/HermiteFilter.h"

namespace qf {

float HermiteFilter::GetProgress() const
{
    return m_Clock > m_T1 ? 1.0f : (m_Clock - m_T0) * m_InverseDuration;
}

void HermiteFilter::SetTargetValue(float target, float duration)
{
    float rate = 0.0f;
    if (m_Clock < m_T1) {
        const float f = GetProgress();
        rate = (m_P0 * 6.0f * f * (f - 1.0f) + m_M0 * (3.0f * f * f - 4.0f * f + 1.0f) +
                m_P1 * 6.0f * f * (1.0f - f) + m_M1 * (3.0f * f * f - 2.0f * f)) *
               m_InverseDuration;
    }
    m_T0 = m_Clock;
    m_T1 = m_Clock + duration;
    m_Duration = m_T1 - m_T0;
    m_InverseDuration = m_Duration != 0.0f ? 1.0f / m_Duration : 0.0f;
    m_P0 = m_Value;
    m_P1 = target;
    // The new curve leaves with the old one's speed and arrives at rest.
    m_M0 = rate * m_Duration;
    m_M1 = 0.0f;
}

void HermiteFilter::Reset(float value)
{
    m_Value = value;
    m_P0 = value;
    m_P1 = value;
    m_M0 = 0.0f;
    m_M1 = 0.0f;
    m_T0 = m_Clock;
    m_T1 = m_Clock;
    m_Duration = 0.0f;
    m_InverseDuration = 0.0f;
}

void HermiteFilter::UpdateCurve()
{
    const float f = GetProgress();
    const float f2 = f * f;
    const float f3 = f2 * f;
    m_Value = m_P0 * (2.0f * f3 - 3.0f * f2 + 1.0f) + m_M0 * (f3 - 2.0f * f2 + f) + m_P1 * (-2.0f * f3 + 3.0f * f2) +
              m_M1 * (f3 - f2);
}

} // namespace qf
