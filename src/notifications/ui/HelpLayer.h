// The game layer's help screen: a layout layer in the help modes that hosts
// the help manager's guide widget, and the word of what the help may show
// (build mode sets its screen's bits while it is open).
#pragma once

#include "toolkit/LayoutLayer.h"

#include <memory>

namespace qf::app {

class HelpGuideWidget;

class HelpLayer : public LayoutLayer {
public:
    static constexpr int kInitialAllowFlags = 0x700;
    static constexpr int kAllowScreenMask = 0xF00;

    HelpLayer();
    ~HelpLayer() override;

    // The guide widget; null until one was made.
    HelpGuideWidget* GetGuideWidget() const { return m_GuideWidget.get(); }
    // The guide widget, made and added to the screen when there is none.
    HelpGuideWidget* GetOrCreateGuideWidget();

    // Replaces the screen bits (0xF00) of the allow word by `flags`.
    void SetAllowFlags(int flags) { m_AllowFlags = (m_AllowFlags & ~kAllowScreenMask) | (flags & kAllowScreenMask); }
    int GetAllowFlags() const { return m_AllowFlags; }

private:
    int m_AllowFlags = kInitialAllowFlags;
    std::shared_ptr<HelpGuideWidget> m_GuideWidget;
};

} // namespace qf::app
