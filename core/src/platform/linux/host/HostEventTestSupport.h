// What the tests that drive the host with synthetic host events share: mouse
// button, finger, text and key events, and the delivery of a batch of events
// through one pass.
#pragma once

#include "platform/linux/host/SDLHost.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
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

// Committed text of the keyboard, as UTF-8.
inline SDL_Event HostText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

// A key pressed down.
inline SDL_Event HostKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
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
