// The platform SDK's view of the device's network: whether it is connected
// (a setting until the SDK exists, true by default) and its retry, counted.
#pragma once

namespace qf::zorb {

// True when the device has a network connection. Any thread may call it.
bool IsConnectedToNetwork();
// What IsConnectedToNetwork answers from now on.
void SetConnectedToNetwork(bool connected);

// Makes the SDK retry its networking; the stand-in counts the calls.
void RetryConnection();
int GetRetryConnectionCount();
void ResetRetryConnectionCount();

} // namespace qf::zorb
