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

} // namespace
