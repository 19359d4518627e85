// The game's music manager over an engine sound manager on the scripted
// sound-event layer: background music asked twice, stereos in switch-on
// order, one-off music giving way after its end and the restart interval, a
// symbol without tracks, the volume, and the music table's streamed tracks
// and cues.
#include "sound/MusicManager.h"

#include "ScriptedSoundKit.h"
#include "TestSupport.h"
#include "game/Random.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/SoundManager.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::sound {
namespace {

// A placed object of the stereo type (or not) with its channel and its
// switched-on flag.
class FakeStereo final : public IMapObject {
public:
    explicit FakeStereo(const char* channel, bool stereo = true) : m_Channel(channel), m_Stereo(stereo) {}
    Symbol GetID() const override { return Symbol("STEREO_TEST"); }
    const IObjectType* GetObjectType() const override { return nullptr; }
    bool IsType(const Symbol& type) const override { return m_Stereo && type == Symbol("OBJECT_ABSTRACT_STEREO"); }
    // The 0x40 bit is the one this fake knows; a mask without it reads as off even while m_On is
    // set. New fakes start switched on, so a test clears m_On itself before it reports the
    // switch-off.
    bool GetRuntimeFlag(uint32_t bits) const override { return m_On && (bits & 0x40) != 0; }
    Symbol GetStereoChannel2D() const override { return m_Channel; }

    Symbol m_Channel;
    bool m_Stereo;
    bool m_On = true;
};

// The base constructor is protected, which is why a subclass is needed to build a manager over the
// test's engine. It installs itself for its lifetime, and its destructor puts the game's own back
// so that GetInstance is not left with a dangling pointer.
class TestMusic final : public MusicManager {
public:
    explicit TestMusic(qf::sound::SoundManager* engine) : MusicManager(engine) { Install(this); }
    ~TestMusic() override { Install(nullptr); }
};

// Members are destroyed in reverse order, so the manager goes before the engine it points to, and
// the engine before the scripted kit.
class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The playback state is a process-wide setting that the user-music cases below switch; 0
        // stands for no user music, so a value left by another test cannot hold this test's tracks
        // back.
        qf::PlatformSettings::Get().StoreMusicPlaybackState(0);
        m_Folder = zt::MakeTempDir("music-manager");
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Folder.c_str()), "/music");
        m_Kit.AddCategory("music");
        m_Kit.AddCue("cue_party");
        Begin();
    }
    void TearDown() override
    {
        m_Music.reset();
        m_Engine.reset();
    }

    // A new engine and music manager with the test's music table.
    void Begin()
    {
        // The old manager must be gone before the new one is built. Assigning over it would run
        // the old destructor last, and its Install(nullptr) would undo the new manager's own
        // Install.
        m_Music.reset();
        m_Engine = std::make_unique<qf::sound::SoundManager>();
        ASSERT_TRUE(m_Engine->Initialize(0, 32));
        m_Music = std::make_unique<TestMusic>(m_Engine.get());
        // One track a symbol, so that what plays is known; the jingle and
        // the home music restart after their intervals.
        Track("MUSIC_HOME", "home", 2.0f);
        Track("MUSIC_CLUB", "club", 0.0f);
        Track("MUSIC_JINGLE", "jingle", 3.0f);
        Track("CHANNEL_ONE", "one", 0.0f);
        Track("CHANNEL_TWO", "two", 0.0f);
    }

    void Track(const char* music, const char* track, float interval)
    {
        const std::string file = std::string(track) + ".ogg";
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/" + file, "track"));
        m_Music->SetMusicRestartInterval(Symbol(music), interval);
        m_Music->AddHardwareMusicMapping(Symbol(music), qf::CString(track), qf::CString(("/music/" + file).c_str()));
    }

    // The streamed track the engine plays, by its name: "home" for
    // "/music/home.ogg"; empty when none plays.
    std::string Playing() const
    {
        // Checked before the path is cut: substr throws std::out_of_range when its start lies past
        // the end of a shorter string, which an idle engine's path might be.
        if (m_Engine->GetHardwareState() == qf::sound::SoundManager::kHardwareIdle)
            return std::string();
        std::string path = m_Engine->GetHardwarePath().c_str();
        // Cuts the 7 characters of "/music/" in front and the 4 of ".ogg" behind:
        // "/music/home.ogg" has 15, and 15 - 11 leaves the 4 of "home".
        return path.substr(7, path.size() - 11);
    }
    // The engine's frame (a fade between tracks takes a second of them),
    // then the music manager's.
    void Frame(int milliseconds)
    {
        // The engine goes first so that a track end it reports in this step has reached the
        // manager before the manager counts down.
        m_Engine->Update(qf::Timestep(milliseconds));
        m_Music->Update(qf::Timestep(milliseconds));
    }
    // The streamed track that plays reaches its end.
    void EndTrack()
    {
        const std::string path = m_Engine->GetHardwarePath().c_str();
        // The kit is given the track's path on disk, so the mount point is swapped for the folder:
        // "/music/home.ogg" is cut to "/home.ogg" and put behind m_Folder.
        m_Kit.EndChannel(m_Folder + path.substr(6));
        // The zero-length step lets the engine notice the end without time passing, and the
        // manager's Update is left out, so the restart countdown still stands at its full
        // interval.
        m_Engine->Update(qf::Timestep(0));
    }

    std::string m_Folder;
    zt::ScriptedSoundKit m_Kit;
    std::unique_ptr<qf::sound::SoundManager> m_Engine;
    std::unique_ptr<TestMusic> m_Music;
};

TEST_F(MusicManagerTest, TheTablesTracksAreStreamedAndATrackWithoutFileIsACue)
{
    m_Music->AddHardwareMusicMapping(Symbol("MUSIC_PARTY"), qf::CString("cue_party"), qf::CString());
    const MusicManager::MusicSampleData* party = m_Music->GetMusicSampleData(Symbol("MUSIC_PARTY"));
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->m_Tracks, std::vector<qf::CString> {"cue_party"});
    EXPECT_EQ(m_Engine->GetHardwareMusicTable().count("cue_party"), 0u);
    EXPECT_EQ(m_Engine->GetHardwareMusicTable().at("home"), "/music/home.ogg");
    m_Music->PlayMusic(Symbol("MUSIC_PARTY"), false);
    EXPECT_EQ(m_Engine->GetCurrentMusicName(), "cue_party");
    EXPECT_EQ(m_Music->GetCurrentTrack(), "cue_party");
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    Frame(0);
    EXPECT_EQ(Playing(), "home");
}

TEST_F(MusicManagerTest, BackgroundMusicAskedTwicePlaysOnce)
{
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStateNone);
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    EXPECT_EQ(Playing(), "home");
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying) << "a second track was started";
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("MUSIC_HOME"));
    EXPECT_EQ(m_Music->GetBackgroundMusic(), Symbol("MUSIC_HOME"));
}

TEST_F(MusicManagerTest, StereosPlayInSwitchOnOrderOverTheBackgroundMusic)
{
    FakeStereo one("CHANNEL_ONE");
    FakeStereo two("CHANNEL_TWO");
    // These two break one condition each: `silent` has the stereo type but no channel, `lamp` has
    // a channel but another type.
    FakeStereo silent("");
    FakeStereo lamp("CHANNEL_TWO", false);
    const auto channels = [this] {
        std::vector<std::string> names;
        for (const MusicManager::StereoSoundData& on : m_Music->GetStereos())
            names.emplace_back(on.m_Channel.c_str());
        return names;
    };
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    m_Music->PlayStereo(&one);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_ONE"));
    // A new background music is only remembered while a stereo plays.
    m_Music->PlayMusic(Symbol("MUSIC_CLUB"), false);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_ONE"));
    EXPECT_EQ(m_Music->GetBackgroundMusic(), Symbol("MUSIC_CLUB"));
    m_Music->PlayStereo(&two);
    // The list goes from one, two to two, one: a stereo switched on again is moved to the end, not
    // listed twice, and the end decides what plays.
    m_Music->PlayStereo(&one);
    EXPECT_EQ(channels(), (std::vector<std::string> {"CHANNEL_TWO", "CHANNEL_ONE"})) << "on again: to the end";
    // The casts give the list elements one common type; a braced list of differing pointer types
    // cannot be deduced for the loop.
    for (IMapObject* ignored : {static_cast<IMapObject*>(&silent), static_cast<IMapObject*>(&lamp),
                                static_cast<IMapObject*>(nullptr)})
        m_Music->PlayStereo(ignored);
    EXPECT_EQ(channels().size(), 2u) << "an empty channel, another type or nothing joins no list";
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_ONE"));

    // The later one off: the earlier one still on plays again.
    one.m_On = false;
    m_Music->StopStereo(&one, true);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_TWO"));
    m_Music->StopStereo(&one, true);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_TWO")) << "a stereo not listed changes nothing";
    // The last one gone without the return flag: the music stays.
    two.m_On = false;
    m_Music->StopStereo(&two, false);
    EXPECT_TRUE(channels().empty());
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("CHANNEL_TWO"));
    // With it, the remembered background plays.
    two.m_On = true;
    m_Music->PlayStereo(&two);
    one.m_On = false;
    m_Music->PlayStereo(&one);
    // Removing `two` leaves `one`, which is listed but off. Being listed is not enough: the search
    // passes over it, finds no stereo still on and falls back to MUSIC_CLUB, remembered from the
    // request made while a stereo played.
    m_Music->StopStereo(&two, true);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("MUSIC_CLUB")) << "the last stereo listed is off";
    Frame(1000);
    Frame(0);
    EXPECT_EQ(Playing(), "club");
}

TEST_F(MusicManagerTest, OneOffMusicGivesWayAfterItsEndAndItsInterval)
{
    struct Case {
        const char* m_What;
        bool m_Stereo;
        bool m_AskAgain;
        const char* m_After;
    };
    const Case cases[] = {
        {"the background", false, false, "MUSIC_HOME"},
        {"the last stereo's channel", true, false, "CHANNEL_ONE"},
        {"the background asked again meanwhile", false, true, "MUSIC_HOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Begin();
        FakeStereo one("CHANNEL_ONE");
        m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
        if (c.m_Stereo)
            m_Music->PlayStereo(&one);
        Frame(1000);
        Frame(0);
        m_Music->PlayMusic(Symbol("MUSIC_JINGLE"), true);
        // MUSIC_HOME is already the background, so this request must change nothing: the jingle is
        // still what plays afterwards, and the one-off music is not cut short.
        if (c.m_AskAgain)
            m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
        Frame(1000);
        Frame(0);
        ASSERT_EQ(Playing(), "jingle");
        // The switching state ended with the replaced track's end.
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
        EndTrack();
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStateWaitingToRestart);
        // The countdown takes the interval of the music that ended, the jingle's 3 s, not the 2 s
        // of the background that follows.
        EXPECT_FLOAT_EQ(m_Music->GetRestartCountdown(), 3.0f);
        Frame(2900);
        EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol("MUSIC_JINGLE")) << "before its interval";
        Frame(100);
        EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol(c.m_After));
        EXPECT_FALSE(m_Music->IsOneOff());
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    }
}

// A play that replaces no streamed track, or whose replaced track goes
// without its fade ending, has no end of the old track to wait for: the new
// track's end must start the restart interval like any other, or the music
// stops for good after it.
TEST_F(MusicManagerTest, ATrackThatReplacedNoStreamedTrackStillRestartsAfterItsEnd)
{
    const auto userMusic = [this](bool playing) {
        qf::PlatformSettings::Get().StoreMusicPlaybackState(playing ? 1 : 0);
        m_Engine->CheckForUserMusic();
    };
    struct Case {
        const char* m_What;
        std::function<void()> m_Steps; // ends with the track asked for playing
        const char* m_Track;
        float m_Interval;
    };
    // The steps capture the fixture and not the manager, so they reach the manager that Begin has
    // just made for the row. `userMusic` is captured by copy.
    const Case cases[] = {
        {"after a music cue",
         [this] {
             m_Music->PlayMusic(Symbol("MUSIC_PARTY"), false);
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
         },
         "home", 2.0f},
        {"during the restart interval",
         [this] {
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
             EndTrack();
             m_Music->PlayMusic(Symbol("MUSIC_JINGLE"), true);
         },
         "jingle", 3.0f},
        {"the track that plays asked again",
         [this] {
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
             // Asked as a one-off, since as background music the same symbol would be ignored.
             // MUSIC_HOME has one track, so the very track that plays is asked for again.
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), true);
         },
         "home", 2.0f},
        {"asked while the user's music holds ours back",
         [this, userMusic] {
             m_Music->PlayMusic(Symbol("MUSIC_CLUB"), false);
             userMusic(true);
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
             Frame(1000);
             userMusic(false);
         },
         "home", 2.0f},
        {"the user's music cutting the fade",
         [this, userMusic] {
             m_Music->PlayMusic(Symbol("MUSIC_CLUB"), false);
             m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
             // Half of the one-second fade has passed when the user's music steps in, so the club
             // track goes without its fade ending.
             Frame(500);
             userMusic(true);
             Frame(1000);
             userMusic(false);
         },
         "home", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Begin();
        m_Music->AddHardwareMusicMapping(Symbol("MUSIC_PARTY"), qf::CString("cue_party"), qf::CString());
        c.m_Steps();
        Frame(0);
        ASSERT_EQ(Playing(), c.m_Track);
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying) << "no replaced track's end to wait for";
        EndTrack();
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStateWaitingToRestart);
        EXPECT_FLOAT_EQ(m_Music->GetRestartCountdown(), c.m_Interval);
        Frame(int(c.m_Interval * 1000.0f));
        Frame(0);
        // The jingle is a one-off and gives way to the background, so the track that returns need
        // not be the one that ended; it is enough that one plays.
        EXPECT_NE(Playing(), "") << "the music came back";
        EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    }
}

TEST_F(MusicManagerTest, BackgroundMusicStartsAgainAfterItsInterval)
{
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    EndTrack();
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStateWaitingToRestart);
    // Home's interval is 2 s: 1999 ms leave it one millisecond short, and the next one reaches it.
    Frame(1999);
    EXPECT_EQ(Playing(), "");
    Frame(1);
    EXPECT_EQ(Playing(), "home");
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
}

TEST_F(MusicManagerTest, ASymbolWithoutEntryOrTracksPlaysNothing)
{
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    // An unknown symbol clears the current music but does not stop the track: home plays on, and
    // the state stays at playing.
    m_Music->PlayMusic(Symbol("MUSIC_NOT_IN_THE_TABLES"), false);
    EXPECT_EQ(m_Music->GetCurrentMusic(), Symbol());
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    m_Music->SetMusicRestartInterval(Symbol("MUSIC_NO_TRACKS"), 5.0f);
    m_Music->PlayMusic(Symbol("MUSIC_NO_TRACKS"), true);
    EXPECT_EQ(m_Music->GetCurrentTrack(), "home") << "nothing was picked";
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    EndTrack();
    // The 5000 ms cover the interval of the symbol without tracks, so its restart falls due with
    // nothing to pick. The state moves on to playing although the engine stays idle: it follows
    // the restart, not the sound.
    Frame(5000);
    EXPECT_EQ(m_Music->GetState(), MusicManager::kStatePlaying);
    EXPECT_EQ(Playing(), "") << "its restart picks nothing either";
}

TEST_F(MusicManagerTest, TheCurrentTrackStartsAgainWhenAskedAfterItEnded)
{
    m_Music->PlayMusic(Symbol("MUSIC_CLUB"), false);
    // Only the engine is stepped here, so the manager's countdown cannot bring the track back by
    // itself before PlayCurrentMusic is asked.
    EndTrack();
    EXPECT_EQ(Playing(), "");
    m_Music->PlayCurrentMusic();
    EXPECT_EQ(Playing(), "club");
}

TEST_F(MusicManagerTest, TheVolumeIsKeptToZeroToOneOnTheMusicCategory)
{
    struct Case {
        float m_Volume;
        float m_Expected;
    };
    for (const Case& c : {Case {1.5f, 1.0f}, Case {-1.0f, 0.0f}, Case {0.5f, 0.5f}}) {
        m_Music->SetVolume(c.m_Volume);
        EXPECT_EQ(m_Music->GetVolume(), c.m_Expected);
        EXPECT_EQ(m_Kit.m_Categories["music"].m_Volume, c.m_Expected);
        EXPECT_EQ(m_Engine->GetMusicVolume(), c.m_Expected);
    }
    // BeQuiet overwrites the stored volume, here the 0.5 of the last case; to be heard again the
    // music needs a new SetVolume.
    m_Music->BeQuiet();
    EXPECT_EQ(m_Music->GetVolume(), 0.0f);
    EXPECT_EQ(m_Kit.m_Categories["music"].m_Volume, 0.0f);
}

TEST_F(MusicManagerTest, AManagerGoneHearsNoEndOfTheEnginesTrack)
{
    m_Music->PlayMusic(Symbol("MUSIC_HOME"), false);
    m_Music.reset();
    // The engine still reaches the end of its track, and its handler must notice that the manager
    // is gone. EndTrack works at this point because it uses the kit and the engine; Frame would go
    // through the empty m_Music.
    EndTrack();
    EXPECT_EQ(m_Engine->GetHardwareState(), qf::sound::SoundManager::kHardwareIdle);
}

} // namespace
} // namespace qf::app::sound
