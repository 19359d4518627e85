// The circular menu: filling it with items and groups, its levels with their
// header and back entries, the ellipse its buttons sit on, and the
// transitions its buttons follow.
#include "contextmenus/ui/CircularContextMenu.h"

#include "contextmenus/ui/ContextMenuLayer.h"
#include "definitions/Action.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "sound/GameSoundManager.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/RelationshipProgressBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qf::app {
namespace {

// These three play through the sound manager when an entry is chosen, when the menu opens and when
// it closes. The select sound also goes to the buttons that open a group, while the header's
// switch and back buttons get an empty symbol instead.
const Symbol kSelectSound("SOUND_UI_MAINHUD_CONTEXTMENUITEMSELECT");
const Symbol kOpenSound("SOUND_UI_MAINHUD_CONTEXTMENUOPEN");
const Symbol kDismissSound("SOUND_UI_MAINHUD_CONTEXTMENUDISMISS");

// One query serves every menu. Being local to the function, it is built on first use, so
// installing it at start-up does not depend on the order in which globals are constructed.
CircularContextMenu::RechargeQuery& InstalledRechargeQuery()
{
    static CircularContextMenu::RechargeQuery s_Query;
    return s_Query;
}

String Localised(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// The click kind the menu's handlers are added for.
constexpr UIButton::ButtonEvent kClick = UIButton::ButtonEventClick;

// Adapts a plain callback to a button handler by dropping the button and pointer arguments.
ButtonMethod FromChoice(std::function<void()> onChosen)
{
    // An empty callback must stay an empty handler. Wrapped in the lambda it would pass the menu's
    // "is there a handler" tests and then throw when called.
    if (!onChosen)
        return ButtonMethod();
    return [onChosen = std::move(onChosen)](const UIButton*, uint32_t) { onChosen(); };
}

} // namespace

void ConfirmAction(const Symbol& title, const String& text, const ButtonMethod& handler)
{
    // With no message boxes installed nothing is asked and the handler does not run, so a
    // confirmed action is never carried out unasked.
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowConfirmation(title, text, handler, Symbol("SOUND_UI_GENERIC_SELECTITEM"),
                                Symbol("SOUND_UI_GENERIC_CANCELITEM"));
}

void CircularContextMenu::InstallRechargeQuery(RechargeQuery query)
{
    InstalledRechargeQuery() = std::move(query);
}

CircularContextMenu::Recharge CircularContextMenu::GetTargetRecharge() const
{
    const RechargeQuery& query = InstalledRechargeQuery();
    // Without a target or an installed query the default comes back: not rechargeable, progress 0.
    // Callers therefore need no null checks of their own.
    return m_Target && query ? query(m_Target) : Recharge();
}

// Sets the bar's text and the items' state together and remembers which look is on, so that
// OnRefreshEvent can leave both alone until the state flips.
void CircularContextMenu::ShowRecharged(bool recharged)
{
    if (m_StatusBar)
        m_StatusBar->SetStringID("ACTION_NAME", recharged ? Symbol("STRING_CONTEXT_MENU_CHARGED")
                                                          : Symbol("STRING_CONTEXT_MENU_CHARGING"));
    m_Root->SetRechargedState(recharged);
    m_Recharged = recharged;
}

CircularContextMenu::CircularContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
    , m_Root(std::make_shared<ContextMenuItem>())
    , m_ItemGroup(std::make_shared<scene2d_new::Group>())
{
    const Platform* platform = Platform::GetPlatform();
    // A starting width only: SetupBackground replaces it with the width of FINAL_BOUNDS when that
    // node exists and is not empty. Without a platform the narrower value is used.
    m_ArcWidth = platform && platform->IsTargetDeviceiPad() ? 620 : 320;
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        // The item size is read from the layout's data, without building a button. If the layout
        // is missing both sizes stay 0, and InitMaxItemCount then leaves its count alone.
        if (const auto layout = cache->GetLayoutData(CString("widget_button_context"))) {
            m_ItemWidth = layout->m_DefaultSize.m_Width;
            m_ItemHeight = layout->m_DefaultSize.m_Height;
        }
    }
}

CircularContextMenu::~CircularContextMenu() = default;

void CircularContextMenu::InitMaxItemCount()
{
    // Rows are 1.2 item heights apart and each row holds two items, one per side. A height of 500
    // with items of 50 gives 500 / 60 = 8 whole rows, so 16 items.
    if (const NodePtr final = GetNode(CString("FINAL_BOUNDS")); final && m_ItemHeight > 0)
        m_MaxItemCount = 2 * int(float(final->GetBounds().height) / (float(m_ItemHeight) * 1.2f));
}

void CircularContextMenu::SetTitle(const String& title)
{
    // A literal title has no string id, so the id of an earlier title is cleared. Otherwise
    // GetTitle would name a text that is no longer shown.
    m_Title = title;
    m_TitleID = Symbol();
}

void CircularContextMenu::SetTitle(const Symbol& textID)
{
    m_Title = Localised(textID);
    m_TitleID = textID;
}

CircularContextMenu::ItemPtr CircularContextMenu::MakeItem(ContextMenuItemType type, ContextMenuItemMode mode,
                                                           const String& text) const
{
    return std::make_shared<ContextMenuItem>(type, mode, text);
}

// Every other form of AddItem and AddItemWithConfirmation ends up here. The item joins the list of
// entries and then either the root level or a group below it, which is created on first use.
CircularContextMenu::ItemPtr CircularContextMenu::AddItem(const ButtonMethod& handler, const String& text,
                                                          const Symbol& group, bool forceGroup)
{
    // The mode is fixed when the item is made, so SetAttentionMode has to be called before the
    // items it should affect are added.
    const ContextMenuItemMode mode = m_AttentionMode ? ContextMenuItemMode::Attention : ContextMenuItemMode::Idle;
    ItemPtr item = MakeItem(ContextMenuItemType::Button, mode, text);
    // A press runs the handler at once and closes the menu on the next update.
    SetClickHandler(item, &CircularContextMenu::CloseLayerMenu);
    if (const std::shared_ptr<UIButton>& button = item->GetButton()) {
        // The close set above only schedules work for OnUpdate, so this handler runs while the
        // menu and its items still exist, although the close was registered first.
        if (handler)
            button->AddHandler(this, handler, kClick);
        button->AddHandler(this, [](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(kSelectSound); },
                           kClick);
    }
    if (item->GetButton()) {
        item->SetHandler(handler);
    } else {
        // Without its layout the item has no button: its choice does what a
        // press does, the handler at once and the close on the next update.
        item->SetHandler([this, handler](const UIButton* button, uint32_t pointer) {
            if (handler)
                handler(button, pointer);
            SetClickOnUpdate(&CircularContextMenu::CloseLayerMenu);
        });
    }
    item->SetIcon(group);
    // Recorded before grouping, so the index for GetItem follows the order of adding, whatever
    // group the item lands in or however the level is sorted later.
    m_Entries.push_back(item);

    if (group.IsEmpty()) {
        m_Root->AddChild(item);
        return item;
    }
    // Groups are looked up among the root's direct children only, as they are never nested here.
    if (ItemPtr found = FindGroup(group, m_Root->GetChildren())) {
        found->AddChild(item);
        // One forced item is enough to force the whole group: a later item with false does not
        // take it back.
        if (forceGroup)
            found->SetForceGroup(true);
        return item;
    }
    ItemPtr groupItem = MakeItem(ContextMenuItemType::Button, mode, Localised(group));
    groupItem->SetGroupID(group);
    groupItem->SetForceGroup(forceGroup);
    m_Root->AddChild(groupItem);
    // The handler holds a bare pointer on purpose. The group item owns its button and the button
    // its handler, so a shared pointer in there would keep all three alive for ever.
    ContextMenuItem* level = groupItem.get();
    if (const std::shared_ptr<UIButton>& button = groupItem->GetButton())
        SetMethodForButton(button, [this, level](const UIButton*, uint32_t) {
            // Showing the level clears the item group, which holds the very button being pressed,
            // so the change waits for the next update.
            SetClickOnUpdate([this, level] { ShowChildButtons(level); });
        }, kSelectSound);
    groupItem->AddChild(item);
    return item;
}

CircularContextMenu::ItemPtr CircularContextMenu::AddItem(const ButtonMethod& handler, const Symbol& textID,
                                                          const Symbol& group, bool forceGroup)
{
    ItemPtr item = AddItem(handler, Localised(textID), group, forceGroup);
    item->SetLabel(textID);
    return item;
}

CircularContextMenu::ItemPtr CircularContextMenu::AddItem(const ButtonMethod& handler, const Action* action)
{
    // Without an action there is no description or group to read: the entry gets an empty text and
    // sits at the root level.
    if (!action)
        return AddItem(handler, String(), Symbol(), false);
    ItemPtr item = AddItem(handler, Localised(action->GetDescription()), action->GetGroup(), action->GetForceGroup());
    item->SetAction(action);
    return item;
}

CircularContextMenu::ItemPtr CircularContextMenu::AddItemWithConfirmation(const Symbol& title, const String& text,
                                                                          const ButtonMethod& handler,
                                                                          const Action* action)
{
    // Choosing the entry only opens the box, and the menu closes on the next update while the box
    // still waits. The title, text and handler are captured by copy because closing releases the
    // item.
    ItemPtr item = AddItem(
        [title, text, handler](const UIButton*, uint32_t) { ConfirmAction(title, text, handler); }, action);
    item->SetConfirmation(title, text);
    return item;
}

void CircularContextMenu::AddSwitchZebItem(ButtonMethod handler)
{
    // SetupHeader reads this when the menu opens, so it must be set before OpenMenu for the switch
    // button to show.
    m_SwitchZebHandler = std::move(handler);
}

void CircularContextMenu::Empty()
{
    // Walks a copy, since RemoveChild changes the list being walked.
    for (const ItemPtr& child : std::vector<ItemPtr>(m_Root->GetChildren()))
        m_Root->RemoveChild(child);
    // The entries hold a second reference to each added item, so the items would outlive the
    // menu's levels if this list were kept.
    m_Entries.clear();
}

// Returns the first match or null. Ungrouped items have an empty group id, so an empty symbol
// would match one of them; AddItem deals with that case before it asks.
CircularContextMenu::ItemPtr CircularContextMenu::FindGroup(const Symbol& group, const std::vector<ItemPtr>& items)
{
    for (const ItemPtr& item : items)
        if (item->GetGroupID() == group)
            return item;
    return ItemPtr();
}

void CircularContextMenu::SetClickHandler(const ItemPtr& item, std::function<void()> function)
{
    const std::shared_ptr<UIButton>& button = item->GetButton();
    if (!button)
        return;
    button->SetHandler(this, [this, function = std::move(function)](const UIButton*, uint32_t) {
        SetClickOnUpdate(function);
    }, kClick);
}

// There is a single slot: a second click before the next update replaces the first, and only the
// later function runs.
void CircularContextMenu::SetClickOnUpdate(std::function<void()> function)
{
    m_PendingClick = std::move(function);
    m_ClickPending = true;
}

void CircularContextMenu::CloseLayerMenu()
{
    if (ContextMenuLayer* layer = ContextMenuLayer::GetContextMenuLayer())
        layer->CloseContextMenu();
}

void CircularContextMenu::OnUpdate(const Timestep& timestep)
{
    Widget::OnUpdate(timestep);
    if (m_ClickPending) {
        // The function may schedule another.
        std::function<void()> click = std::move(m_PendingClick);
        // The slot is emptied before the call, so a click scheduled from inside the function
        // survives until the next update instead of being wiped here.
        m_PendingClick = nullptr;
        m_ClickPending = false;
        if (click)
            click();
    }
    // State 0 means settled, 2 opening and 1 closing. In the last two the buttons follow the size
    // of BOUNDS relative to FINAL_BOUNDS: at 320 of 640 wide, sx is 0.5 and each button is halfway
    // out horizontally.
    if (m_TransitionState != 0 && m_Bounds && m_FinalBounds) {
        const BaseRectangle<int> bounds = m_Bounds->GetBounds();
        const BaseRectangle<int> final = m_FinalBounds->GetBounds();
        // An empty final rectangle would divide by zero; the buttons then stay where they are.
        if (final.width != 0 && final.height != 0) {
            const float sx = float(bounds.width) / float(final.width);
            const float sy = float(bounds.height) / float(final.height);
            for (const ItemPtr& child : m_Root->GetChildren())
                child->InterpolatePosition(sx, sy);
        }
    }
}

// The order matters. SetupBackground counts the items before header and back entries are added and
// sets the ellipse that PositionButton uses; the navigation must exist before the first level is
// laid out.
void CircularContextMenu::OpenMenu()
{
    SetupBackground();
    AppendChild(m_ItemGroup);
    AddNavigationButtons(m_Root.get());
    ShowChildButtons(m_Root.get());
    sound::GameSoundManager::GetInstance().PlaySound2D(kOpenSound);
    m_Open = true;
    // Set last because SetupBackground has reset it to 0. From here OnUpdate moves the buttons
    // until TransitionedIn.
    m_TransitionState = 2;
}

void CircularContextMenu::SetupBackground()
{
    // Only the root's own children count here, a group as one, and the header is not among them
    // yet.
    const size_t count = m_Root->GetChildren().size();
    SetNodeVisibility("ARC_HORIZ", count > 1);
    SetNodeVisibility("ARC_VERT", count <= 1);
    m_FinalBounds = GetNode(CString("FINAL_BOUNDS"));
    m_Bounds = GetNode(CString("BOUNDS"));
    if (m_FinalBounds) {
        const BaseRectangle<int> final = m_FinalBounds->GetBounds();
        if (final.width != 0) {
            // Squashes the circle computed from the width into an ellipse that fits the rectangle:
            // 600 by 300 gives a factor of 0.5. An empty rectangle keeps the earlier width and
            // factor.
            m_VerticalFactor = float(final.height) / float(final.width);
            m_ArcWidth = final.width;
        }
    }
    m_TransitionState = 0;
}

// Prepares one level and then recurses into its children. An item without children ends the
// recursion, so plain entries, titles and back entries pass through unchanged.
void CircularContextMenu::AddNavigationButtons(ContextMenuItem* item)
{
    if (item->GetChildren().empty())
        return;
    if (ContextMenuItem* parent = item->GetParent()) {
        ItemPtr back = MakeItem(ContextMenuItemType::Button, ContextMenuItemMode::Idle, Localised(Symbol("STRING_BACK")));
        SetClickHandler(back, [this, parent] { ShowChildButtons(parent); });
        // The back entry goes to the front first and the title after it, so the title ends up
        // ahead of it.
        item->AddChildFront(back);
    }
    String header;
    bool hasHeader = false;
    if (!item->GetGroupID().IsEmpty()) {
        header = Localised(item->GetGroupID());
        hasHeader = true;
    } else if (item == m_Root.get()) {
        header = m_Title;
        hasHeader = true;
    }
    if (hasHeader) {
        ItemPtr title = MakeItem(ContextMenuItemType::Title, ContextMenuItemMode::Idle, header);
        SetupHeader(title);
        item->AddChildFront(title);
    }
    // Groups of two or fewer join their parent's level unless forced.
    for (const ItemPtr& child : std::vector<ItemPtr>(item->GetChildren())) {
        // The group id test spares plain entries, which have no children either and would
        // otherwise be removed. A group is measured before the recursion gives it a title and back
        // entry, so a group of two counts as 2 and dissolves, while a group of three stays.
        if (child->GetChildren().size() <= 2 && !child->GetForceGroup() && !child->GetGroupID().IsEmpty()) {
            item->RemoveChild(child);
            item->AddChildren(child->GetChildren());
        }
    }
    // A fresh copy, so that items just lifted out of small groups are included and the dissolved
    // groups are not.
    for (const ItemPtr& child : std::vector<ItemPtr>(item->GetChildren()))
        AddNavigationButtons(child.get());
}

void CircularContextMenu::SetupHeader(const ItemPtr& header)
{
    const std::shared_ptr<UIButton>& button = header->GetButton();
    if (!button)
        return;
    // Each of the three nodes is optional: a header layout without one simply goes without that
    // feature.
    m_SwitchButton = button->GetCastNodeNoCreate<UIButton>(CString("BTN_SWITCH"));
    if (m_SwitchButton) {
        m_SwitchButton->SetVisible(static_cast<bool>(m_SwitchZebHandler));
        SetMethodForButton(m_SwitchButton, [this](const UIButton*, uint32_t) { OnPressSwitchZeb(); }, Symbol());
    }
    m_StatusBar = button->GetCastNodeNoCreate<RelationshipProgressBar>(CString("STATUS_ACTIVE"));
    if (m_StatusBar) {
        // A Zeb's relationship is left as the layout shows it; a rechargeable
        // object shows how far it has recharged; anything else has no status.
        const Recharge recharge = GetTargetRecharge();
        if (recharge.m_Rechargeable) {
            m_StatusBar->SetVisible(true);
            m_StatusBar->SetProgress(recharge.m_Progress);
            // Only a progress of exactly 1 counts as recharged; 0.99 still shows as charging and
            // keeps that state on the items.
            ShowRecharged(recharge.m_Progress == 1.0f);
        } else if (!m_Target) {
            m_StatusBar->SetVisible(false);
        }
    }
    if (const auto back = button->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"))) {
        SetMethodForButton(back, [this](const UIButton*, uint32_t) { OnPressBack(); }, Symbol());
        // It plays no sound, yet it is the menu's way back: the back key
        // presses it as it presses any screen's back.
        back->SetBackButton(true);
    }
}

void CircularContextMenu::ShowChildButtons(ContextMenuItem* item)
{
    m_ItemGroup->ClearChildren();
    // Sorting comes before placing because the index decides the position: the header sorts first,
    // and index 0 is the top of the ring.
    item->SortChildren();
    const std::vector<ItemPtr>& children = item->GetChildren();
    const int count = static_cast<int>(children.size());
    for (int index = 0; index < count; ++index) {
        // An item without a button is not drawn but still takes its place on the ring.
        if (children[size_t(index)]->GetButton())
            m_ItemGroup->AppendChild(children[size_t(index)]->GetButton());
        PositionButton(index, count, children[size_t(index)]);
    }
    // A level chosen while the menu is settled opens at once.
    if (m_TransitionState == 0)
        for (const ItemPtr& child : children)
            child->InterpolatePosition(1.0f, 1.0f);
}

void CircularContextMenu::PositionButton(int index, int count, const ItemPtr& item)
{
    const std::shared_ptr<UIButton>& button = item->GetButton();
    const BaseRectangle<int> buttonBounds = button ? button->GetBounds() : BaseRectangle<int>();
    const int bw = buttonBounds.width;
    const int bh = buttonBounds.height;
    const BaseRectangle<int> bounds = GetBounds();
    const int left = bounds.x;
    const int top = bounds.y;
    const int width = bounds.width;
    const int height = bounds.height;

    // Works on a circle first and flattens it at the end. The first half of the items runs down
    // the right side, the rest back up the left. With five items and a radius of 200, half is 3
    // and k runs 0, 1, 2, 2, 1.
    const int radius = m_ArcWidth / 2;
    const int half = (count + 1) / 2;
    const int k = index < half ? index : count - index;
    // Rows divide the diameter evenly but are never closer than a button's height. For five items
    // that is 400 / 3 = 133, giving rows at -200, -67 and 67.
    const float step = std::max(float(bh), 2.0f * float(radius) / float(half));
    float y = float(-radius) + float(k) * step;
    // Past the bottom of the ellipse there is no real root: such buttons go
    // on down the vertical axis instead of taking a position of NaN.
    const float radicand = float(radius * radius) - y * y;
    float x = radicand > 0.0f ? std::sqrt(radicand) : 0.0f;
    // Narrows the ring so that its widest button just touches the edge of the menu. With a width
    // of 320, a button of 100 and an arc of 320, the largest x of 160 becomes 110.
    if (m_ArcWidth > width - bw)
        x = x * float(width - bw) / float(m_ArcWidth);
    const int xi = static_cast<int>(x);
    // A button slightly off the axis would overlap its mirror image, so it is moved out to half
    // the layout's item width. Offsets below 11 stay as they are, near the axis.
    if (xi >= 11 && float(xi) < float(bw) * 0.5f)
        x = float(m_ItemWidth) * 0.5f;
    if (index >= half)
        x = -x;
    y = y * m_VerticalFactor;
    // The start is the centre of the menu, less half the button, because positions are top left
    // corners. The offset leads from there to the place on the ring.
    item->SetStart(float(left + width / 2 - bw / 2), float(top + height / 2 - bh / 2), 0.0f);
    item->SetOffset(x, y, 0.0f);
    item->InterpolatePosition(0.0f, 0.0f);
}

void CircularContextMenu::TransitionedIn()
{
    m_TransitionState = 0;
    // Puts the buttons at their exact final places, since OnUpdate stops moving them once the
    // state is 0.
    for (const ItemPtr& child : m_Root->GetChildren())
        child->InterpolatePosition(1.0f, 1.0f);
}

void CircularContextMenu::OnTransitionOut()
{
    // Any state but 0 makes OnUpdate follow the bounds again, now as they shrink.
    m_TransitionState = 1;
}

void CircularContextMenu::CloseMenu()
{
    // A second call finds the menu closed and neither plays the sound nor releases anything.
    // Items, title, target and switch handler are all dropped, so a menu has to be filled again
    // before it is reopened.
    if (m_Open) {
        sound::GameSoundManager::GetInstance().PlaySound2D(kDismissSound);
        Empty();
        m_ItemGroup->ClearChildren();
        RemoveChild(m_ItemGroup);
        m_Title = String();
        m_TitleID = Symbol();
        m_SwitchButton.reset();
        m_StatusBar.reset();
        m_Target = nullptr;
        m_SwitchZebHandler = nullptr;
    }
    m_Open = false;
}

void CircularContextMenu::OnPressSwitchZeb()
{
    if (m_SwitchZebHandler) {
        // Taken out before the call, so the handler runs once, and it stays alive even if it
        // closes the menu, which clears the member.
        const ButtonMethod handler = std::move(m_SwitchZebHandler);
        m_SwitchZebHandler = nullptr;
        handler(m_SwitchButton.get(), 0xFFFFFFFFu);
    }
    // The handler may have closed the menu already. Unlike an entry's press this closes directly,
    // without waiting for an update.
    if (m_Open)
        CloseLayerMenu();
}

void CircularContextMenu::OnPressBack()
{
    if (GameLayer* game = GameLayer::GetInstance())
        if (IconLayer* icons = game->GetIconLayer())
            icons->ShowObjectActionEffects();
    CloseLayerMenu();
}

bool CircularContextMenu::OnRefreshEvent(const RefreshEvent&)
{
    const Recharge recharge = GetTargetRecharge();
    if (!m_StatusBar || !recharge.m_Rechargeable)
        return false;
    m_StatusBar->SetProgress(recharge.m_Progress);
    const bool recharged = recharge.m_Progress == 1.0f;
    // The text and the items change only when the state flips, while the progress above follows
    // every refresh.
    if (recharged != m_Recharged)
        ShowRecharged(recharged);
    return false;
}

bool CircularContextMenu::OnEvent(const Event& event)
{
    bool handled = false;
    if (event.m_Type == EventRefresh)
        handled = OnRefreshEvent(static_cast<const RefreshEvent&>(event));
    // The base class is called first in the expression, so it sees the event even when the refresh
    // was handled.
    return LayoutWidget::OnEvent(event) || handled;
}

bool CircularContextMenu::SendEvent(const Event& event)
{
    // The menu's own buttons get the event before it is swallowed below.
    const bool handled = LayoutWidget::SendEvent(event);
    // No press, move or release passes through the menu to the world.
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove || event.m_Type == EventPointerRelease)
        return true;
    return handled;
}

// ---- The forms the code that fills a menu uses ----
ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Symbol& textID,
                                              const Symbol& group, bool forceGroup)
{
    // The reference stays valid while the menu owns the item, which is until Empty or CloseMenu
    // releases it.
    return *AddItem(FromChoice(std::move(onChosen)), textID, group, forceGroup);
}

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const String& text,
                                              const Symbol& group, bool forceGroup)
{
    return *AddItem(FromChoice(std::move(onChosen)), text, group, forceGroup);
}

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Action* action)
{
    return *AddItem(FromChoice(std::move(onChosen)), action);
}

ContextMenuItem& CircularContextMenu::AddItemWithConfirmation(const Symbol& title, const String& text,
                                                              std::function<void()> onChosen,
                                                              const Action* action)
{
    return *AddItemWithConfirmation(title, text, FromChoice(std::move(onChosen)), action);
}

void CircularContextMenu::AddSwitchZebItem(std::function<void()> onChosen)
{
    AddSwitchZebItem(FromChoice(std::move(onChosen)));
}

const ContextMenuItem* CircularContextMenu::GetItem(int index) const
{
    // The index counts added entries, not places on the ring, so headers, back entries and groups
    // cannot be reached through it.
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Entries[size_t(index)].get();
}

} // namespace qf::app
