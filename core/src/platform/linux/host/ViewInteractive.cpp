// Touch bookkeeping of the interactive view: touches are matched by the
// host's own identity for each finger (and one for the mouse), never by
// position, so two touches can never be mistaken for each other.
#include "platform/linux/host/ViewInteractive.h"

#include "platform/linux/host/AppIsActive.h"
#include "qf/Event.h"
#include "qf/HostInputEvents.h"
#include "qf/IEventListener.h"
#include "qf/PointerEvent.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Finger events carry a touch device and a finger number; the finger number
// alone is only unique within its device.
uint64_t FingerKey(SDL_TouchID device, SDL_FingerID finger)
{
    uint64_t key = static_cast<uint64_t>(device) * 0x9E3779B97F4A7C15ull;
    key ^= static_cast<uint64_t>(finger);
    // Keep the mouse's identity for the mouse alone.
    return key == ViewInteractive::kMouseTouchKey ? key - 1 : key;
}

} // namespace

ViewInteractive::ViewInteractive(qf::IEventListener* listener, int32_t screenID)
    : m_Listener(listener), m_ScreenID(screenID), m_SoftwareContentScale(1), m_FrameWidth(0), m_FrameHeight(0)
{
}

ViewInteractive::~ViewInteractive() = default;

void ViewInteractive::SetSoftwareContentScale(int32_t scale)
{
    m_SoftwareContentScale = scale < 1 ? 1 : scale;
}

void ViewInteractive::SetFrameSize(int32_t width, int32_t height)
{
    m_FrameWidth = width < 0 ? 0 : width;
    m_FrameHeight = height < 0 ? 0 : height;
}

bool ViewInteractive::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL repeats finger input as mouse input; the finger events are
        // handled themselves.
        if (event.button.which == SDL_TOUCH_MOUSEID)
            return false;
        if (event.button.button != SDL_BUTTON_LEFT)
            return false;
        Touch touch{kMouseTouchKey, static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        if (event.type == SDL_MOUSEBUTTONDOWN)
            TouchesBegan(&touch, 1);
        else
            TouchesEnded(&touch, 1);
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return false;
        if ((event.motion.state & SDL_BUTTON_LMASK) == 0)
            return false;
        Touch touch{kMouseTouchKey, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        TouchesMoved(&touch, 1);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // With the mouse-to-touch hint on, SDL repeats mouse input as a
        // finger of its own device; the mouse events are handled themselves.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return false;
        Touch touch{FingerKey(event.tfinger.touchId, event.tfinger.fingerId),
                    event.tfinger.x * static_cast<float>(m_FrameWidth),
                    event.tfinger.y * static_cast<float>(m_FrameHeight)};
        if (event.type == SDL_FINGERDOWN)
            TouchesBegan(&touch, 1);
        else if (event.type == SDL_FINGERMOTION)
            TouchesMoved(&touch, 1);
        else
            TouchesEnded(&touch, 1);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID)
            return false;
        // Positive turns away from the user, whatever the system's setting.
        float steps = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        const float scale = static_cast<float>(m_SoftwareContentScale);
        if (m_Listener && g_AppIsActive.load() && steps != 0.0f)
            m_Listener->OnEvent(qf::WheelEvent(static_cast<float>(event.wheel.mouseX) / scale,
                                               static_cast<float>(event.wheel.mouseY) / scale, steps));
        return true;
    }
    case SDL_KEYDOWN:
        // The Escape key is the back button; a key held down says it once.
        if (event.key.keysym.sym != SDLK_ESCAPE)
            return false;
        if (m_Listener && g_AppIsActive.load() && event.key.repeat == 0)
            m_Listener->OnEvent(qf::BackEvent());
        return true;
    default:
        return false;
    }
}

void ViewInteractive::TouchesBegan(const Touch* touches, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        TouchIterator e = UpdateTouch(touches[i], true);
        if (m_Listener && g_AppIsActive.load() && e != m_Touches.end())
            Send(qf::EventPointerPress, *e);
    }
}

void ViewInteractive::TouchesMoved(const Touch* touches, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        TouchIterator e = UpdateTouch(touches[i], false);
        if (m_Listener && g_AppIsActive.load() && e != m_Touches.end())
            Send(qf::EventPointerMove, *e);
    }
}

void ViewInteractive::TouchesEnded(const Touch* touches, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        TouchIterator e = FindTouch(touches[i]);
        if (e == m_Touches.end())
            continue;
        // The release carries the position of the last begin or move. The
        // touch leaves the list before the listener hears of it, so that a
        // listener that clears input meanwhile finds a consistent list.
        const TouchInfo info = *e;
        m_Touches.erase(e);
        if (m_Listener && g_AppIsActive.load())
            Send(qf::EventPointerRelease, info);
    }
}

void ViewInteractive::TouchesCancelled(const Touch* touches, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // A cancel for a touch that is not stored says nothing about the
        // touches that are: none of them is taken in its place.
        TouchIterator e = FindTouch(touches[i]);
        if (e == m_Touches.end())
            continue;
        const TouchInfo info = *e;
        m_Touches.erase(e);
        if (m_Listener)
            Send(qf::EventPointerCancel, info);
    }
}

void ViewInteractive::ClearInput()
{
    // The listener may clear input again from within OnEvent; the list is
    // taken first so that the loop walks a list nobody else changes.
    std::vector<TouchInfo> touches;
    touches.swap(m_Touches);
    if (m_Listener) {
        for (const TouchInfo& info : touches)
            Send(qf::EventPointerCancel, info);
    }
}

ViewInteractive::TouchIterator ViewInteractive::FindTouch(const Touch& touch)
{
    return std::find_if(m_Touches.begin(), m_Touches.end(),
                        [&](const TouchInfo& info) { return info.key == touch.key; });
}

ViewInteractive::TouchIterator ViewInteractive::UpdateTouch(const Touch& touch, bool createNewTouch)
{
    TouchIterator e = FindTouch(touch);
    if (e != m_Touches.end()) {
        e->x = touch.x;
        e->y = touch.y;
        return e;
    }
    if (!createNewTouch)
        return m_Touches.end();
    m_Touches.push_back(TouchInfo{touch.key, touch.x, touch.y, SmallestFreeID()});
    return m_Touches.end() - 1;
}

int32_t ViewInteractive::SmallestFreeID() const
{
    int32_t id = 0;
    for (bool hit = true; hit;) {
        hit = false;
        for (const TouchInfo& info : m_Touches) {
            if (info.id == id) {
                ++id;
                hit = true;
                break;
            }
        }
    }
    return id;
}

void ViewInteractive::Send(int32_t type, const TouchInfo& info)
{
    const float scale = static_cast<float>(m_SoftwareContentScale);
    const float x = info.x / scale;
    const float y = info.y / scale;
    switch (type) {
    case qf::EventPointerPress:
        m_Listener->OnEvent(qf::PointerPressEvent(x, y, info.id));
        break;
    case qf::EventPointerMove:
        m_Listener->OnEvent(qf::PointerMoveEvent(x, y, info.id));
        break;
    case qf::EventPointerRelease:
        m_Listener->OnEvent(qf::PointerReleaseEvent(x, y, info.id));
        break;
    default:
        m_Listener->OnEvent(qf::PointerCancelEvent(x, y, info.id));
        break;
    }
}
