// The game's ambient sound beds. It records the tables it loads and counts
// its updates, until the sound layer plays ambience.
#pragma once

#include "qf/String.h"

#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app::sound {

class AmbientSoundManager {
public:
    static AmbientSoundManager& GetInstance();

    void Load(const char* path);
    void Update(const Timestep& timestep);

    const std::vector<CString>& GetLoadedPaths() const { return m_LoadedPaths; }
    int GetUpdateCount() const { return m_UpdateCount; }
    void ClearRecord();

private:
    AmbientSoundManager() = default;

    std::vector<CString> m_LoadedPaths;
    int m_UpdateCount = 0;
};

} // namespace qf::app::sound
