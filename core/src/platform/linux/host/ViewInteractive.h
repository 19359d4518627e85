// The native view that turns the host's touches and mouse into the engine's
// pointer events, the mouse wheel into wheel events and the Escape key into
// the back event. The GL views derive from it, so every touch on the game
// surface passes through here; all of it runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace qf {
class IEventListener;
}

class ViewInteractive {
public:
    // One touch as the host delivers it: an identity that stays the same from
    // the touch's begin to its end, and its current position in view points.
    struct Touch {
        uint64_t key;
        float x;
        float y;
    };

    // A touch in progress: its identity, its last known position and the
    // pointer number handed on in events.
    struct TouchInfo {
        uint64_t key;
        float x;
        float y;
        int32_t id;
    };

    // The mouse counts as one touch with this identity while its left button
    // is down.
    static constexpr uint64_t kMouseTouchKey = ~uint64_t(0);

    // Multiple touches are always on. The frame is empty until SetFrameSize.
    ViewInteractive(qf::IEventListener* listener, int32_t screenID);
    virtual ~ViewInteractive();

    ViewInteractive(const ViewInteractive&) = delete;
    ViewInteractive& operator=(const ViewInteractive&) = delete;

    int32_t GetScreenID() const { return m_ScreenID; }
    qf::IEventListener* GetListener() const { return m_Listener; }
    int32_t GetSoftwareContentScale() const { return m_SoftwareContentScale; }
    // A scale below 1 is taken as 1, so positions are never divided by zero.
    void SetSoftwareContentScale(int32_t scale);

    // The view's frame in points; finger positions, which the host gives as
    // fractions of the window, are scaled by it.
    void SetFrameSize(int32_t width, int32_t height);
    int32_t GetFrameWidth() const { return m_FrameWidth; }
    int32_t GetFrameHeight() const { return m_FrameHeight; }

    // Hands a host input event to the touch callbacks (left mouse button and
    // finger events) or sends it on as a wheel or back event (the mouse
    // wheel, the Escape key). True when the event was such input for this
    // view (whether or not anything was sent), false for every other event.
    bool HandleEvent(const SDL_Event& event);

    // The touch callbacks, each over the touches delivered together.
    void TouchesBegan(const Touch* touches, size_t count);
    void TouchesMoved(const Touch* touches, size_t count);
    void TouchesEnded(const Touch* touches, size_t count);
    void TouchesCancelled(const Touch* touches, size_t count);

    // Cancels every stored touch, oldest first, and empties the list.
    void ClearInput();

    const std::vector<TouchInfo>& GetTouches() const { return m_Touches; }

private:
    using TouchIterator = std::vector<TouchInfo>::iterator;

    TouchIterator FindTouch(const Touch& touch);
    TouchIterator UpdateTouch(const Touch& touch, bool createNewTouch);
    int32_t SmallestFreeID() const;
    void Send(int32_t type, const TouchInfo& info);

    std::vector<TouchInfo> m_Touches;
    qf::IEventListener* m_Listener;
    int32_t m_ScreenID;
    int32_t m_SoftwareContentScale;
    int32_t m_FrameWidth;
    int32_t m_FrameHeight;
};
