// The game booted in a child process as the program boots it, headless over
// the published content with its own dev services: a new game's first
// tutorial goal starts on its own, its full-screen notice comes onto the
// screen from the goal set's layout and holds the goal keeper's next-goal
// timer; a finger tap pushed through the host's event queue closes it, and
// once it has left the screen the timer runs again and the next goal of
// the tutorial starts.
#include <gtest/gtest.h>

#include "ProgramGame.h"
#include "app/HeldGoalsTestSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/RunStates.h"

#include <chrono>
#include <string>

namespace {

// Bounds against a hang only; every wait ends on the log line it waits for.
// The splash and the loading screen's minimum alone take six seconds.
constexpr std::chrono::seconds kProgramGoalNoticeBootLimit { 120 };
constexpr std::chrono::seconds kProgramGoalNoticeStepLimit { 60 };

// Until the log holds `text` at or after `from`; where it starts, or npos
// when it never came.
// A live event's message box that comes meanwhile is closed, as the player
// would close it: while it shows, the goals' timer waits.
size_t LogLineAt(zt::ProgramGame& game, std::chrono::seconds limit, size_t from, const std::string& text)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (game.WaitForLog(std::chrono::seconds(1), from, text))
            return game.Log().find(text, from);
        game.OnGameThread([] {
            if (qf::app::Application* application = qf::app::Application::Get())
                zt::CloseTheMessageBoxShown(*application);
        });
    }
    return std::string::npos;
}

} // namespace

TEST(ProgramGoalNotice, ATapClosesTheFirstGoalsNoticeAndTheNextGoalFollows)
{
    zt::RunInChildProcess([] {
        zt::ProgramGame game(zt::MakeTempDir("program-goal-notice"));
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.RunUntil(kProgramGoalNoticeBootLimit,
                                  [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); }))
            << "the lot never played\n" << game.Log();

        // The first goal of the new game's tutorial starts, and its notice,
        // made from the tutorial set's layout, comes onto the screen and
        // holds the timer of the goal after it.
        const std::string goal = "GOAL_TUTE_USE_TOILET";
        const std::string notice = "goal notice of " + goal;
        const auto limit = kProgramGoalNoticeStepLimit;
        const size_t started = LogLineAt(game, kProgramGoalNoticeBootLimit, 0, "GoalKeeper: goal " + goal + " started");
        ASSERT_NE(started, std::string::npos) << "the first goal never started\n" << game.Log();
        const size_t queued = LogLineAt(game, limit, started, "of " + goal + " from \"goal_new_set_tutorial\" queued");
        ASSERT_NE(queued, std::string::npos) << "no notice of the first goal\n" << game.Log().substr(started);
        const std::string shownLine = notice + " shown";
        const size_t shown = LogLineAt(game, limit, queued, shownLine);
        ASSERT_NE(shown, std::string::npos) << "the notice never showed\n" << game.Log().substr(started);
        const std::string waits = "GoalKeeper: the next goal's timer waits while a notice shows";
        const size_t held = LogLineAt(game, limit, shown, waits);
        ASSERT_NE(held, std::string::npos) << "the notice held no timer\n" << game.Log().substr(started);

        // Once its input delay has run out a tap closes it; once its
        // closing clip has taken it off the screen the timer runs again.
        const size_t ready = LogLineAt(game, limit, shown, notice + " takes taps");
        ASSERT_NE(ready, std::string::npos) << "the notice never took taps\n" << game.Log().substr(started);
        ASSERT_TRUE(game.ReadScreenSize());
        game.Tap(game.GetWidth() / 2, game.GetHeight() / 2);
        const std::string tappedLine = notice + " closed by a tap";
        const size_t tapped = LogLineAt(game, limit, held, tappedLine);
        ASSERT_NE(tapped, std::string::npos) << "the tap did not close the notice\n" << game.Log().substr(started);
        const size_t gone = LogLineAt(game, limit, tapped, notice + " left the screen");
        ASSERT_NE(gone, std::string::npos) << "the notice never left\n" << game.Log().substr(started);
        const size_t runs = LogLineAt(game, limit, gone, "GoalKeeper: the next goal's timer runs");
        ASSERT_NE(runs, std::string::npos) << "the next goal's timer stood still\n" << game.Log().substr(started);
        // The timer ran out while the first goal's notice showed: the next
        // goal of the tutorial starts at once.
        const size_t next = LogLineAt(game, limit, runs, "GoalKeeper: goal ");
        ASSERT_NE(next, std::string::npos) << "no goal followed\n" << game.Log().substr(started);
        const std::string log = game.Log();
        EXPECT_EQ(log.substr(next, log.find('\n', next) - next),
                  "GoalKeeper: goal GOAL_TUTE_BUY_TOILET started with state 1")
            << log.substr(started);

        // It was that notice, shown once and closed once.
        EXPECT_EQ(log.find(shownLine, shown + 1), std::string::npos) << log.substr(started);
        EXPECT_EQ(log.find(tappedLine, tapped + 1), std::string::npos) << log.substr(started);
    });
}
