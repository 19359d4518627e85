// Saving to a path through a file system that fails one call at a time: every
// open, write, flush, close, sync and rename of a save is made to fail in
// turn, and each failure must leave the previous file exactly as it was and
// no temporary file behind.
#include "qf/serialization/Database.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/VFS.h"
#include "qf/serialization/Struct.h"

#include "FailingFileSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qf::serialization {
namespace {

using zt::FailingFileSystem;
using Operation = FailingFileSystem::Operation;

// Every section kind, several writes per section, and a bulk item large and
// random enough that its compressed form takes several gzip buffers.
void BuildDatabase(Database& database)
{
    Struct point = database.CreateStruct("Point");
    ASSERT_TRUE(point.AddField("x", FieldType(TYPE_INT32, 0)).IsValid());
    ASSERT_TRUE(point.AddField("y", FieldType(TYPE_FLOAT, 0)).IsValid());
    Array names = database.CreateArray(FieldType(TYPE_CSTRING, 0), 2);
    names.Set(0, "Off");
    names.Set(1, "On");
    const Enum state = database.CreateEnumWithArray("State", names.GetObjectIndex());
    Object root = database.GetRoot();
    root.Set("generation", 2);
    root.Set("state", 1, FieldType(TYPE_ENUM, state.GetIndex()));
    Array points = database.CreateArray(point, 50);
    for (int i = 0; i < points.Size(); ++i)
        points.GetObject(i).Set("x", i);
    root.Set("points", points);
    std::vector<uint8_t> noise(20000);
    uint32_t seed = 12345;
    for (uint8_t& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = uint8_t(seed >> 16);
    }
    const int32_t item = database.CreateBulkItem(MemoryBuffer(noise.data(), noise.size()));
    std::memcpy(root.GetDataForWrite("noise", FieldType(TYPE_BULK, 0)), &item, 4);
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (const dirent* entry = readdir(folder))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SafeSave : public testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = zt::MakeTempDir("safe-save");
        m_Files = std::make_shared<FailingFileSystem>(std::make_shared<PosixFileSystem>());
        // A mount of its own: the file system under it fails as planned.
        m_Mount = "/failing" + m_Folder;
        VFS::GetVFS()->Mount(m_Files, CString(m_Folder.c_str()), CString(m_Mount.c_str()));
    }

    void TearDown() override { m_Files->Reset(); }

    CString Virtual(const char* name) const { return CString((m_Mount + "/" + name).c_str()); }

    std::string m_Folder;
    std::string m_Mount;
    std::shared_ptr<FailingFileSystem> m_Files;
};

TEST_F(SafeSave, SaveThatFailsAtAnyCallKeepsThePreviousFileAndLeavesNoTemporary)
{
    struct Case {
        bool compressed;
        bool previous;
    };
    const Case cases[] = {{false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.compressed ? "compressed" : "plain") + (c.previous ? "" : ", no previous file"));
        const std::string target = m_Folder + "/game.sb";
        std::remove(target.c_str());
        std::string previous;
        if (c.previous) {
            Database old;
            old.GetRoot().Set("generation", 1);
            m_Files->Reset();
            ASSERT_TRUE(old.Save(Virtual("game.sb")));
            previous = zt::ReadFile(target);
            ASSERT_FALSE(previous.empty());
        }
        const std::vector<std::string> before = ListFolder(m_Folder);

        Database database;
        BuildDatabase(database);
        Database::Options options;
        options.compressed = c.compressed;
        int failures = 0;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 10000) << "the save never got through";
            m_Files->FailAnyCall(n);
            const bool saved = database.Save(Virtual("game.sb"), options);
            if (!m_Files->HasFailed()) {
                // Every call got through: the save is whole.
                EXPECT_TRUE(saved);
                break;
            }
            ++failures;
            EXPECT_FALSE(saved) << "call " << n;
            EXPECT_EQ(zt::ReadFile(target), previous) << "call " << n;
            EXPECT_EQ(ListFolder(m_Folder), before) << "call " << n;
        }
        // The walk went through every kind of call a save makes.
        for (Operation operation :
             {Operation::Open, Operation::Write, Operation::Flush, Operation::Sync, Operation::Rename, Operation::Close})
            EXPECT_GE(m_Files->GetCallCount(operation), 1) << int(operation);
        EXPECT_GE(failures, 10);

        m_Files->Reset();
        Database loaded(Virtual("game.sb"));
        ASSERT_TRUE(loaded.IsValid());
        EXPECT_EQ(loaded.GetRoot().Get<int>("generation"), 2);
        EXPECT_EQ(loaded.GetRoot().GetArray("points").GetObject(49).Get<int>("x"), 49);
        EXPECT_EQ(loaded.GetRoot().GetBulkItem("noise").GetSize(), 20000u);
        EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"game.sb"});
    }
}

TEST_F(SafeSave, FailingFileSystemFailsOnlyThePlannedCallOfAKind)
{
    // The second write fails short; the others reach the file.
    m_Files->FailCall(Operation::Write, 2);
    std::unique_ptr<IOutputStream> stream = VFS::GetVFS()->OpenOutputStream(Virtual("plain.txt"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Write("abcd", 4), 4);
    EXPECT_FALSE(stream->HadError());
    EXPECT_EQ(stream->Write("efgh", 4), 2);
    EXPECT_TRUE(stream->HadError());
    EXPECT_EQ(stream->Write("ijkl", 4), 4);
    stream->Close();
    EXPECT_TRUE(m_Files->HasFailed());
    EXPECT_EQ(zt::ReadFile(m_Folder + "/plain.txt"), "abcdefijkl");

    // A failed sync or rename leaves both names as they were.
    for (Operation operation : {Operation::Sync, Operation::Rename}) {
        m_Files->FailCall(operation, 1);
        EXPECT_FALSE(VFS::GetVFS()->Rename(Virtual("plain.txt"), Virtual("moved.txt")));
        EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"plain.txt"});
    }
    m_Files->Reset();
    EXPECT_TRUE(VFS::GetVFS()->Rename(Virtual("plain.txt"), Virtual("moved.txt")));
    EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"moved.txt"});

    // A failed open gives no stream and makes no file; a failed close still closes.
    m_Files->FailCall(Operation::Open, 1);
    EXPECT_FALSE(VFS::GetVFS()->OpenOutputStream(Virtual("none.txt")));
    EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"moved.txt"});
    m_Files->FailCall(Operation::Close, 1);
    stream = VFS::GetVFS()->OpenOutputStream(Virtual("closed.txt"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Write("x", 1), 1);
    stream->Close();
    EXPECT_TRUE(stream->IsClosed());
    EXPECT_TRUE(stream->HadError());
    EXPECT_EQ(zt::ReadFile(m_Folder + "/closed.txt"), "x");
}

TEST_F(SafeSave, FailingFileSystemCountsCallsFromSeveralThreadsOnce)
{
    // Streams written on several threads share one count: exactly the
    // planned call fails, whichever thread makes it.
    constexpr int kThreads = 4;
    constexpr int kWrites = 200;
    m_Files->FailCall(Operation::Write, 321);
    std::vector<std::thread> threads;
    std::vector<int> errors(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &errors] {
            const std::string name = "thread" + std::to_string(t) + ".bin";
            std::unique_ptr<IOutputStream> stream = VFS::GetVFS()->OpenOutputStream(Virtual(name.c_str()));
            if (!stream)
                return;
            for (int i = 0; i < kWrites; ++i)
                stream->Write("ab", 2);
            stream->Close();
            errors[size_t(t)] = stream->HadError() ? 1 : 0;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(m_Files->HasFailed());
    EXPECT_EQ(m_Files->GetCallCount(Operation::Write), kThreads * kWrites);
    EXPECT_EQ(errors[0] + errors[1] + errors[2] + errors[3], 1);
    size_t written = 0;
    for (int t = 0; t < kThreads; ++t)
        written += zt::ReadFile(m_Folder + "/thread" + std::to_string(t) + ".bin").size();
    // The failed write reached the file by half.
    EXPECT_EQ(written, size_t(kThreads * kWrites * 2 - 1));
}

TEST_F(SafeSave, FailingFileSystemLogsTheCallsThatChangeTheDisk)
{
    ASSERT_TRUE(zt::WriteFile(m_Folder + "/old.txt", "old"));
    m_Files->Reset();
    std::unique_ptr<IOutputStream> stream = VFS::GetVFS()->OpenOutputStream(Virtual("new.txt"));
    ASSERT_TRUE(stream);
    stream->Write("x", 1);
    stream->Flush();
    stream->Close();
    stream->Close();
    EXPECT_TRUE(VFS::GetVFS()->Sync(Virtual("new.txt")));
    EXPECT_TRUE(VFS::GetVFS()->Sync(CString(m_Mount.c_str())));
    EXPECT_TRUE(VFS::GetVFS()->OpenInputStream(Virtual("new.txt")));
    EXPECT_TRUE(VFS::GetVFS()->Rename(Virtual("new.txt"), Virtual("renamed.txt")));
    VFS::GetVFS()->DeleteFile(Virtual("old.txt"));

    const std::string file = m_Folder + "/new.txt";
    using Call = FailingFileSystem::Call;
    const std::vector<Call> expected = {
        {Operation::Open, file},  {Operation::Write, file},  {Operation::Flush, file},
        {Operation::Close, file}, {Operation::Sync, file},   {Operation::Sync, m_Folder},
        {Operation::Sync, file},  {Operation::Rename, file}, {Operation::Delete, m_Folder + "/old.txt"},
    };
    EXPECT_EQ(m_Files->GetCallLog(), expected);
    EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"renamed.txt"});

    // A failed sync answers false; a failed delete leaves the file.
    m_Files->FailCall(Operation::Sync, 1);
    EXPECT_FALSE(VFS::GetVFS()->Sync(Virtual("renamed.txt")));
    m_Files->FailCall(Operation::Delete, 1);
    VFS::GetVFS()->DeleteFile(Virtual("renamed.txt"));
    EXPECT_TRUE(m_Files->HasFailed());
    EXPECT_EQ(ListFolder(m_Folder), std::vector<std::string>{"renamed.txt"});
    m_Files->ClearCallLog();
    EXPECT_TRUE(m_Files->GetCallLog().empty());

    // Skipped syncs succeed without the disk, even for a path that is not
    // there, and are still logged.
    m_Files->SkipSyncs(true);
    EXPECT_TRUE(VFS::GetVFS()->Sync(Virtual("missing.txt")));
    m_Files->SkipSyncs(false);
    EXPECT_FALSE(VFS::GetVFS()->Sync(Virtual("missing.txt")));
    EXPECT_EQ(m_Files->GetCallLog().size(), 2u);
}

TEST_F(SafeSave, FailingFileSystemKillsItsProcessJustBeforeThePlannedCall)
{
    struct Case {
        int nth;
        // What the folder holds after the kill.
        std::vector<std::string> names;
        std::string bytes;
    };
    // The kinds counted: opens for output, closes and renames.
    const Case cases[] = {
        {1, {}, ""},
        // Killed before the close: what the stream still buffered is lost.
        {2, {"file.tmp"}, "?"},
        {3, {"file.tmp"}, "ab"},
        {4, {"file"}, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nth);
        for (const std::string& name : ListFolder(m_Folder))
            std::remove((m_Folder + "/" + name).c_str());
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            m_Files->KillBeforeCall({Operation::Open, Operation::Close, Operation::Rename}, c.nth);
            std::unique_ptr<IOutputStream> stream = VFS::GetVFS()->OpenOutputStream(Virtual("file.tmp"));
            if (stream) {
                stream->Write("ab", 2);
                stream->Close();
            }
            VFS::GetVFS()->Rename(Virtual("file.tmp"), Virtual("file"));
            // The last counted call was the third: a later plan outlives the work.
            _exit(m_Files->GetKillCallCount() == 3 ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.nth <= 3) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        EXPECT_EQ(ListFolder(m_Folder), c.names);
        if (!c.names.empty() && c.bytes != "?") {
            EXPECT_EQ(zt::ReadFile(m_Folder + "/" + c.names[0]), c.bytes);
        }
    }
}

} // namespace
} // namespace qf::serialization
