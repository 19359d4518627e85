// Printing and cloning of the pointer events.
#include "qf/PointerEvent.h"

#include "qf/Format.h"

#include <cmath>
#include <limits>

namespace qf {

namespace {

// Nearest integer, kept inside the int range so that a position that is not
// a number or far off the screen still prints.
int RoundCoordinate(float value)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::round(static_cast<double>(value));
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

} // namespace

CString PointerEvent::ToCString() const
{
    return Format(CString("PointerEvent(type={0}, x={1}, y={2}, pointer={3})"), static_cast<int>(m_Type),
                  RoundCoordinate(m_X), RoundCoordinate(m_Y), static_cast<int>(m_Pointer));
}

std::shared_ptr<Event> PointerPressEvent::Clone() const
{
    return std::make_shared<PointerPressEvent>(*this);
}

std::shared_ptr<Event> PointerMoveEvent::Clone() const
{
    return std::make_shared<PointerMoveEvent>(*this);
}

std::shared_ptr<Event> PointerReleaseEvent::Clone() const
{
    return std::make_shared<PointerReleaseEvent>(*this);
}

std::shared_ptr<Event> PointerCancelEvent::Clone() const
{
    return std::make_shared<PointerCancelEvent>(*this);
}

} // namespace qf
