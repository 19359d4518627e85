// The game scene's holder of layout data: while the scene lives it keeps the
// data of the layouts its HUD, icons and menus build most often, so that the
// layout cache does not load them again each time one is built.
#pragma once

#include <list>
#include <memory>

namespace qf::scene2d_new::layouts {
class SubLayoutEntity;
}

namespace qf::app {

class LayoutDataCache {
public:
    using LayoutDataPtr = std::shared_ptr<scene2d_new::layouts::SubLayoutEntity>;

    LayoutDataCache();
    ~LayoutDataCache();
    LayoutDataCache(const LayoutDataCache&) = delete;
    LayoutDataCache& operator=(const LayoutDataCache&) = delete;

    // Holds the data of every listed layout that the layout cache has, in
    // the list's order; names it lacks are skipped. What an earlier call
    // held is let go first.
    void Load();
    // Lets every held layout go.
    void Clear();

    bool IsLoaded() const { return m_Loaded; }
    const std::list<LayoutDataPtr>& GetLayoutData() const { return m_LayoutData; }

    // The layouts Load holds, in its order.
    static const char* const kLayoutNames[];
    static const int kLayoutNameCount;

private:
    std::list<LayoutDataPtr> m_LayoutData;
    bool m_Loaded = false;
};

} // namespace qf::app
