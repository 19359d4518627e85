// A table's growth: new records hold the fill byte or the records given,
// after the loaded part, whatever the container behind the appended part.
#include "qf/serialization/ExtendableArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qf::serialization {
namespace {

using ByteTable = ExtendableArray<uint8_t, ContiguousRecords<uint8_t>>;
constexpr uint8_t kTableFill = ByteTable::kFillByte;

// Reads through the index operator, which joins the loaded and the appended part, so the expected
// bytes describe the whole table.
std::vector<uint8_t> TableContents(const ByteTable& table)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        bytes.push_back(table[i]);
    return bytes;
}

TEST(ExtendableArray, AppendedRunsFollowTheirPaddingOfTheFillByte)
{
    uint8_t loaded[3] = {1, 2, 3};
    const uint8_t given[8] = {7, 8, 9, 10, 11, 12, 13, 14};
    struct Case {
        uint32_t padding;
        uint32_t count;
        std::vector<uint8_t> expected;
    };
    // The rows cover both ways Append fills padding for one-byte records. Padding 1 with count 7
    // makes exactly 8, so one 8-byte store is used and the run then overwrites its last seven
    // bytes. Padding 3 with count 2 makes 5, where that store would pass the end, and padding 9 is
    // longer than the store; both use memset.
    const Case cases[] = {
        {0, 4, {1, 2, 3, 7, 8, 9, 10}},
        {3, 2, {1, 2, 3, kTableFill, kTableFill, kTableFill, 7, 8}},
        {2, 0, {1, 2, 3, kTableFill, kTableFill}},
        {0, 0, {1, 2, 3}},
        // Padding and run together reach 8 bytes, or just do.
        {3, 8, {1, 2, 3, kTableFill, kTableFill, kTableFill, 7, 8, 9, 10, 11, 12, 13, 14}},
        {1, 7, {1, 2, 3, kTableFill, 7, 8, 9, 10, 11, 12, 13}},
        {8, 1, {1, 2, 3, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill,
                kTableFill, 7}},
        {9, 2, {1, 2, 3, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill, kTableFill,
                kTableFill, kTableFill, 7, 8}},
    };
    for (const Case& c : cases) {
        ByteTable table;
        table.SetLoaded(loaded, 3);
        // The index returned is that of the first copied record, after the three loaded bytes and
        // the padding. For padding 2 and count 0 it is 5, the table's end.
        EXPECT_EQ(table.Append(given, c.count, c.padding), 3 + c.padding);
        EXPECT_EQ(TableContents(table), c.expected) << "padding " << c.padding << ", count " << c.count;
    }
}

TEST(ExtendableArray, GrowthBetweenAppendedRunsHoldsTheFillByte)
{
    const uint8_t given[2] = {5, 6};
    ByteTable table;
    // With nothing loaded, the padding byte takes index 0 and the run starts at 1. The table then
    // holds 3 records, so Grow starts at 3 and the last run at 5.
    EXPECT_EQ(table.Append(given, 2, 1), 1u);
    EXPECT_EQ(table.Grow(2), 3u);
    EXPECT_EQ(table.Append(given, 1, 0), 5u);
    EXPECT_EQ(TableContents(table), (std::vector<uint8_t>{kTableFill, 5, 6, kTableFill, kTableFill, 5}));
    // Padding and grown records count as appended just like copied ones: 1 + 2 + 2 + 1 = 6.
    EXPECT_EQ(table.GetAppendedCount(), 6u);
}

} // namespace
} // namespace qf::serialization
