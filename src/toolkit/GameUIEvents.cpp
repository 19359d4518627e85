// Names and copies of the game interface's own events.
#include "toolkit/GameUIEvents.h"

namespace qf::app {

// Holds the names of the interface's events and the Clone methods that copy an event known only by
// its base type. Each Clone returns a new object of the event's own class under shared ownership,
// so the copy can outlive the original.
const wchar_t _RefreshEventName[] = L"RefreshEventName";
const wchar_t _SafeRemoveEventName[] = L"SafeRemoveEvent";
const wchar_t _ZebChangedEventName[] = L"ZebChangedEvent";
const wchar_t _SceneChangedEventName[] = L"SceneChangedEvent";
const wchar_t _ScrollDraggingEventName[] = L"ScrollDraggingEvent";
const wchar_t _PortraitRefreshEventName[] = L"PortraitRefreshEvent";

std::shared_ptr<Event> RefreshEvent::Clone() const
{
    return std::make_shared<RefreshEvent>(*this);
}

std::shared_ptr<Event> ScrollDraggingEvent::Clone() const
{
    return std::make_shared<ScrollDraggingEvent>(*this);
}

std::shared_ptr<Event> SceneChangedEvent::Clone() const
{
    return std::make_shared<SceneChangedEvent>(*this);
}

std::shared_ptr<Event> ZebChangedEvent::Clone() const
{
    return std::make_shared<ZebChangedEvent>(*this);
}

std::shared_ptr<Event> PortraitRefreshEvent::Clone() const
{
    return std::make_shared<PortraitRefreshEvent>(*this);
}

std::shared_ptr<Event> PointerBlockEvent::Clone() const
{
    // Built anew from position and pointer, not copy-constructed like the others, so any other
    // state of the original is not carried over.
    return std::make_shared<PointerBlockEvent>(m_X, m_Y, m_Pointer);
}

} // namespace qf::app
