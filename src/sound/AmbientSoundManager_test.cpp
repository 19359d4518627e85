// The ambient sounds over the game's sound effects on the scripted sound-event
// layer and a recording scene: which entries apply by minute, population and
// place (with the windows across midnight), the loops that start, stop and
// start again, and the repeated sounds' countdowns.
#include "sound/AmbientSoundManager.h"
#include "sound/GameSoundsTestSupport.h"

#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "game/Random.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qf::app::sound {
namespace {

class TestAmbience final : public AmbientSoundManager {
public:
    TestAmbience() { Install(this); }
    ~TestAmbience() override { Install(nullptr); }
};

struct Entry {
    const char* m_Sound;
    const char* m_Location;
    int m_Start;
    int m_End;
    int m_MinInterval;
    int m_MaxInterval;
    int m_MinPeople;
    int m_MaxPeople;
};

// The table of the tests: town loops by day and by crowd, a home loop across
// midnight, a home loop without event, a repeated lake sound and two lake
// entries whose intervals cannot repeat.
const Entry kTable[] = {
    {"SOUND_AMBIENT_TOWN_DAY", "TOWN", 360, 1200, 0, 0, 0, 100},
    {"SOUND_AMBIENT_HOME_NIGHT", "HOME", 1380, 60, 0, 0, 0, 100},
    {"SOUND_AMBIENT_TOWN_CROWD", "TOWN", 0, 1439, 0, 0, 10, 20},
    {"SOUND_AMBIENT_LAKE_BIRD", "LAKE", 300, 1300, 10, 20, 0, 100},
    {"SOUND_AMBIENT_HOME_MISSING", "HOME", 0, 1439, 0, 0, 0, 100},
    {"SOUND_AMBIENT_LAKE_NEGATIVE", "LAKE", 300, 1300, -5, 10, 0, 100},
    {"SOUND_AMBIENT_LAKE_REVERSED", "LAKE", 300, 1300, 20, 10, 0, 100},
};

class AmbientSoundManagerTest : public ::testing::Test, protected test::GameSoundsFixture {
protected:
    void SetUp() override
    {
        for (const char* event : {"sound/ambient/town/day", "sound/ambient/home/night", "sound/ambient/town/crowd"})
            m_Kit.AddEvent(event, -1);
        for (const char* event : {"sound/ambient/lake/bird", "sound/ambient/lake/negative", "sound/ambient/lake/reversed"})
            m_Kit.AddEvent(event, 500);
        qf::VFS::GetVFS()->Clear();
        Start();
        m_App.SetSceneGame(&m_Scene);
        const std::string folder = zt::MakeTempDir("ambient");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/ambient");
        serialization::Database database;
        serialization::Array entries = database.GetRoot().GetOrCreateArray(
            "ambientsounds", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(std::size(kTable)));
        for (int index = 0; index < int(std::size(kTable)); ++index) {
            const Entry& e = kTable[index];
            serialization::Object entry = entries.GetOrCreateObject(index);
            entry.Set("soundid", Symbol(e.m_Sound));
            entry.Set("location", Symbol(e.m_Location));
            entry.Set<int32_t>("start_time", e.m_Start);
            entry.Set<int32_t>("end_time", e.m_End);
            entry.Set<int32_t>("frequency_min_time", e.m_MinInterval);
            entry.Set<int32_t>("frequency_max_time", e.m_MaxInterval);
            entry.Set<int32_t>("zebs_min", e.m_MinPeople);
            entry.Set<int32_t>("zebs_max", e.m_MaxPeople);
        }
        ASSERT_TRUE(database.Save(qf::CString("/ambient/ambient_sounds.sb")));
        m_Ambience.Load("/ambient/ambient_sounds.sb");
        ASSERT_EQ(m_Ambience.GetSounds().size(), std::size(kTable));
    }

    // One frame at that place, minute and population: the ambience, then
    // the engine (whose update ends what the kit finished).
    void Frame(const char* house, int minute, int population, int milliseconds = 16)
    {
        m_Scene.m_HouseID = Symbol(house);
        m_Scene.m_GameTime = minute;
        m_Scene.m_TownmapZebCount = population;
        m_Ambience.Update(Timestep(milliseconds));
        Update();
    }

    // The loops' events that play, by name.
    std::set<std::string> PlayingLoops() const
    {
        std::set<std::string> names;
        for (const auto& event : m_Kit.m_Events)
            if (event->m_Playing && !event->m_Released && event->m_Name.find("/lake/") == std::string::npos)
                names.insert(event->m_Name);
        return names;
    }
    int Made(const std::string& name) const
    {
        int count = 0;
        for (const auto& event : m_Kit.m_Events)
            count += event->m_Name == name ? 1 : 0;
        return count;
    }

    TestAppEngine m_App;
    RecordingSceneGame m_Scene;
    TestAmbience m_Ambience;
};

TEST_F(AmbientSoundManagerTest, EntriesApplyInsideTheirWindowPeopleRangeAndPlace)
{
    struct Case {
        int m_Minute;
        int m_People;
        const char* m_Place;
        std::vector<std::string> m_Sounds;
    };
    const Case cases[] = {
        {360, 5, "TOWN", {}},
        {361, 5, "TOWN", {"SOUND_AMBIENT_TOWN_DAY"}},
        {1199, 5, "TOWN", {"SOUND_AMBIENT_TOWN_DAY"}},
        {1200, 5, "TOWN", {}},
        {700, 10, "TOWN", {"SOUND_AMBIENT_TOWN_DAY", "SOUND_AMBIENT_TOWN_CROWD"}},
        {700, 20, "TOWN", {"SOUND_AMBIENT_TOWN_DAY", "SOUND_AMBIENT_TOWN_CROWD"}},
        {700, 21, "TOWN", {"SOUND_AMBIENT_TOWN_DAY"}},
        // Across midnight: the evening and the small hours, bounds exclusive.
        {1400, 0, "HOME", {"SOUND_AMBIENT_HOME_NIGHT", "SOUND_AMBIENT_HOME_MISSING"}},
        {30, 0, "HOME", {"SOUND_AMBIENT_HOME_NIGHT", "SOUND_AMBIENT_HOME_MISSING"}},
        {60, 0, "HOME", {"SOUND_AMBIENT_HOME_MISSING"}},
        {1380, 0, "HOME", {"SOUND_AMBIENT_HOME_MISSING"}},
        {0, 0, "HOME", {"SOUND_AMBIENT_HOME_NIGHT"}},
        // Minutes outside the day never apply.
        {1440, 0, "HOME", {}},
        {-1, 0, "HOME", {}},
        {700, 0, "LAKE", {"SOUND_AMBIENT_LAKE_BIRD", "SOUND_AMBIENT_LAKE_NEGATIVE", "SOUND_AMBIENT_LAKE_REVERSED"}},
        {700, 0, "HOUSE_PLAYER", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sounds;
        for (const AmbientSound* entry : m_Ambience.FindMatchingSounds(c.m_Minute, c.m_People, Symbol(c.m_Place)))
            sounds.emplace_back(entry->m_Sound.c_str());
        EXPECT_EQ(sounds, c.m_Sounds) << c.m_Minute << " " << c.m_People << " " << c.m_Place;
    }
}

TEST_F(AmbientSoundManagerTest, LoopsFollowThePlaceMinuteAndPopulation)
{
    // Any lot but the town and the lake is a home.
    Frame("HOUSE_PLAYER", 1400, 15);
    EXPECT_EQ(m_Ambience.GetLocation(), Symbol("HOME"));
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/home/night"}));
    const std::string missing = "EventSystem::getEvent sound/ambient/home/missing";
    EXPECT_EQ(m_Kit.CountCalls(missing), 1);
    Frame("HOUSE_PLAYER", 1400, 15);
    EXPECT_EQ(m_Kit.CountCalls(missing), 1) << "nothing changed: nothing is tried";

    // To the town map: the home loop stops on the same frame the town's start.
    Frame("TOWN", 700, 15);
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/town/day", "sound/ambient/town/crowd"}));
    // A population change alone.
    Frame("TOWN", 700, 25);
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/town/day"}));
    Frame("TOWN", 700, 12);
    EXPECT_EQ(Made("sound/ambient/town/crowd"), 2) << "back in range: started again";

    // A loop that ended by itself is dropped and started again by the next change.
    m_Kit.FinishEvent("sound/ambient/town/day");
    Update();
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/town/crowd"}));
    Frame("TOWN", 701, 12);
    EXPECT_EQ(Made("sound/ambient/town/day"), 2);
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/town/day", "sound/ambient/town/crowd"}));

    // Back home: the symbol without event is tried again.
    Frame("HOUSE_NEIGHBOUR", 30, 12);
    EXPECT_EQ(PlayingLoops(), (std::set<std::string> {"sound/ambient/home/night"}));
    EXPECT_EQ(m_Kit.CountCalls(missing), 2);
}

TEST_F(AmbientSoundManagerTest, ARepeatedSoundPlaysBetweenItsIntervalsWhileItApplies)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        const int before = Made("sound/ambient/lake/bird");
        // From the town, so that the lake is a change.
        Frame("TOWN", 700, 0);
        Frame("LAKE", 700, 0);
        ASSERT_EQ(m_Ambience.GetTimers().size(), 1u) << "the entries that cannot repeat have no timer";
        // Milliseconds from the change to each play, in frames of 100.
        std::vector<int> plays;
        for (int elapsed = 100; elapsed <= 60000; elapsed += 100) {
            Frame("LAKE", 700, 0, 100);
            if (Made("sound/ambient/lake/bird") > before + int(plays.size()))
                plays.push_back(elapsed);
        }
        ASSERT_GE(plays.size(), 3u);
        // A draw of n seconds plays in the frame that reaches n seconds or the
        // one after, as the frames' fractions add up.
        EXPECT_GE(plays[0], 10000);
        EXPECT_LE(plays[0], 19100);
        for (size_t index = 1; index < plays.size(); ++index) {
            EXPECT_GE(plays[index] - plays[index - 1], 10000);
            EXPECT_LE(plays[index] - plays[index - 1], 19100);
        }
        EXPECT_EQ(Made("sound/ambient/lake/negative") + Made("sound/ambient/lake/reversed"), 0);
    }
    // The window closes: the timer goes at its next update.
    Frame("LAKE", 1300, 0);
    EXPECT_TRUE(m_Ambience.GetTimers().empty());
}

TEST_F(AmbientSoundManagerTest, ATableThatDoesNotLoadAddsNothingAndWithoutSceneNothingPlays)
{
    m_Ambience.Load("/ambient/absent.sb");
    EXPECT_EQ(m_Ambience.GetSounds().size(), std::size(kTable));
    m_App.SetSceneGame(nullptr);
    m_Ambience.Update(Timestep(16));
    EXPECT_TRUE(m_Kit.m_Events.empty());
}

} // namespace
} // namespace qf::app::sound
