// The base of everything that travels through event listeners and down the
// layer stack. An event is known by its integer identifier: receivers test
// m_Type first and only then cast to the concrete class.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <memory>

namespace qf {

// The engine's event identifiers. The numbers are part of the engine's
// interface: 5, 6, 12 to 14, 16 and 27 are unused, and the game's own events
// begin at EventGameFirst. The desktop host's own input (the mouse wheel, the
// back key) follows the engine's events.
enum EventIdentifier : int32_t {
    EventPointerPress = 1,
    EventPointerMove = 2,
    EventPointerRelease = 3,
    EventPointerCancel = 4,
    EventLayerExpose = 7,
    EventLayerUnexpose = 8,
    EventLayerInsert = 9,
    EventLayerRemove = 10,
    EventLayerResize = 11,
    EventClick = 15,
    EventTextInput = 17,
    EventTextDismiss = 18,
    EventNodeAdd = 19,
    EventNodeRemove = 20,
    EventNodeDispose = 21,
    EventDebugMenuItemClick = 22,
    EventAppActivate = 23,
    EventAppDeactivate = 24,
    EventAppSuspend = 25,
    EventAppResume = 26,
    EventTexturePackChangedLayout = 28,
    EventLocalizeLayout = 29,
    EventActivateClipLayout = 30,
    EventClipSignalLayout = 31,
    EventSetAnimationTimeLayout = 32,
    EventStopClipLayout = 33,
    EventClipEventLayout = 34,
    EventWheel = 35,
    EventBack = 36,
    EventTextBegin = 37,
    EventGameFirst = 1002,
};

class Event {
public:
    explicit Event(int32_t type) : m_Type(type) {}
    Event(const Event& other) = default;
    Event& operator=(const Event& other) = default;
    virtual ~Event();

    // A printable name: by default the name of the event's run-time class.
    virtual CString ToCString() const;
    // A heap copy for receivers that keep or forward the event after the
    // call; empty when the event cannot be kept.
    virtual std::shared_ptr<Event> Clone() const;

    int32_t m_Type;
};

// The display names of the engine's events, bound to identifiers by
// BaseEvent. Events without a display name use _BaseEventName (empty).
extern const wchar_t _BaseEventName[];
extern const wchar_t _LayerExposeEventName[];
extern const wchar_t _LayerUnexposeEventName[];
extern const wchar_t _LayerInsertEventName[];
extern const wchar_t _LayerRemoveEventName[];
extern const wchar_t _LayerResizeEventName[];
extern const wchar_t _ClickEventName[];
extern const wchar_t _NodeAddEventName[];
extern const wchar_t _NodeRemoveEventName[];
extern const wchar_t _NodeDisposeEventName[];
extern const wchar_t _DebugMenuItemClickEventName[];
extern const wchar_t _AppActivateEventName[];
extern const wchar_t _AppDeactivateEventName[];
extern const wchar_t _AppSuspendEventName[];
extern const wchar_t _AppResumeEventName[];
extern const wchar_t _TexturePackChangedLayoutEventName[];
extern const wchar_t _LocalizeLayoutEventName[];
extern const wchar_t _ActivateClipLayoutEventName[];
extern const wchar_t _ClipSignalLayoutEventName[];
extern const wchar_t _SetAnimationTimeLayoutEventName[];
extern const wchar_t _StopClipLayoutEventName[];
extern const wchar_t _ClipEventLayoutEventName[];

// An event class that binds identifier ID to the display name NAME. Concrete
// events derive from an instance and add their fields; such an event can be
// kept only when its class provides Clone().
template <int32_t ID, const wchar_t* NAME>
class BaseEvent : public Event {
public:
    BaseEvent() : Event(ID) {}
    BaseEvent(const BaseEvent& other) = default;
    BaseEvent& operator=(const BaseEvent& other) = default;

    CString ToCString() const override { return StringToCString(String(NAME)); }
};

} // namespace qf
