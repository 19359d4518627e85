// The build-mode screen's base: its guides, rules, construction states,
// catalogue taps, transitions and input blocking.
#include "buildmode/live/BuildModeLayer.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/actions/ActionRepaint.h"
#include "buildmode/live/states/StatePlacement.h"
#include "buildmode/live/states/StateRepaint.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "house/live/House.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/HelpManager.h"
#include "qf/LayerEvents.h"
#include "savegame/GoalFactory.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "sound/GameSoundManager.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "world/live/ZebWorld.h"
#include "world/live/IPlacedObjectScene.h"

#include <limits>
#include <vector>

namespace qf::app {
namespace {

// The guide ids build mode reads.
const Symbol& GuideTab()
{
    // Built on the first call and kept for the program's life, so the guide loops below compare
    // against one ready Symbol and do not make it from text for each button asked about. The other
    // id functions work the same way.
    static const Symbol s_Id("GUIDE_BUILDMODE_TAB");
    return s_Id;
}
const Symbol& GuideCategory()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_CATEGORY");
    return s_Id;
}
const Symbol& GuideObjectType()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_OBJECT_TYPE");
    return s_Id;
}
const Symbol& GuideEndPersistentLocks()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_END_PERSISTANT_GOAL_LOCKS");
    return s_Id;
}
const Symbol& GuidePulseTabs()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_PULSE_TABS");
    return s_Id;
}
const Symbol& GuideTabHighlight()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_TAB_HIGHLIGHT");
    return s_Id;
}
const Symbol& GuideArcToolButton()
{
    static const Symbol s_Id("GUIDE_BUILDMODE_ARCTOOL_BUTTON");
    return s_Id;
}

// The HUD's guide widget, made when missing; null without a help layer.
HelpGuideWidget* HudGuides()
{
    const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
    return help ? help->GetOrCreateGuideWidget() : nullptr;
}

// The help that sets up a help event's guides; null when the registered
// help cannot.
HelpManager* GuideHelp()
{
    return dynamic_cast<HelpManager*>(IHelpManager::GetCurrent());
}

// The first guide of the id in the list, or null.
const HelpGuideWidget::GuideWidget* FirstGuide(const HelpGuideWidget& guides, const Symbol& id)
{
    // The result points into the widget's own list, so it holds only until that list is changed or
    // its widget goes away. When an id occurs more than once, the earliest entry wins.
    for (const HelpGuideWidget::GuideWidget& guide : guides.GetGuides())
        if (guide.m_GuideID == id)
            return &guide;
    return nullptr;
}

const BuyCategory kMove(BuyCategory::Move);
const BuyCategory kInventory(BuyCategory::Inventory);

} // namespace

std::string BuildModeLayer::s_DefaultTab = "BUTTON_TAB_ITEMS";
BuyCategory BuildModeLayer::s_DefaultCategory(BuyCategory::Specials);
bool BuildModeLayer::s_UsedAutoCompleteUntil = false;

BuildModeLayer::BuildModeLayer(BuildMode* buildMode) : LayoutLayer("BuildModeLayer")
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    // The scene has to be settled before the controller, because a null argument makes the next
    // line ask this scene for its build mode. Without an engine all three pointers end up null,
    // which is why the methods below test them before use.
    m_Scene = buildMode && buildMode->GetScene() ? buildMode->GetScene() : engine ? engine->GetSceneGame() : nullptr;
    m_BuildMode = buildMode ? buildMode : m_Scene ? m_Scene->GetBuildMode() : nullptr;
    m_World = m_BuildMode ? m_BuildMode->GetWorld() : nullptr;
    if (m_BuildMode)
        m_BuildMode->SetLayer(this);

    // The HUD's guides are announced again from the active goals, so that
    // the build-mode ones are there for this screen to read.
    if (HelpGuideWidget* hud = HudGuides())
        hud->ClearGuides();
    IGoalKeeper* keeper = m_Scene ? m_Scene->GetGoalKeeper() : IGoalKeeper::GetCurrent();
    if (keeper) {
        // The goals are updated here and not left to the next frame, since UpdateHelperGuide at
        // the end of this constructor already reads the HUD list that was cleared above.
        keeper->SetReannounceGoals(true);
        keeper->UpdateGoals(0);
    }

    m_HelpGuide = std::make_shared<HelpGuideWidget>();
    // The lock event stored in the save fills the layer's list first. GetHelperGuide can then
    // apply it through the save's persistent locks even when the HUD announces no tab guide; if it
    // does announce one, UpdateHelperGuide sets the list up again from the main goal's event.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (HelpManager* help = GuideHelp(); help && save)
        help->SetupHelpGuide(save->GetBuildings().DeserializeBuildModeLock(), m_HelpGuide.get());
    UpdateHelperGuide();
}

// The test that the controller's layer is still this one matters when another screen has
// registered since: clearing the pointer then would unregister that newer screen.
BuildModeLayer::~BuildModeLayer()
{
    // The controller must not keep a screen that is gone; a controller that
    // went first (it is then no longer the registered one) is not touched.
    if (m_BuildMode && IBuildMode::GetCurrent() == m_BuildMode && m_BuildMode->GetLayer() == this)
        m_BuildMode->SetLayer(nullptr);
}

void BuildModeLayer::OnSetup()
{
    // The node is looked up by name, so the screen's layout has to be in place before this base
    // part runs. If the lookup gives null, BlockInput blocks only during transitions.
    m_PointerBlocker = GetNode("POINTER_BLOCKER");
    m_NotificationShowing = false;
}

bool BuildModeLayer::OnUpdate(const Timestep& timestep)
{
    const bool result = LayoutLayer::OnUpdate(timestep);
    // The flag merges requests: however many arrive between two updates, the catalogue is rebuilt
    // once. A layer that is no longer the registered one leaves the flag set and rebuilds nothing.
    if (m_RefreshPending && m_BuildMode && m_BuildMode->GetLayer() == this)
        RefreshInternal();
    UpdateTransitions();
    return result;
}

bool BuildModeLayer::OnEvent(const Event& event)
{
    // A missing screen widget stands for "not set up yet". The derived OnSetup is expected to fill
    // m_ScreenWidget, so that a later insert of the same layer does not set it up a second time.
    if (event.m_Type == EventLayerInsert && !m_ScreenWidget) {
        OnSetup();
    } else if (event.m_Type == EventGoalChanged && m_ScreenWidget) {
        // The rebuild follows only when a tab guide was found; the other guides are taken into the
        // list without one.
        if (UpdateHelperGuide())
            RefreshInternal();
    } else if (event.m_Type == kNotificationChangedEvent) {
        const INotificationDirector* director = INotificationDirector::GetCurrent();
        // The state is read from the director and not from the event, so it covers whatever is on
        // display now. Without a director nothing counts as showing.
        m_NotificationShowing = director && director->IsDisplayingNotificationWithAnyFlag(kHidingNotificationFlag);
        // The top state hears of the change before the screen's own transition is requested and
        // before the catalogue is rebuilt.
        if (BuildModeState* top = m_BuildMode ? m_BuildMode->CurrentState() : nullptr)
            top->OnNotificationEvent(m_NotificationShowing);
        if (m_NotificationShowing) {
            HideEverything();
        } else {
            ShowEverything();
            RefreshInternal();
        }
    }
    // The base class gets every event, including those handled above.
    return LayoutLayer::OnEvent(event);
}

bool BuildModeLayer::IsTransitioning() const
{
    // A request alone does not count. HideMainPanel, for example, leaves the state at Shown and
    // only the target at TransitioningOut, so this stays false for it until the derived screen's
    // UpdateTransitions moves the state on.
    for (BuildModeTransition state : m_TransitionState)
        if (state == TransitioningIn || state == TransitioningOut)
            return true;
    return false;
}

bool BuildModeLayer::IsHidden() const
{
    // Only the main panel decides. Right after ShowMainPanel its state is still Hidden, so taps go
    // on being ignored until the transition has begun.
    return m_TransitionState[kMainPanel] == Hidden;
}

bool BuildModeLayer::BlockInput(int32_t x, int32_t y) const
{
    if (!IsHidden() && m_PointerBlocker) {
        const BaseRectangle<int> bounds = m_PointerBlocker->GetBounds();
        // The hit test wants a point relative to the node: with bounds starting at x = 100, a
        // touch at x = 130 is tested as 30. A miss still falls through to the transition check
        // below.
        if (m_PointerBlocker->HitTest(x - bounds.x, y - bounds.y))
            return true;
    }
    return IsTransitioning();
}

void BuildModeLayer::SuppressAnimation(const std::shared_ptr<LayoutWidget>& widget, const Symbol& clip)
{
    if (!widget)
        return;
    float time = 0.0f;
    // The time is set again on failure so that the start position does not depend on what the
    // failed call left in the variable; such a clip plays from 0.
    if (!widget->GetAnimationTime(clip.GetSymbol(), time))
        time = 0.0f;
    widget->SetAnimation(clip.GetSymbol(), time, false, 1.0f);
}

void BuildModeLayer::SetStoreButton()
{
    // The handler captures nothing and looks the application up when tapped, so it keeps no
    // pointer to this layer.
    SetMethodForButton(
        CString("MTXSTORE"),
        [](const UIButton*, uint32_t) {
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(CString("Build Mode"));
        },
        Symbol("SOUND_UI_MAINHUD_GOTOMTX"));
}

void BuildModeLayer::FinishClose(std::initializer_list<Scrollable*> scrollers)
{
    if (m_BuildMode)
        m_BuildMode->Deactivate();
    // The game layer may hold the last reference to this screen, and the lines after
    // KillBuildModeLayer still read m_World and the scrollers. The local copy puts off destruction
    // until this method returns. It stays null when the game layer holds a different screen.
    std::shared_ptr<Layer> keepAlive;
    if (GameLayer* gameLayer = GameLayer::GetInstance()) {
        if (gameLayer->GetBuildModeLayer().get() == this)
            keepAlive = gameLayer->GetBuildModeLayer();
        gameLayer->KillBuildModeLayer();
    }
    if (m_World)
        m_World->ApplyDayNightTint();
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol("SOUND_UI_BUILDBUY_EXITBUILDBUYMODE"));
    for (Scrollable* scroller : scrollers) {
        // Null entries are allowed, so a screen can pass its scrollers without checking that each
        // was created.
        if (scroller == nullptr)
            continue;
        scroller->SetScrolledNode(nullptr);
        scroller->SetArrowLeft(nullptr);
        scroller->SetArrowRight(nullptr);
    }
}

// ---- construction states ----

void BuildModeLayer::PushConstructionState(BuildModeState* state)
{
    // Remembered before the push, so GetConstructionState already gives the new state while
    // PushState runs.
    m_ConstructionState = state;
    if (m_BuildMode)
        m_BuildMode->PushState(state);
}

void BuildModeLayer::PopConstructionState()
{
    // With a stack of A, C, R from bottom to top and C remembered, the first pass pops R, the
    // second forgets C and pops it, and the loop ends with A left on top.
    while (m_ConstructionState && m_BuildMode && m_BuildMode->CurrentState()) {
        // The comparison and the reset come before the pop, because the state must not be
        // remembered once it has been popped. The reset also makes this pop the last one.
        if (m_BuildMode->CurrentState() == m_ConstructionState)
            m_ConstructionState = nullptr;
        m_BuildMode->PopState();
    }
    // A stack that ran out before the remembered state came up no longer
    // holds it: remembering it would make a later pop compare with a deleted
    // state and a later safe pop empty the whole stack.
    m_ConstructionState = nullptr;
}

void BuildModeLayer::SafePopState()
{
    if (m_ConstructionState)
        PopConstructionState();
    else if (m_BuildMode)
        m_BuildMode->PopState();
}

// ---- catalogue taps ----

void BuildModeLayer::OnSurfaceClick(const Surface* surface)
{
    if (IsTransitioning() || IsHidden() || surface == nullptr || m_BuildMode == nullptr)
        return;
    // Outer walls and the roof cover the whole house: their repaint is made
    // at once, and the repaint state only opens the arc tool on it.
    if (surface->m_Type == Surface::WallExterior || surface->m_Type == Surface::Roof) {
        if (BuildModeHistory* history = m_BuildMode->GetHistory())
            history->PushAction(new ActionRepaint(m_BuildMode, surface->m_Id, surface->m_Type));
    }
    // Pushed after the action above, so for a wall or roof the state opens with the repaint
    // already in the history. Other surfaces get no action here.
    m_BuildMode->PushState(new StateRepaint(m_BuildMode, surface));
}

void BuildModeLayer::OnObjectClick(const ObjectType* type, bool fromInventory)
{
    if (IsTransitioning() || IsHidden() || m_BuildMode == nullptr)
        return;
    m_BuildMode->PushState(new StatePlacement(m_BuildMode, type, fromInventory));
}

// ---- rules ----

bool BuildModeLayer::IsLocked(const Surface* surface) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The unlock level itself is enough: a surface with level 12 is locked at level 11 and open at
    // 12. Without a save nothing counts as locked.
    return surface && save && save->GetMetascoreLevel() < surface->m_UnlockLevel;
}

bool BuildModeLayer::IsLocked(const ObjectType* type) const
{
    return type && !type->ObjectIsUnlocked();
}

bool BuildModeLayer::IsDisabled(const Surface* surface) const
{
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    const HouseRecord* record = house ? house->GetRecord().get() : nullptr;
    if (surface == nullptr || record == nullptr)
        return false;
    // Surfaces are matched by id against the two the house record keeps for its roof and outer
    // walls. With no house or no record, nothing is disabled.
    return surface->m_Id == record->GetRoofSurface() || surface->m_Id == record->GetWallSurface();
}

bool BuildModeLayer::IsDisabled(const ObjectType* type) const
{
    const std::shared_ptr<HelpGuideWidget> guides = GetHelperGuide();
    // Tells "no object-type guide at all" from "guides, but none fits". With guides for A and B,
    // type A returns false at once and type C ends as true; with no such guide, each type stays
    // enabled. A null type counts as not fitting.
    bool guided = false;
    for (const HelpGuideWidget::GuideWidget& guide : guides->GetGuides()) {
        if (guide.m_GuideID != GuideObjectType())
            continue;
        guided = true;
        if (type && type->IsType(guide.m_Target))
            return false;
    }
    return guided;
}

bool BuildModeLayer::IsDisabled(const BuyCategory& category) const
{
    // Answered before the guides are read, so that no category guide can shut the player out of
    // moving objects or the inventory.
    if (category == kMove || category == kInventory)
        return false;
    const std::shared_ptr<HelpGuideWidget> guides = GetHelperGuide();
    bool guided = false;
    for (const HelpGuideWidget::GuideWidget& guide : guides->GetGuides()) {
        if (guide.m_GuideID != GuideCategory())
            continue;
        guided = true;
        // The categories must be equal; sharing a bit is not enough here, unlike in
        // HasInventoryItem.
        if (guide.m_Category == category)
            return false;
    }
    return guided;
}

bool BuildModeLayer::IsSurfaceCapLimited(const Surface* surface, const std::unordered_set<Symbol>* used)
{
    // With A and B in the set, C is capped and A is not, since using A again adds no new surface
    // to the lot.
    return used && surface && used->count(surface->m_Id) == 0;
}

bool BuildModeLayer::IsObjectCapLimited(const ObjectType* type, const std::unordered_set<Symbol>* used)
{
    return used && type && used->count(type->GetID()) == 0;
}

bool BuildModeLayer::NeedsMoreZebs(const ObjectType* type) const
{
    static const Symbol s_Stake("OBJECT_GARDEN_STAKE");
    if (type == nullptr || type->GetID() != s_Stake)
        return false;
    const IPlacedObjectScene* placed = BuildMode::PlacedObjectSceneOf(m_BuildMode);
    if (placed == nullptr)
        return false;
    std::vector<MapObject*> stakes;
    placed->FindObjectsByType(s_Stake, stakes);
    const int32_t count = int32_t(stakes.size());
    // Without a scene the tier limit becomes the largest integer, which leaves the town's Zeb
    // count as the effective limit.
    const int32_t tierMaximum = m_Scene ? m_Scene->GetMaxZebModelsLoaded() : std::numeric_limits<int32_t>::max();
    // The lower of the two limits decides. With 5 stakes, 6 Zebs in town and a tier maximum of 8,
    // one more stake is allowed; with 6 stakes, 6 >= 6 makes this true.
    return count >= placed->GetTownmapZebCount() || count >= tierMaximum;
}

bool BuildModeLayer::HasInventoryItem(const BuyCategory& category) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!save || factory == nullptr)
        return false;
    const Inventory& inventory = save->GetInventory();
    for (int i = 0; i < inventory.GetObjectCount(); ++i) {
        const ObjectType* type = factory->GetObjectType(inventory.GetInventoryObjectAt(i));
        // An id the factory does not know gives a null type and is skipped. The category test is a
        // bit test, so a type in several categories counts for each of them.
        if (type && (type->GetFlags() & ObjectType::BuildSelectable) && (type->m_BuyCategory & category))
            return true;
    }
    return false;
}

bool BuildModeLayer::ShouldPulseCategory(BuyCategory category) const
{
    // The tablet layout never pulses single categories, whatever the guides say.
    if (BuildModeData::IsTabletLayout())
        return false;
    const std::shared_ptr<HelpGuideWidget> guides = GetHelperGuide();
    for (const HelpGuideWidget::GuideWidget& guide : guides->GetGuides())
        if (guide.m_GuideID == GuideTabHighlight() && guide.m_Category == category)
            return true;
    return false;
}

bool BuildModeLayer::ShouldPulseTabs() const
{
    return FirstGuide(*GetHelperGuide(), GuidePulseTabs()) != nullptr;
}

const BuildModeData& BuildModeLayer::GetBuildModeData() const
{
    if (m_BuildMode)
        return m_BuildMode->GetData();
    // A screen without a controller reads a catalogue of its own.
    if (!m_OwnData)
        m_OwnData = std::make_unique<BuildModeData>();
    return *m_OwnData;
}

std::shared_ptr<HelpGuideWidget> BuildModeLayer::GetHelperGuide() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Either source is enough: a tab guide found by the last UpdateHelperGuide, or locks kept in
    // the save. The auto-complete flag overrules both. The result is never null, so callers use it
    // without a check.
    const bool applies = m_PersistentGuide || (save && save->GetBuildings().UsingPersistantBuildModeLocks());
    if (applies && !s_UsedAutoCompleteUntil && m_HelpGuide)
        return m_HelpGuide;
    // One empty list, emptied again for each caller: the catalogue asks for
    // every button, and a widget is costly to make.
    if (!m_NoGuides)
        m_NoGuides = std::make_shared<HelpGuideWidget>();
    // Callers share this one widget, so whatever is added to it is lost at the next call.
    m_NoGuides->ClearGuides();
    return m_NoGuides;
}

BuyCategory BuildModeLayer::GetHelpGuideCategoryTab() const
{
    // The returned pointer is only a temporary here, but the layer's own member still holds the
    // same list, so the guide found in it remains valid on the next line.
    const HelpGuideWidget::GuideWidget* guide = FirstGuide(*GetHelperGuide(), GuideCategory());
    return guide ? guide->m_Category : BuyCategory::None;
}

Symbol BuildModeLayer::GetHelpGuideMenuTab() const
{
    const HelpGuideWidget::GuideWidget* guide = FirstGuide(*GetHelperGuide(), GuideTab());
    return guide ? guide->m_Target : Symbol();
}

bool BuildModeLayer::UpdateHelperGuide()
{
    // Reset first, so that each early return below also ends the restriction by tab guide. The
    // contents of m_HelpGuide stay and can still apply through the save's locks.
    m_PersistentGuide = false;
    if (s_UsedAutoCompleteUntil)
        return false;
    const HelpGuideWidget* hud = HudGuides();
    if (hud == nullptr || hud->GetGuides().empty())
        return false;
    // Copied: setting up guides may reach the HUD's list.
    const std::vector<HelpGuideWidget::GuideWidget> guides = hud->GetGuides();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    for (const HelpGuideWidget::GuideWidget& guide : guides) {
        if (guide.m_GuideID == GuideTab()) {
            Symbol event;
            const IGoalKeeper* keeper = m_Scene ? m_Scene->GetGoalKeeper() : IGoalKeeper::GetCurrent();
            const GoalFactory* goals = GoalFactory::GetInstance();
            const Goal* goal = keeper && goals ? goals->GetGoal(keeper->GetMainGoal()) : nullptr;
            // Without a main goal the event stays an empty Symbol, and that is what is stored and
            // set up below.
            if (goal)
                event = goal->m_HelpEventStart;
            // Stored so that the constructor of a later screen can read the event back and set up
            // the same guides.
            if (save)
                save->GetBuildings().SerializeBuildModeLock(event);
            if (!m_HelpGuide)
                m_HelpGuide = std::make_shared<HelpGuideWidget>();
            if (const HelpManager* help = GuideHelp())
                help->SetupHelpGuide(event, m_HelpGuide.get());
            m_PersistentGuide = true;
        } else if (guide.m_GuideID == GuideEndPersistentLocks()) {
            // This ends the locks in the save only. A tab guide in the same HUD list still sets
            // m_PersistentGuide, so the restrictions then go on applying.
            if (save)
                save->GetBuildings().EndPersistantBuildModeLocks();
        } else if (guide.m_GuideID == GuideTabHighlight()) {
            if (!m_HelpGuide)
                m_HelpGuide = std::make_shared<HelpGuideWidget>();
            // A highlight does not set m_PersistentGuide. It shows up in GetHelperGuide only while
            // a tab guide or the save's locks make the list apply.
            m_HelpGuide->AddGuide(guide.m_GuideID, guide.m_Target, guide.m_Category);
        } else if (guide.m_GuideID == GuideArcToolButton()) {
            if (!m_HelpGuide)
                m_HelpGuide = std::make_shared<HelpGuideWidget>();
            m_HelpGuide->AddGuide(guide.m_GuideID, guide.m_Target);
        }
    }
    return m_PersistentGuide;
}

// ---- category set-up ----

void BuildModeLayer::SetupHouseAndCamera(BuyCategory category)
{
    // One shared bit with the mask is enough to count as exterior. IsCurrentCategoryZoomOutOnly
    // uses the same mask, and the two must stay in step, or the zoom rule would not fit the view
    // chosen here.
    const bool exterior = bool(category & BuyCategory::BuildModeExteriorViewMask);
    if (m_BuildMode == nullptr)
        return;
    m_BuildMode->SetBuildModeCamera(!exterior);
    // The house may be missing; the camera and the floor selection are set all the same.
    if (const std::shared_ptr<House> house = m_BuildMode->GetHouse()) {
        house->ShowRoof(exterior);
        house->ForceShowWalls(exterior);
    }
    m_BuildMode->SetFloorSelectForCategory(category);
}

bool BuildModeLayer::IsCurrentCategoryZoomOutOnly() const
{
    return bool(GetCurrentCategory() & BuyCategory::BuildModeExteriorViewMask);
}

void BuildModeLayer::GetConstructionHints(BuyCategory category, Symbol& first, Symbol& second) const
{
    if (category == BuyCategory(BuyCategory::FloorConstruction)) {
        const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
        // A missing house is treated like one without rooms, so both get the hints for a lot where
        // no room exists yet.
        if (house && !house->GetRooms().empty()) {
            first = Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS");
            second = Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS2");
        } else {
            first = Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS_NOROOMS");
            second = Symbol("STRING_INSTRUCTIONS_BUILDMODE_FLOORS2_NOROOMS");
        }
    } else if (category == BuyCategory(BuyCategory::PoolConstruction)) {
        first = Symbol("STRING_INSTRUCTIONS_BUILDMODE_POOL");
        second = Symbol("STRING_INSTRUCTIONS_BUILDMODE_POOL2");
    } else if (category == BuyCategory(BuyCategory::Construction)) {
        first = Symbol("STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT");
        second = Symbol("STRING_INSTRUCTIONS_BUILDMODE");
    }
}

} // namespace qf::app
