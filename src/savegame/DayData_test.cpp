// The day table: day bits translated by name whatever order the file
// declares them in, first matches in file order, and empty answers.
#include "savegame/DayData.h"

#include "savegame/DefinitionsTestSupport.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// The tests ship a day table built in code, load it through DayData and compare the answers with
// fixed cases. ShipDays writes the table into the folder that the base fixture mounts afresh for
// each test, so it has to run before LoadDays reads it. Flags are compared with the program's own
// DayData bits, never with the stored ones, which shows that the translation took place. The last
// test ships nothing and checks the answers without a table.
class DayDataTest : public test::DefinitionTablesTest {
public:
    // Records in the program's weekday order; "DayEnum" declares the names
    // as Sun, Wed, Mon, Fri, Tue, Sat, Thu, Holiday, so each record stores
    // the bit of its day's position there.
    void ShipDays()
    {
        serialization::Database database;
        test::AddStoredEnum(database, "DayEnum", {"Sun", "Wed", "Mon", "Fri", "Tue", "Sat", "Thu", "Holiday"});
        struct Day {
            Symbol m_Id;
            const char* m_Name;
            int m_StoredBit;
        };
        const Day days[] = {
            {SYMBOL_DAY_MON, "MON", 2}, {SYMBOL_DAY_TUE, "TUE", 4}, {SYMBOL_DAY_WED, "WED", 1},
            {SYMBOL_DAY_THU, "THU", 6}, {SYMBOL_DAY_FRI, "FRI", 3}, {SYMBOL_DAY_SAT, "SAT", 5},
            {SYMBOL_DAY_SUN, "SUN", 0}, {Symbol("DAY_HOLIDAY"), "HOLIDAY", 7},
        };
        serialization::Array array = test::MakeRecords(database.GetRoot(), "day_array", int(std::size(days)));
        for (size_t i = 0; i < std::size(days); ++i) {
            serialization::Object record = array.GetOrCreateObject(int(i));
            record.Set("dayid", days[i].m_Id);
            record.Set("description", Symbol((std::string("STR_DAY_") + days[i].m_Name).c_str()));
            record.Set("short_description", Symbol((std::string("STR_SHORT_") + days[i].m_Name).c_str()));
            // Monday stands third in the stored enum, so its record holds 1 << 2 = 4, while the
            // holiday record holds 1 << 7 = 128.
            record.Set<int32_t>("day_flag", 1 << days[i].m_StoredBit);
        }
        Ship("days", database);
    }
};

TEST_F(DayDataTest, DayBitsTranslateByNameWhateverTheStoredOrder)
{
    ShipDays();
    DayData days;
    days.LoadDays();
    struct Case {
        Symbol m_Day;
        int m_Flag;
        const char* m_Description;
    };
    const Case cases[] = {
        {SYMBOL_DAY_MON, DayData::Mon, "STR_DAY_MON"}, {SYMBOL_DAY_TUE, DayData::Tue, "STR_DAY_TUE"},
        {SYMBOL_DAY_WED, DayData::Wed, "STR_DAY_WED"}, {SYMBOL_DAY_THU, DayData::Thu, "STR_DAY_THU"},
        {SYMBOL_DAY_FRI, DayData::Fri, "STR_DAY_FRI"}, {SYMBOL_DAY_SAT, DayData::Sat, "STR_DAY_SAT"},
        {SYMBOL_DAY_SUN, DayData::Sun, "STR_DAY_SUN"},
        // A name the program lacks has no bit.
        {Symbol("DAY_HOLIDAY"), 0, "STR_DAY_HOLIDAY"},
        {Symbol("DAY_NONE"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Day.c_str());
        EXPECT_EQ(days.GetFlagFromDay(c.m_Day), c.m_Flag);
        EXPECT_STREQ(days.GetStringIDFromDay(c.m_Day).c_str(), c.m_Description);
    }
}

TEST_F(DayDataTest, SymbolFromFlagIsTheFirstMatchingRecord)
{
    ShipDays();
    DayData days;
    days.LoadDays();
    struct Case {
        const char* m_Key;
        int m_Flags;
        const char* m_Expected;
    };
    // Monday's record comes before Sunday's and Thursday's before Saturday's, so those win when
    // two bits are given. 0x80 is the bit the holiday record stores, but that name translates to
    // no bit, so nothing matches it. An unknown key gives an empty symbol even when the day is
    // found.
    const Case cases[] = {
        {"short_description", DayData::Mon | DayData::Sun, "STR_SHORT_MON"},
        {"description", DayData::Sun, "STR_DAY_SUN"},
        {"description", DayData::Sat | DayData::Thu, "STR_DAY_THU"},
        {"description", 0, ""},
        {"description", 0x80, ""},
        {"no_such_key", DayData::Mon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Flags);
        EXPECT_STREQ(days.GetSymbolFromFlag(c.m_Key, c.m_Flags).c_str(), c.m_Expected);
    }
}

TEST_F(DayDataTest, MissingTableAnswersEmpty)
{
    DayData days;
    // Asked before LoadDays, the object has no records at all; the same question after loading
    // covers the absent file.
    EXPECT_EQ(days.GetFlagFromDay(SYMBOL_DAY_MON), 0);
    days.LoadDays();
    EXPECT_EQ(days.GetFlagFromDay(SYMBOL_DAY_MON), 0);
    // An empty symbol converts to 0, so these two lines check the symbol itself and not its text.
    EXPECT_EQ(int(days.GetStringIDFromDay(SYMBOL_DAY_MON)), 0);
    EXPECT_EQ(int(days.GetSymbolFromFlag("description", 0x7f)), 0);
}

} // namespace
} // namespace qf::app
