// The switchboard between the SDK and its clients inside the process (the
// game, the SDK's store screens, the social layer, the more-games panel,
// the registration screens, the SDK itself): each request id has at most
// one owner, each owner one callback, and every event of a request reaches
// its owner's callback alone. Main thread only; callbacks run inside the
// sender.
#pragma once

#include "zorb/core/Value.h"

#include <functional>

namespace zorb {

// The owners in use; other numbers may be passed.
inline constexpr int kSBOwnerGame = 0;
inline constexpr int kSBOwnerStore = 1;
inline constexpr int kSBOwnerSocial = 2;
inline constexpr int kSBOwnerMoreGames = 3;
inline constexpr int kSBOwnerRegistration = 4;
inline constexpr int kSBOwnerInternal = 5;

using SBEventCallback = std::function<void(int event, int requestId, const Value& data)>;

// Records the owner of a request id, replacing an earlier one.
void SBSetOwnerRequestId(int owner, int requestId);
bool IsItSBRequest(int requestId);
// Sets the owner's callback, replacing an earlier one; an empty callback
// removes it.
void SBRegisterHandler(SBEventCallback callback, int owner);
void SBUnRegisterHandler(int owner);
// The game's callback (owner 0).
void RegisterHandler(SBEventCallback callback);

// To the request's owner (the game when it has none). Every event but a
// begin event (3, 6, 11, 15, 19) is the request's last, so the owner entry
// goes with it; the server message logged for the request is dropped.
void SBDispatchEvents(int event, int requestId, const Value& data);

// Cancels the request and forgets its owner once the cancellation's own
// event has reached it.
void SBCancelNetworkRequest(int requestId);
// Forces a telemetry post for `owner`; its request id.
int SBPostEventsData(int owner);

// Forgets every owner and callback (a new start of the SDK in one process).
void SBResetSwitchboard();

} // namespace zorb
