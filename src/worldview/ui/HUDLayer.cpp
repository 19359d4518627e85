// The heads-up display: building "hud_maingame" on the first insert, the hide
// flags and masks that decide the shown nodes, the display modes, the info
// panel's tutorial pop-ups and the layout shown in place of the HUD.
#include "worldview/ui/HUDLayer.h"

#include "worldview/ui/HUDZebTrackerExpander.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/InfoPanelController.h"
#include "worldview/ui/LevelProgress.h"
#include "worldview/ui/ManagementMenu.h"
#include "worldview/ui/PortraitMotivePanel.h"
#include "worldview/ui/RadialMenu.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IGameLayer.h"
#include "people/IZebObject.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "social/CameraFlashLayer.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/ExpandablePanel.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/ShownHitTest.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>

namespace qf::app {

namespace {

constexpr char kHUDLayout[] = "hud_maingame";
// The engine's scene-changed and notification-changed events.
constexpr int32_t kEventSceneChanged = 1005;
constexpr int32_t kEventNotificationChanged = 1008;
// The notification flags the HUD reads: covers the HUD; keeps the details.
constexpr int32_t kNotificationHidesHUD = 0x40;
// This flag is read only once a notification with kNotificationHidesHUD is displayed; on its own
// it hides nothing.
constexpr int32_t kNotificationKeepsDetails = 0x200;
// The camera mode that shows the developer's magnifier.
constexpr int32_t kMagnifierCameraMode = 3;

const wchar_t kHUDGoalChangedEventName[] = L"GoalChangedEvent";
class HUDGoalChangedEvent : public BaseEvent<EventGoalChanged, kHUDGoalChangedEventName> {
public:
    // Copies the whole concrete event into a new shared object, so the copy keeps its type behind
    // the Event pointer.
    std::shared_ptr<Event> Clone() const override { return std::make_shared<HUDGoalChangedEvent>(*this); }
};

// Each node bit and its widget's name; the radial menus are the widgets the
// HUD already holds.
struct HUDNode {
    // One of HUDLayer's kNode bits; it also serves as the key of the node's controller in
    // m_NodeTransitions.
    uint32_t m_Bit;
    const char* m_Name;
};
// In the order their controllers are bound after the status panel.
constexpr HUDNode kHUDNodes[] = {
    {HUDLayer::kNodePlayerDetails, "PLAYER_DETAILS_NODE"}, {HUDLayer::kNodeRadial, "RADIAL"},
    {HUDLayer::kNodeRadialTownMap, "RADIAL_TOWNMAP"},      {HUDLayer::kNodeMagnify, "MAGNIFY_NODE"},
    {HUDLayer::kNodeAdSquare, "VN_SQUARED"},               {HUDLayer::kNodePhoto, "PHOTO_NODE"},
    {HUDLayer::kNodeParallelGoal, "PARALLEL_GOAL_NODE"},  {HUDLayer::kNodeFloorSelect, "FLOOR_SELECT_NODE"},
    {HUDLayer::kNodeInfoPanel, "INFO_PANEL_NODE"},
};

// Null when there is no engine or the engine has no scene, so callers test the result before use.
// OnEvent and OnUpdate do nothing without a scene.
ISceneGame* HUDScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

IGoalKeeper* HUDGoals()
{
    ISceneGame* scene = HUDScene();
    return scene != nullptr ? scene->GetGoalKeeper() : nullptr;
}

// Without a platform the HUD is laid out for a phone.
bool HUDIsTablet()
{
    const Platform* platform = Platform::GetPlatform();
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

// The tab and the value of an info-panel tutorial; false for a tutorial
// that opens no tab.
bool HUDTutorialTab(const Symbol& tutorial, const IZebObject* zeb, Symbol& tab, CString& value)
{
    // Without a Zeb or a record the value stays empty, and the caller then keys the tutorial by
    // its name alone.
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    if (tutorial == Symbol(TUTE_HOBBY_PANEL)) {
        tab = Symbol(TAB_ACTIVITIES);
        if (record != nullptr && record->GetCurrentHobby().IsValid())
            value = record->GetCurrentHobby().GetID().c_str();
        return true;
    }
    if (tutorial == Symbol(TUTE_CAREER_PANEL)) {
        tab = Symbol(TAB_CAREER);
        if (record != nullptr)
            value = record->GetCareerID().c_str();
        return true;
    }
    // No value is set here, so this tutorial has one key whichever Zeb it is about.
    if (tutorial == Symbol(GOAL_TUTE_INTERACTWITHZEB)) {
        tab = Symbol(TAB_RELATIONSHIPS);
        return true;
    }
    return false;
}

} // namespace

// The device is asked once, at construction; the layout choices and masks rely on m_Tablet staying
// the same afterwards.
HUDLayer::HUDLayer() : HUDLayer(HUDIsTablet()) {}

// Both states start as HIDDEN, which is neither HOME nor TOWN, so ModifyVisibleNodeFlags masks
// both radial menus until UpdateHUDType has run with a scene.
HUDLayer::HUDLayer(bool tablet)
    : LayoutLayer("HUDLayer"),
      m_HUDType(Symbol(HIDDEN)),
      m_StatusPanelState(Symbol(HIDDEN)),
      m_Tablet(tablet)
{
}

HUDLayer::~HUDLayer()
{
    // The expander's callback points here; the widgets may outlive the layer
    // in a screen's removal queue.
    if (m_InfoPanelExpander)
        m_InfoPanelExpander->m_OnFlagsChanged = nullptr;
}

void HUDLayer::Show(uint32_t flags)
{
    SetFlags(flags, 0);
}

void HUDLayer::Hide(uint32_t flags)
{
    SetFlags(0, flags);
}

void HUDLayer::SetFlags(uint32_t clear, uint32_t set)
{
    // A bit in both arguments ends up set, because the set is applied last. With flags 0x003,
    // clear 0x002 and set 0x010, the result is (0x003 without 0x002) plus 0x010, which is 0x011.
    const uint32_t flags = set | (m_HideFlags & ~clear);
    if (flags == m_HideFlags)
        return;
    m_HideFlags = flags;
    RefreshHideFlags();
}

void HUDLayer::ToggleShow(uint32_t flags)
{
    // Each bit flips by itself: with 0x040 already set, toggling 0x044 clears 0x040 and sets
    // 0x004.
    m_HideFlags ^= flags;
    RefreshHideFlags();
}

void HUDLayer::DisplayAll()
{
    if (!m_HUDRoot)
        return;
    // The mask holds the nodes to hide, so 0 hides none. While the force-spend goal is active on
    // the town map, 1972 is kept instead: 2047 less 1, 2, 8 and 64, leaving the status panel,
    // details, town map menu and store.
    m_DisplayOnlyMask = IsForceSpendMaskDue() ? kForceSpendMask : 0;
    m_HUDRoot->BroadcastEvent(RefreshEvent(0));
}

void HUDLayer::DisplayRadialOnly()
{
    if (!m_HUDRoot)
        return;
    // 1971 is 2047 less 4, 8 and 64. Both radial menus pass this mask, and m_HUDType then decides
    // which of them is left.
    m_DisplayOnlyMask = kRadialOnlyMask;
    m_HUDRoot->BroadcastEvent(RefreshEvent(0));
}

void HUDLayer::DisplayMagnifyOnly()
{
    if (!m_HUDRoot)
        return;
    m_DisplayOnlyMask = kMagnifyOnlyMask;
    m_HUDRoot->BroadcastEvent(RefreshEvent(0));
}

bool HUDLayer::IsForceSpendMaskDue()
{
    ISceneGame* scene = HUDScene();
    IGoalKeeper* goals = HUDGoals();
    // The null tests come first, since both the scene and its goal keeper may be absent.
    return scene != nullptr && scene->IsMapMode() && goals != nullptr && goals->IsForceSpendLPGoalActive();
}

void HUDLayer::UpdateHUDType()
{
    ISceneGame* scene = HUDScene();
    // Without a scene the last type and state are kept and no refresh runs.
    if (scene == nullptr)
        return;
    m_HUDType = Symbol(scene->IsMapMode() ? TOWN : HOME);
    const IWorldspaceScene* world = IWorldspaceScene::Get();
    const ZebObject* player = world != nullptr ? world->GetPlayerZeb() : nullptr;
    const bool playerHere = player != nullptr && world->IsActiveInScene(player);
    // This is separate from the HUD type: on a lot where the player's Zeb is not active, the HUD
    // type is HOME while the status panel takes its TOWN state.
    m_StatusPanelState = Symbol(playerHere ? HOME : TOWN);
    RefreshHideFlags();
}

// The tests run in order of priority and the first match decides, so reordering them changes what
// is shown. For example, 0x204 (new Zeb and all nodes hidden) gives the store node, while 0x090
// (notification and build mode) gives nothing.
uint32_t HUDLayer::RequestedNodes(uint32_t hideFlags, bool tablet, bool& snap)
{
    snap = false;
    // This is the one case that snaps: the nodes jump to hidden at once. The initial flags, 0x003,
    // end here.
    if ((hideFlags & (kHideNoHUD | kHideDebug)) != 0) {
        snap = true;
        return 0;
    }
    if ((hideFlags & kHideNewZeb) != 0)
        return kNodeStore;
    if ((hideFlags & (kHideAllNodes | kHideNotification)) != 0)
        return 0;
    if ((hideFlags & (kHideAllButDetails | kHideNotificationDetails)) != 0)
        return kNodePlayerDetails;
    // A tablet gets 1042, which is 1024, 16 and 2; a phone shows no node in build mode.
    if ((hideFlags & kHideBuildMode) != 0)
        return tablet ? kBuildModeTabletNodes : 0;
    if ((hideFlags & kHideTransitionedOut) != 0)
        return 0;
    return kAllNodes;
}

// Gathers the nodes to hide and takes them out of the request, so it can only shrink it. On a
// phone on a lot, with no display mask, the info panel not visible and the parallel goal
// available, hidden is 32 plus 8, and a request of 2047 becomes 2007.
uint32_t HUDLayer::ModifyVisibleNodeFlags(uint32_t requested) const
{
    uint32_t hidden = 0;
    // The expanded info panel's mask replaces the display-only mask on a phone. If the two were
    // joined, a magnify-only mask of 2031 would hide the info panel too.
    if (m_Tablet)
        hidden = uint32_t(m_DisplayOnlyMask) | kNodeStore;
    else if (m_InfoPanelExpander && m_InfoPanelExpander->IsExpanded())
        hidden = kPhoneExpandedInfoMask;
    else
        hidden = uint32_t(m_DisplayOnlyMask);
    // Having no tutorial object counts as the info panel not being visible.
    HUDTutorial* tutorial = HUDTutorial::GetInstance();
    if (tutorial == nullptr || !tutorial->IsInfoPanelVisible())
        hidden |= kNodeInfoPanel;
    if (m_HUDType != Symbol(HOME))
        hidden |= kNodeRadial;
    if (m_HUDType != Symbol(TOWN))
        hidden |= kNodeRadialTownMap;
    IGoalKeeper* goals = HUDGoals();
    if (HUDScene() == nullptr || goals == nullptr || !goals->IsParallelGoalButtonAvailable())
        hidden |= kNodeParallelGoal;
    return requested & ~hidden;
}

void HUDLayer::RefreshHideFlags()
{
    if (!m_HUDRoot)
        return;
    // The root's visibility follows the flags even before the transitions are ready; the nodes are
    // handled only after the check below.
    m_HUDRoot->SetVisible((m_HideFlags & (kHideNoHUD | kHideDebug)) == 0);
    bool snap = false;
    const uint32_t requested = RequestedNodes(m_HideFlags, m_Tablet, snap);
    // Until OnUpdate has snapped the nodes to hidden, no target is given to them. The flags are
    // kept, and a refresh after that point applies them.
    if (!m_TransitionsReady)
        return;
    UpdateSpecificNodeTransitions(kAllNodes, ModifyVisibleNodeFlags(requested), snap);
}

// The first word picks the controllers to touch and the second says which of them are to show; a
// picked node missing from the second goes to HIDDEN.
void HUDLayer::UpdateSpecificNodeTransitions(uint32_t nodes, uint32_t visible, bool snap)
{
    for (auto& [bit, controller] : m_NodeTransitions) {
        if ((bit & nodes) == 0)
            continue;
        Symbol target(HIDDEN);
        // The status panel has no SHOWN state: it shows as TOWN or HOME, as UpdateHUDType last
        // chose.
        if ((bit & visible) != 0)
            target = bit == kNodeStatusPanel ? m_StatusPanelState : Symbol(SHOWN);
        if (snap)
            controller.SnapToState(target);
        else
            controller.TransitionToState(target);
    }
    if (m_Tablet && m_TrackerExpander)
        m_TrackerExpander->ForceCollapse((visible & kNodeStatusPanel) == 0, kForceCollapseReason);
    // Comes after the loop over the controllers. Setup ties this expander's flag callback to
    // RefreshHideFlags, so a change reported from here would enter this method again.
    if (m_InfoPanelExpander)
        m_InfoPanelExpander->ForceCollapse((visible & kNodeInfoPanel) == 0, kForceCollapseReason);
}

const WidgetTransitionController* HUDLayer::GetNodeTransition(uint32_t bit) const
{
    // Uses find and not the index operator, which would add a controller for an unknown bit. The
    // returned pointer holds as long as the map keeps that entry.
    const auto found = m_NodeTransitions.find(bit);
    return found == m_NodeTransitions.end() ? nullptr : &found->second;
}

void HUDLayer::Setup()
{
    ClearScene();
    m_MainLayout = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(CString(kHUDLayout)));
    m_HUDRoot = m_MainLayout;
    // Null when the layout could not be made or is no LayoutWidget. m_NeedsSetup is still true
    // then, so the next insert event tries again.
    if (!m_HUDRoot)
        return;

    m_LevelProgress = GetCastNode<LevelProgress>(CString("PLAYER_DETAILS"));
    m_InfoPanelController = GetCastNode<InfoPanelController>(CString("INFO_PANEL"));
    m_InfoPanelExpander = GetCastNode<ExpandablePanel>(CString("INFO_PANEL_EXPANDER"));
    // On a phone the node mask depends on whether this panel is expanded, so each reported flag
    // change has to recompute the nodes.
    if (m_InfoPanelExpander)
        m_InfoPanelExpander->m_OnFlagsChanged = [this] { RefreshHideFlags(); };

    // Looked up once: every refresh sets its visibility.
    m_Magnifier = LayoutLayer::GetNode(CString("MAGNIFY"));
    m_StatusPanel = GetCastNode<LayoutWidget>(CString("STATUS_PANEL"));
    if (m_StatusPanel) {
        // Looked up inside the status panel, and so skipped when the layout has none.
        m_MotivesPanel = GetCastNode<PortraitMotivePanel>(m_StatusPanel, CString("MOTIVES"));
        if (m_MotivesPanel)
            m_MotivesPanel->SetBlocking(true);
    }

    m_ManagementMenu = GetCastNode<ManagementMenu>(CString("PLAYER_MANAGE"));
    m_RadialMenu = GetCastNode<RadialMenu>(CString("RADIAL"));
    m_TownMapRadialMenu = GetCastNode<RadialMenu>(CString("RADIAL_TOWNMAP"));

    // The two devices differ here: m_TrackerExpander stays null on a phone, and the store button
    // gets its action on a phone only.
    if (m_Tablet) {
        if (m_StatusPanel)
            m_TrackerExpander = GetCastNode<HUDZebTrackerExpander>(m_StatusPanel, CString("TRACKER"));
    } else {
        SetMethodForButton(
            CString("MTXSTORE"),
            [](const UIButton*, uint32_t) {
                // The application is fetched at the tap and not captured, and a tap without one
                // does nothing.
                if (IGameApplication* application = GetApplication())
                    application->CreateMTXBuyLayer(CString("HUD"));
            },
            Symbol(SOUND_UI_MAINHUD_GOTOMTX));
    }

    // Sent once the layout is in place, so that goal widgets such as HUDGoalButton set themselves
    // up with the current goal.
    GetRoot()->BroadcastEvent(HUDGoalChangedEvent());

    m_NeedsSetup = false;
    // Kept invisible until RefreshHideFlags decides the root's visibility from the flags.
    m_HUDRoot->SetVisible(false);

    SetMethodForButton(
        CString("BUTTON_PHOTO"), [](const UIButton*, uint32_t) { CameraFlashLayer::CreateCameraFlash(); }, Symbol());

    // Must follow the lookups above, because it binds the status panel and the radial menus held
    // in the members.
    SetupTransitions();
}

void HUDLayer::BindTransition(uint32_t bit, const std::shared_ptr<LayoutWidget>& widget)
{
    // An existing controller for the bit is kept with its state and only gets the new widget; a
    // new one starts in HIDDEN.
    WidgetTransitionController& controller =
        m_NodeTransitions.try_emplace(bit, Symbol(HIDDEN)).first->second;
    controller.m_Widget = widget;
}

void HUDLayer::SetupTransitions()
{
    BindTransition(kNodeStatusPanel, m_StatusPanel);
    // The entry must exist by now, since at() throws for a missing key; BindTransition has just
    // made it.
    WidgetTransitionController& status = m_NodeTransitions.at(kNodeStatusPanel);
    // The three reversible pairs link HIDDEN, TOWN and HOME in both directions, so the panel can
    // go straight from any of these states to another.
    status.AddReversibleTransition(Symbol(HIDDEN), Symbol(TOWN), Symbol("HIDDEN_TO_TOWN"));
    status.AddReversibleTransition(Symbol(HIDDEN), Symbol(HOME), Symbol("HIDDEN_TO_HOME"));
    status.AddReversibleTransition(Symbol(TOWN), Symbol(HOME), Symbol("TOWN_TO_HOME"));

    auto bindDefault = [this](uint32_t bit, const std::shared_ptr<LayoutWidget>& widget) {
        BindTransition(bit, widget);
        m_NodeTransitions.at(bit).SetupDefaultTransitions();
    };
    for (const HUDNode& node : kHUDNodes) {
        // May stay null when the layout lacks the node. A controller is bound to the bit all the
        // same, so GetNodeTransition still finds it.
        std::shared_ptr<LayoutWidget> widget;
        if (node.m_Bit == kNodeRadial)
            widget = m_RadialMenu;
        else if (node.m_Bit == kNodeRadialTownMap)
            widget = m_TownMapRadialMenu;
        else
            widget = GetCastNode<LayoutWidget>(CString(node.m_Name));
        bindDefault(node.m_Bit, widget);
    }
    if (!m_Tablet)
        bindDefault(kNodeStore, GetCastNode<LayoutWidget>(CString("MTXSTORE_NODE")));
    else if (const std::shared_ptr<LayoutWidget> store = GetCastNode<LayoutWidget>(CString("MTXSTORE_NODE")))
        // A tablet has no store node: its button is bound on phones only, and
        // without a controller to hide it the layout would show it, dead.
        store->SetVisible(false);
}

void HUDLayer::DoInfoPanelTutorial(const Symbol& tutorial, IZebObject* zeb)
{
    Symbol tab;
    CString value;
    if (!HUDTutorialTab(tutorial, zeb, tab, value))
        return;
    // The value makes the key finer than the tutorial. A tutorial T with the career C is stored as
    // T_C, so the panel pops up again for another career although T itself is already disabled.
    CString key(tutorial.c_str());
    if (!value.empty())
        key = key + "_" + value;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Only the full key is tested. Without a save nothing blocks the pop-up, and nothing is
    // recorded below either.
    if (save && save->IsTutorialDisabled(Symbol(key)))
        return;
    if (m_InfoPanelExpander) {
        // Must come before the refresh, because ModifyVisibleNodeFlags asks the tutorial whether
        // the info panel is visible.
        if (HUDTutorial* hudTutorial = HUDTutorial::GetInstance())
            hudTutorial->SetInfoPanelPoppedUp();
        RefreshHideFlags();
        // The tweak is made a whole number first and then multiplied, so 5 becomes 5000 and any
        // fraction is dropped.
        m_InfoPanelExpander->ExpandForDuration(int32_t(Tweaks::UI_INFOPANEL_POPUP_TIME) * 1000);
    }
    if (m_InfoPanelController)
        m_InfoPanelController->SelectTab(tab, zeb);
    if (save) {
        save->DisableTutorial(Symbol(key));
        save->DisableTutorial(tutorial);
    }
}

void HUDLayer::ShowCareerPanel()
{
    // Unlike the tutorial, this neither reads nor writes the save's disabled tutorials, so it
    // works on every call. The tab is chosen before the panel opens.
    if (m_InfoPanelController)
        m_InfoPanelController->SelectTab(Symbol(TAB_CAREER), nullptr);
    if (m_InfoPanelExpander)
        m_InfoPanelExpander->TriggerUserExpanded();
}

void HUDLayer::DisplaySpecificLayoutOnly(const std::string& layout)
{
    if (layout.empty())
        return;
    // The new layout is made before the scene is cleared, so a name that yields no widget leaves
    // the present display as it was.
    const std::shared_ptr<LayoutWidget> widget = UILayoutFactory::CreateLayoutOfType<LayoutWidget>(CString(layout));
    if (!widget)
        return;
    widget->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
    // The members still hold the HUD's widgets after this, so a set m_HUDRoot does not prove that
    // the HUD is on the screen. IsOnShownPart therefore also checks its parent and
    // m_SpecificLayout.
    ClearScene();
    AddLayoutChild(widget);
    // Looked up again because the earlier magnifier belonged to the cleared scene; it is null if
    // the new layout has none.
    m_Magnifier = LayoutLayer::GetNode(CString("MAGNIFY"));
    widget->SetAnimation(Symbol(TRANSITION_IN).GetSymbol(), 0.0f, false, 1.0f);
    m_SpecificLayout = layout;
}

int HUDLayer::GetRadialMenuTop() const
{
    // A node's box is already in the layer's space, which is the screen's.
    return m_RadialMenu ? int(m_RadialMenu->GetTop()) : 0;
}

void HUDLayer::Refresh()
{
    // Done even without a world: the HUD type needs only the scene, and this call also reapplies
    // the hide flags.
    UpdateHUDType();
    const IWorldspaceScene* world = IWorldspaceScene::Get();
    if (m_MotivesPanel && world != nullptr)
        m_MotivesPanel->SetZeb(world->GetPlayerZeb());
    if (m_Magnifier)
        m_Magnifier->SetVisible(world != nullptr && world->GetCameraMode() == kMagnifierCameraMode);
}

void HUDLayer::OnNotificationChangedEvent()
{
    const IWorldspaceScene* world = IWorldspaceScene::Get();
    // With no covering notification both notification bits are cleared, and the other reasons for
    // hiding are left alone.
    uint32_t clear = kHideNotification | kHideNotificationDetails;
    uint32_t set = 0;
    if (world != nullptr && world->IsDisplayingNotificationWithAnyFlag(kNotificationHidesHUD)) {
        clear = 0;
        // Flags 0x240 set kHideNotificationDetails, which leaves the player details; 0x40 alone
        // sets kHideNotification, which leaves no node.
        set = world->IsDisplayingNotificationWithAnyFlag(kNotificationKeepsDetails) ? kHideNotificationDetails
                                                                                    : kHideNotification;
    }
    SetFlags(clear, set);
}

bool HUDLayer::IsGameModeChanging()
{
    const IGameLayer* gameLayer = IGameLayer::GetCurrent();
    if (gameLayer == nullptr)
        return false;
    // A target of GAME_MODE_FADE counts as changing even when the current mode already equals it.
    return gameLayer->GetTargetGameMode() == IGameLayer::GAME_MODE_FADE ||
           gameLayer->GetGameMode() != gameLayer->GetTargetGameMode();
}

bool HUDLayer::OnEvent(const Event& event)
{
    // This also skips an insert event, so m_NeedsSetup stays true and a later insert with a scene
    // builds the HUD.
    if (HUDScene() == nullptr)
        return false;
    switch (event.m_Type) {
    case EventPointerPress:
    case EventPointerMove:
        // Returning here takes the press or move before the base class can pass it to a widget.
        if (IsGameModeChanging())
            return true;
        break;
    case EventLayerInsert:
        // Built before the base class handles the same event below, so the insertion meets a
        // finished layout.
        if (m_NeedsSetup)
            Setup();
        break;
    case EventRefresh:
        Refresh();
        break;
    case kEventSceneChanged:
        if (m_InfoPanelExpander)
            m_InfoPanelExpander->UnsetFlags(ExpandablePanel::kExpandFlags);
        if (m_TrackerExpander)
            m_TrackerExpander->UnsetFlags(ExpandablePanel::kExpandFlags);
        break;
    case EventZebChanged:
        // A tablet keeps its panels as they are when the Zeb changes; a phone drops their expand
        // flags.
        if (!m_Tablet) {
            if (m_InfoPanelExpander)
                m_InfoPanelExpander->UnsetFlags(ExpandablePanel::kExpandFlags);
            if (m_TrackerExpander)
                m_TrackerExpander->UnsetFlags(ExpandablePanel::kExpandFlags);
        }
        break;
    case EventGoalChanged:
        // This only ever puts the mask on. Once the goal is over, DisplayAll or another display
        // mode has to replace it.
        if (m_HUDRoot && IsForceSpendMaskDue())
            m_DisplayOnlyMask = kForceSpendMask;
        break;
    case kEventNotificationChanged:
        OnNotificationChangedEvent();
        break;
    default:
        break;
    }
    if (LayoutLayer::OnEvent(event))
        return true;
    // A press on a shown part of the HUD is the HUD's whether a widget there
    // took it or not (a disabled button, a counter, a bare panel): it never
    // reaches the world below.
    return event.m_Type == EventPointerPress && IsOnShownPart(static_cast<const PointerEvent&>(event));
}

bool HUDLayer::IsOnShownPart(const PointerEvent& press)
{
    // A layout shown in place of the HUD (the intro's) leaves its taps to
    // the scene, which they drive.
    if (!m_HUDRoot || !m_SpecificLayout.empty() || m_HUDRoot->GetParent() == nullptr)
        return false;
    const scene2d_new::NodePtr root = GetRoot();
    return root && IsShownAt(*root, press.m_X, press.m_Y);
}

bool HUDLayer::OnUpdate(const Timestep& timestep)
{
    // While the game waits for the server the widgets get no time, so a running slide stands still
    // and resumes later.
    if (HUDScene() == nullptr || Time::Get().IsWaitingForServer())
        return false;
    // A frame of 1000 ms reaches the widgets as 200 ms, so a long stall does not skip a whole
    // slide.
    const Timestep clamped(std::min(timestep.GetMilliseconds(), kMaxFrameMilliseconds));
    // Runs on the first update after kHideTransitionedOut is cleared. Snapping the nodes to HIDDEN
    // gives the first slide a known start.
    if (!m_TransitionsReady && m_HUDRoot && (m_HideFlags & kHideTransitionedOut) == 0) {
        for (auto& [bit, controller] : m_NodeTransitions)
            controller.SnapToState(Symbol(HIDDEN));
        // From now on RefreshHideFlags may move the nodes; no refresh is made here, so they stay
        // hidden until the next one.
        m_TransitionsReady = true;
    }
    const bool result = LayoutLayer::OnUpdate(clamped);
    // Said once each time the HUD has slid in, for those who wait for it.
    bool shown = m_TransitionsReady && !m_NodeTransitions.empty();
    // One moving node is enough to say no, and so is a status panel headed for HIDDEN. Other nodes
    // may rest hidden, as some do in each mode.
    for (const auto& [bit, controller] : m_NodeTransitions) {
        if (controller.IsTransitioning() || (bit == kNodeStatusPanel && controller.GetTargetState() == Symbol(HIDDEN)))
            shown = false;
    }
    if (shown && !m_ShownLogged) {
        // With the counts its counters stand for, so that a run's log shows
        // what the player had at each return to the game.
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        log::info.GetStream() << "HUD: shown with " << (save ? save->GetMoney() : 0) << " Zebcoins and "
                              << (save ? save->GetLifestylePoints() : 0) << " lifestyle points\n";
    }
    // Falls back to false as soon as a node moves or the status panel leaves, so the next time
    // everything is at rest is logged again.
    m_ShownLogged = shown;
    return result;
}

} // namespace qf::app
