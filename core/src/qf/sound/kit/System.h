// The low-level half of the sound-event layer: the output's format, samples
// made from files and the channels that play them (the engine's streamed
// music).
#pragma once

#include "qf/sound/kit/KitTypes.h"

namespace qf::sound::kit {

class Channel;

using ChannelCallback = Result (*)(Channel* channel, int type, void* param1, void* param2);

// A sample made from a file, held until released.
class Sound {
public:
    virtual ~Sound() = default;
    // Milliseconds of the whole sample.
    virtual Result getLength(unsigned* lengthMs) = 0;
    // Stops the channels that play it; the pointer is dead after.
    virtual Result release() = 0;
};

// One playing sample. A channel that ended answers kErrInvalidHandle.
class Channel {
public:
    virtual ~Channel() = default;
    virtual Result setPaused(bool paused) = 0;
    virtual Result getPaused(bool* paused) = 0;
    virtual Result stop() = 0;
    virtual Result setVolume(float volume) = 0;
    virtual Result setPriority(int priority) = 0;
    virtual Result isPlaying(bool* playing) = 0;
    virtual Result setCallback(ChannelCallback callback) = 0;
    virtual Result setUserData(void* userData) = 0;
    virtual Result getUserData(void** userData) = 0;
};

class System {
public:
    virtual ~System() = default;
    virtual Result setSpeakerMode(int speakerMode) = 0;
    virtual Result getSpeakerMode(int* speakerMode) = 0;
    virtual Result setSoftwareFormat(int sampleRate, int format, int outputChannels, int inputChannels,
                                     int resampler) = 0;
    virtual Result getSoftwareFormat(int* sampleRate) = 0;
    // `path` is a native file path; kModeCreateStream decodes while playing.
    virtual Result createSound(const char* path, unsigned mode, Sound** sound) = 0;
    // `channelIndex` kChannelFree picks a free channel.
    virtual Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel) = 0;
};

} // namespace qf::sound::kit
