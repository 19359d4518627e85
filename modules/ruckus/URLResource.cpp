// Settling a download request: the body and the outcome are written before the
// state is published, so a reader that sees it settled sees them complete.
#include "ruckus/URLResource.h"

#include <utility>

namespace qf::ruckus {

URLResource::URLResource(std::string url) : m_URL(std::move(url)) {}

void URLResource::Settle(bool succeeded, long httpStatus, std::string failure)
{
    if (IsSettled())
        return;
    if (!succeeded)
        m_Buffer.Clear();
    m_HttpStatus = httpStatus;
    m_Failure = std::move(failure);
    m_State.store(succeeded ? State::Succeeded : State::Failed, std::memory_order_release);
    m_Monitor.Set(kMonitorSettled);
}

} // namespace qf::ruckus
