// A program's tables of native names made into enum layouts: a stored flag
// set bound to a table of masks turns into those masks, whatever names and
// order the file uses; a table of values answers by name and by value.
#include "qf/serialization/EnumLayout.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::serialization {
namespace {

// Builds the file's side of the test: an enum whose value array holds the names in the given
// order, so that a name's position is its bit number in the stored flags.
Enum MakeStoredEnum(Database& database, const std::vector<const char*>& names)
{
    Array values = database.CreateArray(FieldType(TYPE_CSTRING, 0), int(names.size()));
    int i = 0;
    for (const char* value : names)
        values.Set(i++, value);
    return database.CreateEnumWithArray("Flags", values.GetObjectIndex());
}

TEST(EnumLayoutTable, AStoredFlagSetTurnsIntoTheTablesMasks)
{
    struct Case {
        const char* m_What;
        std::vector<EnumLayout::Name> m_Table;
        std::vector<const char*> m_Stored;
        uint32_t m_StoredBits;
        uint32_t m_Native;
    };
    // In the first row, stored bit 0 is "Top", bit 1 is "A" and bit 2 is "B". Their table masks
    // 0x80000000, 0x1 and 0x4 join to 0x80000005, although the table lists the names in another
    // order.
    const Case cases[] = {
        {"each name to its mask, in the file's order",
         {{"A", 0x1}, {"B", 0x4}, {"Top", 0x80000000u}}, {"Top", "A", "B"}, 0b111, 0x80000005u},
        {"only the bits that are set", {{"A", 0x1}, {"B", 0x4}}, {"A", "B"}, 0b10, 0x4},
        {"no stored bits", {{"A", 0x1}, {"B", 0x4}}, {"A", "B"}, 0, 0},
        {"a stored name the table lacks adds nothing", {{"A", 0x1}, {"B", 0x4}}, {"A", "Unknown", "B"}, 0b111, 0x5},
        {"a table name the file lacks is never set", {{"A", 0x1}, {"B", 0x4}}, {"B"}, 0b1, 0x4},
        {"a stored bit beyond the stored names adds nothing", {{"A", 0x1}}, {"A"}, 0b110, 0},
        {"an empty table", {}, {"A", "B"}, 0b11, 0},
        {"an empty stored enum", {{"A", 0x1}}, {}, 0b1, 0},
        {"a name twice in the table: the first wins", {{"A", 0x1}, {"A", 0x2}}, {"A"}, 0b1, 0x1},
        {"a name twice in the file: both set its mask", {{"A", 0x2}}, {"A", "A"}, 0b10, 0x2},
        {"two names of one mask", {{"A", 0x2}, {"B", 0x2}}, {"A", "B"}, 0b11, 0x2},
        {"a mask of several bits stands for its lowest", {{"A", 0x6}}, {"A"}, 0b1, 0x2},
    };
    for (const Case& c : cases) {
        // Each row gets its own layout and database, since entries add up in a layout and those of
        // an earlier row would change the lookups of the next.
        EnumLayout layout;
        layout.AddBits(c.m_Table);
        Database database;
        const BoundEnumLayout bound(layout, MakeStoredEnum(database, c.m_Stored));
        // The comparison is unsigned because a result with bit 31 set is negative as an int. The
        // row's text is printed on failure to tell which case broke.
        EXPECT_EQ(uint32_t(bound.DeserializeBitField(int(c.m_StoredBits))), c.m_Native) << c.m_What;
    }
}

TEST(EnumLayoutTable, ATableOfValuesAnswersByNameAndByValue)
{
    // "Running" and "Again" share the value 3 and stand in this order, so that the lookup by value
    // below can show that the first one wins.
    constexpr EnumLayout::Name kStates[] = {{"Running", 3}, {"Deleted", 4}, {"New", 0}, {"Again", 3}};
    EnumLayout layout;
    layout.AddValues(kStates);
    // Four entries, not three: a value that repeats does not merge with the earlier entry.
    ASSERT_EQ(layout.GetValues().size(), 4u);
    struct ByName {
        const char* m_Name;
        int m_Value;
    };
    // The empty name is absent because no entry was added with an empty or null name; a null name
    // is answered before any comparison.
    for (const ByName& c : {ByName{"Running", 3}, ByName{"Deleted", 4}, ByName{"New", 0}, ByName{"Again", 3},
                            ByName{"Unknown", -1}, ByName{"", -1}, ByName{nullptr, -1}})
        EXPECT_EQ(layout.GetValue(c.m_Name), c.m_Value) << (c.m_Name ? c.m_Name : "(null)");
    // A value that two names share answers with the first.
    EXPECT_STREQ(layout.GetValueAsString(3), "Running");
    EXPECT_STREQ(layout.GetValueAsString(0), "New");
    // A missing value gives null, unlike Enum::GetName, which gives the empty text.
    EXPECT_EQ(layout.GetValueAsString(5), nullptr);

    EnumLayout empty;
    // An empty table is valid and adds no entry, so every name is then absent.
    empty.AddValues({});
    EXPECT_TRUE(empty.GetValues().empty());
    EXPECT_EQ(empty.GetValue("Running"), -1);
}

} // namespace
} // namespace qf::serialization
