// What a desktop host's views raise besides touches: the mouse wheel, which
// the game takes as a pinch, and the back key, which presses the back button
// of the screen on top. Both travel the layer stack like pointer events.
#pragma once

#include "qf/Event.h"

namespace qf {

// The wheel turned over a point of the view (in view points): `m_Steps`
// notches, positive away from the user (to zoom in), fractions allowed.
class WheelEvent : public BaseEvent<EventWheel, _BaseEventName> {
public:
    WheelEvent(float x, float y, float steps) : m_X(x), m_Y(y), m_Steps(steps) {}

    CString ToCString() const override;
    std::shared_ptr<Event> Clone() const override;

    float m_X;
    float m_Y;
    float m_Steps;
};

// The back key was pressed.
class BackEvent : public BaseEvent<EventBack, _BaseEventName> {
public:
    CString ToCString() const override { return "BackEvent"; }
    std::shared_ptr<Event> Clone() const override;
};

} // namespace qf
