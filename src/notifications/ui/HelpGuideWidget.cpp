// The stand-in guide widget: its list of guides and its set answer.
#include "notifications/ui/HelpGuideWidget.h"

#include <algorithm>

namespace qf::app {

HelpGuideWidget::~HelpGuideWidget() = default;

bool HelpGuideWidget::HasGuide(const Symbol& guide) const
{
    return m_HasGuide || GetGuide(guide) != nullptr;
}

const HelpGuideWidget::Guide* HelpGuideWidget::GetGuide(const Symbol& guide) const
{
    const auto it = std::find_if(m_Guides.begin(), m_Guides.end(), [&](const Guide& held) { return held.m_ID == guide; });
    return it != m_Guides.end() ? &*it : nullptr;
}

void HelpGuideWidget::AddGuide(const Symbol& id, const Symbol& target, const BuyCategory& category)
{
    m_Guides.push_back(Guide {id, target, category});
}

void HelpGuideWidget::RemoveGuide(const Symbol& id)
{
    m_Guides.erase(std::remove_if(m_Guides.begin(), m_Guides.end(), [&](const Guide& held) { return held.m_ID == id; }),
                   m_Guides.end());
}

} // namespace qf::app
