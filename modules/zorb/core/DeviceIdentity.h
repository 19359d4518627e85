// The SDK's user ids, encrypted token and telemetry session id as its entry
// points ask for them: each queues its request on the controller and
// returns the request id; a request that needs a user id gets one asked for
// in front of it, once per 60 s after a failure. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <ctime>
#include <string>

namespace zorb {

// The device id the server issued, read from its cache when none is held
// yet; empty when there is none.
std::string GetVNDeviceId();
// The machine's link-layer address, SHA-256 hashed with `hashed`; empty
// without one.
std::string GetMACAddress(bool hashed);

// State 5. The request id.
int GetLatestUId();
// State 4 with "updatePriority" and the return state the answer resumes.
int GetAnonVNMobileUId(bool updatePriority, int returnState);
// A user id for request `requestId`, which waits in `waitingState`: within
// 60 s of a failed user-id request the request fails with event 37 instead.
void InjectGetUIDRequest(int requestId, int waitingState);
// State 6: "uid" and, as "udidHash", the MD5 of the user id and the device
// id. The request id.
int GetEncryptedToken(const std::string& userId);

// `generateSession`: a new 24-character session id (14 time digits, then
// the user id's last characters or the device id's last 8 hexadecimal
// characters in decimal, then random digits), kept as the current one.
std::string generateSession();
// The same from given parts, for `now` (UTC seconds).
std::string MakeSessionId(std::time_t now, const std::string& userId, const std::string& deviceId);
// The current session id, empty before the first.
const std::string& GetSessionId();

} // namespace zorb
