// The network state the stand-in reports, and the retries it was asked for.
#include "zorb/Network.h"

#include <atomic>

namespace qf::zorb {

namespace {

std::atomic<bool> s_NetworkConnected {true};
std::atomic<int> s_NetworkRetries {0};

} // namespace

bool IsConnectedToNetwork()
{
    return s_NetworkConnected.load();
}

void SetConnectedToNetwork(bool connected)
{
    s_NetworkConnected.store(connected);
}

void RetryConnection()
{
    s_NetworkRetries.fetch_add(1);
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
