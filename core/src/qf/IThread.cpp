// The portable half of IThread: the sleep arithmetic and the naming rules.
#include "qf/IThread.h"

#include "qf/Platform.h"

#include <cmath>
#include <cstring>

namespace qf {

IThread::~IThread() = default;

IThread::SleepTime IThread::SplitSleepTime(float seconds)
{
    if (!(seconds > 0.0f))
        return {0, 0};
    // Past this a float has no fraction left, and the whole seconds still fit
    // every time_t; longer requests are capped rather than overflowing.
    const float longest = 9.0e15f;
    if (seconds >= longest)
        return {static_cast<int64_t>(longest), 0};
    float whole = std::trunc(seconds);
    int64_t nanoseconds = static_cast<int64_t>((seconds - whole) * 1000000000.0f);
    if (nanoseconds > 999999999)
        nanoseconds = 999999999;
    return {static_cast<int64_t>(whole), nanoseconds};
}

size_t IThread::NameBytesKept(const char* name)
{
    if (!name)
        return 0;
    size_t length = std::strlen(name);
    if (length <= kMaxNameBytes)
        return length;
    // Back up while the first byte left out continues a character, so the
    // kept bytes end where a character ends.
    size_t kept = kMaxNameBytes;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    return kept;
}

void IThread::SetName(const char* name)
{
    if (!name)
        return;
    // Very old systems cannot name threads. Once the platform object has
    // been released at shutdown the rule has nobody to ask; any system that
    // is still running by then is recent enough.
    Platform* platform = Platform::GetPlatform();
    if (platform && platform->CompareDeviceVersion(L"4.0") < 0)
        return;
    char cut[kMaxNameBytes + 1];
    size_t kept = NameBytesKept(name);
    std::memcpy(cut, name, kept);
    cut[kept] = '\0';
    ApplyName(cut);
}

} // namespace qf
