// The game's entry point for sound effects: game code names sounds by game
// symbols, the manager turns a symbol into the event path of the sound project
// (kept once made), plays fire-and-forget effects, makes sounds for callers
// that keep them and sets the effects' volume. An AutoSoundHandle is the
// owner-held handle through which an object, screen or dialog plays one sound
// at a time and learns when it ends.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace Vectormath::Aos {
class Point3;
}

namespace qf::sound {
class Sound;
class SoundManager;
}

namespace qf::app::sound {

class GameSoundManager {
public:
    virtual ~GameSoundManager();
    GameSoundManager(const GameSoundManager&) = delete;
    GameSoundManager& operator=(const GameSoundManager&) = delete;

    // The installed manager, else the game's own.
    static GameSoundManager& GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(GameSoundManager* manager);

    // The event path of a sound symbol: its text in lower case, "_" as "/".
    static CString EventPathOf(const Symbol& sound);
    // EventPathOf, made once per symbol and kept.
    const CString& GetEventPath(const Symbol& sound);

    // Loads the game's sound project; effects play from then on.
    void Load();
    // True once the project loaded over an engine manager that runs.
    bool IsLoaded() const;

    // A fire-and-forget effect at the position; nothing for a symbol that
    // has no event.
    virtual void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position);
    // PlaySound at the origin, for effects not placed in the world.
    virtual void PlaySound2D(const Symbol& sound);
    // A new stopped sound for the symbol's event; empty when there is none.
    virtual std::shared_ptr<qf::sound::Sound> GetSound(const Symbol& sound);

    // The effects' volume, kept to 0..1 (a NaN is silence), for the "sfx"
    // category.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }

    // A placed object's, screen's or dialog's one sound: playing replaces
    // the previous one (which stops at once), except that a loop asked for
    // again keeps playing; the handle is empty again when its sound ends.
    class AutoSoundHandle {
    public:
        AutoSoundHandle() = default;
        // A copy plays nothing of the original's and has no callback.
        AutoSoundHandle(const AutoSoundHandle& other);
        AutoSoundHandle& operator=(const AutoSoundHandle& other);
        ~AutoSoundHandle();

        void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position);
        // Stops the sound as its event fades out; its end is still heard.
        void Stop();
        // Stops the sound only when it loops.
        void StopIfLooping();
        void Mute(bool mute);
        void SetVolume(float volume);
        // Runs `callback` when the handle's sound ends; empty removes it.
        void SetSoundCompleteCallback(std::function<void()> callback);
        // The sound's end: the handle lets go of it when it is its own, then
        // the completion callback runs.
        void ClearSoundHandle(qf::sound::Sound* sound);
        // Lets the sound go at once, without its end being heard.
        void Reset();

        // The symbol last started; kept after the sound ended.
        const Symbol& GetSound() const { return m_SoundSymbol; }
        bool IsEmpty() const { return m_Sound == nullptr; }
        // The last volume and muting asked for.
        float GetVolume() const { return m_Volume; }
        bool IsMuted() const { return m_Muted; }

    private:
        Symbol m_SoundSymbol;
        std::shared_ptr<qf::sound::Sound> m_Sound;
        std::function<void()> m_OnComplete;
        float m_Volume = 1.0f;
        bool m_Muted = false;
    };

protected:
    // Over the engine's manager, or another one (a test's).
    explicit GameSoundManager(qf::sound::SoundManager* engine = nullptr);

    qf::sound::SoundManager* GetEngine() const { return m_SoundManager; }

private:
    qf::sound::SoundManager* m_SoundManager;
    std::unordered_map<Symbol, CString> m_EventPaths;
    float m_Volume = 1.0f;
    bool m_Loaded = false;
};

} // namespace qf::app::sound
