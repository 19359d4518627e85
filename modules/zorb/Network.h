// The platform SDK's view of the device's network: whether it is connected,
// and its retry.
#pragma once

namespace qf::zorb {

// True when the device has a network connection, as the SDK's reachability
// report last said. Any thread may call it.
bool IsConnectedToNetwork();
// Hands the SDK a reachability report (the host, or a test).
void SetConnectedToNetwork(bool connected);

// Makes the SDK retry its networking: its wire goes to the background and
// comes back. Counted for the game's tests.
void RetryConnection();
int GetRetryConnectionCount();
void ResetRetryConnectionCount();

} // namespace qf::zorb
