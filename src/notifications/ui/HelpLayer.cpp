// The help layer's guide widget goes with it.
#include "notifications/ui/HelpLayer.h"

#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

HelpLayer::HelpLayer() : Layer("HelpLayer") {}

HelpLayer::~HelpLayer() = default;

void HelpLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

HelpGuideWidget* HelpLayer::GetOrCreateGuideWidget()
{
    if (!m_Guide)
        m_Guide = std::make_shared<HelpGuideWidget>();
    return m_Guide.get();
}

} // namespace qf::app
