// The network state and retry over the SDK's wire.
#include "zorb/Network.h"

#include "zorb/core/ZorbWire.h"

#include <atomic>

namespace qf::zorb {

namespace {

std::atomic<int> s_NetworkRetries {0};

} // namespace

bool IsConnectedToNetwork()
{
    return ::zorb::IsConnectedToNetwork();
}

void SetConnectedToNetwork(bool connected)
{
    ::zorb::SetNetworkReachable(connected);
}

void RetryConnection()
{
    // The background call has to come first: in this order the pair leaves the wire in the
    // foreground, while the reverse order would leave it in the background after a retry.
    s_NetworkRetries.fetch_add(1);
    ::zorb::SendZORBIntoBackground();
    ::zorb::BringZORBIntoForeground();
}

int GetRetryConnectionCount()
{
    return s_NetworkRetries.load();
}

void ResetRetryConnectionCount()
{
    s_NetworkRetries.store(0);
}

} // namespace qf::zorb
