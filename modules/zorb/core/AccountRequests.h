// The core's requests the account chains send besides the flat functions:
// the push token's registration, the discoverability change, and the way a
// chain stops a request or sub-chain it no longer waits for. The device
// user's ids and token are the identity requests'.
#pragma once

#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Core state 11 for the current user: 4, or 5.
int RegisterDeviceTokenPrivate(const Value& deviceToken, const std::optional<std::string>& previousConfluoId);
// Asks the social module to make the current user findable by e-mail on
// behalf of `ownerId`: 234, or 235.
int SBChangeDiscoverableByEmail(bool discoverable, int ownerId);

// Stops `requestId` wherever it is: still queued, on the network, or a
// chain of the manager (which then ends as its cancel says).
void CancelNetworkRequest(int requestId);

} // namespace zorb
