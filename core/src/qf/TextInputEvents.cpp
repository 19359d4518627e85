// Copies of the text field's events for receivers that keep them.
#include "qf/TextInputEvents.h"

namespace qf {

std::shared_ptr<Event> TextInputEvent::Clone() const
{
    return std::make_shared<TextInputEvent>(*this);
}

std::shared_ptr<Event> TextBeginEvent::Clone() const
{
    return std::make_shared<TextBeginEvent>(*this);
}

std::shared_ptr<Event> TextDismissEvent::Clone() const
{
    return std::make_shared<TextDismissEvent>(*this);
}

} // namespace qf
