// Animation data files written with the chunk writer and read back: the
// channel fields and their defaults, renamed identifiers, the shared cache
// (also between threads), and damaged files.
#include "world/model/AnimData3D.h"

#include "world/model/AnimDataTestFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

using test::AnimChannelRow;
using test::AnimDataFile;
using test::AnimModelRow;

// Gives each test a temporary folder and an empty cache. The cache is static and shared by the
// whole process, so it is cleared on both sides: no test sees data kept by an earlier one or
// leaves its own behind.
class AnimData3DTest : public ::testing::Test {
protected:
    void SetUp() override { AnimData3D::ClearCache(); }
    void TearDown() override { AnimData3D::ClearCache(); }

    // The path, as the file system reads it, of a file holding `bytes`.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The same name gives the same path again, which lets the cache tests change a file behind
        // a key that is already cached.
        const std::string path = m_Dir + "/" + name;
        // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
        // function that returns a string.
        EXPECT_TRUE(AnimDataFile::WriteFile(path, bytes));
        return "@" + path;
    }

    // Made anew for each test, since googletest builds a fresh fixture object for every one.
    std::string m_Dir = zt::MakeTempDir("animdata");
};

// RenameAnimID takes the first prefix that matches, so the longer ones must be tried before
// "ANIM3D_". In the other order "ANIM3D_ZEB_MALE_IDLE" would become "ANIM_ZEB_MALE_IDLE", and the
// male and female clips would no longer share a name.
TEST(AnimData3DRename, PrefixesBecomeTheGameNames)
{
    struct Case {
        const char* id;
        const char* expected;
    };
    // Besides the three prefixes, the rows cover a prefix with nothing after it, an identifier
    // already in the game's form, a lower-case prefix, which does not match, and an empty
    // identifier. The last three come back unchanged.
    const Case cases[] = {
        {"ANIM3D_ZEB_MALE_IDLE", "ANIM_IDLE"},
        {"ANIM3D_ZEB_FEMALE_IDLE", "ANIM_IDLE"},
        {"ANIM3D_IDLE", "ANIM_IDLE"},
        {"ANIM3D_ZEB_MALE_", "ANIM_"},
        {"ANIM_DOOR_OPEN", "ANIM_DOOR_OPEN"},
        {"anim3d_IDLE", "anim3d_IDLE"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimData3D::RenameAnimID(c.id), c.expected) << c.id;
}

TEST_F(AnimData3DTest, ChannelsReadAsWrittenAndUnknownNamesGetTheDefault)
{
    AnimModelRow model;
    model.m_FPS = 30.0f;
    model.m_Blended = true;
    model.m_Excludes = {"J_head", "J_pelvis"};
    // The values are the identifier, start and end frame, loop, blend time, blend snap and use
    // offset, followed by the triggers, the windows and the names of fields to leave out of the
    // file.
    AnimChannelRow open{"ANIM3D_DOOR_OPEN", 2, 40, true, 120, true, true, {}, {}, {}};
    open.m_Triggers = {{"SOUND_DOOR", 5}, {"FX_DUST", 30}};
    open.m_Windows = {{"WINDOW_PASS", 10, 20}};
    // Loop and use offset are true in the row but are also listed as left out, so the true values
    // never reach the file and the false read below can only come from the missing fields.
    AnimChannelRow noLoop{"ANIM_CLOSE", 1, 10, true, 7, false, true, {}, {}, {"loop", "useOffset"}};
    model.m_Channels = {open, noLoop};

    AnimData3D data;
    ASSERT_TRUE(data.Load(Write("door.bin", AnimDataFile::Write(model))));
    EXPECT_EQ(data.GetFPS(), 30.0f);
    EXPECT_TRUE(data.IsBlended());
    ASSERT_EQ(data.GetBlendExcludes().size(), 2u);
    EXPECT_EQ(data.GetBlendExcludes()[1]->m_Id, "J_pelvis");
    EXPECT_EQ(data.GetChannelCount(), 2u);

    // Looked up by the renamed identifier: the file says "ANIM3D_DOOR_OPEN", and Load keys the
    // channel by "ANIM_DOOR_OPEN". The reference points into data's channel, so it holds only
    // while data keeps that channel.
    const AnimData3D::AnimChannel& channel = data.GetChannel(Symbol("ANIM_DOOR_OPEN"));
    EXPECT_TRUE(data.GetChannelIsValid(Symbol("ANIM_DOOR_OPEN")));
    EXPECT_EQ(channel.m_StartFrame, 2u);
    EXPECT_EQ(channel.m_EndFrame, 40u);
    EXPECT_TRUE(channel.m_Loop);
    EXPECT_EQ(channel.m_BlendTime, 120u);
    EXPECT_TRUE(channel.m_BlendSnap);
    EXPECT_TRUE(channel.m_UseOffset);
    ASSERT_EQ(channel.m_Triggers.size(), 2u);
    EXPECT_EQ(channel.m_Triggers[0]->m_Id, "SOUND_DOOR");
    EXPECT_EQ(channel.m_Triggers[1]->m_AtFrame, 30);
    ASSERT_EQ(channel.m_Windows.size(), 1u);
    EXPECT_EQ(channel.m_Windows[0]->m_Id, "WINDOW_PASS");
    EXPECT_EQ(channel.m_Windows[0]->m_StartFrame, 10);
    EXPECT_EQ(channel.m_Windows[0]->m_EndFrame, 20);

    // Missing fields read as false; a name without channel gets the default.
    const AnimData3D::AnimChannel& close = data.GetChannel(Symbol("ANIM_CLOSE"));
    EXPECT_FALSE(close.m_Loop);
    EXPECT_FALSE(close.m_UseOffset);
    EXPECT_EQ(close.m_BlendTime, 7u);
    const AnimData3D::AnimChannel& fallback = data.GetChannel(Symbol("ANIM_NOT_IN_FILE"));
    EXPECT_FALSE(data.GetChannelIsValid(Symbol("ANIM_NOT_IN_FILE")));
    // Compares addresses: a name without a channel gives the one shared default object, not a copy
    // with equal values.
    EXPECT_EQ(&fallback, &AnimData3D::GetDefaultChannel());
    EXPECT_EQ(fallback.m_StartFrame, 1u);
    EXPECT_EQ(fallback.m_EndFrame, 100u);
    EXPECT_TRUE(fallback.m_Loop);
    EXPECT_EQ(fallback.m_BlendTime, 50u);
    EXPECT_TRUE(fallback.m_BlendSnap);
    EXPECT_FALSE(fallback.m_UseOffset);
    EXPECT_TRUE(fallback.m_Triggers.empty());
}

TEST_F(AnimData3DTest, ALaterChannelOfTheSameRenamedNameWins)
{
    AnimModelRow model;
    // Both identifiers become "ANIM_WALK", so they meet in one map entry. Load replaces the whole
    // channel and merges nothing: frames 1 to 10 without loop give way to 5 to 50 with loop,
    // because that channel comes later in the file.
    model.m_Channels = {AnimChannelRow{"ANIM3D_ZEB_MALE_WALK", 1, 10, false, 0, false, false, {}, {}, {}},
                        AnimChannelRow{"ANIM3D_WALK", 5, 50, true, 0, false, false, {}, {}, {}}};
    AnimData3D data;
    ASSERT_TRUE(data.Load(Write("walk.bin", AnimDataFile::Write(model))));
    EXPECT_EQ(data.GetChannelCount(), 1u);
    EXPECT_EQ(data.GetChannel(Symbol("ANIM_WALK")).m_StartFrame, 5u);
    EXPECT_TRUE(data.GetChannel(Symbol("ANIM_WALK")).m_Loop);
}

// Separates two kinds of bad input. A file that is no chunk file or holds no model fails as a
// whole and leaves empty data, while odd values inside a readable model still load, just as they
// are written.
TEST_F(AnimData3DTest, DamagedFilesGiveEmptyDataOrDefaults)
{
    AnimModelRow good;
    good.m_Channels = {AnimChannelRow{"ANIM_SPIN", 1, 20, true, 0, false, false, {{"FX_SPARK", 3}}, {}, {}}};
    const std::vector<uint8_t> bytes = AnimDataFile::Write(good);

    // A channel that lacks its id is not skipped. It is stored under the name the missing field
    // reads as, beside "ANIM_SPIN", so two channels are expected.
    AnimModelRow noId;
    noId.m_Channels = {AnimChannelRow{"", 3, 9, false, 0, false, false, {}, {}, {"id"}},
                       AnimChannelRow{"ANIM_SPIN", 1, 2, false, 0, false, false, {}, {}, {}}};
    // The largest values each field can hold, with the end frame below the start frame and a
    // window that ends before it begins. Load neither clamps nor reorders them, so code that uses
    // the frames cannot rely on start <= end.
    AnimModelRow huge;
    huge.m_Channels = {AnimChannelRow{"ANIM_SPIN", 0xFFFFFFFFu, 0xFFFFFFFEu, false, 0xFFFF, false, false,
                                      {{"FX_LATE", 0xFFFF}}, {{"W", 0xFFFF, 0}}, {}}};

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
        size_t channels;
    };
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2), false, 0},
        {"empty", {}, false, 0},
        {"not a chunk file", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, false, 0},
        {"no model", AnimDataFile::Write(good, false), false, 0},
        {"channel without id", AnimDataFile::Write(noId), true, 2},
        {"huge frames", AnimDataFile::Write(huge), true, 1},
    };
    // Each case loads into an object that already holds the good file's single channel. An
    // expected count of 0 therefore shows that Load resets the object before it reads, not merely
    // that nothing was added.
    for (const Case& c : cases) {
        AnimData3D data;
        // Data loaded before is replaced, also by a failed load.
        ASSERT_TRUE(data.Load(Write("good.bin", bytes)));
        EXPECT_EQ(data.Load(Write("case.bin", c.bytes)), c.loads) << c.name;
        EXPECT_EQ(data.GetChannelCount(), c.channels) << c.name;
        if (!c.loads) {
            EXPECT_EQ(data.GetFPS(), 0.0f) << c.name;
            EXPECT_TRUE(data.GetBlendExcludes().empty()) << c.name;
            // After a failed load even the name that was there before falls back to the shared
            // default.
            EXPECT_EQ(&data.GetChannel(Symbol("ANIM_SPIN")), &AnimData3D::GetDefaultChannel()) << c.name;
        }
    }

    AnimData3D large;
    ASSERT_TRUE(large.Load(Write("huge.bin", AnimDataFile::Write(huge))));
    // The start frame keeps all 32 bits, whereas blend time and trigger frames are read as 16-bit
    // values, so 0xFFFF is their upper limit.
    const AnimData3D::AnimChannel& channel = large.GetChannel(Symbol("ANIM_SPIN"));
    EXPECT_EQ(channel.m_StartFrame, 0xFFFFFFFFu);
    EXPECT_EQ(channel.m_BlendTime, 0xFFFFu);
    EXPECT_EQ(channel.m_Triggers.at(0)->m_AtFrame, 0xFFFF);

    AnimData3D unnamed;
    ASSERT_TRUE(unnamed.Load(Write("noid.bin", AnimDataFile::Write(noId))));
    EXPECT_EQ(unnamed.GetChannel(Symbol("ANIM_SPIN")).m_EndFrame, 2u) << "the named channel is kept";
}

// Every object of a model reads its animation file: one that is there and
// does not load is named once with its fault; a model without clips has no
// file, which says nothing, nor does a whole file.
TEST_F(AnimData3DTest, AFileThatIsThereButDoesNotLoadIsNamedOnce)
{
    AnimModelRow model;
    model.m_Channels = {AnimChannelRow{"ANIM_SPIN", 1, 20, true, 0, false, false, {}, {}, {}}};
    const std::vector<uint8_t> bytes = AnimDataFile::Write(model);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault; // null: says nothing
    };
    // The cut and the reversed file share a message because the chunk reader gives no form for
    // either. The empty file is told apart by its size, and the one without a model only after its
    // chunks have been read. Each case has a file name of its own, so a report made for one cannot
    // stand in for another's.
    const Case cases[] = {
        {"emptied.bin", {}, "the file is empty"},
        {"cut.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),
         "not a chunk file, or damaged or cut short"},
        {"reversed.bin", std::vector<uint8_t>(bytes.rbegin(), bytes.rend()),
         "not a chunk file, or damaged or cut short"},
        {"modelless.bin", AnimDataFile::Write(model, false), "it holds no model"},
        {"whole.bin", bytes, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        // The file is written before the capture starts, so that the captured text comes from the
        // loads alone.
        testing::internal::CaptureStderr();
        // Load does not go through the cache, so the file is really read three times. The single
        // line must therefore come from the reporting, not from a skipped read.
        for (int object = 0; object < 3; ++object) {
            AnimData3D data;
            EXPECT_EQ(data.Load(path), c.fault == nullptr);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        if (!c.fault) {
            EXPECT_EQ(log, "");
            continue;
        }
        const std::string line = "animation file " + path + " does not load: " + c.fault + "\n";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        // Searches on from just past the start of the first report, so a second one is found
        // whatever fault it names. Had the first search failed, npos + 1 wraps to 0 and the whole
        // log is searched.
        EXPECT_EQ(log.find("animation file", at + 1), std::string::npos) << log;
    }
    // No file information is found for this path, so Load returns false without a report: a model
    // without clips is a normal case.
    testing::internal::CaptureStderr();
    AnimData3D absent;
    EXPECT_FALSE(absent.Load("@" + m_Dir + "/absent.bin"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AnimData3DTest, TheCacheReadsAFileOnceAndKeepsFailedLoads)
{
    AnimModelRow model;
    model.m_Channels = {AnimChannelRow{"ANIM_TV", 1, 8, true, 0, false, false, {}, {}, {}}};
    const std::string path = Write("tv.bin", AnimDataFile::Write(model));
    const std::shared_ptr<AnimData3D> first = AnimData3D::GetAnimData3D(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetChannelIsValid(Symbol("ANIM_TV")));
    // Changed on disk, the file is not read again.
    model.m_Channels[0].m_EndFrame = 99;
    // Rewrites the file under the path that is already a cache key, now with end frame 99. The 8
    // expected below shows that the data came from memory.
    Write("tv.bin", AnimDataFile::Write(model));
    const std::shared_ptr<AnimData3D> second = AnimData3D::GetAnimData3D(path);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetChannel(Symbol("ANIM_TV")).m_EndFrame, 8u);

    const std::string missing = "@" + m_Dir + "/late.bin";
    const std::shared_ptr<AnimData3D> absent = AnimData3D::GetAnimData3D(missing);
    // A failed load still gives an object, never null, so callers can ask it for channels and get
    // the default.
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->GetChannelCount(), 0u);
    // The file now exists and is whole, but the empty data stays under its path until ClearCache
    // is called.
    Write("late.bin", AnimDataFile::Write(model));
    EXPECT_EQ(AnimData3D::GetAnimData3D(missing), absent) << "a failed load is tried once";
    EXPECT_EQ(absent->GetChannelCount(), 0u);

    // A readable file without a model counts as a failed load, cached too.
    const std::string modelless = Write("scene.bin", AnimDataFile::Write(model, false));
    const std::shared_ptr<AnimData3D> empty = AnimData3D::GetAnimData3D(modelless);
    EXPECT_EQ(empty->GetChannelCount(), 0u);
    Write("scene.bin", AnimDataFile::Write(model));
    EXPECT_EQ(AnimData3D::GetAnimData3D(modelless), empty);
    EXPECT_EQ(empty->GetChannelCount(), 0u);
}

// The person-model loader's worker reads a person's data while the game
// thread reads its own: first reads and cache hits of several threads meet,
// and each file gives every thread the one data.
TEST_F(AnimData3DTest, ThreadsShareTheCacheOneDataAFile)
{
    AnimModelRow model;
    model.m_Channels = {AnimChannelRow{"ANIM_TV", 1, 8, true, 0, false, false, {}, {}, {}}};
    std::vector<std::string> paths;
    // The contents are equal but the paths differ. The cache goes by name, so these are eight
    // separate entries.
    for (int index = 0; index < 8; ++index)
        paths.push_back(Write("shared" + std::to_string(index) + ".bin", AnimDataFile::Write(model)));
    constexpr int kThreads = 4;
    // Sized in full before any thread starts. Each thread writes only to its own row, so the
    // results need no lock and no vector grows while threads use it.
    std::vector<std::vector<std::shared_ptr<AnimData3D>>> seen(kThreads,
                                                               std::vector<std::shared_ptr<AnimData3D>>(paths.size()));
    // Holds every thread until all four have arrived, so that their first requests overlap instead
    // of following one another as the threads are created.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop variable changes and ends. The
        // rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, thread] {
            start.arrive_and_wait();
            // Each thread begins at a file of its own and goes round them all.
            for (size_t step = 0; step < paths.size(); ++step) {
                // The threads start at files 0, 2, 4 and 6 and wrap round; thread 3 takes 6, 7, 0,
                // 1 and so on up to 5. First reads thus begin apart, and later steps run into
                // files another thread has read or is still reading.
                const size_t file = (step + size_t(thread) * 2) % paths.size();
                seen[thread][file] = AnimData3D::GetAnimData3D(paths[file]);
            }
        });
    }
    // Joining makes each thread's writes visible here, so the results may be read only after this
    // loop.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t file = 0; file < paths.size(); ++file) {
        ASSERT_TRUE(seen[0][file]) << paths[file];
        EXPECT_TRUE(seen[0][file]->GetChannelIsValid(Symbol("ANIM_TV"))) << paths[file];
        // Two threads may both read a new file, but the cache keeps the data inserted first and
        // hands it to both. Comparing pointers checks this; equal contents would not be enough.
        for (int thread = 1; thread < kThreads; ++thread)
            EXPECT_EQ(seen[thread][file], seen[0][file]) << paths[file] << " in thread " << thread;
        // A request after the race must still find the same object, so no late insertion replaced
        // the entry.
        EXPECT_EQ(AnimData3D::GetAnimData3D(paths[file]), seen[0][file]);
    }
}

} // namespace
} // namespace qf::app
