// The game's one-shot sound events, positioned in the world or played as
// interface sounds. It records what it is asked to play, in order, until the
// sound layer plays them.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace Vectormath::Aos {
class Point3;
}

namespace qf::app::sound {

class GameSoundManager {
public:
    struct PlayedSound {
        // The event path: the symbol's text in lower case, "_" as "/".
        CString m_Event;
        // False for an interface sound, which has no position.
        bool m_Positioned = false;
        float m_X = 0.0f;
        float m_Y = 0.0f;
        float m_Z = 0.0f;
    };

    static GameSoundManager& GetInstance();

    // The event path of a sound symbol.
    static CString EventPathOf(const Symbol& sound);

    void Load();
    void PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position);
    void PlaySound2D(const Symbol& sound);

    bool IsLoaded() const { return m_Loaded; }
    const std::vector<PlayedSound>& GetPlayed() const { return m_Played; }
    void ClearPlayed() { m_Played.clear(); }

private:
    GameSoundManager() = default;

    bool m_Loaded = false;
    std::vector<PlayedSound> m_Played;
};

} // namespace qf::app::sound
