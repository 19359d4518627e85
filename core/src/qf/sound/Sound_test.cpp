// Sound objects over the scripted sound-event layer: their states, the calls
// they spare, lengths, lost events and a clean release.
#include "qf/sound/Sound.h"

#include "ScriptedSoundKit.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qf::sound::Sound;
using qf::sound::SoundManager;
namespace kit = qf::sound::kit;

// Sound objects come from a real manager, and their results are compared with the event records
// and call log of the scripted kit. A Sound asks the layer for its state, skips calls that would
// have no effect, and moves to the released state for good once its event is lost. Losing the
// event can come from an error of the layer or from the manager's shutdown, and both ways are
// tested with several calls. The manager must be initialised before a sound is created, and its
// updates deliver the finish of an event.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
        m_Kit.AddEvent("sound/ui/generic/buyitem", 250);
        m_Kit.AddEvent("sound/ambient/bath", -1);
        m_Manager = std::make_unique<SoundManager>();
        ASSERT_TRUE(m_Manager->Initialize(0, 32));
    }
    void TearDown() override { m_Manager.reset(); }

    zt::ScriptedSoundKit m_Kit;
    // Declared after the kit and reset in TearDown, so the manager gives its event system back
    // while the kit still exists.
    std::unique_ptr<SoundManager> m_Manager;
};

TEST_F(SoundTest, ASoundWithoutAnEventIsReleasedFromTheStart)
{
    Sound sound(nullptr);
    EXPECT_EQ(sound.GetState(), Sound::kStateReleased);
    EXPECT_FALSE(sound.Play());
    EXPECT_FALSE(sound.Stop(true));
    // Zero is the length of a sound without an event; a negative length would mean a loop.
    EXPECT_EQ(sound.GetLength(), 0.0f);
    EXPECT_EQ(sound.GetEventName(), nullptr);
}

TEST_F(SoundTest, PlayAndStopSpareTheCallsThatWouldChangeNothing)
{
    std::shared_ptr<Sound> sound = m_Manager->CreateSound("sound/ui/generic/buyitem");
    ASSERT_TRUE(sound);
    zt::ScriptedSoundKit::EventState* event = m_Kit.FindEvent("sound/ui/generic/buyitem");
    EXPECT_EQ(event->m_Volume, 1.0f) << "a new sound's volume";
    EXPECT_EQ(sound->GetState(), Sound::kStateStopped);
    EXPECT_TRUE(sound->Stop(false)) << "stopped already";
    // True from Stop means that the sound is stopped, not that the layer was called: the log has
    // no stop.
    EXPECT_EQ(m_Kit.CountCalls("Event::stop sound/ui/generic/buyitem"), 0);

    EXPECT_TRUE(sound->Play());
    EXPECT_TRUE(sound->Play()) << "plays already";
    EXPECT_EQ(event->m_Starts, 1) << "not restarted";
    EXPECT_EQ(sound->GetState(), Sound::kStatePlaying);

    // Set in the kit, behind the Sound's back. The state below can only be right if the Sound asks
    // the layer each time and keeps no copy of its own.
    event->m_Paused = true; // the category paused it
    EXPECT_EQ(sound->GetState(), Sound::kStatePaused);
    EXPECT_TRUE(sound->Play());
    EXPECT_FALSE(event->m_Paused);
    // Play on a paused event only lifts the pause. A second start would take the sound back to its
    // beginning.
    EXPECT_EQ(event->m_Starts, 1) << "unpaused, not restarted";

    EXPECT_TRUE(sound->Stop(false));
    EXPECT_EQ(sound->GetState(), Sound::kStateStopped);
    EXPECT_STREQ(sound->GetEventName(), "sound/ui/generic/buyitem");
}

TEST_F(SoundTest, LengthsAreSecondsAndNegativeForLoops)
{
    // The kit holds 250 ms, and 250 / 1000 gives 0.25 seconds.
    EXPECT_FLOAT_EQ(m_Manager->CreateSound("sound/ui/generic/buyitem")->GetLength(), 0.25f);
    EXPECT_LT(m_Manager->CreateSound("sound/ambient/bath")->GetLength(), 0.0f);
}

TEST_F(SoundTest, ALostEventReleasesTheSoundAndLaterCallsDoNothing)
{
    struct Case {
        const char* name;
        const char* failingCall;
        kit::Result result;
        // A plain function pointer is enough, as the lambdas below capture nothing. Each turns its
        // result into a bool that is false when the call failed; for the length that means
        // comparing with 0, the value of a released sound.
        bool (*call)(Sound&);
    };
    // The first two rows lose the event through an invalid handle. The third uses a different
    // error, because a state query that fails releases the sound even when the handle is not the
    // reason.
    const Case cases[] = {
        { "invalid handle on a call", "Event::setVolume", kit::kErrInvalidHandle,
          [](Sound& s) { return s.SetVolume(0.5f); } },
        { "invalid handle on the length", "Event::getInfo", kit::kErrInvalidHandle,
          [](Sound& s) { return s.GetLength() != 0.0f; } },
        { "a failed state query", "Event::getState", kit::kErrUninitialized, [](Sound& s) { return s.Play(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a sound of its own, as the one before was lost for good.
        std::shared_ptr<Sound> sound = m_Manager->CreateSound("sound/ui/generic/buyitem");
        ASSERT_TRUE(sound);
        zt::ScriptedSoundKit::EventState* event = m_Kit.FindEvent("sound/ui/generic/buyitem");
        m_Kit.Fail(c.failingCall, c.result);
        EXPECT_FALSE(c.call(*sound));
        EXPECT_EQ(sound->GetState(), Sound::kStateReleased);
        EXPECT_TRUE(event->m_Released);
        // Clears the calls that led to the release, so that the log below shows only what Play and
        // Mute add.
        m_Kit.ClearCalls();
        EXPECT_FALSE(sound->Play());
        EXPECT_FALSE(sound->Mute(true));
        EXPECT_TRUE(m_Kit.m_Calls.empty()) << "no call reaches the layer after";
    }
    // Another error is only a failed call.
    std::shared_ptr<Sound> sound = m_Manager->CreateSound("sound/ui/generic/buyitem");
    // The same call as in the first row with another error: the sound keeps its event and can
    // still be used.
    m_Kit.Fail("Event::setVolume", kit::kErrInvalidParam);
    EXPECT_FALSE(sound->SetVolume(0.5f));
    EXPECT_EQ(sound->GetState(), Sound::kStateStopped);
}

TEST_F(SoundTest, ASoundHeldPastShutdownIsReleasedAndCallsNothing)
{
    // The layer frees its events at shutdown: under the address sanitizer a
    // call on one of them would be a use after free.
    struct Case {
        const char* name;
        bool (*call)(Sound&);
    };
    // Every entry must give false after the shutdown, so the length and the name are compared with
    // the values a released sound returns, 0 and null.
    const Case cases[] = {
        { "play", [](Sound& s) { return s.Play(); } },
        { "stop", [](Sound& s) { return s.Stop(false); } },
        { "volume", [](Sound& s) { return s.SetVolume(0.5f); } },
        { "mute", [](Sound& s) { return s.Mute(true); } },
        { "place", [](Sound& s) { return s.Set3DPosition(Sound::Vector3(1.0f, 2.0f, 3.0f)); } },
        { "length", [](Sound& s) { return s.GetLength() != 0.0f; } },
        { "name", [](Sound& s) { return s.GetEventName() != nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sound is playing and one is stopped at the shutdown, since both must lose their
        // event whatever state they are in.
        std::shared_ptr<Sound> playing = m_Manager->CreateSound("sound/ambient/bath");
        std::shared_ptr<Sound> held = m_Manager->CreateSound("sound/ui/generic/buyitem");
        ASSERT_TRUE(playing && held);
        ASSERT_TRUE(playing->Play());
        m_Manager->Shutdown();
        EXPECT_FALSE(c.call(*held));
        EXPECT_EQ(held->GetState(), Sound::kStateReleased);
        EXPECT_EQ(playing->GetState(), Sound::kStateReleased);
        // Releasing a sound that has already lost its event is allowed and does nothing more.
        held->Release();
        playing.reset(); // the destructor's release calls nothing either
        // A layer started again does not bring the old sound back.
        ASSERT_TRUE(m_Manager->Initialize(0, 32));
        // The old sound stays released although the same event exists again; only a newly created
        // sound is tied to the new event system. The restart also gives the next round its layer.
        EXPECT_FALSE(held->Play());
        std::shared_ptr<Sound> fresh = m_Manager->CreateSound("sound/ui/generic/buyitem");
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->Play());
    }
}

TEST_F(SoundTest, TheCompletionHandlerRunsOnceWhenTheEventFinishesButNeverAfterDestruction)
{
    // Captured by reference in the handler, so it is declared before the sound and outlives it.
    int completions = 0;
    std::shared_ptr<Sound> sound = m_Manager->CreateSound("sound/ui/generic/buyitem");
    sound->SetCompletionHandler([&completions](Sound*) { ++completions; });
    ASSERT_TRUE(sound->Play());
    m_Kit.FinishEvent("sound/ui/generic/buyitem");
    m_Manager->Update(qf::Timestep(16));
    // The finish has been delivered by now; another update must not deliver it again.
    m_Manager->Update(qf::Timestep(16));
    EXPECT_EQ(completions, 1);

    // A finished sound can be played again, and its handler stays set. The end of this second play
    // would therefore count if it was still reported.
    ASSERT_TRUE(sound->Play());
    m_Kit.ClearCalls();
    sound.reset(); // playing
    // The order matters. A stop also reports the event as finished, so with the callback still set
    // it would call into a Sound being destroyed. The release comes last because the event pointer
    // is dead after it.
    EXPECT_EQ(m_Kit.m_Calls, (std::vector<std::string> { "Event::setCallback none sound/ui/generic/buyitem",
                                                         "Event::stop immediate sound/ui/generic/buyitem",
                                                         "Event::release sound/ui/generic/buyitem" }));
    // Gives a late finish the chance to arrive, now that the Sound is gone.
    m_Manager->Update(qf::Timestep(16));
    EXPECT_EQ(completions, 1) << "the callback was cleared before the stop";
}

} // namespace
