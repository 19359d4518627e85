// Tests of the tuning values: the list of keys, reading one value with
// conversion and its slider range, the start-up load with and without the
// local override, content updates, saving the override, and the tuning
// database that the content step publishes.
#include "symbols/Tweaks.h"

#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"
#include "symbols/DigestTestSupport.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::app::DataUpdater;
using qf::app::Tweaks;
using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::Object;

// One value of the list, with its member.
struct TweakEntry {
    // The type as the list spells it, such as "int". It feeds the counts and the digest; which
    // member to read is decided by the pointers below instead.
    std::string m_Type;
    std::string m_Key;
    std::string m_Label;
    // Exactly one of the three pointers is set, by the MakeTweakEntry overload that matches the
    // member. The helpers test m_Bool, then m_Int, and otherwise dereference m_Float unchecked, so
    // an entry with none set would crash them.
    bool* m_Bool = nullptr;
    int* m_Int = nullptr;
    float* m_Float = nullptr;
};

// The overload is chosen by the declared type of the member, not by the type text. For a
// floor-blocking colour, which is a reference, the address passed in is that of the array element
// behind it.
TweakEntry MakeTweakEntry(const char* type, const char* key, const char* label, bool* member)
{
    // Only the three texts are given here; the pointers keep their null defaults until the next
    // line sets the one that applies.
    TweakEntry entry{type, key, label};
    entry.m_Bool = member;
    return entry;
}

TweakEntry MakeTweakEntry(const char* type, const char* key, const char* label, int* member)
{
    TweakEntry entry{type, key, label};
    entry.m_Int = member;
    return entry;
}

TweakEntry MakeTweakEntry(const char* type, const char* key, const char* label, float* member)
{
    TweakEntry entry{type, key, label};
    entry.m_Float = member;
    return entry;
}

// Holds the entries in list order, which matters because the test values are computed from an
// entry's position. The table is a local static, so it is built on first use, and the check that
// runs during static initialisation below can already call it.
const std::vector<TweakEntry>& TweakEntries()
{
    static const std::vector<TweakEntry> entries = {
#define ZT_TWEAK(type, key, label) MakeTweakEntry(#type, #key, label, &Tweaks::key),
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
    };
    return entries;
}

bool AllTweaksAreZero()
{
    return std::all_of(TweakEntries().begin(), TweakEntries().end(), [](const TweakEntry& entry) {
        // A flag counts as zero when it is false. The order of the tests follows the rule that one
        // pointer is set per entry.
        return entry.m_Bool ? !*entry.m_Bool : entry.m_Int ? *entry.m_Int == 0 : *entry.m_Float == 0.0f;
    });
}

// Taken during static initialisation, before any test can load values.
const bool kTweaksZeroBeforeFirstLoad = AllTweaksAreZero();

// Distinct, non-zero values for every member, varying with `seed`.
void SetEveryTweak(int seed)
{
    // The position counts every entry from 1, whatever its type. With seed 3, the tenth entry gets
    // 3010 if it is an integer and 3 + 10 * 0.25 = 5.5 if it is a float. Flags are true for every
    // seed, so they tell a loaded set from the defaults but not one set from another.
    int i = 0;
    for (const TweakEntry& entry : TweakEntries()) {
        ++i;
        if (entry.m_Bool)
            *entry.m_Bool = true;
        else if (entry.m_Int)
            *entry.m_Int = seed * 1000 + i;
        else
            *entry.m_Float = float(seed) + float(i) * 0.25f;
    }
}

// Writes the values SetEveryTweak(seed) gives into `root`, each under its own type.
void WriteEveryTweak(Object root, int seed)
{
    // The formula has to stay the same as in SetEveryTweak and EveryTweakIs, position count
    // included, or a correct load would be reported as wrong. The root is passed by value, yet the
    // fields land in the database it was taken from.
    int i = 0;
    for (const TweakEntry& entry : TweakEntries()) {
        ++i;
        if (entry.m_Bool)
            root.Set(entry.m_Key.c_str(), true);
        else if (entry.m_Int)
            root.Set(entry.m_Key.c_str(), seed * 1000 + i);
        else
            root.Set(entry.m_Key.c_str(), float(seed) + float(i) * 0.25f);
    }
}

// Every member holds what SetEveryTweak(seed) gives; names the first that does not.
testing::AssertionResult EveryTweakIs(int seed)
{
    // Floats are compared exactly. That works because the values are small multiples of a quarter,
    // which a float represents without rounding, so they come back from a file unchanged.
    int i = 0;
    for (const TweakEntry& entry : TweakEntries()) {
        ++i;
        const bool same = entry.m_Bool    ? *entry.m_Bool
                          : entry.m_Int   ? *entry.m_Int == seed * 1000 + i
                                          : *entry.m_Float == float(seed) + float(i) * 0.25f;
        if (!same)
            return testing::AssertionFailure() << entry.m_Key << " does not hold the value of set " << seed;
    }
    return testing::AssertionSuccess();
}

// The image of a database whose root `fill` writes.
std::string MakeTweaksImage(const std::function<void(Object)>& fill)
{
    Database database;
    fill(database.GetRoot());
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    // A failed save gives empty text. TweaksFolders::Write takes empty text as a request to remove
    // the file, so the test would then see a missing file.
    if (!database.Save(stream))
        return std::string();
    // The size is passed explicitly because the image is binary and may contain zero bytes, at
    // which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// A complete tuning file: the two fields that the version rule compares, plus the values of set
// `seed`. MakeTweaksFile(1, 5, 2) is stream 1, version 5, holding set 2.
std::string MakeTweaksFile(int streamVersion, int version, int seed)
{
    return MakeTweaksImage([&](Object root) {
        root.Set("stream_version", streamVersion);
        root.Set("version", version);
        WriteEveryTweak(root, seed);
    });
}

// The digest of the sorted "TYPE KEY" lines.
std::string TweaksKeySetDigest()
{
    // Sorting makes the digest independent of the order of the list, and labels are left out.
    // Adding, removing or renaming a key, or changing its type, changes the digest; moving an
    // entry or rewording its label does not.
    std::vector<std::string> lines;
    for (const TweakEntry& entry : TweakEntries())
        lines.push_back(entry.m_Type + " " + entry.m_Key);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return qf::app::test::Md5Hex(joined);
}

TEST(TweaksList, KeySetHasTheKnownDigestAndCounts)
{
    std::map<std::string, int> counts;
    std::vector<std::string> keys;
    for (const TweakEntry& entry : TweakEntries()) {
        ++counts[entry.m_Type];
        keys.push_back(entry.m_Key);
        // The label is appended to "Game/Tweaks/" to form the path of the developer control, so an
        // empty one would leave only the folder.
        EXPECT_FALSE(entry.m_Label.empty()) << entry.m_Key;
    }
    EXPECT_EQ(counts["bool"], 23);
    EXPECT_EQ(counts["int"], 120);
    EXPECT_EQ(counts["float"], 82);
    // 23 + 120 + 82 = 225, so the three counts leave no room for an entry of a fourth type.
    EXPECT_EQ(TweakEntries().size(), 225u);
    std::sort(keys.begin(), keys.end());
    // Only neighbours are compared, so this finds duplicates because the keys were sorted just
    // before.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "a key is listed twice";
    EXPECT_EQ(TweaksKeySetDigest(), "a52d5cf6516f07c07b5f836aff049d51");
}

TEST(TweaksList, LabelsAreTheKeyOrAPathOfTheirFolder)
{
    struct Case {
        const char* key;
        const char* label;
    };
    // A slash in a label deepens the menu path: "Camera/iPad/Min zoom" is registered as
    // "Game/Tweaks/Camera/iPad/Min zoom". The key, not the label, names the field in the database,
    // so the two may differ freely.
    const Case cases[] = {
        {"GAME_TIME_RATIO", "GAME_TIME_RATIO"},
        {"CAMERA_MIN_ZOOM_IPAD", "Camera/iPad/Min zoom"},
        {"CLOUDSAVE_REFRESH_TIMEOUT", "CloudSave Refresh Timeout Secs"},
        {"SLOT_MACHINE_SPINS", "Slot Machine Spins"},
        {"TWEAK_EVENT_CHRISTMAS", "Events/What day is this? Why it's Christmas day"},
        {"SUCCESSFUL_TAP_UNLIT", "Highlights/Tap/Success/Unlit"},
        {"HIGHLIGHT_EN_ROUTE_HOLD_IN_TIME", "Highlights/En Route/In Time"},
        {"HIGHLIGHT_BM_BLOCKING_HOLD_OUT_TIME", "Highlights/BM Edit Blocking/Out Time"},
        {"HIGHLIGHT_BM_FLOOR_BLOCK_A1", "Highlights/BM Floor Blocked/Color B/A"},
    };
    for (const Case& c : cases) {
        const auto found = std::find_if(TweakEntries().begin(), TweakEntries().end(),
                                        [&](const TweakEntry& entry) { return entry.m_Key == c.key; });
        // Stops the test when the key is not listed, since the next line dereferences the
        // iterator.
        ASSERT_NE(found, TweakEntries().end()) << c.key;
        EXPECT_EQ(found->m_Label, c.label);
    }
    // Each comparison adds 1 when label and key are equal, so this counts the entries that have no
    // label of their own: 50 of the 225.
    int sameAsKey = 0;
    for (const TweakEntry& entry : TweakEntries())
        sameAsKey += entry.m_Label == entry.m_Key;
    EXPECT_EQ(sameAsKey, 50);
}

TEST(TweaksList, FloorBlockColoursLieConsecutivelyAndLoadInOrder)
{
    // Red, green, blue and alpha of the first colour, then of the second. The members are
    // references, so taking their addresses yields the array elements they are bound to, and
    // comparing the pointers checks each binding.
    int* const colours[] = {&Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R0, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G0,
                            &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B0, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A0,
                            &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R1, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G1,
                            &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B1, &Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(colours[i], colours[0] + i) << i;
    // The list is the order of loading: the eight follow each other in it.
    const auto first = std::find_if(TweakEntries().begin(), TweakEntries().end(),
                                    [&](const TweakEntry& entry) { return entry.m_Int == colours[0]; });
    // Eight entries must remain from the first one on, so that first[7] below is still inside the
    // list.
    ASSERT_LE(first + 8, TweakEntries().end());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(first[i].m_Int, colours[i]) << first[i].m_Key;
}

TEST(TweaksList, EveryMemberIsZeroUntilTheFirstLoad)
{
    // Checks the result recorded during static initialisation rather than the members as they are
    // now, because a test that ran earlier may already have loaded values.
    EXPECT_TRUE(kTweaksZeroBeforeFirstLoad);
}

// ---- Reading one value -------------------------------------------------------

enum class TweakStored { None, Bool, Int, Float, Text };

// Stores `value` in the field "VALUE" under the chosen type. None writes no field at all, which
// gives the missing-field case.
void StoreTweakField(Object root, TweakStored stored, double value)
{
    switch (stored) {
    case TweakStored::None:
        break;
    case TweakStored::Bool:
        root.Set("VALUE", value != 0.0);
        break;
    case TweakStored::Int:
        root.Set("VALUE", int(value));
        break;
    case TweakStored::Float:
        root.Set("VALUE", float(value));
        break;
    case TweakStored::Text:
        // The text ignores `value` and looks like a number on purpose of the case: a result of 0
        // rather than 12 shows that text is not parsed.
        root.Set("VALUE", "12");
        break;
    }
}

TEST(TweaksRead, ValuesConvertOnReadAndAnythingElseGivesTheDefault)
{
    struct Case {
        const char* name;
        TweakStored stored;
        double value;
        bool validRoot;
        bool expectedBool;
        int expectedInt;
        float expectedFloat;
    };
    // Each case reads one stored field as all three types. A stored 2.9 reads as true, 2 and 2.9;
    // the flag reads as true, 1 and 1.0. In the last case the database does hold 5, but the reads
    // are given an empty Object instead of its root.
    const Case cases[] = {
        {"float truncates toward zero", TweakStored::Float, 2.9, true, true, 2, 2.9f},
        {"negative float truncates toward zero", TweakStored::Float, -2.9, true, true, -2, -2.9f},
        {"integer", TweakStored::Int, -7, true, true, -7, -7.0f},
        {"zero", TweakStored::Int, 0, true, false, 0, 0.0f},
        {"flag", TweakStored::Bool, 1, true, true, 1, 1.0f},
        {"text is not a number", TweakStored::Text, 0, true, false, 0, 0.0f},
        {"missing field", TweakStored::None, 0, true, false, 0, 0.0f},
        {"invalid root", TweakStored::Int, 5, false, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database database;
        StoreTweakField(database.GetRoot(), c.stored, c.value);
        const Object root = c.validRoot ? database.GetRoot() : Object();
        // Earlier contents never survive a read that fails.
        bool flag = !c.expectedBool;
        // No case expects 99, and the flag starts as the opposite of what is expected, so a read
        // that left its target untouched would fail in every case.
        int integer = 99;
        float number = 99.0f;
        Tweaks::AddBoolean(root, &flag, "Test/Flag", "VALUE");
        Tweaks::AddInt(root, &integer, "Test/Integer", "VALUE");
        Tweaks::AddFloat(root, &number, "Test/Number", "VALUE");
        EXPECT_EQ(flag, c.expectedBool);
        EXPECT_EQ(integer, c.expectedInt);
        EXPECT_FLOAT_EQ(number, c.expectedFloat);
    }
}

// A value, the bounds its root stores (the minimum as a float, the maximum as
// an integer, each only when given) and the slider range expected.
template <class T>
struct TweakSliderCase {
    T value;
    // An empty optional means that the field is not written, so the range falls back to the one
    // derived from the value. The stored types are fixed whatever T is, which makes the reads
    // convert: to an integer for the minimum of an int case, to a float for the maximum of a float
    // case.
    std::optional<float> storedMinimum;
    std::optional<int> storedMaximum;
    T minimum;
    T maximum;
};

template <class T>
void ExpectTweakSliderRange(const TweakSliderCase<T>& c)
{
    Database database;
    Object root = database.GetRoot();
    if (c.storedMinimum)
        root.Set("VALUE_SLIDER_MIN", *c.storedMinimum);
    if (c.storedMaximum)
        root.Set("VALUE_SLIDER_MAX", *c.storedMaximum);
    T minimum = T();
    T maximum = T();
    // The types of the value and the two results select the integer or the float overload, so one
    // helper serves both tables.
    Tweaks::ReadSliderRange(root, "VALUE", c.value, minimum, maximum);
    EXPECT_EQ(minimum, c.minimum) << "value " << c.value;
    EXPECT_EQ(maximum, c.maximum) << "value " << c.value;
}

TEST(TweaksRead, SliderRangeDefaultsFollowTheValueUnlessStored)
{
    // For 7 the default range is 7 / 4 = 1 to 28, and for -7 it is -1 to -28, as the division
    // truncates toward zero. A stored minimum of 2.75 is read as the integer 2. Four times INT_MAX
    // is formed in 64 bits and then cut back to INT_MAX.
    const TweakSliderCase<int> integers[] = {
        {7, {}, {}, 1, 28},
        {-7, {}, {}, -1, -28},
        {0, {}, {}, 0, 0},
        {3, {}, {}, 0, 12},
        {7, -5.0f, 100, -5, 100},
        {7, 2.75f, {}, 2, 28},
        // Four times a large value stays within the integers.
        {INT_MAX, {}, {}, INT_MAX / 4, INT_MAX},
        {INT_MIN, {}, {}, INT_MIN / 4, INT_MIN},
    };
    for (const TweakSliderCase<int>& c : integers)
        ExpectTweakSliderRange(c);
    // The float defaults are value * -3 and value * 4, so 2.5 gives -7.5 to 10. These products are
    // exact in a float, which lets the helper compare with plain equality.
    const TweakSliderCase<float> floats[] = {
        {2.5f, {}, {}, -7.5f, 10.0f},
        {-1.0f, {}, {}, 3.0f, -4.0f},
        {2.5f, 0.5f, 40, 0.5f, 40.0f},
    };
    for (const TweakSliderCase<float>& c : floats)
        ExpectTweakSliderRange(c);
}

TEST(TweaksRead, LoadFromRootReadsEveryValueByItsKey)
{
    Database database;
    WriteEveryTweak(database.GetRoot(), 3);
    // Set 7 differs from set 3 in every integer and float, so those must have been read. The flags
    // are true in both sets; it is the load from an invalid root below that shows they are written
    // too.
    SetEveryTweak(7);
    Tweaks::LoadFromRoot(database.GetRoot());
    EXPECT_TRUE(EveryTweakIs(3));
    // An empty Object is an invalid root. Loading from it overwrites the members with their
    // defaults instead of leaving set 3 in place.
    Tweaks::LoadFromRoot(Object());
    EXPECT_TRUE(AllTweaksAreZero());
}

TEST(TweaksRead, SaveFloatWritesTheFieldNamedByTheKey)
{
    Database database;
    Object root = database.GetRoot();
    // Creates the field as an integer first, so that writing 4.75 has to convert into it and is
    // stored as 4.
    root.Set("SPEED", 3);
    float value = 4.75f;
    Tweaks::SaveFloat(root, &value, "Move speed/Walk", "SPEED");
    // An existing field keeps its type when the value converts into it.
    EXPECT_EQ(root.GetFieldType("SPEED").m_Type, qf::serialization::TYPE_INT32);
    EXPECT_EQ(root.Get<int>("SPEED"), 4);
    // No such field exists yet, so it is created with the type of the value and keeps the
    // fraction.
    Tweaks::SaveFloat(root, &value, "Move speed/Walk", "NEW_SPEED");
    EXPECT_EQ(root.GetFieldType("NEW_SPEED").m_Type, qf::serialization::TYPE_FLOAT);
    EXPECT_EQ(root.Get<float>("NEW_SPEED"), 4.75f);
    EXPECT_FALSE(root.HasField("Move speed/Walk"));
}

// ---- Loading from files ----------------------------------------------------------

// "/savegames" mounted once per process below its own root, beside the
// shared "/published" and "/updates"; each test starts with all three empty.
class TweaksFolders {
public:
    // One instance serves the whole process, so the temporary folder and the file system object
    // stay the same from test to test and only the contents are cleared.
    static TweaksFolders& Get()
    {
        static TweaksFolders folders;
        return folders;
    }

    // Mounts "/savegames" again too: the shared folders start the mounts
    // over when an earlier test cleared them or mounted over them.
    void Reset()
    {
        qf::app::test::DataSetFolders::Get().Reset();
        // Deleting the whole folder also removes an override that Tweaks::Save wrote, not just
        // files written through this class. It is created again before the mount.
        std::filesystem::remove_all(m_SaveGames);
        std::filesystem::create_directories(m_SaveGames);
        Mount();
    }

    // Writes `bytes` at a virtual path ("/savegames/tweaks.sb"), or removes
    // the file for empty bytes.
    void Write(const std::string& path, const std::string& bytes)
    {
        // The assertion below ends only this function when writing fails; the calling test carries
        // on with the failure recorded. Removing a file that does not exist is no error, so empty
        // bytes can be given whether or not a file is there.
        const std::string file = HostPath(path);
        if (bytes.empty())
            std::filesystem::remove(file);
        else
            ASSERT_TRUE(zt::WriteFile(file, bytes)) << path;
    }
    std::string Read(const std::string& path) const { return zt::ReadFile(HostPath(path)); }
    bool Exists(const std::string& path) const { return std::filesystem::exists(HostPath(path)); }

private:
    // Both members are initialised before the body runs, so Mount can already use the folder and
    // the file system.
    TweaksFolders() : m_SaveGames(zt::MakeTempDir("savegames")) { Mount(); }

    // Mounting the same folder through the same file system again changes nothing.
    void Mount() { qf::VFS::GetVFS()->Mount(m_Files, CString(m_SaveGames.c_str()), "/savegames"); }

    // The file behind a virtual path, through the mounts themselves.
    static std::string HostPath(const std::string& path)
    {
        std::shared_ptr<qf::IFileSystem> files;
        // The mounts resolve the path, so the tests touch the same file that the code under test
        // opens. The text is copied into the returned string within this statement and does not
        // depend on the temporary path afterwards. The file system handed back in `files` is not
        // needed.
        return qf::VFS::GetVFS()->GetFileSystemPath(CString(path.c_str()), files).c_str();
    }

    std::string m_SaveGames;
    // Kept for the life of the object because Reset mounts again: it has to be the same file
    // system each time for a repeated mount to change nothing.
    std::shared_ptr<qf::PosixFileSystem> m_Files = std::make_shared<qf::PosixFileSystem>();
};

constexpr const char kTweaksShipped[] = "/published/data/tweaks.sb";
constexpr const char kTweaksDownloaded[] = "/updates/tweaks.sb";
// Tweaks names this file without the leading slash. Both spellings reach the same file, which a
// test below checks.
constexpr const char kTweaksOverride[] = "/savegames/tweaks.sb";

// Every test starts from empty folders and from members holding set 9. The folders are emptied
// again afterwards because "/published" and "/updates" are shared with other tests; the members
// keep whatever the last load gave them.
class TweaksLoad : public testing::Test {
protected:
    void SetUp() override
    {
        TweaksFolders::Get().Reset();
        // Values that no file below gives, so that a load that reads nothing shows.
        SetEveryTweak(9);
    }
    void TearDown() override { TweaksFolders::Get().Reset(); }

    static void Write(const char* path, const std::string& bytes) { TweaksFolders::Get().Write(path, bytes); }
};

TEST_F(TweaksLoad, StartUpPicksTheOverrideElseTheNewestTuningFile)
{
    // An empty text for one of the three files means that the file is absent.
    struct Case {
        const char* name;
        std::string shipped;
        std::string downloaded;
        std::string override;
        int expectedSet; // 0: every value at its default
    };
    // Version 5 beats the shipped version 4 only within the same stream, so the download of stream
    // 2 is passed over. The override has version 1, the lowest of all, and still wins, because
    // Load checks only whether it is valid. An invalid override falls back to the tuning file.
    const Case cases[] = {
        {"shipped only", MakeTweaksFile(1, 4, 1), "", "", 1},
        {"newer download", MakeTweaksFile(1, 4, 1), MakeTweaksFile(1, 5, 2), "", 2},
        {"download of another stream", MakeTweaksFile(1, 4, 1), MakeTweaksFile(2, 5, 2), "", 1},
        {"override", MakeTweaksFile(1, 4, 1), "", MakeTweaksFile(1, 1, 3), 3},
        {"override beats a newer download", MakeTweaksFile(1, 4, 1), MakeTweaksFile(1, 5, 2),
         MakeTweaksFile(1, 1, 3), 3},
        {"override that does not load", MakeTweaksFile(1, 4, 1), "", "not a database", 1},
        {"override alone", "", "", MakeTweaksFile(1, 1, 3), 3},
        {"no file at all", "", "", "", 0},
        {"tuning file that does not load", "damaged", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes or removes all three files, so nothing is left over from the case
        // before.
        Write(kTweaksShipped, c.shipped);
        Write(kTweaksDownloaded, c.downloaded);
        Write(kTweaksOverride, c.override);
        // Set again for each case, since the previous load left its own values and two successive
        // cases may expect the same set.
        SetEveryTweak(9);
        Tweaks::Load();
        if (c.expectedSet == 0)
            EXPECT_TRUE(AllTweaksAreZero());
        else
            EXPECT_TRUE(EveryTweakIs(c.expectedSet));
    }
}

TEST_F(TweaksLoad, OverrideIsNotMergedWithTheTuningFile)
{
    Write(kTweaksShipped, MakeTweaksFile(1, 4, 1));
    // The override holds two values and no version fields, yet it is accepted. Set 1 in the tuning
    // file has no zero value, so anything merged in from it would show in the checks below.
    Write(kTweaksOverride, MakeTweaksImage([](Object root) {
              root.Set("GAME_TIME_RATIO", 30);
              root.Set("MOVE_SPEED_WALK", 1.5f);
          }));
    Tweaks::Load();
    EXPECT_EQ(Tweaks::GAME_TIME_RATIO, 30);
    EXPECT_EQ(Tweaks::MOVE_SPEED_WALK, 1.5f);
    // Present in the tuning file, absent from the override: zero.
    EXPECT_EQ(Tweaks::TWEAK_LIGHTS_ON_TIME, 0);
    EXPECT_EQ(Tweaks::CAMERA_PITCH_MIN, 0.0f);
    EXPECT_FALSE(Tweaks::DISABLE_REAL_TIME);
}

TEST_F(TweaksLoad, TheLoadRegistersTweaksOnlyWhileItRuns)
{
    Write(kTweaksShipped, MakeTweaksFile(1, 4, 1));
    Tweaks::Load();
    // The UpdatableDatabase inside Load is gone by now. Its name stays in the map with a null
    // pointer, so whoever looks up an entry has to check the pointer as well as the key.
    const auto entry = DataUpdater::s_Updatables.find("tweaks");
    ASSERT_NE(entry, DataUpdater::s_Updatables.end());
    EXPECT_EQ(entry->second, nullptr);
    EXPECT_NE(Tweaks::GetUpdatable(), nullptr);
    // The updatable is a local static, so each call returns the same object, independent of the
    // one that Load registers for its own duration.
    EXPECT_EQ(Tweaks::GetUpdatable(), Tweaks::GetUpdatable());
}

TEST_F(TweaksLoad, ContentUpdateReloadsInPlaceAndIgnoresTheOverride)
{
    Write(kTweaksShipped, MakeTweaksFile(1, 4, 1));
    Write(kTweaksOverride, MakeTweaksFile(1, 1, 3));
    Tweaks::Load();
    ASSERT_TRUE(EveryTweakIs(3));
    // The developer menu is given the addresses of the members, so a reload must write into the
    // same storage rather than replace it.
    const int* const before = &Tweaks::GAME_TIME_RATIO;

    Write(kTweaksDownloaded, MakeTweaksFile(1, 5, 2));
    // The update loads the file it is handed, without comparing versions or looking at the
    // override.
    Tweaks::GetUpdatable()->ApplyDatabaseUpdate(kTweaksDownloaded);
    EXPECT_TRUE(EveryTweakIs(2));
    EXPECT_EQ(&Tweaks::GAME_TIME_RATIO, before);

    // A copy that does not load changes nothing; nor does a missing one.
    Write(kTweaksDownloaded, "cut short");
    // The database is checked before LoadFromRoot is called. Without that check the invalid root
    // would reset every value to its default instead of leaving set 2 in place.
    Tweaks::GetUpdatable()->ApplyDatabaseUpdate(kTweaksDownloaded);
    EXPECT_TRUE(EveryTweakIs(2));
    Tweaks::GetUpdatable()->ApplyDatabaseUpdate("/updates/missing.sb");
    EXPECT_TRUE(EveryTweakIs(2));

    // The next start applies the override again.
    Write(kTweaksDownloaded, MakeTweaksFile(1, 5, 2));
    // The download is readable again and newer than the shipped file, so getting set 3 here can
    // only come from the override.
    Tweaks::Load();
    EXPECT_TRUE(EveryTweakIs(3));
}

TEST_F(TweaksLoad, OverridePathWithoutLeadingSlashIsTheSaveGamesFolder)
{
    // No tuning file is written in this test, so set 3 can be loaded only if the path without the
    // slash reaches this file.
    Write(kTweaksOverride, MakeTweaksFile(1, 1, 3));
    Database database(CString("savegames/tweaks.sb"));
    ASSERT_TRUE(database.IsValid());
    Tweaks::Load();
    EXPECT_TRUE(EveryTweakIs(3));
}

TEST_F(TweaksLoad, SaveWritesTheCurrentValuesIntoACopyOfTheSource)
{
    // The source stores one integer value as a float, keeps a field of its
    // own and a slider range, and lacks a key.
    Write(kTweaksShipped, MakeTweaksImage([](Object root) {
              WriteEveryTweak(root, 1);
              // The field has to be removed first. It exists as an integer, and setting 12.0 on it
              // directly would convert the value and keep the integer type.
              root.Unset("GAME_TIME_RATIO");
              root.Set("GAME_TIME_RATIO", 12.0f);
              root.Set("GAME_TIME_RATIO_SLIDER_MAX", 500);
              root.Set("notes", "kept");
              root.Unset("MOVE_SPEED_RUN");
          }));
    const std::string shippedBefore = TweaksFolders::Get().Read(kTweaksShipped);
    SetEveryTweak(4);
    ASSERT_TRUE(Tweaks::Save(kTweaksShipped));

    EXPECT_EQ(TweaksFolders::Get().Read(kTweaksShipped), shippedBefore);
    // The braces matter: with parentheses this line would declare a function taking a CString
    // instead of opening the database.
    Database saved{CString(kTweaksOverride)};
    ASSERT_TRUE(saved.IsValid());
    const Object root = saved.GetRoot();
    // The member is an integer, but the field keeps the float type it had in the source. The key
    // missing from the source is added under the type of its member.
    EXPECT_EQ(root.GetFieldType("GAME_TIME_RATIO").m_Type, qf::serialization::TYPE_FLOAT);
    EXPECT_EQ(root.GetFieldType("MOVE_SPEED_RUN").m_Type, qf::serialization::TYPE_FLOAT);
    EXPECT_EQ(root.GetFieldType("DISABLE_REAL_TIME").m_Type, qf::serialization::TYPE_BOOL);
    EXPECT_EQ(root.GetFieldType("TWEAK_LIGHTS_ON_TIME").m_Type, qf::serialization::TYPE_INT32);
    EXPECT_STREQ(root.Get("notes", ""), "kept");
    EXPECT_EQ(root.Get<int>("GAME_TIME_RATIO_SLIDER_MAX"), 500);
    // Save writes the values only. Slider bounds stored in the source are carried over, as the 500
    // above shows, while bounds derived from a value are not written out.
    EXPECT_FALSE(root.HasField("TWEAK_LIGHTS_ON_TIME_SLIDER_MIN"));

    // The saved file is the override of the next start.
    SetEveryTweak(9);
    Tweaks::Load();
    // This also covers the value stored as a float: integers of this size survive the conversion
    // to float and back unchanged.
    EXPECT_TRUE(EveryTweakIs(4));
}

TEST_F(TweaksLoad, SaveOfASourceThatDoesNotLoadWritesNothing)
{
    Write(kTweaksShipped, "damaged");
    EXPECT_FALSE(Tweaks::Save(kTweaksShipped));
    EXPECT_FALSE(Tweaks::Save("/published/data/missing.sb"));
    // The folder was empty at the start and Save returns before writing when the source is
    // invalid, so there is no override to find. An earlier override would likewise stay as it was.
    EXPECT_FALSE(TweaksFolders::Get().Exists(kTweaksOverride));
}

// ---- The published tuning database ------------------------------------------------

TEST_F(TweaksLoad, PublishedTuningDatabaseHoldsEveryKeyAndLoads)
{
    // The directory is a string literal supplied by the build and joins with the literal after it.
    // The bytes are then copied to the shipped path, so that Load finds them through the usual
    // mounts.
    const std::string bytes = zt::ReadFile(ZT_PUBLISHED_CONTENT_DIR "/data/tweaks.sb");
    ASSERT_FALSE(bytes.empty()) << "the content step did not publish data/tweaks.sb";
    Write(kTweaksShipped, bytes);

    // Every key is stored, under its own type, so none reads a default for
    // want of its field.
    Database database{CString(kTweaksShipped)};
    ASSERT_TRUE(database.IsValid());
    const Object root = database.GetRoot();
    for (const TweakEntry& entry : TweakEntries()) {
        // The types must match exactly here, although the reads would convert, so a value
        // published under another numeric type is reported.
        const int type = root.GetFieldType(entry.m_Key.c_str()).m_Type;
        const int expected = entry.m_Bool  ? qf::serialization::TYPE_BOOL
                             : entry.m_Int ? qf::serialization::TYPE_INT32
                                           : qf::serialization::TYPE_FLOAT;
        EXPECT_EQ(type, expected) << entry.m_Key;
    }
    // The default of -1 lies outside the accepted range, so a missing field or one that does not
    // convert fails the check.
    EXPECT_GE(root.Get<int>("stream_version", -1), 0);
    EXPECT_GE(root.Get<int>("version", -1), 0);

    Tweaks::Load();
    EXPECT_EQ(Tweaks::GAME_TIME_RATIO, 60);
    EXPECT_TRUE(Tweaks::DIG_TREASURE_ENABLED);
    EXPECT_FALSE(Tweaks::UI_DEBUG);
    EXPECT_FLOAT_EQ(Tweaks::MOVE_SPEED_WALK, 0.08f);
    EXPECT_LT(Tweaks::CAMERA_PITCH_MIN, Tweaks::CAMERA_PITCH_MAX);
    EXPECT_LT(Tweaks::CAMERA_MIN_ZOOM_IPAD, Tweaks::CAMERA_MAX_ZOOM_IPAD);
    EXPECT_LT(Tweaks::HAUNTED_MIN_FREQ, Tweaks::HAUNTED_MAX_FREQ);
    EXPECT_EQ(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R0, 255);
    // Every value came from the file: the load reads what the root holds.
    for (const TweakEntry& entry : TweakEntries()) {
        // The default passed to each read below is made to differ from the member, by negating the
        // flag or adding 1. If the field were missing or did not convert, the read would return
        // that default and the comparison would fail.
        const char* key = entry.m_Key.c_str();
        if (entry.m_Bool)
            EXPECT_EQ(*entry.m_Bool, root.Get<bool>(key, !*entry.m_Bool)) << key;
        else if (entry.m_Int)
            EXPECT_EQ(*entry.m_Int, root.Get<int>(key, *entry.m_Int + 1)) << key;
        else
            EXPECT_EQ(*entry.m_Float, root.Get<float>(key, *entry.m_Float + 1.0f)) << key;
    }
}

} // namespace
