// The info-panel page's list, refresh and scrolling.
#include "worldview/ui/InfoPanel.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/UIList.h"

namespace qf::app {

InfoPanel::InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity, String())
{
}

InfoPanel::InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, const String& title)
    : LayoutWidget(entity), m_List(std::make_shared<UIList>(Symbol())), m_Title(title)
{
}

InfoPanel::~InfoPanel() = default;

bool InfoPanel::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        Refresh(static_cast<const RefreshEvent&>(event));
    return LayoutWidget::OnEvent(event);
}

bool InfoPanel::Refresh(const RefreshEvent& event)
{
    (void)event;
    return false;
}

void InfoPanel::ScrollToItem(const Symbol& identifier)
{
    m_List->ScrollToItem(identifier, true);
}

} // namespace qf::app
