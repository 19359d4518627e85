// The input player's waits, which need no game: log lines and saves seen
// only after the command before, the lot's state, a Zeb free to act, several
// waits at once, the failures of a wait that does not come (the time limit,
// a run that ends first) with their messages and exit status, and typed text
// handed to the host's queue as its text input.
#include "platform/linux/host/InputScriptPlayer.h"

#include "platform/linux/host/HostOptions.h"
#include "qf/LogBuffer.h"
#include "qf/RunStates.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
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

TEST(InputScriptPlayer, TypedTextReachesTheQueueAsTextInputInWholeCharacters)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Long enough for several of the queue's events, with characters of two,
    // three and four bytes across their ends.
    std::string long_text;
    for (int i = 0; i < 12; ++i)
        long_text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xB4";
    const std::vector<std::string> texts = {"ann@zebtown.test", "x", long_text};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        InputScriptPlayer player(Commands(("type " + text + "\n").c_str()), "s.txt", 60);
        EXPECT_EQ(player.Step(nullptr, nullptr), InputScriptPlayer::kDone);
        std::string typed;
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            ASSERT_EQ(event.type, uint32_t(SDL_TEXTINPUT));
            const std::string piece = event.text.text;
            ASSERT_FALSE(piece.empty());
            // No piece starts inside a character.
            EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80) << typed.size();
            typed += piece;
        }
        EXPECT_EQ(typed, text);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(InputScriptSteadyPlace, APlaceCountsOnceItHasRestedOnThreeFramesInARow)
{
    struct Case {
        const char* name;
        // Frame number, x, y of each look, and whether that look settles.
        std::vector<std::tuple<int64_t, float, float, bool>> looks;
    };
    const Case cases[] = {
        {"still from the first look", {{1, 10, 20, false}, {2, 10, 20, false}, {3, 10, 20, true}}},
        {"looks within one frame count once",
         {{1, 10, 20, false}, {1, 10, 20, false}, {2, 10, 20, false}, {2, 10, 20, false}, {3, 10, 20, true}}},
        {"a gliding camera starts the count again",
         {{1, 10, 20, false}, {2, 14, 20, false}, {3, 18, 21, false}, {4, 18, 21, false}, {5, 18, 21, true}}},
        {"a slow drift is measured from where it first stood",
         {{1, 10, 20, false}, {2, 10.4f, 20, false}, {3, 10.8f, 20, false}, {4, 10.8f, 20, false},
          {5, 10.8f, 20, true}}},
        {"half a pixel of jitter is rest", {{1, 10, 20, false}, {2, 10.5f, 19.5f, false}, {3, 9.6f, 20.2f, true}}},
    };
    for (const Case& c : cases) {
        InputScriptSteadyPlace place;
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const auto& [frame, x, y, settles] = c.looks[i];
            EXPECT_EQ(place.Settled(frame, x, y), settles) << c.name << ", look " << i;
        }
    }
    // After a reset the next tap's place is looked at afresh.
    InputScriptSteadyPlace place;
    for (int64_t frame = 1; frame <= 3; ++frame)
        place.Settled(frame, 10, 20);
    place.Reset();
    EXPECT_FALSE(place.Settled(4, 10, 20));
}
