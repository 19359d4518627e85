// The HUD's battery indicator: the device's charge shown as the held frame
// of its "ACTIVE" clip, read 0.75 s after it is made and then every 5 s. A
// layout without that clip hides it for good.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "qf/BatteryMonitor.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BatteryIndicator : public LayoutWidget {
public:
    static constexpr float kFirstReadingSeconds = 0.75f;
    static constexpr float kReadingIntervalSeconds = 5.0f;

    explicit BatteryIndicator(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BatteryIndicator() override;

    void OnUpdate(const Timestep& timestep) override;

    // The length of "ACTIVE"; negative until the first reading.
    float GetAnimationLength() const { return m_AnimationLength; }
    float GetCountdown() const { return m_Countdown; }

private:
    BatteryMonitor m_Monitor;
    float m_AnimationLength = -1.0f;
    float m_Countdown = kFirstReadingSeconds;
};

} // namespace qf::app
