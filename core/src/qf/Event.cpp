// The event base's defaults and the display names of the engine's events.
#include "qf/Event.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace qf {

// The display names are separate arrays because BaseEvent takes their address as a template
// argument, which ties each name to an event class at compile time. Event supplies the fallbacks
// for classes that override nothing: a name taken from the run-time type, and a Clone that yields
// no copy.
const wchar_t _BaseEventName[] = L"";
const wchar_t _LayerExposeEventName[] = L"LayerExposeEvent";
const wchar_t _LayerUnexposeEventName[] = L"LayerUnexposeEvent";
const wchar_t _LayerInsertEventName[] = L"LayerInsertEvent";
const wchar_t _LayerRemoveEventName[] = L"LayerRemoveEvent";
const wchar_t _LayerResizeEventName[] = L"LayerResizeEvent";
const wchar_t _ClickEventName[] = L"ClickEvent";
const wchar_t _NodeAddEventName[] = L"NodeAddEvent";
const wchar_t _NodeRemoveEventName[] = L"NodeRemoveEvent";
const wchar_t _NodeDisposeEventName[] = L"NodeDisposeEvent";
// This text, like the one for SetAnimationTimeLayout below, differs from its variable's name, and
// the event tests expect exactly these spellings.
const wchar_t _DebugMenuItemClickEventName[] = L"DebugMenuItemClick";
const wchar_t _AppActivateEventName[] = L"AppActivateEvent";
const wchar_t _AppDeactivateEventName[] = L"AppDeactivateEvent";
const wchar_t _AppSuspendEventName[] = L"AppSuspendEvent";
const wchar_t _AppResumeEventName[] = L"AppResumeEvent";
const wchar_t _TexturePackChangedLayoutEventName[] = L"TexturePackChangedLayoutEvent";
const wchar_t _LocalizeLayoutEventName[] = L"LocalizeLayoutEvent";
const wchar_t _ActivateClipLayoutEventName[] = L"ActivateClipLayoutEvent";
const wchar_t _ClipSignalLayoutEventName[] = L"ClipSignalLayoutEvent";
const wchar_t _SetAnimationTimeLayoutEventName[] = L"SetAnimationTimeEvent";
const wchar_t _StopClipLayoutEventName[] = L"StopClipLayoutEvent";
const wchar_t _ClipEventLayoutEventName[] = L"ClipEventLayoutEvent";

Event::~Event() = default;

CString Event::ToCString() const
{
    // The compiler's class name is mangled; readable text serves logs better.
    const char* mangled = typeid(*this).name();
    int status = -1;
    // The result is a malloc'd buffer, or null on failure. The name is therefore built first,
    // falling back to the mangled text, and free, which accepts null, comes after.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    CString name(status == 0 && readable ? readable : mangled);
    std::free(readable);
    return name;
}

std::shared_ptr<Event> Event::Clone() const
{
    // The base cannot know a derived class's fields, so copying here would slice them off; an
    // empty pointer tells the receiver that the event cannot be kept.
    return nullptr;
}

} // namespace qf
