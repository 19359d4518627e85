// The game booted as the program boots it, headless over the published
// content with its own dev services, each game in a child process of its own
// (the run states of an earlier game would let a later one's waits through
// too soon): on the starter household, a finger tap pushed through the
// host's event queue on the player's Zeb while it uses the toilet opens the
// action progress dialog, and experience given to the save up to the next
// level puts up the level-up dialog; past the tutorial, a tap on the first
// goal notice's quick completion offer opens the autocomplete dialog; the
// screenshot the host's scripted input takes once each stands shows it.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/HeldGoalsTestSupport.h"
#include "contextmenus/ui/ActionProgressDialog.h"
#include "goals/Goal.h"
#include "notifications/ui/GoalNotification.h"
#include "savegame/GoalFactory.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "people/live/ZebObject.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/scene2dnew/Node.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/SaveGame.h"
#include "app/SceneGame.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the tests wait for states.
constexpr std::chrono::seconds kProgramDialogBootLimit {240};
constexpr std::chrono::seconds kProgramDialogLimit {60};

// The director's line as a notice of `type` comes onto the screen.
std::string ShowingLine(int type)
{
    return "NotificationDirector: showing a notice of type " + std::to_string(type) + " on";
}

// The test's own line once a notice of `type` stands, its opening clip over.
std::string StandingLine(int type)
{
    return "ProgramDialogs: a notice of type " + std::to_string(type) + " stands";
}

// The first toilet goal's experience may raise the level while the player
// sits there: its full-screen dialog takes every tap and hides the progress
// dialog, so a test that waits for another notice closes it, as the player
// would with its continue button. The game thread's to call.
void CloseTheLevelUpUnlessAwaited(qf::app::Application& application, int awaited)
{
    const auto& director = application.GetNotificationDirector();
    if (awaited != qf::app::NOTIFICATION_LEVEL_UP && director &&
        director->IsDisplayingNotificationOfType(qf::app::NOTIFICATION_LEVEL_UP))
        director->CloseNotificationOfType(qf::app::NOTIFICATION_LEVEL_UP);
}

// A game that plays the scripted input `script` once the lot plays; the log
// captured while it lives.
struct ProgramDialogGame {
    explicit ProgramDialogGame(const std::string& dir)
        : m_Services(ZDEVSERVICES_BINARY), m_Dir(dir), m_Log(dir + "/log.txt")
    {
    }
    zt::DevServicesProcess m_Services;
    std::string m_Dir;
    zt::ProgramLogCapture m_Log;
    std::unique_ptr<SDLHost> m_Host;
    std::unique_ptr<AppDelegate> m_Delegate;

    // Boots over the script's lines, which end with a screenshot at `shot`;
    // true once the scene plays on the player's lot.
    bool Boot(const std::string& waitFor, const std::string& shot, std::string& failure,
              bool (*seed)(const std::string&, const std::string&) = &zt::SeedRunningGame)
    {
        if (m_Services.GetAddress().empty()) {
            failure = "the dev services did not start";
            return false;
        }
        // About the lot: the game starts there, past the new game's intro and first Zeb.
        if (!seed(ZT_CONTENT_DIR "/published", m_Dir + "/root")) {
            failure = "no running game was written";
            return false;
        }
        std::ofstream(m_Dir + "/script.txt") << "wait log " << waitFor << "\n"
                                             << "screenshot " << shot << "\n";
        HostOptions options;
        if (!zt::ProgramScriptedHostOptions(m_Dir, m_Dir + "/script.txt", m_Services.GetBaseURL(), options, failure))
            return false;
        qf::Platform::SetMainThread();
        m_Host = std::make_unique<SDLHost>(options);
        if (!m_Host->IsReady()) {
            failure = "the host is not ready";
            return false;
        }
        m_Delegate = std::make_unique<AppDelegate>(&qf::IApplication::GetApplication);
        m_Host->Launch(*m_Delegate);
        if (!zt::RunHostUntil(*m_Host, kProgramDialogBootLimit,
                              [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            failure = "the scene never played on the lot";
            return false;
        }
        return true;
    }

    // Until the director shows a notice of `type` with its opening clip
    // ended; then the line the script waits for before its screenshot, so
    // that the frame it takes is one where the notice stands. A message box
    // that comes meanwhile is closed as the player would close it (a Zeb's
    // failed walk or a live event puts one up, and it takes the screen).
    bool WaitUntilStanding(int type)
    {
        auto standing = std::make_shared<bool>(false);
        const auto end = zt::ProgramClock::now() + kProgramDialogLimit;
        while (!*standing && zt::ProgramClock::now() < end) {
            zt::RunOnGameThread(*m_Host, kProgramDialogLimit, [standing, type] {
                qf::app::Application* application = qf::app::Application::Get();
                const auto& director = application ? application->GetNotificationDirector() : nullptr;
                if (!director)
                    return;
                zt::CloseTheMessageBoxShown(*application);
                CloseTheLevelUpUnlessAwaited(*application, type);
                const auto& shown = director->GetDisplayedNotification();
                *standing = shown && shown->GetNotificationType() == type &&
                            shown->GetTransitionState() == qf::app::NotificationWidget::TRANSITION_STATE_SHOWN;
                if (*standing)
                    qf::log::info.GetStream() << StandingLine(type) << "\n";
            });
            if (!*standing)
                m_Host->RunOnce();
        }
        return *standing;
    }

    // The script ends the run once its screenshot is written; the log as
    // it then stands.
    std::string End()
    {
        zt::RunHostUntil(*m_Host, kProgramDialogLimit, [] { return false; });
        m_Log.Restore();
        return m_Log.Read();
    }
};

// Near a colour of a dialog's layout.
bool ProgramDialogNear(uint32_t rgba, int r, int g, int b)
{
    const int red = int(rgba >> 24);
    const int green = int((rgba >> 16) & 0xFFu);
    const int blue = int((rgba >> 8) & 0xFFu);
    return std::abs(red - r) < 12 && std::abs(green - g) < 12 && std::abs(blue - b) < 12;
}

// The action progress dialog's cream panel stands right of the middle, a
// quarter of the view's width over (the person stays in sight at its left):
// its dark progress bar across the top, the green close button at its top
// right and the green finish-now button at its bottom left; the lot shows
// beside it.
void ProbeActionProgressFrame(const qf::m3g::FramePixels& frame)
{
    const int x = frame.m_Width / 2 + frame.m_Width / 4;
    const int y = frame.m_Height / 2;
    for (const int dx : {-96, 0, 96}) {
        const uint32_t panel = frame.GetPixel(x + dx, y);
        EXPECT_TRUE(ProgramDialogNear(panel, 244, 239, 226)) << dx << " " << std::hex << panel;
    }
    const uint32_t bar = frame.GetPixel(x, y - 38);
    EXPECT_TRUE(int(bar >> 24) < 80 && int((bar >> 16) & 0xFFu) < 80 && int((bar >> 8) & 0xFFu) < 90)
        << std::hex << bar;
    const uint32_t close = frame.GetPixel(x + 128, y - 64);
    EXPECT_TRUE(ProgramDialogNear(close, 60, 154, 72)) << std::hex << close;
    const uint32_t finish = frame.GetPixel(x - 96, y + 64);
    EXPECT_TRUE(ProgramDialogNear(finish, 60, 154, 72)) << std::hex << finish;
    const uint32_t lot = frame.GetPixel(x - 200, y);
    EXPECT_FALSE(ProgramDialogNear(lot, 244, 239, 226)) << std::hex << lot;
}

// The level-up dialog's purple panel in a gold frame stands in the middle
// over the dimmed lot, its row of unlocked things' darker boxes across it.
void ProbeLevelUpFrame(const qf::m3g::FramePixels& frame)
{
    const int x = frame.m_Width / 2;
    const int y = frame.m_Height / 2;
    const uint32_t frameLeft = frame.GetPixel(x - 160, y);
    EXPECT_TRUE(ProgramDialogNear(frameLeft, 240, 200, 80)) << std::hex << frameLeft;
    for (const int dy : {-64, 64}) {
        const uint32_t panel = frame.GetPixel(x, y + dy);
        EXPECT_TRUE(ProgramDialogNear(panel, 70, 44, 120)) << dy << " " << std::hex << panel;
    }
    int boxes = 0;
    for (const int dx : {-128, -64, 0, 64, 96, 128})
        boxes += ProgramDialogNear(frame.GetPixel(x + dx, y), 40, 26, 80) ? 1 : 0;
    EXPECT_GE(boxes, 4);
    // Beyond the panel the lot is dimmed: nothing as light as the sky.
    const uint32_t beyond = frame.GetPixel(16, y - 320);
    EXPECT_LT(int(beyond >> 24) + int((beyond >> 16) & 0xFFu) + int((beyond >> 8) & 0xFFu), 3 * 110)
        << std::hex << beyond;
}

// The quick completion offer's green use button and red close button, where
// the dialog's layout put them (view points scaled to the frame): most of
// each box shows its face behind its label or mark.
void ProbeAutocompleteFrame(const qf::m3g::FramePixels& frame, float scale, const qf::BaseRectangle<int>& use,
                            const qf::BaseRectangle<int>& close)
{
    const auto share = [&frame, scale](const qf::BaseRectangle<int>& box, auto&& face) {
        int faces = 0;
        int all = 0;
        for (int y = int(float(box.y) * scale); y < int(float(box.y + box.height) * scale); ++y) {
            for (int x = int(float(box.x) * scale); x < int(float(box.x + box.width) * scale); ++x) {
                const uint32_t rgba = frame.GetPixel(x, y);
                faces += face(int(rgba >> 24), int((rgba >> 16) & 0xFFu), int((rgba >> 8) & 0xFFu)) ? 1 : 0;
                ++all;
            }
        }
        return all > 0 ? float(faces) / float(all) : 0.0f;
    };
    EXPECT_GT(share(use, [](int r, int g, int) { return g > r + 0x30; }), 0.4f);
    EXPECT_GT(share(close, [](int r, int g, int) { return r > g + 0x40; }), 0.3f);
}

} // namespace

TEST(ProgramDialogs, ATapOnTheBusyPlayerOpensTheActionProgressDialogInTheScreenshot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-action-progress");
        const std::string shot = dir + "/progress.png";
        ProgramDialogGame game(dir);
        std::string failure;
        const bool booted = game.Boot(StandingLine(qf::app::NOTIFICATION_ACTION_PROGRESS), shot, failure);
        if (!booted) {
            game.m_Log.Restore();
            FAIL() << failure << "\n" << game.m_Log.Read();
        }
        SDLHost& host = *game.m_Host;

        // The player is sent to the toilet, as the first goal asks; once it
        // sits there (the walk there shows no panel) a tap on it, where it
        // stands on the view, asks for its action's panel. A try whose tap
        // opened nothing (a box that came took it) is made again.
        struct Seen {
            bool m_Queued = false;
            bool m_Busy = false;
            float m_X = 0.0f;
            float m_Y = 0.0f;
            bool m_Open = false;
            std::string m_Action;
        };
        auto seen = std::make_shared<Seen>();
        const std::string showing = ShowingLine(qf::app::NOTIFICATION_ACTION_PROGRESS);
        bool busy = false;
        bool tapped = false;
        int taps = 0;
        const auto triesEnd = zt::ProgramClock::now() + kProgramDialogLimit * 3;
        while (taps < 5 && !tapped && zt::ProgramClock::now() < triesEnd) {
            const bool asked = zt::RunOnGameThread(host, kProgramDialogLimit, [seen] {
                seen->m_Busy = false;
                qf::app::Application* application = qf::app::Application::Get();
                if (application) {
                    zt::HoldTheTutorialGoals(*application);
                    CloseTheLevelUpUnlessAwaited(*application, qf::app::NOTIFICATION_ACTION_PROGRESS);
                }
                qf::app::SceneGame* scene = zt::ProgramScene();
                qf::app::ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
                qf::app::ZebObject* player = scene ? scene->GetPlayerZebObject() : nullptr;
                qf::app::MapObject* toilet =
                    scene ? scene->FindFirstObjectOfType(qf::app::Symbol("OBJECT_TOILET_BASIC")) : nullptr;
                if (!world || !player || !toilet || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0)
                    return;
                const qf::app::Symbol use("ACTION_USE_TOILET");
                if (player->GetCurrentActionIDForUI() != use) {
                    player->KillAutonomousActions();
                    player->ClearActionQueue();
                    player->QueueZebAction(use, toilet);
                    seen->m_Queued = true;
                    return;
                }
                // Still on its way there.
                if (player->GetZebActionID() != use)
                    return;
                const Vectormath::Aos::Point3 screen =
                    world->CoordWorldToScreen(player->GetPos() + Vectormath::Aos::Vector3(0.0f, 24.0f, 0.0f));
                seen->m_X = screen.getX() / float(world->GetViewportWidth());
                seen->m_Y = screen.getY() / float(world->GetViewportHeight());
                seen->m_Busy = player->IsBusy() && seen->m_X > 0.0f && seen->m_X < 1.0f && seen->m_Y > 0.0f &&
                               seen->m_Y < 1.0f;
            });
            if (!asked || !seen->m_Busy) {
                game.m_Host->RunOnce();
                continue;
            }
            busy = true;
            ++taps;
            tapped = zt::ProgramTapUntilLogged(host, game.m_Log, seen->m_X, seen->m_Y, showing);
        }
        const bool shown = tapped && game.WaitUntilStanding(qf::app::NOTIFICATION_ACTION_PROGRESS);
        if (shown) {
            zt::RunOnGameThread(host, kProgramDialogLimit, [seen] {
                qf::app::Application* application = qf::app::Application::Get();
                const auto* dialog = dynamic_cast<const qf::app::ActionProgressDialog*>(
                    application->GetNotificationDirector()->GetDisplayedNotification().get());
                seen->m_Open = dialog != nullptr;
                if (dialog)
                    seen->m_Action = dialog->GetActionId().c_str();
            });
        }
        const std::string text = game.End();

        ASSERT_TRUE(seen->m_Queued) << "the toilet or the player is not on the lot\n" << text;
        ASSERT_TRUE(busy) << "the player never sat on the toilet in view\n" << text;
        ASSERT_TRUE(tapped) << "no tap on the busy player asked for its panel\n" << text;
        ASSERT_TRUE(shown && seen->m_Open) << "the action progress dialog never stood\n" << text;
        EXPECT_EQ(seen->m_Action, "ACTION_USE_TOILET") << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ProbeActionProgressFrame(frame);
    });
}

TEST(ProgramDialogs, ALevelGainedThroughTheSaveShowsTheLevelUpDialogInTheScreenshot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-level-up");
        const std::string shot = dir + "/levelup.png";
        ProgramDialogGame game(dir);
        std::string failure;
        const bool booted = game.Boot(StandingLine(qf::app::NOTIFICATION_LEVEL_UP), shot, failure);
        if (!booted) {
            game.m_Log.Restore();
            FAIL() << failure << "\n" << game.m_Log.Read();
        }
        SDLHost& host = *game.m_Host;

        // The save is given what the next level still needs, as an action's
        // reward would give it; the scene reads the rise on its next frame.
        struct Levels {
            int m_Before = -1;
            int m_After = -1;
        };
        auto levels = std::make_shared<Levels>();
        const bool given = zt::RunOnGameThread(host, kProgramDialogLimit, [levels] {
            qf::app::Application* application = qf::app::Application::Get();
            if (application)
                zt::HoldTheTutorialGoals(*application);
            const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
            if (!save)
                return;
            levels->m_Before = save->GetMetascoreLevel();
            save->AdjustMetascoreXPNoTelemetry(save->GetXPRequiredForLevel(levels->m_Before) - save->GetMetascoreXP());
            levels->m_After = save->GetMetascoreLevel();
        });
        const bool shown = given && game.WaitUntilStanding(qf::app::NOTIFICATION_LEVEL_UP);
        const std::string text = game.End();

        ASSERT_TRUE(given) << text;
        ASSERT_GE(levels->m_Before, 1) << "no save\n" << text;
        ASSERT_EQ(levels->m_After, levels->m_Before + 1) << text;
        ASSERT_TRUE(shown) << "the level-up dialog never stood\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ProbeLevelUpFrame(frame);
    });
}

TEST(ProgramDialogs, QuickCompletionOfTheFirstGoalPastTheTutorialOpensTheAutocompleteDialogInTheScreenshot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-autocomplete");
        const std::string shot = dir + "/autocomplete.png";
        ProgramDialogGame game(dir);
        std::string failure;
        const bool booted =
            game.Boot(StandingLine(qf::app::NOTIFICATION_PROGRESS), shot, failure, &zt::SeedRunningGamePastTutorial);
        if (!booted) {
            game.m_Log.Restore();
            FAIL() << failure << "\n" << game.m_Log.Read();
        }
        SDLHost& host = *game.m_Host;

        // The first goal past the tutorial comes with its notice, which
        // offers quick completion; once the notice stands, a tap on its
        // offer, where its layout put it, asks for the autocomplete dialog.
        struct Seen {
            std::string m_Goal;
            bool m_Tutorial = true;
            bool m_Offered = false;
            float m_X = 0.0f;
            float m_Y = 0.0f;
            float m_Scale = 0.0f;
            qf::BaseRectangle<int> m_Use {};
            qf::BaseRectangle<int> m_Close {};
        };
        auto seen = std::make_shared<Seen>();
        const auto noticeEnd = zt::ProgramClock::now() + kProgramDialogLimit;
        while (!seen->m_Offered && zt::ProgramClock::now() < noticeEnd) {
            zt::RunOnGameThread(host, kProgramDialogLimit, [seen] {
                qf::app::Application* application = qf::app::Application::Get();
                if (!application)
                    return;
                zt::CloseTheMessageBoxShown(*application);
                CloseTheLevelUpUnlessAwaited(*application, qf::app::NOTIFICATION_GOAL);
                auto* notice = dynamic_cast<qf::app::GoalNotification*>(
                    application->GetNotificationDirector()->GetDisplayedNotification().get());
                qf::app::SceneGame* scene = zt::ProgramScene();
                qf::app::ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
                if (!notice || !world || world->GetViewportWidth() <= 0 ||
                    notice->GetTransitionState() != qf::app::NotificationWidget::TRANSITION_STATE_SHOWN)
                    return;
                seen->m_Goal = notice->GetGoalID().c_str();
                const qf::app::GoalFactory* goals = qf::app::GoalFactory::GetInstance();
                const qf::app::Goal* goal = goals ? goals->GetGoal(notice->GetGoalID()) : nullptr;
                seen->m_Tutorial = !goal || goal->HasFlags(qf::app::GoalFactory::Tutorial);
                const auto offer = notice->GetCastNodeNoCreate<qf::scene2d_new::Node>(qf::CString("AUTOCOMPLETE"));
                if (!offer || !offer->GetVisible())
                    return;
                const qf::BaseRectangle<int> box = offer->GetBounds();
                seen->m_X = (float(box.x) + float(box.width) * 0.5f) / float(world->GetViewportWidth());
                seen->m_Y = (float(box.y) + float(box.height) * 0.5f) / float(world->GetViewportHeight());
                seen->m_Offered = true;
            });
            if (!seen->m_Offered)
                host.RunOnce();
        }
        const std::string showing = ShowingLine(qf::app::NOTIFICATION_PROGRESS);
        const bool tapped = seen->m_Offered && zt::ProgramTapUntilLogged(host, game.m_Log, seen->m_X, seen->m_Y, showing);
        const bool shown = tapped && game.WaitUntilStanding(qf::app::NOTIFICATION_PROGRESS);
        if (shown) {
            zt::RunOnGameThread(host, kProgramDialogLimit, [seen] {
                qf::app::Application* application = qf::app::Application::Get();
                const auto& dialog = application->GetNotificationDirector()->GetDisplayedNotification();
                qf::app::SceneGame* scene = zt::ProgramScene();
                if (!dialog || !scene)
                    return;
                if (const auto use = dialog->GetCastNodeNoCreate<qf::scene2d_new::Node>(qf::CString("BTN_USE")))
                    seen->m_Use = use->GetBounds();
                if (const auto close = dialog->GetCastNodeNoCreate<qf::scene2d_new::Node>(qf::CString("BTN_CLOSE")))
                    seen->m_Close = close->GetBounds();
                seen->m_Scale = 1.0f / float(scene->GetZebWorld()->GetViewportWidth());
            });
        }
        const std::string text = game.End();

        ASSERT_TRUE(seen->m_Offered) << "no goal notice offered quick completion (last goal shown: " << seen->m_Goal
                                     << ")\n" << text;
        EXPECT_FALSE(seen->m_Tutorial) << seen->m_Goal;
        ASSERT_TRUE(tapped) << "the tap on the offer asked for no dialog\n" << text;
        ASSERT_TRUE(shown) << "the autocomplete dialog never stood\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ASSERT_GT(seen->m_Use.width, 0) << text;
        ASSERT_GT(seen->m_Close.width, 0) << text;
        ProbeAutocompleteFrame(frame, float(frame.m_Width) * seen->m_Scale, seen->m_Use, seen->m_Close);
    });
}
