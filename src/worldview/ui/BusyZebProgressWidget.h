// The bar over a busy person, filled with the completed fraction of its
// current action; it shows only where the person is in view and not behind
// a wall or roof, and on the storey the world shows.
#pragma once

#include "worldview/ui/WorldObjectRef.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ProgressBar;

class BusyZebProgressWidget : public WorldspaceWidget {
public:
    // The distance towards the viewer within which a wall hides the bar.
    static constexpr float kWallSearchDistance = 1280.0f;

    explicit BusyZebProgressWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    BusyZebProgressWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BusyZebProgressWidget() override;

    // A child with the identifier PROGRESS becomes the bar.
    void AppendChild(const NodePtr& child) override;
    void OnUpdate(const Timestep& timestep) override;

    // The person is held weakly: once it is gone the bar stays as it was.
    void SetZeb(const ZebObject* zeb) { m_Zeb = WorldObjectRef<ZebObject>(zeb); }
    const ZebObject* GetZeb() const { return m_Zeb.Get(); }
    const std::shared_ptr<ProgressBar>& GetProgressBar() const { return m_ProgressBar; }

private:
    // Whether the person is in view with nothing in front of the anchor.
    bool IsUnobstructed() const;

    WorldObjectRef<ZebObject> m_Zeb;
    std::shared_ptr<ProgressBar> m_ProgressBar;
};

} // namespace qf::app
