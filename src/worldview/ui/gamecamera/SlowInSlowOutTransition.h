// The camera's blend between profiles, easing in and out along a half
// cosine. Its owner writes the duration (and may write the elapsed time)
// before a switch; the blend runs while the two differ.
#pragma once

#include "worldview/ui/gamecamera/CameraTransition.h"

namespace qf::app::gamecamera {

class SlowInSlowOutTransition : public CameraTransition {
public:
    void Reset() override { m_Elapsed = 0.0f; }
    int Update(const CameraData& from, const CameraData& to, CameraData& out, float dt) override;
    void SetOnTransitionEnd(std::function<void()> callback) override { m_OnEnd = std::move(callback); }

    bool IsRunning() const { return m_Elapsed != m_Duration; }
    // The eased fraction for a linear one in [0, 1].
    static float Ease(float t);

    // Seconds.
    float m_Elapsed = 0.0f;
    float m_Duration = 0.0f;

private:
    std::function<void()> m_OnEnd;
};

} // namespace qf::app::gamecamera
