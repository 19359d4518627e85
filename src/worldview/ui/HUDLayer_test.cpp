// The HUD over the published "hud_maingame": the nodes each mix of hide
// flags, device, HUD type, expander, tutorial and parallel-goal button shows,
// and whether they snap; the events; the info panel's tutorial pop-ups; the
// frame clamp; the layout shown in place of the HUD.
#include "worldview/ui/HUDLayer.h"

#include "HUDLayerTestSupport.h"

#include "qf/LayerEvents.h"
#include "qf/scene2dnew/Group.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/ExpandablePanel.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "worldview/ui/HUDZebTrackerExpander.h"
#include "worldview/ui/InfoPanelController.h"
#include "worldview/ui/RadialMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace qf::app {
namespace {

class HUDLayerTest : public ::testing::Test, protected HUDTestWorld {
protected:
    void SetUp() override { Mount(ZT_PUBLISHED_CONTENT_DIR); }
    void TearDown() override { Unmount(); }
};


TEST_F(HUDLayerTest, FlagsDeviceModeExpanderTutorialAndGoalsDecideTheShownNodes)
{
    constexpr uint32_t kAll = HUDLayer::kAllNodes;
    struct Case {
        const char* m_What;
        bool m_Tablet;
        uint32_t m_Flags;
        bool m_Town;
        bool m_PlayerHere;
        bool m_Expanded;
        bool m_Tutorial;
        bool m_Parallel;
        int32_t m_Mask; // 0, or a display mode's mask
        uint32_t m_Shown;
        bool m_Snap;
    };
    const Case cases[] = {
        {"tablet lot: no store, no town radial", true, 0, false, true, false, true, true, 0, kAll & ~(64u | 8u), false},
        {"phone lot: the store shows", false, 0, false, true, false, true, true, 0, kAll & ~8u, false},
        {"phone town map: the town radial", false, 0, true, false, false, true, true, 0, kAll & ~4u, false},
        {"tablet without tutorial or parallel goal", true, 0, false, true, false, false, false, 0,
         kAll & ~(64u | 8u | 32u | 512u), false},
        {"no HUD and debug: snapped away", true, 0x041, false, true, false, true, true, 0, 0, true},
        {"debug alone snaps", false, 0x040, false, true, false, true, true, 0, 0, true},
        {"new Zeb on a tablet: the store is masked", true, 0x200, false, true, false, true, true, 0, 0, false},
        {"new Zeb on a phone: the store", false, 0x200, false, true, false, true, true, 0, 64, false},
        {"new Zeb wins over hide-all", false, 0x204, false, true, false, true, true, 0, 64, false},
        {"build mode on a phone", false, 0x080, false, true, false, true, true, 0, 0, false},
        {"build mode on a tablet", true, 0x080, false, true, false, true, true, 0, 2 | 16 | 1024, false},
        {"details only", true, 0x008, false, true, false, true, true, 0, 2, false},
        {"notice keeping the details", false, 0x100, false, true, false, true, true, 0, 2, false},
        {"notice", true, 0x010, false, true, false, true, true, 0, 0, false},
        {"hide all", true, 0x004, false, true, false, true, true, 0, 0, false},
        {"transitioned out", false, 0x002, false, true, false, true, true, 0, 0, false},
        {"phone with the info panel open", false, 0, false, true, true, true, true, 0, 32, false},
        {"tablet with the info panel open", true, 0, false, true, true, true, true, 0, kAll & ~(64u | 8u), false},
        {"magnify only", true, 0, false, true, false, true, true, HUDLayer::kMagnifyOnlyMask, 16, false},
        {"radial only on a phone lot", false, 0, false, true, false, true, true, HUDLayer::kRadialOnlyMask, 4 | 64,
         false},
        {"unknown bits change nothing", true, 0x400 | 0x020, false, true, false, true, true, 0, kAll & ~(64u | 8u),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        MakeReadyHUD(c.m_Tablet);
        HUDLayer& hud = *m_HUD;
        m_Scene.m_MapMode = c.m_Town;
        m_World.m_MapMode = c.m_Town;
        m_Player.m_Active = c.m_PlayerHere;
        m_Goals.m_Parallel = c.m_Parallel;
        if (c.m_Tutorial)
            m_Tutorial->SetInfoPanelPoppedUp();
        if (c.m_Expanded)
            hud.GetInfoPanelExpander()->TriggerUserExpanded();
        if (c.m_Mask == HUDLayer::kMagnifyOnlyMask)
            hud.DisplayMagnifyOnly();
        else if (c.m_Mask == HUDLayer::kRadialOnlyMask)
            hud.DisplayRadialOnly();
        hud.SetFlags(~0u, c.m_Flags);
        hud.UpdateHUDType();

        EXPECT_EQ(ShownNodes(), c.m_Shown);
        EXPECT_EQ(hud.GetHUDRoot()->GetVisible(), (c.m_Flags & 0x041) == 0);
        const WidgetTransitionController* details = hud.GetNodeTransition(HUDLayer::kNodePlayerDetails);
        ASSERT_NE(details, nullptr);
        // Every node was shown before: the change snaps or animates.
        EXPECT_EQ(!details->IsTransitioning(), c.m_Snap || (c.m_Shown & HUDLayer::kNodePlayerDetails) != 0);
        if ((c.m_Shown & HUDLayer::kNodeStatusPanel) != 0) {
            EXPECT_EQ(hud.GetNodeTransition(1)->GetTargetState(), Symbol(c.m_PlayerHere ? HOME : TOWN));
        }
        // The expanders are held shut while their node is away.
        EXPECT_EQ((hud.GetInfoPanelExpander()->GetFlags() & 256) != 0, (c.m_Shown & 32) == 0);
        if (c.m_Tablet) {
            EXPECT_EQ((hud.GetTrackerExpander()->GetFlags() & 256) != 0, (c.m_Shown & 1) == 0);
        } else {
            EXPECT_EQ(hud.GetTrackerExpander(), nullptr);
        }
    }
}

TEST_F(HUDLayerTest, OnlyAChangeOfTheFlagsRefreshesTheNodesAndToggleAlwaysDoes)
{
    MakeReadyHUD(true);
    HUDLayer& hud = *m_HUD;
    hud.SetFlags(~0u, 0);
    hud.UpdateHUDType();
    const uint32_t before = ShownNodes();
    ASSERT_EQ(before & 512u, 512u);
    // The goal keeper takes the parallel goal away; nothing refreshes yet.
    m_Goals.m_Parallel = false;
    hud.Show(0x004);
    hud.Hide(0);
    hud.SetFlags(0x010, 0);
    EXPECT_EQ(ShownNodes(), before);
    hud.ToggleShow(0);
    EXPECT_EQ(ShownNodes(), before & ~512u);
    hud.ToggleShow(0x004);
    EXPECT_EQ(hud.GetHideFlags(), 0x004u);
    EXPECT_EQ(ShownNodes(), 0u);
}

TEST_F(HUDLayerTest, SetupBuildsTheNodesOnceLeavesTheRootHiddenAndSnapsHiddenOnTheFirstShownUpdate)
{
    const auto hud = MakeHUD(false);
    EXPECT_EQ(hud->GetHideFlags(), 3u);
    EXPECT_TRUE(hud->NeedsSetup());
    Insert();
    ASSERT_FALSE(hud->NeedsSetup());
    ASSERT_NE(hud->GetHUDRoot(), nullptr);
    EXPECT_FALSE(hud->GetHUDRoot()->GetVisible());
    EXPECT_NE(hud->GetLevelProgress(), nullptr);
    EXPECT_NE(hud->GetRadialMenu(), nullptr);
    EXPECT_NE(hud->GetTownMapRadialMenu(), nullptr);
    EXPECT_NE(hud->GetMotivesPanel(), nullptr);
    EXPECT_TRUE(hud->GetMotivesPanel()->IsBlocking());
    EXPECT_NE(hud->GetInfoPanelController(), nullptr);
    EXPECT_NE(hud->GetManagementMenu(), nullptr);
    // Eleven controllers on a phone, ten on a tablet (no store node).
    for (uint32_t bit = 1; bit <= 1024; bit <<= 1)
        EXPECT_NE(hud->GetNodeTransition(bit), nullptr) << bit;
    const auto root = hud->GetHUDRoot();
    Insert();
    EXPECT_EQ(hud->GetHUDRoot(), root) << "a second insert builds nothing";

    // Updates while the HUD is transitioned out leave the nodes alone.
    hud->OnUpdate(Timestep(16));
    EXPECT_FALSE(hud->AreTransitionsReady());
    hud->SetFlags(3, 0);
    EXPECT_FALSE(hud->GetNodeTransition(2)->IsTransitioning()) << "no node moves before the first snap";
    hud->OnUpdate(Timestep(16));
    EXPECT_TRUE(hud->AreTransitionsReady());
    EXPECT_EQ(ShownNodes(), 0u) << "the first snap leaves every node hidden";
    hud->UpdateHUDType();
    EXPECT_NE(ShownNodes(), 0u);

    const auto tablet = MakeHUD(true);
    Insert();
    EXPECT_EQ(tablet->GetNodeTransition(HUDLayer::kNodeStore), nullptr);
    EXPECT_NE(tablet->GetTrackerExpander(), nullptr);
}

TEST_F(HUDLayerTest, TheRadialMenusTopIsItsOwnBoxsTopOnTheScreen)
{
    const auto hud = MakeHUD(false);
    Insert();
    hud->OnUpdate(Timestep(16));
    hud->SetFlags(3, 0);
    hud->UpdateHUDType();
    for (int frame = 0; frame < 40; ++frame)
        hud->OnUpdate(Timestep(50));
    const auto radial = hud->GetRadialMenu();
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(hud->GetRadialMenuTop(), int(radial->GetTop()));
    // The HUD's root placed below a 40-unit strip: node boxes are in the
    // layer's (the screen's) space already, so the menu's top on the screen
    // is its own box's top, not the sum of its and its parents' tops.
    scene2d_new::Node* root = radial->GetParent();
    ASSERT_NE(root, nullptr);
    root->SetBox(0.0f, 40.0f, float(hud->GetWidth()), float(hud->GetHeight() - 40), true);
    ASSERT_EQ(root->GetTop(), 40.0f);
    EXPECT_EQ(hud->GetRadialMenuTop(), int(radial->GetTop()));
    EXPECT_LT(hud->GetRadialMenuTop(), hud->GetHeight());
}

TEST_F(HUDLayerTest, EventsClearExpandersSetNoticeFlagsAndSwallowPointersDuringModeChanges)
{
    for (const bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        MakeReadyHUD(tablet);
        HUDLayer& hud = *m_HUD;
        ExpandablePanel& info = *hud.GetInfoPanelExpander();
        m_Tutorial->SetInfoPanelPoppedUp();
        hud.RefreshHideFlags();

        info.TriggerUserExpanded();
        hud.OnEvent(ZebChangedEvent());
        EXPECT_EQ(info.IsExpanded(), tablet) << "a Zeb change closes the panel on phones only";
        info.TriggerUserExpanded();
        hud.OnEvent(BaseEvent<1005, kTestSceneChangedName>());
        EXPECT_FALSE(info.IsExpanded()) << "a scene change closes it";

        struct Notice {
            int32_t m_Flags;
            uint32_t m_HideFlags;
        };
        // A notice sets its flag and leaves the other; no notice over the
        // HUD clears both.
        for (const Notice& n : {Notice{0x40, 0x010}, Notice{0, 0}, Notice{0x240, 0x100}, Notice{0x40, 0x110},
                                Notice{0x200, 0}}) {
            m_World.m_NotificationFlags = n.m_Flags;
            EXPECT_FALSE(hud.OnEvent(BaseEvent<1008, kTestNotificationChangedName>())) << "never consumed";
            EXPECT_EQ(hud.GetHideFlags() & 0x110, n.m_HideFlags) << n.m_Flags;
        }

        const PointerPressEvent press(0, 10, 10);
        EXPECT_FALSE(hud.OnEvent(press));
        m_GameLayer.m_Shown = 0x6E;
        m_GameLayer.m_Target = 0x10EE;
        EXPECT_TRUE(hud.OnEvent(press)) << "a mode change under way";
        m_GameLayer.m_Shown = m_GameLayer.m_Target = 1;
        EXPECT_TRUE(hud.OnEvent(press)) << "the bare fade mode";
        m_GameLayer.m_Shown = m_GameLayer.m_Target = 0x6E;
        EXPECT_FALSE(hud.OnEvent(press));
    }
}

// Whether any part of the tree that would be drawn lies on the screen.
bool ShowsOnScreen(const scene2d_new::Node& node, int width, int height)
{
    if (!node.GetVisible() || node.GetColor().m_A == 0)
        return false;
    if (const auto* group = dynamic_cast<const scene2d_new::Group*>(&node)) {
        for (const scene2d_new::NodePtr& child : group->GetChildren()) {
            if (child && ShowsOnScreen(*child, width, height))
                return true;
        }
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    node.GetTranslation(x, y);
    const BaseRectangle<int> box = node.GetBounds();
    return box.width > 0 && box.height > 0 && box.x + x < width && box.x + x + box.width > 0 && box.y + y < height &&
           box.y + y + box.height > 0;
}

// An area the HUD hides from the start (the town map's radial menu on a
// lot, the info panel before the tutorial allows it) was snapped away before
// its first layout, and stays away through it.
TEST_F(HUDLayerTest, AreasHiddenFromTheStartShowNowhere)
{
    MakeReadyHUD(true);
    const uint32_t shown = ShownNodes();
    ASSERT_EQ(shown & (HUDLayer::kNodeRadialTownMap | HUDLayer::kNodeInfoPanel), 0u) << "the case needs them hidden";
    for (uint32_t bit = 1; bit <= HUDLayer::kAllNodes; bit <<= 1) {
        const WidgetTransitionController* controller = m_HUD->GetNodeTransition(bit);
        const std::shared_ptr<LayoutWidget> widget = controller ? controller->m_Widget.lock() : nullptr;
        if (widget && (shown & bit) == 0) {
            EXPECT_FALSE(ShowsOnScreen(*widget, m_HUD->GetWidth(), m_HUD->GetHeight())) << "area " << bit;
        }
    }
}

// A tablet has no store node (its button is bound on phones only): the
// layout's store button is not shown there, on the lot nor on the town map.
TEST_F(HUDLayerTest, ATabletShowsNoStoreNode)
{
    MakeReadyHUD(true);
    const std::shared_ptr<LayoutWidget> store = m_HUD->GetCastNode<LayoutWidget>(CString("MTXSTORE_NODE"));
    ASSERT_TRUE(store);
    EXPECT_FALSE(ShowsOnScreen(*store, m_HUD->GetWidth(), m_HUD->GetHeight()));
}

// Where a press lands decides whether the HUD takes it: on any shown part of
// the HUD, a widget taking the press or not, it goes no further down to the
// world; on the HUD's see-through room, or while the HUD shows nothing
// there, it does.
TEST_F(HUDLayerTest, APressOnAShownPartOfTheHUDIsTakenWhateverWidgetLiesThere)
{
    // The centre of a node, found by its path, on the screen.
    const auto centre = [this](std::initializer_list<const char*> path) {
        std::shared_ptr<LayoutWidget> node = m_HUD->GetHUDRoot();
        for (const char* name : path)
            node = node ? node->GetCastNodeNoCreate<LayoutWidget>(CString(name)) : nullptr;
        EXPECT_NE(node, nullptr) << *std::prev(path.end());
        const BaseRectangle<int> box = node ? node->GetBounds() : BaseRectangle<int>();
        return std::pair<float, float>(float(box.x + box.width / 2), float(box.y + box.height / 2));
    };
    struct Case {
        const char* m_What;
        std::function<void(HUDLayer&)> m_Change;
        std::initializer_list<const char*> m_At; // empty: the radial menu's empty corner
        bool m_Taken;
    };
    const auto none = [](HUDLayer&) {};
    const auto disableBuild = [](HUDLayer& hud) {
        hud.GetRadialMenu()->GetCastNodeNoCreate<UIButton>(CString("BUILDMODE"))->SetEnabled(false);
    };
    const Case cases[] = {
        { "a disabled button", disableBuild, { "RADIAL", "BUILDMODE" }, true },
        { "an enabled button", none, { "RADIAL", "PAUSE" }, true },
        { "a counter", none, { "PLAYER_DETAILS_NODE", "COUNTER_ZEBCOINS" }, true },
        { "the status panel's clock", none, { "STATUS_PANEL", "TIME" }, true },
        { "the news ticker", none, { "PLAYER_DETAILS_NODE", "TICKER_NODE" }, true },
        { "the radial menu's empty corner", none, {}, false },
        { "a disabled button of a HUD the mode has not", [&](HUDLayer& hud) {
              disableBuild(hud);
              hud.Hide(HUDLayer::kHideNoHUD);
          },
          { "RADIAL", "BUILDMODE" }, false },
        { "a disabled button slid away with its area", [&](HUDLayer& hud) {
              disableBuild(hud);
              hud.Hide(HUDLayer::kHideAllNodes);
              for (int frame = 0; frame < 4; ++frame)
                  hud.OnUpdate(Timestep(200));
          },
          { "RADIAL", "BUILDMODE" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        MakeReadyHUD(true);
        // Where the radial menu holds no button: its top left corner.
        const RadialMenu* radial = m_HUD->GetRadialMenu();
        ASSERT_NE(radial, nullptr);
        const std::pair<float, float> at = c.m_At.size() == 0
                                               ? std::pair<float, float>(radial->GetLeft() + 8.0f, radial->GetTop() + 8.0f)
                                               : centre(c.m_At);
        c.m_Change(*m_HUD);
        // The first finger and any later one alike.
        for (const int32_t pointer : { 0, 1 }) {
            EXPECT_EQ(m_HUD->OnEvent(PointerPressEvent(at.first, at.second, pointer)), c.m_Taken) << "finger " << pointer;
            m_HUD->OnEvent(PointerReleaseEvent(at.first, at.second, pointer));
        }
    }
    // The middle of the screen is the world's.
    MakeReadyHUD(true);
    EXPECT_FALSE(m_HUD->OnEvent(PointerPressEvent(512.0f, 384.0f, 0)));
}

TEST_F(HUDLayerTest, GoalChangesKeepTheForceSpendMaskOnTheTownMap)
{
    MakeReadyHUD(false);
    HUDLayer& hud = *m_HUD;
    m_Goals.m_ForceSpend = true;
    hud.OnEvent(BaseEvent<EventGoalChanged, kTestGoalChangedName>());
    EXPECT_EQ(hud.GetDisplayOnlyMask(), 0) << "not on the town map";
    m_Scene.m_MapMode = true;
    hud.OnEvent(BaseEvent<EventGoalChanged, kTestGoalChangedName>());
    EXPECT_EQ(hud.GetDisplayOnlyMask(), HUDLayer::kForceSpendMask);
    m_Goals.m_ForceSpend = false;
    hud.OnEvent(BaseEvent<EventGoalChanged, kTestGoalChangedName>());
    EXPECT_EQ(hud.GetDisplayOnlyMask(), HUDLayer::kForceSpendMask) << "the event only ever sets the mask";
    hud.DisplayAll();
    EXPECT_EQ(hud.GetDisplayOnlyMask(), 0);
    m_Goals.m_ForceSpend = true;
    hud.DisplayAll();
    EXPECT_EQ(hud.GetDisplayOnlyMask(), HUDLayer::kForceSpendMask);
}

TEST_F(HUDLayerTest, InfoPanelTutorialsPopTheirTabOnceByKey)
{
    struct Case {
        const char* m_Tutorial;
        const char* m_Key; // empty: the tutorial does nothing
        const char* m_Tab;
    };
    const Case cases[] = {
        {"TUTE_CAREER_PANEL", "TUTE_CAREER_PANEL", "TAB_CAREER"},
        {"TUTE_HOBBY_PANEL", "TUTE_HOBBY_PANEL", "TAB_ACTIVITIES"},
        // The relationships tab waits for its own tutorial to be done.
        {"GOAL_TUTE_INTERACTWITHZEB", "GOAL_TUTE_INTERACTWITHZEB", "TAB_CAREER"},
        {"TUTE_SOMETHING_ELSE", "", ""},
    };
    const int popupSeconds = Tweaks::UI_INFOPANEL_POPUP_TIME;
    Tweaks::UI_INFOPANEL_POPUP_TIME = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Tutorial);
        MakeReadyHUD(false);
        HUDLayer& hud = *m_HUD;
        hud.DoInfoPanelTutorial(Symbol(c.m_Tutorial), nullptr);
        ExpandablePanel& info = *hud.GetInfoPanelExpander();
        if (*c.m_Key == '\0') {
            EXPECT_FALSE(info.IsExpanded());
            EXPECT_FALSE(m_Tutorial->IsInfoPanelPoppedUp());
            continue;
        }
        EXPECT_TRUE(info.IsExpanded());
        EXPECT_TRUE(info.IsExpandTimerActive());
        EXPECT_EQ(info.GetExpandTimeLeft(), 4000);
        EXPECT_TRUE(m_Tutorial->IsInfoPanelPoppedUp());
        EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol(c.m_Key)));
        EXPECT_EQ(SelectedTab(), Symbol(c.m_Tab));

        // Once shown, it stays away.
        info.ClearExpandFlags();
        hud.DoInfoPanelTutorial(Symbol(c.m_Tutorial), nullptr);
        EXPECT_FALSE(hud.GetInfoPanelExpander()->IsExpanded());
    }
    Tweaks::UI_INFOPANEL_POPUP_TIME = popupSeconds;

    // The town map's career building opens the career tab as a tap would.
    MakeReadyHUD(false);
    m_HUD->ShowCareerPanel();
    EXPECT_EQ(m_HUD->GetInfoPanelExpander()->GetFlags() & 0xFF, uint32_t(ExpandablePanel::kFlagUserExpanded));
    EXPECT_EQ(SelectedTab(), Symbol(TAB_CAREER));
}

TEST_F(HUDLayerTest, FramesReachTheWidgetsAtMostTwoHundredMillisecondsLong)
{
    MakeReadyHUD(true);
    HUDLayer& hud = *m_HUD;
    hud.SetFlags(~0u, 0x004);
    for (int frame = 0; frame < 4; ++frame)
        hud.OnUpdate(Timestep(200));
    hud.SetFlags(~0u, 0);
    const WidgetTransitionController& details = *hud.GetNodeTransition(HUDLayer::kNodePlayerDetails);
    ASSERT_TRUE(details.IsTransitioning());
    // TRANSITION_IN lasts 0.3 s: one long frame leaves it running.
    hud.OnUpdate(Timestep(5000));
    EXPECT_TRUE(details.IsTransitioning());
    hud.OnUpdate(Timestep(200));
    EXPECT_FALSE(details.IsTransitioning());

    // While the clock waits for the server, nothing updates.
    hud.SetFlags(0, 0x004);
    Time::Get().SetWaitingForServer(true);
    EXPECT_FALSE(hud.OnUpdate(Timestep(200)));
    hud.OnUpdate(Timestep(200));
    EXPECT_TRUE(details.IsTransitioning());
    Time::Get().SetWaitingForServer(false);
}

TEST_F(HUDLayerTest, AnIntroLayoutStaysThroughASceneChangeAndAFreshLayerBuildsTheHUDAgain)
{
    MakeReadyHUD(false);
    HUDLayer& hud = *m_HUD;
    hud.DisplaySpecificLayoutOnly("");
    EXPECT_NE(hud.GetNode(CString("STATUS_PANEL")), nullptr) << "an empty name does nothing";
    hud.DisplaySpecificLayoutOnly("hud_guide");
    EXPECT_EQ(hud.GetSpecificLayout(), "hud_guide");
    hud.OnUpdate(Timestep(16));
    EXPECT_EQ(hud.GetNode(CString("STATUS_PANEL")), nullptr);
    hud.OnEvent(BaseEvent<1005, kTestSceneChangedName>());
    hud.OnEvent(LayerInsertEvent());
    hud.OnUpdate(Timestep(16));
    EXPECT_EQ(hud.GetNode(CString("STATUS_PANEL")), nullptr) << "the intro layout stays";

    const auto fresh = MakeHUD(false);
    Insert();
    EXPECT_NE(fresh->GetNode(CString("STATUS_PANEL")), nullptr);
}

TEST_F(HUDLayerTest, TheStatusPanelSlidesInToHomeAndDropsItsMotivesInTown)
{
    // Each state's clip starts at its own frame of the panel's timeline;
    // the panel must end where the state puts it.
    MakeReadyHUD(true);
    const auto panel = m_HUD->GetCastNode<LayoutWidget>(CString("STATUS_PANEL"));
    const auto motives = m_HUD->GetCastNode<LayoutWidget>(CString("MOTIVES"));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(m_HUD->GetStatusPanelState(), Symbol(HOME));
    EXPECT_EQ(motives->GetLeft(), panel->GetLeft()) << "HOME shows the motives";

    m_Player.m_Active = false;
    m_HUD->UpdateHUDType();
    for (int frame = 0; frame < 4; ++frame)
        m_HUD->OnUpdate(Timestep(200));
    EXPECT_EQ(m_HUD->GetStatusPanelState(), Symbol(TOWN));
    EXPECT_LT(motives->GetRight(), panel->GetLeft()) << "TOWN keeps them off to the left";
    EXPECT_EQ(panel->GetChildren().front()->GetLeft(), panel->GetLeft()) << "the strip stays";
}

TEST_F(HUDLayerTest, WithoutAGameSceneTheLayerIgnoresEventsAndUpdates)
{
    const auto hud = MakeHUD(true);
    m_Engine.SetSceneGame(nullptr);
    EXPECT_FALSE(hud->OnEvent(LayerInsertEvent()));
    EXPECT_TRUE(hud->NeedsSetup());
    EXPECT_FALSE(hud->OnUpdate(Timestep(16)));
    hud->UpdateHUDType();
    EXPECT_EQ(hud->GetHUDType(), Symbol(HIDDEN));
}

} // namespace
} // namespace qf::app
