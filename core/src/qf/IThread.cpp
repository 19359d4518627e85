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
    // Very old systems cannot name threads. The rule asks the platform only
    // once it exists: every new thread names itself as it starts, and one
    // that starts late could otherwise make the platform, with its start-up
    // logging, while the process is already ending. Before the platform is
    // made and after it is released at shutdown, the system counts as
    // recent enough.
    Platform* platform = Platform::IsInitialized() ? Platform::GetPlatform() : nullptr;
    if (platform && platform->CompareDeviceVersion(L"4.0") < 0)
        return;
    char cut[kMaxNameBytes + 1];
    size_t kept = NameBytesKept(name);
    std::memcpy(cut, name, kept);
    cut[kept] = '\0';
    ApplyName(cut);
}

} // namespace qf
