// The device models the engine tells apart, the rules that map a model
// identifier onto them, and the questions the game asks about a model.
#pragma once

#include <cstdint>

namespace qf {

// Named after the model identifiers that select them. The stored values are
// part of the engine's interface and never change.
enum DevicePlatform : int32_t {
    DevicePlatformiPhone1_1 = 0,
    DevicePlatformiPod1_1 = 1,
    DevicePlatformiPhone1_2 = 2,
    DevicePlatformiPod2 = 3,
    DevicePlatformiPhone2_1 = 4,
    DevicePlatformiPod3 = 5,
    DevicePlatformiPad1 = 6,
    DevicePlatformiPad2 = 7,
    DevicePlatformiPhone3 = 8,
    DevicePlatformiPhone4 = 9,
    DevicePlatformiPhone5 = 10,
    DevicePlatformiPod4 = 11,
    DevicePlatformiPod5 = 12,
    DevicePlatformiPad3 = 13,
    DevicePlatformiPad3Late = 14, // "iPad3,4" to "iPad3,9"
    DevicePlatformiPhoneNewer = 15,
    DevicePlatformiPodNewer = 16,
    DevicePlatformiPadNewer = 17,
    DevicePlatformUnknown = 18,
    DevicePlatformSimulator = 19, // also every desktop machine ("x86_64", "i386")
    DevicePlatformReserved20 = 20,
    DevicePlatformReserved21 = 21,
};

// The model for a model identifier text; the first matching rule decides.
// Null reads as an unknown model.
DevicePlatform DetectDevicePlatform(const char* modelIdentifier);

bool IsDevicePlatformiPad(DevicePlatform platform);
// False for the newer-model values and for unknown models.
bool IsDevicePlatformKnown(DevicePlatform platform);
bool DoesDevicePlatformSupportGLES2(DevicePlatform platform);

} // namespace qf
