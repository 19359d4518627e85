// The game's one-shot sound events, positioned in the world or played as
// interface sounds. The sound layer plays them; until it is built they do
// nothing.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace Vectormath::Aos {
class Point3;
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

    bool IsLoaded() const { return m_Loaded; }

    // A placed object's one sound: playing replaces the previous one and
    // emptying the handle lets it go. Sounds play through the installed
    // manager; stopping, muting and volume wait for the sound layer, which
    // keeps the playing sound.
    class AutoSoundHandle {
    public:
        void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position)
        {
            m_Sound = sound;
            GameSoundManager::GetInstance().PlaySound(sound, position);
        }
        void Stop() { m_Sound = Symbol(); }
        void StopIfLooping() {}
        void Mute(bool mute) { (void)mute; }
        void SetVolume(float volume) { (void)volume; }
        // Lets the sound go.
        void Reset() { m_Sound = Symbol(); }
        const Symbol& GetSound() const { return m_Sound; }
        bool IsEmpty() const { return m_Sound == Symbol(); }

    private:
        Symbol m_Sound;
    };

protected:
    GameSoundManager() = default;

private:
    bool m_Loaded = false;
};

} // namespace qf::app::sound
