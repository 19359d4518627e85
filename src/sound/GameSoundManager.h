// The game's one-shot sound events, positioned in the world or played as
// interface sounds. The sound layer plays them; until it is built they do
// nothing.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace Vectormath::Aos {
class Point3;
}

namespace qf {
class Timestep;
}

namespace qf::app::sound {

class GameSoundManager {
public:
    virtual ~GameSoundManager() = default;
    GameSoundManager(const GameSoundManager&) = delete;
    GameSoundManager& operator=(const GameSoundManager&) = delete;

    // The installed manager, else the game's own.
    static GameSoundManager& GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(GameSoundManager* manager);

    // The event path of a sound symbol: its text in lower case, "_" as "/".
    static CString EventPathOf(const Symbol& sound);

    void Load();
    // The sound layer builds the playing of events; until then they do
    // nothing.
    virtual void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position);
    virtual void PlaySound2D(const Symbol& sound);
    // Ends the handles' sounds that have ended since the last update and
    // runs their sound-complete callbacks. The sound layer fills in how
    // long a sound lasts; until then every sound is silent and ends on the
    // first update after it started.
    void Update(const Timestep& timestep);

    bool IsLoaded() const { return m_Loaded; }
    // The volume of every sound event, 0 to 1, from the player's settings.
    void SetVolume(float volume) { m_Volume = volume; }
    float GetVolume() const { return m_Volume; }

    // A placed object's one sound: playing replaces the previous one and
    // emptying the handle lets it go. Sounds play through the installed
    // manager; the handle keeps its volume and muting for the sound layer,
    // which applies them to the sound that plays.
    class AutoSoundHandle {
    public:
        AutoSoundHandle() = default;
        // A copy plays nothing of the original's and has no callback.
        AutoSoundHandle(const AutoSoundHandle& other);
        AutoSoundHandle& operator=(const AutoSoundHandle& other);
        ~AutoSoundHandle();

        // Ends on a later update (never inside this call), which then runs
        // the sound-complete callback.
        void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position);
        // Stops the sound without running the callback.
        void Stop();
        // Runs `callback` when the handle's sound ends; empty removes it.
        void SetSoundCompleteCallback(std::function<void()> callback);
        // The stand-in's sounds are one-shot events: nothing loops.
        void StopIfLooping() {}
        void Mute(bool mute) { m_Muted = mute; }
        void SetVolume(float volume) { m_Volume = volume; }
        float GetVolume() const { return m_Volume; }
        bool IsMuted() const { return m_Muted; }
        // Lets the sound go.
        void Reset() { Stop(); }
        const Symbol& GetSound() const { return m_Sound; }
        bool IsEmpty() const { return m_Sound == Symbol(); }

        // What a playing sound shares with the manager's update.
        struct Playing;

    private:
        friend class GameSoundManager;

        Symbol m_Sound;
        std::shared_ptr<Playing> m_Playing;
        std::function<void()> m_OnComplete;
        float m_Volume = 1.0f;
        bool m_Muted = false;
    };

protected:
    GameSoundManager() = default;

private:
    bool m_Loaded = false;
    float m_Volume = 1.0f;
};

} // namespace qf::app::sound
