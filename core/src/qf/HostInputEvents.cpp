// Printing and copies of the desktop host's input events.
#include "qf/HostInputEvents.h"

#include <cstdio>

namespace qf {

CString WheelEvent::ToCString() const
{
    char text[96];
    std::snprintf(text, sizeof text, "WheelEvent(x=%.0f, y=%.0f, steps=%g)", double(m_X), double(m_Y), double(m_Steps));
    return text;
}

std::shared_ptr<Event> WheelEvent::Clone() const
{
    return std::make_shared<WheelEvent>(*this);
}

std::shared_ptr<Event> BackEvent::Clone() const
{
    return std::make_shared<BackEvent>(*this);
}

} // namespace qf
