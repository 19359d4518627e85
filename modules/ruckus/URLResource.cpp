// Settling a download request: the body and the outcome are written before the
// state is published, so a reader that sees it settled sees them complete.
#include "ruckus/URLResource.h"

#include <utility>

namespace qf::ruckus {

URLResource::URLResource(std::string url) : m_URL(std::move(url)) {}

URLResource::URLResource(std::string url, int32_t settledCondition)
    : m_URL(std::move(url)), m_SettledCondition(settledCondition)
{
}

void URLResource::Settle(bool succeeded, long httpStatus, std::string failure)
{
    if (IsSettled())
        return;
    if (succeeded && !ReadAnswer(failure))
        succeeded = false;
    if (!succeeded)
        m_Buffer.Clear();
    m_HttpStatus = httpStatus;
    m_Failure = std::move(failure);
    m_State.store(succeeded ? State::Succeeded : State::Failed, std::memory_order_release);
    m_Monitor.Set(m_SettledCondition);
}

} // namespace qf::ruckus
