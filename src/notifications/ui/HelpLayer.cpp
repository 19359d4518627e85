// The help layer's guide widget lives as long as the layer.
#include "notifications/ui/HelpLayer.h"

#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

HelpLayer::HelpLayer() : LayoutLayer("HelpLayer") {}

HelpLayer::~HelpLayer() = default;

HelpGuideWidget* HelpLayer::GetOrCreateGuideWidget()
{
    if (!m_GuideWidget) {
        m_GuideWidget = std::make_shared<HelpGuideWidget>();
        AddLayoutChild(m_GuideWidget);
    }
    return m_GuideWidget.get();
}

} // namespace qf::app
