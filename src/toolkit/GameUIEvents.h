// The game interface's own events: a refresh request that reaches hidden
// widgets too, a request to take a node out of its tree at a safe moment, and
// the pointer-block probe that only blocking widgets answer.
#pragma once

#include "qf/Event.h"
#include "qf/PointerEvent.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

enum GameUIEventIdentifier : int32_t {
    EventScrollDragging = 1002,
    EventRefresh = 1003,
    EventSafeRemove = 1004,
    EventSceneChanged = 1005,
    EventGoalChanged = 1006,
    EventZebChanged = 1007,
    EventPointerBlock = 1010,
    EventForceHideNativeViews = 1011,
    EventAllowUnhideNativeViews = 1012,
    EventPortraitRefresh = 1013,
};

extern const wchar_t _RefreshEventName[];
extern const wchar_t _SafeRemoveEventName[];
extern const wchar_t _ZebChangedEventName[];
extern const wchar_t _SceneChangedEventName[];
extern const wchar_t _ScrollDraggingEventName[];
extern const wchar_t _PortraitRefreshEventName[];

// Asks widgets to show their data again; bits 1 and 2 of the flags ask
// receivers to rebuild their lists, 0 is a plain refresh.
class RefreshEvent : public BaseEvent<EventRefresh, _RefreshEventName> {
public:
    explicit RefreshEvent(uint8_t flags) : m_Flags(flags) {}
    RefreshEvent(const RefreshEvent& other) = default;
    std::shared_ptr<Event> Clone() const override;

    uint8_t m_Flags;
};

// A scrolling area started dragging: posted up to its ancestors, then sent
// to its descendants, so that areas still deciding give the gesture up; no
// data.
class ScrollDraggingEvent : public BaseEvent<EventScrollDragging, _ScrollDraggingEventName> {
public:
    std::shared_ptr<Event> Clone() const override;
};

// Tells the game's interface layers that the screen was uncovered after a
// scene change; no data.
class SceneChangedEvent : public BaseEvent<EventSceneChanged, _SceneChangedEventName> {
public:
    std::shared_ptr<Event> Clone() const override;
};

// Tells the game layers that the scene's people changed; no data.
class ZebChangedEvent : public BaseEvent<EventZebChanged, _ZebChangedEventName> {
public:
    std::shared_ptr<Event> Clone() const override;
};

// A person's portraits were rendered again: the widgets that show them
// redraw; no data.
class PortraitRefreshEvent : public BaseEvent<EventPortraitRefresh, _PortraitRefreshEventName> {
public:
    std::shared_ptr<Event> Clone() const override;
};

// Carries the node to take out of its tree; the event holds a reference, so
// the node lives at least as long as the request.
class SafeRemoveEvent : public BaseEvent<EventSafeRemove, _SafeRemoveEventName> {
public:
    explicit SafeRemoveEvent(std::shared_ptr<scene2d_new::Node> node) : m_Node(std::move(node)) {}

    std::shared_ptr<scene2d_new::Node> m_Node;
};

// A press of a pointer that the layer does not let press anything: offered
// through the tree so that a blocking widget under it can swallow it.
class PointerBlockEvent : public PointerEvent {
public:
    PointerBlockEvent(float x, float y, int32_t pointer) : PointerEvent(EventPointerBlock, x, y, pointer) {}
    std::shared_ptr<Event> Clone() const override;
};

} // namespace qf::app
