// Tests of the copy rule that picks the shipped or the downloaded copy of a
// data set, the owner registry, and the version pair's reading, writing and
// printing.
#include "symbols/DataUpdater.h"

#include "symbols/DataFileImageTestSupport.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/Updatable.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qf::CString;
using qf::app::DataUpdater;
using qf::app::test::DataSetFolders;
using qf::app::test::MakeDamagedDataFileImage;
using qf::app::test::MakeDataFileImage;
using Versions = DataUpdater::Versions;
using Operation = zt::FailingFileSystem::Operation;
using qf::serialization::FieldType;

// Exercises DataUpdater against small database images written as real files under a temporary
// root, which is mounted as the shipped and downloaded folders. Tests that write files or touch
// the registry use this fixture, which empties both folders before and after each test; the
// version pair tests work on databases held in memory. The registry is shared by the whole process
// and is not emptied between tests. Each copy rule case therefore takes a name of its own, and an
// owner on the stack is deregistered before its test ends.
class DataUpdaterTest : public testing::Test {
protected:
    void SetUp() override { DataSetFolders::Get().Reset(); }
    // The mounts outlive the test, so its files would otherwise stay visible to whatever runs next
    // in the process.
    void TearDown() override { DataSetFolders::Get().Reset(); }
};

// An owner that only counts what it is handed.
class DataUpdaterRecordingOwner : public qf::app::Updatable {
public:
    void ApplyDatabaseUpdate(const CString&) override { ++m_Calls; }
    int m_Calls = 0;
};

TEST_F(DataUpdaterTest, PathsUseTheNameVerbatim)
{
    EXPECT_EQ(DataUpdater::GetOriginalPath("careers"), "/published/data/careers.sb");
    EXPECT_EQ(DataUpdater::GetUpdatePath("careers"), "/updates/careers.sb");
    // No case folding, and a placeholder inside the name is not expanded.
    EXPECT_EQ(DataUpdater::GetOriginalPath("Build_Mode{0}"), "/published/data/Build_Mode{0}.sb");
    // An empty name is not refused: the path functions only substitute the name into a pattern,
    // and the limits on names are left to IsSafeFileName.
    EXPECT_EQ(DataUpdater::GetUpdatePath(""), "/updates/.sb");
}

// The rule needs equal stream versions and a strictly greater downloaded version. A missing field
// or a file that does not load counts as -1 and is compared like any other number. With no shipped
// copy and a downloaded pair of (-1, 3), the streams match as -1 == -1, and -1 < 3 picks the
// download; with a downloaded version of -1, -1 < -1 is false and the shipped path is returned,
// even though nothing loads from it.
TEST_F(DataUpdaterTest, CopyRulePicksTheDownloadedCopyOnlyWhenNewerInTheSameStream)
{
    // Passing nullopt to the writers removes the file, whereas damaged bytes leave a file that
    // exists but does not load. Both read as (-1, -1), but only an existing download makes the
    // rule read any versions.
    const std::optional<std::string> kNone;
    const std::string kDamaged = MakeDamagedDataFileImage();
    struct Case {
        const char* what;
        std::optional<std::string> shipped;
        std::optional<std::string> downloaded;
        bool expectDownloaded;
        Versions original;
        // The pair of whichever copy is picked, so it equals the original pair in each case that
        // expects the shipped copy.
        Versions latest;
    };
    const Case cases[] = {
        { "no downloaded copy", MakeDataFileImage(1, 5), kNone, false, { 1, 5 }, { 1, 5 } },
        { "no copy at all", kNone, kNone, false, { -1, -1 }, { -1, -1 } },
        { "same stream, same version", MakeDataFileImage(1, 5), MakeDataFileImage(1, 5), false, { 1, 5 }, { 1, 5 } },
        { "same stream, greater version", MakeDataFileImage(1, 5), MakeDataFileImage(1, 6), true, { 1, 5 }, { 1, 6 } },
        { "same stream, smaller version", MakeDataFileImage(1, 5), MakeDataFileImage(1, 4), false, { 1, 5 }, { 1, 5 } },
        { "greater version of another stream", MakeDataFileImage(1, 5), MakeDataFileImage(2, 9), false, { 1, 5 },
          { 1, 5 } },
        { "greater version of an older stream", MakeDataFileImage(2, 5), MakeDataFileImage(1, 9), false, { 2, 5 },
          { 2, 5 } },
        { "versions compare signed", MakeDataFileImage(1, -5), MakeDataFileImage(1, -2), true, { 1, -5 },
          { 1, -2 } },
        { "neither copy loads", kDamaged, kDamaged, false, { -1, -1 }, { -1, -1 } },
        { "downloaded copy does not load", MakeDataFileImage(1, 5), kDamaged, false, { 1, 5 }, { 1, 5 } },
        { "downloaded copy without versions", MakeDataFileImage(1, 5), MakeDataFileImage(std::nullopt, std::nullopt),
          false, { 1, 5 }, { 1, 5 } },
        { "shipped copy does not load, downloaded has no stream version", kDamaged,
          MakeDataFileImage(std::nullopt, 0), true, { -1, -1 }, { -1, 0 } },
        { "no shipped copy, downloaded has no stream version", kNone, MakeDataFileImage(std::nullopt, 3), true,
          { -1, -1 }, { -1, 3 } },
        { "shipped copy does not load, downloaded version -1", kDamaged, MakeDataFileImage(std::nullopt, -1), false,
          { -1, -1 }, { -1, -1 } },
        { "neither carries a stream version, downloaded newer", MakeDataFileImage(std::nullopt, 2),
          MakeDataFileImage(std::nullopt, 3), true, { -1, 2 }, { -1, 3 } },
        { "shipped without version, downloaded version 0", MakeDataFileImage(4, std::nullopt),
          MakeDataFileImage(4, 0), true, { 4, -1 }, { 4, 0 } },
    };
    DataSetFolders& folders = DataSetFolders::Get();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to empty the folders itself.
        folders.Reset();
        // A fresh name per case ensures that the registry entry checked below was filed by this
        // case's call and not left by an earlier one.
        const std::string name = "copy_rule_" + std::to_string(index++);
        ASSERT_TRUE(folders.WriteShipped(name, c.shipped));
        ASSERT_TRUE(folders.WriteDownloaded(name, c.downloaded));
        const CString dataSet(name.c_str());

        // The count starts just before the call under test and is read right after it, because the
        // version queries further down open files too.
        folders.GetFileSystem().Reset();
        const CString picked = DataUpdater::GetLatestFileFor(dataSet);
        // Without a downloaded copy the rule decides from the file system's
        // directory alone; with one, it has to read both copies.
        const int opened = folders.GetFileSystem().GetCallCount(Operation::Open);
        if (c.downloaded)
            EXPECT_GT(opened, 0);
        else
            EXPECT_EQ(opened, 0);

        EXPECT_EQ(picked, c.expectDownloaded ? DataUpdater::GetUpdatePath(dataSet)
                                             : DataUpdater::GetOriginalPath(dataSet));
        // Looks the name up with find, since operator[] would insert a null entry itself and the
        // check could then never fail.
        const auto entry = DataUpdater::s_Updatables.find(dataSet);
        ASSERT_NE(entry, DataUpdater::s_Updatables.end());
        EXPECT_EQ(entry->second, nullptr);

        const Versions original = DataUpdater::GetOriginalVersionsFor(dataSet);
        // This runs the copy rule a second time before reading the chosen file, so it also shows
        // that filing the name did not change the choice.
        const Versions latest = DataUpdater::GetLatestVersionsFor(dataSet);
        EXPECT_TRUE(original.ExactMatch(c.original)) << original.ToString();
        EXPECT_TRUE(latest.ExactMatch(c.latest)) << latest.ToString();
    }
}

TEST_F(DataUpdaterTest, RegistryEntriesAreOverwrittenNeverErased)
{
    DataUpdaterRecordingOwner owner;
    DataUpdater::RegisterUpdatable("careers", &owner);
    EXPECT_EQ(DataUpdater::s_Updatables.at("careers"), &owner);

    // Asking for the file of a registered name keeps its owner.
    DataUpdater::GetLatestFileFor("careers");
    // Holds because GetLatestFileFor files names with try_emplace, which leaves an existing entry
    // alone; assigning null there would cut a live owner off from its updates.
    EXPECT_EQ(DataUpdater::s_Updatables.at("careers"), &owner);

    DataUpdater::DeregisterUpdatable("careers");
    // The entry must still exist with a null owner; stopping here if it is gone keeps the at()
    // below from throwing.
    ASSERT_EQ(DataUpdater::s_Updatables.count("careers"), 1u);
    EXPECT_EQ(DataUpdater::s_Updatables.at("careers"), nullptr);

    // A name never registered gains a null entry.
    DataUpdater::DeregisterUpdatable("never_registered");
    ASSERT_EQ(DataUpdater::s_Updatables.count("never_registered"), 1u);
    EXPECT_EQ(DataUpdater::s_Updatables.at("never_registered"), nullptr);

    DataUpdaterRecordingOwner second;
    DataUpdater::RegisterUpdatable("never_registered", &second);
    EXPECT_EQ(DataUpdater::s_Updatables.at("never_registered"), &second);
    // The owner is a local and the registry outlives it, so leaving it registered would keep a
    // dangling pointer for later tests.
    DataUpdater::DeregisterUpdatable("never_registered");
}

TEST(DataUpdaterVersions, ToStringPrintsPlainDecimals)
{
    struct Case {
        Versions versions;
        const char* expected;
    };
    // The seven-digit version would show any digit grouping. The smallest 32-bit value is written
    // as a subtraction because 2147483648 does not fit in an int.
    const Case cases[] = {
        { Versions(), "v-1:-1" },
        { Versions(3, 17), "v3:17" },
        { Versions(0, 1234567), "v0:1234567" },
        { Versions(-2147483647 - 1, 2147483647), "v-2147483648:2147483647" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.versions.ToString(), c.expected);
}

TEST(DataUpdaterVersions, ExactMatchComparesBothNumbers)
{
    EXPECT_TRUE(Versions(2, 7).ExactMatch(Versions(2, 7)));
    EXPECT_FALSE(Versions(2, 7).ExactMatch(Versions(2, 8)));
    EXPECT_FALSE(Versions(2, 7).ExactMatch(Versions(3, 7)));
    // Swapped numbers catch a comparison that ignores which field is which.
    EXPECT_FALSE(Versions(2, 7).ExactMatch(Versions(7, 2)));
    EXPECT_TRUE(Versions().ExactMatch(Versions(-1, -1)));
}

TEST(DataUpdaterVersions, ReadFromTakesMissingFieldsAsMinusOne)
{
    qf::serialization::Database database;
    qf::serialization::Object root = database.GetRoot();
    root.Set<int32_t>("version", 7);

    // Starts from values other than -1, so the missing stream version must be actively
    // overwritten: (4, 4) becomes (-1, 7).
    Versions versions(4, 4);
    versions.ReadFrom(root);
    EXPECT_TRUE(versions.ExactMatch(Versions(-1, 7))) << versions.ToString();

    // Stored types other than a 32-bit integer are converted.
    root.Set("stream_version", 3, FieldType(qf::serialization::TYPE_INT64, 0));
    root.Set("version", 12, FieldType(qf::serialization::TYPE_INT16, 0));
    versions.ReadFrom(root);
    EXPECT_TRUE(versions.ExactMatch(Versions(3, 12))) << versions.ToString();
}

TEST(DataUpdaterVersions, InvalidObjectsAreLeftAlone)
{
    Versions versions(5, 6);
    versions.ReadFrom(qf::serialization::Object());
    EXPECT_TRUE(versions.ExactMatch(Versions(5, 6)));

    // The path names no file, which gives a database that is not valid and whose root is not valid
    // either.
    qf::serialization::Database damaged(CString("/published/data/no_such_file.sb"));
    ASSERT_FALSE(damaged.IsValid());
    versions.ReadFrom(damaged.GetRoot());
    EXPECT_TRUE(versions.ExactMatch(Versions(5, 6)));

    // Writing into nothing does nothing (and does not crash).
    versions.WriteTo(qf::serialization::Object());
    versions.WriteTo(damaged.GetRoot());

    // Unlike ReadFrom, this sets both numbers to -1 before reading, so an invalid object cannot
    // leave the old (5, 6) behind.
    versions.LoadFromSavedVersions(qf::serialization::Object());
    EXPECT_TRUE(versions.ExactMatch(Versions(-1, -1)));
}

TEST(DataUpdaterVersions, SavedVersionsRoundTripThroughAFile)
{
    qf::MemoryBuffer image;
    {
        qf::serialization::Database database;
        qf::serialization::Object saved = database.GetRoot().GetOrCreateObject("timed_events_versions");
        // WriteTo takes the object by value, yet the fields reach the database because the copy
        // refers to the same stored object.
        Versions(3, 2147483647).WriteTo(saved);
        qf::MemoryBufferStream stream(image);
        ASSERT_TRUE(database.Save(stream));
    }
    qf::MemoryBufferStream stream(image);
    qf::serialization::Database loaded(stream);
    ASSERT_TRUE(loaded.IsValid());

    // Stale values that the load has to replace.
    Versions versions(8, 8);
    versions.LoadFromSavedVersions(loaded.GetRoot().GetObject("timed_events_versions"));
    EXPECT_TRUE(versions.ExactMatch(Versions(3, 2147483647))) << versions.ToString();

    // An object without the fields reads as (-1, -1), whatever was held before.
    versions.LoadFromSavedVersions(loaded.GetRoot());
    // The root is valid here but holds only the nested object, so both lookups fall back to -1
    // without the early return for invalid objects.
    EXPECT_TRUE(versions.ExactMatch(Versions(-1, -1))) << versions.ToString();
}

TEST(DataUpdaterVersions, WriteToKeepsTheTypeOfAnExistingField)
{
    qf::serialization::Database database;
    qf::serialization::Object root = database.GetRoot();
    // A 64-bit field is put in place first; WriteTo then sets a 32-bit value, which must change
    // the number and not the stored type.
    root.Set("version", 1, FieldType(qf::serialization::TYPE_INT64, 0));
    Versions(2, 9).WriteTo(root);

    EXPECT_EQ(root.GetFieldType("version").m_Type, qf::serialization::TYPE_INT64);
    // This field did not exist before, so it takes the 32-bit type WriteTo asks for.
    EXPECT_EQ(root.GetFieldType("stream_version").m_Type, qf::serialization::TYPE_INT32);
    Versions versions;
    versions.ReadFrom(root);
    EXPECT_TRUE(versions.ExactMatch(Versions(2, 9))) << versions.ToString();
}

} // namespace
