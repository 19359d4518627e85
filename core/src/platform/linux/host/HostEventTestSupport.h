// What the tests that drive the host with synthetic host events share: mouse
// button events and the delivery of a batch of events through one pass.
#pragma once

#include "platform/linux/host/SDLHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace zt {

inline SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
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
