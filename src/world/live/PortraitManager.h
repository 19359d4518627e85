// The people's portraits: rendered on demand, cached as textures and kept as
// files. The portrait work builds them; until then every call does nothing
// and there is no portrait.
#pragma once

#include "symbols/ZebSymbol.h"

namespace m3g {
class Renderer;
}

namespace qf::app {

class PortraitManager {
public:
    virtual ~PortraitManager() = default;
    PortraitManager(const PortraitManager&) = delete;
    PortraitManager& operator=(const PortraitManager&) = delete;

    // The installed manager, else the game's own.
    static PortraitManager* GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(PortraitManager* manager);

    // Deletes every stored portrait file.
    virtual void DeleteAllPortraitFiles() {}
    // Drops the cached portrait textures.
    virtual void UnloadPortraits() {}
    // Renders the portraits waiting for the renderer.
    virtual void OnDraw(::m3g::Renderer* renderer) { (void)renderer; }
    // The person's portrait of the type; none yet.
    virtual void* GetPortrait(const Symbol& zebId, const Symbol& portraitType);
    // Marks the person's portraits for rendering again.
    virtual void RefreshZebPortraits(const Symbol& zebId) { (void)zebId; }

protected:
    PortraitManager() = default;
};

} // namespace qf::app
