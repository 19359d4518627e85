// Tests of the game layer (its modes, the layers each mode puts in the stack
// and their order, the HUD's flags, the menus, the blocked taps and the
// events it hands out), of the help layer it holds, and of the fade and the
// notification director it works with.
#include "notifications/ui/FadeLayer.h"
#include "RecordingNotificationDirector.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "buildmode/IBuildModeScreen.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/HelpManager.h"

#include "RecordingHelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "notifications/ui/PauseMenuLayer.h"

#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "toolkit/GameUIEvents.h"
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

// Game modes are words of bits, not a plain count: one test takes GAME_MODE_BUILD out of kBuild
// with a mask and expects the rest as the mode. Two more modes appear below as literals: 1, the
// faded mode a game layer starts in, and 0, no interface.
constexpr uint32_t kHouse = 0x6E;
constexpr uint32_t kTownMap = 0x10EE;
constexpr uint32_t kBuild = 0x7A;
constexpr uint32_t kMenu = 0x2002;

// Keeps the events it is offered; consumes them when asked to.
class GameLayerCountingLayer final : public qf::Layer {
public:
    // The name is what GameLayerStack::Order() prints, so instances that share a stack need
    // different names for a test to tell them apart.
    explicit GameLayerCountingLayer(const char* name = "Counting") : Layer(name) {}
    bool OnEvent(const qf::Event& event) override
    {
        // Recorded before the layer decides whether to consume, so Heard() counts an event the
        // layer took as well as one it let through.
        m_Events.push_back(event.m_Type);
        // With m_Consumes set the base class is not asked at all; the event simply counts as
        // taken.
        return m_Consumes || Layer::OnEvent(event);
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    int Heard(int32_t type) const { return int(std::count(m_Events.begin(), m_Events.end(), type)); }
    std::vector<int32_t> m_Events;
    bool m_Consumes = false;
};

// The help layer, keeping the events it is offered.
class GameLayerHearingHelp final : public HelpLayer {
public:
    bool OnEvent(const qf::Event& event) override
    {
        // The event is noted first and then handled by the real HelpLayer, so the game layer sees
        // the normal answer while the test gets a record.
        m_Events.push_back(event.m_Type);
        return HelpLayer::OnEvent(event);
    }
    int Heard(int32_t type) const { return int(std::count(m_Events.begin(), m_Events.end(), type)); }
    std::vector<int32_t> m_Events;
};

// Build mode's screen: its show and hide requests, and a transition that
// plays until the test lets it end.
class GameLayerBuildScreen final : public qf::Layer, public qf::app::IBuildModeScreen {
public:
    GameLayerBuildScreen() : Layer("BuildMode") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    // Requests are appended with a trailing space, so the string shows their order and any repeat:
    // one request gives "show ", two would give "show show ".
    void ShowEverything() override { m_Requests += "show "; }
    void HideEverything() override { m_Requests += "hide "; }
    // This is what holds a change to or from build mode halfway: while the test leaves the flag
    // true the game layer stays in its old mode, and Settle() clears it.
    bool IsTransitioning() const override { return m_Transitioning; }
    std::string m_Requests;
    bool m_Transitioning = false;
};

// The application's fade: covers and uncovers at once and settles when the
// test lets it.
class GameLayerFade final : public qf::Layer {
public:
    GameLayerFade() : Layer("Fade") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    // Takes the new cover at once but reports itself unsettled, so a mode change that waits for
    // the fade can be seen in the middle. Nothing here settles it again; Settle() does that from
    // outside.
    void Cover(bool covered)
    {
        m_Covered = covered;
        m_Settled = false;
    }
    bool m_Covered = false;
    bool m_Settled = true;
};

// A game layer in a stack between the world and the fade, with the
// application's layers, a context menu and build mode's screen.
struct GameLayerStack {
    GameLayerStack()
    {
        // The director and the two factories are static registrations, not members of the game
        // layer, so they are set before the layer exists and must be taken back in the destructor.
        qf::app::INotificationDirector::Register(&m_Director);
        GameLayer::SetContextMenuLayerFactory([] { return std::make_shared<GameLayerCountingLayer>("ContextMenu"); });
        // The factory returns the same screen on every call, which lets a test compare the result
        // of CreateBuildModeLayer() with m_Screen. It captures this, so it must not outlive the
        // struct.
        GameLayer::SetBuildModeLayerFactory([this] { return m_Screen; });
        m_Game = std::make_shared<GameLayer>();
        // The recording help layer is put in before the game layer enters the stack, so the one
        // that is laid out and hears events is the one the tests inspect.
        m_Game->SetHelpLayer(m_Help);
        GameLayer::ApplicationLinks links;
        // The links capture this and read the members when called, so the game layer sees the
        // fade's current state and not a copy from construction.
        links.m_FadeOut = [this] { m_Fade->Cover(true); };
        links.m_FadeIn = [this] { m_Fade->Cover(false); };
        links.m_IsFadeSettled = [this] { return m_Fade->m_Settled; };
        links.m_GetNotificationLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_AppNotifications; };
        links.m_GetAppTimeLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_AppTime; };
        links.m_GetAtmosphereLayer = [this]() -> std::shared_ptr<qf::Layer> { return m_Atmosphere; };
        // The empty screen space test expects these same two numbers back as the right and bottom
        // bounds.
        links.m_GetScreenSize = [] { return std::pair<int32_t, int32_t>(1024, 768); };
        m_Game->SetApplicationLinks(std::move(links));
        // The order of the pushes matters: the game layer lays its own layers out between the
        // world and itself, and Order() reads the stack on that assumption.
        m_Stack.Push(m_World);
        m_Stack.Push(m_Game);
        m_Stack.Push(m_Fade);
    }
    ~GameLayerStack()
    {
        // The stack is emptied while the director, the factories and all the layers still exist,
        // so whatever the layers do on leaving finds them in place. The static registrations are
        // dropped after that, before the members they point to are destroyed.
        m_Stack.Clear();
        GameLayer::SetContextMenuLayerFactory(nullptr);
        GameLayer::SetBuildModeLayerFactory(nullptr);
        qf::app::INotificationDirector::Register(nullptr);
    }

    void Frame() { m_Stack.OnUpdate(qf::Timestep(16)); }
    // Frames until the fade and build mode's screen are done and the game
    // layer rests in the mode it heads for.
    void Settle()
    {
        // The check comes before the frame, so a layer already at rest gets no update at all. The
        // limit of 100 turns a change that never ends into a failed assertion instead of a hang.
        for (int frame = 0; frame < 100 && !Resting(); ++frame) {
            // Both flags are set again on every pass because a frame can start a new wait: a fade
            // from the house to the map first covers and then uncovers, and Cover() unsettles the
            // fade each time.
            m_Screen->m_Transitioning = false;
            m_Fade->m_Settled = true;
            Frame();
        }
        // A failed ASSERT returns from this helper and not from the test that called it, so the
        // test's later expectations still run and may fail as well.
        ASSERT_TRUE(Resting());
    }
    bool Resting() const
    {
        // Equal modes are not enough. After a request for the map and then one for the house,
        // current and target are both the house while the change to the map still runs;
        // IsTransitioning() tells the two situations apart.
        return m_Game->GetGameMode() == m_Game->GetTargetGameMode() && !m_Game->IsTransitioning();
    }
    void Reach(uint32_t mode)
    {
        // Goes without a fade, so the cover stays as it was and no scene-changed event comes from
        // a fade. It serves to bring a test to its starting mode.
        m_Game->GoToGameMode(mode);
        Settle();
    }
    // The names of the layers between the world and the game layer, bottom
    // first.
    std::string Order() const
    {
        std::string names;
        // The stack lists its layers from the bottom up, so the walk can stop at the game layer
        // and what it has gathered is already in drawing order.
        const auto& layers = m_Stack.GetLayers();
        for (const auto& layer : layers) {
            if (layer == m_World || layer == m_Fade)
                continue;
            if (layer == m_Game)
                break;
            // The town map's icons are an icon layer of the same name.
            const bool townIcons = layer == m_Game->GetTownMapIconLayerShared();
            // The space goes before every name but the first, so the result has none at either end
            // and can be compared with the constants below as a whole.
            names += std::string(names.empty() ? "" : " ") + (townIcons ? "TownMapIcons" : layer->GetName());
        }
        return names;
    }

    // Members are destroyed in reverse order, so the director, declared first, outlives the stack
    // and the layers, and the game layer, declared last, lets go first.
    NotificationDirector m_Director;
    qf::LayerStack m_Stack;
    std::shared_ptr<GameLayerCountingLayer> m_World = std::make_shared<GameLayerCountingLayer>("World");
    std::shared_ptr<GameLayerFade> m_Fade = std::make_shared<GameLayerFade>();
    std::shared_ptr<GameLayerCountingLayer> m_AppNotifications = std::make_shared<GameLayerCountingLayer>("AppNotices");
    std::shared_ptr<GameLayerCountingLayer> m_AppTime = std::make_shared<GameLayerCountingLayer>("AppTime");
    std::shared_ptr<GameLayerCountingLayer> m_Atmosphere = std::make_shared<GameLayerCountingLayer>("Atmosphere");
    std::shared_ptr<GameLayerBuildScreen> m_Screen = std::make_shared<GameLayerBuildScreen>();
    std::shared_ptr<GameLayerHearingHelp> m_Help = std::make_shared<GameLayerHearingHelp>();
    std::shared_ptr<GameLayer> m_Game;
};

// What is left in both modes without an interface, 1 and 0. The HUD layer stays in the stack there
// and is hidden by its flags instead.
const char kFaded[] = "Atmosphere HUDLayer AppNotices AppTime";
const char kHouseOrder[] =
    "IconLayer Atmosphere HUDLayer ContextMenu HelpLayer NotificationLayer AppNotices AppTime";
// The house's order with the town map's icons added at the very bottom; the ordinary icon layer
// stays in.
const char kMapOrder[] =
    "TownMapIcons IconLayer Atmosphere HUDLayer ContextMenu HelpLayer NotificationLayer AppNotices AppTime";
// The order during a change between the house and build mode, in either direction: layers of the
// mode being left and of the one being entered are both in. Once build mode is reached the context
// menu goes, and once the house is reached BuildMode goes.
const char kBuildOrder[] =
    "IconLayer Atmosphere HUDLayer BuildMode ContextMenu HelpLayer NotificationLayer AppNotices AppTime";

// Each request from a reached mode (with menus open or not), seen while the
// change waits on the fade or build mode's screen and after both are done:
// the modes, the layers in the stack, the HUD's flags, the cover, build
// mode's requests, the scene-changed events and the callback.
TEST(GameLayer, ModeRequestsOrderTheLayersDriveTheFadeAndTheHUDAndRunTheirCallback)
{
    enum Request { Go, GoWithCallback, Fade };
    // One row of the table: the starting point, the request, when to look, and what must be seen
    // then.
    struct Case {
        const char* m_Name;
        uint32_t m_From;
        int m_Menus;
        Request m_Request;
        uint32_t m_Mode;
        // False looks after one frame, with the change still held by the fade or by the screen;
        // true looks once the layer rests.
        bool m_Settle;
        // The mode shown, the one the running change leads to, and the one finally wanted. They
        // differ all at once in the first leg of a fade from the house to the map: kHouse, 1 and
        // kTownMap.
        uint32_t m_Current, m_Transition, m_Target;
        const char* m_Order;
        // Fading out shows how two of the bits follow one another: 0x2 while the cover comes, then
        // 0x3 once mode 1 is reached. Build mode has 0x80 from the moment its screen starts to
        // come in.
        uint32_t m_HUDFlags; // the no-HUD, transitioned-out and build-mode flags
        bool m_Covered;
        const char* m_Screen;
        // The help layer's count of the event. The rows give 1 where a fade uncovers a new mode,
        // already while it uncovers, and 0 for changes made without a fade.
        int m_SceneChanged;
        int m_Callbacks;
    };
    // An open menu pushes out the context menu, the help and the game's own notices, while the
    // application's notices and time layer stay above it.
    const char* menuOrder = "IconLayer Atmosphere HUDLayer Menu1 AppNotices AppTime";
    // Rows that share a request but differ in m_Settle show two moments of one change. For the
    // fade to the map, one frame gives kHouse, 1, kTownMap with the cover on and flags 0x2;
    // settled, all three are kTownMap, the cover is off and one scene-changed event was heard.
    const Case cases[] = {
        { "house from the fade, uncovering", 1, 0, Fade, kHouse, false, 1, kHouse, kHouse, kHouseOrder, 0x0, false,
          "", 1, 0 },
        { "house from the fade, uncovered", 1, 0, Fade, kHouse, true, kHouse, kHouse, kHouse, kHouseOrder, 0x0, false,
          "", 1, 0 },
        { "town map from the house", kHouse, 0, Go, kTownMap, true, kTownMap, kTownMap, kTownMap, kMapOrder, 0x0,
          false, "", 0, 0 },
        { "build mode while its screen comes in", kHouse, 0, Go, kBuild, false, kHouse, kBuild, kBuild, kBuildOrder,
          0x80, false, "show ", 0, 0 },
        { "build mode", kHouse, 0, Go, kBuild, true, kBuild, kBuild, kBuild,
          "IconLayer Atmosphere HUDLayer BuildMode HelpLayer NotificationLayer AppNotices AppTime", 0x80, false,
          "show ", 0, 0 },
        { "house from build mode, the screen going", kBuild, 0, Go, kHouse, false, kBuild, kHouse, kHouse,
          kBuildOrder, 0x0, false, "hide ", 0, 0 },
        { "house from build mode", kBuild, 0, Go, kHouse, true, kHouse, kHouse, kHouse, kHouseOrder, 0x0, false,
          "hide ", 0, 0 },
        { "fading out of the house", kHouse, 0, Fade, 1, false, kHouse, 1, 1, kHouseOrder, 0x2, true, "", 0, 0 },
        { "faded out of the house", kHouse, 0, Fade, 1, true, 1, 1, 1, kFaded, 0x3, true, "", 0, 0 },
        { "no interface", kHouse, 0, Go, 0, true, 0, 0, 0, kFaded, 0x3, false, "", 0, 0 },
        { "a fade to the map, first leg", kHouse, 0, Fade, kTownMap, false, kHouse, 1, kTownMap, kHouseOrder, 0x2,
          true, "", 0, 0 },
        { "a fade to the map, both legs", kHouse, 0, Fade, kTownMap, true, kTownMap, kTownMap, kTownMap, kMapOrder,
          0x0, false, "", 1, 0 },
        { "a callback runs when the mode is reached", kHouse, 0, GoWithCallback, kTownMap, true, kTownMap, kTownMap,
          kTownMap, kMapOrder, 0x0, false, "", 0, 1 },
        { "a callback waits while build mode's screen comes in", kHouse, 0, GoWithCallback, kBuild, false, kHouse,
          kBuild, kBuild, kBuildOrder, 0x80, false, "show ", 0, 0 },
        { "a callback for the mode reached is dropped", kHouse, 0, GoWithCallback, kHouse, true, kHouse, kHouse,
          kHouse, kHouseOrder, 0x0, false, "", 0, 0 },
        { "a request under a menu waits for it to close", kHouse, 1, Go, kTownMap, true, kMenu, kMenu, kMenu,
          menuOrder, 0x3, false, "", 0, 0 },
        { "a callback under a menu is dropped", kHouse, 1, GoWithCallback, kTownMap, true, kMenu, kMenu, kMenu,
          menuOrder, 0x3, false, "", 0, 0 },
        { "only the top menu shows", kHouse, 2, Fade, kTownMap, true, kMenu, kMenu, kMenu,
          "IconLayer Atmosphere HUDLayer Menu2 AppNotices AppTime", 0x3, false, "", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        GameLayerStack game;
        // Every row gets the screen, also those that never visit build mode, so an empty m_Screen
        // there proves that it was asked for nothing.
        ASSERT_EQ(game.m_Game->CreateBuildModeLayer(), game.m_Screen);
        game.Reach(c.m_From);
        std::vector<std::shared_ptr<GameLayerCountingLayer>> menus;
        for (int menu = 1; menu <= c.m_Menus; ++menu) {
            menus.push_back(std::make_shared<GameLayerCountingLayer>(menu == 1 ? "Menu1" : "Menu2"));
            game.m_Game->AddMenuLayer(menus.back());
        }
        // The starting state must be at rest before the records are cleared, or requests and
        // events that belong to the way there would be counted for the request under test.
        game.Settle();
        game.m_Screen->m_Requests.clear();
        game.m_Help->m_Events.clear();
        // Set last, since Settle() clears it. It keeps a change that involves build mode from
        // finishing within the single frame of the unsettled rows.
        game.m_Screen->m_Transitioning = true;

        int callbacks = 0;
        switch (c.m_Request) {
        case Go:
            game.m_Game->GoToGameMode(c.m_Mode);
            break;
        case GoWithCallback:
            // The callback counts, so the expectation can tell never run from run once and from
            // run too often.
            game.m_Game->GoToGameMode(c.m_Mode, [&callbacks] { ++callbacks; });
            break;
        case Fade:
            game.m_Game->FadeToGameMode(c.m_Mode);
            break;
        }
        if (c.m_Settle)
            game.Settle();
        else
            game.Frame();

        EXPECT_EQ(game.m_Game->GetGameMode(), c.m_Current);
        EXPECT_EQ(game.m_Game->GetTransitionGameMode(), c.m_Transition);
        EXPECT_EQ(game.m_Game->GetTargetGameMode(), c.m_Target);
        EXPECT_EQ(game.Order(), c.m_Order);
        // The mask 0x83 keeps the three flags the table speaks of; the HUD may have other hide
        // flags set without failing a row.
        EXPECT_EQ(game.m_Game->GetHUDLayer()->GetHideFlags() & 0x83u, c.m_HUDFlags);
        EXPECT_EQ(game.m_Fade->m_Covered, c.m_Covered);
        EXPECT_EQ(game.m_Screen->m_Requests, c.m_Screen);
        EXPECT_EQ(game.m_Help->Heard(qf::app::EventSceneChanged), c.m_SceneChanged);
        EXPECT_EQ(callbacks, c.m_Callbacks);
    }
}

// Menus close in any order: one below the top leaves the stack as it is,
// the last one resumes the mode remembered when the first opened (a fade
// asked for meanwhile makes its first leg the fade).
TEST(GameLayer, MenusPoppedOutOfOrderLeaveTheStackAndTheLastOneResumes)
{
    GameLayerStack game;
    game.Reach(kHouse);
    auto first = std::make_shared<GameLayerCountingLayer>("Menu1");
    auto second = std::make_shared<GameLayerCountingLayer>("Menu2");
    game.m_Game->AddMenuLayer(first);
    game.m_Game->AddMenuLayer(second);
    game.Settle();
    EXPECT_EQ(game.m_Game->GetResumeMode(), kHouse) << "the second menu keeps the remembered mode";
    EXPECT_EQ(game.m_Game->GetOpenMenu<GameLayerCountingLayer>(), first) << "the lowest of a type";
    // Under an open menu the fade is not started but remembered in two parts: the first mode to go
    // to, 1, and the mode to end in, the map. The next two lines check both.
    game.m_Game->FadeToGameMode(kTownMap);
    EXPECT_EQ(game.m_Game->GetResumeFirstMode(), 1u);
    EXPECT_EQ(game.m_Game->GetResumeMode(), kTownMap);

    // Just the top menu is in the stack, so this order names Menu2 and not Menu1. Removing the
    // lower menu must therefore change nothing that can be seen.
    const std::string withSecond = game.Order();
    game.m_Game->RemoveMenuLayer(first.get());
    EXPECT_EQ(game.Order(), withSecond);
    EXPECT_EQ(game.m_Game->GetActiveMenuLayer(), second);
    EXPECT_EQ(game.m_Game->GetGameMode(), kMenu);

    game.m_Game->RemoveMenuLayer(second.get());
    EXPECT_EQ(game.m_Game->GetActiveMenuLayer(), nullptr);
    // Checked before any further frame: the menu leaves the stack within RemoveMenuLayer(), while
    // the mode change it sets off still has to run.
    EXPECT_EQ(second->GetStack(), nullptr);
    EXPECT_EQ(game.m_Game->GetTransitionGameMode(), 1u) << "the fade first";
    game.Settle();
    EXPECT_EQ(game.m_Game->GetGameMode(), kTownMap);
    EXPECT_EQ(game.Order(), kMapOrder);
}

// A menu opens at once, also while a change runs, and takes the game's
// notices out of the stack; the mode heading for when it opened is resumed.
TEST(GameLayer, AMenuOpensAtOnceEvenWhileAChangeRuns)
{
    GameLayerStack game;
    game.Frame();
    // The layer starts in mode 1, so this fade has a single leg, the uncovering. One frame starts
    // it and the unsettled fade keeps it running.
    game.m_Game->FadeToGameMode(kHouse);
    game.Frame();
    ASSERT_TRUE(game.m_Game->IsTransitioning());
    auto menu = std::make_shared<GameLayerCountingLayer>("Menu1");
    game.m_Game->AddMenuLayer(menu);
    // No frame has passed since the menu was added: the change that was running has been replaced
    // by the menu's mode on the spot.
    EXPECT_EQ(game.m_Game->GetTransitionGameMode(), kMenu);
    EXPECT_EQ(game.m_Game->GetTargetGameMode(), kMenu);
    EXPECT_EQ(game.Order(), "IconLayer Atmosphere HUDLayer Menu1 AppNotices AppTime");
    game.Settle();
    EXPECT_EQ(game.Order(), "IconLayer Atmosphere HUDLayer Menu1 AppNotices AppTime");
    game.m_Game->RemoveMenuLayer(menu.get());
    game.Settle();
    // The house is what the interrupted change was heading for. The mode shown when the menu
    // opened was still 1, so resuming that one would end here with 1.
    EXPECT_EQ(game.m_Game->GetGameMode(), kHouse);
    EXPECT_EQ(game.Order(), kHouseOrder);
}

// The way into the faded mode forgets the menus: a removal that names no
// open menu still resumes, to the fade, and the fade drops the one left.
TEST(GameLayer, TheWayIntoTheFadedModeDropsTheMenusLeft)
{
    GameLayerStack game;
    game.Reach(kHouse);
    auto menu = std::make_shared<GameLayerCountingLayer>("Menu1");
    game.m_Game->AddMenuLayer(menu);
    game.Settle();
    // The open menu makes this a remembered request; the mode does not move until a removal
    // resumes it.
    game.m_Game->FadeToGameMode(1);
    GameLayerCountingLayer stranger("Stranger");
    game.m_Game->RemoveMenuLayer(&stranger);
    // Looked at before settling, to show that the removal itself left the menu open and that
    // reaching mode 1 is what drops it.
    EXPECT_EQ(game.m_Game->GetOpenMenuCount(), 1);
    game.Settle();
    EXPECT_EQ(game.m_Game->GetGameMode(), 1u);
    EXPECT_EQ(game.m_Game->GetOpenMenuCount(), 0);
    EXPECT_EQ(menu->GetStack(), nullptr);
    EXPECT_EQ(game.Order(), kFaded);
}

// A request while a change runs is led on to when that change ends, also
// one back to the mode shown: until then the game is changing its mode.
TEST(GameLayer, ARequestDuringAChangeFollowsItAsASecondLeg)
{
    GameLayerStack game;
    game.Reach(kHouse);
    game.m_Game->GoToGameMode(kTownMap);
    game.m_Game->GoToGameMode(kHouse);
    // The pair of checks shows why comparing modes cannot tell whether the game is at rest: the
    // house is both shown and wanted, yet the change to the map is still under way.
    EXPECT_EQ(game.m_Game->GetGameMode(), game.m_Game->GetTargetGameMode());
    EXPECT_TRUE(game.m_Game->IsChangingGameMode());
    game.Frame();
    // One frame is enough for the first leg, as no fade or screen holds it, and the same frame
    // sets off the second leg back to the house.
    EXPECT_EQ(game.m_Game->GetGameMode(), kTownMap);
    EXPECT_EQ(game.m_Game->GetTransitionGameMode(), kHouse);
    game.Settle();
    EXPECT_FALSE(game.m_Game->IsChangingGameMode());
    EXPECT_EQ(game.Order(), kHouseOrder);
}

// Presses and drags wait from the moment a fade is asked for until the next
// mode is reached, and during any change; releases and cancels pass.
TEST(GameLayer, TapsAreBlockedFromAFadeRequestUntilTheModeIsReached)
{
    GameLayerStack game;
    GameLayer& layer = *game.m_Game;
    // The steps run in order on one game, so each starts from the mode the previous one left.
    // Moving or removing a step changes what the later ones test.
    struct Step {
        const char* m_Name;
        std::function<void()> m_Do;
        bool m_Blocked;
    };
    const Step steps[] = {
        { "inserted: faded", [] {}, true },
        { "house reached", [&] { game.Reach(kHouse); }, false },
        { "a fade to the map asked for", [&] { layer.FadeToGameMode(kTownMap); }, true },
        { "the map reached", [&] { game.Settle(); }, false },
        { "build mode while its screen comes in",
          [&] {
              layer.CreateBuildModeLayer();
              // The screen exists and is already playing its transition when the mode is asked
              // for, so the frame below finds a change it cannot finish.
              game.m_Screen->m_Transitioning = true;
              layer.GoToGameMode(kBuild);
              game.Frame();
          },
          true },
        { "build mode reached", [&] { game.Settle(); }, false },
        { "the fade asked for", [&] { layer.FadeToGameMode(1); }, true },
        { "faded", [&] { game.Settle(); }, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Name);
        step.m_Do();
        // A true result means the game layer took the event, which keeps it from the layers below.
        // In the step that asks for the fade to the map no frame has run yet, so the block comes
        // from the request itself.
        EXPECT_EQ(layer.OnEvent(qf::Event(qf::EventPointerPress)), step.m_Blocked);
        EXPECT_EQ(layer.OnEvent(qf::Event(qf::EventPointerMove)), step.m_Blocked);
        // Passing these lets a press that began before the block still come to its end.
        EXPECT_FALSE(layer.OnEvent(qf::Event(qf::EventPointerRelease)));
        EXPECT_FALSE(layer.OnEvent(qf::Event(qf::EventPointerCancel)));
    }
}

// The interface layers hear an event in turn until one takes it; a refresh
// reaches only those in the stack.
TEST(GameLayer, EventsReachTheInterfaceLayersAndARefreshOnlyThoseInTheStack)
{
    struct Case {
        const char* m_Name;
        uint32_t m_Mode;
        int32_t m_Event;
        bool m_AppNoticesTake;
        bool m_HelpHears;
    };
    // The first and third rows use the same mode and differ in the event: with the help out of the
    // stack it misses the refresh but hears the goal event. The last row shows the turn order, the
    // application's notices before the help.
    const Case cases[] = {
        { "a refresh while the help is out of the stack", 1, qf::app::EventRefresh, false, false },
        { "a refresh while it is in", kHouse, qf::app::EventRefresh, false, true },
        { "another event while it is out", 1, qf::app::EventGoalChanged, false, true },
        { "an event the application's notices take", kHouse, qf::app::EventGoalChanged, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        GameLayerStack game;
        game.Reach(c.m_Mode);
        // Clears what the help heard on the way to the mode. The application's notices are not
        // cleared, so the count of 1 below also says that reaching the mode sent them no event of
        // this type.
        game.m_Help->m_Events.clear();
        game.m_AppNotifications->m_Consumes = c.m_AppNoticesTake;
        game.m_Game->SendEventToGameLayers(qf::Event(c.m_Event));
        EXPECT_EQ(game.m_AppNotifications->Heard(c.m_Event), 1);
        EXPECT_EQ(game.m_Help->Heard(c.m_Event), c.m_HelpHears ? 1 : 0);
    }
}

// Leaving the stack falls back to the faded mode, forgets the menus and
// takes the game's notices out; entering it again lays out the faded mode.
TEST(GameLayer, LeavingAndEnteringTheStackFallsBackToTheFadedMode)
{
    GameLayerStack game;
    game.Reach(kHouse);
    game.m_Game->AddMenuLayer(std::make_shared<GameLayerCountingLayer>("Menu1"));
    // Held here because the layer is looked at again after the game layer has taken it out of the
    // stack.
    const std::shared_ptr<qf::Layer> notices = game.m_Game->GetNotificationLayer();
    ASSERT_NE(notices, nullptr);
    // With a menu open this is remembered for later. Leaving the stack must forget it too, which
    // the target mode of 1 below shows.
    game.m_Game->GoToGameMode(kHouse);

    ASSERT_TRUE(game.m_Stack.Remove(*game.m_Game));
    // All three modes fall back within the removal, with no frame to carry out a change and no
    // wait for the fade.
    EXPECT_EQ(game.m_Game->GetGameMode(), 1u);
    EXPECT_EQ(game.m_Game->GetTransitionGameMode(), 1u);
    EXPECT_EQ(game.m_Game->GetTargetGameMode(), 1u);
    EXPECT_EQ(game.m_Game->GetOpenMenuCount(), 0);
    EXPECT_EQ(notices->GetStack(), nullptr);

    // Put in below the fade, the game layer returns to its old place above the world, which
    // Order() depends on.
    ASSERT_TRUE(game.m_Stack.InsertBelow(game.m_Fade, game.m_Game));
    EXPECT_EQ(game.Order(), kFaded);
    game.Reach(kHouse);
    EXPECT_EQ(game.Order(), kHouseOrder);
}

// A context menu opens on the whole screen while the HUD shows, else above
// the radial menu; a list's offset is what was stored for it.
TEST(GameLayer, AnswersTheEmptyScreenSpaceAndTheListOffsets)
{
    GameLayerStack game;
    HUDLayer& hud = *game.m_Game->GetHUDLayer();
    hud.SetVisible(true);
    GameLayer::Bounds shown = game.m_Game->GetEmptyScreenSpaceBounds();
    // Compared as vectors so that a failure prints all four bounds together: left, top, right,
    // bottom.
    EXPECT_EQ(std::vector<int32_t>({ shown.m_Left, shown.m_Top, shown.m_Right, shown.m_Bottom }),
              std::vector<int32_t>({ 0, 0, 1024, 768 }));
    hud.SetVisible(false);
    GameLayer::Bounds hidden = game.m_Game->GetEmptyScreenSpaceBounds();
    // With the HUD hidden the right edge comes from the game layer's own width and the bottom from
    // the top of the radial menu, not from the screen size link.
    EXPECT_EQ(std::vector<int32_t>({ hidden.m_Left, hidden.m_Top, hidden.m_Right, hidden.m_Bottom }),
              std::vector<int32_t>({ 0, 0, game.m_Game->GetWidth(), hud.GetRadialMenuTop() }));

    EXPECT_EQ(game.m_Game->GetUIListOffset(Symbol("LIST_SEEDS")), 0.0f);
    // The list offsets are handed out by reference, so writing through the result is what stores
    // one; a list with no entry reads as 0. The value 42.5 is exact in a float, so a plain
    // equality check holds.
    game.m_Game->GetUIListOffsets()[Symbol("LIST_SEEDS")] = 42.5f;
    EXPECT_EQ(game.m_Game->GetUIListOffset(Symbol("LIST_SEEDS")), 42.5f);
}

// The layer works here without a stack or application links. Its world view layers must exist from
// construction and stay the same objects, as callers may hold the raw pointers.
TEST(GameLayer, HandsOutTheSameWorldViewLayersForItsWholeLife)
{
    GameLayer game;
    HUDLayer* hud = game.GetHUDLayer();
    IconLayer* icons = game.GetIconLayer();
    TownMapIconLayer* townIcons = game.GetTownMapIconLayer();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(townIcons, nullptr);
    // TownMapIconLayer is a kind of IconLayer, so the cast compares both as the same type and
    // shows that they are two separate objects.
    EXPECT_NE(static_cast<IconLayer*>(townIcons), icons);
    game.ClearMenuLayers();
    EXPECT_EQ(game.GetHUDLayer(), hud);
    EXPECT_EQ(game.GetIconLayer(), icons);
    EXPECT_EQ(game.GetTownMapIconLayer(), townIcons);
}

TEST(GameLayer, BuildModesScreenIsMadeByTheInstalledFactoryAndKilled)
{
    GameLayer gameLayer;
    // Relies on no factory being left from an earlier test; the factory is static, which is why
    // the fixture's destructor and the end of this test reset it.
    EXPECT_EQ(gameLayer.CreateBuildModeLayer(), nullptr) << "no factory installed";
    auto screen = std::make_shared<GameLayerBuildScreen>();
    GameLayer::SetBuildModeLayerFactory([screen] { return screen; });
    ASSERT_EQ(gameLayer.CreateBuildModeLayer(), screen);
    EXPECT_EQ(gameLayer.GetBuildModeLayer(), screen);
    // Outside a stack nothing calls OnUpdate(), so the test does. One call reaches the mode
    // because the screen reports no transition.
    gameLayer.GoToGameMode(kBuild);
    gameLayer.OnUpdate(qf::Timestep(16));
    ASSERT_EQ(gameLayer.GetGameMode(), kBuild);
    gameLayer.KillBuildModeLayer();
    EXPECT_EQ(gameLayer.GetBuildModeLayer(), nullptr);
    // Killing the screen also takes the build bit out of the current mode, without an update; the
    // other bits of kBuild stay.
    EXPECT_EQ(gameLayer.GetGameMode(), kBuild & ~GameLayer::GAME_MODE_BUILD);
    // Besides restoring the static, this drops the reference to the screen that the factory's
    // lambda holds.
    GameLayer::SetBuildModeLayerFactory(nullptr);
}

// The pause menu is held from its opening and closes through the game layer
// once resumed.
TEST(GameLayer, ThePauseMenuIsHeldUntilItResumes)
{
    GameLayerStack game;
    game.Reach(kHouse);
    auto pause = std::make_shared<qf::app::PauseMenuLayer>();
    pause->SetupRootMenu();
    game.m_Game->AddPauseMenuLayer(pause);
    EXPECT_EQ(game.m_Game->GetPauseMenuLayer(), pause);
    EXPECT_TRUE(game.m_Game->IsPauseMenuActive());
    EXPECT_EQ(game.m_Game->GetActiveMenuLayer(), pause);
    game.Settle();
    EXPECT_TRUE(game.m_Game->IsPauseMenuActive()) << "open until the player resumes";
    pause->ResumeGame();
    // Settle() could not do this alone: the layer already rests in the menu's mode, so it would
    // run no frame while the pause menu is still closing. Frames are run until the menu is gone,
    // and Settle() then follows the way back to the house.
    for (int frame = 0; frame < 100 && game.m_Game->IsPauseMenuActive(); ++frame)
        game.Frame();
    game.Settle();
    EXPECT_FALSE(game.m_Game->IsPauseMenuActive());
    EXPECT_EQ(pause->GetStack(), nullptr);
    EXPECT_EQ(game.m_Game->GetGameMode(), kHouse);
}

TEST(GameLayer, HandsOutItsHelpLayerWithTheGuideWidgetMadeOnFirstUse)
{
    // GetHelpLayer() is static and answers for the game layer that currently exists, so it gives
    // null before one is made here.
    EXPECT_EQ(GameLayer::GetHelpLayer(), nullptr) << "no game layer";
    GameLayer gameLayer;
    EXPECT_NE(GameLayer::GetHelpLayer(), nullptr) << "made with the game layer";
    auto help = std::make_shared<HelpLayer>();
    gameLayer.SetHelpLayer(help);
    ASSERT_EQ(GameLayer::GetHelpLayer(), help);
    // A new help layer has no guide widget, and GetGuideWidget() just reports that;
    // GetOrCreateGuideWidget() is the call that makes one.
    EXPECT_EQ(help->GetGuideWidget(), nullptr);
    HelpGuideWidget* guide = help->GetOrCreateGuideWidget();
    ASSERT_EQ(GameLayer::GetHelpLayer()->GetGuideWidget(), guide);
    EXPECT_FALSE(guide->HasGuide(Symbol("GUIDE_BUILD")));
    guide->AddGuide(Symbol("GUIDE_BUILD"), Symbol());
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

    qf::app::RecordingHelpManager manager;
    // The table maps a help event to its guides, each with the guide's name, the target it points
    // at and a buy category. The checks below read the last two back as m_Target and m_Category.
    manager.SetGuideTable({{Symbol("HELP_EVENT_BUILD"),
                            {{Symbol("GUIDE_BUILDMODE_TAB"), Symbol("TAB_KITCHEN"), BuyCategory(BuyCategory::Kitchen)},
                             {Symbol("GUIDE_BUILDMODE_ITEM"), Symbol("ITEMS"), BuyCategory()}}}});
    // An event that is not in the table adds nothing to the widget.
    manager.SetupHelpGuide(Symbol("HELP_EVENT_OTHER"), guides);
    EXPECT_TRUE(guides->GetGuides().empty());
    // A null widget must be accepted. The two guides counted after the next call show that this
    // one left nothing behind.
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
    EXPECT_EQ(layer.GetAllowFlags(), 0x700);
    // Each call replaces the word instead of adding to it: 0x800 after the initial 0x700 gives
    // 0x800, not 0xF00. Bits outside 0xF00 are dropped, so 0x10F00 is kept as 0xF00.
    const std::pair<int, int> steps[] = {{0x800, 0x800}, {0x700, 0x700}, {0x10F00, 0xF00}, {0x0, 0x0}};
    for (const auto& [flags, word] : steps) {
        layer.SetAllowFlags(flags);
        EXPECT_EQ(layer.GetAllowFlags(), word) << flags;
    }
}

// The question concerns the request at the front of the queue; the flags of those waiting behind
// it do not count.
TEST(RecordingNotificationDirector, TellsWhetherTheNotificationOnScreenHasAFlag)
{
    qf::app::RecordingNotificationDirector director;
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(64));
    qf::app::RecordingNotificationDirector::Request flagged;
    flagged.m_Kind = "Flagged";
    flagged.m_Flags = 64 | 2;
    qf::app::RecordingNotificationDirector::Request plain;
    plain.m_Kind = "Plain";
    director.Add(plain);
    director.Add(flagged);
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(64)) << "the flagged one waits";
    director.CloseNotificationOfType(qf::app::RecordingNotificationDirector::kTypeDialog);
    // Both requests have the same default type, so closing by type took the waiting one along with
    // the one shown. It is added again and is now at the front.
    director.Add(flagged);
    EXPECT_TRUE(director.IsDisplayingNotificationWithAnyFlag(64));
    // One shared bit is enough: the flags are 66, and 66 & 3 leaves 2. The next line asks for 1
    // alone, and 66 & 1 is 0.
    EXPECT_TRUE(director.IsDisplayingNotificationWithAnyFlag(2 | 1));
    EXPECT_FALSE(director.IsDisplayingNotificationWithAnyFlag(1));
}

TEST(RecordingNotificationDirector, ShowsTheOldestAndClosesByType)
{
    qf::app::RecordingNotificationDirector director;
    EXPECT_EQ(director.GetActiveNotification(), nullptr);
    // Two requests of one type are queued around another, so that closing by type must remove the
    // one shown and also the one at the back. One request remains, and it becomes the active one.
    director.AddDialog(qf::app::RecordingNotificationDirector::kTypeActionProgress, "progress");
    director.AddLevelUpRewardDialog(4);
    director.AddDialog(qf::app::RecordingNotificationDirector::kTypeActionProgress, "progress");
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
    // No type is given, so a director that records these objects can use nothing but their id.
    const qf::app::IObjectType* GetObjectType() const override { return nullptr; }

private:
    qf::app::Symbol m_ID;
};

TEST(RecordingNotificationDirector, RecordsAPersonsDialogsAndKeepsOneActionProgress)
{
    qf::app::RecordingNotificationDirector director;
    const NamedObject zeb("zeb_a");
    const NamedObject bed("bed_1");
    // This request is gone from the final queue: the second progress dialog below replaces it and
    // goes to the back, behind the career and pet requests.
    director.AddActionProgressDialog(&zeb, qf::app::Symbol("ACTION_NAP"), &bed);
    director.AddCareerPromotionDialog(&zeb, qf::app::Symbol("CAREER_CHEF"));
    director.AddCareerDemotionDialog(&zeb);
    director.AddChangePetNameDialog(nullptr);
    director.AddActionProgressDialog(&zeb, qf::app::Symbol("ACTION_SLEEP"), nullptr);
    std::vector<std::string> kinds;
    for (const auto& request : director.GetQueue())
        kinds.push_back(request.m_Kind);
    // The null pet and the null target are recorded as empty text, which leaves the trailing
    // spaces in the last two strings.
    EXPECT_EQ(kinds, (std::vector<std::string>{"CareerPromotionDialog zeb_a CAREER_CHEF", "CareerDemotionDialog zeb_a",
                                               "ChangePetNameDialog ", "ActionProgressDialog zeb_a ACTION_SLEEP "}));
    EXPECT_EQ(director.GetQueue().back().m_Type, qf::app::RecordingNotificationDirector::kTypeActionProgress);
}

} // namespace

// A keeper that records the goals whose finished notice was dismissed.
class DismissedGoals final : public qf::app::IGoalKeeper {
public:
    // The answers in this class are fixed so that the interface is complete; the test looks at
    // nothing but what GoalCompleteTriggers() records.
    void CheckGoalComplete(const Symbol&, qf::app::GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const qf::app::Goal&) const override { return true; }
    int GetWatcherSetupValue(const qf::app::Watcher&) const override { return 0; }
    void GoalCompleteTriggers(const Symbol& goal) override { m_Dismissed.push_back(goal); }
    std::vector<Symbol> m_Dismissed;
};

TEST(RecordingNotificationDirector, QueuesGoalNoticesWithTheirLayoutsAndTellsTheKeeperWhenTheFinishedOneGoes)
{
    qf::app::TestAppEngine engine;
    qf::app::RecordingSceneGame scene;
    DismissedGoals goals;
    scene.SetGoalKeeper(&goals);
    // The director takes no keeper as an argument; it gets to it through the engine's scene, so
    // both links must be in place before a notice is removed.
    engine.SetSceneGame(&scene);

    qf::app::GoalSet set;
    set.m_LayoutNew = qf::CString("set_new");
    set.m_LayoutComplete = qf::CString("set_done");
    qf::app::Goal plain;
    plain.m_ID = Symbol("GOAL_TEST_PLAIN");
    qf::app::Goal inSet;
    inSet.m_ID = Symbol("GOAL_TEST_IN_SET");
    // The goal holds a plain pointer to its set, so the set is declared first and outlives it.
    inSet.m_GoalSet = &set;

    qf::app::RecordingNotificationDirector director;
    const qf::app::INotificationDirector& base = director;
    EXPECT_FALSE(base.IsDisplayingNotification());
    // The number and the flag end up in the recorded kind as "4 1". A goal without a set gets the
    // general layout, while a goal in a set takes the set's new or complete layout.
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
    // Notices leave from the front. The first two removals take the started and the check notice
    // and must not reach the keeper; the third takes the finished one and reports its goal.
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_TRUE(goals.m_Dismissed.empty());
    EXPECT_TRUE(director.RemoveActiveNotification());
    EXPECT_EQ(goals.m_Dismissed, (std::vector<Symbol>{ Symbol("GOAL_TEST_IN_SET") }));
    // With the queue empty there is nothing to remove, and the result says so.
    EXPECT_FALSE(director.RemoveActiveNotification());
    // The scene is declared after the engine and so is destroyed before it; the engine must let go
    // of it first.
    engine.SetSceneGame(nullptr);
}

// One notification shows at a time: the director shows the oldest, and when
// it removes it closes it, runs its on-removed action and shows the next.
TEST(RecordingNotificationDirector, ShowsOneNotificationAtATimeAndRunsItsRemovedAction)
{
    using qf::app::NotificationWidget;
    // The second argument is the type that IsDisplayingNotificationOfType() asks for, 5 here and 6
    // below, and the last one holds the flags.
    auto fullscreen = std::make_shared<NotificationWidget>(nullptr, 5, 0, qf::app::NOTIFICATION_FLAG_FULLSCREEN);
    auto next = std::make_shared<NotificationWidget>(nullptr, 6, 0, 0);
    int removed = 0;
    fullscreen->SetOnRemovedAction([&removed] { ++removed; });
    qf::app::RecordingNotificationDirector director;
    director.AddNotification(fullscreen);
    director.AddNotification(next);
    EXPECT_EQ(fullscreen->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    // Adding a widget behind another does not start its transition; it waits untouched until it
    // reaches the front.
    EXPECT_EQ(next->GetTransitionState(), NotificationWidget::TRANSITION_STATE_NONE);
    EXPECT_TRUE(director.IsDisplayingNotificationOfType(5));
    EXPECT_TRUE(director.IsDisplayingFullscreenNotification());
    ASSERT_TRUE(director.RemoveActiveNotification());
    // The test's own shared pointer keeps the widget alive after the director has dropped it. The
    // closing state, the action's single run and the next widget's showing all follow from the one
    // call, with no update between.
    EXPECT_TRUE(fullscreen->IsClosing());
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(next->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    EXPECT_FALSE(director.IsDisplayingFullscreenNotification());
}
