// The live events' data: it processes the event triggers (again when its
// reprocess flag is set) and shows the notifications of triggered events.
// It records its calls.
#pragma once

namespace qf::app {

class TimedEventData {
public:
    static TimedEventData* Get();

    // Clears the reprocess flag.
    void ProcessEventTriggers()
    {
        ++m_ProcessCount;
        m_ReprocessTriggers = false;
    }
    void ShowTriggeredNotifications() { ++m_ShowCount; }

    // Set when the triggers must be processed again.
    bool m_ReprocessTriggers = false;

    int GetProcessCount() const { return m_ProcessCount; }
    int GetShowCount() const { return m_ShowCount; }
    void Reset() { *this = TimedEventData(); }

private:
    int m_ProcessCount = 0;
    int m_ShowCount = 0;
};

} // namespace qf::app
