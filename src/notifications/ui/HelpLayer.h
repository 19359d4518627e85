// The help layer as the game layer hands it out: it holds its guide widget,
// which may be null. The help screens fill it in.
#pragma once

#include <memory>

namespace qf::app {

class HelpGuideWidget;

class HelpLayer {
public:
    HelpLayer() = default;
    ~HelpLayer();

    // The guide widget; null while it has none.
    HelpGuideWidget* GetGuideWidget() const { return m_Guide.get(); }
    void SetGuideWidget(std::shared_ptr<HelpGuideWidget> guide) { m_Guide = std::move(guide); }

private:
    std::shared_ptr<HelpGuideWidget> m_Guide;
};

} // namespace qf::app
