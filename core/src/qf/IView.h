// A native view that the platform places on a screen: the game's GL view, a
// web view or any other panel. The platform holds views by shared pointer.
#pragma once

#include <cstdint>

namespace qf {

class IEventListener;

// The native view object behind an engine view, with a second word that is 0
// for every view the engine makes.
struct ViewHandle {
    void* m_View = nullptr;
    intptr_t m_Extra = 0;
};

class IView {
public:
    virtual ~IView() = default;

    virtual ViewHandle GetViewHandle() = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 0 for the device screen, 1 for an external screen.
    virtual int GetScreenID() = 0;
    virtual int GetContentScale() { return 1; }
    // Drops the touches in progress.
    virtual void ClearInput() = 0;
    // Receives the view's input; null when nothing does.
    virtual IEventListener* GetListener() = 0;
    // Whether the view, on top, takes the touches of the whole screen, as
    // a panel over the game does. A view laid over part of the game only
    // (a native ad's strip or square) leaves the game the touches.
    virtual bool TakesTheScreensTouches() { return true; }
};

} // namespace qf
