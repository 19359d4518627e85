// Feeds arbitrary text to the reader of the local notification file and
// describes every notification it could read.
#include "platform/linux/LocalNotificationScheduler.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qf::LocalNotificationScheduler::Contents contents = qf::LocalNotificationScheduler::Parse(text);
    for (const qf::LocalNotificationRecord& record : contents.m_Scheduled)
        (void)record.ToCString();
    return 0;
}
