// The game booted in a child process as the program boots it, headless over
// the published content with its own dev services: a new game's first
// tutorial goal starts on its own, its full-screen notice comes onto the
// screen from the goal set's layout and holds the goal keeper's next-goal
// timer; a finger tap pushed through the host's event queue closes it, and
// once it has left the screen the timer runs again and the next goal of
// the tutorial starts.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProgramGoalNoticeClock = std::chrono::steady_clock;

// Bounds against a hang only; every wait ends on the log line it waits for.
// The splash and the loading screen's minimum alone take six seconds.
constexpr std::chrono::seconds kProgramGoalNoticeBootLimit { 120 };
constexpr std::chrono::seconds kProgramGoalNoticeStepLimit { 60 };

// The game in this process, its log in a file while it lives.
class ProgramGoalNoticeGame {
public:
    explicit ProgramGoalNoticeGame(const std::string& dir)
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
    ~ProgramGoalNoticeGame()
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
        const auto end = ProgramGoalNoticeClock::now() + limit;
        while (ProgramGoalNoticeClock::now() < end) {
            if (done())
                return true;
            if (!m_Host->RunOnce())
                return done();
        }
        return done();
    }

    // Until the log holds `text` at or after `from`; where it starts, or
    // npos when it never came.
    size_t WaitForLog(std::chrono::seconds limit, size_t from, const std::string& text)
    {
        size_t at = std::string::npos;
        RunUntil(limit, [this, from, &text, &at] {
            at = Log().find(text, from);
            return at != std::string::npos;
        });
        return at;
    }

    // A finger's tap in the middle of the screen: down, a pass, up.
    void TapTheMiddle()
    {
        EXPECT_TRUE(zt::Deliver(*m_Host, { zt::HostFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f) }));
        m_Host->RunOnce();
        EXPECT_TRUE(zt::Deliver(*m_Host, { zt::HostFinger(SDL_FINGERUP, 1, 0.5f, 0.5f) }));
    }

private:
    zt::DevServicesProcess m_Services;
    std::string m_LogPath;
    int m_SavedStderr = -1;
    HostOptions m_Options;
    AppDelegate m_Delegate { &qf::IApplication::GetApplication };
    std::unique_ptr<SDLHost> m_Host;
    bool m_Ready = false;
};

} // namespace

TEST(ProgramGoalNotice, ATapClosesTheFirstGoalsNoticeAndTheNextGoalFollows)
{
    zt::RunInChildProcess([] {
        ProgramGoalNoticeGame game(zt::MakeTempDir("program-goal-notice"));
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.RunUntil(kProgramGoalNoticeBootLimit,
                                  [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); }))
            << "the lot never played\n" << game.Log();

        // The first goal of the new game's tutorial starts, and its notice,
        // made from the tutorial set's layout, comes onto the screen and
        // holds the timer of the goal after it.
        const std::string goal = "GOAL_TUTE_USE_TOILET";
        const size_t started = game.WaitForLog(kProgramGoalNoticeBootLimit, 0, "GoalKeeper: goal " + goal + " started");
        ASSERT_NE(started, std::string::npos) << "the first goal never started\n" << game.Log();
        const size_t queued =
            game.WaitForLog(kProgramGoalNoticeStepLimit, started, "of " + goal + " from \"goal_new_set_tutorial\" queued");
        ASSERT_NE(queued, std::string::npos) << "no notice of the first goal\n" << game.Log().substr(started);
        const std::string shownLine = "goal notice of " + goal + " shown";
        const size_t shown = game.WaitForLog(kProgramGoalNoticeStepLimit, queued, shownLine);
        ASSERT_NE(shown, std::string::npos) << "the notice never showed\n" << game.Log().substr(started);
        const size_t held = game.WaitForLog(kProgramGoalNoticeStepLimit, shown,
                                            "GoalKeeper: the next goal's timer waits while a notice shows");
        ASSERT_NE(held, std::string::npos) << "the notice held no timer\n" << game.Log().substr(started);

        // A tap closes it; once its closing clip has taken it off the screen
        // the timer runs again.
        game.TapTheMiddle();
        const std::string tappedLine = "goal notice of " + goal + " closed by a tap";
        const size_t tapped = game.WaitForLog(kProgramGoalNoticeStepLimit, held, tappedLine);
        ASSERT_NE(tapped, std::string::npos) << "the tap did not close the notice\n" << game.Log().substr(started);
        const size_t gone =
            game.WaitForLog(kProgramGoalNoticeStepLimit, tapped, "goal notice of " + goal + " left the screen");
        ASSERT_NE(gone, std::string::npos) << "the notice never left\n" << game.Log().substr(started);
        const size_t runs = game.WaitForLog(kProgramGoalNoticeStepLimit, gone, "GoalKeeper: the next goal's timer runs");
        ASSERT_NE(runs, std::string::npos) << "the next goal's timer stood still\n" << game.Log().substr(started);
        // The timer ran out while the first goal's notice showed: the next
        // goal of the tutorial starts at once.
        const size_t next = game.WaitForLog(kProgramGoalNoticeStepLimit, runs, "GoalKeeper: goal ");
        ASSERT_NE(next, std::string::npos) << "no goal followed\n" << game.Log().substr(started);
        const std::string nextLine = game.Log().substr(next, game.Log().find('\n', next) - next);
        EXPECT_EQ(nextLine, "GoalKeeper: goal GOAL_TUTE_KICK_TRASHCAN started with state 0") << game.Log().substr(started);

        // It was that notice, shown once and closed once.
        const std::string log = game.Log();
        EXPECT_EQ(log.find(shownLine, shown + 1), std::string::npos) << log.substr(started);
        EXPECT_EQ(log.find(tappedLine, tapped + 1), std::string::npos) << log.substr(started);
    });
}
