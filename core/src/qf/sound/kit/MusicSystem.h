// Music cues of the sound-event layer: named pieces of music that a prompt
// begins and ends.
#pragma once

#include "qf/sound/kit/KitTypes.h"

#include <vector>

namespace qf::sound::kit {

struct MusicEntry {
    int id = 0;
    const char* name = nullptr;
};

class MusicPrompt {
public:
    virtual ~MusicPrompt() = default;
    virtual Result begin() = 0;
    virtual Result end() = 0;
    virtual Result isActive(bool* active) = 0;
    // The pointer is dead after.
    virtual Result release() = 0;
};

class MusicSystem {
public:
    virtual ~MusicSystem() = default;
    // Ends every prompt's music.
    virtual Result reset() = 0;
    virtual Result setPaused(bool paused) = 0;
    virtual Result getPaused(bool* paused) = 0;
    // The cues whose name equals `filter` (every cue for null), in project order.
    virtual Result getCues(const char* filter, std::vector<MusicEntry>* entries) = 0;
    virtual Result prepareCue(int cueId, MusicPrompt** prompt) = 0;
};

} // namespace qf::sound::kit
