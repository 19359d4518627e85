// The receiver of events: input from the views, notices of the application
// and of the layer stack.
#pragma once

namespace qf {

class Event;

class IEventListener {
public:
    virtual ~IEventListener() = default;
    // True when the receiver consumed the event, so that nobody after it
    // needs to see it.
    virtual bool OnEvent(const Event& event) = 0;
};

} // namespace qf
