// The process's TimedEventData.
#include "goals/live/TimedEventData.h"

namespace qf::app {

namespace {
TimedEventData* s_InstalledTimedEvents = nullptr;
}

TimedEventData::~TimedEventData()
{
    if (ITimedEventData::GetCurrent() == this)
        ITimedEventData::SetCurrent(nullptr);
}

TimedEventData* TimedEventData::Get()
{
    struct GameTimedEventData final : TimedEventData {};
    static GameTimedEventData s_GameTimedEvents;
    TimedEventData* data = s_InstalledTimedEvents ? s_InstalledTimedEvents : &s_GameTimedEvents;
    ITimedEventData::SetCurrent(data);
    return data;
}

void TimedEventData::Install(TimedEventData* data)
{
    s_InstalledTimedEvents = data;
    Get();
}

void TimedEventData::ShowEventNodeWithCondition(const Symbol& event, const Symbol& node, LayoutWidget* widget,
                                                int condition)
{
    m_NodeRequests.push_back(NodeRequest {event, node, widget, condition});
}

} // namespace qf::app
