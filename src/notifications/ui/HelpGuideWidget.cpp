// The stand-in guide widget's answer.
#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

HelpGuideWidget::~HelpGuideWidget() = default;

bool HelpGuideWidget::HasGuide(const Symbol& /*guide*/) const
{
    return m_HasGuide;
}

} // namespace qf::app
