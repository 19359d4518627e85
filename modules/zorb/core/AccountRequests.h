// The core's requests the account chains send besides the flat functions:
// the device user's ids and token, the push token's registration, and the
// way a chain stops a request or sub-chain it no longer waits for.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Core state 4: 164 with the new anonymous user id as text, or 165.
// `updatePriority` puts the request before the others queued.
int GetAnonVNMobileUId(bool updatePriority, int state);
// Core state 5: 166 with "uid", "byPass", "isAnon", or 167.
int GetLatestUId();
// Core state 6: 268 with "encryptedToken" and "userId", or 269.
int GetEncryptedToken(const std::string& confluoId);
// Core state 11 for the current user: 4, or 5.
int RegisterDeviceTokenPrivate(const Value& deviceToken, const std::optional<std::string>& previousConfluoId);
// Asks the social module to make the current user findable by e-mail on
// behalf of `ownerId`: 234, or 235.
int SBChangeDiscoverableByEmail(bool discoverable, int ownerId);

// Stops `requestId` wherever it is: still queued, on the network, or a
// chain of the manager (which then ends as its cancel says).
void CancelNetworkRequest(int requestId);

} // namespace zorb
