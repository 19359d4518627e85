// The input player's waits, which need no game: log lines and saves seen
// only after the command before, the lot's state, a Zeb free to act, several
// waits at once, and
// the failures of a wait that does not come (the time limit, a run that ends
// first) with their messages and exit status.
#include "platform/linux/host/InputScriptPlayer.h"

#include "platform/linux/host/HostOptions.h"
#include "qf/LogBuffer.h"
#include "qf/RunStates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

std::vector<InputScriptCommand> Commands(const char* text)
{
    InputScript script;
    qf::CString error;
    EXPECT_TRUE(InputScript::Parse(text, "s.txt", script, error)) << error;
    return script.m_Commands;
}

} // namespace

TEST(InputScriptPlayer, WaitsSeeOnlyWhatHappensAfterTheCommandBefore)
{
    qf::RunStates::Reset();
    // A save before the script began counts for none of its waits.
    qf::RunStates::Count(qf::RunStates::kSaveWritten);
    InputScriptPlayer player(Commands("wait log alpha\nwait log alpha\nwait saved\nwait saved\nwait playing\n"
                                      "wait playing\n"),
                             "s.txt", 60);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    // One line ends the first wait; the second wants a line of its own.
    qf::log::info.GetStream() << "alpha one\n";
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    EXPECT_EQ(player.GetCommandIndex(), 1u);
    qf::log::info.GetStream() << "alpha two\n";
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    EXPECT_EQ(player.GetCommandIndex(), 2u);
    // The same for saves.
    qf::RunStates::Count(qf::RunStates::kSaveWritten);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    EXPECT_EQ(player.GetCommandIndex(), 3u);
    qf::RunStates::Count(qf::RunStates::kSaveWritten);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    EXPECT_EQ(player.GetCommandIndex(), 4u);
    // A state that holds ends every wait for it at once.
    qf::RunStates::Set(qf::RunStates::kLotPlaying, true);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kDone);
    EXPECT_EQ(player.GetExitStatus(), 0);
    player.OnRunEnded();
    EXPECT_EQ(player.GetStatus(), InputScriptPlayer::kDone);
    qf::RunStates::Reset();
}

TEST(InputScriptPlayer, AWaitThatDoesNotComeFailsWithWhatItWaitedFor)
{
    qf::RunStates::Reset();
    // As the command line's --until playing --until log:never.
    InputScriptWait playing;
    InputScriptWait never;
    never.m_Kind = InputScriptWait::kLog;
    never.m_Text = "never";
    InputScriptCommand until;
    until.m_Kind = InputScriptCommand::kWait;
    until.m_Waits = {playing, never};

    // The run ends first: the message names what is still missing.
    {
        InputScriptPlayer player({until}, "--until", 60);
        qf::RunStates::Set(qf::RunStates::kLotPlaying, true);
        EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
        player.OnRunEnded();
        EXPECT_EQ(player.GetStatus(), InputScriptPlayer::kFailed);
        EXPECT_EQ(player.GetExitStatus(), HostOptions::kTimedOutStatus);
        EXPECT_EQ(player.GetFailure(), "the run ended waiting for log:never (--until)");
    }
    // The limit passes: the pass after it fails.
    {
        InputScriptPlayer player(Commands("wait saved\n"), "s.txt", 0.001);
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (player.Step(nullptr, nullptr) == InputScriptPlayer::kRunning && std::chrono::steady_clock::now() < guard) {
        }
        EXPECT_EQ(player.GetStatus(), InputScriptPlayer::kFailed);
        EXPECT_EQ(player.GetExitStatus(), HostOptions::kTimedOutStatus);
        EXPECT_EQ(player.GetFailure(), "timed out after 0.001 s waiting for saved (s.txt:1)");
    }
    qf::RunStates::Reset();
}

TEST(InputScriptPlayer, AnIdleWaitAsksForItsZebAndHoldsOnceTheGameSaysItIsFree)
{
    qf::RunStates::Reset();
    InputScriptPlayer player(Commands("wait idle ZEB_A\n"), "s.txt", 60);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    // The game learns whom to report on from the wait itself.
    EXPECT_EQ(qf::RunStates::GetAskedPlaces(), std::vector<std::string> {"ZEB_A"});
    qf::RunStates::SetIdle("ZEB_A", false);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    // Another Zeb's being free does not end it, nor does its place.
    qf::RunStates::AskPlace("ZEB_B");
    qf::RunStates::SetIdle("ZEB_B", true);
    qf::RunStates::SetPlace("ZEB_A", true, 0.5f, 0.5f);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kRunning);
    qf::RunStates::SetIdle("ZEB_A", true);
    EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kDone);
    qf::RunStates::Reset();
}
