// The icon table: icon paths and random icons of a group.
#include "data/IconManager.h"

#include "DataTableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using qf::app::IconManager;
using qf::app::Symbol;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// Builds small icon databases in memory, writes them where IconManager loads them from, and checks
// the look-ups on the result. The first test covers repeated records, a group member without an
// icon record, and empty and unknown groups; the second covers a missing database. The table must
// be written before the manager is constructed, because the constructor does all the reading.
TEST(IconManager, PathsAndGroupsLaterEntriesReplaceEarlierOnes)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    serialization::Array icons = test::MakeRecords(root, "icons", 3);
    icons.GetOrCreateObject(0).Set("iconid", "ICON_TEST_HEART");
    icons.GetOrCreateObject(0).Set("path", "icons/old_heart.png");
    icons.GetOrCreateObject(1).Set("iconid", "ICON_TEST_MONEY");
    icons.GetOrCreateObject(1).Set("path", "icons/money.png");
    icons.GetOrCreateObject(2).Set("iconid", "ICON_TEST_HEART");
    icons.GetOrCreateObject(2).Set("path", "icons/heart.png");
    serialization::Array groups = test::MakeRecords(root, "icongroups", 3);
    groups.GetOrCreateObject(0).Set("icongroupid", "ICONGROUP_TEST_ALL");
    test::SetTexts(groups.GetOrCreateObject(0), "icons", {"ICON_TEST_MONEY"});
    // Same identifier as record 0, with a longer list, so the draws below show which of the two
    // lists was kept.
    groups.GetOrCreateObject(1).Set("icongroupid", "ICONGROUP_TEST_ALL");
    // ICON_TEST_BAG has no icon record: it can be drawn from the group, yet its path is empty.
    test::SetTexts(groups.GetOrCreateObject(1), "icons", {"ICON_TEST_HEART", "ICON_TEST_MONEY", "ICON_TEST_BAG"});
    groups.GetOrCreateObject(2).Set("icongroupid", "ICONGROUP_TEST_EMPTY");
    test::SetTexts(groups.GetOrCreateObject(2), "icons", {});
    test::WriteShippedTable("icontest", database);

    const IconManager manager("/published/data/icontest.sb");
    EXPECT_EQ(manager.GetIconPath(Symbol("ICON_TEST_HEART")), "icons/heart.png");
    EXPECT_EQ(manager.GetIconPath(Symbol("ICON_TEST_MONEY")), "icons/money.png");
    EXPECT_EQ(manager.GetIconPath(Symbol("ICON_TEST_BAG")), "");

    const vnstl::vector<Symbol> symbols = manager.GetIconSymbols();
    std::set<std::string> names;
    for (const Symbol& symbol : symbols)
        names.insert(symbol.c_str());
    EXPECT_EQ(names, (std::set<std::string>{"ICON_TEST_HEART", "ICON_TEST_MONEY"}));
    // The set above would hide a symbol listed twice, so the vector's own size is checked too.
    EXPECT_EQ(symbols.size(), 2u);

    // A fixed seed makes the draws repeatable on a given C library. With three members, 200 draws
    // leave almost no chance of missing one.
    std::srand(3);
    std::set<std::string> drawn;
    for (int draw = 0; draw < 200; ++draw)
        drawn.insert(manager.GetRandomIcon(Symbol("ICONGROUP_TEST_ALL")).c_str());
    EXPECT_EQ(drawn, (std::set<std::string>{"ICON_TEST_HEART", "ICON_TEST_MONEY", "ICON_TEST_BAG"}));
    EXPECT_EQ(manager.GetRandomIcon(Symbol("ICONGROUP_TEST_EMPTY")), Symbol());
    EXPECT_EQ(manager.GetRandomIcon(Symbol("ICONGROUP_TEST_UNKNOWN")), Symbol());
}

TEST(IconManager, WithoutItsDatabaseTheTableIsEmpty)
{
    test::DataSetFolders::Get().Reset();
    // No table is written under this name in this test, so the constructor returns before filling
    // either map.
    const IconManager manager("/published/data/iconabsent.sb");
    EXPECT_TRUE(manager.GetIconSymbols().empty());
    EXPECT_EQ(manager.GetIconPath(Symbol("ICON_TEST_HEART")), "");
    EXPECT_EQ(manager.GetRandomIcon(Symbol("ICONGROUP_ALL")), Symbol());
}

} // namespace
