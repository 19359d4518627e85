// The live events' data: it processes the event triggers (again when its
// reprocess flag is set) and shows the notifications of triggered events,
// which the live-events work builds (until then showing does nothing).
#pragma once

namespace qf::app {

class TimedEventData {
public:
    virtual ~TimedEventData() = default;
    TimedEventData(const TimedEventData&) = delete;
    TimedEventData& operator=(const TimedEventData&) = delete;

    // The installed data, else the game's own.
    static TimedEventData* Get();
    // Puts `data` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(TimedEventData* data);

    // Clears the reprocess flag.
    void ProcessEventTriggers() { m_ReprocessTriggers = false; }
    virtual void ShowTriggeredNotifications() {}

    // Set when the triggers must be processed again.
    bool m_ReprocessTriggers = false;

protected:
    TimedEventData() = default;
};

} // namespace qf::app
