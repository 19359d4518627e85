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
    if (ReadTimeAnswer(reinterpret_cast<const char*>(body.GetData()), body.GetSize(), m_EpochMilliseconds))
        return true;
    failure = "the time answer holds no time";
    return false;
}

} // namespace qf::ruckus
