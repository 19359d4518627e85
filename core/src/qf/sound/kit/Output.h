// Where mixed frames go: the audio device (SDL2, windowed) or nowhere (the
// silent output, headless and in tests), which still mixes as time passes
// so that sounds end when they would have been heard to end.
#pragma once

#include "qf/sound/kit/KitTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::sound::kit {

class Mixer;

class Output {
public:
    virtual ~Output() = default;
    // Starts pulling frames from `mixer` at its sample rate.
    virtual Result Start(Mixer& mixer) = 0;
    virtual void Stop() = 0;
    // Once per event-system update, on the update thread.
    virtual void Update() = 0;
    virtual const char* GetName() const = 0;
};

// Microseconds of a steady clock.
using OutputClock = std::function<int64_t()>;

// Mixes, on each update, the frames of the time passed since the last one
// (at most a quarter of a second, so a long stall does not mix for long).
// An empty clock means the steady clock.
std::unique_ptr<Output> CreateSilentOutput(OutputClock clock = {});
// The first audio device through SDL2; null when SDL2 cannot open one.
std::unique_ptr<Output> CreateSdlOutput();

} // namespace qf::sound::kit
