/*
 * Checks the file system and its output stream against real files in temporary folders and, for
 * short writes, an in-memory C file. Most tests run a table of cases through one operation; what
 * reaches the disk is read back through an input stream or the test support's own reader. The rows
 * of a table may share files and run in order, so a row can depend on what earlier ones left:
 * reordering the directory or rename rows changes their expected results.
 */
#include "platform/posix/FileOutputStream.h"
#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"
#include "WithoutRights.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads from the stream's current position, not from its start, so a stream moved beforehand gives
// only its tail.
std::string ReadAll(qf::IInputStream& stream)
{
    const qf::ByteVector bytes = stream.Read();
    return std::string(bytes.begin(), bytes.end());
}

TEST(PosixFileSystem, OutputCreatesMissingDirectoriesAndInputReadsBack)
{
    const std::string root = zt::MakeTempDir("posix-out");
    qf::PosixFileSystem files;
    const qf::CString path = (root + "/one/two/file.bin").c_str();
    {
        // Neither "one" nor "two" exists yet: the opening finds the parent missing, and
        // CreateDirectory works up to the root folder and makes both on the way back.
        std::unique_ptr<qf::IOutputStream> out = files.OpenOutputStream(path);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Write("hello", 5), 5);
        // The C library may hold written bytes in its buffer until the file is closed, so closing
        // comes before the reading back.
        out->Close();
        EXPECT_TRUE(out->IsClosed());
        EXPECT_FALSE(out->HadError());
    }
    EXPECT_TRUE(files.DirectoryExists((root + "/one").c_str()));
    EXPECT_TRUE(files.DirectoryExists((root + "/one/two").c_str()));

    std::unique_ptr<qf::IInputStream> in = files.OpenInputStream(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->GetSize(), 5);
    // Three back from the end of five bytes is position 2, which leaves "llo" to read.
    in->SetPosition(-3, qf::IInputStream::SeekEnd);
    EXPECT_EQ(in->GetPosition(), 2);
    EXPECT_EQ(ReadAll(*in), "llo");
    // The read above left the stream at its end, yet the digest is that of all five bytes;
    // afterwards the stream stands at 0, not where it was.
    EXPECT_EQ(in->GetMD5(), "XUFAKrxLKna5cZ2REBfFkg==");
    EXPECT_EQ(in->GetPosition(), 0);
    EXPECT_EQ(in->Commit(1), nullptr);

    files.DeleteFile(path);
    EXPECT_FALSE(files.Exists(path));
}

TEST(PosixFileSystem, OutputModes)
{
    struct Case {
        const char* name;
        // The type of this pointer selects the one-argument OpenOutputStream; the overload that
        // takes a mode string does not match it.
        std::unique_ptr<qf::IOutputStream> (qf::PosixFileSystem::*open)(const qf::CString&);
        const char* expected;
    };
    const Case cases[] = {
        {"truncate", &qf::PosixFileSystem::OpenOutputStream, "xy"},
        {"append", &qf::PosixFileSystem::OpenOutputStreamAppend, "abcdxy"},
        {"reserved", &qf::PosixFileSystem::OpenOutputStreamReserved, "xy"},
    };
    const std::string root = zt::MakeTempDir("posix-modes");
    qf::PosixFileSystem files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root + "/" + c.name;
        // The old contents tell the modes apart: writing "xy" over "abcd" without truncation would
        // leave "xycd".
        ASSERT_TRUE(zt::WriteFile(path, "abcd"));
        std::unique_ptr<qf::IOutputStream> out = (files.*c.open)(path.c_str());
        ASSERT_TRUE(out);
        out->Write("xy", 2);
        // No Close() here: destroying the stream has to close the file and deliver the bytes by
        // itself.
        out.reset();
        EXPECT_EQ(zt::ReadFile(path), c.expected);
    }
}

TEST(PosixFileSystem, ExistenceQuestions)
{
    const std::string root = zt::MakeTempDir("posix-exists");
    ASSERT_TRUE(zt::WriteFile(root + "/file", "1234567"));
    struct Case {
        std::string path;
        bool exists, isFile, isDirectory;
        // -1 where the size is not compared.
        int size;
    };
    // The last row goes through a plain file as if it were a folder; stat fails on it just as on a
    // missing name.
    const Case cases[] = {
        {root, true, false, true, -1},
        {root + "/file", true, true, false, 7},
        {root + "/missing", false, false, false, -1},
        {root + "/file/below", false, false, false, -1},
    };
    qf::PosixFileSystem files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const qf::CString path = c.path.c_str();
        EXPECT_EQ(files.Exists(path), c.exists);
        EXPECT_EQ(files.FileExists(path), c.isFile);
        EXPECT_EQ(files.DirectoryExists(path), c.isDirectory);
        // open(2) accepts a directory for reading, so the directory check made before opening is
        // what gives null for the root row, here and for the memory map.
        EXPECT_EQ(files.OpenInputStream(path) != nullptr, c.isFile);
        EXPECT_EQ(files.OpenMemoryMap(path) != nullptr, c.isFile);
        qf::IFileSystem::FileInfo info;
        if (c.size >= 0 && files.GetFileInfo(path, info)) {
            EXPECT_EQ(info.m_Size, c.size);
        }
    }
}

TEST(PosixFileSystem, ModifiedTimeIsTheCalendarTime)
{
    const std::string path = zt::MakeTempDir("posix-time") + "/file";
    ASSERT_TRUE(zt::WriteFile(path, "x"));
    const timeval times[2] = {{1371299696, 0}, {1371299696, 0}}; // 2013-06-15 12:34:56 UTC
    // The second entry is the modification time, the one GetFileInfo reports. It adds the epoch
    // offset: 1371299696 + 62135683200 = 63506982896 seconds go into the DateTime.
    ASSERT_EQ(utimes(path.c_str(), times), 0);

    qf::PosixFileSystem files;
    qf::IFileSystem::FileInfo info;
    ASSERT_TRUE(files.GetFileInfo(path.c_str(), info));
    using DateTime = VN::StdC::DateTime;
    const std::pair<DateTime::Parameter, uint32_t> expected[] = {
        {DateTime::kYear, 2013}, {DateTime::kMonth, 6},   {DateTime::kDayOfMonth, 15},
        {DateTime::kHour, 12},   {DateTime::kMinute, 34}, {DateTime::kSecond, 56},
    };
    for (const auto& [parameter, value] : expected)
        EXPECT_EQ(info.m_Modified.GetParameter(parameter), value) << "parameter " << parameter;
}

TEST(PosixFileSystem, ForEachSkipsOnlyTheDotEntries)
{
    const std::string root = zt::MakeTempDir("posix-list");
    // A filter that looked only at leading dots would lose the last two names; ForEach drops a
    // name only when it ends right after one or two dots.
    for (const char* name : {"plain", ".hidden", "..double"})
        ASSERT_TRUE(zt::WriteFile(root + "/" + name, ""));
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);

    qf::PosixFileSystem files;
    std::vector<std::string> names;
    files.ForEach(root.c_str(), [&](const qf::CString& name) { names.emplace_back(name.c_str()); });
    // readdir promises no order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"..double", ".hidden", "plain", "sub"}));

    names.clear();
    // A folder that cannot be opened gives no calls and no error, the same as an empty one.
    files.ForEach((root + "/missing").c_str(), [&](const qf::CString& name) { names.emplace_back(name.c_str()); });
    EXPECT_TRUE(names.empty());
}

TEST(PosixFileSystem, CreateDirectory)
{
    const std::string root = zt::MakeTempDir("posix-mkdir");
    qf::PosixFileSystem files;
    struct Case {
        std::string path;
        bool created;
    };
    // The first row makes the folders that the next two find in place. The relative row expects a
    // creation, so relative/one/two must not exist in the working directory beforehand.
    const Case cases[] = {
        {root + "/a/b/c", true},
        {root + "/a/b", false}, // exists already
        {root + "/a/b/c/", false},
        {"", false},
        {"/", false},
        {"relative/one/two", true}, // below the current directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.CreateDirectory(c.path.c_str()), c.created);
        // A false result for an existing folder leaves it there, so each row with a path ends with
        // a directory.
        if (!c.path.empty()) {
            EXPECT_TRUE(files.DirectoryExists(c.path.c_str()));
        }
    }
    // The plain file passes as an existing parent, since GetFileInfo succeeds for files too; it is
    // mkdir that then fails. The output stream needs that same folder and comes back null.
    ASSERT_TRUE(zt::WriteFile(root + "/plainfile", ""));
    EXPECT_FALSE(files.CreateDirectory((root + "/plainfile/below").c_str()));
    EXPECT_EQ(files.OpenOutputStream((root + "/plainfile/below/x").c_str()), nullptr);
}

TEST(PosixFileSystem, RenameReplacesTheTarget)
{
    const std::string root = zt::MakeTempDir("posix-rename");
    ASSERT_TRUE(zt::WriteFile(root + "/new", "new bytes"));
    ASSERT_TRUE(zt::WriteFile(root + "/old", "old"));
    ASSERT_TRUE(zt::WriteFile("rename-relative", "x")); // in the current directory
    qf::PosixFileSystem files;
    struct Case {
        std::string from, to;
        bool renamed;
    };
    // After the first row "old" holds the new bytes, and the later rows that start from it need it
    // still there: a failed rename must leave its source alone, and a rename onto itself succeeds
    // without a change. The last row has no directory part, so the folder synced is ".".
    const Case cases[] = {
        {root + "/new", root + "/old", true},
        {root + "/old", root + "/sub/old", false}, // no such directory
        {root + "/missing", root + "/other", false},
        {root + "/old", root + "/old", true},
        {"rename-relative", "rename-relative-moved", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(files.Rename(c.from.c_str(), c.to.c_str()), c.renamed);
    }
    EXPECT_FALSE(files.Exists((root + "/new").c_str()));
    EXPECT_EQ(zt::ReadFile(root + "/old"), "new bytes");
}

// A rename moves a name: a file it cannot read, and a link to nothing, move
// all the same (a set-aside save generation may be either).
TEST(PosixFileSystem, RenameMovesWhatItCannotRead)
{
    const std::string root = zt::MakeTempDir("posix-rename-unread");
    qf::PosixFileSystem files;
    // Opening the link follows it to nothing and fails, so Rename skips the sync and moves the
    // link itself.
    ASSERT_EQ(symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str()), 0);
    EXPECT_EQ(files.OpenInputStream((root + "/dangling").c_str()), nullptr);
    EXPECT_TRUE(files.Rename((root + "/dangling").c_str(), (root + "/dangling.moved").c_str()));
    struct stat status;
    // lstat looks at the link; stat would follow it and fail.
    EXPECT_EQ(lstat((root + "/dangling.moved").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    ASSERT_TRUE(zt::WriteFile(root + "/locked", "locked bytes"));
    ASSERT_EQ(chmod((root + "/locked").c_str(), 0), 0);
    // Root can open even a file of mode 0, so this part has to run without those rights. The
    // result tells where it ended: 0 moved, 1 the file could still be opened, 2 the rename failed.
    const int result = zt::RunWithoutRights(root, [&root] {
        qf::PosixFileSystem own;
        if (own.OpenInputStream((root + "/locked").c_str()))
            return 1; // the rights were not dropped
        return own.Rename((root + "/locked").c_str(), (root + "/locked.moved").c_str()) ? 0 : 2;
    });
    if (result == zt::kCannotDropRights)
        GTEST_SKIP() << "no user without rights to run as here";
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(files.Exists((root + "/locked").c_str()));
    EXPECT_EQ(zt::ReadFile(root + "/locked.moved"), "locked bytes");
}

TEST(PosixFileSystem, SyncOfFilesAndFoldersThatExist)
{
    const std::string root = zt::MakeTempDir("posix-sync");
    ASSERT_TRUE(zt::WriteFile(root + "/file", "bytes"));
    qf::PosixFileSystem files;
    struct Case {
        std::string path;
        bool synced;
    };
    // Sync opens the path read-only first, so a missing or empty path fails there, before any
    // fsync.
    const Case cases[] = {
        {root + "/file", true},
        {root, true},
        {root + "/missing", false},
        {root + "/missing/below", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.Sync(c.path.c_str()), c.synced);
    }
    EXPECT_EQ(zt::ReadFile(root + "/file"), "bytes");
}

TEST(PosixFileSystem, MemoryMapIsAPrivateCopyOfTheFile)
{
    const std::string root = zt::MakeTempDir("posix-map");
    ASSERT_TRUE(zt::WriteFile(root + "/data", "mapped bytes"));
    ASSERT_TRUE(zt::WriteFile(root + "/empty", ""));
    qf::PosixFileSystem files;
    {
        qf::Ref<qf::MemoryMap> map = files.OpenMemoryMap((root + "/data").c_str());
        ASSERT_TRUE(map);
        EXPECT_TRUE(map->IsMapped());
        ASSERT_EQ(map->GetLength(), 12);
        EXPECT_EQ(std::memcmp(map->GetAddress(), "mapped bytes", 12), 0);
        // The pages are writable but private: the change goes to a copy in memory. With a shared
        // mapping the file would read "Mapped bytes" below.
        const_cast<uint8_t*>(map->GetAddress())[0] = 'M';
    }
    EXPECT_EQ(zt::ReadFile(root + "/data"), "mapped bytes");

    // An empty file still gives a map object, with a null address; a null reference is kept for a
    // file that cannot be opened.
    qf::Ref<qf::MemoryMap> empty = files.OpenMemoryMap((root + "/empty").c_str());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(empty->GetAddress(), nullptr);
}

// The stream counts its position itself; every kind of opening must report
// where the file really stands, appending included, where each write lands at
// the end whatever the stream was moved to.
TEST(FileOutputStream, PositionFollowsWritesAndMovesForEveryOpening)
{
    const std::string root = zt::MakeTempDir("posix-position");
    qf::PosixFileSystem files;
    enum Opening { kWrite, kReserved, kAppend };
    // One write or one move, with the position expected after it; a write ignores offset and mode.
    struct Step {
        const char* bytes; // written when set, else a move
        int offset;
        qf::IOutputStream::SeekOffset mode;
        int position;
    };
    using S = qf::IOutputStream;
    struct Case {
        Opening opening;
        std::vector<Step> steps;
        const char* contents;
    };
    // In the first case "X" replaces the "b" of "abcd" and ends at 2, and "ef" goes on from 4 to
    // 6. In the appending case "ab" ends at 3 + 2 = 5; the move to 0 is reported as 0, yet "c"
    // lands at 5 and the position becomes 6.
    const Case cases[] = {
        {kWrite,
         {{"abcd", 0, S::SeekStart, 4},
          {nullptr, 1, S::SeekStart, 1},
          {"X", 0, S::SeekStart, 2},
          {nullptr, -1, S::SeekCurrent, 1},
          {nullptr, 0, S::SeekEnd, 4},
          {"ef", 0, S::SeekStart, 6}},
         "aXcdef"},
        {kReserved, {{"abc", 0, S::SeekStart, 3}, {nullptr, -2, S::SeekEnd, 1}, {"Y", 0, S::SeekStart, 2}}, "aYc"},
        // The file holds "old" before: an appending stream writes after it.
        {kAppend,
         {{"ab", 0, S::SeekStart, 5}, {nullptr, 0, S::SeekStart, 0}, {"c", 0, S::SeekStart, 6}},
         "oldabc"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const qf::CString path = (root + "/file" + std::to_string(number++)).c_str();
        ASSERT_TRUE(zt::WriteFile(path.c_str(), "old"));
        std::unique_ptr<qf::IOutputStream> out = c.opening == kWrite      ? files.OpenOutputStream(path)
                                                 : c.opening == kReserved ? files.OpenOutputStreamReserved(path)
                                                                          : files.OpenOutputStreamAppend(path);
        ASSERT_TRUE(out);
        for (const Step& step : c.steps) {
            if (step.bytes)
                EXPECT_EQ(out->Write(step.bytes, int(std::strlen(step.bytes))), int(std::strlen(step.bytes)));
            else
                out->SetPosition(step.offset, step.mode);
            // The number was already raised when the path was built, so messages count cases from
            // 1 while file names count from 0.
            EXPECT_EQ(out->GetPosition(), step.position) << "case " << number << " after " << (step.bytes ? step.bytes : "a move");
        }
        out->Close();
        EXPECT_FALSE(out->HadError());
        std::unique_ptr<qf::IInputStream> in = files.OpenInputStream(path);
        ASSERT_TRUE(in);
        EXPECT_EQ(ReadAll(*in), c.contents) << "case " << number;
    }
}

TEST(FileOutputStream, AShortWriteLeavesTheErrorFlagSet)
{
    char memory[8];
    FILE* file = fmemopen(memory, sizeof(memory), "wb");
    ASSERT_NE(file, nullptr);
    // Without a buffer each write meets the eight-byte limit at once; with one, the failure could
    // stay hidden until a flush. The C library wants this call before any other use of the file.
    setvbuf(file, nullptr, _IONBF, 0);
    qf::FileOutputStream stream(file);
    EXPECT_EQ(stream.Write("0123", 4), 4);
    EXPECT_FALSE(stream.HadError());
    // Four of the eight bytes are taken, so at most four more fit.
    EXPECT_LT(stream.Write("456789ab", 8), 8);
    EXPECT_TRUE(stream.HadError());
    // Back at the start there is room again: the next write succeeds, and the flag still tells of
    // the earlier failure.
    stream.SetPosition(0, qf::IOutputStream::SeekStart);
    EXPECT_EQ(stream.Write("z", 1), 1);
    EXPECT_TRUE(stream.HadError());
    stream.Close();
    EXPECT_TRUE(stream.IsClosed());
    // A write after Close() takes nothing and returns 0.
    EXPECT_EQ(stream.Write("z", 1), 0);
}

} // namespace
