// The info-panel page's list, refresh and scrolling.
#include "worldview/ui/InfoPanel.h"

#include "game/IAppEngine.h"
#include "qf/Platform.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIList.h"

namespace qf::app {

// Gives the info panel's pages their shared behaviour. Each page creates its own UIList, and
// BindListToScroller hangs that list on the layout's scroller and picks a packing by device. A
// refresh event reaches the virtual Refresh before the widget sees it, so a page overrides Refresh
// to fill its list. The static helpers go through the engine and the platform, and answer null or
// false when either is absent.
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
    // The result of Refresh is dropped, so it cannot keep the event from the widget.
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

void InfoPanel::BindListToScroller(int gridAction)
{
    AssignWidgetToScroller(CString("SCROLLER"), m_List, CString("ARROW_ITEMS_RIGHT"), CString("ARROW_ITEMS_LEFT"));
    if (IsTablet()) {
        m_List->SetPackFunction([](UIList& list, float& width, float& height) {
            UIList::PackVertically(list, width, height, UIList::PackStretch);
        });
        return;
    }
    // gridAction is captured by value, so the packing does not depend on this call's parameter
    // still being alive.
    m_List->SetPackFunction([gridAction](UIList& list, float& width, float& height) {
        UIList::PackHorizontalGrid(list, width, height, gridAction);
    });
}

bool InfoPanel::IsContentPlaceholder(const NodePtr& child)
{
    return child && Symbol(child->GetIdentifier()) == Symbol(CONTENT);
}

ISceneGame* InfoPanel::GetGameScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

bool InfoPanel::IsTablet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

} // namespace qf::app
