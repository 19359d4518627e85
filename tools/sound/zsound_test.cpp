// zsound on small sources: the project it writes reads back, the audio it
// generates decodes to the lengths asked for (WAV and Ogg Vorbis), and a
// broken source writes nothing and names the problem.
#include "SoundContent.h"

#include "qf/sound/kit/SampleDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace qf::sound::kit;

// The source shared by the first two tests. It holds one sound of each of the four kinds, an event
// named by "symbol" and one named by "path", and a cue that plays the music. The frame counts
// expected further down follow from its "ms" values, so a length changed here has to be changed
// there too.
const char* const kSource = R"({
  "name": "sound",
  "categories": [ { "name": "sfx" }, { "name": "music", "volume": 0.8 } ],
  "sounds": {
    "ui/chime.wav": { "kind": "tone", "pitches": [ 880, 1320 ], "ms": 250 },
    "ui/click.wav": { "kind": "click", "ms": 40 },
    "ambient/bed.wav": { "kind": "noise", "ms": 1000, "fade": false, "level": 0.2 },
    "music/home.ogg": { "kind": "music", "pitches": [ 60, 64, 67 ], "ms": 2000, "bpm": 120 }
  },
  "events": [
    { "symbol": "SOUND_UI_GENERIC_BUYITEM", "files": [ "ui/chime.wav", "ui/click.wav" ], "volume": 0.9 },
    { "path": "sound/ambient/bed", "files": [ "ambient/bed.wav" ], "loop": true }
  ],
  "cues": [ { "name": "music/home", "file": "music/home.ogg", "category": "music" } ]
})";

TEST(ZSound, SymbolsBecomeEventPaths)
{
    EXPECT_EQ(zt::tools::EventPathOfSymbol("SOUND_UI_GENERIC_BUYITEM"), "sound/ui/generic/buyitem");
    // The first word gets no special treatment: "MUSIC_" becomes a folder just as "SOUND_" does,
    // and no prefix is dropped.
    EXPECT_EQ(zt::tools::EventPathOfSymbol("MUSIC_HOME"), "music/home");
}

// Runs the built tool as its own process, so argument handling, parsing, generating and writing
// are all covered, then reads the results back through the kit's own project reader and sample
// decoder.
TEST(ZSound, BuildsAProjectThatReadsBackWithAudioThatDecodes)
{
    const std::string folder = zt::MakeTempDir("zsound");
    ASSERT_TRUE(zt::WriteFile(folder + "/sound.json", kSource));
    // The test makes neither "published" nor "published/sound", so the run succeeds only if the
    // tool makes the folders itself.
    const std::string command = std::string(ZSOUND_BINARY) + " build " + folder + "/sound.json " + folder +
                                "/published/sound/sound.fev";
    ASSERT_EQ(zt::RunCommand(command), 0);

    const std::string project = zt::ReadFile(folder + "/published/sound/sound.fev");
    ProjectData read;
    ASSERT_EQ(ReadProjectFile(project.data(), project.size(), read), kOK);
    // ASSERT rather than EXPECT, because the lines below index into the events and would read past
    // the end of a shorter list.
    ASSERT_EQ(read.m_Events.size(), 2u);
    EXPECT_EQ(read.m_Events[0].m_Path, "sound/ui/generic/buyitem");
    EXPECT_EQ(read.m_Events[0].m_Files.size(), 2u);
    EXPECT_TRUE(read.m_Events[1].m_Loop);
    ASSERT_EQ(read.m_Cues.size(), 1u);
    // Index 1 is "music", so this also relies on the categories keeping the order of the source.
    EXPECT_EQ(read.m_Categories[1].m_Volume, 0.8f);

    struct Case {
        const char* file;
        int64_t frames;
    };
    // Frames are milliseconds times 22050 / 1000: 40 ms gives 882 and 2000 ms gives 44100. For 250
    // ms the exact value is 5512.5, and the integer division expects it cut to 5512.
    for (const Case& c : { Case { "ui/chime.wav", 22050 / 4 }, Case { "ui/click.wav", 882 },
                           Case { "ambient/bed.wav", 22050 }, Case { "music/home.ogg", 44100 } }) {
        SCOPED_TRACE(c.file);
        const std::string bytes = zt::ReadFile(folder + "/published/sound/" + c.file);
        DecodedSample sample;
        ASSERT_EQ(DecodeSample(bytes.data(), bytes.size(), sample), kOK);
        EXPECT_EQ(sample.m_SampleRate, 22050);
        EXPECT_EQ(sample.GetFrameCount(), c.frames);
        const auto loudest = std::max_element(sample.m_Frames.begin(), sample.m_Frames.end());
        // A silent file of the right length would pass the checks above. Even the noise bed, at
        // level 0.2, has to peak above 1000.
        EXPECT_GT(*loudest, 1000) << "something is heard";
    }
}

// The same source gives the same bytes at every build, the Ogg Vorbis music
// (whose writer numbers its stream from the clock) included.
TEST(ZSound, TheSameSourceGivesTheSameFiles)
{
    std::string files[2];
    // Each run gets a folder of its own, so the second file cannot be one left over from the first
    // run.
    for (std::string& music : files) {
        const std::string folder = zt::MakeTempDir("zsound-again");
        ASSERT_TRUE(zt::WriteFile(folder + "/sound.json", kSource));
        ASSERT_EQ(zt::RunCommand(std::string(ZSOUND_BINARY) + " build " + folder + "/sound.json " + folder +
                                 "/published/sound/sound.fev"),
                  0);
        music = zt::ReadFile(folder + "/published/sound/music/home.ogg");
        // Two empty reads would compare equal at the end, so an empty file has to fail here.
        ASSERT_FALSE(music.empty());
        DecodedSample sample;
        ASSERT_EQ(DecodeSample(music.data(), music.size(), sample), kOK) << "the pages' checksums hold";
    }
    // Compared as a plain bool, so that a mismatch does not print two whole binary files into the
    // test log.
    EXPECT_TRUE(files[0] == files[1]);
}

TEST(ZSound, ABrokenSourceWritesNothing)
{
    struct Case {
        const char* name;
        const char* source;
        const char* message;
    };
    // Each source breaks one thing and leaves out what its case does not need. The message is only
    // a fragment to be found in the output, so the wording around it may change freely.
    const Case cases[] = {
        { "not JSON", "{", "line 1" },
        { "unknown category",
          R"({"categories":[{"name":"sfx"}],"sounds":{"a.wav":{"kind":"click"}},
              "events":[{"path":"x","files":["a.wav"],"category":"voices"}]})",
          "unknown category" },
        { "file nobody makes", R"({"categories":[{"name":"sfx"}],"events":[{"path":"x","files":["b.wav"]}]})",
          "no sound makes" },
        { "unknown kind", R"({"sounds":{"a.wav":{"kind":"bell"}}})", "unknown kind" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = zt::MakeTempDir("zsound-bad");
        ASSERT_TRUE(zt::WriteFile(folder + "/sound.json", c.source));
        const zt::CommandResult result = zt::RunCommandCapturingOutput(
            std::string(ZSOUND_BINARY) + " build " + folder + "/sound.json " + folder + "/out/sound.fev", "zsound");
        EXPECT_NE(result.m_Status, 0);
        EXPECT_NE(result.m_Output.find(c.message), std::string::npos) << result.m_Output;
        // A failing run must leave no project content behind, not even part of it.
        EXPECT_EQ(zt::ReadFile(folder + "/out/sound.fev"), "");
    }
}

} // namespace
