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

} // namespace
