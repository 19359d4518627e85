// The tablet's build-mode screen: set-up, menu tabs, categories, refresh,
// close and the transitions of the screen and its panel.
#include "buildmode/live/BuildModeLayerIPad.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeList.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateFloorConstruction.h"
#include "buildmode/live/states/StatePoolConstruction.h"
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "qf/Platform.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIToggle.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/ZebWorld.h"

#include <cstring>

namespace qf::app {
namespace {

// Turns a tap on a menu tab into a category, and the category into a running construction tool or
// a filled item list. PressedMenuTab marks the tab and has the category strip populate; the
// strip's choice arrives in OnCategoryClick, which ends the last tool and starts the next or fills
// the list. m_CurrentCategory tells whether a tool must be ended; m_RefreshPending requests
// RefreshInternal and keeps that choice silent. OnSetup comes first, since it makes the nodes the
// others work on. Beside this, UpdateTransitions starts the clip for a new target and
// OnTransitionFinished settles it.
const Symbol& TransitionClip()
{
    // Built on the first call, so it does not depend on the order in which source files initialise
    // their statics.
    static const Symbol s_Clip("TRANSITION_IN");
    return s_Clip;
}

const Symbol& ActiveClip()
{
    static const Symbol s_Clip("ACTIVE");
    return s_Clip;
}

// What the help layer lets through while the screen is open, and after.
constexpr int kHelpAllowWhileOpen = 0x800;
// Shares no bit with the value above: 0x700 is bits 8 to 10, 0x800 is bit 11.
constexpr int kHelpAllowAfterClose = 0x700;

void SetHelpAllowFlags(int flags)
{
    if (const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer())
        help->SetAllowFlags(flags);
}

// An exact match with one of three categories. Roof is not among them, so it fills the list
// although the House tab can offer it.
bool IsConstructionTool(const BuyCategory& category)
{
    return category == BuyCategory(BuyCategory::Construction) ||
           category == BuyCategory(BuyCategory::PoolConstruction) ||
           category == BuyCategory(BuyCategory::FloorConstruction);
}

// Only informs. Both callers return right after it and leave the state stack as it was.
void ShowUncommittedMessage()
{
    MessageBox::CreateMessage(Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"),
                              Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

// Whether leaving the state would lose something the player has not
// committed.
bool HoldsUncommitted(const BuildModeState& state)
{
    // A state that skips the exit check wins over its own PreventExit, which is then not asked.
    return !state.GetSkipExitCheck() && state.PreventExit();
}

} // namespace

// buildMode may be null, so OnCategoryClick, OnExpandButtonPressed and OnClose test it before use.
BuildModeLayerIPad::BuildModeLayerIPad(BuildMode* buildMode) : BuildModeLayer(buildMode) {}

BuildModeLayerIPad::~BuildModeLayerIPad()
{
    // The list holds the scroller weakly; the scroller must not keep a list
    // that no one else does.
    if (m_ItemScroller) {
        m_ItemScroller->SetScrolledNode(nullptr);
        m_ItemScroller->SetArrowLeft(nullptr);
        m_ItemScroller->SetArrowRight(nullptr);
    }
    // OnSetup gave the strip a raw pointer to this screen. It is cleared only while it still
    // points here, so a strip handed to another layer keeps that one.
    if (m_CategoryTabs && m_CategoryTabs->GetLayer() == this)
        m_CategoryTabs->SetLayer(nullptr);
}

// Null before set-up, for the empty symbol (no guide) and for a tab the layout lacks, so callers
// have to test the result.
std::shared_ptr<UIToggle> BuildModeLayerIPad::GetMenuTab(const Symbol& name) const
{
    if (!m_ScreenWidget || name == Symbol())
        return nullptr;
    return m_ScreenWidget->GetCastNodeFromSymbolNoCreate<UIToggle>(name);
}

// Asks the toggle itself rather than m_ActiveTab; a missing tab counts as not active.
bool BuildModeLayerIPad::IsInMode(const Symbol& tab) const
{
    const std::shared_ptr<UIToggle> toggle = GetMenuTab(tab);
    return toggle && toggle->GetState() == UIToggle::ToggleStateActive;
}

bool BuildModeLayerIPad::IsInMode(BuildModeData::BuildModeCategory kind) const
{
    return IsInMode(BuildModeData::CategoryToSymbol(kind));
}

void BuildModeLayerIPad::GotoInventory(BuyCategory category)
{
    // PressedMenuTab returns early for the tab that is already active, so new contents of an open
    // inventory are shown through a refresh instead.
    if (m_InventoryTabActive) {
        m_RefreshPending = true;
        return;
    }
    if (const std::shared_ptr<UIToggle> inventory = GetMenuTab(Symbol(kInventoryTab)))
        PressedMenuTab(inventory, category, false);
}

void BuildModeLayerIPad::PlaySound(const char* sound) const
{
    sound::GameSoundManager::GetInstance().PlaySound(Symbol(sound), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

void BuildModeLayerIPad::EmptyList()
{
    if (m_List) {
        m_List->Clear();
        m_List->Repack();
    }
}

// ---- set-up ----

void BuildModeLayerIPad::OnSetup()
{
    ClearScene();
    m_ScreenWidget = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(CString(kLayout)));
    if (!m_ScreenWidget) {
        // Without the game's layout factory the tree is not the game's
        // widgets: an empty screen still counts as set up.
        m_ScreenWidget = std::make_shared<LayoutWidget>();
        AddLayoutChild(m_ScreenWidget);
    }
    m_TransitionNodes[kScreen] = m_ScreenWidget;
    // May be null in a layout without the panel; the loop below and UpdateTransitions test each
    // entry.
    m_TransitionNodes[kMainPanel] = m_ScreenWidget->GetCastNodeNoCreate<LayoutWidget>(CString("MAIN"));
    // Both parts wait at the hidden end of their in-animation; the base's
    // first request plays it forward.
    for (const std::shared_ptr<LayoutWidget>& node : m_TransitionNodes)
        if (node)
            node->SetAnimation(TransitionClip().GetSymbol(), 0.0f, true, 1.0f);

    // The guided tab and category, else where the last visit left off.
    const Symbol guidedTab = GetHelpGuideMenuTab();
    std::shared_ptr<UIToggle> tab = GetMenuTab(guidedTab);
    BuyCategory category = GetHelpGuideCategoryTab();
    if (!tab)
        tab = GetMenuTab(Symbol(s_DefaultTab.c_str()));
    // The category falls back separately from the tab and need not belong to it: a garden guide
    // with Kitchen as default still opens on OutdoorGarden, because the strip chooses among its
    // own.
    if (category == BuyCategory::None)
        category = s_DefaultCategory;

    // While a tab guide is active only the guided tab and the inventory can
    // be chosen.
    for (const char* name : kMenuTabs) {
        const std::shared_ptr<UIToggle> toggle = GetMenuTab(Symbol(name));
        if (!toggle)
            continue;
        // The toggle keeps its click handler, so a shared pointer captured in it would make the
        // toggle own itself and never be freed.
        const std::weak_ptr<UIToggle> weak = toggle;
        toggle->AddClickHandler([this, weak](const UIToggle*) {
            if (const std::shared_ptr<UIToggle> clicked = weak.lock())
                PressedMenuTab(clicked, BuyCategory::None, true);
        });
        // With a guide to the garden tab, Items and House are disabled while Inventory and Garden
        // stay open; without a guide the first test fails and all four are open.
        toggle->SetDisabled(guidedTab != Symbol() && guidedTab != Symbol(name) &&
                            std::strcmp(name, kInventoryTab) != 0);
    }

    SetStoreButton();
    // Not forced, so an uncommitted object can refuse the close.
    SetMethodForButton(CString("BTN_HOME"), [this](const UIButton*, uint32_t) { OnClose(false); }, Symbol());
    SetMethodForButton(CString("BTN_EXPAND"), [this](const UIButton*, uint32_t) { OnExpandButtonPressed(); }, Symbol());

    // Starting texts only: ShowConstructionTutorialText sets both again whenever it shows the
    // lines.
    m_ScreenWidget->SetStringID("BUILD_TUTORIAL1", Symbol("STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT"));
    m_ScreenWidget->SetStringID("BUILD_TUTORIAL2", Symbol("STRING_INSTRUCTIONS_BUILDMODE"));

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && !save->GetBuildings().BuildModeIsUnlocked())
        if (const NodePtr house = m_ScreenWidget->GetNode(CString("BUTTON_TAB_HOUSE")))
            house->SetEnabled(false);

    m_ItemScroller = m_ScreenWidget->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    if (!m_ItemScroller) {
        // A layout without its scroller still gets a list to fill, off screen.
        m_ItemScroller = std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal);
    }
    // List and scroller must both exist before the first PressedMenuTab below, since choosing a
    // tab can fill the list through OnCategoryClick.
    m_List = std::make_shared<BuildModeList>(m_BuildMode, m_ItemScroller);
    m_ItemScroller->SetScrolledNode(m_List);
    m_ItemScroller->SetArrowLeft(m_ScreenWidget->GetNode(CString("ARROW_ITEMS_LEFT")));
    m_ItemScroller->SetArrowRight(m_ScreenWidget->GetNode(CString("ARROW_ITEMS_RIGHT")));
    m_ItemScroller->EnableLowFriction(true);

    m_CategoryTabs = m_ScreenWidget->GetCastNodeNoCreate<BuildModeCategoryTabScrollable>(CString("WIDGET_SLIDE"));
    if (m_CategoryTabs) {
        // Set before the first Populate, so that the category the strip chooses can reach
        // OnCategoryClick.
        m_CategoryTabs->SetLayer(this);
        const Platform* platform = Platform::GetPlatform();
        if (platform && platform->IsTargetDeviceiPad()) {
            m_CategoryTabs->SetArrowLeft(m_ScreenWidget->GetNode(CString("ARROW_CATEGORY_LEFT")));
            m_CategoryTabs->SetArrowRight(m_ScreenWidget->GetNode(CString("ARROW_CATEGORY_RIGHT")));
        }
    }

    if (const NodePtr inventory = m_ScreenWidget->GetNode(CString(kInventoryTab))) {
        const BaseRectangle<int> bounds = inventory->GetBounds();
        // A copy taken once; it does not follow the tab if the node moves later.
        m_InventoryButtonBounds = Bounds{bounds.x, bounds.y, bounds.width, bounds.height};
    }

    // Needs the list, the scroller and the strip from above. Without any tab the screen opens with
    // no category.
    if (tab)
        PressedMenuTab(tab, category, true);
    SetHelpAllowFlags(kHelpAllowWhileOpen);
    BuildModeLayer::OnSetup();
}

// ---- menu tabs ----

void BuildModeLayerIPad::PressedMenuTab(const std::shared_ptr<UIToggle>& toggle, BuyCategory category, bool suppress)
{
    if (!toggle)
        return;
    if (suppress)
        SuppressAnimation(toggle, ActiveClip());
    // Choosing the active tab again restarts no tool and plays no sound; its clip is suppressed
    // even when the caller did not ask for that.
    if (toggle.get() == m_ActiveTab) {
        SuppressAnimation(toggle, ActiveClip());
        return;
    }
    // Has to run before m_CurrentCategory is reset below: it reads the old category to learn
    // whether a tool is running, and with None the tool would stay on the stack.
    KillConstructionState();
    ActivateTab(toggle.get());
    m_ActiveTab = toggle.get();
    // Stays None when the strip has nothing to choose, as with an inventory that holds nothing.
    m_CurrentCategory = BuyCategory::None;
    const char* name = toggle->GetIdentifier().c_str();
    // Set before Populate, because OnCategoryClick reads it during that call to pick stored items
    // or the catalogue.
    m_InventoryTabActive = std::strcmp(name, kInventoryTab) == 0;
    // Without a category strip a menu tab only empties the list.
    if (!m_CategoryTabs || !m_CategoryTabs->Populate(Symbol(name), category))
        EmptyList();
    // Comes after Populate, so the strip's own sound is heard first. Items and Inventory share one
    // sound, and House takes the last branch.
    if (std::strcmp(name, "BUTTON_TAB_ITEMS") == 0 || m_InventoryTabActive)
        PlaySound("SOUND_UI_BUILDBUY_SWITCHTOFURNITURE");
    else if (std::strcmp(name, "BUTTON_TAB_GARDEN") == 0)
        PlaySound("SOUND_UI_BUILDBUY_SWITCHTOGARDEN");
    else
        PlaySound("SOUND_UI_BUILDBUY_SWITCHTOHOUSE");
}

// Walks all four tabs and switches off each one that is not the given toggle; null would switch
// off every tab.
void BuildModeLayerIPad::ActivateTab(const UIToggle* toggle)
{
    for (const char* name : kMenuTabs)
        if (const std::shared_ptr<UIToggle> tab = GetMenuTab(Symbol(name)))
            tab->SetActivated(tab.get() == toggle);
}

// ---- categories ----

void BuildModeLayerIPad::KillConstructionState()
{
    if (m_CurrentCategory & BuyCategory::BuildModeConstructionMask) {
        // Cleared before the pop, so that a call coming back here meanwhile finds no tool to end a
        // second time.
        m_CurrentCategory = BuyCategory::None;
        PopConstructionState();
        if (m_ScreenWidget)
            m_ScreenWidget->SetNodeVisibility("MOVE_TEXT", false);
    }
    // Reached for item categories too; with None it hides the lines and leaves the list alone.
    ShowConstructionTutorialText(BuyCategory::None);
}

void BuildModeLayerIPad::ShowConstructionTutorialText(BuyCategory category)
{
    if (!m_ScreenWidget)
        return;
    const bool show = category != BuyCategory::None;
    m_ScreenWidget->SetNodeVisibility("BUILD_TUTORIAL1", show);
    m_ScreenWidget->SetNodeVisibility("BUILD_TUTORIAL2", show);
    if (!show)
        return;
    // The lines stand where the items were, so the list is emptied, but only when they are shown.
    EmptyList();
    Symbol first;
    Symbol second;
    GetConstructionHints(category, first, second);
    m_ScreenWidget->SetStringID("BUILD_TUTORIAL1", first);
    m_ScreenWidget->SetStringID("BUILD_TUTORIAL2", second);
}

void BuildModeLayerIPad::PopulateList(BuyCategory category, bool inventory)
{
    if (!m_List)
        return;
    if (inventory)
        m_List->PopulateInventory(category);
    else
        m_List->PopulateItems(category);
    // The catalogue and the inventory share this ending: without a button the scroller is hidden
    // and the text shown, and the next category that has items makes the scroller visible again.
    if (!m_List->GetButtons().empty()) {
        m_ItemScroller->SetVisible(true);
        m_ItemScroller->Repack();
        m_List->SnapToFirstValidItem(BuildModeList::SnapTruePredicate());
    } else {
        m_ItemScroller->SetVisible(false);
        if (m_ScreenWidget)
            m_ScreenWidget->SetStringID("INSTRUCTIONS", Symbol("STRING_INVENTORY_NONE"));
    }
}

void BuildModeLayerIPad::OnCategoryClick(BuyCategory category)
{
    // Choosing the running tool's category again keeps that tool and what was done with it.
    if (category != m_CurrentCategory)
        KillConstructionState();
    if (IsConstructionTool(category)) {
        // Going from Construction to FloorConstruction, the call above has popped the room tool
        // and set the current category to None, so this holds and one new state is pushed: the
        // stack keeps its depth.
        if (category != m_CurrentCategory && m_BuildMode) {
            if (category == BuyCategory(BuyCategory::FloorConstruction))
                PushConstructionState(new StateFloorConstruction(m_BuildMode));
            else if (category == BuyCategory(BuyCategory::PoolConstruction))
                PushConstructionState(new StatePoolConstruction(m_BuildMode));
            else
                PushConstructionState(new StateConstruction(m_BuildMode));
        }
        // Outside the test above, so the same category chosen twice renews its hints without a
        // second tool.
        ShowConstructionTutorialText(category);
    } else if (category != BuyCategory::None) {
        PopulateList(category, m_InventoryTabActive);
    }
    // A category the strip chooses again during a refresh is not the
    // player's tap.
    if (!m_RefreshPending)
        PlaySound("SOUND_UI_BUILDBUY_SWITCHTABS");
    SetupHouseAndCamera(category);
    // Assigned this late because the tests above compare the new category with the old one.
    m_CurrentCategory = category;
    // The strip is told only when it shows another category, so a choice that came from the strip
    // is not sent back to it.
    if (m_CategoryTabs && m_CategoryTabs->GetSelectedCategory() != category)
        m_CategoryTabs->SetCategorySelected(category);
}

void BuildModeLayerIPad::OnExpandButtonPressed()
{
    if (!IsHidden())
        return;
    BuildModeState* top = m_BuildMode ? m_BuildMode->CurrentState() : nullptr;
    if (top && HoldsUncommitted(*top)) {
        ShowUncommittedMessage();
        return;
    }
    // The state is popped before the panel is asked for, since a state on top can be what keeps
    // the panel hidden.
    SafePopState();
    ShowMainPanel();
}

// ---- refresh ----

void BuildModeLayerIPad::RefreshInternal()
{
    const Symbol guidedTab = GetHelpGuideMenuTab();
    std::shared_ptr<UIToggle> fallback;
    bool activeEnabled = false;
    for (const char* name : kMenuTabs) {
        const std::shared_ptr<UIToggle> toggle = GetMenuTab(Symbol(name));
        const bool inventory = std::strcmp(name, kInventoryTab) == 0;
        // The same rule as in OnSetup, applied again because guides can come or go while the
        // screen is open.
        const bool enabled = guidedTab == Symbol() || guidedTab == Symbol(name) || inventory;
        if (toggle)
            toggle->SetDisabled(!enabled);
        if (!enabled || !toggle)
            continue;
        // The inventory cannot be the fallback. With a guide to the inventory tab alone none is
        // found, and the screen stays on its tab.
        if (!fallback && !inventory)
            fallback = toggle;
        if (toggle.get() == m_ActiveTab)
            activeEnabled = true;
    }
    // Retried on each update until the guides allow a tab.
    if (!fallback)
        return;
    // Also true while no tab is active, so the other branch can use m_ActiveTab without a null
    // test.
    if (!activeEnabled) {
        PressedMenuTab(fallback, BuyCategory::None, false);
    } else {
        // Offset and category are read first, because Populate below refills the list and may
        // choose another category.
        const float offset = m_ItemScroller ? m_ItemScroller->GetScrollOffset() : 0.0f;
        const BuyCategory kept = m_CurrentCategory;
        bool snap = true;
        if (m_CategoryTabs) {
            const char* name = m_ActiveTab->GetIdentifier().c_str();
            if (!m_CategoryTabs->Populate(Symbol(name), kept)) {
                EmptyList();
                snap = false;
            } else {
                // The old offset means something only in the same category's list; if the strip
                // had to choose another, that list stays where PopulateList put it.
                snap = m_CurrentCategory == kept;
            }
        }
        if (snap && m_List) {
            m_List->SnapToFirstValidItem(BuildModeList::SnapTruePredicate());
            m_ItemScroller->SnapToOffset(offset);
        }
    }
    // Cleared last: OnCategoryClick reads it during Populate to keep the strip's choice silent.
    m_RefreshPending = false;
}

// ---- close ----

void BuildModeLayerIPad::OnClose(bool force)
{
    if (BuildModeState* top = m_BuildMode ? m_BuildMode->CurrentState() : nullptr) {
        // force skips only this test; the one below holds for a forced close too.
        if (HoldsUncommitted(*top) && !force) {
            ShowUncommittedMessage();
            return;
        }
        // The home button first backs out of a state that keeps build mode
        // open, such as a repaint.
        if (!top->ShouldExitBuildModeOnBackButton()) {
            SafePopState();
            return;
        }
    }
    // After the early returns, so a refused close leaves the flags of the open screen in place.
    SetHelpAllowFlags(kHelpAllowAfterClose);
    // The next visit opens where this one was left.
    for (const char* name : kMenuTabs)
        if (IsInMode(Symbol(name))) {
            s_DefaultTab = name;
            break;
        }
    // Saved before KillConstructionState, which would turn a construction category into None and
    // lose it for the next visit.
    s_DefaultCategory = m_CurrentCategory;
    KillConstructionState();
    FinishClose({m_ItemScroller.get()});
}

// ---- transitions ----

void BuildModeLayerIPad::UpdateTransitions()
{
    if (!m_ScreenWidget)
        return;
    for (int index : {kScreen, kMainPanel}) {
        // Others only set the target; the state catches up here. Equal values mean the clip is
        // already running or has settled.
        const BuildModeTransition target = m_TransitionTarget[index];
        if (m_TransitionState[index] == target)
            continue;
        // Recorded before the clip starts, because OnTransitionFinished may run further down in
        // this pass and decides by the state.
        m_TransitionState[index] = target;
        if (target != TransitioningIn && target != TransitioningOut)
            continue;
        const std::shared_ptr<LayoutWidget>& node = m_TransitionNodes[index];
        const bool reversed = target == TransitioningOut;
        // A clip played backwards runs from the time it is given down to 0:
        // the way out starts at the clip's end, so that it plays whole.
        float start = 0.0f;
        // For a clip of 0.5 the way in starts at 0 and the way out at 0.5. If the clip is unknown,
        // start goes back to 0.
        if (node && reversed && !node->GetAnimationTime(TransitionClip().GetSymbol(), start))
            start = 0.0f;
        // A clip's start is signalled too, and would reach the handler of a
        // transition cut short: this one would end as it starts.
        if (node)
            node->ClearAnimEndHandler();
        if (node && node->SetAnimation(TransitionClip().GetSymbol(), start, reversed, 1.0f)) {
            // Attached after SetAnimation, so that the signal of this clip's own start finds no
            // handler.
            node->SetAnimEndHandler(TransitionClip().GetSymbol(), [this, index] { OnTransitionFinished(index); });
        } else {
            // No node or no clip to play: a transition that never ends would
            // block every touch for good, so it ends at once.
            OnTransitionFinished(index);
        }
    }
}

void BuildModeLayerIPad::OnTransitionFinished(int index)
{
    if (index != kScreen && index != kMainPanel)
        return;
    // State and target are set together, so the next UpdateTransitions sees no difference and
    // starts nothing.
    if (m_TransitionState[index] == TransitioningOut)
        m_TransitionState[index] = m_TransitionTarget[index] = Hidden;
    else if (m_TransitionState[index] == TransitioningIn)
        m_TransitionState[index] = m_TransitionTarget[index] = Shown;
}

} // namespace qf::app
