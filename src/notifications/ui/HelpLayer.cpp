// The help layer's guide widget goes with it.
#include "notifications/ui/HelpLayer.h"

#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

HelpLayer::~HelpLayer() = default;

HelpGuideWidget* HelpLayer::GetOrCreateGuideWidget()
{
    if (!m_Guide)
        m_Guide = std::make_shared<HelpGuideWidget>();
    return m_Guide.get();
}

} // namespace qf::app
