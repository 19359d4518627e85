// The people's portraits: rendered on demand, cached as textures and kept as
// files. This one records what it is asked, so callers can be checked.
#pragma once

#include "symbols/ZebSymbol.h"

#include <utility>
#include <vector>

namespace m3g {
class Renderer;
}

namespace qf::app {

class PortraitManager {
public:
    static PortraitManager* GetInstance();

    // Deletes every stored portrait file.
    void DeleteAllPortraitFiles() { ++m_DeleteAllCount; }
    // Drops the cached portrait textures.
    void UnloadPortraits() { ++m_UnloadCount; }
    // Renders the portraits waiting for the renderer.
    void OnDraw(::m3g::Renderer* renderer)
    {
        (void)renderer;
        ++m_DrawCount;
    }
    // The person's portrait of the type; the recording manager has none.
    void* GetPortrait(const Symbol& zebId, const Symbol& portraitType);
    // Marks the person's portraits for rendering again.
    void RefreshZebPortraits(const Symbol& zebId) { m_Refreshed.push_back(zebId); }

    int GetDeleteAllCount() const { return m_DeleteAllCount; }
    int GetUnloadCount() const { return m_UnloadCount; }
    int GetDrawCount() const { return m_DrawCount; }
    const std::vector<std::pair<Symbol, Symbol>>& GetRequested() const { return m_Requested; }
    const std::vector<Symbol>& GetRefreshed() const { return m_Refreshed; }
    // Forgets what was recorded.
    void Reset() { *this = PortraitManager(); }

private:
    int m_DeleteAllCount = 0;
    int m_UnloadCount = 0;
    int m_DrawCount = 0;
    std::vector<std::pair<Symbol, Symbol>> m_Requested;
    std::vector<Symbol> m_Refreshed;
};

} // namespace qf::app
