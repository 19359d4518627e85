// The crash-safe save file on a real folder below the test's own root: the
// generations it keeps, the damaged folders it meets, the order in which it
// puts files on the disk, and the failures that must complete nothing.
#include "savegame/generic/SafeSaveFile.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "zorb/LogTelemetry.h"

#include "FailingFileSystem.h"
#include "RecordingTelemetry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qf::app::generic {
namespace {

using zt::FailingFileSystem;
using Operation = FailingFileSystem::Operation;
using Names = std::vector<std::string>;

// The events of invalid saves the recorder holds.
int SafeSaveInvalidEvents(const zorb::RecordingTelemetry& telemetry)
{
    // Built from the save file's event number but with the other values written out here, so a
    // change to the rest of the event that is sent must be repeated here, or the count stays 0.
    const zorb::TelemetryEvent invalid { SafeSaveFile::kInvalidSaveEvent, 15, L"Savefile invalid", 0, L"" };
    int count = 0;
    for (const zorb::TelemetryEvent& event : telemetry.Get())
        count += event == invalid ? 1 : 0;
    return count;
}

// Counts the folder scans and the questions about a path (whether it
// exists, what it is) that reach the disk.
class ScanCountingFileSystem : public FailingFileSystem {
public:
    using FailingFileSystem::FailingFileSystem;

    // The count goes up before the call is passed on, so a scan that fails below still counts. One
    // call is one folder.
    void ForEach(const CString& path, const ForEachFunction& function) override
    {
        ++m_Scans;
        FailingFileSystem::ForEach(path, function);
    }

    bool GetFileInfo(const CString& path, FileInfo& info) override
    {
        ++m_Questions;
        return FailingFileSystem::GetFileInfo(path, info);
    }

    // Atomic because one test drives this file system from several threads. A test that measures
    // zeroes the counter right before the call it measures, so what the constructor did is left
    // out.
    std::atomic<int> m_Scans{0};
    std::atomic<int> m_Questions{0};
};

// Each test sees the save folder in two ways: the file object works through the mounted virtual
// path and the failure-injecting file system, while the test plants and inspects files at the real
// path. Looking at the disk therefore never adds a counted scan or uses up a planned failure.
class SafeSaveFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("safe-save-file");
        // The counter sits on top of a real POSIX file system, so files really land below the
        // root. The two pointers set here share one object; they differ only in type, because the
        // counters belong to the derived class.
        m_Scanning = std::make_shared<ScanCountingFileSystem>(std::make_shared<PosixFileSystem>());
        m_Files = m_Scanning;
        // The root is part of the mount name, so fixtures with different roots get different
        // mounts in the one VFS that GetVFS hands out.
        m_Mount = "/savefile" + m_Root;
        VFS::GetVFS()->Mount(m_Files, CString(m_Root.c_str()), CString(m_Mount.c_str()));
        m_Folder = m_Root + "/savegame.ssf";
        m_Virtual = CString((m_Mount + "/savegame.ssf").c_str());
        m_Telemetry.Clear();
    }

    void TearDown() override
    {
        // Clears what a test planned on the file system, also when an ASSERT left the test early.
        m_Files->Reset();
    }

    // The image of a save database; without "goal_order" it fails validation.
    std::string SaveBytes(int value, bool goalOrder = true)
    {
        serialization::Database database;
        serialization::Object root = database.GetRoot();
        root.Set("value", value);
        serialization::Object goalData = database.CreateObject();
        // The array is the only difference between the two images: without it the bytes still load
        // as a database, which lets a test tell the goal order check from the check that the file
        // is a database at all.
        if (goalOrder)
            goalData.Set("goal_order", database.CreateArray(serialization::FieldType(serialization::TYPE_INT32, 0), 2));
        root.Set("goal_data", goalData);
        // The image is made beside the save folder, not in it, so it never shows up in List and is
        // not seen by the scans.
        const CString path = CString((m_Mount + "/image.sb").c_str());
        EXPECT_TRUE(database.Save(path));
        const std::string bytes = zt::ReadFile(m_Root + "/image.sb");
        std::remove((m_Root + "/image.sb").c_str());
        // Saving the image went through the same file system, so its calls are cleared here. This
        // also means that a failure planned with FailCall must come after the last SaveBytes
        // before the call it is meant for.
        m_Files->Reset();
        return bytes;
    }

    // False covers both ways to fail: no stream was given, or the generation was not completed.
    // The bytes are written as they are; a write does not check that they form a save.
    static bool Write(SafeSaveFile& file, const std::string& bytes)
    {
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        if (!writer)
            return false;
        writer->Write(bytes.data(), int(bytes.size()));
        writer->Close();
        // Asked only after Close, because Close is what makes the marker and can still set the
        // error.
        return !writer->HadError();
    }

    // Not a passive look: StartRead scans the folders and purges, so a test that wants to see what
    // a write left must call List before it calls this. The reader is destroyed on return, which
    // frees the file for the next stream.
    static std::string Read(SafeSaveFile& file)
    {
        std::unique_ptr<SafeSaveFile::InputStream> reader = file.StartRead();
        if (!reader)
            return "<none>";
        std::string bytes(size_t(reader->GetSize()), '\0');
        const int read = reader->Read(bytes.data(), int(bytes.size()));
        bytes.resize(size_t(std::max(read, 0)));
        return bytes;
    }

    // Sorted names of "content" or "success".
    Names List(const char* folder) const
    {
        Names names;
        // A folder that does not exist gives an empty list, the same as an empty folder.
        if (DIR* directory = opendir((m_Folder + "/" + folder).c_str())) {
            while (const dirent* entry = readdir(directory))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(directory);
        }
        // The order is that of text, not of numbers: "10" comes before "5.invalid" because '1' is
        // below '5'. The expected lists must be written in this order.
        std::sort(names.begin(), names.end());
        return names;
    }

    void Put(const char* folder, const std::string& name, const std::string& bytes) const
    {
        // Makes the save folder and the subfolder when they are missing, so a test can plant files
        // before any file object exists. A failed ASSERT on the next line leaves only this
        // function, not the test that called it.
        std::filesystem::create_directories(m_Folder + "/" + folder);
        ASSERT_TRUE(zt::WriteFile(m_Folder + "/" + folder + "/" + name, bytes));
    }

    // A complete generation made on disk without the file object.
    void PutGeneration(int generation, const std::string& bytes) const
    {
        // The bytes may be anything. A generation that must survive the constructor of a file
        // object needs SaveBytes; plain text such as "planted" has a marker but does not load, so
        // it is set aside.
        Put("content", std::to_string(generation), bytes);
        Put("success", std::to_string(generation), "");
    }

    std::string Content(const std::string& name) const { return zt::ReadFile(m_Folder + "/content/" + name); }

    std::string m_Root;
    std::string m_Mount;
    std::string m_Folder;
    CString m_Virtual;
    std::shared_ptr<FailingFileSystem> m_Files;
    std::shared_ptr<ScanCountingFileSystem> m_Scanning;
    zorb::RecordingTelemetry m_Telemetry;
};

// SetUp does not make the save folder, so this test starts with no folder at all; the next one
// starts with empty folders. In both, the read that finds nothing uses up no number.
TEST_F(SafeSaveFileTest, EmptyFolderHasNothingToReadAndTheFirstWriteMakesGenerationZero)
{
    SafeSaveFile file(m_Virtual);
    EXPECT_EQ(Read(file), "<none>");
    EXPECT_EQ(file.GetCurrentGeneration(), -1);
    // Plain text works as content here because only the constructor checks whether marked
    // generations load. A second file object over this folder would set "first" aside.
    ASSERT_TRUE(Write(file, "first"));
    EXPECT_EQ(List("content"), Names{"0"});
    EXPECT_EQ(List("success"), Names{"0"});
    EXPECT_EQ(file.GetCurrentGeneration(), 0);
    EXPECT_EQ(Read(file), "first");
}

TEST_F(SafeSaveFileTest, EmptyFoldersHaveNothingToRead)
{
    std::filesystem::create_directories(m_Folder + "/content");
    std::filesystem::create_directories(m_Folder + "/success");
    SafeSaveFile file(m_Virtual);
    EXPECT_EQ(Read(file), "<none>");
    EXPECT_EQ(file.GetNextGeneration(), 0);
    ASSERT_TRUE(Write(file, "first"));
    EXPECT_EQ(Read(file), "first");
}

// With two generations retained, the third write purges generation 0, its marker first. When that
// delete fails, the content is still deleted, which leaves a marker with nothing to mark.
TEST_F(SafeSaveFileTest, AMarkerWhoseDeleteFailedMarksNothing)
{
    SafeSaveFile file(m_Virtual);
    ASSERT_TRUE(Write(file, "zero"));
    ASSERT_TRUE(Write(file, "one"));
    // The purge after the third write loses the delete of marker 0 only.
    m_Files->FailCall(Operation::Delete, 1);
    // The write still succeeds although a delete failed: the purge runs after the generation is
    // complete and cannot undo it.
    ASSERT_TRUE(Write(file, "two"));
    EXPECT_TRUE(m_Files->HasFailed());
    m_Files->Reset();
    EXPECT_EQ(List("success"), (Names{"0", "1", "2"}));
    EXPECT_EQ(List("content"), (Names{"1", "2"}));
    EXPECT_EQ(Read(file), "two");
    // The scan of the read found marker 0 without content and deleted it, so a failed delete is
    // made up for by the next purge.
    EXPECT_EQ(List("success"), (Names{"1", "2"}));
}

// A write scans each folder once; the purge after it works from that scan,
// kept up to date with what the write itself moved, made and deleted.
TEST_F(SafeSaveFileTest, AWriteScansEachFolderOnceAndPurgesFromThatScan)
{
    const std::string last = std::to_string(SafeSaveFile::kMaxGeneration);
    struct Case {
        const char* name;
        std::function<void()> plant;
        Names content;
        Names success;
    };
    // In the first case the highest number in use is that of 7.invalid, so the write makes 8.
    // Retention goes by number, not by count of files: two retained generations below 8 means 7
    // and 8, so 1 and 2 both go although only one complete generation is left. In the second case
    // the last number is passed over and 6.invalid leads to 7; of the three set-aside files then
    // present, 5.invalid is the lowest and goes.
    const Case cases[] = {
        // Unmarked content 3 and lone marker 0 go before the write, the
        // lowest set-aside file too; generations 1 and 2 after it.
        {"expired and stray files",
         [&] {
             Put("content", "3", "unmarked");
             Put("success", "0", "");
             for (const char* name : {"5.invalid", "6.invalid", "7.invalid"})
                 Put("content", name, "aside");
         },
         {"6.invalid", "7.invalid", "8"},
         {"8"}},
        // The write moves the generation at the last number aside, which
        // then counts among the set-aside files the purge keeps.
        {"a generation at the last number",
         [&] {
             Put("content", "5.invalid", "aside");
             Put("content", "6.invalid", "aside");
             PutGeneration(SafeSaveFile::kMaxGeneration, SaveBytes(9));
         },
         {last + ".invalid", "6.invalid", "7"},
         {"7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Folder);
        PutGeneration(1, SaveBytes(1));
        PutGeneration(2, SaveBytes(2));
        c.plant();
        const std::string bytes = SaveBytes(8);
        testing::internal::CaptureStderr();
        SafeSaveFile file(m_Virtual);
        // Zeroed after the constructor, so the 2 expected below are the write's own: one scan of
        // the content folder and one of the success folder. A purge that scanned again would raise
        // it.
        m_Scanning->m_Scans = 0;
        ASSERT_TRUE(Write(file, bytes));
        EXPECT_EQ(m_Scanning->m_Scans.load(), 2);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(List("content"), c.content);
        EXPECT_EQ(List("success"), c.success);
        EXPECT_EQ(Read(file), bytes);
    }
}

// The writes take the numbers 0 to 4. With the default of two retained, the purge after generation
// 4 leaves 3 and 4.
TEST_F(SafeSaveFileTest, FiveWritesLeaveTheLastTwoGenerations)
{
    SafeSaveFile file(m_Virtual);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Write(file, "save " + std::to_string(i)));
    EXPECT_EQ(List("content"), (Names{"3", "4"}));
    EXPECT_EQ(List("success"), (Names{"3", "4"}));
    EXPECT_EQ(Read(file), "save 4");
    EXPECT_EQ(Content("3"), "save 3");
}

// The two passes differ in which numbers they see. The read finds 5 as the newest complete
// generation, keeps 4 and 5 and deletes 7. The write counts the unmarked 7 as used, so it makes 8,
// and the two numbers retained, 7 and 8, include none of the planted generations 2 to 5.
TEST_F(SafeSaveFileTest, UnmarkedNewerContentIsSkippedDeletedAndNeverReused)
{
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        std::filesystem::remove_all(m_Folder);
        for (int generation = 2; generation <= 5; ++generation)
            PutGeneration(generation, SaveBytes(generation));
        Put("content", "7", "half a save");
        SafeSaveFile file(m_Virtual);
        if (!write) {
            EXPECT_EQ(Read(file), SaveBytes(5));
            EXPECT_EQ(List("content"), (Names{"4", "5"}));
            EXPECT_EQ(List("success"), (Names{"4", "5"}));
        } else {
            // The scan numbers the write before it deletes content file 7.
            ASSERT_TRUE(Write(file, "eight"));
            EXPECT_EQ(file.GetCurrentGeneration(), 8);
            EXPECT_EQ(Content("8"), "eight");
            EXPECT_EQ(List("success"), Names{"8"});
        }
    }
}

// The markers are gone: nothing shows the content to be older than a
// complete generation, so it is set aside (and logged), never purged.
TEST_F(SafeSaveFileTest, ContentWithoutAnyMarkerIsSetAsideNotPurged)
{
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "read first" : "write first");
        std::filesystem::remove_all(m_Folder);
        Put("content", "3", "three");
        Put("content", "4", "four");
        // Gives the success folder a name that is not a number, so the folder exists and is not
        // empty, yet still marks nothing.
        Put("success", "notes", "");
        testing::internal::CaptureStderr();
        SafeSaveFile file(m_Virtual);
        if (readFirst) {
            EXPECT_EQ(Read(file), "<none>");
        }
        ASSERT_TRUE(Write(file, "five"));
        const std::string log = testing::internal::GetCapturedStderr();
        // The set-aside files keep their numbers taken: 4.invalid makes the next number 5, whether
        // the scan of a read or that of the write moved it.
        EXPECT_EQ(file.GetCurrentGeneration(), 5);
        EXPECT_EQ(List("content"), (Names{"3.invalid", "4.invalid", "5"}));
        EXPECT_EQ(Content("3.invalid"), "three");
        EXPECT_EQ(Content("4.invalid"), "four");
        for (const char* generation : {"3", "4"})
            EXPECT_NE(log.find(std::string("generation ") + generation + " has no success marker"), std::string::npos)
                << log;
    }
}

TEST_F(SafeSaveFileTest, DamagedFoldersReadTheNewestWholeGeneration)
{
    struct Case {
        const char* name;
        // Complete generations, then unmarked content and lone markers.
        std::vector<int> complete;
        std::vector<int> contentOnly;
        std::vector<int> markerOnly;
        // The generation expected to be read, or -1 when there is none; the same value is expected
        // from GetCurrentGeneration.
        int read;
        int next;
        Names content;
        Names success;
    };
    // Every file with a number counts for the next one, marked or not: content 9 or a lone marker
    // 9 gives 10. What is kept depends only on the newest complete generation: with 5 newest, 4
    // and 5 are retained, so in the first case 1 goes; with 3 newest, 2 and 3 stay and the
    // unmarked 4 and 9 go.
    const Case cases[] = {
        {"gaps", {1, 5}, {}, {}, 5, 6, {"5"}, {"5"}},
        {"unmarked newer content", {2, 3}, {4, 9}, {}, 3, 10, {"2", "3"}, {"2", "3"}},
        {"marker without content", {5}, {}, {9, 4}, 5, 10, {"5"}, {"5"}},
        {"lone marker only", {}, {}, {0}, -1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Folder);
        for (const int generation : c.complete)
            PutGeneration(generation, SaveBytes(generation));
        for (const int generation : c.contentOnly)
            Put("content", std::to_string(generation), "unmarked");
        for (const int generation : c.markerOnly)
            Put("success", std::to_string(generation), "");
        SafeSaveFile file(m_Virtual);
        EXPECT_EQ(Read(file), c.read < 0 ? "<none>" : SaveBytes(c.read));
        EXPECT_EQ(file.GetCurrentGeneration(), c.read);
        EXPECT_EQ(file.GetNextGeneration(), c.next);
        EXPECT_EQ(List("content"), c.content);
        EXPECT_EQ(List("success"), c.success);
        // The read's purge may have freed numbers above the newest generation.
        ASSERT_TRUE(Write(file, "new"));
        // Only greater, not equal to c.next: the write scans again, and in the case with unmarked
        // newer content the folders then hold just 2 and 3, so number 10 is no longer the next
        // one.
        EXPECT_GT(file.GetCurrentGeneration(), c.read);
        EXPECT_EQ(Read(file), "new");
    }
}

TEST_F(SafeSaveFileTest, NamesThatAreNotGenerationsAreNeverReadCountedOrDeleted)
{
    // Each name breaks one rule of a generation number: a sign, a leading zero, a value beyond 32
    // bits, the value one above kMaxGeneration, or text that is not a number. Only "7.invalid"
    // means something, as a set-aside file.
    const Names strangers = {"-1", "007", "99999999999", "2147483647", "7.invalid", "notes", "+3"};
    for (const std::string& name : strangers) {
        Put("content", name, "stranger " + name);
        Put("success", name, "");
    }
    SafeSaveFile file(m_Virtual);
    EXPECT_EQ(Read(file), "<none>");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Write(file, "save " + std::to_string(i)));
    // A set-aside name only keeps its number from being written again.
    EXPECT_EQ(file.GetCurrentGeneration(), 11);
    Names content = strangers;
    content.insert(content.end(), {"10", "11"});
    // List sorts as text and the vectors are compared element by element, so the expected names
    // must be put in the same order.
    std::sort(content.begin(), content.end());
    EXPECT_EQ(List("content"), content);
    for (const std::string& name : strangers)
        EXPECT_EQ(Content(name), "stranger " + name);
    EXPECT_EQ(Read(file), "save 3");

    struct Parse {
        const char* name;
        int32_t generation;
    };
    // The upper limit is tried on both sides: 2147483646 is accepted, while 2147483647 is refused
    // because the number after it would no longer fit in 32 bits.
    const Parse parses[] = {{"0", 0}, {"12", 12}, {"2147483646", 2147483646}, {"2147483647", -1}, {"", -1},
                            {"00", -1}, {"1e3", -1}, {" 1", -1}, {"-0", -1}, {"12.invalid", -1}};
    for (const Parse& p : parses)
        EXPECT_EQ(SafeSaveFile::ParseGeneration(p.name), p.generation) << p.name;
    // The part before ".invalid" follows the same strict rule as a generation name, so an empty
    // number or a leading zero gives -1.
    EXPECT_EQ(SafeSaveFile::ParseSetAside("12.invalid"), 12);
    EXPECT_EQ(SafeSaveFile::ParseSetAside(".invalid"), -1);
    EXPECT_EQ(SafeSaveFile::ParseSetAside("012.invalid"), -1);
}

// A file at the last number, from damage or planted, never stops the saves:
// numbering goes on below it, and a generation there that would be read in
// place of a newer save goes aside.
TEST_F(SafeSaveFileTest, TheLastNumberDoesNotBlockLaterSaves)
{
    const std::string last = std::to_string(SafeSaveFile::kMaxGeneration);
    struct Case {
        const char* name;
        std::function<void()> plant;
        Names content;
    };
    // Generation 5 is the newest below the last number, so the first object makes 6 and the second
    // makes 7, which leaves 6 and 7 in every case. The two marked generations at the last number
    // end as set-aside files; the lone marker and the unmarked content are simply deleted.
    const Case cases[] = {
        {"set aside there", [&] { Put("content", last + ".invalid", "planted"); }, {last + ".invalid", "6", "7"}},
        {"lone marker", [&] { Put("success", last, ""); }, {"6", "7"}},
        {"unmarked content", [&] { Put("content", last, "planted"); }, {"6", "7"}},
        {"damaged generation", [&] { PutGeneration(SafeSaveFile::kMaxGeneration, "planted"); },
         {last + ".invalid", "6", "7"}},
        {"whole generation", [&] { PutGeneration(SafeSaveFile::kMaxGeneration, SaveBytes(1)); },
         {last + ".invalid", "6", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Folder);
        PutGeneration(5, SaveBytes(5));
        c.plant();
        testing::internal::CaptureStderr();
        {
            // The first object is gone before the second opens the folder. Two are needed for the
            // damaged case: an object that saw a generation fail keeps all generations below it,
            // so generation 5 is purged only by the second object, which saw no failure. The saves
            // are real images because the second constructor checks them.
            SafeSaveFile file(m_Virtual);
            ASSERT_TRUE(Write(file, SaveBytes(6)));
            EXPECT_EQ(file.GetCurrentGeneration(), 6);
            EXPECT_EQ(Read(file), SaveBytes(6));
        }
        SafeSaveFile file(m_Virtual);
        ASSERT_TRUE(Write(file, SaveBytes(7)));
        EXPECT_EQ(Read(file), SaveBytes(7));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("takes the last number " + last), std::string::npos) << log;
        EXPECT_EQ(List("content"), c.content);
    }
}

TEST_F(SafeSaveFileTest, AWriterMarkedInErrorCompletesNothingAndFreesTheFile)
{
    SafeSaveFile file(m_Virtual);
    ASSERT_TRUE(Write(file, "good"));
    {
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        ASSERT_TRUE(writer);
        writer->Write("bad", 3);
        // The error is set before Close, so Close must make no marker; the content file may stay
        // behind until the next scan.
        writer->MarkError();
        writer->Close();
        EXPECT_TRUE(writer->HadError());
    }
    EXPECT_EQ(file.GetCurrentGeneration(), 0);
    EXPECT_EQ(List("success"), Names{"0"});
    // The lock is free: another thread reads the previous generation.
    std::string read;
    // On this thread a lock still held would not show, since its owner can enter again. Another
    // thread would wait for it, and the join would never return.
    std::thread([&] { read = Read(file); }).join();
    EXPECT_EQ(read, "good");
    EXPECT_EQ(List("content"), Names{"0"});

    // A writer dropped without Close and without error completes.
    {
        // The destructor completes the generation, so a caller that gives up on a save must call
        // MarkError before it drops the stream.
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        ASSERT_TRUE(writer);
        writer->Write("dropped", 7);
    }
    // The read's scan removed the unmarked content, so its number is free.
    EXPECT_EQ(file.GetCurrentGeneration(), 1);
    EXPECT_EQ(Read(file), "dropped");
}

TEST_F(SafeSaveFileTest, StreamsSeekFromTheirOwnEnd)
{
    SafeSaveFile file(m_Virtual);
    {
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        ASSERT_TRUE(writer);
        const std::string hundred(100, 'x');
        writer->Write(hundred.data(), 100);
        writer->SetPosition(10, IOutputStream::SeekStart);
        EXPECT_EQ(writer->GetPosition(), 10);
        // The end is the highest position written, 100, not the current position 10, so -4 leads
        // to 96. The four bytes written there replace 96 to 99 and the size stays 100.
        writer->SetPosition(-4, IOutputStream::SeekEnd);
        EXPECT_EQ(writer->GetPosition(), 96);
        writer->Write("end!", 4);
        writer->Close();
        ASSERT_FALSE(writer->HadError());
    }
    std::unique_ptr<SafeSaveFile::InputStream> reader = file.StartRead();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetSize(), 100);
    // The file grows behind the reader's back: the reader keeps its size.
    const std::string path = m_Folder + "/content/0";
    ASSERT_TRUE(zt::WriteFile(path, zt::ReadFile(path) + "appended"));
    // The file now has 108 bytes, but the end stays at 100. A read there gives 0, and a read of 16
    // bytes from 96 gives only the 4 that are left of the 100.
    reader->SetPosition(0, IInputStream::SeekEnd);
    EXPECT_EQ(reader->GetPosition(), 100);
    char buffer[16];
    EXPECT_EQ(reader->Read(buffer, 16), 0);
    reader->SetPosition(-4, IInputStream::SeekEnd);
    ASSERT_EQ(reader->Read(buffer, 16), 4);
    EXPECT_EQ(std::string(buffer, 4), "end!");
}

TEST_F(SafeSaveFileTest, KeepAllFilesDeletesNothing)
{
    // Unmarked content with no complete generation would normally be set aside by the scan. With
    // all files kept it stays under its own name and only takes number 1, so the writes start at
    // 2.
    Put("content", "1", "unmarked");
    SafeSaveFile file(m_Virtual);
    file.SetKeepAllFiles(true);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Write(file, "save " + std::to_string(i)));
    EXPECT_EQ(List("content"), (Names{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(List("success"), (Names{"2", "3", "4", "5"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Content(std::to_string(i + 2)), "save " + std::to_string(i));
    file.SetKeepAllFiles(false);
    file.SetGenerationsRetained(3);
    // The changed settings act at the next purge, which this read brings. With 5 newest and three
    // retained, 3, 4 and 5 stay; generation 2 and the unmarked content 1 go.
    EXPECT_EQ(Read(file), "save 3");
    EXPECT_EQ(List("content"), (Names{"3", "4", "5"}));
}

TEST_F(SafeSaveFileTest, AStreamOfTheFileRefusesASecondOne)
{
    SafeSaveFile file(m_Virtual);
    ASSERT_TRUE(Write(file, "one"));
    {
        std::unique_ptr<SafeSaveFile::InputStream> reader = file.StartRead();
        ASSERT_TRUE(reader);
        // The open stream belongs to this same thread, so the call returns null at once. A call
        // from another thread would wait instead.
        EXPECT_EQ(file.StartWrite(), nullptr);
        EXPECT_EQ(file.StartRead(), nullptr);
        EXPECT_TRUE(file.HasOpenStream());
    }
    EXPECT_FALSE(file.HasOpenStream());
    // A newest generation that cannot be opened is no refusal: nothing is open.
    m_Files->FailCall(Operation::Open, 1);
    EXPECT_EQ(file.StartRead(), nullptr);
    EXPECT_FALSE(file.HasOpenStream());
    // The failed open changed nothing on its own: generation 0 is still the current one and can be
    // read once opening works again.
    EXPECT_EQ(file.GetCurrentGeneration(), 0);
    m_Files->Reset();
    {
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        ASSERT_TRUE(writer);
        // The refused calls must leave the open writer as it was: it still takes its bytes below
        // and completes when it is destroyed.
        EXPECT_EQ(file.StartWrite(), nullptr);
        EXPECT_EQ(file.StartRead(), nullptr);
        writer->Write("two", 3);
    }
    EXPECT_EQ(Read(file), "two");
}

TEST_F(SafeSaveFileTest, WritersAndReadersOnSeveralThreadsTakeTurns)
{
    SafeSaveFile file(m_Virtual);
    constexpr int kThreads = 4;
    constexpr int kWrites = 15;
    std::atomic<int> written{0};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                // Letter and length both come from the thread number, so bytes tell which write
                // they belong to: thread 2 writes 52 times 'c'. A mix of two writes or a short
                // read fails the check below.
                const std::string bytes(size_t(50 + t), char('a' + t));
                if (Write(file, bytes))
                    ++written;
                // Other threads may write between this thread's write and its read, so the read
                // may give another thread's letter; only its wholeness is checked.
                const std::string read = Read(file);
                // Whatever is read is one whole generation.
                if (read == "<none>" || read.empty() || read.find_first_not_of(read[0]) != std::string::npos ||
                    read.size() != size_t(50 + read[0] - 'a'))
                    ++torn;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Writers wait for the lock and are not refused, so all 60 writes succeed and the numbers run
    // from 0 to 59.
    EXPECT_EQ(written.load(), kThreads * kWrites);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(file.GetCurrentGeneration(), kThreads * kWrites - 1);
    EXPECT_EQ(List("content").size(), 2u);
}

TEST_F(SafeSaveFileTest, MarkedGenerationsThatDoNotLoadAreSetAsideNotDeleted)
{
    const std::string good = SaveBytes(4);
    const std::string noGoalOrder = SaveBytes(6, false);
    PutGeneration(3, SaveBytes(3));
    PutGeneration(4, good);
    PutGeneration(5, "not a database");
    // The two damaged files fail different checks: 5 is no database, while 6 loads as one but
    // lacks its goal order. Each sends one event and frees the way back to 4.
    PutGeneration(6, noGoalOrder);
    testing::internal::CaptureStderr();
    SafeSaveFile file(m_Virtual);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SafeSaveInvalidEvents(m_Telemetry), 2);
    EXPECT_EQ(Content("5.invalid"), "not a database");
    EXPECT_EQ(Content("6.invalid"), noGoalOrder);
    // Each is named in the log with its reason.
    EXPECT_NE(log.find("generation 5 does not load as an object database; it is set aside"), std::string::npos)
        << log;
    EXPECT_NE(log.find("generation 6 has no goal order; it is set aside"), std::string::npos) << log;
    EXPECT_EQ(List("success"), (Names{"3", "4"}));
    EXPECT_EQ(Read(file), good);
    // What the read fell back on stays while this file object lives.
    for (int i = 7; i <= 9; ++i)
        ASSERT_TRUE(Write(file, SaveBytes(i)));
    EXPECT_EQ(file.GetCurrentGeneration(), 9);
    EXPECT_EQ(List("content"), (Names{"3", "4", "5.invalid", "6.invalid", "8", "9"}));
    // A new object has seen no failure, so the usual rule holds again: after generation 10 only 9
    // and 10 stay, while the two set-aside files are kept under their own limit.
    SafeSaveFile next(m_Virtual);
    ASSERT_TRUE(Write(next, SaveBytes(10)));
    EXPECT_EQ(List("content"), (Names{"10", "5.invalid", "6.invalid", "9"}));
}

// A newest generation this process can neither read nor move: it is
// skipped (and logged so), the one before it is read, and no purge deletes
// either while this file object lives.
TEST_F(SafeSaveFileTest, GenerationThatCannotBeReadOrMovedIsSkippedAndKept)
{
    PutGeneration(1, SaveBytes(1));
    PutGeneration(2, SaveBytes(2));
    SafeSaveFile file(m_Virtual);
    // Broken only after the constructor, which would otherwise meet the unreadable file itself.
    m_Files->BreakPath(CString((m_Folder + "/content/2").c_str()));
    // StartRead does not fall back by itself: it gives null and a reason, and the current
    // generation stays 2. The step back to generation 1 comes only after the caller has asked to
    // set 2 aside.
    EXPECT_EQ(file.StartRead(), nullptr);
    EXPECT_EQ(file.GetCurrentGeneration(), 2);
    EXPECT_STREQ(file.GetReadFailure(), "cannot be opened for reading");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.SetAsideGeneration(2, "cannot be opened for reading"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("generation 2 cannot be opened for reading; it cannot be set aside, so it is skipped"),
              std::string::npos)
        << log;
    EXPECT_EQ(Read(file), SaveBytes(1));
    EXPECT_EQ(file.GetReadFailure(), nullptr);
    // The writes make 3 to 6, and the purge leaves 5 and 6. Generations 1 and 2 stay because 2
    // failed in this object's life, so only 3 and 4 are deleted.
    for (int i = 3; i <= 6; ++i)
        ASSERT_TRUE(Write(file, SaveBytes(i)));
    EXPECT_EQ(Read(file), SaveBytes(6));
    EXPECT_EQ(List("content"), (Names{"1", "2", "5", "6"}));
    EXPECT_EQ(List("success"), (Names{"1", "2", "5", "6"}));
}

// A content file larger than any save is refused by its size before a byte
// of it is read: when the file object checks it and when it is read.
TEST_F(SafeSaveFileTest, OversizedContentIsRefusedByItsSize)
{
    const std::string big = m_Folder + "/content/2";
    // The first size is one byte over the limit, 536870921. The second, 3221225472, does not fit
    // in a signed 32-bit number: cut down to one it would be negative and pass as small, so the
    // check must compare the full size.
    for (const std::uintmax_t size : {std::uintmax_t(SafeSaveFile::kMaxContentSize) + 1, std::uintmax_t(3) << 30}) {
        SCOPED_TRACE(size);
        std::filesystem::remove_all(m_Folder);
        PutGeneration(1, SaveBytes(1));
        PutGeneration(2, SaveBytes(2));
        {
            SafeSaveFile file(m_Virtual);
            // Grown after the check: the read refuses it.
            std::filesystem::resize_file(big, size);
            EXPECT_EQ(file.StartRead(), nullptr);
            EXPECT_STREQ(file.GetReadFailure(), "is larger than any save can be");
            EXPECT_FALSE(file.HasOpenStream());
        }
        // A sparse file: its size costs no disk.
        testing::internal::CaptureStderr();
        // The refused read above moved nothing, so this constructor still finds generation 2 with
        // its marker and sets it aside by its size.
        SafeSaveFile file(m_Virtual);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("generation 2 is larger than any save can be; it is set aside"), std::string::npos) << log;
        // The file is renamed as a whole, so nothing is cut off even from content that cannot be a
        // save.
        EXPECT_EQ(std::filesystem::file_size(big + ".invalid"), size);
        EXPECT_EQ(Read(file), SaveBytes(1));
    }
}

TEST_F(SafeSaveFileTest, BothRetainedGenerationsDamagedLosesNoBytes)
{
    Put("content", "1.invalid", "older damage");
    Put("content", "2.invalid", "old damage");
    PutGeneration(3, "damaged three");
    PutGeneration(4, SaveBytes(4, false));
    const std::string four = Content("4");
    {
        // Setting aside 3 and 4 leaves four set-aside files, of which the limit of two keeps the
        // newest, 3.invalid and 4.invalid. The damage planted last is what survives, and no
        // generation is left to read.
        SafeSaveFile file(m_Virtual);
        EXPECT_EQ(SafeSaveInvalidEvents(m_Telemetry), 2);
        EXPECT_EQ(Content("3.invalid"), "damaged three");
        EXPECT_EQ(Content("4.invalid"), four);
        EXPECT_TRUE(List("success").empty());
        EXPECT_EQ(Read(file), "<none>");
        // Only the two newest set-aside files stay.
        EXPECT_EQ(List("content"), (Names{"3.invalid", "4.invalid"}));
        // A new game's save takes a number of its own.
        ASSERT_TRUE(Write(file, SaveBytes(5)));
        EXPECT_EQ(file.GetCurrentGeneration(), 5);
        EXPECT_EQ(Content("4.invalid"), four);
    }
    // The caller sets aside a generation that opened but did not load.
    SafeSaveFile file(m_Virtual);
    // Generation 5 passed the check of the constructor, so only the caller can reject it. The read
    // that follows trims the set-aside files again, which removes 3.invalid.
    EXPECT_TRUE(file.SetAsideGeneration(5, "does not load as a save"));
    EXPECT_EQ(Read(file), "<none>");
    EXPECT_EQ(List("content"), (Names{"4.invalid", "5.invalid"}));
    // There is no content file 9 to move, so the answer is the same false as for a move that
    // failed.
    EXPECT_FALSE(file.SetAsideGeneration(9, "is not there"));
}

// Every call of a completing write that can fail, failed in turn: the
// generation is complete only when all of them got through.
TEST_F(SafeSaveFileTest, AFailedMarkerOrSyncCompletesNothing)
{
    struct Case {
        Operation operation;
        int nth;
    };
    // The first open and close are the content file's, the second the marker's.
    const Case cases[] = {
        {Operation::Open, 2}, {Operation::Close, 2}, {Operation::Sync, 1},
        {Operation::Sync, 2}, {Operation::Sync, 3},  {Operation::Close, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.operation)) + "/" + std::to_string(c.nth));
        std::filesystem::remove_all(m_Folder);
        SafeSaveFile file(m_Virtual);
        // This write also makes the folders, so the failing write has only three syncs; otherwise
        // those of the holding folders would shift the counts.
        ASSERT_TRUE(Write(file, "previous"));
        // Planned before StartWrite, because the content file is opened there and must count as
        // the first open.
        m_Files->FailCall(c.operation, c.nth);
        std::unique_ptr<SafeSaveFile::OutputStream> writer = file.StartWrite();
        ASSERT_TRUE(writer);
        writer->Write("next", 4);
        writer->Close();
        EXPECT_TRUE(m_Files->HasFailed());
        EXPECT_TRUE(writer->HadError());
        EXPECT_EQ(file.GetCurrentGeneration(), 0);
        // Looked at before any read could purge. When the marker's close or the sync of its folder
        // fails, the marker file already exists, so the write has to remove it again, or the
        // generation would count after all.
        EXPECT_EQ(List("success"), Names{"0"});
        m_Files->Reset();
        EXPECT_EQ(Read(file), "previous");
        EXPECT_EQ(List("content"), Names{"0"});
        ASSERT_TRUE(Write(file, "later"));
        // The read deleted the unmarked content 1, so the number is free and the next write takes
        // it.
        EXPECT_EQ(file.GetCurrentGeneration(), 1);
    }
}

TEST_F(SafeSaveFileTest, ContentReachesTheDiskBeforeItsMarker)
{
    SafeSaveFile file(m_Virtual);
    std::vector<FailingFileSystem::Call> log;
    for (int i = 0; i < 3; ++i) {
        m_Files->Reset();
        ASSERT_TRUE(Write(file, "save"));
        // Write calls are left out because they say nothing about the order; only when files are
        // opened, closed, synced and deleted matters here.
        for (const FailingFileSystem::Call& call : m_Files->GetCallLog())
            if (call.m_Operation != Operation::Write)
                log.push_back(call);
    }
    const std::string content = m_Folder + "/content";
    const std::string success = m_Folder + "/success";
    using Call = FailingFileSystem::Call;
    // The marker is opened only after the content file and its folder entry are synced; the other
    // way round, a crash could leave a marker on disk for content that never got there. The marker
    // is empty, so syncing its folder is enough. The purge comes last, when the new generation is
    // already on stable storage, and at the third write it removes generation 0.
    const std::vector<Call> expected = {
        // The first write also makes the folders, so their holders are synced.
        {Operation::Open, content + "/0"},
        {Operation::Close, content + "/0"},
        {Operation::Sync, content + "/0"},
        {Operation::Sync, content},
        {Operation::Sync, m_Folder},
        {Operation::Sync, m_Root},
        {Operation::Open, success + "/0"},
        {Operation::Close, success + "/0"},
        {Operation::Sync, success},
        {Operation::Sync, m_Folder},
        {Operation::Open, content + "/1"},
        {Operation::Close, content + "/1"},
        {Operation::Sync, content + "/1"},
        {Operation::Sync, content},
        {Operation::Open, success + "/1"},
        {Operation::Close, success + "/1"},
        {Operation::Sync, success},
        {Operation::Open, content + "/2"},
        {Operation::Close, content + "/2"},
        {Operation::Sync, content + "/2"},
        {Operation::Sync, content},
        {Operation::Open, success + "/2"},
        {Operation::Close, success + "/2"},
        {Operation::Sync, success},
        // The purge: the marker before its content.
        {Operation::Delete, success + "/0"},
        {Operation::Delete, content + "/0"},
    };
    EXPECT_EQ(log, expected);
}

// Only the folders a write makes get their holders synced; a folder that
// the write's own scan found names in is known to exist and is not asked
// about again.
TEST_F(SafeSaveFileTest, AWriteSyncsTheHoldersOfTheFoldersItMakesAndAsksOnlyAboutFoldersItsScanShowedNothingIn)
{
    const std::string content = m_Folder + "/content";
    const std::string success = m_Folder + "/success";
    using Call = FailingFileSystem::Call;
    struct Case {
        const char* name;
        std::function<void()> plant;
        int questions;
        std::vector<Call> expected;
    };
    // Names that are not generations: they make a folder show up in its
    // scan and are never touched.
    const Case cases[] = {
        {"nothing there", [] {}, 3,
         {{Operation::Sync, content + "/0"}, {Operation::Sync, content}, {Operation::Sync, m_Folder},
          {Operation::Sync, m_Root}, {Operation::Sync, success}, {Operation::Sync, m_Folder}}},
        {"both folders empty",
         [&] {
             std::filesystem::create_directories(content);
             std::filesystem::create_directories(success);
         },
         3, {{Operation::Sync, content + "/0"}, {Operation::Sync, content}, {Operation::Sync, success}}},
        {"a complete generation", [&] { PutGeneration(1, SaveBytes(1)); }, 0,
         {{Operation::Sync, content + "/2"}, {Operation::Sync, content}, {Operation::Sync, success}}},
        {"names in the content folder, no marker folder", [&] { Put("content", "notes", "kept"); }, 1,
         {{Operation::Sync, content + "/0"}, {Operation::Sync, content}, {Operation::Sync, success},
          {Operation::Sync, m_Folder}}},
        {"an empty content folder, names among the markers",
         [&] {
             std::filesystem::create_directories(content);
             Put("success", "notes", "");
         },
         1, {{Operation::Sync, content + "/0"}, {Operation::Sync, content}, {Operation::Sync, success}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_Folder);
        c.plant();
        SafeSaveFile file(m_Virtual);
        // The log and the counter are cleared after the constructor, so both show only the write.
        m_Files->Reset();
        m_Scanning->m_Questions = 0;
        ASSERT_TRUE(Write(file, "save"));
        EXPECT_EQ(m_Scanning->m_Questions.load(), c.questions);
        std::vector<Call> syncs;
        for (const Call& call : m_Files->GetCallLog())
            if (call.m_Operation == Operation::Sync)
                syncs.push_back(call);
        EXPECT_EQ(syncs, c.expected);
        EXPECT_EQ(Read(file), "save");
    }
}

// A kill before any call of a write leaves a folder that reads either the
// previous or the new generation, with nothing set aside.
TEST_F(SafeSaveFileTest, AKillAtAnyCallOfAWriteLosesNoGeneration)
{
    // Each round starts from the same two generations and kills the child one call later. The loop
    // ends with the first k beyond the last call of the write, when the child lives to its exit;
    // the limit of 100 only stops a loop that would never get there.
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 100);
        SCOPED_TRACE(k);
        std::filesystem::remove_all(m_Folder);
        {
            SafeSaveFile file(m_Virtual);
            ASSERT_TRUE(Write(file, SaveBytes(1)));
            ASSERT_TRUE(Write(file, SaveBytes(2)));
        }
        // Made before the fork, so that the child does nothing but the write and its calls alone
        // are counted.
        const std::string next = SaveBytes(3);
        // Empties the output buffers, which the child would otherwise inherit and could print a
        // second time.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The kill is planned after this constructor, so k counts from the first call of the
            // write itself.
            SafeSaveFile file(m_Virtual);
            m_Files->KillBeforeCall({Operation::Open, Operation::Write, Operation::Flush, Operation::Close,
                                     Operation::Sync, Operation::Delete, Operation::Rename},
                                    k);
            const bool written = Write(file, next);
            // Leaves without running the test framework's cleanup or exit handlers in the copy of
            // the process. The codes tell a completed write, 3, from one that failed without being
            // killed, 4.
            _exit(written ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Stands for the next start of the program: a fresh object that knows only what the killed
        // child left on disk.
        SafeSaveFile file(m_Virtual);
        const std::string read = Read(file);
        // Without marker 3 the read gives generation 2, with it generation 3. A kill during the
        // purge changes neither, since the purge comes after the marker.
        EXPECT_TRUE(read == SaveBytes(2) || read == next);
        // The child's events stay in its own memory, so this counts only what the parent's
        // constructors found: a killed write must not leave a marked generation that does not
        // load.
        EXPECT_EQ(SafeSaveInvalidEvents(m_Telemetry), 0);
        for (const std::string& name : List("content"))
            EXPECT_EQ(SafeSaveFile::ParseSetAside(CString(name.c_str())), -1) << name;
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_EQ(read, next);
            break;
        }
        // A child that did not exit must have been killed as planned; any exit takes the branch
        // above and has to be the code for a completed write.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
}

} // namespace
} // namespace qf::app::generic
