// The game booted in a child process as the program boots it, headless over
// the published content with its own dev services, and its HUD tapped with
// fingers pushed through the host's event queue: the ZEB button's editor,
// not built yet, hands back to a lot that plays and takes taps again (also
// after the pause menu, not built yet either, was opened), and a tap on any
// HUD widget, enabled or not, never reaches the scene's tap handling, while
// a tap on the lot still does.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/AppEngine.h"
#include "app/AppTimeLayer.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDLayer.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProgramHUDClock = std::chrono::steady_clock;

// Bounds against a hang only; every wait ends on the state it waits for.
// The splash and the loading screen's minimum alone take six seconds.
constexpr std::chrono::seconds kProgramHUDBootLimit { 90 };
constexpr std::chrono::seconds kProgramHUDStepLimit { 30 };

const char kProgramHUDTapLine[] = "SceneGame: tap at ";

// The game scene; the game thread's to call.
qf::app::SceneGame* ProgramHUDScene()
{
    qf::app::Application* application = qf::app::Application::Get();
    qf::app::AppEngine* engine = application ? application->GetAppEngine() : nullptr;
    return engine ? engine->GetGameScene() : nullptr;
}

// Playing on the lot with nothing holding a tap back: the fade into the game
// over, the back-end's time known and its waiting screen gone, and the HUD's
// areas settled where they show. The game thread's to ask.
bool ProgramHUDPlaying()
{
    qf::app::SceneGame* scene = ProgramHUDScene();
    qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
    qf::app::Application* application = qf::app::Application::Get();
    if (!scene || !gameLayer || !application)
        return false;
    const bool waitingScreen = application->GetAppTimeLayer() && application->GetAppTimeLayer()->IsVisible();
    // The fade keeps every tap until it has settled uncovered.
    const std::shared_ptr<qf::app::FadeLayer>& fade = application->GetFadeLayer();
    if (fade && (!fade->IsSettled() || fade->IsFadedOut()))
        return false;
    if (scene->GetState() != qf::app::SceneGame::kStatePlaying || !scene->IsHouseMode() || !scene->GetZebWorld() ||
        scene->GetPendingState() != 0 || gameLayer->IsChangingGameMode() ||
        qf::app::Time::Get().IsWaitingForServer() || waitingScreen || application->GetLoadingLayer())
        return false;
    const qf::app::HUDLayer* hud = gameLayer->GetHUDLayer();
    if (!hud || !hud->AreTransitionsReady())
        return false;
    for (uint32_t bit = 1; bit <= qf::app::HUDLayer::kAllNodes; bit <<= 1) {
        const qf::app::WidgetTransitionController* node = hud->GetNodeTransition(bit);
        if (node && node->IsTransitioning())
            return false;
    }
    return true;
}

// A HUD widget found by its path of node names below the HUD's root.
struct ProgramHUDWidget {
    bool m_Found = false;
    bool m_Enabled = false;
    int m_X = 0;
    int m_Y = 0;
};

ProgramHUDWidget ProgramHUDFind(const std::vector<const char*>& path)
{
    ProgramHUDWidget widget;
    qf::app::GameLayer* gameLayer = qf::app::GameLayer::GetInstance();
    qf::app::HUDLayer* hud = gameLayer ? gameLayer->GetHUDLayer() : nullptr;
    std::shared_ptr<qf::app::LayoutWidget> node = hud ? hud->GetHUDRoot() : nullptr;
    for (const char* name : path) {
        if (!node)
            return widget;
        node = node->GetCastNodeNoCreate<qf::app::LayoutWidget>(qf::CString(name));
    }
    if (!node)
        return widget;
    // The layer's layout space is the screen's.
    const qf::BaseRectangle<int> box = node->GetBounds();
    widget.m_Found = true;
    widget.m_Enabled = node->IsEnabled();
    widget.m_X = box.x + box.width / 2;
    widget.m_Y = box.y + box.height / 2;
    return widget;
}

// The game in this process: booted in the constructor, ended in the
// destructor. The program's log goes to a file while it lives.
class ProgramHUDGame {
public:
    explicit ProgramHUDGame(const std::string& dir)
        : m_Services(ZDEVSERVICES_BINARY), m_LogPath(dir + "/program.log")
    {
        std::fflush(stderr);
        m_SavedStderr = dup(2);
        const int file = open(m_LogPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (file >= 0) {
            dup2(file, 2);
            close(file);
        }
        m_Options.m_Headless = true;
        // Only bounds the run: the test ends it much sooner.
        m_Options.m_Seconds = 300;
        m_Options.m_Root = qf::CString((dir + "/root").c_str());
        m_Options.m_ResourcePath = qf::CString(ZT_CONTENT_DIR);
        m_Options.m_Properties.emplace_back("RuckusServerURL", m_Services.GetBaseURL().c_str());
        qf::CString error;
        std::vector<qf::CString> warnings;
        m_Ready = !m_Services.GetAddress().empty() && HostOptions::PrepareFolders(m_Options, error, warnings);
        if (!m_Ready)
            return;
        qf::Platform::SetMainThread();
        m_Host = std::make_unique<SDLHost>(m_Options);
        m_Ready = m_Host->IsReady() && m_Host->Launch(m_Delegate);
    }
    ~ProgramHUDGame()
    {
        if (m_Host) {
            SDLHost::RequestQuit();
            while (m_Host->RunOnce()) {
            }
            m_Host.reset();
        }
        std::fflush(stderr);
        if (m_SavedStderr >= 0) {
            dup2(m_SavedStderr, 2);
            close(m_SavedStderr);
        }
    }

    bool IsReady() const { return m_Ready; }
    std::string Log() const
    {
        std::fflush(stderr);
        return zt::ReadFile(m_LogPath);
    }

    // Host passes until `done` holds; false when the limit passed first or
    // the host ended.
    bool RunUntil(std::chrono::seconds limit, const std::function<bool()>& done)
    {
        const auto end = ProgramHUDClock::now() + limit;
        while (ProgramHUDClock::now() < end) {
            if (done())
                return true;
            if (!m_Host->RunOnce())
                return done();
        }
        return done();
    }

    // Runs `work` on the game thread and pumps the host until it has run.
    // What `work` writes lives in shared state: a late run may outlive the
    // caller's frame.
    bool OnGameThread(std::function<void()> work)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        const bool queued = qf::app::SceneGame::RunOnGameThread([work = std::move(work), done] {
            work();
            done->store(true);
        });
        return queued && RunUntil(kProgramHUDStepLimit, [done] { return done->load(); });
    }

    // Asks `question` on the game thread until it answers true.
    bool WaitFor(std::chrono::seconds limit, std::function<bool()> question)
    {
        auto answer = std::make_shared<std::atomic<bool>>(false);
        const auto end = ProgramHUDClock::now() + limit;
        while (ProgramHUDClock::now() < end) {
            if (!OnGameThread([answer, question] { answer->store(question()); }))
                m_Host->RunOnce();
            if (answer->load())
                return true;
        }
        return false;
    }

    // Until the log from `from` on holds `text` `count` times.
    bool WaitForLog(std::chrono::seconds limit, size_t from, const std::string& text, int count = 1)
    {
        return RunUntil(limit, [this, from, &text, count] {
            const std::string log = Log();
            int found = 0;
            for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + text.size()))
                ++found;
            return found >= count;
        });
    }

    // The screen's size, asked on the game thread.
    bool ReadScreenSize()
    {
        auto size = std::make_shared<std::pair<std::atomic<int>, std::atomic<int>>>(0, 0);
        const bool asked = OnGameThread([size] {
            if (qf::app::Application* application = qf::app::Application::Get()) {
                size->first = application->GetWidth();
                size->second = application->GetHeight();
            }
        });
        m_Width = size->first;
        m_Height = size->second;
        return asked && m_Width > 0 && m_Height > 0;
    }

    // A finger's tap at a screen point: down, two passes, up.
    void Tap(int x, int y)
    {
        const float fx = (float(x) + 0.5f) / float(m_Width);
        const float fy = (float(y) + 0.5f) / float(m_Height);
        EXPECT_TRUE(zt::Deliver(*m_Host, { zt::HostFinger(SDL_FINGERDOWN, 1, fx, fy) }));
        m_Host->RunOnce();
        EXPECT_TRUE(zt::Deliver(*m_Host, { zt::HostFinger(SDL_FINGERUP, 1, fx, fy) }));
    }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    zt::DevServicesProcess m_Services;
    std::string m_LogPath;
    int m_SavedStderr = -1;
    HostOptions m_Options;
    AppDelegate m_Delegate { &qf::IApplication::GetApplication };
    std::unique_ptr<SDLHost> m_Host;
    bool m_Ready = false;
    int m_Width = 0;
    int m_Height = 0;
};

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
    game.Tap(x, y);
    if (!game.WaitForLog(kProgramHUDStepLimit, from, kProgramHUDTapLine))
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

        // The pause menu, not built yet either, opened first: it holds the
        // ZEB button back no more than it shows. (It closes itself, and the
        // HUD comes back once the game layer has left the menu's mode.)
        auto pause = std::make_shared<ProgramHUDWidget>();
        ASSERT_TRUE(game.OnGameThread([pause] { *pause = ProgramHUDFind({ "RADIAL", "PAUSE" }); }));
        ASSERT_TRUE(pause->m_Found && pause->m_Enabled) << "the pause button is not there to tap";
        const size_t paused = game.Log().size();
        game.Tap(pause->m_X, pause->m_Y);
        ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, paused, "PauseMenuLayer: the pause menu is not built yet"))
            << game.Log().substr(paused);
        ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying)) << game.Log().substr(paused);

        auto zeb = std::make_shared<ProgramHUDWidget>();
        ASSERT_TRUE(game.OnGameThread([zeb] { *zeb = ProgramHUDFind({ "RADIAL", "MAZ" }); }));
        ASSERT_TRUE(zeb->m_Found && zeb->m_Enabled) << "the ZEB button is not there to tap";
        const size_t from = game.Log().size();
        game.Tap(zeb->m_X, zeb->m_Y);

        // The editor's loading screen comes and goes, and then the loading
        // screen of the game loaded again from its save.
        ASSERT_TRUE(game.WaitForLog(kProgramHUDBootLimit, from, "Loading screen closed", 2))
            << "the game never came back from the editor\n" << game.Log().substr(from);
        ASSERT_TRUE(game.WaitFor(kProgramHUDBootLimit, ProgramHUDPlaying))
            << "the lot never played again\n" << game.Log().substr(from);
        const std::string after = game.Log().substr(from);
        EXPECT_NE(after.find("MAZLayer: character creation is not built yet; the screen is left"), std::string::npos)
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
        }));
        ASSERT_TRUE(game.WaitFor(kProgramHUDStepLimit, ProgramHUDPlaying));

        // Those that open the pause menu (an empty stand-in that closes
        // itself) move the game into the menu's mode and back: the HUD
        // leaves and returns before the next is looked for. (The top store
        // button of this screen opens nothing; the lot is tapped once the
        // game plays again in any case.)
        struct Case {
            const char* m_What;
            std::vector<const char*> m_Path;
            bool m_OpensPauseMenu = false;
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
            { "the town value", { "PLAYER_DETAILS_NODE", "COUNTER_TOWNVALUE" } },
            { "the Zebs", { "PLAYER_DETAILS_NODE", "COUNTER_ZEBCOUNT" } },
            { "the level bar", { "PLAYER_DETAILS_NODE", "PLAYER_DETAILS" } },
            { "the goal panel", { "STATUS_PANEL", "GOAL_MAIN" } },
            { "the clock", { "STATUS_PANEL", "TIME" } },
            { "the top store button", { "MTXSTORE_NODE", "MTXSTORE" } },
            { "the zoom", { "MAGNIFY_NODE", "ZOOM" } },
        };
        int pauseMenus = 0;
        const size_t from = game.Log().size();
        std::string tapped;
        for (const Case& c : cases) {
            auto widget = std::make_shared<ProgramHUDWidget>();
            ASSERT_TRUE(game.OnGameThread([widget, path = c.m_Path] { *widget = ProgramHUDFind(path); }));
            ASSERT_TRUE(widget->m_Found) << c.m_What;
            ASSERT_TRUE(widget->m_X >= 0 && widget->m_X < game.GetWidth() && widget->m_Y >= 0 &&
                        widget->m_Y < game.GetHeight())
                << c.m_What << " is not on the screen";
            tapped += std::string(c.m_What) + (widget->m_Enabled ? " (enabled) " : " (disabled) ");
            game.Tap(widget->m_X, widget->m_Y);
            if (c.m_OpensPauseMenu && widget->m_Enabled) {
                ASSERT_TRUE(game.WaitForLog(kProgramHUDStepLimit, from, "PauseMenuLayer:", ++pauseMenus))
                    << c.m_What << " opened no pause menu\n" << game.Log().substr(from);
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
