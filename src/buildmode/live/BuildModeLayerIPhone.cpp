// The phone's build-mode screen: its set-up, the drill-down from categories
// to items and back, the construction and move tools, the catalogue's three
// positions, the faded buttons, refresh and close.
#include "buildmode/live/BuildModeLayerIPhone.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeListIPhone.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateFloorConstruction.h"
#include "buildmode/live/states/StateMove.h"
#include "buildmode/live/states/StatePoolConstruction.h"
#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"
#include "ui/dialogs/MessageBox.h"
#include "worldview/ui/HUDLayer.h"

namespace qf::app {

namespace {

// What the help layer lets through while build mode is open, and after.
constexpr int kPhoneHelpAllowInBuildMode = 0x800;
constexpr int kPhoneHelpAllowAfterBuildMode = 0x700;
// Every part of the HUD.
constexpr unsigned kPhoneWholeHud = ~0u;

// Inventory and Move arrive through the same category tap as item categories, but OnCategoryClick
// compares against these two to switch the list's contents or start a tool instead of listing
// items.
const BuyCategory kPhoneInventory(BuyCategory::Inventory);
const BuyCategory kPhoneMove(BuyCategory::Move);

// The help layer may be absent, in which case the flags are dropped and nothing is kept for later.
void PhoneSetHelpAllowFlags(int flags)
{
    if (const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer())
        help->SetAllowFlags(flags);
}

} // namespace

const Symbol& BuildModeLayerIPhone::Closed()
{
    // Being local to the function, the symbol is built on the first call, so it does not depend on
    // the order in which files initialise their globals. It lives until the program ends, which
    // makes the returned reference good to keep.
    static const Symbol s_State("CLOSED");
    return s_State;
}

const Symbol& BuildModeLayerIPhone::Open()
{
    static const Symbol s_State("OPEN");
    return s_State;
}

const Symbol& BuildModeLayerIPhone::Hidden()
{
    static const Symbol s_State("HIDDEN");
    return s_State;
}

// The controller rests in Hidden until OnSetup snaps it to Closed. IsHidden accepts both states.
BuildModeLayerIPhone::BuildModeLayerIPhone(BuildMode* buildMode)
    : BuildModeLayer(buildMode), m_Transitions(Hidden())
{
}

// The widget is held by shared pointer and may outlive this object, so the handler has to be
// cleared here.
BuildModeLayerIPhone::~BuildModeLayerIPhone()
{
    // The screen's clip-end handler points at this screen's controller.
    if (m_ScreenWidget)
        m_ScreenWidget->ClearAnimEndHandler();
}

bool BuildModeLayerIPhone::OnUpdate(const Timestep& timestep)
{
    for (UINodeFader& fader : m_Faders)
        fader.OnUpdate(timestep);
    return BuildModeLayer::OnUpdate(timestep);
}

// A missing screen or a missing toggle counts as not being in that mode.
bool BuildModeLayerIPhone::IsInMode(const Symbol& tab) const
{
    if (!m_ScreenWidget)
        return false;
    const std::shared_ptr<UIToggle> toggle = m_ScreenWidget->GetCastNodeFromSymbolNoCreate<UIToggle>(tab);
    return toggle && toggle->GetState() == UIToggle::ToggleStateActive;
}

bool BuildModeLayerIPhone::IsInMode(BuildModeData::BuildModeCategory kind) const
{
    // The inventory is tracked by the flag that OnCategoryClick sets and OnBackButton clears; the
    // other kinds are read from their toggle in the layout.
    if (kind == BuildModeData::Inventory)
        return m_InInventory;
    return IsInMode(BuildModeData::CategoryToSymbol(kind));
}

bool BuildModeLayerIPhone::IsTransitioning() const
{
    return m_Transitions.IsTransitioning();
}

bool BuildModeLayerIPhone::IsHidden() const
{
    // This reads the state the controller comes from, not the one it is heading for. OnBackButton
    // relies on the answer to choose between ending a tool and stepping back through the panels.
    const Symbol& state = m_Transitions.GetSourceState();
    return state == Closed() || state == Hidden();
}

// ---- set-up ----

std::shared_ptr<LayoutWidget> BuildModeLayerIPhone::GetPanel(const char* name)
{
    return GetCastNode<LayoutWidget>(CString(name));
}

void BuildModeLayerIPhone::SetPanelVisible(const std::shared_ptr<LayoutWidget>& panel, bool visible)
{
    if (panel)
        panel->SetVisible(visible);
}

// A list is only made once its scroller has been found, which is why other methods test the list
// alone before using both. If the panel or its scroller is missing, the method returns early and
// the callers' null checks skip that panel.
void BuildModeLayerIPhone::SetupPanel(const char* panelName, std::shared_ptr<BuildModeListIPhone>& list,
                                      std::shared_ptr<Scrollable>& scroller)
{
    const std::shared_ptr<LayoutWidget> panel = GetPanel(panelName);
    if (!panel)
        return;
    scroller = panel->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    if (!scroller)
        return;
    scroller->SetArrowLeft(panel->GetNode(CString("ARROW_ITEMS_LEFT")));
    scroller->SetArrowRight(panel->GetNode(CString("ARROW_ITEMS_RIGHT")));
    list = std::make_shared<BuildModeListIPhone>(m_BuildMode, scroller);
    scroller->SetScrolledNode(list);
}

void BuildModeLayerIPhone::OnSetup()
{
    // The old nodes go first, so that running set-up again does not stack a second layout on the
    // first.
    ClearScene();
    m_ScreenWidget = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(CString(kLayout)));
    // Without its layout the screen still works as build mode's screen,
    // with nothing to tap: the catalogue's parts are looked up and skipped.
    if (!m_ScreenWidget)
        m_ScreenWidget = std::make_shared<LayoutWidget>();
    m_Transitions.m_Widget = m_ScreenWidget;

    // Each pair of the three states gets its own clip, playable both ways, so the catalogue can go
    // from any state straight to any other.
    m_Transitions.AddReversibleTransition(Closed(), Open(), Symbol("TRANSITION_IN"));
    m_Transitions.AddReversibleTransition(Closed(), Hidden(), Symbol("TRANSITION_IN_HIDDEN"));
    m_Transitions.AddReversibleTransition(Open(), Hidden(), Symbol("ITEM_PLACE"));
    // Starting from Closed with the flag cleared lets the next UpdateTransitions pick Open or
    // Hidden and play the matching entrance.
    m_Transitions.SnapToState(Closed());
    m_Closed = false;

    SetStoreButton();
    SetMethodForButton(
        CString("BTN_HOME"), [this](const UIButton*, uint32_t) { OnBackButton(); },
        Symbol("SOUND_UI_GENERIC_BACKBUTTON"));

    // Faders left from an earlier set-up would still refer to the nodes of the old layout.
    m_Faders.clear();
    for (const char* name : {"BTN_HOME", "BUTTON_MAGNIFY", "FLOOR_SELECT"})
        m_Faders.emplace_back(GetNode(CString(name)), kFadeDuration, true);

    m_RoomHintPanel = GetPanel("PANEL_ROOM_HINT");

    for (const char* counter : {"ZEBCOINS", "TOWN"})
        if (const NodePtr node = GetNode(CString(counter)))
            node->OnEvent(RefreshEvent(0));

    // Both lists must exist before DisplayCategories below fills the first one.
    SetupPanel("CATEGORIES", m_CategoryList, m_CategoryScroller);
    SetupPanel("ITEMS", m_ItemList, m_ItemScroller);

    if (m_BuildMode)
        m_BuildMode->UpdateCameraForIPhoneListComingOn();
    DisplayCategories(true);
    PhoneSetHelpAllowFlags(kPhoneHelpAllowInBuildMode);
    BuildModeLayer::OnSetup();
}

// ---- position of the catalogue ----

Symbol BuildModeLayerIPhone::GetTransitionTarget() const
{
    // The order of the tests is the priority: closing beats a notification, and a notification
    // beats whatever the current tool wants. For example, a notification during a tool that shows
    // the main UI still gives Hidden.
    if (m_Closed)
        return Closed();
    if (m_NotificationShowing)
        return Hidden();
    if (m_BuildMode == nullptr)
        return Open();
    // While an object flies to the inventory the catalogue keeps going where
    // it was going.
    if (m_BuildMode->IsAnythingInterpolating())
        return m_Transitions.GetTargetState();
    const BuildModeState* top = m_BuildMode->CurrentState();
    // With no state on the stack there is no tool to make room for, so the catalogue is open.
    return top == nullptr || top->DisplayMainUiIphone() ? Open() : Hidden();
}

void BuildModeLayerIPhone::UpdateTransitions()
{
    m_Transitions.TransitionToState(GetTransitionTarget());
    for (UINodeFader& fader : m_Faders)
        fader.SetVisible(!m_NotificationShowing);
    // The hint's own flag is left alone while a notification shows, so the hint comes back when
    // the notification goes.
    if (m_RoomHintPanel)
        m_RoomHintPanel->SetVisible(!m_NotificationShowing && m_ShowRoomHint);
}

// ---- panels ----

void BuildModeLayerIPhone::DisplayCategories(bool applyGuide)
{
    if (const std::shared_ptr<LayoutWidget> categories = GetPanel("CATEGORIES")) {
        if (m_CategoryList) {
            m_CategoryList->PopulateCategories(m_InInventory);
            m_CategoryScroller->Repack();
        }
        categories->SetVisible(true);
    }
    SetPanelVisible(GetPanel("ITEMS"), false);
    SetupHouseAndCamera(BuyCategory::None);
    // These are set before the guides are looked at, because OnCategoryClick reads them and may
    // change them again when a guide opens a category.
    m_ShowingCategories = true;
    m_CurrentCategory = BuyCategory::None;

    if (!m_InInventory) {
        if (applyGuide) {
            static const Symbol s_CategoryGuide("GUIDE_BUILDMODE_CATEGORY");
            const std::shared_ptr<HelpGuideWidget> guides = GetHelperGuide();
            // Only guides with the category ID count, and the first one's category is remembered.
            // One match opens that category at once; with two or more the player has to choose, so
            // the list only scrolls to a valid entry.
            int count = 0;
            BuyCategory guided;
            for (const HelpGuideWidget::GuideWidget& guide : guides->GetGuides()) {
                if (guide.m_GuideID != s_CategoryGuide)
                    continue;
                if (count++ == 0)
                    guided = guide.m_Category;
            }
            if (count >= 2) {
                if (m_CategoryList)
                    m_CategoryList->SnapToFirstValidItem(CategorySnapPredicate());
                // Without this save, the restore below would scroll back to the older offset and
                // undo the snap.
                SaveCategoryScrollOffset();
            } else if (count == 1) {
                OnCategoryClick(guided);
            }
        }
        // The inventory's categories are a different list, so the saved offset is neither used nor
        // overwritten while they show.
        RestoreCategoryScrollOffset();
    }
    SetStringID(CString("CATEGORIES/MAIN_HEADER/NAME"),
                Symbol(m_InInventory ? "STRING_INVENTORY" : "STRING_BUILDMODE_TITLE"));
}

void BuildModeLayerIPhone::DisplayItems(const BuyCategory& category)
{
    if (const std::shared_ptr<LayoutWidget> items = GetPanel("ITEMS")) {
        items->SetVisible(true);
        if (m_ItemList) {
            // The same panel serves both uses; the inventory flag decides whether it lists owned
            // objects or the catalogue.
            if (m_InInventory)
                m_ItemList->PopulateInventory(category);
            else
                m_ItemList->PopulateItems(category);
            m_ItemScroller->Repack();
            m_ItemList->SnapToFirstValidItem(BuildModeList::SnapTruePredicate());
        }
    }
    SetPanelVisible(GetPanel("CATEGORIES"), false);
    const BuildModeData& data = GetBuildModeData();
    if (!data.GetCategoryTabData().empty())
        SetStringID(CString("ITEMS/HEADER/CATEGORY_NAME"), data.GetCategoryTabData(category).m_Title);
    m_ShowingCategories = false;
    m_CurrentCategory = category;
}

void BuildModeLayerIPhone::SaveCategoryScrollOffset()
{
    if (m_CategoryScroller)
        m_CategoryScrollOffset = m_CategoryScroller->GetScrollOffset();
}

void BuildModeLayerIPhone::RestoreCategoryScrollOffset()
{
    if (m_CategoryScroller)
        m_CategoryScroller->SnapToOffset(m_CategoryScrollOffset);
}

// ---- taps ----

void BuildModeLayerIPhone::OnCategoryClick(BuyCategory category)
{
    // Saved before any panel changes, so that coming back finds the list where the player left it.
    if (m_ShowingCategories && !m_InInventory)
        SaveCategoryScrollOffset();
    const bool construction = bool(category & BuyCategory::BuildModeConstructionMask);
    // The same construction category again keeps its running tool.
    bool keepConstruction = false;
    // A running construction tool ends before another category opens. Tapping its own category
    // again skips both the pop here and the push below, so its state is not restarted.
    if (m_InConstruction) {
        if (category == m_CurrentCategory && construction) {
            keepConstruction = true;
        } else {
            PopConstructionState();
            m_InConstruction = false;
        }
    }

    if (category == kPhoneInventory) {
        m_InInventory = true;
        DisplayCategories(false);
    } else if (construction) {
        if (!keepConstruction && m_BuildMode) {
            // Floor and pool are tested first; any other construction category falls through to
            // the general tool.
            if (category & BuyCategory::FloorConstruction)
                PushConstructionState(new StateFloorConstruction(m_BuildMode));
            else if (category & BuyCategory::PoolConstruction)
                PushConstructionState(new StatePoolConstruction(m_BuildMode));
            else
                PushConstructionState(new StateConstruction(m_BuildMode));
        }
        HideMainPanel();
        m_ShowingCategories = false;
        m_InConstruction = true;
        m_CurrentCategory = category;
    } else if (category == kPhoneMove) {
        if (m_BuildMode)
            m_BuildMode->PushState(new StateMove(m_BuildMode));
        HideMainPanel();
        // The controller asks for a refresh when the tool ends, which shows
        // the category panel again.
        m_ShowingCategories = false;
    } else {
        DisplayItems(category);
    }

    // This has to follow the branches: the inventory branch goes through DisplayCategories, which
    // sets the house and camera up for no category.
    SetupHouseAndCamera(category);
    m_ShowRoomHint = construction;
    if (m_RoomHintPanel) {
        Symbol first;
        Symbol second;
        GetConstructionHints(category, first, second);
        m_RoomHintPanel->SetStringID("TEXT_1", first);
        m_RoomHintPanel->SetStringID("TEXT_2", second);
        m_RoomHintPanel->SetAnimation(qf::Symbol("IDLE"), 0.0f, false, 1.0f);
    }
}

void BuildModeLayerIPhone::OnBackButton()
{
    // While the catalogue is out of the way, back belongs to the running tool and not to the
    // panels.
    if (IsHidden()) {
        if (m_BuildMode && m_BuildMode->IsAnythingInterpolating())
            return;
        const BuildModeState* top = m_BuildMode ? m_BuildMode->CurrentState() : nullptr;
        // A state that skips the exit check is never asked whether it prevents exit. Otherwise a
        // refusal shows the message and leaves the tool running.
        if (top && !top->GetSkipExitCheck() && top->PreventExit()) {
            MessageBox::CreateMessage(Symbol("STRING_BUILDMODE"), Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN"),
                                      Symbol("SOUND_UI_GENERIC_SELECTITEM"));
            return;
        }
        SafePopState();
        // Construction brings the categories back here.
        if (m_InConstruction) {
            m_InConstruction = false;
            DisplayCategories(false);
            m_ShowRoomHint = false;
        }
        return;
    }
    // Each tap goes up one level. From an item list in the inventory, the first tap shows the
    // inventory's categories, the second the main categories, and the third closes the screen.
    if (!(m_CurrentCategory == BuyCategory::None)) {
        m_CurrentCategory = BuyCategory::None;
        // Guides are not applied on the way back, since a single guided category would reopen at
        // once and the player could not leave it.
        DisplayCategories(false);
        if (m_ItemList)
            m_ItemList->Clear();
        return;
    }
    if (m_ShowingCategories) {
        if (m_InInventory) {
            m_InInventory = false;
            DisplayCategories(false);
        } else {
            OnClose(false);
        }
    }
}

// ---- refresh and close ----

void BuildModeLayerIPhone::RefreshInternal()
{
    if (m_ShowingCategories) {
        DisplayCategories(true);
        m_RefreshPending = false;
        return;
    }
    // Category and scroll offset are copied first because rebuilding the panels loses both.
    const BuyCategory category = m_CurrentCategory;
    const float offset = m_ItemScroller ? m_ItemScroller->GetScrollOffset() : 0.0f;
    // This resets the current category, and a guide may open one by itself.
    DisplayCategories(true);
    m_RefreshPending = false;
    // Either there was no category to return to, or a guide has just opened one that must not be
    // replaced.
    if (category == BuyCategory::None || !m_ShowingCategories)
        return;
    if (!m_InInventory) {
        // A category a guide has closed leaves the player on the categories.
        if (IsDisabled(category))
            return;
    } else if (!m_CategoryList || m_CategoryList->GetButtons().empty()) {
        m_InInventory = false;
        DisplayCategories(false);
        return;
    }
    // The tool keeps running, so no item list is rebuilt. Restoring the category matters because
    // OnCategoryClick compares against it to recognise a repeated tap.
    if (m_InConstruction) {
        SetupHouseAndCamera(category);
        m_CurrentCategory = category;
        m_ShowingCategories = false;
        return;
    }
    DisplayItems(category);
    // An empty list, such as an inventory category whose last object is gone, sends the player
    // back to the categories.
    if (m_ItemList && m_ItemList->GetButtons().empty()) {
        DisplayCategories(false);
        return;
    }
    SetupHouseAndCamera(category);
    // DisplayItems has snapped to the first valid item, so the old offset can only be put back
    // after it.
    if (m_ItemScroller)
        m_ItemScroller->SnapToOffset(offset);
}

void BuildModeLayerIPhone::OnClose(bool)
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (gameLayer && gameLayer->GetHUDLayer())
        gameLayer->GetHUDLayer()->Show(kPhoneWholeHud);
    PhoneSetHelpAllowFlags(kPhoneHelpAllowAfterBuildMode);
    // From here GetTransitionTarget answers Closed whatever the tools or notifications say, until
    // OnSetup clears the flag.
    m_Closed = true;
    // Either pointer may be null if set-up did not find that panel's scroller.
    FinishClose({m_CategoryScroller.get(), m_ItemScroller.get()});
}

} // namespace qf::app
