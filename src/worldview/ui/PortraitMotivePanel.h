// The HUD panel that shows the active Zeb's portrait with a mood bar and one
// bar per need; a need that changes glows red when low, green otherwise. It
// carries the cupcake button.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"
#include "worldview/ui/WorldObjectRef.h"

#include <memory>
#include <unordered_map>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CupcakeButton;
class Portrait;
class ProgressBar;
class ZebObject;

class PortraitMotivePanel : public LayoutWidget {
public:
    // New values up to this glow red, above it green.
    static constexpr float kGlowThreshold = 0.28f;

    explicit PortraitMotivePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PortraitMotivePanel() override;

    void Init() override;
    void AppendChild(const NodePtr& child) override;
    bool OnEvent(const Event& event) override;

    // The Zeb shown (held weakly: once it is gone the panel shows nothing).
    void SetZeb(const ZebObject* zeb);
    // Follows the Zeb's needs.
    void Refresh();

    const std::shared_ptr<ProgressBar>& GetMoodBar() const { return m_MoodBar; }
    std::shared_ptr<ProgressBar> GetMotiveBar(const Symbol& motive) const;
    const std::shared_ptr<Portrait>& GetPortrait() const { return m_Portrait; }

private:
    void SetupMotiveProgressBar(const Symbol& motive);

    std::unordered_map<Symbol, std::shared_ptr<ProgressBar>> m_MotiveBars;
    std::shared_ptr<CupcakeButton> m_CakeButton;
    std::shared_ptr<ProgressBar> m_MoodBar;
    std::shared_ptr<Portrait> m_Portrait;
    WorldObjectRef<ZebObject> m_Zeb;
};

} // namespace qf::app
