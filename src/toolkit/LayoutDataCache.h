// The game scene's cache of layout data that its screens build from. For now
// it only knows whether it has been filled; the screens that read from it
// give it its contents.
#pragma once

namespace qf::app {

class LayoutDataCache {
public:
    LayoutDataCache();
    ~LayoutDataCache();

    // Fills the cache.
    void Load();
    // Empties it.
    void Clear();

    bool IsLoaded() const { return m_Loaded; }

private:
    bool m_Loaded = false;
};

} // namespace qf::app
