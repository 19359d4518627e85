// The audio tables read from databases written here and from the compiled
// audio fixture, and the sample a Zeb or pet gets from a vocalisation.
#include "sound/AudioData.h"

#include "RecordingSoundManager.h"

#include "game/Random.h"
#include "maz/MAZDescription.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/String.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "world/IMapObject.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qf::app::AudioData;
using qf::app::Symbol;
using qf::app::Vocalisation;
namespace serialization = qf::serialization;

// Checks the audio tables from loading to the chosen sample. SetUp gives each test a cleared
// virtual file system with a temporary folder at /audio, where tests save databases of their own,
// and the stored fixture at /fixture. A test then loads a database with AddDatabase, into its own
// AudioData or through ReadFixture into m_Audio, and compares what the lookups return. Music rows
// are checked through m_Music, which records the calls it gets.
class AudioDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = zt::MakeTempDir("audio-data");
        qf::VFS* vfs = qf::VFS::GetVFS();
        // The file system is one shared object, so mounts left by an earlier test have to go
        // before the new ones are added.
        vfs->Clear();
        auto files = std::make_shared<qf::PosixFileSystem>();
        vfs->Mount(files, qf::CString(folder.c_str()), "/audio");
        vfs->Mount(files, qf::CString(ZT_FIXTURES_DIR "/audio-1"), "/fixture");
    }

    // "/audio/<name>.sb" with "global_data", when `global` is true, holding
    // "num_zeb_voices" unless `voices` is negative.
    static void WriteAudio(const char* name, bool global, int voices)
    {
        serialization::Database database;
        if (global) {
            serialization::Object data = database.GetRoot().GetOrCreateObject("global_data");
            if (voices >= 0)
                data.Set<int32_t>("num_zeb_voices", voices);
        }
        // A failed ASSERT only returns from this helper; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(database.Save(qf::CString((std::string("/audio/") + name + ".sb").c_str())));
    }

    // The fixture's tables, read with a music manager that records what
    // they hand over.
    void ReadFixture()
    {
        m_Audio.AddDatabase("/fixture/data/audio.sb");
    }

    // AddMusic asks for the current music manager, so the recorder has to be there before the
    // fixture is read. As a member it exists for the whole of each test.
    qf::app::sound::RecordingMusicManager m_Music;
    AudioData m_Audio;
};

// A placed object that is of the listed types only.
class TypedObject final : public qf::app::IMapObject {
public:
    explicit TypedObject(std::vector<Symbol> types) : m_Types(std::move(types)) {}
    Symbol GetID() const override { return Symbol("TYPED_OBJECT"); }
    const qf::app::IObjectType* GetObjectType() const override { return nullptr; }
    bool IsType(const Symbol& type) const override
    {
        for (const Symbol& own : m_Types)
            if (own == type)
                return true;
        return false;
    }

private:
    std::vector<Symbol> m_Types;
};

TEST_F(AudioDataTest, ReadsTheVoiceCountAndDefaultsToNoVoices)
{
    struct Case {
        const char* m_Name;
        bool m_Global;
        int m_Voices;
        int m_Expected;
    };
    // The negative count reaches the default inside an existing global_data, the last row the
    // default of an absent one; WriteAudio ignores its 0 voices.
    const Case cases[] = {
        { "four", true, 4, 4 },
        { "no_count", true, -1, 0 },
        { "no_global_data", false, 0, 0 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.m_Name);
        WriteAudio(entry.m_Name, entry.m_Global, entry.m_Voices);
        // A new object for each row, so the 4 of the first cannot carry over into the rows that
        // expect 0.
        AudioData audio;
        audio.AddDatabase((std::string("/audio/") + entry.m_Name + ".sb").c_str());
        EXPECT_EQ(audio.GetNumZebVoices(), entry.m_Expected);
    }
}

TEST_F(AudioDataTest, AMissingDatabaseLeavesEveryTableEmpty)
{
    AudioData audio;
    audio.AddDatabase("/audio/absent.sb");
    EXPECT_EQ(audio.GetNumZebVoices(), 0);
    EXPECT_EQ(audio.GetVocalisation(Symbol("VOCAL_GREET")), nullptr);
    EXPECT_EQ(audio.GetRandomIdleChat(), Symbol());
    EXPECT_EQ(audio.GetConversationStyleForAction(Symbol("ACTION_CHAT_FRIENDLY")), Symbol());
    EXPECT_TRUE(m_Music.m_TableCalls.empty());
    // Loading three voices and then the absent file shows that a failed load returns before the
    // count is touched; otherwise it would fall back to 0.
    WriteAudio("three", true, 3);
    audio.AddDatabase("/audio/three.sb");
    audio.AddDatabase("/audio/absent.sb");
    EXPECT_EQ(audio.GetNumZebVoices(), 3);
}

TEST_F(AudioDataTest, VocalisationsAreFoundByIdWithTheirTimesInMilliseconds)
{
    serialization::Database database;
    serialization::Array list = database.GetRoot().GetOrCreateArray(
        "vocalisations", serialization::FieldType(serialization::TYPE_OBJECT, 0), 3);
    // The first and last rows share an id with different times: 2 and 7 seconds must come out as
    // 2000 and 7000, and 9000 in either would mean the later row had won.
    const struct {
        const char* m_Id;
        int m_Start;
        int m_Frequency;
    } rows[] = {{"SOUND_TEST_SNORE", 2, 7}, {"", 1, 1}, {"SOUND_TEST_SNORE", 9, 9}};
    for (int index = 0; index < 3; ++index) {
        serialization::Object entry = list.GetOrCreateObject(index);
        entry.Set("vocal_id", Symbol(rows[index].m_Id));
        entry.Set<int32_t>("start_time", rows[index].m_Start);
        entry.Set<int32_t>("frequency", rows[index].m_Frequency);
    }
    ASSERT_TRUE(database.Save(qf::CString("/audio/voices.sb")));
    AudioData audio;
    audio.AddDatabase("/audio/voices.sb");
    const Vocalisation* snore = audio.GetVocalisation(Symbol("SOUND_TEST_SNORE"));
    ASSERT_NE(snore, nullptr);
    EXPECT_EQ(snore->m_StartTime, 2000) << "the first entry of an id is kept";
    EXPECT_EQ(snore->m_Frequency, 7000);
    // The rows have no voice_type field, so the loader takes its own default and this database
    // needs no VoiceType enumeration.
    EXPECT_EQ(snore->m_VoiceType, Vocalisation::VoiceTypeRandom) << "no voice type: any sample";
    EXPECT_EQ(audio.GetVocalisation(Symbol()), nullptr);
    EXPECT_EQ(audio.GetVocalisation(Symbol("SOUND_TEST_OTHER")), nullptr);
}

TEST_F(AudioDataTest, TheFixturesEntriesKeepTheFirstOfAnIdAndTheLastStyleOfAnAction)
{
    ReadFixture();
    EXPECT_EQ(m_Audio.GetNumZebVoices(), 3);
    const Vocalisation* greet = m_Audio.GetVocalisation(Symbol("VOCAL_GREET"));
    ASSERT_NE(greet, nullptr);
    EXPECT_EQ(greet->m_StartTime, 2000);
    EXPECT_EQ(greet->m_Frequency, 5000);
    EXPECT_EQ(greet->m_VoiceType, Vocalisation::VoiceTypeUseZebVoice) << "bound by name, not by stored position";
    EXPECT_EQ(greet->m_Sounds.size(), 3u) << "the duplicate's samples are not taken";
    const Vocalisation* laugh = m_Audio.GetVocalisation(Symbol("VOCAL_LAUGH"));
    ASSERT_NE(laugh, nullptr) << "an audio event of the same id does not replace it";
    EXPECT_EQ(laugh->m_VoiceType, Vocalisation::VoiceTypeRandom);
    EXPECT_EQ(m_Audio.GetVocalisation(Symbol("EVENT_DOORBELL")), nullptr) << "a plain audio event";

    struct Case {
        const char* m_Action;
        const char* m_Style;
    };
    const Case styles[] = {
        {"ACTION_CHAT_FRIENDLY", "VOCAL_GREET"},
        {"ACTION_CHAT_JOKE", "VOCAL_LAUGH"},
        {"ACTION_CHAT_AGAIN", ""},
        {"ACTION_CHAT_NOBODY", ""},
        {"ACTION_NEVER_NAMED", ""},
    };
    for (const Case& c : styles)
        EXPECT_EQ(m_Audio.GetConversationStyleForAction(Symbol(c.m_Action)), Symbol(c.m_Style)) << c.m_Action;

    // The seed makes the draws repeatable. With two themes, 64 even draws miss one with a chance
    // of 1 in 2 to the 63rd, so the set shows that both come up and nothing else does.
    qf::app::Random::Seed(7);
    std::set<std::string> themes;
    for (int draw = 0; draw < 64; ++draw)
        themes.insert(m_Audio.GetRandomIdleChat().c_str());
    EXPECT_EQ(themes, (std::set<std::string> {"SOUND_CHAT_GOSSIP", "SOUND_CHAT_WEATHER"}));
}

TEST_F(AudioDataTest, TheMusicTableGoesToTheMusicManagerSkippingSymbolsWithoutSamples)
{
    ReadFixture();
    // The interval comes first and once for the symbol, then one call per sample in table order,
    // as AddMusic makes them. std::to_string writes 30.0f as 30.000000, so the expected text is
    // built with it and not typed out as 30.
    EXPECT_EQ(m_Music.m_TableCalls,
              (std::vector<std::string> {"interval MUSIC_HOME " + std::to_string(30.0f),
                                         "track MUSIC_HOME home_day /published/sound/music/home_day.ogg",
                                         "track MUSIC_HOME home_cue "}));
    // AddMusic returns on an empty sample list before it sets the interval, so the recorder has no
    // data at all for this symbol.
    EXPECT_EQ(m_Music.GetMusicSampleData(Symbol("MUSIC_SILENT")), nullptr) << "no interval without samples";
}

TEST_F(AudioDataTest, TheSampleFollowsAgeGenderAndTheZebsVoice)
{
    ReadFixture();
    const Vocalisation* greet = m_Audio.GetVocalisation(Symbol("VOCAL_GREET"));
    ASSERT_NE(greet, nullptr);
    const Symbol adult = qf::app::MAZDescription::AgeAdult;
    const Symbol toddler = qf::app::MAZDescription::AgeToddler;
    const Symbol tween = qf::app::MAZDescription::AgeTween;
    struct Case {
        const char* m_What;
        Symbol m_Age;
        Vocalisation::Gender m_Gender;
        int m_Index;
        const char* m_Sample;
    };
    // The fixture's greeting uses the voice index, so each row has one fixed answer. Male index 7
    // is clamped to 2, the third sample, and -2 to 0; female index 5 ends on the last of that
    // list. The toddler row is also Female, to show that age is tested before gender.
    const Case cases[] = {
        {"the index past the end is the last", adult, Vocalisation::Male, 7, "SOUND_GREET_MALE_3"},
        {"a negative index is the first", adult, Vocalisation::Male, -2, "SOUND_GREET_MALE_1"},
        {"the index picks", adult, Vocalisation::Male, 1, "SOUND_GREET_MALE_2"},
        {"female", adult, Vocalisation::Female, 5, "SOUND_GREET_FEMALE_2"},
        {"a toddler girl takes the toddler list", toddler, Vocalisation::Female, 0, "SOUND_GREET_TODDLER"},
        {"an empty tween list says nothing", tween, Vocalisation::Male, 0, ""},
        {"neither takes the male list", adult, Vocalisation::Neither, 0, "SOUND_GREET_MALE_1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(greet->GetVocalisation(c.m_Age, c.m_Gender, c.m_Index), Symbol(c.m_Sample)) << c.m_What;

    // Changed on a copy, since the fixture's entry is const. The value 5 matches no named case of
    // PickFrom and ends in its default.
    Vocalisation unknown = *greet;
    unknown.m_VoiceType = 5;
    EXPECT_EQ(unknown.GetVocalisation(adult, Vocalisation::Male, 0), Symbol()) << "an unknown voice type";

    const Vocalisation* laugh = m_Audio.GetVocalisation(Symbol("VOCAL_LAUGH"));
    ASSERT_NE(laugh, nullptr);
    qf::app::Random::Seed(3);
    std::set<std::string> said;
    // The index stays 0 in every draw, so the second sample can turn up only if the index is
    // ignored.
    for (int draw = 0; draw < 64; ++draw)
        said.insert(laugh->GetVocalisation(adult, Vocalisation::Male, 0).c_str());
    EXPECT_EQ(said, (std::set<std::string> {"SOUND_LAUGH_1", "SOUND_LAUGH_2"})) << "random ignores the index";
}

TEST_F(AudioDataTest, APersonOfAnAdditionalVoicesTypeTakesThatList)
{
    ReadFixture();
    const Vocalisation* greet = m_Audio.GetVocalisation(Symbol("VOCAL_GREET"));
    const Vocalisation* laugh = m_Audio.GetVocalisation(Symbol("VOCAL_LAUGH"));
    ASSERT_NE(greet, nullptr);
    ASSERT_NE(laugh, nullptr);
    const TypedObject dog({Symbol("OBJECT_DOG"), Symbol("OBJECT_ABSTRACT_PET")});
    const TypedObject person({Symbol("OBJECT_ADULT")});
    Vocalisation::Speaker speaker;
    speaker.m_Object = &dog;
    speaker.m_Gender = Vocalisation::Neither;
    speaker.m_Age = qf::app::MAZDescription::AgeDog;
    // With a list for the object's type the index is replaced by 0, and without one it picks the
    // third male sample, so the two checks below tell the paths apart.
    speaker.m_VoiceIndex = 2;
    EXPECT_EQ(greet->GetVocalisation(&speaker), Symbol("SOUND_GREET_PET_1")) << "the first of the type's list";
    speaker.m_Object = &person;
    EXPECT_EQ(greet->GetVocalisation(&speaker), Symbol("SOUND_GREET_MALE_3")) << "no type's list: by the record";
    // Without an object the additional voices are skipped, and the toddler age outranks Female.
    speaker.m_Object = nullptr;
    speaker.m_Gender = Vocalisation::Female;
    speaker.m_Age = qf::app::MAZDescription::AgeToddler;
    EXPECT_EQ(greet->GetVocalisation(&speaker), Symbol("SOUND_GREET_TODDLER"));
    EXPECT_EQ(greet->GetVocalisation(nullptr), Symbol());
    speaker.m_Object = &dog;
    speaker.m_Gender = Vocalisation::Neither;
    speaker.m_Age = qf::app::MAZDescription::AgeDog;
    // A pet without a list of its type speaks from the male list.
    const Symbol said = laugh->GetVocalisation(&speaker);
    // The laugh draws at random and is not seeded here, so either sample is right.
    EXPECT_TRUE(said == Symbol("SOUND_LAUGH_1") || said == Symbol("SOUND_LAUGH_2")) << said.c_str();
}

} // namespace
