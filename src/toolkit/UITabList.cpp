// The tab row's set-up from its scrolling area, its width rules and packing.
#include "toolkit/UITabList.h"

#include "toolkit/Scrollable.h"
#include "toolkit/UIListItem.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "ui/StringHelper.h"

#include <algorithm>

namespace qf::app {

// Sizes and places tabs in one row. Setup stores the layout name and overlap and installs
// HorizontalTabFill as the pack function; UpdateWidths takes the width limits from a tab, and a
// change of selection packs the row again. The limits must be known before the row is packed,
// which is why AddTab calls UpdateWidths before it adds the item.
UITabList::UITabList(const Symbol& identifier) : UIList(identifier)
{
}

UITabList::~UITabList() = default;

void UITabList::Setup(const std::shared_ptr<UITabList>& tabList, const NodePtr& node)
{
    auto scrollable = std::dynamic_pointer_cast<Scrollable>(node);
    if (!scrollable || !tabList)
        return;
    scrollable->SetScrolledNode(tabList);
    const CString layout = scrollable->GetCustomPropertyString("Tab", CString());
    const CString overlapText = scrollable->GetCustomPropertyString("Overlap", CString());
    int overlap = 0;
    // A failed parse may have written to the number, so it is put back to 0.
    if (overlapText.empty() || !StringHelper::TryStringToInt(overlapText.c_str(), overlap))
        overlap = 0;
    tabList->Setup(std::string(layout.c_str()), overlap);
}

void UITabList::Setup(const std::string& tabLayoutName, int32_t overlap)
{
    Clear();
    m_TabLayoutName = tabLayoutName;
    m_TabOverlap = static_cast<float>(overlap);
    // The function holds a plain pointer to this list, so it must not outlive it.
    SetPackFunction([this](UIList& list, float& width, float& height) { HorizontalTabFill(list, width, height); });
}

void UITabList::UpdateWidths(const std::shared_ptr<LayoutWidget>& tab)
{
    // A negative minimum means that no limits were taken yet. A tab without a sub-layout entity
    // leaves it negative, so the next tab gets its chance.
    if (m_MinTabWidth >= 0.0f || !tab)
        return;
    auto entity = std::dynamic_pointer_cast<scene2d_new::layouts::SubLayoutEntity>(tab->GetLayoutEntity());
    if (!entity)
        return;
    m_MinTabWidth = static_cast<float>(entity->m_MinimumSize.m_Width);
    m_MaxTabWidth = static_cast<float>(entity->m_MaximumSize.m_Width);
}

void UITabList::OnItemSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item)
{
    UIList::OnItemSelected(identifier, item);
    // Comes after the base handler, so that packing reads the selection as that handler leaves it.
    Repack();
}

void UITabList::HorizontalTabFill(UIList& list, float& width, float& height) const
{
    width = 0.0f;
    height = 0.0f;
    if (list.GetChildren().empty())
        return;
    int visible = 0;
    for (const NodePtr& child : list.GetChildren()) {
        if (child->GetVisible())
            ++visible;
    }
    if (visible < 1)
        return;
    const float n = static_cast<float>(visible);
    const float k = m_WidenSelectedTab ? static_cast<float>(list.GetSelectedCount()) : 0.0f;
    const float x0 = list.GetLeft();
    const float x1 = list.GetRight();
    const float y0 = list.GetTop();
    const float y1 = list.GetBottom();
    const float w = x1 - x0;
    const float h = y1 - y0;
    const float left = std::min(x0, x1);
    const float top = std::min(y0, y1);
    // Each neighbouring pair shares one overlap, so the tabs' widths may add up to this much more
    // than the list's width.
    const float totalOverlap = (n - 1.0f) * m_TabOverlap;

    float selectedWidth = 0.0f;
    // The selected tab takes what is left once the others have their minimum, up to the maximum.
    // With width 300, overlap 10, limits 80 to 140 and one of three tabs selected: 300 + 20 - 160
    // = 160, cut to 140.
    if (k >= 1.0f)
        selectedWidth = std::min((w + totalOverlap - (n - k) * m_MinTabWidth) / k, m_MaxTabWidth);
    float otherWidth = m_MinTabWidth;
    // The others share the rest: (320 - 140) / 2 = 90. The test avoids a division by zero when
    // every visible tab is selected.
    if (n - k > 0.0f)
        otherWidth = std::min((w + totalOverlap - selectedWidth) / (n - k), m_MaxTabWidth);
    // Here k is 0 and the selected width is still 0, yet the loop below gives it to selected
    // items, so it must match the others.
    if (!m_WidenSelectedTab)
        selectedWidth = otherWidth;

    height = h;
    width = k * selectedWidth + (n - k) * otherWidth - totalOverlap;

    float cursor = left;
    for (const NodePtr& child : list.GetChildren()) {
        float tabWidth = 0.0f;
        if (auto* item = dynamic_cast<UIListItem*>(child.get())) {
            // A visible but fully transparent item was counted above and so narrows the others,
            // but it gets no box and does not move the cursor.
            if (!item->GetVisible() || item->GetColor().m_A == 0)
                continue;
            tabWidth = item->IsSelected() ? selectedWidth : otherWidth;
        } else {
            tabWidth = static_cast<float>(static_cast<int>(child->GetBounds().width));
        }
        child->SetBox(cursor, top, tabWidth, h, true);
        // The next tab starts inside this one: after a first tab of 140 with overlap 10, it starts
        // at 130.
        cursor += tabWidth - m_TabOverlap;
    }
}

} // namespace qf::app
