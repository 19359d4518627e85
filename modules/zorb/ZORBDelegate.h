// The platform SDK's game listener and the bridge's life cycle: what the SDK
// tells the game about its connection, the player's account, its own overlay
// and its events, and Init, Shutdown and the listeners that hear it. Every
// listener operation does nothing unless a listener overrides it.
#pragma once

#include <cstdint>

namespace qf::zorb {

// The SDK's event numbers that the game reacts to.
enum ZORBEvent : int {
    Event_ServerUnavailable = 57,
    Event_AppVersionUpdateRecommended = 60,
    Event_AppVersionUpdateRequired = 61,
};

class ZORBDelegate {
public:
    virtual ~ZORBDelegate() = default;

    virtual void OnZORBConnected() {}
    virtual void OnZORBDisconnected() {}
    virtual void OnZORBLoggedIn() {}
    virtual void OnZORBLoggedOut() {}
    virtual void OnZORBFriendsChanged() {}
    // The SDK's account overlay is about to open or to close.
    virtual void OnZORBVeloraUIWillAppear() {}
    virtual void OnZORBVeloraUIWillDisappear() {}
    // Every SDK event with its request id (-1 for none) and data (the
    // event's `::zorb::Value`, or null), on the main thread, before any
    // request's handler hears it.
    virtual void OnZORBEvent(int32_t /*event*/, int32_t /*requestId*/, void* /*data*/) {}
};

// Creates the bridge (once per process; a second call keeps the first),
// registers it with the platform, asks for the push token and hands the
// core's start to the main thread; reads the server environment and the
// game-asset override.
void Init();
// Lets the bridge go (a call still running on the main thread finishes with
// it) and stops the core's timer on the main thread.
void Shutdown();
// The bridge exists.
bool IsInitialized();
int GetInitCount();

// Appends a listener (null is ignored; one added twice hears each event
// twice). It must stay alive until Shutdown or RemoveDelegate; nothing is
// kept without a bridge.
void AddDelegate(ZORBDelegate* listener);
void RemoveDelegate(ZORBDelegate* listener);

// Raises `event` (request -1, no data) on the calling thread through the
// bridge's event path, as the core would.
void InjectEvent(int event);

} // namespace qf::zorb
