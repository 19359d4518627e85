// The time request's answer handler.
#include "ruckus/RuckusRequestGetTime.h"

#include "ruckus/RuckusTimeAnswer.h"

#include <utility>

namespace qf::ruckus {

RuckusRequestGetTime::RuckusRequestGetTime(std::string url) : URLResource(std::move(url), kMonitorDone) {}

int32_t RuckusRequestGetTime::GetStatus() const
{
    switch (GetState()) {
    case State::Succeeded:
        return kStatusSucceeded;
    case State::Failed:
        return kStatusFailed;
    default:
        return kStatusPending;
    }
}

bool RuckusRequestGetTime::ReadAnswer(std::string& failure)
{
    const MemoryBuffer& body = GetBufferForTransfer();
    if (ReadTimeAnswer(reinterpret_cast<const char*>(body.GetData()), body.GetSize(), m_EpochMilliseconds)) {
        m_ReadAt = std::chrono::steady_clock::now();
        m_HasReadAt = true;
        return true;
    }
    failure = "the time answer holds no time";
    return false;
}

int64_t RuckusRequestGetTime::GetAnswerAgeMilliseconds() const
{
    if (!m_HasReadAt)
        return 0;
    const auto age = std::chrono::steady_clock::now() - m_ReadAt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(age).count();
}

} // namespace qf::ruckus
