// The sound-event layer's surface: an event system holding loaded projects,
// their events and categories, the listener and the per-frame update. The
// mixing implementation and the tests' scripted one both implement it.
#pragma once

#include "qf/sound/kit/KitTypes.h"

#include <functional>

namespace qf::sound::kit {

class Event;
class MusicSystem;
class System;

// One loaded project file.
class EventProject {
public:
    virtual ~EventProject() = default;
    // The project's name as its file gives it.
    virtual Result getName(const char** name) = 0;
};

// A named volume and mute shared by events ("sfx", "music"); "master"
// holds every other.
class EventCategory {
public:
    virtual ~EventCategory() = default;
    virtual Result setVolume(float volume) = 0;
    virtual Result getVolume(float* volume) = 0;
    virtual Result setMute(bool mute) = 0;
    virtual Result getMute(bool* mute) = 0;
};

class EventSystem {
public:
    virtual ~EventSystem() = default;

    virtual Result init(int maxChannels, unsigned initFlags, ExtraDriverData* extraDriverData,
                        unsigned eventFlags) = 0;
    virtual Result getSystemObject(System** system) = 0;
    virtual Result getMusicSystem(MusicSystem** musicSystem) = 0;
    // `path` is a native file path. `loadInfo` is unused and may be null.
    virtual Result load(const char* path, void* loadInfo, EventProject** project) = 0;
    // A fresh event instance of an event path of a loaded project; mode 0.
    virtual Result getEvent(const char* name, int mode, Event** event) = 0;
    virtual Result getCategory(const char* name, EventCategory** category) = 0;
    virtual Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                           const Vector* forward, const Vector* up) = 0;
    // Once per frame; event and channel callbacks run inside it.
    virtual Result update() = 0;
    // Frees the system and everything it made; the pointer is dead after.
    virtual Result release() = 0;
};

// Makes the event system: the installed factory's when one is set (the
// tests' scripted layer), else the mixing one.
Result EventSystem_Create(EventSystem** eventSystem);
using EventSystemFactory = std::function<EventSystem*()>;
// An empty factory puts the mixing event system back.
void SetEventSystemFactory(EventSystemFactory factory);

// Installs the memory hook; `pool` and `length` must be null and 0 (the
// layer has no fixed pool).
Result Memory_Initialize(void* pool, int length, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned memoryTypeFlags);

} // namespace qf::sound::kit
