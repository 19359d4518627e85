// Tests of the stand-in game layer and fade: placement of the given layers on
// insertion, game-mode changes that complete on a later update, the menu
// layers, and the fade's states.
#include "notifications/ui/FadeLayer.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "notifications/ui/PauseMenuLayer.h"

#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::FadeLayer;
using qf::app::GameLayer;
using qf::app::HUDLayer;
using qf::app::HelpGuideWidget;
using qf::app::HelpLayer;
using qf::app::HelpManager;
using qf::app::BuyCategory;
using qf::app::NotificationDirector;
using qf::app::Symbol;
using qf::app::IconLayer;
using qf::app::TownMapIconLayer;

// Counts the events it is offered.
class GameLayerCountingLayer final : public qf::Layer {
public:
    GameLayerCountingLayer() : Layer("Counting") {}
    bool OnEvent(const qf::Event& event) override
    {
        m_Events.push_back(event.m_Type);
        return Layer::OnEvent(event);
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    std::vector<int32_t> m_Events;
};

// The icon layer right above the game layer, so that the world's icons draw
// over the world and under the notifications; a replaced icon layer takes
// the old one's place.
TEST(GameLayer, PlacesItsIconLayerAndItsLayersAboveItselfWhenInserted)
{
    qf::LayerStack stack;
    auto below = std::make_shared<GameLayerCountingLayer>();
    auto fade = std::make_shared<FadeLayer>();
    stack.Push(below);
    stack.Push(fade);
    qf::app::NotificationDirector director;
    auto gameLayer = std::make_shared<GameLayer>();
    auto notifications = std::make_shared<qf::app::NotificationLayer>(&director, 0xFu);
    auto time = std::make_shared<GameLayerCountingLayer>();
    gameLayer->AddLayerToPlace(notifications);
    gameLayer->AddLayerToPlace(time);
    ASSERT_TRUE(stack.InsertBelow(fade, gameLayer));
    const std::shared_ptr<IconLayer> icons = gameLayer->GetIconLayerShared();
    ASSERT_NE(icons, nullptr);
    const std::shared_ptr<HUDLayer> hud = gameLayer->GetHUDLayerShared();
    const qf::LayerStack::LayerPointer townIcons = gameLayer->GetTownMapIconLayerShared();
    // The town map's icons over the world's, the HUD over both, under the notices.
    const std::vector<qf::LayerStack::LayerPointer> expected { below, gameLayer, icons, townIcons, hud,
                                                               notifications, time, fade };
    EXPECT_EQ(stack.GetLayers(), expected);
    EXPECT_EQ(GameLayer::GetInstance(), gameLayer.get());

    auto replacement = std::make_shared<IconLayer>();
    gameLayer->SetIconLayer(replacement);
    EXPECT_EQ(gameLayer->GetIconLayer(), replacement.get());
    const std::vector<qf::LayerStack::LayerPointer> replaced { below, gameLayer, replacement, townIcons, hud,
                                                               notifications, time, fade };
    EXPECT_EQ(stack.GetLayers(), replaced);
}

TEST(GameLayer, ModeChangeCompletesOnTheNextUpdate)
{
    GameLayer layer;
    int completions = 0;
    layer.GoToGameMode(6, [&] { ++completions; });
    EXPECT_TRUE(layer.IsChangingGameMode());
    EXPECT_EQ(layer.GetTargetGameMode(), 6u);
    EXPECT_EQ(completions, 0);
    layer.OnUpdate(qf::Timestep(16));
    EXPECT_FALSE(layer.IsChangingGameMode());
    EXPECT_EQ(layer.GetGameMode(), 6u);
    EXPECT_EQ(completions, 1);
    layer.OnUpdate(qf::Timestep(16));
    EXPECT_EQ(completions, 1);
    layer.FadeToGameMode(4);
    layer.OnUpdate(qf::Timestep(16));
    EXPECT_EQ(layer.GetGameMode(), 4u | GameLayer::kGameModeFade);
}

TEST(GameLayer, TheHUDAndTheMenuLayersTakeTheGameLayersEvents)
{
    struct EventsHud final : HUDLayer {
        bool OnEvent(const qf::Event& event) override
        {
            m_Events.push_back(event.m_Type);
            return HUDLayer::OnEvent(event);
        }
        std::vector<int32_t> m_Events;
    };
    GameLayer layer;
    auto hud = std::make_shared<EventsHud>();
    layer.SetHUDLayer(hud);
    EXPECT_EQ(layer.GetActiveMenuLayer(), nullptr);
    auto first = std::make_shared<GameLayerCountingLayer>();
    auto second = std::make_shared<GameLayerCountingLayer>();
    layer.AddMenuLayer(first);
    layer.AddMenuLayer(second);
    EXPECT_EQ(layer.GetActiveMenuLayer(), second);
    EXPECT_EQ(layer.GetOpenMenuCount(), 2);
    layer.SendEventToGameLayers(qf::Event(1003));
    EXPECT_EQ(first->m_Events, std::vector<int32_t> { 1003 });
    EXPECT_EQ(second->m_Events, std::vector<int32_t> { 1003 });
    EXPECT_EQ(hud->m_Events, std::vector<int32_t> { 1003 }) << "the scene's refresh reaches the HUD";
    layer.ClearMenuLayers();
    EXPECT_EQ(layer.GetActiveMenuLayer(), nullptr);
}

TEST(GameLayer, ModeChangesSetTheHUDsModeFlags)
{
    // The HUD's "transitioned out" flag follows the HUD bit when a change
    // starts; "no HUD" and "build mode" follow the mode shown at its end.
    struct Step {
        uint32_t m_Mode;
        uint32_t m_FlagsAtStart;
        uint32_t m_FlagsAtEnd;
    };
    const Step steps[] = {
        {110, 0x001, 0x000},  // a lot with the HUD
        {122, 0x000, 0x080},  // build mode keeps the HUD
        {4334, 0x080, 0x000}, // the town map
        {128, 0x002, 0x003},  // the intro has no HUD
        {1, 0x003, 0x003},    // the bare fade
        {110, 0x001, 0x000},
    };
    GameLayer game;
    HUDLayer& hud = *game.GetHUDLayer();
    EXPECT_EQ(hud.GetHideFlags(), HUDLayer::kInitialHideFlags);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Mode);
        game.GoToGameMode(step.m_Mode);
        EXPECT_EQ(hud.GetHideFlags(), step.m_FlagsAtStart);
        game.OnUpdate(qf::Timestep(16));
        EXPECT_EQ(hud.GetHideFlags(), step.m_FlagsAtEnd);
    }
}

TEST(GameLayer, HandsOutTheSameWorldViewLayersForItsWholeLife)
{
    GameLayer game;
    HUDLayer* hud = game.GetHUDLayer();
    IconLayer* icons = game.GetIconLayer();
    TownMapIconLayer* townIcons = game.GetTownMapIconLayer();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(townIcons, nullptr);
    EXPECT_NE(static_cast<IconLayer*>(townIcons), icons);
    game.ClearMenuLayers();
    EXPECT_EQ(game.GetHUDLayer(), hud);
    EXPECT_EQ(game.GetIconLayer(), icons);
    EXPECT_EQ(game.GetTownMapIconLayer(), townIcons);
}

TEST(GameLayer, HandsOutItsHelpLayerWhoseGuideAnswersTheSetValue)
{
    EXPECT_EQ(GameLayer::GetHelpLayer(), nullptr) << "no game layer";
    GameLayer gameLayer;
    EXPECT_EQ(GameLayer::GetHelpLayer(), nullptr) << "no help layer yet";
    auto help = std::make_shared<HelpLayer>();
    gameLayer.SetHelpLayer(help);
    ASSERT_EQ(GameLayer::GetHelpLayer(), help);
    EXPECT_EQ(help->GetGuideWidget(), nullptr);
    auto guide = std::make_shared<HelpGuideWidget>();
    help->SetGuideWidget(guide);
    ASSERT_EQ(GameLayer::GetHelpLayer()->GetGuideWidget(), guide.get());
    EXPECT_FALSE(guide->HasGuide(Symbol("GUIDE_BUILD")));
    guide->SetHasGuide(true);
    EXPECT_TRUE(guide->HasGuide(Symbol("GUIDE_BUILD")));
}

// What build mode's screens ask of the help: a guide widget made on first
// use, the guides of a help event set up from the help's table, and the
// screen bits of the allow word.
TEST(GameLayer, TheHelpSetsUpAnEventsGuidesAndBuildModesAllowBits)
{
    HelpLayer help;
    HelpGuideWidget* guides = help.GetOrCreateGuideWidget();
    ASSERT_NE(guides, nullptr);
    EXPECT_EQ(help.GetOrCreateGuideWidget(), guides);

    HelpManager manager;
    manager.SetGuideTable({{Symbol("HELP_EVENT_BUILD"),
                            {{Symbol("GUIDE_BUILDMODE_TAB"), Symbol("TAB_KITCHEN"), BuyCategory(BuyCategory::Kitchen)},
                             {Symbol("GUIDE_BUILDMODE_ITEM"), Symbol("ITEMS"), BuyCategory()}}}});
    manager.SetupHelpGuide(Symbol("HELP_EVENT_OTHER"), guides);
    EXPECT_TRUE(guides->GetGuides().empty());
    manager.SetupHelpGuide(Symbol("HELP_EVENT_BUILD"), nullptr);
    manager.SetupHelpGuide(Symbol("HELP_EVENT_BUILD"), guides);
    ASSERT_EQ(guides->GetGuides().size(), 2u);
    EXPECT_TRUE(guides->HasGuide(Symbol("GUIDE_BUILDMODE_TAB")));
    EXPECT_FALSE(guides->HasGuide(Symbol("GUIDE_OTHER")));
    ASSERT_NE(guides->GetGuide(Symbol("GUIDE_BUILDMODE_TAB")), nullptr);
    EXPECT_EQ(guides->GetGuide(Symbol("GUIDE_BUILDMODE_TAB"))->m_Target, Symbol("TAB_KITCHEN"));
    EXPECT_EQ(guides->GetGuide(Symbol("GUIDE_BUILDMODE_TAB"))->m_Category, BuyCategory(BuyCategory::Kitchen));
    guides->ClearGuides();
    EXPECT_FALSE(guides->HasGuide(Symbol("GUIDE_BUILDMODE_TAB")));

    // Build mode's screen sets its bits on opening and others on closing;
    // bits outside the screen's are not its to set.
    HelpLayer layer;
    const std::pair<int, int> steps[] = {{0x800, 0x800}, {0x700, 0x700}, {0x10F00, 0xF00}, {0x0, 0x0}};
    for (const auto& [flags, word] : steps) {
        layer.SetAllowFlags(flags);
        EXPECT_EQ(layer.GetAllowFlags(), word) << flags;
    }
}

TEST(GameLayer, BuildModesScreenIsMadeByTheInstalledFactoryAndKilled)
{
    GameLayer gameLayer;
    EXPECT_EQ(gameLayer.CreateBuildModeLayer(), nullptr) << "no factory installed";
    EXPECT_EQ(gameLayer.GetFlags() & GameLayer::kFlagBuildMode, 0u);
    struct Screen final : qf::Layer {
        Screen() : Layer("test build mode screen") {}
        void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    };
    GameLayer::SetBuildModeLayerFactory([] { return std::make_shared<Screen>(); });
    const std::shared_ptr<qf::Layer> screen = gameLayer.CreateBuildModeLayer();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gameLayer.GetBuildModeLayer(), screen);
    EXPECT_NE(gameLayer.GetFlags() & GameLayer::kFlagBuildMode, 0u);
    gameLayer.KillBuildModeLayer();
    EXPECT_EQ(gameLayer.GetBuildModeLayer(), nullptr);
    EXPECT_EQ(gameLayer.GetFlags() & GameLayer::kFlagBuildMode, 0u);
    EXPECT_EQ(screen.use_count(), 1);
    GameLayer::SetBuildModeLayerFactory(nullptr);
}

// Entering build mode shows the screen at once (it builds itself when it is
// inserted); leaving keeps it until the change ends, then takes it out.
TEST(GameLayer, TheBuildModeScreenIsInTheStackWhileTheShownOrRequestedModeHasTheBuildBit)
{
    qf::LayerStack stack;
    qf::app::NotificationDirector director;
    auto gameLayer = std::make_shared<GameLayer>();
    auto notifications = std::make_shared<qf::app::NotificationLayer>(&director, 0xFu);
    gameLayer->AddLayerToPlace(notifications);
    stack.Push(gameLayer);
    const std::shared_ptr<IconLayer> icons = gameLayer->GetIconLayerShared();
    auto screen = std::make_shared<GameLayerCountingLayer>();
    GameLayer::SetBuildModeLayerFactory([screen] { return screen; });
    constexpr uint32_t kBuild = 0x7A;
    constexpr uint32_t kHouse = 0x6E;

    gameLayer->GoToGameMode(kBuild);
    gameLayer->OnUpdate(qf::Timestep(16));
    EXPECT_EQ(screen->GetStack(), nullptr) << "no screen made: none shown";

    gameLayer->GoToGameMode(kHouse);
    gameLayer->OnUpdate(qf::Timestep(16));
    ASSERT_EQ(gameLayer->CreateBuildModeLayer(), screen);
    EXPECT_EQ(screen->GetStack(), nullptr) << "made but not asked for";
    gameLayer->GoToGameMode(kBuild);
    const std::vector<qf::LayerStack::LayerPointer> shown { gameLayer, icons, screen,
                                                            gameLayer->GetTownMapIconLayerShared(),
                                                            gameLayer->GetHUDLayerShared(), notifications };
    EXPECT_EQ(stack.GetLayers(), shown) << "shown as the change starts";
    EXPECT_EQ(std::count(screen->m_Events.begin(), screen->m_Events.end(), qf::EventLayerInsert), 1);
    gameLayer->OnUpdate(qf::Timestep(16));
    EXPECT_EQ(stack.GetLayers(), shown);

    gameLayer->GoToGameMode(kHouse);
    gameLayer->KillBuildModeLayer();
    EXPECT_EQ(screen->GetStack(), &stack) << "kept until the change ends";
    gameLayer->OnUpdate(qf::Timestep(16));
    EXPECT_EQ(screen->GetStack(), nullptr);

    // A game layer outside any stack places nothing.
    GameLayer loose;
    ASSERT_EQ(loose.CreateBuildModeLayer(), screen);
    loose.GoToGameMode(kBuild);
    loose.OnUpdate(qf::Timestep(16));
    EXPECT_EQ(screen->GetStack(), nullptr);
    GameLayer::SetBuildModeLayerFactory(nullptr);
}

// The pause menu counts as open while it shows, in the layer stack: the
// stand-in that shows nothing holds back nothing that waits for no pause
// menu (the ZEB button).
TEST(GameLayer, APauseMenuIsOpenOnlyWhileItIsInTheLayerStack)
{
    qf::LayerStack stack;
    GameLayer gameLayer;
    EXPECT_FALSE(gameLayer.IsPauseMenuActive());
    auto pause = std::make_shared<qf::app::PauseMenuLayer>();
    pause->SetupRootMenu();
    gameLayer.AddPauseMenuLayer(pause);
    EXPECT_EQ(gameLayer.GetPauseMenuLayer(), pause);
    EXPECT_FALSE(gameLayer.IsPauseMenuActive()) << "shown nowhere";
    stack.Push(pause);
    EXPECT_TRUE(gameLayer.IsPauseMenuActive());
    stack.Remove(*pause);
    EXPECT_FALSE(gameLayer.IsPauseMenuActive());
}

TEST(NotificationDirector, TellsWhetherTheNotificationOnScreenHasAFlag)
{
    NotificationDirector director;
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(64));
    NotificationDirector::Request flagged;
    flagged.m_Kind = "Flagged";
    flagged.m_Flags = 64 | 2;
    NotificationDirector::Request plain;
    plain.m_Kind = "Plain";
    director.Add(plain);
    director.Add(flagged);
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(64)) << "the flagged one waits";
    director.CloseNotificationOfType(NotificationDirector::kTypeDialog);
    director.Add(flagged);
    EXPECT_TRUE(director.IsDisplayingNotificationWithAnyFlag(64));
    EXPECT_TRUE(director.IsDisplayingNotificationWithAnyFlag(2 | 1));
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(1));
}

TEST(NotificationDirector, ShowsTheOldestAndClosesByType)
{
    qf::app::NotificationDirector director;
    EXPECT_EQ(director.GetActiveNotification(), nullptr);
    director.AddDialog(qf::app::NotificationDirector::kTypeActionProgress, "progress");
    director.AddLevelUpRewardDialog(4);
    director.AddDialog(qf::app::NotificationDirector::kTypeActionProgress, "progress");
    EXPECT_TRUE(director.IsDisplayingNotificationOfType(1));
    director.CloseNotificationOfType(1);
    ASSERT_EQ(director.GetQueue().size(), 1u);
    EXPECT_EQ(director.GetActiveNotification()->m_Kind, "LevelUpRewardDialog 4");
    EXPECT_FALSE(director.IsDisplayingNotificationOfType(1));
}

// A placed object known by its id alone.
class NamedObject final : public qf::app::IMapObject {
public:
    explicit NamedObject(const char* id) : m_ID(id) {}
    qf::app::Symbol GetID() const override { return m_ID; }
    const qf::app::IObjectType* GetObjectType() const override { return nullptr; }

private:
    qf::app::Symbol m_ID;
};

TEST(NotificationDirector, RecordsAPersonsDialogsAndKeepsOneActionProgress)
{
    qf::app::NotificationDirector director;
    const NamedObject zeb("zeb_a");
    const NamedObject bed("bed_1");
    director.AddActionProgressDialog(&zeb, qf::app::Symbol("ACTION_NAP"), &bed);
    director.AddCareerPromotionDialog(&zeb, qf::app::Symbol("CAREER_CHEF"));
    director.AddCareerDemotionDialog(&zeb);
    director.AddChangePetNameDialog(nullptr);
    director.AddActionProgressDialog(&zeb, qf::app::Symbol("ACTION_SLEEP"), nullptr);
    std::vector<std::string> kinds;
    for (const auto& request : director.GetQueue())
        kinds.push_back(request.m_Kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"CareerPromotionDialog zeb_a CAREER_CHEF", "CareerDemotionDialog zeb_a",
                                               "ChangePetNameDialog ", "ActionProgressDialog zeb_a ACTION_SLEEP "}));
    EXPECT_EQ(director.GetQueue().back().m_Type, qf::app::NotificationDirector::kTypeActionProgress);
}

} // namespace

// A keeper that records the goals whose finished notice was dismissed.
class DismissedGoals final : public qf::app::IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, qf::app::GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const qf::app::Goal&) const override { return true; }
    int GetWatcherSetupValue(const qf::app::Watcher&) const override { return 0; }
    void GoalCompleteTriggers(const Symbol& goal) override { m_Dismissed.push_back(goal); }
    std::vector<Symbol> m_Dismissed;
};

TEST(NotificationDirector, QueuesGoalNoticesWithTheirLayoutsAndTellsTheKeeperWhenTheFinishedOneGoes)
{
    qf::app::TestAppEngine engine;
    qf::app::RecordingSceneGame scene;
    DismissedGoals goals;
    scene.SetGoalKeeper(&goals);
    engine.SetSceneGame(&scene);

    qf::app::GoalSet set;
    set.m_LayoutNew = qf::CString("set_new");
    set.m_LayoutComplete = qf::CString("set_done");
    qf::app::Goal plain;
    plain.m_ID = Symbol("GOAL_TEST_PLAIN");
    qf::app::Goal inSet;
    inSet.m_ID = Symbol("GOAL_TEST_IN_SET");
    inSet.m_GoalSet = &set;

    NotificationDirector director;
    const qf::app::INotificationDirector& base = director;
    EXPECT_FALSE(base.IsDisplayingNotification());
    director.AddGoalStarted(plain, 4, true);
    director.AddGoalCheck(inSet, 2);
    director.AddGoalFinished(inSet, 9);
    std::vector<std::string> queued;
    for (const auto& request : director.GetQueue())
        queued.push_back(request.m_Kind + " " + request.m_Layout);
    EXPECT_EQ(queued, (std::vector<std::string>{ "GoalStarted GOAL_TEST_PLAIN 4 1 hud_goals_main_new",
                                                 "GoalCheck GOAL_TEST_IN_SET 2 set_new",
                                                 "GoalFinished GOAL_TEST_IN_SET 9 set_done" }));
    EXPECT_TRUE(base.IsDisplayingNotification());
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_TRUE(goals.m_Dismissed.empty());
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_EQ(goals.m_Dismissed, (std::vector<Symbol>{ Symbol("GOAL_TEST_IN_SET") }));
    EXPECT_FALSE(director.RemoveActiveNotification());
    engine.SetSceneGame(nullptr);
}

// One notification shows at a time: the director shows the oldest, and when
// it removes it closes it, runs its on-removed action and shows the next.
TEST(NotificationDirector, ShowsOneNotificationAtATimeAndRunsItsRemovedAction)
{
    using qf::app::NotificationWidget;
    auto fullscreen = std::make_shared<NotificationWidget>(nullptr, 5, 0, qf::app::NOTIFICATION_FLAG_FULLSCREEN);
    auto next = std::make_shared<NotificationWidget>(nullptr, 6, 0, 0);
    int removed = 0;
    fullscreen->SetOnRemovedAction([&removed] { ++removed; });
    NotificationDirector director;
    director.AddNotification(fullscreen);
    director.AddNotification(next);
    EXPECT_TRUE(fullscreen->IsDisplayed());
    EXPECT_FALSE(next->IsDisplayed());
    EXPECT_TRUE(director.IsDisplayingNotificationOfType(5));
    EXPECT_TRUE(director.IsDisplayingFullscreenNotification());
    ASSERT_TRUE(director.RemoveActiveNotification());
    EXPECT_TRUE(fullscreen->IsClosing());
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(next->IsDisplayed());
    EXPECT_FALSE(director.IsDisplayingFullscreenNotification());
}
