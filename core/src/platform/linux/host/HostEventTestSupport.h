// What the tests that drive the host with synthetic host events share: mouse
// button and finger events, and the delivery of a batch of events through one
// pass.
#pragma once

#include "platform/linux/host/SDLHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace zt {

inline SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT)
{
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// A finger of a touch device; positions are fractions of the window.
inline SDL_Event HostFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 3)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// Queues the events as the host would receive them, then runs one pass.
inline bool Deliver(SDLHost& host, std::vector<SDL_Event> events)
{
    for (SDL_Event& event : events)
        EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    return host.RunOnce();
}

} // namespace zt
