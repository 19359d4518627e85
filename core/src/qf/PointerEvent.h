// The pointer events that the views raise for touches and mouse input: a
// position in view points and the number of the pointer. They can be cloned,
// so input can be buffered across threads.
#pragma once

#include "qf/Event.h"

namespace qf {

class PointerEvent : public Event {
public:
    PointerEvent(int32_t type, float x, float y, int32_t pointer) : Event(type), m_X(x), m_Y(y), m_Pointer(pointer) {}

    // "PointerEvent(type=T, x=X, y=Y, pointer=P)", the coordinates rounded to
    // the nearest integer.
    CString ToCString() const override;

    float m_X;
    float m_Y;
    int32_t m_Pointer;
};

// A touch begins.
class PointerPressEvent : public PointerEvent {
public:
    PointerPressEvent(float x, float y, int32_t pointer) : PointerEvent(EventPointerPress, x, y, pointer) {}
    std::shared_ptr<Event> Clone() const override;
};

// A touch in progress moves.
class PointerMoveEvent : public PointerEvent {
public:
    PointerMoveEvent(float x, float y, int32_t pointer) : PointerEvent(EventPointerMove, x, y, pointer) {}
    std::shared_ptr<Event> Clone() const override;
};

// A touch ends.
class PointerReleaseEvent : public PointerEvent {
public:
    PointerReleaseEvent(float x, float y, int32_t pointer) : PointerEvent(EventPointerRelease, x, y, pointer) {}
    std::shared_ptr<Event> Clone() const override;
};

// The system took a touch away, or the view's input was cleared.
class PointerCancelEvent : public PointerEvent {
public:
    PointerCancelEvent(float x, float y, int32_t pointer) : PointerEvent(EventPointerCancel, x, y, pointer) {}
    std::shared_ptr<Event> Clone() const override;
};

} // namespace qf
