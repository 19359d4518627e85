// Sound objects over the sound-event layer's events, and the layer's memory
// hook into the engine allocator.
#include "qf/sound/Sound.h"

#include "qf/Memory.h"
#include "qf/sound/KitVector.h"
#include "qf/sound/SoundManager.h"
#include "qf/sound/kit/Event.h"
#include "qf/sound/kit/EventSystem.h"

namespace qf {

namespace {

// Wraps one event of the sound layer so that callers survive the event's disappearance, and passes
// the layer's memory requests to the engine allocator. Operations on a sound first call
// RefreshState, which notices a dead layer and asks the event for its real state, and then hand
// the result to Check, which releases the sound on an invalid handle. Release is final: the event
// pointer is cleared, and later calls report false, zero or null.
void* AllocFunc(unsigned int size, unsigned int type, const char* source)
{
    (void)type;
    return Alloc(size, "fmod", "fmod", source, 0);
}

void* ReallocFunc(void* block, unsigned int size, unsigned int type, const char* source)
{
    (void)type;
    (void)source;
    return Realloc(block, size);
}

void FreeFunc(void* block, unsigned int type, const char* source)
{
    (void)type;
    (void)source;
    Dealloc(block);
}

} // namespace

void InitFMODAllocator()
{
    // The three hooks go in together, so a block obtained from Alloc is also resized and freed by
    // the engine allocator.
    sound::kit::Memory_Initialize(nullptr, 0, AllocFunc, ReallocFunc, FreeFunc, 0);
}

} // namespace qf

namespace qf::sound {

Sound::Sound(kit::Event* event) : m_Event(event), m_State(event ? kStateStopped : kStateReleased)
{
    if (m_Event == nullptr)
        return;
    m_Event->setVolume(1.0f);
    // The event keeps this raw pointer as user data, so the sound must stay at the same address
    // until Release clears the callback.
    m_Event->setCallback(&Sound::FMODSoundCallback, this);
}

Sound::Sound(kit::Event* event, std::weak_ptr<const void> layer) : Sound(event)
{
    m_Layer = std::move(layer);
    // An unassigned weak_ptr also reports expired, so this flag separates a sound with no layer
    // from one whose layer has died.
    m_BoundToLayer = true;
}

Sound::~Sound()
{
    if (m_Event)
        Release();
    m_CompletionHandler = nullptr;
}

// Has to run before m_Event is used, since the pointer dangles once the layer is gone. Nothing is
// called on the event here for the same reason.
bool Sound::LayerGone()
{
    if (!m_BoundToLayer || !m_Layer.expired())
        return false;
    // The layer freed the event with everything else it made: forget it.
    m_Event = nullptr;
    m_State = kStateReleased;
    return true;
}

bool Sound::RefreshState()
{
    if (LayerGone() || m_State == kStateReleased)
        return false;
    unsigned state = 0;
    if (m_Event->getState(&state) != kit::kOK) {
        Release();
        return false;
    }
    // The playing bit does not rule out a pause, so that is asked separately.
    if (state & kit::kEventStatePlaying) {
        bool paused = false;
        m_Event->getPaused(&paused);
        m_State = paused ? kStatePaused : kStatePlaying;
    } else {
        m_State = kStateStopped;
    }
    return true;
}

// An invalid handle releases the sound and returns false without reaching CheckFMODResult. Other
// results go there, and the event is kept.
bool Sound::Check(const char* where, kit::Result result)
{
    if (result == kit::kErrInvalidHandle) {
        Release();
        return false;
    }
    return SoundManager::CheckFMODResult(where, result);
}

int Sound::GetState()
{
    RefreshState();
    return m_State;
}

bool Sound::Play()
{
    if (!RefreshState())
        return false;
    if (m_State == kStatePlaying)
        return true;
    // A paused event is resumed; start is used only from the stopped state.
    const kit::Result result = m_State == kStatePaused ? m_Event->setPaused(false) : m_Event->start();
    return Check("Event::setPaused/start", result);
}

bool Sound::Stop(bool immediate)
{
    if (!RefreshState())
        return false;
    if (m_State == kStateStopped)
        return true;
    return Check("Sound::stop", m_Event->stop(immediate));
}

bool Sound::SetVolume(float volume)
{
    if (!RefreshState())
        return false;
    return Check("Sound::setVolume", m_Event->setVolume(volume));
}

bool Sound::Mute(bool mute)
{
    if (!RefreshState())
        return false;
    return Check("Event::setMute", m_Event->setMute(mute));
}

bool Sound::Set3DAttributes(const Vector3& position, const Vector3& velocity, const Vector3& orientation)
{
    if (!RefreshState())
        return false;
    const kit::Vector p = ToKitVector(position);
    const kit::Vector v = ToKitVector(velocity);
    const kit::Vector o = ToKitVector(orientation);
    return Check("Sound::set3DAttributes", m_Event->set3DAttributes(&p, &v, &o));
}

bool Sound::Set3DPosition(const Vector3& position)
{
    if (!RefreshState())
        return false;
    const kit::Vector p = ToKitVector(position);
    return Check("Sound::set3DPosition", m_Event->set3DAttributes(&p, nullptr, nullptr));
}

float Sound::GetLength()
{
    if (!RefreshState())
        return 0.0f;
    kit::EventInfo info;
    if (!Check("Sound::getInfo", m_Event->getInfo(&info)))
        return 0.0f;
    // Milliseconds to seconds: 2500 gives 2.5. A zero return can also mean that the query failed.
    return float(info.lengthMs) * 0.001f;
}

const char* Sound::GetEventName()
{
    if (!RefreshState())
        return nullptr;
    kit::EventInfo info;
    if (!Check("Sound::getEventName", m_Event->getInfo(&info)))
        return nullptr;
    return info.name;
}

// Safe to repeat, because a cleared m_Event returns early. The members are reset before the final
// release call, so the sound no longer refers to the event when it goes.
void Sound::Release()
{
    if (LayerGone() || m_Event == nullptr)
        return;
    kit::Event* event = m_Event;
    // Cleared first: no completion handler may run for a sound on its way out.
    event->setCallback(nullptr, nullptr);
    event->stop(true);
    m_Event = nullptr;
    m_State = kStateReleased;
    event->release(true, false);
}

kit::Result Sound::FMODSoundCallback(kit::Event* event, int type, void* param1, void* param2, void* userData)
{
    (void)event;
    (void)param1;
    (void)param2;
    if (type != kit::kEventCallbackFinished || userData == nullptr)
        return kit::kOK;
    // The user data is the `this` registered by the constructor.
    Sound* sound = static_cast<Sound*>(userData);
    if (sound->m_CompletionHandler)
        sound->m_CompletionHandler(sound);
    return kit::kOK;
}

} // namespace qf::sound
