// The model identifier rules and the model classification.
#include "qf/DevicePlatform.h"

#include <cstring>

namespace qf {

namespace {

// Detection walks an ordered table of exact and prefix rules and returns the platform of the first
// that fits. The order therefore carries meaning: "iPad3,4" must stand above "iPad3,", which must
// stand above "iPad", or the broader rule would hide the narrower one. The classification
// functions then work on the enum value alone, two of them by numeric range, so they depend on how
// the enum is numbered.
enum class Match { Equals, StartsWith };

struct Rule {
    Match match;
    const char* text;
    DevicePlatform platform;
};

// In the order they are tried.
const Rule kRules[] = {
    {Match::Equals, "iPhone1,1", DevicePlatformiPhone1_1},
    {Match::Equals, "iPhone1,2", DevicePlatformiPhone1_2},
    {Match::Equals, "iPhone2,1", DevicePlatformiPhone2_1},
    {Match::StartsWith, "iPhone3,", DevicePlatformiPhone3},
    {Match::StartsWith, "iPhone4,", DevicePlatformiPhone4},
    {Match::StartsWith, "iPhone5,", DevicePlatformiPhone5},
    {Match::Equals, "i386", DevicePlatformSimulator},
    {Match::Equals, "x86_64", DevicePlatformSimulator},
    {Match::Equals, "iPod1,1", DevicePlatformiPod1_1},
    {Match::StartsWith, "iPod2,", DevicePlatformiPod2},
    {Match::StartsWith, "iPod3,", DevicePlatformiPod3},
    {Match::StartsWith, "iPod4,", DevicePlatformiPod4},
    {Match::StartsWith, "iPod5,", DevicePlatformiPod5},
    {Match::StartsWith, "iPad1,", DevicePlatformiPad1},
    {Match::StartsWith, "iPad2,", DevicePlatformiPad2},
    {Match::Equals, "iPad3,4", DevicePlatformiPad3Late},
    {Match::Equals, "iPad3,5", DevicePlatformiPad3Late},
    {Match::Equals, "iPad3,6", DevicePlatformiPad3Late},
    {Match::Equals, "iPad3,7", DevicePlatformiPad3Late},
    {Match::Equals, "iPad3,8", DevicePlatformiPad3Late},
    {Match::Equals, "iPad3,9", DevicePlatformiPad3Late},
    {Match::StartsWith, "iPad3,", DevicePlatformiPad3},
    {Match::StartsWith, "iPhone", DevicePlatformiPhoneNewer},
    {Match::StartsWith, "iPod", DevicePlatformiPodNewer},
    {Match::StartsWith, "iPad", DevicePlatformiPadNewer},
};

bool Matches(const Rule& rule, const char* model)
{
    if (rule.match == Match::Equals)
        return std::strcmp(model, rule.text) == 0;
    // Only the rule's own length is compared, so "iPad3,10" fits "iPad3,". A model shorter than
    // the rule fails at its terminating NUL.
    return std::strncmp(model, rule.text, std::strlen(rule.text)) == 0;
}

} // namespace

DevicePlatform DetectDevicePlatform(const char* modelIdentifier)
{
    if (!modelIdentifier)
        return DevicePlatformUnknown;
    for (const Rule& rule : kRules) {
        if (Matches(rule, modelIdentifier))
            return rule.platform;
    }
    return DevicePlatformUnknown;
}

bool IsDevicePlatformiPad(DevicePlatform platform)
{
    // The iPad values are scattered (6, 7, 13, 14 and 17), so they are listed rather than tested
    // as a range.
    switch (platform) {
    case DevicePlatformiPad1:
    case DevicePlatformiPad2:
    case DevicePlatformiPad3:
    case DevicePlatformiPad3Late:
    case DevicePlatformiPadNewer:
        return true;
    default:
        return false;
    }
}

bool IsDevicePlatformKnown(DevicePlatform platform)
{
    // The gap between the two ranges, 15 to 18, holds the newer-model values and the unknown
    // model. The simulator and both reserved values count as known.
    return (platform >= DevicePlatformiPhone1_1 && platform <= DevicePlatformiPad3Late) ||
           (platform >= DevicePlatformSimulator && platform <= DevicePlatformReserved21);
}

bool DoesDevicePlatformSupportGLES2(DevicePlatform platform)
{
    // Only values 0 to 3 fall below the range. The newer models and DevicePlatformUnknown lie
    // inside it and so answer true.
    return platform >= DevicePlatformiPhone2_1 && platform <= DevicePlatformReserved21;
}

} // namespace qf
