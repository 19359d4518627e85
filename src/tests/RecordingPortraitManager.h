// A portrait manager for tests: while it lives it stands in for the game's
// and records what it is asked.
#pragma once

#include "world/live/PortraitManager.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

class RecordingPortraitManager final : public PortraitManager {
public:
    RecordingPortraitManager() { Install(this); }
    ~RecordingPortraitManager() override
    {
        if (GetInstance() == this)
            Install(nullptr);
    }

    void DeleteAllPortraitFiles() override { ++m_DeleteAllCount; }
    void UnloadPortraits() override { ++m_UnloadCount; }
    void OnDraw(::m3g::Renderer* renderer) override
    {
        (void)renderer;
        ++m_DrawCount;
    }
    std::shared_ptr<TextureImage> GetPortrait(const Symbol& zebId, const Symbol& portraitType) override
    {
        m_Requested.emplace_back(zebId, portraitType);
        return nullptr;
    }
    void RefreshZebPortraits(const Symbol& zebId) override { m_Refreshed.push_back(zebId); }

    int m_DeleteAllCount = 0;
    int m_UnloadCount = 0;
    int m_DrawCount = 0;
    std::vector<std::pair<Symbol, Symbol>> m_Requested;
    std::vector<Symbol> m_Refreshed;
};

} // namespace qf::app
