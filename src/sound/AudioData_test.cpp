// The audio tables' voice count, read from a database written here.
#include "sound/AudioData.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/String.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using qf::app::AudioData;
namespace serialization = qf::serialization;

class AudioDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = zt::MakeTempDir("audio-data");
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Clear();
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/audio");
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
        ASSERT_TRUE(database.Save(qf::CString((std::string("/audio/") + name + ".sb").c_str())));
    }
};

TEST_F(AudioDataTest, ReadsTheVoiceCountAndDefaultsToNoVoices)
{
    struct Case {
        const char* m_Name;
        bool m_Global;
        int m_Voices;
        int m_Expected;
    };
    const Case cases[] = {
        { "four", true, 4, 4 },
        { "no_count", true, -1, 0 },
        { "no_global_data", false, 0, 0 },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.m_Name);
        WriteAudio(entry.m_Name, entry.m_Global, entry.m_Voices);
        AudioData audio;
        audio.AddDatabase((std::string("/audio/") + entry.m_Name + ".sb").c_str());
        EXPECT_EQ(audio.GetNumZebVoices(), entry.m_Expected);
    }
}

TEST_F(AudioDataTest, AMissingDatabaseChangesNothing)
{
    AudioData audio;
    audio.AddDatabase("/audio/absent.sb");
    EXPECT_EQ(audio.GetNumZebVoices(), 0);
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
    const struct {
        const char* m_Id;
        int m_Start;
        int m_Frequency;
    } rows[] = {{"SOUND_TEST_SNORE", 2, 7}, {"", 1, 1}, {"SOUND_TEST_SNORE", 9, 9}};
    for (int index = 0; index < 3; ++index) {
        serialization::Object entry = list.GetOrCreateObject(index);
        entry.Set("vocal_id", qf::app::Symbol(rows[index].m_Id));
        entry.Set<int32_t>("start_time", rows[index].m_Start);
        entry.Set<int32_t>("frequency", rows[index].m_Frequency);
    }
    ASSERT_TRUE(database.Save(qf::CString("/audio/voices.sb")));
    AudioData audio;
    audio.AddDatabase("/audio/voices.sb");
    const qf::app::Vocalisation* snore = audio.GetVocalisation(qf::app::Symbol("SOUND_TEST_SNORE"));
    ASSERT_NE(snore, nullptr);
    EXPECT_EQ(snore->m_StartTime, 2000) << "the first entry of an id is kept";
    EXPECT_EQ(snore->m_Frequency, 7000);
    EXPECT_EQ(audio.GetVocalisation(qf::app::Symbol()), nullptr);
    EXPECT_EQ(audio.GetVocalisation(qf::app::Symbol("SOUND_TEST_OTHER")), nullptr);
}

} // namespace
