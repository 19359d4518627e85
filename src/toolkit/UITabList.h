// A list whose items are tabs in one horizontal row across the list's width:
// neighbouring tabs overlap, and the selected tab is made wider while the row
// fills the width within the tab layout's minimum and maximum widths.
#pragma once

#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "symbols/SymbolConstant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {

class UITabList : public UIList {
public:
    explicit UITabList(const Symbol& identifier);
    ~UITabList() override;

    // When `node` is a scrolling area: the list becomes what it scrolls, and
    // its "Tab" and "Overlap" properties give the tab layout and the overlap.
    // Any other node changes nothing.
    static void Setup(const std::shared_ptr<UITabList>& tabList, const NodePtr& node);
    // Empties the list, keeps the name and the overlap and packs the tabs in
    // a row from now on.
    void Setup(const std::string& tabLayoutName, int32_t overlap);
    // The first tab ever added fixes the minimum and maximum tab widths from
    // its layout; later tabs change nothing.
    void UpdateWidths(const std::shared_ptr<LayoutWidget>& tab);
    // The selection changed: the widths follow it.
    void OnItemSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item) override;
    // The pack function: places the tabs and gives the row's size.
    void HorizontalTabFill(UIList& list, float& width, float& height) const;

    // Builds a tab of class T from the tab layout and appends it; empty, and
    // nothing added, when the layout gives no T.
    template <class T>
    std::shared_ptr<T> AddTab(Symbol identifier);

    const std::string& GetTabLayoutName() const { return m_TabLayoutName; }
    float GetMinTabWidth() const { return m_MinTabWidth; }
    float GetMaxTabWidth() const { return m_MaxTabWidth; }
    float GetTabOverlap() const { return m_TabOverlap; }

    // Owners decide whether the selected tab is sized apart from the others.
    bool m_WidenSelectedTab = true;

protected:
    std::string m_TabLayoutName;
    float m_MinTabWidth = -1.0f;
    float m_MaxTabWidth = -1.0f;
    float m_TabOverlap = 0.0f;
};

template <class T>
std::shared_ptr<T> UITabList::AddTab(Symbol identifier)
{
    std::shared_ptr<T> tab = UILayoutFactory::CreateLayoutOfType<T>(identifier, CString(m_TabLayoutName.c_str()));
    if (!tab)
        return tab;
    UpdateWidths(tab);
    AddListItem(tab);
    tab->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESS), Symbol(PRESS));
    return tab;
}

} // namespace qf::app
