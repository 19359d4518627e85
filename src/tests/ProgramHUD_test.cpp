// The game booted in a child process as the program boots it, headless over
// the published content with its own dev services, and its HUD tapped with
// fingers pushed through the host's event queue: the ZEB button's editor,
// left as a player leaves it, hands back to a lot that plays and takes taps again (also
// after the pause menu, not built yet either, was opened), and a tap on any
// HUD widget, enabled or not, never reaches the scene's tap handling, while
// a tap on the lot still does.
#include <gtest/gtest.h>

#include "ProgramGame.h"
#include "ProgramHUDSupport.h"
#include "ProgramNewGameSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/AppEngine.h"
#include "app/AppTimeLayer.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDLayer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds against a hang only; every wait ends on the state it waits for.
// The splash and the loading screen's minimum alone take six seconds.
constexpr std::chrono::seconds kProgramHUDBootLimit { 90 };
constexpr std::chrono::seconds kProgramHUDStepLimit { 30 };

const char kProgramHUDTapLine[] = "SceneGame: tap at ";

using zt::ProgramHUDFind;
using zt::ProgramHUDHoldGoals;
using zt::ProgramHUDPlaying;
using zt::ProgramHUDScene;
using zt::ProgramHUDWidget;

// The player resumes the open pause menu, as its resume button does. The
// game thread's to call.
void ProgramHUDResume()
{
    if (qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance())
        if (const std::shared_ptr<qf::app::PauseMenuLayer>& pause = gameLayer->GetPauseMenuLayer())
            pause->ResumeGame();
}

// Playing again once the pause menu's page has gone and the menu with it
// (the HUD is away while the menu shows).
bool ProgramHUDPlayingWithoutMenu()
{
    qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
    return gameLayer && !gameLayer->IsPauseMenuActive() && ProgramHUDPlaying();
}

// The game in this process: booted in the constructor, ended in the
// destructor.
using ProgramHUDGame = zt::ProgramGame;

// The scene's play time so far; -1 without a scene.
int64_t ProgramHUDPlayTime(ProgramHUDGame& game)
{
    auto time = std::make_shared<std::atomic<int64_t>>(-1);
    game.OnGameThread([time] {
        if (qf::app::SceneGame* scene = ProgramHUDScene())
            time->store(scene->GetAccumulatedFrameTime());
    });
    return time->load();
}

// A tap on the lot, left of and below the middle of the screen (the middle
// looks at a tile corner): whether it is the first tap the scene's tap
// handling logged from `from` on (by default, from now on).
bool ProgramHUDTapTheLot(ProgramHUDGame& game, std::string& line, size_t from = std::string::npos)
{
    if (from == std::string::npos)
        from = game.Log().size();
    const int x = game.GetWidth() * 4 / 10;
    const int y = game.GetHeight() * 6 / 10;
    // Nothing held over the lot would take the tap. A live event's message
    // box that arrives between the clearing and the tap takes it, as it
    // would a player's: it is closed and the lot tapped again.
    bool reached = false;
    for (int tries = 0; tries < 3 && !reached; ++tries) {
        game.OnGameThread(ProgramHUDHoldGoals);
        game.Tap(x, y);
        reached = game.WaitForLog(kProgramHUDStepLimit / 3, from, kProgramHUDTapLine);
    }
    if (!reached)
        return false;
    const std::string log = game.Log();
    const size_t at = log.find(kProgramHUDTapLine, from);
    line = log.substr(at, log.find('\n', at) - at);
    // The first tap the scene logged is this one, give or take the host's
    // rounding of the finger's position.
    int loggedX = 0;
    int loggedY = 0;
    return std::sscanf(line.c_str(), "SceneGame: tap at %d,%d", &loggedX, &loggedY) == 2 &&
           std::abs(loggedX - x) <= 2 && std::abs(loggedY - y) <= 2;
}

} // namespace

TEST(ProgramHUD, TheZebButtonsEditorHandsBackToALotThatPlaysAndTakesTapsAgain)
{
    zt::RunInChildProcess([] {
        ProgramHUDGame game(zt::MakeTempDir("program-hud-zeb"));
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kProgramHUDBootLimit, ProgramHUDPlaying)) << "the lot never played\n" << game.Log();
        ASSERT_TRUE(game.ReadScreenSize());
        ASSERT_TRUE(game.OnGameThread(ProgramHUDHoldGoals));

        // The pause menu opened first and resumed: it holds the ZEB button
        // back no longer than it shows. (The HUD comes back once the game
        // layer has left the menu's mode.)
        auto pause = std::make_shared<ProgramHUDWidget>();
        ASSERT_TRUE(game.OnGameThread([pause] { *pause = ProgramHUDFind({ "RADIAL", "PAUSE" }); }));
        ASSERT_TRUE(pause->m_Found && pause->m_Enabled) << "the pause button is not there to tap";
        const size_t paused = game.Log().size();
        game.Tap(pause->m_X, pause->m_Y);
        ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, paused, "PauseMenuLayer: a page comes in"))
            << game.Log().substr(paused);
        ASSERT_TRUE(game.OnGameThread(ProgramHUDResume));
        ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlayingWithoutMenu)) << game.Log().substr(paused);

        auto zeb = std::make_shared<ProgramHUDWidget>();
        ASSERT_TRUE(game.OnGameThread([zeb] { *zeb = ProgramHUDFind({ "RADIAL", "MAZ" }); }));
        ASSERT_TRUE(zeb->m_Found && zeb->m_Enabled) << "the ZEB button is not there to tap";
        const size_t from = game.Log().size();
        game.Tap(zeb->m_X, zeb->m_Y);

        // The editor's loading screen comes and goes; the editor waits for
        // the player, who leaves it (its back button, then yes), and then the
        // loading screen of the game loaded again from its save.
        ASSERT_TRUE(game.WaitForLog(kProgramHUDBootLimit, from, "Loading screen closed"))
            << "the editor never came\n" << game.Log().substr(from);
        ASSERT_TRUE(zt::ProgramEndTheScreen(game.GetHost(), kProgramHUDBootLimit, "BTN_BACK"))
            << "the editor was never left\n" << game.Log().substr(from);
        ASSERT_TRUE(game.WaitForLog(kProgramHUDBootLimit, from, "Loading screen closed", 2))
            << "the game never came back from the editor\n" << game.Log().substr(from);
        ASSERT_TRUE(game.WaitFor(kProgramHUDBootLimit, ProgramHUDPlaying))
            << "the lot never played again\n" << game.Log().substr(from);
        ASSERT_TRUE(game.OnGameThread(ProgramHUDHoldGoals));
        const std::string after = game.Log().substr(from);
        EXPECT_NE(after.find("MAZLayer: left; the game loads again"), std::string::npos)
            << after;

        // The clock runs: the scene's play time grows by more than a tick.
        const int64_t start = ProgramHUDPlayTime(game);
        ASSERT_GE(start, 0);
        EXPECT_TRUE(game.RunUntil(kProgramHUDStepLimit,
                                  [&game, start] { return ProgramHUDPlayTime(game) > start + 2000; }))
            << "the scene's time stands still\n" << game.Log().substr(from);
        std::string line;
        EXPECT_TRUE(ProgramHUDTapTheLot(game, line, from)) << "no tap on the lot reached the scene: " << line << "\n"
                                                     << game.Log().substr(from);
    });
}

TEST(ProgramHUD, ATapOnAnyHUDWidgetEnabledOrNotNeverReachesTheScene)
{
    zt::RunInChildProcess([] {
        ProgramHUDGame game(zt::MakeTempDir("program-hud-taps"));
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.WaitFor(kProgramHUDBootLimit, ProgramHUDPlaying)) << "the lot never played\n" << game.Log();
        ASSERT_TRUE(game.ReadScreenSize());
        // A player past the tutorial that first pops the info panel up: its
        // bar of tabs shows.
        ASSERT_TRUE(game.OnGameThread([] {
            qf::app::Application* application = qf::app::Application::Get();
            const auto save = application && application->GetAppEngine()
                                  ? std::dynamic_pointer_cast<qf::app::SaveGame>(application->GetAppEngine()->GetSaveGame())
                                  : nullptr;
            qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
            if (!save || !gameLayer || !gameLayer->GetHUDLayer())
                return;
            save->DisableTutorial(qf::app::Symbol(qf::app::GOAL_TUTE_INTERACTWITHZEB));
            gameLayer->GetHUDLayer()->RefreshHideFlags();
            ProgramHUDHoldGoals();
        }));
        ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying));

        // Those that open the pause menu (resumed as soon as its page comes
        // in) move the game into the menu's mode and back: the HUD leaves and
        // returns before the next is looked for. (A tablet shows no store
        // button at the top: the HUD's own test sees to that.) The goal
        // panel starts the tutorial's first goal, whose notice covers the
        // screen until a tap closes it.
        struct Case {
            const char* m_What;
            std::vector<const char*> m_Path;
            bool m_OpensPauseMenu = false;
            bool m_OpensGoalNotice = false;
            // The notice type of the reward dialog it opens; 0 for none.
            int m_OpensRewardDialog = 0;
        };
        const std::vector<Case> cases = {
            { "BUILD", { "RADIAL", "BUILDMODE" } },
            { "TOWN", { "RADIAL", "GO_TOWN" } },
            { "pause", { "RADIAL", "PAUSE" }, true },
            { "the radial menu's store", { "RADIAL", "MTXSTORE" }, true },
            { "the Jobs tab", { "INFO_PANEL_NODE", "INFO_PANEL_EXPANDER", "PLAYER_MANAGE", "MENU_BAR", "BUTTON_CAREER" } },
            { "the info panel's expander", { "INFO_PANEL_NODE", "INFO_PANEL_EXPANDER", "BTN_EXPAND" } },
            { "the Zebcoins", { "PLAYER_DETAILS_NODE", "COUNTER_ZEBCOINS" }, true },
            { "the lifestyle points", { "PLAYER_DETAILS_NODE", "COUNTER_LIFEPOINTS" }, true },
            { "the town value", { "PLAYER_DETAILS_NODE", "COUNTER_TOWNVALUE" }, false, false,
              qf::app::NOTIFICATION_TOWN_VALUE },
            { "the Zebs", { "PLAYER_DETAILS_NODE", "COUNTER_ZEBCOUNT" }, false, false, qf::app::NOTIFICATION_ZEB_COUNT },
            { "the level bar", { "PLAYER_DETAILS_NODE", "PLAYER_DETAILS" } },
            { "the goal panel", { "STATUS_PANEL", "GOAL_MAIN" }, false, true },
            { "the clock", { "STATUS_PANEL", "TIME" } },
            { "the zoom", { "MAGNIFY_NODE", "ZOOM" } },
        };
        int pauseMenus = 0;
        const size_t from = game.Log().size();
        std::string tapped;
        for (const Case& c : cases) {
            auto widget = std::make_shared<ProgramHUDWidget>();
            // A message box that came meanwhile (a live event's, a Zeb's
            // failed action's) would take the tap: closed first, as the
            // player would close it.
            ASSERT_TRUE(game.OnGameThread([widget, path = c.m_Path] {
                if (qf::app::Application* application = qf::app::Application::Get())
                    zt::CloseTheMessageBoxShown(*application);
                *widget = ProgramHUDFind(path);
            }));
            ASSERT_TRUE(widget->m_Found) << c.m_What;
            ASSERT_TRUE(widget->m_X >= 0 && widget->m_X < game.GetWidth() && widget->m_Y >= 0 &&
                        widget->m_Y < game.GetHeight())
                << c.m_What << " is not on the screen";
            tapped += std::string(c.m_What) + (widget->m_Enabled ? " (enabled) " : " (disabled) ");
            game.Tap(widget->m_X, widget->m_Y);
            if (c.m_OpensPauseMenu && widget->m_Enabled) {
                // A box still coming in when the last was closed takes the
                // tap: the player closes it and taps again.
                ++pauseMenus;
                bool opened =
                    game.WaitForLog(kProgramHUDStepLimit / 3, from, "PauseMenuLayer: a page comes in", pauseMenus);
                for (int tries = 1; tries < 3 && !opened; ++tries) {
                    ASSERT_TRUE(game.OnGameThread([] {
                        if (qf::app::Application* application = qf::app::Application::Get())
                            zt::CloseTheMessageBoxShown(*application);
                    }));
                    ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
                    game.Tap(widget->m_X, widget->m_Y);
                    opened =
                        game.WaitForLog(kProgramHUDStepLimit / 3, from, "PauseMenuLayer: a page comes in", pauseMenus);
                }
                ASSERT_TRUE(opened) << c.m_What << " opened no pause menu\n" << game.Log().substr(from);
                ASSERT_TRUE(game.OnGameThread(ProgramHUDResume));
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlayingWithoutMenu))
                    << game.Log().substr(from);
                // The currency store's page asks for the catalogue as it
                // comes in: its loading box, and the store's error box where
                // the platform store cannot be reached, come over the lot
                // until closed, as the player would close them.
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, [] {
                    qf::app::Application* application = qf::app::Application::Get();
                    if (application)
                        zt::CloseTheMessageBoxShown(*application);
                    return application && !application->GetNotificationDirector()->IsDisplayingNotification();
                })) << c.m_What << "'s boxes never left\n" << game.Log().substr(from);
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
            }
            if (c.m_OpensRewardDialog != 0 && widget->m_Enabled) {
                // The counter's dialog covers the screen until it is closed.
                const std::string shown =
                    "showing a notice of type " + std::to_string(c.m_OpensRewardDialog) + " ";
                // A box that came in just before the tap takes it, as it
                // does the pause button's: the player closes it and taps
                // again.
                bool opened = game.WaitForLog(kProgramHUDStepLimit / 3, from, shown);
                for (int tries = 1; tries < 3 && !opened; ++tries) {
                    ASSERT_TRUE(game.OnGameThread([] {
                        if (qf::app::Application* application = qf::app::Application::Get())
                            zt::CloseTheMessageBoxShown(*application);
                    }));
                    ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
                    game.Tap(widget->m_X, widget->m_Y);
                    opened = game.WaitForLog(kProgramHUDStepLimit / 3, from, shown);
                }
                ASSERT_TRUE(opened) << c.m_What << " showed no dialog\n" << game.Log().substr(from);
                const int type = c.m_OpensRewardDialog;
                ASSERT_TRUE(game.OnGameThread([type] {
                    if (qf::app::Application* application = qf::app::Application::Get())
                        application->GetNotificationDirector()->CloseNotificationOfType(type);
                }));
                // A message box that comes over the dialog meanwhile is
                // closed too, as the player would close it.
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, [] {
                    qf::app::Application* application = qf::app::Application::Get();
                    if (application)
                        zt::CloseTheMessageBoxShown(*application);
                    return application && !application->GetNotificationDirector()->IsDisplayingNotification();
                })) << c.m_What << "'s dialog never left\n" << game.Log().substr(from);
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
            }
            if (c.m_OpensGoalNotice && widget->m_Enabled) {
                ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, from, "goal notice of ")) // its "shown"
                    << c.m_What << " showed no goal notice\n" << game.Log().substr(from);
                ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, from, " takes taps"))
                    << c.m_What << "'s goal notice never took taps\n" << game.Log().substr(from);
                // A tap that came while the notice still slid in is not
                // taken: the player taps again.
                bool closed = false;
                for (int tries = 0; tries < 3 && !closed; ++tries) {
                    game.Tap(game.GetWidth() / 2, game.GetHeight() / 2);
                    closed = game.WaitForLog(kProgramHUDStepLimit / 3, from, " closed by a tap");
                }
                ASSERT_TRUE(closed) << c.m_What << "'s goal notice took no tap\n" << game.Log().substr(from);
                ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, from, " left the screen")) << game.Log().substr(from);
                ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
            }
        }
        // The scene takes its taps in order: the first it logs after the
        // HUD's is the one on the lot.
        ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(from);
        std::string line;
        EXPECT_TRUE(ProgramHUDTapTheLot(game, line, from))
            << "after tapping " << tapped << "the first tap the scene logged: " << line << "\n"
            << game.Log().substr(from);
    });
}
