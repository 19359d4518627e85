// A category button of the catalogue's strip.
#include "buildmode/ui/BuildModeCategoryTab.h"

#include "toolkit/Thumbnail.h"

namespace qf::app {

// Fills a catalogue category button from its tab data: Setup stores the category and title, sets
// icon, caption and animations, and Pulse later swaps in an attention animation.
BuildModeCategoryTab::BuildModeCategoryTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

BuildModeCategoryTab::BuildModeCategoryTab(const Symbol& identifier,
                                           const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

BuildModeCategoryTab::~BuildModeCategoryTab() = default;

void BuildModeCategoryTab::Setup(const BuildModeData::CategoryTabData& tab)
{
    m_Category = tab.m_Category;
    m_Title = tab.m_Title;
    // The Specials tab and tabs without an icon name leave the thumbnail as the layout has it.
    if (m_Category != BuyCategory(BuyCategory::Specials) && !tab.m_Icon.empty()) {
        if (std::shared_ptr<Thumbnail> thumbnail = GetCastNodeFromSymbolNoCreate<Thumbnail>(Symbol("THUMBNAIL")))
            thumbnail->SetIcon(CString(tab.m_Icon.c_str()));
    }
    SetPressingAnimations(Symbol("IDLE"), Symbol("ACTIVE"), Symbol("PRESSING"), Symbol("PRESSING"));
    SetStringID("CATEGORY", m_Title);
}

void BuildModeCategoryTab::Pulse()
{
    // Only the first symbol differs from those in Setup, so running Setup again ends the pulse.
    SetPressingAnimations(Symbol("ATTENTION"), Symbol("ACTIVE"), Symbol("PRESSING"), Symbol("PRESSING"));
}

} // namespace qf::app
