// The platform object's decisions on device reports.
#include "qf/PlatformRules.h"

#include <limits>
#include <numbers>

namespace qf {

// Turns raw device values into the idiom, model, name, orientation, mask, file names and angle
// that the platform works with. The methods keep no state: each result follows from the arguments
// alone, so they can be called in any order. IdiomFor yields the same idiom values that
// TargetDeviceTypeFor and PhysicalNameFor take. Values outside the listed ones fall through to a
// fixed default instead of an error.
int32_t PlatformRules::IdiomFor(int32_t declaredIdiom, int32_t screenWidth, int32_t screenHeight)
{
    if (declaredIdiom == IdiomPhone || declaredIdiom == IdiomTablet)
        return declaredIdiom;
    // Both bounds must match exactly and upright: 480 by 320 is unknown.
    if (screenWidth == 320 && screenHeight == 480)
        return IdiomPhone;
    if (screenWidth == 768 && screenHeight == 1024)
        return IdiomTablet;
    return IdiomUnknown;
}

DevicePlatform PlatformRules::TargetDeviceTypeFor(DevicePlatform physical, int32_t idiom, int32_t contentScale)
{
    // The simulator has no model of its own, so the idiom and scale choose one. A tablet ignores
    // the scale, and an unknown idiom gets the iPhone2_1 model even at scale 2.
    if (physical == DevicePlatformSimulator) {
        if (idiom == IdiomTablet)
            return DevicePlatformiPad3Late;
        if (idiom == IdiomPhone && contentScale > 1)
            return DevicePlatformiPhone5;
        return DevicePlatformiPhone2_1;
    }
    if (IsDevicePlatformKnown(physical))
        return physical;
    // A model that is not known is replaced by one of its own family; the idiom plays no part.
    return IsDevicePlatformiPad(physical) ? DevicePlatformiPad3Late : DevicePlatformiPhone5;
}

const wchar_t* PlatformRules::PhysicalNameFor(int32_t idiom)
{
    switch (idiom) {
    case IdiomTablet:
        return L"iPad";
    case IdiomPhone:
        return L"iPhone";
    default:
        return L"Unknown";
    }
}

int32_t PlatformRules::MusicPlayerStateFor(int32_t playbackState)
{
    // Stopped, paused and interrupted leave the speakers to the game.
    return (playbackState == 0 || playbackState == 2 || playbackState == 3) ? 1 : 0;
}

int32_t PlatformRules::InterfaceOrientationFor(bool hasRootViewController, int32_t deviceOrientation, bool landscape,
                                               int32_t current)
{
    if (!hasRootViewController)
        return 4;
    // Only the pair matching the application's layout is accepted. With landscape set, device
    // orientation 1 and current 3, the result stays 3.
    bool accepted = landscape ? (deviceOrientation == 3 || deviceOrientation == 4)
                              : (deviceOrientation == 1 || deviceOrientation == 2);
    return accepted ? deviceOrientation : current;
}

uint32_t PlatformRules::RemoteNotificationTypeMask(const String& types)
{
    uint32_t mask = 0;
    // The three searches are independent and case-sensitive, so separators do not matter:
    // "Alert,Sound Badge" gives 4 + 2 + 1 = 7.
    if (types.find(L"Badge") != String::npos)
        mask |= 1;
    if (types.find(L"Sound") != String::npos)
        mask |= 2;
    if (types.find(L"Alert") != String::npos)
        mask |= 4;
    return mask;
}

std::vector<CString> PlatformRules::SplashImageCandidates(const CString& launchImageProperty, DevicePlatform physical,
                                                          int32_t contentScale, int32_t screenHeight)
{
    CString name = launchImageProperty;
    if (name.empty())
        name = IsDevicePlatformiPad(physical) ? "Default_ipad.png" : "Default.png";

    std::vector<CString> candidates;
    if (contentScale == 2) {
        // The extension is what follows the last "." of the last component.
        size_t slash = name.rfind('/');
        size_t dot = name.rfind('.');
        // A dot inside a folder name is no extension: in "a.b/Launch" the dot at 1 lies before the
        // slash at 3, so the whole name is the stem.
        bool hasExtension = dot != CString::npos && (slash == CString::npos || dot > slash);
        CString stem = hasExtension ? name.substr(0, dot) : name;
        CString extension = hasExtension ? name.substr(dot + 1) : CString();
        CString height = CString(std::to_string(screenHeight).c_str());
        // The most specific name goes first. The dot is added even without an extension, so
        // "Launch" at height 568 gives "Launch-568h@2x.".
        candidates.push_back(stem + "-" + height + "h@2x." + extension);
        candidates.push_back(stem + "@2x." + extension);
    }
    candidates.push_back(name);
    return candidates;
}

float PlatformRules::SplashRotation(bool landscape, bool tablet, int32_t statusBarOrientation)
{
    const float half = static_cast<float>(std::numbers::pi / 2);
    if (landscape) {
        // Tablets ignore the status bar in both layouts; on other devices it picks between two
        // opposite angles.
        if (tablet)
            return -half;
        return statusBarOrientation == 3 ? -half : half;
    }
    if (tablet)
        return 0.0f;
    return statusBarOrientation == 1 ? 0.0f : static_cast<float>(std::numbers::pi);
}

uint32_t PlatformRules::MebibytesFromBytes(uint64_t bytes)
{
    uint64_t mebibytes = bytes >> 20;
    // Compared in 64 bits before narrowing: 2^60 bytes are 2^40 MiB, which a bare cast would turn
    // into 0.
    if (mebibytes > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(mebibytes);
}

} // namespace qf
