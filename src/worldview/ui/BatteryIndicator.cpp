// The battery indicator's readings.
#include "worldview/ui/BatteryIndicator.h"

#include "symbols/SymbolConstant.h"

#include "qf/Timestep.h"

namespace qf::app {

// Turns the device's charge into a frozen animation frame: OnUpdate counts down in seconds and, on
// expiry, seeks the clip to the charge's share of its length.
BatteryIndicator::BatteryIndicator(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

BatteryIndicator::~BatteryIndicator() = default;

void BatteryIndicator::OnUpdate(const Timestep& timestep)
{
    m_Countdown -= float(timestep.GetMilliseconds()) * 0.001f;
    if (m_Countdown <= 0.0f) {
        const float level = m_Monitor.GetBatteryLevel();
        const qf::Symbol active = Symbol(ACTIVE).GetSymbol();
        // The negative start value limits the lookup to one try; a missing or empty clip stores 0,
        // and later readings just hide the widget.
        if (m_AnimationLength < 0.0f) {
            float length = 0.0f;
            m_AnimationLength = GetAnimationTime(active, length) && length > 0.0f ? length : 0.0f;
        }
        if (m_AnimationLength > 0.0f) {
            // Held at the charge's frame: speed 0, then stopped there.
            SetAnimation(active, level * m_AnimationLength, false, 0.0f);
            StopAnimation(active);
            SetVisible(true);
        } else {
            SetVisible(false);
        }
        // Adding instead of assigning keeps the overshoot: from -0.02 the next wait is 4.98 s.
        m_Countdown += kReadingIntervalSeconds;
    }
    LayoutWidget::OnUpdate(timestep);
}

} // namespace qf::app
