// The values every part of the sound-event layer shares: result codes (0 is
// success, every other value names what went wrong), 3D vectors and the
// numeric flags its callers pass.
#pragma once

#include <cstddef>

namespace qf::sound::kit {

using Result = int;

constexpr Result kOK = 0;
constexpr Result kErrFileNotFound = 1;
constexpr Result kErrFormat = 2;
constexpr Result kErrFileBad = 3;
constexpr Result kErrInitialized = 4;
constexpr Result kErrUninitialized = 5;
constexpr Result kErrInvalidParam = 6;
constexpr Result kErrMemory = 7;
constexpr Result kErrEventNotFound = 8;
constexpr Result kErrOutputInit = 9;
constexpr Result kErrChannelAlloc = 10;
constexpr Result kErrNotReady = 11;
// The handle names an instance the layer no longer has: an event released,
// a channel that ended or was taken for another sound.
constexpr Result kErrInvalidHandle = 36;

// A short English name of a result, for log lines.
const char* ResultText(Result result);

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Speaker modes of the low-level system.
constexpr int kSpeakerModeMono = 1;
constexpr int kSpeakerModeStereo = 2;
// Sample formats and resamplers of the software format.
constexpr int kSoundFormatPCM16 = 2;
constexpr int kResamplerLinear = 1;

// Init flags of the event system.
constexpr unsigned kInitVirtualVoices = 0x02;
constexpr unsigned kInitProfile = 0x20;
constexpr unsigned kInitRightHanded3D = 0x80;

// Sound creation: decode while playing instead of loading whole.
constexpr unsigned kModeCreateStream = 0x80;
constexpr unsigned kModeHardware = 0x20;

// Event states (bits) and callback types.
constexpr unsigned kEventStatePlaying = 0x08;
constexpr int kEventCallbackFinished = 4;
constexpr int kChannelCallbackEnd = 0;

// Channel index that asks for any free channel.
constexpr int kChannelFree = -1;

// What the platform's audio session is told about mixing with other audio.
struct ExtraDriverData {
    // 1: ambient, the user's own music plays on; 2: solo, it stops.
    int audioCategory = 1;
    bool forceSpeakerOutput = false;
    bool forceMixWithOthers = false;
};

// The memory hook: every allocation of the layer goes through these once
// installed.
using MemoryAllocCallback = void* (*)(unsigned int size, unsigned int type, const char* source);
using MemoryReallocCallback = void* (*)(void* block, unsigned int size, unsigned int type, const char* source);
using MemoryFreeCallback = void (*)(void* block, unsigned int type, const char* source);

} // namespace qf::sound::kit
