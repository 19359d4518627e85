// The game's music: which piece plays. It records what it is asked, until
// the sound layer plays music.
#pragma once

#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app::sound {

class MusicManager {
public:
    struct MusicRequest {
        Symbol m_Music;
        bool m_Flag = false;
    };

    static MusicManager& GetInstance();

    void Update(const Timestep& timestep);
    void PlayMusic(const Symbol& music, bool flag);

    const std::vector<MusicRequest>& GetRequests() const { return m_Requests; }
    int GetUpdateCount() const { return m_UpdateCount; }
    void ClearRecord();

private:
    MusicManager() = default;

    std::vector<MusicRequest> m_Requests;
    int m_UpdateCount = 0;
};

} // namespace qf::app::sound
