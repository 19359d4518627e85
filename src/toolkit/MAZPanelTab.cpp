// The tab's title and icon.
#include "toolkit/MAZPanelTab.h"

#include "toolkit/Thumbnail.h"

namespace qf::app {

MAZPanelTab::MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

MAZPanelTab::MAZPanelTab(const Symbol& identifier,
                         const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MAZPanelTab::~MAZPanelTab() = default;

void MAZPanelTab::Setup(const Symbol& textID, const CString& iconPath)
{
    m_TitleID = textID;
    m_IconPath = iconPath;
    SetStringID("TEXT", textID);
    if (std::shared_ptr<Thumbnail> icon = GetCastNodeNoCreate<Thumbnail>(CString("ICON")))
        icon->SetIcon(iconPath);
}

} // namespace qf::app
