// The platform SDK's game listener and its life cycle: what the SDK tells the
// game about its connection, the player's account, its own overlay and its
// events, and Init, Shutdown and the listeners that hear it. Every listener
// operation does nothing unless a listener overrides it. Until the SDK
// exists, tests inject the events themselves.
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
    // An SDK event with its result and data; called on the thread that
    // raised it (the main thread).
    virtual void OnZORBEvent(int32_t /*event*/, int32_t /*result*/, void* /*data*/) {}
};

// Starts the SDK's core on the main thread (at once when called there) and
// pauses and resumes it as the game goes to the background and comes back;
// counts the calls and marks it running.
void Init();
// Stops the core's timer and forgets every listener.
void Shutdown();
bool IsInitialized();
int GetInitCount();

// Adds a listener (null is ignored; one added twice hears each event once).
// It must stay alive until Shutdown or RemoveDelegate.
void AddDelegate(ZORBDelegate* listener);
void RemoveDelegate(ZORBDelegate* listener);

// Raises `event` (result 0, no data) on the calling thread, as the SDK would
// on its own.
void InjectEvent(int event);

} // namespace qf::zorb
