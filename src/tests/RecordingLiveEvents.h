// The live events' pieces for tests: each keeps the game's own behaviour and
// counts what the scene asks of it. The timed-event data is installed while
// it lives; the "What's new" items register themselves when made.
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

    void ShowNotification() override
    {
        WhatsNew::ShowNotification();
        ++m_ShowCount;
    }
    void SkipCurrent() override
    {
        WhatsNew::SkipCurrent();
        ++m_SkipCount;
    }

    int m_ShowCount = 0;
    int m_SkipCount = 0;
};

} // namespace qf::app
