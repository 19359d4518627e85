// The help layer as the game layer hands it out: an empty layer the game
// layer puts in the stack in the help modes, holding its guide widget, which
// may be null, and the word of what the help may show (build mode sets its
// screen's bits). The help screens fill it in.
#pragma once

#include "qf/layer/Layer.h"

#include <memory>

namespace qf::app {

class HelpGuideWidget;

class HelpLayer : public Layer {
public:
    HelpLayer();
    ~HelpLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // The guide widget; null while it has none.
    HelpGuideWidget* GetGuideWidget() const { return m_Guide.get(); }
    void SetGuideWidget(std::shared_ptr<HelpGuideWidget> guide) { m_Guide = std::move(guide); }
    // The guide widget, made when it has none.
    HelpGuideWidget* GetOrCreateGuideWidget();

    // Replaces the screen bits (0xF00) of the allow word by `flags`.
    void SetAllowFlags(int flags) { m_AllowFlags = (m_AllowFlags & ~kAllowScreenMask) | (flags & kAllowScreenMask); }
    int GetAllowFlags() const { return m_AllowFlags; }
    static constexpr int kAllowScreenMask = 0xF00;

private:
    std::shared_ptr<HelpGuideWidget> m_Guide;
    int m_AllowFlags = 0;
};

} // namespace qf::app
