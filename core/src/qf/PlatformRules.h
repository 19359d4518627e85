// The platform object's decisions that depend only on what the device
// reports: idiom, target model, orientation, music state, notification
// types and the launch image. Both halves of the platform use them.
#pragma once

#include "qf/DevicePlatform.h"
#include "qf/String.h"

#include <cstdint>
#include <vector>

namespace qf {

class PlatformRules {
public:
    enum Idiom : int32_t { IdiomPhone = 0, IdiomTablet = 1, IdiomUnknown = 2 };

    // A declared idiom of 0 or 1 decides; otherwise 320 by 480 points is a
    // phone, 768 by 1024 a tablet and anything else unknown.
    static int32_t IdiomFor(int32_t declaredIdiom, int32_t screenWidth, int32_t screenHeight);

    // The model the game tunes itself for.
    static DevicePlatform TargetDeviceTypeFor(DevicePlatform physical, int32_t idiom, int32_t contentScale);

    // L"iPad", L"iPhone" or L"Unknown".
    static const wchar_t* PhysicalNameFor(int32_t idiom);

    // 1 when the user's music player is stopped, paused or interrupted,
    // else 0 (game music stays silent while it is 0).
    static int32_t MusicPlayerStateFor(int32_t playbackState);

    // The interface orientation: 4 before the root view controller exists;
    // the device orientation when the application accepts it, else `current`.
    static int32_t InterfaceOrientationFor(bool hasRootViewController, int32_t deviceOrientation, bool landscape,
                                           int32_t current);

    // Bit 1 for "Badge", 2 for "Sound", 4 for "Alert" anywhere in the text.
    static uint32_t RemoteNotificationTypeMask(const String& types);

    // The launch image resources to try, in order: the scale-2 variants of
    // the image name first, then the name itself.
    static std::vector<CString> SplashImageCandidates(const CString& launchImageProperty, DevicePlatform physical,
                                                      int32_t contentScale, int32_t screenHeight);

    // The rotation of the launch image in radians.
    static float SplashRotation(bool landscape, bool tablet, int32_t statusBarOrientation);

    // Whole mebibytes, saturated at the largest 32-bit count.
    static uint32_t MebibytesFromBytes(uint64_t bytes);
};

} // namespace qf
