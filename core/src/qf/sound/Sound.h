// One event instance of the sound-event layer as the engine plays it: play,
// pause state, stop, volume, mute, 3D place, length and name, and a handler
// called when the event finishes. A call on an instance the layer no longer
// knows releases the sound; every later call does nothing.
#pragma once

#include "qf/sound/kit/KitTypes.h"
#include "vectormath/Vector3.h"

#include <functional>
#include <memory>

namespace qf::sound::kit {
class Event;
}

namespace qf::sound {

class Sound {
public:
    static constexpr int kStatePlaying = 0;
    static constexpr int kStatePaused = 1;
    static constexpr int kStateStopped = 2;
    static constexpr int kStateReleased = 3;

    using CompletionHandler = std::function<void(Sound*)>;
    using Vector3 = Vectormath::Aos::Vector3;

    // Stopped at volume 1 with an event; released from the start without one.
    explicit Sound(kit::Event* event);
    // Bound to the life of the layer that made the event: once `layer` has
    // expired (the engine shut the layer down, freeing its events), the sound
    // counts as released and calls nothing.
    Sound(kit::Event* event, std::weak_ptr<const void> layer);
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    int GetState();
    // True when it plays afterwards or already played (no restart).
    bool Play();
    // True when stopped or not playing; `immediate` false lets the event fade
    // out as authored.
    bool Stop(bool immediate);
    bool SetVolume(float volume);
    bool Mute(bool mute);
    bool Set3DAttributes(const Vector3& position, const Vector3& velocity, const Vector3& orientation);
    // Only the position; velocity and orientation stay.
    bool Set3DPosition(const Vector3& position);
    // Seconds; negative for a looping event, 0 once released.
    float GetLength();
    // Null once released.
    const char* GetEventName();
    // Gives the event back to the layer; the sound is released for good.
    virtual void Release();

    void SetCompletionHandler(CompletionHandler handler) { m_CompletionHandler = std::move(handler); }

    // The layer's event callback: a finished event calls the completion handler.
    static kit::Result FMODSoundCallback(kit::Event* event, int type, void* param1, void* param2, void* userData);

private:
    // Refreshes the state from the layer; false when released.
    bool RefreshState();
    // The common tail of a layer call: a lost instance releases the sound.
    bool Check(const char* where, kit::Result result);

    // True (and the sound released) when the layer that made the event is gone.
    bool LayerGone();

    kit::Event* m_Event = nullptr;
    std::weak_ptr<const void> m_Layer;
    bool m_BoundToLayer = false;
    int m_State = kStateReleased;
    CompletionHandler m_CompletionHandler;
};

} // namespace qf::sound
