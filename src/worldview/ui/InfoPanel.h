// The base of the info panel's pages: a page owns a scrolling list of items
// and a title, refreshes on the interface refresh event and can centre an
// item of its list.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ISceneGame;
class RefreshEvent;
class UIList;

class InfoPanel : public LayoutWidget {
public:
    explicit InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    InfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity, const String& title);
    ~InfoPanel() override;

    // A refresh event runs Refresh first; every event then goes to the
    // widget.
    bool OnEvent(const Event& event) override;
    // Nothing here; reports nothing handled.
    virtual bool Refresh(const RefreshEvent& event);
    // Centres the item with that identifier, without animation.
    virtual void ScrollToItem(const Symbol& identifier);

    const std::shared_ptr<UIList>& GetList() const { return m_List; }
    const String& GetTitle() const { return m_Title; }

    // The game scene the pages show; null while another scene runs.
    static ISceneGame* GetGameScene();
    // Whether the HUD is laid out for a tablet.
    static bool IsTablet();

protected:
    // Binds the list to the "SCROLLER" area and its arrows; a tablet stacks
    // the items, other devices lay them out in a horizontal grid with the
    // given cross-axis action.
    void BindListToScroller(int gridAction);
    // The layout's CONTENT child, which pages that fill their own list leave
    // out.
    static bool IsContentPlaceholder(const NodePtr& child);

    std::shared_ptr<UIList> m_List;
    String m_Title;
};

} // namespace qf::app
