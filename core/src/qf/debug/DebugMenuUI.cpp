// The developer menu screen's listing, navigation, panels and layout.
#include "qf/debug/DebugMenuUI.h"

#include "qf/LayerEvents.h"
#include "qf/Path.h"
#include "qf/SystemShutdownItem.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuItem.h"
#include "qf/debug/DebugMenuSlider.h"
#include "qf/debug/FunctionAction.h"
#include "qf/debug/ValueActions.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/ScrollViewport.h"

#include <algorithm>

namespace qf {
namespace debug {

namespace {

// Used for the shared font and for the one made after the shutdown, so row heights agree in both
// cases.
constexpr float kFontSize = 14.0f;
// The narrowest list, however short its labels.
constexpr int kMinimumListWidth = 20;

// The sliders of an entry with `N` channels, each bound to its channel.
// Each slider shares its entry, so that a drag after the entry left the
// registry (the list is rebuilt at the next update) edits a live object.
template <int N>
std::shared_ptr<scene2d_new::Group> MakeChannelSliders(const std::shared_ptr<ChannelsAction<N>>& action)
{
    // The panel and its sliders have no bounds yet. SetActionPanel places the panel, then
    // ResizeSlidersInActionPanel divides it, in channel order from the left.
    auto panel = std::make_shared<scene2d_new::Group>();
    for (int i = 0; i < N; ++i) {
        auto slider = std::make_shared<DebugMenuSlider>(action->GetMinimum(i), action->GetMaximum(i));
        slider->m_Value = action->GetValue(i);
        // The index is copied because the handler runs long after this loop has ended.
        slider->m_ValueChanged = [action, i](float value) { action->SetValue(i, value); };
        panel->AppendChild(slider);
    }
    return panel;
}

} // namespace

float DebugMenuUI::Padding = 20.0f;
bool DebugMenuUI::EnableTapDisplay = false;
bool DebugMenuUI::EnableTapBlocking = false;

// The static is initialised once, on the first call, so later calls share one font until the
// shutdown empties the item.
std::shared_ptr<IFont> DebugMenuUI::GetFont()
{
    // The item is never deleted; the ordered shutdown lets the font go.
    static SystemShutdownSharedPointer<IFont>* s_Item =
        new SystemShutdownSharedPointer<IFont>(IFont::CreateDefaultFont(kFontSize));
    if (const std::shared_ptr<IFont>& font = s_Item->Get())
        return font;
    // After the shutdown a late draw still gets a font, held by nobody.
    return IFont::CreateDefaultFont(kFontSize);
}

// The sum is truncated, not rounded: a line height of 16.4 with a padding of 20 gives 36. Without
// a font a row is just the padding. AddMenuItemsToViewport computes its row height the same way,
// and the two must agree for the square close line to match the list's rows.
int DebugMenuUI::GetRowSize()
{
    const std::shared_ptr<IFont> font = GetFont();
    return static_cast<int>((font ? font->GetLineHeight() : 0.0f) + Padding);
}

DebugMenuUI::DebugMenuUI()
{
    m_ButtonColumn = std::make_shared<scene2d_new::Group>();
    AppendChild(m_ButtonColumn);
    // The close and back actions hold a plain `this`, so neither line may be run once the screen
    // is destroyed.
    m_CloseItem = std::make_shared<DebugMenuItem>("__close", "X",
                                                  std::make_shared<FunctionAction>([this] { OnDismiss(); }));
    m_CloseItem->SetLabelLayout(DebugMenuItem::LabelCentred);
    m_BackItem =
        std::make_shared<DebugMenuItem>("__back", "Back", std::make_shared<FunctionAction>([this] { OnBack(); }));
    m_BackItem->SetLabelLayout(DebugMenuItem::LabelVertical);
    m_ButtonColumn->AppendChild(m_CloseItem);
    m_ButtonColumn->AppendChild(m_BackItem);
    m_ListViewport = std::make_shared<scene2d_new::ScrollViewport>();
    m_ListViewport->SetScrollAxes(false, true);
    AppendChild(m_ListViewport);

    // The entries keep the addresses of static members, which stay valid after this screen is
    // gone. A new padding shows at the next listing or resize, since both read it afresh.
    DebugMenu::Add("Core/Debug Menu/Padding", &Padding, 0.0f, 50.0f);
    DebugMenu::Add("Core/Debug Menu/Display Taps", &EnableTapDisplay);
    DebugMenu::Add("Core/Debug Menu/Block Taps", &EnableTapBlocking);
}

DebugMenuUI::~DebugMenuUI() = default;

// Only tells the handler: the current path and an open panel stay as they are, so the menu can
// come back where it was left.
void DebugMenuUI::OnDismiss()
{
    if (m_DismissHandler)
        m_DismissHandler();
}

void DebugMenuUI::OnBack()
{
    // Tested before the panel, so at the top level Back dismisses even while a panel is open.
    if (m_CurrentPath.empty()) {
        OnDismiss();
        return;
    }
    if (m_ActionPanel) {
        // The lock ends with this block, before OnActivate takes it for itself.
        ScopedThreadLock hold(m_Lock);
        RemoveChild(m_ActionPanel);
        m_BackItem->SetLabel(m_CurrentPath);
        m_ActionPanel.reset();
    }
    // "Core/Renderer" has its last slash at 4 and becomes "Core". "Core" has none and becomes the
    // top level.
    const size_t slash = m_CurrentPath.rfind('/');
    m_CurrentPath = slash == CString::npos ? CString() : m_CurrentPath.substr(0, slash);
    OnActivate();
}

void DebugMenuUI::SetCurrentPath(const CString& path)
{
    m_CurrentPath = path;
    OnActivate();
}

// Rebuilds all lines from the registry instead of patching the old ones, so removed entries vanish
// and new ones appear. Scrolling starts again at the top.
void DebugMenuUI::OnActivate()
{
    ScopedThreadLock hold(m_Lock);
    if (m_ActionPanel) {
        RemoveChild(m_ActionPanel);
        m_ActionPanel.reset();
    }
    m_BackItem->SetLabel(m_CurrentPath);
    std::vector<std::shared_ptr<DebugMenuItem>> items;
    ActionList& list = ActionList::GetActionList();
    // The registry stays locked while its entries are read. Its lock is taken inside m_Lock, so
    // code that needs both must take them in this order or risk a deadlock.
    list.Lock();
    for (const NamedAction& entry : list.GetActions(m_CurrentPath)) {
        // The line carries the full path, since Choose hands it to SetCurrentPath: "Renderer"
        // inside "Core" becomes "Core/Renderer". At the top level the entry's name is already the
        // path.
        const CString name = m_CurrentPath.empty() ? entry.name : Path::Join(m_CurrentPath, entry.name);
        // A line made without an action is a folder to Choose, so an entry whose action is not
        // actionable is opened as a folder too.
        if (entry.action && entry.action->Actionable())
            items.push_back(std::make_shared<DebugMenuItem>(name, entry.name, entry.action));
        else
            items.push_back(std::make_shared<DebugMenuItem>(name, entry.name));
    }
    list.Unlock();
    AddMenuItemsToViewport(m_ListViewport, items);
}

// Works in two passes: the first appends the lines and finds the widest, the second gives them all
// that width and stacks them. The viewport must already be the list or the installed action panel,
// because Resize places only those two.
void DebugMenuUI::AddMenuItemsToViewport(const std::shared_ptr<scene2d_new::ScrollViewport>& viewport,
                                         const std::vector<std::shared_ptr<DebugMenuItem>>& items)
{
    viewport->ClearChildren();
    viewport->SetScroll(0, 0);
    // The viewport in its place first: the lines are laid out from its left
    // edge, which moves when the padding changed since the last listing.
    Resize();
    // For the list this is the right edge of the button column, for a choice panel the right edge
    // of the list.
    const int x0 = viewport->GetBounds().x;
    const std::shared_ptr<IFont> font = GetFont();
    const int rowHeight = static_cast<int>((font ? font->GetLineHeight() : 0.0f) + Padding);
    // Minimum widths of 12 and 75 give 75. With no lines at all the list keeps its 20.
    int width = kMinimumListWidth;
    for (const std::shared_ptr<DebugMenuItem>& item : items) {
        viewport->AppendChild(item);
        width = std::max(width, item->GetMinWidth());
    }
    int y = 0;
    // Three rows of 36 sit at 0, 36 and 72 and leave y at 108, the height of the content.
    for (const scene2d_new::NodePtr& child : viewport->GetChildren()) {
        child->SetBounds(BaseRectangle<int>{x0, y, width, rowHeight});
        y += rowHeight;
    }
    // The content width is known only now, and Resize takes the list's width and the panel's left
    // edge from it, hence the second Resize.
    viewport->SetContent(BaseRectangle<int>{x0, 0, width, y});
    Resize();
}

// Reads the screen's own bounds and the list's content, so both must be up to date before the
// call. It moves the panel itself but not the sliders within it.
void DebugMenuUI::Resize()
{
    const int s = GetRowSize();
    const BaseRectangle<int> screen = GetBounds();
    m_CloseItem->SetBounds(BaseRectangle<int>{0, 0, s, s});
    m_BackItem->SetBounds(BaseRectangle<int>{0, s, s, screen.height - s});
    const BaseRectangle<int>& content = m_ListViewport->GetContent();
    m_ListViewport->SetBounds(BaseRectangle<int>{s, 0, content.width, screen.height});
    if (m_ActionPanel) {
        // With a row size of 36 and a list 120 wide the panel starts at 156. On a screen 480 wide
        // that leaves it 324.
        const int x = content.x + content.width;
        m_ActionPanel->SetBounds(BaseRectangle<int>{x, 0, screen.width - x, screen.height});
    }
}

// The member changes only after the children do, because replacing or removing needs the old
// panel. Resize comes last so that it gives the new panel its bounds.
void DebugMenuUI::SetActionPanel(const std::shared_ptr<scene2d_new::Node>& panel)
{
    ScopedThreadLock hold(m_Lock);
    if (m_ActionPanel && panel)
        ReplaceChild(m_ActionPanel, panel);
    else if (m_ActionPanel)
        RemoveChild(m_ActionPanel);
    else if (panel)
        AppendChild(panel);
    m_ActionPanel = panel;
    Resize();
}

void DebugMenuUI::ResizeSlidersInActionPanel()
{
    // The cast also gives null when no panel is open, so one test covers both cases.
    auto* panel = dynamic_cast<scene2d_new::Group*>(m_ActionPanel.get());
    if (!panel)
        return;
    const BaseRectangle<int> box = panel->GetBounds();
    // Sliders keep a fixed width, however wide the panel is. With a width of 40 and a panel at 156
    // they start at 156, 196, 236 and so on.
    const int width = DebugMenuSlider::GetSliderWidth();
    int i = 0;
    for (const scene2d_new::NodePtr& child : panel->GetChildren())
        child->SetBounds(BaseRectangle<int>{box.x + width * i++, 0, width, box.height});
}

// Changes are gathered between updates, so many registrations in a row cost a single rebuild. The
// children are updated first, while the old lines are still in place.
void DebugMenuUI::OnUpdate(const Timestep& timestep)
{
    Group::OnUpdate(timestep);
    ActionList* list = ActionList::Get();
    if (list && list->GetChanged()) {
        // Cleared before the listing: a change that arrives during it raises the flag again and is
        // picked up by the next update.
        list->ClearChanged();
        OnActivate();
    }
}

bool DebugMenuUI::OnEvent(const Event& event)
{
    if (Node::OnEvent(event))
        return true;
    if (event.m_Type == EventLayerResize) {
        const auto& resize = static_cast<const LayerResizeEvent&>(event);
        // The bounds come first, since Resize reads the screen's size from them.
        SetBounds(BaseRectangle<int>{0, 0, resize.m_Width, resize.m_Height});
        Resize();
        return false;
    }
    if (event.m_Type == EventDebugMenuItemClick) {
        const auto& click = static_cast<const DebugMenuItemClickEvent&>(event);
        // Lines do not act on a tap themselves. Their click event climbs to the screen, which
        // decides here what it means.
        Choose(click.m_Name, click.m_Action);
    }
    return false;
}

// Tries the value types in turn. A null result tells Choose that the entry is either a choice or a
// plain command.
std::shared_ptr<scene2d_new::Group> DebugMenuUI::MakeSliderPanel(const std::shared_ptr<IAction>& action)
{
    if (auto value = std::dynamic_pointer_cast<FloatAction>(action)) {
        auto panel = std::make_shared<scene2d_new::Group>();
        auto slider = std::make_shared<DebugMenuSlider>(value->GetMinimum(), value->GetMaximum());
        slider->m_Value = value->GetValue();
        // The handler shares ownership of the entry, as the channel sliders do, so the entry lives
        // at least as long as the slider.
        slider->m_ValueChanged = [value](float v) { value->SetValue(v); };
        panel->AppendChild(slider);
        return panel;
    }
    // Colours are four channels too, each within its byte range.
    if (auto channels = std::dynamic_pointer_cast<ChannelsAction<4>>(action))
        return MakeChannelSliders(channels);
    if (auto channels = std::dynamic_pointer_cast<ChannelsAction<3>>(action))
        return MakeChannelSliders(channels);
    if (auto channels = std::dynamic_pointer_cast<ChannelsAction<2>>(action))
        return MakeChannelSliders(channels);
    return nullptr;
}

// The order of the tests decides what a tap does: no action means a folder, then come sliders,
// then choices, and whatever is left is run at once.
void DebugMenuUI::Choose(const CString& name, const std::shared_ptr<IAction>& action)
{
    if (!action) {
        SetCurrentPath(name);
        return;
    }
    if (std::shared_ptr<scene2d_new::Group> sliders = MakeSliderPanel(action)) {
        // The panel must have its bounds before the sliders are laid out, as they take their left
        // edge and height from it.
        SetActionPanel(sliders);
        ResizeSlidersInActionPanel();
        return;
    }
    if (auto* choices = dynamic_cast<ChoiceActionBase*>(action.get())) {
        std::vector<std::shared_ptr<DebugMenuItem>> lines;
        // A choice's select function calls into its entry: the line holds the
        // entry too, so that a tap after the entry left the registry is safe.
        for (const ChoiceActionBase::Choice& choice : choices->GetChoices()) {
            // A choice without a select function becomes a line that does nothing when tapped.
            auto select = [action, select = choice.select] {
                if (select)
                    select();
            };
            // A tap on such a line comes back through OnEvent to Choose. A FunctionAction is
            // neither a value nor a choice, so it is run there and the panel stays open.
            lines.push_back(std::make_shared<DebugMenuItem>(choice.label, choice.label,
                                                            std::make_shared<FunctionAction>(select)));
        }
        auto panel = std::make_shared<scene2d_new::ScrollViewport>();
        // Installed while still empty, so that Resize has placed it before the lines are laid out
        // from its left edge.
        SetActionPanel(panel);
        AddMenuItemsToViewport(panel, lines);
        return;
    }
    action->OnAction();
}

} // namespace debug
} // namespace qf
