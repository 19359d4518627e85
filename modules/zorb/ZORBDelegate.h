// The platform SDK's listener and its life cycle: Init, Shutdown and the
// listeners that hear its events. Until the SDK exists, tests inject the
// events themselves.
#pragma once

namespace qf::zorb {

// The SDK's event numbers that the game reacts to.
enum ZORBEvent : int {
    Event_ServerUnavailable = 57,
    Event_AppVersionUpdateRecommended = 60,
    Event_AppVersionUpdateRequired = 61,
};

class ZORBDelegate {
public:
    // An event of the SDK's table; called on the thread that raised it.
    virtual void OnZORBEvent(int event) = 0;

protected:
    ~ZORBDelegate() = default;
};

// Starts the SDK; the stand-in counts the calls and marks it running.
void Init();
// Stops the SDK and forgets every listener.
void Shutdown();
bool IsInitialized();
int GetInitCount();

// Adds a listener (null is ignored; one added twice hears each event once).
// It must stay alive until Shutdown or RemoveDelegate.
void AddDelegate(ZORBDelegate* listener);
void RemoveDelegate(ZORBDelegate* listener);

// Raises `event` on the calling thread, as the SDK would on its own.
void InjectEvent(int event);

} // namespace qf::zorb
