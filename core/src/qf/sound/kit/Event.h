// One event instance of the sound-event layer: a sound (or a loop) with its
// own volume, mute, 3D place and a callback when it finishes.
#pragma once

#include "qf/sound/kit/KitTypes.h"

namespace qf::sound::kit {

class Event;

// `type` kEventCallbackFinished when the event ends by itself or is stopped.
using EventCallback = Result (*)(Event* event, int type, void* param1, void* param2, void* userData);

struct EventInfo {
    const char* name = nullptr;
    // Milliseconds; negative for a looping event, which has no fixed length.
    int lengthMs = 0;
};

class Event {
public:
    virtual ~Event() = default;
    virtual Result start() = 0;
    // `immediate` false lets the event fade out as authored.
    virtual Result stop(bool immediate) = 0;
    // kEventStatePlaying while it plays (also while paused).
    virtual Result getState(unsigned* state) = 0;
    virtual Result getPaused(bool* paused) = 0;
    virtual Result setPaused(bool paused) = 0;
    virtual Result setVolume(float volume) = 0;
    virtual Result setMute(bool mute) = 0;
    // Any vector may be null to keep what the event has.
    virtual Result set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation) = 0;
    virtual Result getInfo(EventInfo* info) = 0;
    virtual Result setCallback(EventCallback callback, void* userData) = 0;
    // Gives the instance back; the pointer is dead after.
    virtual Result release(bool freeEventData, bool waitUntilReady) = 0;
};

} // namespace qf::sound::kit
