// Reading whole numbers from texts, texts from the game's string tables, the
// language switch, and the localised text of numbers, clock times, weekdays
// and durations.
#include "ui/StringHelper.h"

#include "RecordingTelemetry.h"
#include "TestSupport.h"
#include "game/IGameApplication.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/locale/Locale.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/Widget.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::String;
using qf::app::StringHelper;
using qf::app::Symbol;
using StringPairs = std::vector<std::pair<const char*, const char*>>;

// Builds the layout the text manager reads: the root's "stringdata" object with an array
// "stringpairs" of id and text objects. The save goes through the virtual file system, so a
// writable folder must be mounted at the path first. False means that the save failed, which
// callers turn into a fatal assertion, as later checks would have no table to read.
bool WriteStringTable(const char* virtualPath, const StringPairs& pairs)
{
    qf::serialization::Database database;
    // The array is created with the number of pairs as its size, so each index in the loop lies
    // within it.
    qf::serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), int(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
        array.GetOrCreateObject(int(i)).Set("stringid", pairs[i].first);
        array.GetOrCreateObject(int(i)).Set("string", pairs[i].second);
    }
    return database.Save(virtualPath);
}

// Turns a literal into the String type the helper returns, so that a comparison is between two
// texts of the same kind.
String Wide(const char* text)
{
    return qf::StringFromCString(text);
}

// The parser is static and touches no table, so these cases need no mounts and no helper of their
// own.
TEST(StringHelper, TryStringToIntReadsFromTheEndAndNeverOverflows)
{
    struct Case {
        const char* m_Text;
        bool m_Parses;
        int m_Value;
    };
    // Worked example for "1-2": the 2 at position 0 gives 2, the "-" makes it -2, and the 1 at
    // position 2 adds 100, so 98. The "-" takes up a position too. "9-9999999999" first reads ten
    // nines, negates them and then adds 9 * 10^11, which ends far outside int. Leading zeros add
    // nothing at whatever position, so a long text can still parse.
    const Case cases[] = {
        { "0", true, 0 },
        { "42", true, 42 },
        { "-42", true, -42 },
        { "-7", true, -7 },
        { "007", true, 7 },
        { "", true, 0 },
        // A "-" negates what was read after it.
        { "-", true, 0 },
        { "--5", true, 5 },
        { "1-2", true, 98 },
        { "2147483647", true, 2147483647 },
        { "-2147483648", true, INT_MIN },
        { "0000000000042", true, 42 },
        { "-0000000000000000000000000000000000000000001", true, -1 },
        { "2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "99999999999", false, 0 },
        { "9999999999999999999999999999999999999999", false, 0 },
        { "1000000000000000000000000", false, 0 },
        { "9-9999999999", false, 0 },
        { "4x2", false, 0 },
        { "+3", false, 0 },
        { " 1", false, 0 },
        { "1 ", false, 0 },
        { "1e3", false, 0 },
        { "0x10", false, 0 },
        { nullptr, false, 0 },
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a failing parse that left the output alone would be noticed:
        // failure must write 0.
        int value = 12345;
        EXPECT_EQ(StringHelper::TryStringToInt(c.m_Text, value), c.m_Parses) << (c.m_Text ? c.m_Text : "null");
        EXPECT_EQ(value, c.m_Value) << (c.m_Text ? c.m_Text : "null");
    }
    // Both calls must give the same object, since the language and its tables are shared through
    // it.
    EXPECT_EQ(&StringHelper::GetInstance(), &StringHelper::GetInstance());
}

// Uses the shared instance instead of a fresh one, to show that a helper that already exists picks
// up new content once it is told to reload.
TEST(StringHelper, LooksIdsUpInTheMainTableAfterTheMountsChange)
{
    const std::string root = zt::MakeTempDir("strings");
    // The mounts are global to the process, so whatever an earlier test left has to go before this
    // test's folder is mounted.
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(root.c_str()), "/published");
    {
        // The scope ends the database's life before the helper reads the saved table, so the texts
        // below come from the file.
        qf::serialization::Database database;
        qf::serialization::Array pairs = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
            "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 2);
        pairs.GetOrCreateObject(0).Set("stringid", "STRING_TEST_GREETING");
        // A text with letters outside ASCII checks that they survive the save, the load and the
        // conversion to String.
        pairs.GetOrCreateObject(0).Set("string", "Grüß dich");
        pairs.GetOrCreateObject(1).Set("stringid", "STRING_TEST_EMPTY");
        ASSERT_TRUE(database.Save(StringHelper::kMainTablePath));
    }
    StringHelper& strings = StringHelper::GetInstance();
    // The instance may have been made by an earlier test, when nothing was mounted here. Without
    // this reload it would answer from the tables of that time.
    strings.RefreshStringsWithDifferentVFS();

    String text = Wide("untouched");
    EXPECT_TRUE(strings.GetStringIfExists(Symbol("STRING_TEST_GREETING"), text));
    EXPECT_EQ(text, Wide("Grüß dich"));
    // An entry with an empty text still counts as found: the result is true and the output is
    // emptied. That is how it differs from a missing id.
    EXPECT_TRUE(strings.GetStringIfExists(Symbol("STRING_TEST_EMPTY"), text));
    EXPECT_TRUE(text.empty());
    // The look-up before has emptied the text, so it is filled again to show that a miss leaves it
    // alone.
    text = Wide("untouched");
    EXPECT_FALSE(strings.GetStringIfExists(Symbol("STRING_TEST_MISSING"), text));
    EXPECT_EQ(text, Wide("untouched"));
    EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_TEST_GREETING")), Wide("Grüß dich"));
    // Here a missing id gives the same empty text as an empty entry would; code that must tell the
    // two apart needs GetStringIfExists.
    EXPECT_TRUE(strings.GetLocalizedString(Symbol("STRING_TEST_MISSING")).empty());
    // With the mounts gone the reload finds no main table, and the old greeting must disappear
    // instead of lingering from the previous load. This also keeps the shared instance from
    // carrying this test's texts into later tests.
    qf::VFS::GetVFS()->Clear();
    strings.RefreshStringsWithDifferentVFS();
    EXPECT_FALSE(strings.GetStringIfExists(Symbol("STRING_TEST_GREETING"), text));
}

// A string helper of its own per test, built over "/published" as the test
// left it.
class FreshStringHelper : public StringHelper {
public:
    // Opens the protected constructor to the tests. Construction itself reads the locales and
    // tables, so mounts and files must be in place before an object of this class is made.
    FreshStringHelper() = default;
};

// The texts the formatters are checked against: each tells which identifier
// it came from and where its placeholders went.
const StringPairs& FormatterTexts()
{
    // The numbers in the weekday identifiers are flag values (1, 2, 4), not day indices. The
    // separator text is ", " and not a plain space, so an expected result shows whether a
    // formatter used that entry or put in a space of its own. "{1:d2}" pads the minute to two
    // digits, while the timer formats have no padding.
    static const StringPairs s_Texts = {
        { "STRING_TIMER_DAY", "a day" },
        { "STRING_TIMER_DAY_SHORT", "1d" },
        { "STRING_TIMER_DAYS", "{0} days" },
        { "STRING_TIMER_DAYS_SHORT", "{0}d" },
        { "STRING_TIMER_HOUR", "an hour" },
        { "STRING_TIMER_HOUR_SHORT", "1h" },
        { "STRING_TIMER_HOURS", "{0} hours" },
        { "STRING_TIMER_HOURS_SHORT", "{0}h" },
        { "STRING_TIMER_MINUTE", "a minute" },
        { "STRING_TIMER_MINUTE_SHORT", "1m" },
        { "STRING_TIMER_MINUTES", "{0} minutes" },
        { "STRING_TIMER_MINUTES_SHORT", "{0}m" },
        { "STRING_TIMER_SECOND", "a second" },
        { "STRING_TIMER_SECOND_SHORT", "1s" },
        { "STRING_TIMER_SECONDS", "{0} seconds" },
        { "STRING_TIMER_SECONDS_SHORT", "{0}s" },
        { "STRING_TIMER_SINGLECHAR_H", "{0}:{1}:{2}" },
        { "STRING_TIMER_SINGLECHAR_M", "{0}:{1}" },
        { "STRING_TIMER_SINGLECHAR_S", "{0}!" },
        { "STRING_TIME_FORMAT_HMS", "{0}h{1}m{2}s" },
        { "STRING_TIME_FORMAT", "{0}:{1:d2} {2}" },
        { "STRING_TIME_AM", "AM" },
        { "STRING_TIME_PM", "PM" },
        { "STRING_WORKHOURS_FORMAT", "{0} to {1}" },
        { "STRING_FORMAT_NEGATIVE", "-{0}" },
        { "STRING_FORMAT_POSITIVE", "+{0}" },
        { "STRING_PERCENT_FORMAT", "{0}%" },
        { "STRING_SPACE", ", " },
        { "STRING_DAY_1", "Monday" },
        { "STRING_DAY_2", "Tuesday" },
        { "STRING_DAY_4", "Wednesday" },
        { "STRING_DAY_SHORT_1", "Mon" },
        { "STRING_DAY_SHORT_2", "Tue" },
        { "STRING_DAY_SHORT_4", "Wed" },
        { "STRING_HELLO", "Hello" },
    };
    return s_Texts;
}

// The weekday table as the definitions answer it: one identifier per flag.
Symbol StringTestDaySymbol(const char* key, int dayFlags)
{
    // For "short_description" and flag 4 this gives STRING_DAY_SHORT_4. The flag is written as a
    // number, so only single flags with an entry in the table find a text; a combined value such
    // as 6 would name an entry that is not there.
    const std::string prefix = std::string(key) == "short_description" ? "STRING_DAY_SHORT_" : "STRING_DAY_";
    return Symbol((prefix + std::to_string(dayFlags)).c_str());
}

// Gives each formatter test its own folder, main table and helper. The set-up order matters: mount
// the folder, write the table, then construct the helper that loads it.
class StringHelperFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("string-formats");
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), "/published");
        ASSERT_TRUE(WriteStringTable(StringHelper::kMainTablePath, FormatterTexts()));
        // Made only now because the constructor loads the main table; a helper made before the
        // save would have none of these texts.
        m_Strings = std::make_unique<FreshStringHelper>();
        // The look-up is static, so it serves every helper in the process and TearDown has to take
        // it out again.
        StringHelper::InstallDaySymbolFunction(&StringTestDaySymbol);
    }
    void TearDown() override
    {
        // Removed so that later tests do not get weekday names from this fixture by accident.
        StringHelper::InstallDaySymbolFunction(nullptr);
        m_Strings.reset();
        qf::VFS::GetVFS()->Clear();
    }

    std::string m_Root;
    // Held by pointer so that construction can wait for the mounts; a plain member would be
    // constructed before SetUp runs.
    std::unique_ptr<FreshStringHelper> m_Strings;
};

// Runs the long and the short form over the same durations, which shows where the two choose
// different units.
TEST_F(StringHelperFormatTest, DurationsTakeTheLargestUnitThatFits)
{
    struct Case {
        int m_Seconds;
        const char* m_Long;
        const char* m_Short;
    };
    // Smaller units are cut off, not rounded: 7199 seconds are 1 hour, 59 minutes and 59 seconds
    // and still read "an hour". Exactly one of a unit takes its own text without a placeholder.
    // For 2 * 86400 + 3600 the hour part is 1, so the long form counts 2 * 24 + 1 = 49 hours. Zero
    // and negative values end up at the seconds text with their sign kept.
    const Case cases[] = {
        // A day and an hour: hours in the long form, the day in the short.
        { 90000, "25 hours", "1d" },
        { 86400, "a day", "1d" },
        { 2 * 86400, "2 days", "2d" },
        { 2 * 86400 + 3600, "49 hours", "2d" },
        { 7200, "2 hours", "2h" },
        { 3600, "an hour", "1h" },
        { 7199, "an hour", "1h" },
        { 120, "2 minutes", "2m" },
        { 119, "a minute", "1m" },
        { 60, "a minute", "1m" },
        { 59, "59 seconds", "59s" },
        { 1, "a second", "1s" },
        { 0, "0 seconds", "0s" },
        { -5, "-5 seconds", "-5s" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_Strings->TimerString(c.m_Seconds), Wide(c.m_Long)) << c.m_Seconds;
        EXPECT_EQ(m_Strings->TimerStringShort(c.m_Seconds), Wide(c.m_Short)) << c.m_Seconds;
    }
}

// Unlike the single-unit forms, this one strings several units together, and the space after the
// last unit is part of the expected text.
TEST_F(StringHelperFormatTest, CompleteDurationsListTheirUnitsEachFollowedByASpace)
{
    struct Case {
        int m_Seconds;
        const char* m_Text;
    };
    // 545 seconds are 9 minutes and 5 seconds, so both are shown. In 3605 the 5 seconds are
    // dropped because there is an hour, and 90061 = 86400 + 3600 + 60 + 1 loses its last second
    // the same way. Units that are zero are skipped, so 0 seconds gives the empty text and not
    // "0s".
    const Case cases[] = {
        { 629, "10m " },        // from ten minutes on, seconds are dropped
        { 630, "11m " },        // and half a minute rounds up
        { 545, "9m 5s " },
        { 540, "9m " },
        { 3605, "1h " },
        { 3660, "1h 1m " },
        { 90061, "1d 1h 1m " },
        { 86400 + 5, "1d " },
        { 59, "59s " },
        { 1, "1s " },
        { 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Strings->TimerStringComplete(c.m_Seconds), Wide(c.m_Text)) << c.m_Seconds;
}

// Covers two formatters in one table, since both decide how many units of a duration are shown.
TEST_F(StringHelperFormatTest, ClockDurationsFoldDaysIntoHoursBelowTheDayLimit)
{
    struct Case {
        int m_Seconds;
        int m_Limit; // days for HMS, units for the limited form
        // Chooses the formatter, and with it the meaning of the limit.
        bool m_Hms;
        const char* m_Text;
    };
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second. Below a limit of 2 days the day
    // folds into 24 + 1 = 25 hours; with a limit of 0 any duration is at the limit, so just "1d"
    // is left. In the limited form 3725 seconds are 1 hour, 2 minutes and 5 seconds, and a budget
    // of 2 stops after the minutes. Once a larger unit is shown, a zero below it is shown too and
    // uses up budget, as in "1d 0h". A budget larger than the number of units adds nothing: 125
    // seconds read the same with 2 and 3.
    const Case cases[] = {
        { 90061, 2, true, "25h1m1s" },
        { 59, 1, true, "0h0m59s" },
        // From the limit on: the largest unit alone.
        { 90061, 0, true, "1d" },
        { 3700, 0, true, "1h" },
        { 150, 0, true, "2 minutes" },
        { 59, 0, true, "0 minutes" },
        { 2 * 86400 + 3600, 1, true, "2d" },
        { 90061, 2, false, "1d 1h" },
        { 3725, 2, false, "1h 2 minutes" },
        { 125, 2, false, "2 minutes 5s" },
        { 125, 3, false, "2 minutes 5s" },
        { 90061, 3, false, "1d 1h 1 minutes" },
        { 90061, 4, false, "1d 1h 1 minutes 1s" },
        // Whole days without hours: the hours place shows 0 hours.
        { 86400, 2, false, "1d 0h" },
        { 2 * 86400 + 30, 2, false, "2d 0h" },
        { 2 * 86400 + 30, 4, false, "2d 0h 0 minutes 30s" },
        // A budget of none never runs out.
        { 90061, 0, false, "1d 1h 1 minutes 1s" },
        { 90061, INT_MIN, false, "1d 1h 1 minutes 1s" },
    };
    for (const Case& c : cases) {
        const String text = c.m_Hms ? m_Strings->TimerStringHMS(c.m_Seconds, c.m_Limit)
                                    : m_Strings->TimerStringLimitedHighestDenominations(c.m_Seconds, c.m_Limit);
        // The message names the formatter and the limit, because the same number of seconds occurs
        // in several rows.
        EXPECT_EQ(text, Wide(c.m_Text)) << c.m_Seconds << (c.m_Hms ? " hms " : " limited ") << c.m_Limit;
    }
}

TEST_F(StringHelperFormatTest, SingleCharDurationsAndClockTimes)
{
    // 3725 = 1 * 3600 + 2 * 60 + 5. The placeholders carry no width, so minutes and seconds appear
    // without a leading zero.
    EXPECT_EQ(m_Strings->TimerStringSingleCharFormat(3725), Wide("1:2:5"));
    // There is no day place in this form: the day is folded into 24 + 1 = 25 hours.
    EXPECT_EQ(m_Strings->TimerStringSingleCharFormat(90061), Wide("25:1:1"));
    EXPECT_EQ(m_Strings->TimerStringSingleCharFormat(125), Wide("2:5"));
    EXPECT_EQ(m_Strings->TimerStringSingleCharFormat(45), Wide("45!"));

    struct Case {
        int m_Hour;
        int m_Minute;
        const char* m_Text;
    };
    // Hour 0 and hour 12 both show as 12 and differ in the AM or PM text alone. Hour 25 wraps
    // round to 1 in the morning, so a shift that runs past midnight can be passed on as it is.
    const Case cases[] = {
        { 0, 5, "12:05 AM" }, { 12, 0, "12:00 PM" }, { 25, 0, "1:00 AM" },
        { 13, 30, "1:30 PM" }, { 11, 59, "11:59 AM" }, { 23, 59, "11:59 PM" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Strings->TimeToString(c.m_Hour, c.m_Minute), Wide(c.m_Text)) << c.m_Hour << ":" << c.m_Minute;
    // The end is 1050 minutes after midnight: 1050 / 60 gives hour 17 and leaves 30, hence 5:30
    // PM.
    EXPECT_EQ(m_Strings->WorkHoursToString(9 * 60, 17 * 60 + 30), Wide("9:00 AM to 5:30 PM"));
}

TEST_F(StringHelperFormatTest, PercentagesAndSignedValues)
{
    struct PercentCase {
        float m_Fraction;
        const char* m_Text;
    };
    // Values outside 0 to 1 are held at the ends. 0.999 gives 99 because the fraction is cut off,
    // so 100% does not show before the whole is reached. Not a number compares false with
    // everything, so it needs its own row: range checks alone could let it through.
    const PercentCase percents[] = {
        { 1.5f, "100%" }, { -0.2f, "0%" }, { 0.999f, "99%" }, { 0.5f, "50%" },
        { 1.0f, "100%" }, { 0.0f, "0%" }, { std::nanf(""), "0%" },
    };
    for (const PercentCase& c : percents)
        EXPECT_EQ(m_Strings->FloatToPercentString(c.m_Fraction), Wide(c.m_Text)) << c.m_Fraction;

    struct SignedCase {
        int m_Value;
        const char* m_Text;
    };
    // Zero takes the positive format. The magnitude of INT_MIN is 2147483648, one more than int
    // can hold, so this row fails if the value is negated as an int.
    const SignedCase signedValues[] = {
        { 0, "+0" }, { 12, "+12" }, { -7, "-7" }, { INT_MAX, "+2147483647" }, { INT_MIN, "-2147483648" },
    };
    for (const SignedCase& c : signedValues)
        EXPECT_EQ(m_Strings->IntToSignedString(c.m_Value), Wide(c.m_Text)) << c.m_Value;
    // The format is whichever identifier the caller passes; the percent text serves here because
    // it holds "{0}".
    EXPECT_EQ(m_Strings->IntToString(42, Symbol("STRING_PERCENT_FORMAT")), Wide("42%"));
}

TEST_F(StringHelperFormatTest, DayFlagsPutTheSeparatorBeforeEveryDayButTheFirstBit)
{
    struct Case {
        int m_Mask;
        bool m_Short;
        const char* m_Text;
    };
    // A mask of 5 is 1 + 4, so bit 0 gives "Mon" without a separator and bit 2 gives ", Wed". A
    // mask of 0 visits no day and leaves the text empty.
    const Case cases[] = {
        // Bits 1 and 2: the separator comes first, as it goes by bit number.
        { 6, false, ", Tuesday, Wednesday" },
        { 1, false, "Monday" },
        { 5, true, "Mon, Wed" },
        { 7, true, "Mon, Tue, Wed" },
        { 0, false, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Strings->DayFlagsToString(c.m_Mask, c.m_Short), Wide(c.m_Text)) << c.m_Mask;

    // Without the definitions' look-up the days have no names.
    StringHelper::InstallDaySymbolFunction(nullptr);
    // Both set bits of 6 still bring their separator, while the names after them are empty, so two
    // separators are all that is left.
    EXPECT_EQ(m_Strings->DayFlagsToString(6, false), Wide(", , "));
}

// Shows the two ways a text reaches a node: directly through the helper, or by an identifier that
// waits for the localise event.
TEST_F(StringHelperFormatTest, TextNodesAndWidgetsResolveTheirIdentifiersHere)
{
    auto text = std::make_shared<qf::scene2d_new::Text>(nullptr);
    m_Strings->SetTextNodeString(text, Symbol("STRING_HELLO"));
    EXPECT_EQ(text->GetText(), Wide("Hello"));

    auto widget = std::make_shared<qf::scene2d_new::layouts::Widget>();
    auto child = std::make_shared<qf::scene2d_new::Text>(nullptr);
    // This stores the identifier only. The node has no text until an event brings it a text
    // manager, which the check before LocalizeWidget confirms.
    child->SetLocalizedText(qf::Symbol("STRING_TIME_AM"));
    widget->AppendChild(child);
    EXPECT_TRUE(child->GetText().empty());
    // The event goes to the parent alone; the child's text shows that it is passed down the tree.
    m_Strings->LocalizeWidget(widget);
    EXPECT_EQ(child->GetText(), Wide("AM"));
    // A null widget and a null node are ignored. The test has no value to compare here; getting
    // past both calls is the check.
    m_Strings->LocalizeWidget(nullptr);
    m_Strings->SetTextNodeString(nullptr, Symbol("STRING_HELLO"));
}

// The application as the language switch reaches it: its mounts put back
// the base mounts, lay the current language's folder (below `languages`)
// over "/published" and reload the helper's tables.
class LocaleTestApplication : public qf::app::IGameApplication {
public:
    // The helper is borrowed and must outlive this object. The base mount function has to clear
    // the old mounts itself, or the previous language's folder would stay mounted under the new
    // one.
    LocaleTestApplication(std::function<void()> mountBase, std::string languages, StringHelper* strings)
        : m_MountBase(std::move(mountBase)), m_Languages(std::move(languages)), m_Strings(strings)
    {
    }

    qf::app::MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    // Runs inside SetLocale, after the new locale has been made current, and so can ask the locale
    // for its folder. The order is fixed: base mounts, then the language folder on top, then the
    // reload, which must see the finished mounts.
    void SetupVFSMounts() override
    {
        ++m_MountCount;
        m_MountBase();
        // With "fr_FR" current in the first locale test this gives the root followed by "/FRA_FR".
        const std::string folder = m_Languages + "/" + qf::Locale::GetLocale()->GetStringFolder().c_str();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()),
                                 "/published");
        m_Strings->RefreshStringsWithDifferentVFS();
    }

    // Counts the mount runs over the object's whole life, so a refused switch shows as a number
    // that did not grow.
    int m_MountCount = 0;

private:
    std::function<void()> m_MountBase;
    std::string m_Languages;
    StringHelper* m_Strings;
};

// Writes a locale database with two entries that differ in each field the switch acts on: "zorb"
// is the language the platform SDK is told, "hal" the folder of the language's strings, and
// "group_separator" ends up in the default format options.
bool WriteTwoLocales(const char* virtualPath)
{
    struct LocaleRecord {
        const char* m_Id;
        const char* m_Zorb;
        const char* m_Folder;
        int m_GroupSeparator;
    };
    const LocaleRecord records[] = { { "en_US", "en", "ENG_US", ',' }, { "fr_FR", "fr", "FRA_FR", ' ' } };
    qf::serialization::Database database;
    qf::serialization::Array locales = database.GetRoot().GetOrCreateArray(
        "locales", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 2);
    for (int i = 0; i < 2; ++i) {
        qf::serialization::Object record = locales.GetOrCreateObject(i);
        record.Set("localeid", records[i].m_Id);
        record.Set("zorb", records[i].m_Zorb);
        record.Set("hal", records[i].m_Folder);
        record.Set("group_separator", records[i].m_GroupSeparator);
    }
    return database.Save(virtualPath);
}

// The main table exists in the language folders only, so the greeting tells which folder is
// mounted, while the locales and the header table lie in the root and are shared by both
// languages.
TEST(StringHelperLocale, ConstructionAndLanguageSwitchFollowTheLocales)
{
    const std::string root = zt::MakeTempDir("two-locales");
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    const auto files = std::make_shared<qf::PosixFileSystem>();
    vfs->Mount(files, qf::CString(root.c_str()), "/published");
    ASSERT_TRUE(WriteTwoLocales(StringHelper::kLocaleDatabasePath));
    ASSERT_TRUE(WriteStringTable(StringHelper::kHeaderTablePath, { { "STRING_HEADER", "header" } }));
    // The folders must exist before they are mounted and written to below.
    ASSERT_EQ(zt::RunCommand("mkdir -p '" + root + "/ENG_US' '" + root + "/FRA_FR'"), 0);
    // Each language folder is mounted alone while its table is written, so that the same virtual
    // path leads to a different real file each time.
    vfs->Clear();
    vfs->Mount(files, qf::CString((root + "/ENG_US").c_str()), "/published");
    ASSERT_TRUE(WriteStringTable(StringHelper::kMainTablePath, { { "STRING_HELLO", "Hello" } }));
    vfs->Clear();
    vfs->Mount(files, qf::CString((root + "/FRA_FR").c_str()), "/published");
    ASSERT_TRUE(WriteStringTable(StringHelper::kMainTablePath, { { "STRING_HELLO", "Bonjour" } }));

    // The engine's tables before construction are copied; later ones are not.
    ASSERT_TRUE(WriteStringTable("/published/engine_before.sb", { { "STRING_ENGINE", "engine" } }));
    // The engine's table was saved in the French folder, which is still mounted at this point.
    // Once English is mounted that path no longer leads to the file, so the helper can have the
    // text only from the copy taken at construction.
    qf::TextManager* engine = qf::TextManager::GetInstance();
    ASSERT_NE(engine, nullptr);
    engine->LoadStringTable("/published/engine_before.sb");

    // English mounted, as the application does at start-up.
    vfs->Clear();
    vfs->Mount(files, qf::CString(root.c_str()), "/published");
    // Mounted after the root and therefore on top of it: the main table comes from here and the
    // locales still come from the root.
    vfs->Mount(files, qf::CString((root + "/ENG_US").c_str()), "/published");
    // Must exist before the helper, because the constructor already tells the platform SDK the
    // language.
    qf::zorb::RecordingLanguages languages;
    FreshStringHelper strings;
    // Loaded into the engine's manager after the helper took its copy; the checks below show that
    // the two sets of tables are separate from then on.
    engine->LoadStringTable("/published/engine_after.sb");
    ASSERT_NE(qf::Locale::GetLocale(), nullptr);
    EXPECT_EQ(std::string(qf::Locale::GetLocale()->GetId().c_str()), "en_US");
    EXPECT_EQ(languages.Get(), (std::vector<std::string> { "en" }));
    EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_HELLO")), Wide("Hello"));
    EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_HEADER")), Wide("header"));
    EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_ENGINE")), Wide("engine"));
    EXPECT_NE(strings.GetStringTable("/published/engine_before.sb"), nullptr);
    EXPECT_EQ(strings.GetStringTable("/published/engine_after.sb"), nullptr);
    // The three are the engine table copied at construction, the header table and the main table.
    EXPECT_EQ(strings.GetStringTableCount(), 3u);

    const auto mountRoot = [&] {
        vfs->Clear();
        vfs->Mount(files, qf::CString(root.c_str()), "/published");
    };
    LocaleTestApplication application(mountRoot, root, &strings);
    // SetLocale reaches the mounts through the registered application, so without this no language
    // folder would be swapped.
    qf::app::RegisterApplication(&application);

    // The told languages are those of one step, as the recorder is cleared before each; the mount
    // count is a running total.
    struct Step {
        const char* m_Locale;
        bool m_Persist;
        const char* m_Current;
        std::vector<std::string> m_ToldLanguages;
        int m_Mounts;
        const char* m_Hello;
        int m_GroupSeparator;
    };
    // The steps build on each other: after the two unknown ids French must still be in place, and
    // the last step has to move mounts, tables and separator back to English although nothing is
    // saved.
    const Step steps[] = {
        { "fr_FR", true, "fr_FR", { "fr" }, 1, "Bonjour", ' ' },
        // Unknown: language, mounts and tables stay.
        { "de_DE", true, "fr_FR", {}, 1, "Bonjour", ' ' },
        { "", false, "fr_FR", {}, 1, "Bonjour", ' ' },
        // Not persisted: the platform SDK is not told.
        { "en_US", false, "en_US", {}, 2, "Hello", ',' },
    };
    for (const Step& step : steps) {
        languages.Clear();
        strings.SetLocale(step.m_Locale, step.m_Persist);
        EXPECT_EQ(std::string(qf::Locale::GetLocale()->GetId().c_str()), step.m_Current) << step.m_Locale;
        EXPECT_EQ(languages.Get(), step.m_ToldLanguages) << step.m_Locale;
        EXPECT_EQ(application.m_MountCount, step.m_Mounts) << step.m_Locale;
        EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_HELLO")), Wide(step.m_Hello)) << step.m_Locale;
        // The separator lives in the process-wide format options, so a switch also changes how
        // numbers are grouped in texts made elsewhere.
        EXPECT_EQ(qf::FormatOptions::Default.m_GroupSeparator, step.m_GroupSeparator) << step.m_Locale;
    }

    // The application is a local object, so it must be deregistered before it goes out of scope.
    qf::app::DeregisterApplication(&application);
    // The current locale is global as well; this puts the default back for the tests that follow.
    qf::Locale::InitDefault();
    vfs->Clear();
}

// The published locales ("en", "fr") over the two-locale fixture: each
// language's folder is mounted over the fixture's root, as the game mounts
// its language's folder over its content.
TEST(StringHelperLocale, TwoLocalesFixtureSwitchesEnglishToFrench)
{
    const std::string fixture = ZT_TWO_LOCALES_DIR;
    qf::VFS* vfs = qf::VFS::GetVFS();
    const auto files = std::make_shared<qf::PosixFileSystem>();
    // The choice is saved below the documents, which are the test's own.
    const std::string documents = zt::MakeTempDir("two-locales-documents");
    // The published data folder is mounted over the fixture's, so the locale database is the
    // published one while the strings come from the fixture. This runs again on every switch and
    // clears the mounts first.
    const auto mountStart = [&] {
        vfs->Clear();
        vfs->Mount(files, qf::CString(fixture.c_str()), "/published");
        vfs->Mount(files, qf::CString(ZT_PUBLISHED_CONTENT_DIR "/data"), "/published/data");
        vfs->Mount(files, qf::CString(documents.c_str()), "/");
    };
    mountStart();
    qf::zorb::RecordingLanguages languages;
    FreshStringHelper strings;
    // Checked first, since without French the switches below would be refused and fail for a less
    // obvious reason.
    ASSERT_NE(qf::Locale::GetLocale("fr"), nullptr) << "the published locales hold French";
    // The root copy is English.
    EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_OKAY")), Wide("OK"));

    // The language folders lie below the fixture's "strings" folder, so that is the base to which
    // the locale's folder name is added.
    LocaleTestApplication application(mountStart, fixture + "/strings", &strings);
    qf::app::RegisterApplication(&application);

    struct Step {
        const char* m_Locale;
        const char* m_Current;
        int m_Mounts;
        const char* m_Okay;
        const char* m_Time;
    };
    // The first step picks the language that is already current and still counts a mount: a known
    // id goes through the whole switch. In "12 h 05 " the trailing space is what the format leaves
    // in front of the empty AM text.
    const Step steps[] = {
        { "en", "en", 1, "OK", "12:05 AM" },
        { "fr", "fr", 2, "D'accord", "12 h 05 " },
        // Unknown: language, mounts and tables stay.
        { "xx", "fr", 2, "D'accord", "12 h 05 " },
        { "en", "en", 3, "OK", "12:05 AM" },
    };
    for (const Step& step : steps) {
        strings.SetLocale(step.m_Locale, true);
        EXPECT_EQ(std::string(qf::Locale::GetLocale()->GetId().c_str()), step.m_Current) << step.m_Locale;
        EXPECT_EQ(application.m_MountCount, step.m_Mounts) << step.m_Locale;
        EXPECT_EQ(strings.GetLocalizedString(Symbol("STRING_OKAY")), Wide(step.m_Okay)) << step.m_Locale;
        // The French fixture has no AM text: its place stays empty.
        EXPECT_EQ(strings.TimeToString(0, 5), Wide(step.m_Time)) << step.m_Locale;
    }
    // The recorder is not cleared in this test. The first "en" comes from construction and the
    // other three from the accepted switches; the unknown id adds none.
    EXPECT_EQ(languages.Get(), (std::vector<std::string> { "en", "en", "fr", "en" }));

    qf::app::DeregisterApplication(&application);
    qf::Locale::InitDefault();
    vfs->Clear();
}

} // namespace
