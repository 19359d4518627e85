// The core's requests the account chains send besides the flat functions:
// the push token's registration and the way a chain stops a request or
// sub-chain it no longer waits for. The device
// user's ids and token are the identity requests'.
#pragma once

#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Core state 11 for the current user (behind a user-id request when there
// is none): 4, or 5. The token's text becomes the request's token; a user
// to revoke goes with it as "revokeId".
int RegisterDeviceTokenPrivate(const Value& deviceToken, const std::optional<std::string>& revokeUserId);
// The token's text: its bytes in hexadecimal in angle brackets, four bytes
// a group ("<0a1b2c3d 4e5f>").
std::string DeviceTokenText(const Value::Bytes& token);

// Stops `requestId` wherever it is: still queued, on the network, or a
// chain of the manager (which then ends as its cancel says).
void CancelNetworkRequest(int requestId);

} // namespace zorb
