// The live events' data: it processes the event triggers (again when its
// reprocess flag is set) and shows the notifications of triggered events,
// which the live-events work builds (until then showing does nothing).
#pragma once

#include "goals/ITimedEventData.h"

#include <vector>

namespace qf::app {

class TimedEventData : public ITimedEventData {
public:
    virtual ~TimedEventData();
    TimedEventData(const TimedEventData&) = delete;
    TimedEventData& operator=(const TimedEventData&) = delete;

    // The installed data, else the game's own.
    static TimedEventData* Get();
    // Puts `data` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    // The data in place is the registered one.
    static void Install(TimedEventData* data);

    // Clears the reprocess flag.
    void ProcessEventTriggers() { m_ReprocessTriggers = false; }
    virtual void ShowTriggeredNotifications() {}

    // The live-events work shows and hides the node; until then each request
    // is recorded.
    void ShowEventNodeWithCondition(const Symbol& event, const Symbol& node, LayoutWidget* widget,
                                    int condition) override;
    struct NodeRequest {
        Symbol m_Event;
        Symbol m_Node;
        LayoutWidget* m_Widget = nullptr;
        int m_Condition = 0;
    };
    const std::vector<NodeRequest>& GetNodeRequests() const { return m_NodeRequests; }

    // ---- what the goal keeper calls of the live events' conditions (the
    // live-events work builds them; until then nothing, and no button) ----
    // Shows the completion of the live event whose parallel goals ran out.
    virtual void ShowCompleteEventCondition() {}
    // The condition named by a finished goal set was met.
    virtual void EventConditionMet(const Symbol& condition) { (void)condition; }
    // Whether a live event asks for the parallel-goal button.
    virtual bool IsParallelGoalButtonVisible() const { return false; }

    // Set when the triggers must be processed again.
    bool m_ReprocessTriggers = false;

protected:
    TimedEventData() = default;

private:
    std::vector<NodeRequest> m_NodeRequests;
};

} // namespace qf::app
