// The platform SDK's game listener: what the SDK tells the game about its
// connection, the player's account, its own overlay and its events. Every
// operation does nothing unless a listener overrides it.
#pragma once

#include <cstdint>

namespace qf::zorb {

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
    // An SDK event with its result and data; called on the main thread.
    virtual void OnZORBEvent(int32_t /*event*/, int32_t /*result*/, void* /*data*/) {}
};

} // namespace qf::zorb
