// The live events' pieces for tests. The timed-event data keeps the game's
// own behaviour, counts the scene's notification checks and is installed
// while it lives; the "What's new" notice registers itself when made and
// here only records whether the scene showed or skipped it.
#pragma once

#include "goals/live/TimedEventData.h"
#include "goals/live/WhatsNew.h"

namespace qf::app {

class RecordingTimedEventData final : public TimedEventData {
public:
    RecordingTimedEventData() { Install(this); }
    ~RecordingTimedEventData() override
    {
        if (Get() == this)
            Install(nullptr);
    }

    void ShowTriggeredNotifications() override { ++m_ShowCount; }

    int m_ShowCount = 0;
};

class RecordingWhatsNew final : public WhatsNew {
public:
    using WhatsNew::WhatsNew;

    // Whether the scene finds the notice due; showing or skipping it ends that.
    void SetShouldShow(bool shouldShow) { m_ShouldShow = shouldShow; }
    bool ShouldShow() const override { return m_ShouldShow; }
    void ShowNotification() override
    {
        m_ShouldShow = false;
        ++m_ShowCount;
    }
    void SkipCurrent() override
    {
        m_ShouldShow = false;
        ++m_SkipCount;
    }

    bool m_ShouldShow = false;
    int m_ShowCount = 0;
    int m_SkipCount = 0;
};

} // namespace qf::app
