// The insertion-ordered map: walks in first-insertion order through
// replacements and erasures, and its index follows the entries it moves.
#include "app/InsertionOrderedMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OrderedMapForTest = qf::app::InsertionOrderedMap<std::string, int>;

std::vector<std::string> OrderedMapKeys(const OrderedMapForTest& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

TEST(InsertionOrderedMap, ReplacingKeepsThePlaceAndErasingKeepsTheOthersInOrder)
{
    OrderedMapForTest map;
    EXPECT_TRUE(map.InsertOrAssign("c", 1));
    EXPECT_TRUE(map.InsertOrAssign("a", 2));
    EXPECT_TRUE(map.InsertOrAssign("b", 3));
    EXPECT_FALSE(map.InsertOrAssign("c", 10));
    EXPECT_FALSE(map.InsertIfAbsent("a", 20));
    EXPECT_EQ(OrderedMapKeys(map), (std::vector<std::string> { "c", "a", "b" }));
    EXPECT_EQ(*map.Find("c"), 10);
    EXPECT_EQ(*map.Find("a"), 2);

    EXPECT_TRUE(map.Erase("c"));
    EXPECT_FALSE(map.Erase("c"));
    EXPECT_EQ(OrderedMapKeys(map), (std::vector<std::string> { "a", "b" }));
    // The index of the entries behind the gap moved with them.
    EXPECT_EQ(*map.Find("b"), 3);
    EXPECT_TRUE(map.Erase("b"));
    EXPECT_EQ(*map.Find("a"), 2);
    EXPECT_EQ(map.Find("b"), nullptr);

    EXPECT_TRUE(map.InsertOrAssign("c", 4));
    EXPECT_EQ(OrderedMapKeys(map), (std::vector<std::string> { "a", "c" }));
}

TEST(InsertionOrderedMap, FindAtTakesTheEntryAtItsPlaceOnlyForItsOwnKey)
{
    OrderedMapForTest map;
    map.InsertOrAssign("a", 1);
    map.InsertOrAssign("b", 2);
    map.InsertOrAssign("c", 3);
    // `expected` 0: the key is not found.
    struct Case {
        const char* key;
        size_t place;
        int expected;
    };
    const Case cases[] = {
        { "a", 0, 1 },
        // A place that holds another key, or none, still finds the key.
        { "c", 0, 3 },
        { "a", 2, 1 },
        { "c", 3, 3 },
        { "c", size_t(-1), 3 },
        { "d", 1, 0 },
        { "d", 5, 0 },
    };
    for (const Case& c : cases) {
        const int* found = map.FindAt(c.key, c.place);
        EXPECT_EQ(found ? *found : 0, c.expected) << c.key << " at " << c.place;
    }
    // After an erasure the places move: the key is found all the same.
    map.Erase("a");
    const int* moved = map.FindAt("c", 2);
    EXPECT_EQ(moved ? *moved : 0, 3);
    EXPECT_EQ(map.FindAt("a", 0), nullptr);
}

} // namespace
