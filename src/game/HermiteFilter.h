// One real value eased towards its target along a cubic Hermite curve; a new
// target set while a move is under way starts from the present value and
// rate, so the motion bends instead of jerking.
#pragma once

namespace qf {

class HermiteFilter {
public:
    // Starts a new curve from now that reaches `target` after `duration`
    // seconds of updates and arrives at rest.
    void SetTargetValue(float target, float duration);
    // Holds `value` at rest: the running curve ends there at once.
    void Reset(float value);
    // Advances the filter's clock by `dt` seconds and recomputes the value.
    // A filter at rest, as the camera's are on most frames, only holds its
    // end.
    void Update(float dt)
    {
        m_Clock += dt;
        if (m_Clock >= m_T1) {
            m_Value = m_P1;
            return;
        }
        UpdateCurve();
    }

    // Whether the running curve has ended, its value held at its end.
    bool IsResting() const { return m_Clock >= m_T1; }
    // What Update does to a resting filter for a step of `dt` >= 0: the
    // clock moves on, and the value stays at its end.
    void AdvanceResting(float dt) { m_Clock += dt; }

    float GetValue() const { return m_Value; }
    float GetTargetValue() const { return m_P1; }

private:
    // Progress along the running curve: 0 at its start, 1 from its end on.
    float GetProgress() const;
    // The value on the running curve at the clock, before its end.
    void UpdateCurve();

    // Tangents: the value change over the whole curve.
    float m_M0 = 0.0f;
    float m_M1 = 0.0f;
    // Start and end, on the filter's own clock.
    float m_T0 = 0.0f;
    float m_T1 = 0.0f;
    float m_P0 = 0.0f;
    float m_P1 = 0.0f;
    float m_Duration = 0.0f;
    // 0 for a curve of no duration.
    float m_InverseDuration = 0.0f;
    float m_Value = 0.0f;
    float m_Clock = 0.0f;
};

} // namespace qf
