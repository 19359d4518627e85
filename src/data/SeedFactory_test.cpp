// The seed table: growth styles with their fruit nodes.
#include "data/SeedFactory.h"

#include "DataTableTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::app::PlantGrowthStyle;
using qf::app::SeedFactory;
using qf::app::Symbol;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// Writes a small seed table, loads it through SeedFactory and checks the styles that come out. The
// four records are a complete style, a second one with the same identifier, one without an
// identifier and one with nothing but an identifier. Only the first and the last may become
// styles.
TEST(SeedFactory, FirstDefinitionWinsAndFruitNodesKeepFileOrder)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Array styles = test::MakeRecords(database.GetRoot(), "growth_styles", 4);
    serialization::Object bush = styles.GetOrCreateObject(0);
    bush.Set("style_id", "GROWTHSTYLE_TEST_BUSH");
    bush.Set("root_node", "NODE_TEST_ROOT");
    bush.Set("grow_anim", "ANIM_TEST_GROW");
    bush.Set("idle_anim", "ANIM_TEST_IDLE");
    bush.Set("foliage_growth_fraction", 0.25f);
    serialization::Array nodes = test::MakeRecords(bush, "spawn_nodes", 2);
    // B comes before A and the later time ratio before the earlier one, so sorting the nodes by
    // name or by time would change the order and fail the checks below.
    nodes.GetOrCreateObject(0).Set("node_id", "NODE_TEST_FRUIT_B");
    nodes.GetOrCreateObject(0).Set("time_ratio", 0.75f);
    nodes.GetOrCreateObject(1).Set("node_id", "NODE_TEST_FRUIT_A");
    nodes.GetOrCreateObject(1).Set("time_ratio", 0.5f);
    serialization::Object again = styles.GetOrCreateObject(1);
    // Repeats the identifier with another root node. If the later record won, the lookup below
    // would give NODE_TEST_OTHER.
    again.Set("style_id", "GROWTHSTYLE_TEST_BUSH");
    again.Set("root_node", "NODE_TEST_OTHER");
    styles.GetOrCreateObject(2).Set("root_node", "NODE_TEST_WITHOUT_ID");
    styles.GetOrCreateObject(3).Set("style_id", "GROWTHSTYLE_TEST_BARE");
    test::WriteShippedTable("seedtest", database);

    SeedFactory seeds;
    seeds.AddDatabase("/published/data/seedtest.sb");
    // This file was never written. Adding it after the real one shows that a failed load does not
    // disturb the styles already present.
    seeds.AddDatabase("/published/data/seedabsent.sb");

    const PlantGrowthStyle* style = seeds.GetGrowthStyle(Symbol("GROWTHSTYLE_TEST_BUSH"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_RootNode, Symbol("NODE_TEST_ROOT"));
    EXPECT_EQ(style->m_GrowAnim, Symbol("ANIM_TEST_GROW"));
    EXPECT_EQ(style->m_IdleAnim, Symbol("ANIM_TEST_IDLE"));
    EXPECT_FLOAT_EQ(style->m_FoliageGrowthFraction, 0.25f);
    // Fatal on purpose, since the lines below index both nodes.
    ASSERT_EQ(style->m_SpawnNodes.size(), 2u);
    EXPECT_EQ(style->m_SpawnNodes[0].m_NodeId, Symbol("NODE_TEST_FRUIT_B"));
    EXPECT_FLOAT_EQ(style->m_SpawnNodes[0].m_TimeRatio, 0.75f);
    EXPECT_EQ(style->m_SpawnNodes[1].m_NodeId, Symbol("NODE_TEST_FRUIT_A"));

    const PlantGrowthStyle* bare = seeds.GetGrowthStyle(Symbol("GROWTHSTYLE_TEST_BARE"));
    ASSERT_NE(bare, nullptr);
    // Fields missing from the record fall back to the empty symbol, 0 and an empty list; the style
    // itself is still added.
    EXPECT_EQ(bare->m_RootNode, Symbol());
    EXPECT_FLOAT_EQ(bare->m_FoliageGrowthFraction, 0.0f);
    EXPECT_TRUE(bare->m_SpawnNodes.empty());

    // The record without an identifier must not have been filed under the empty symbol.
    EXPECT_EQ(seeds.GetGrowthStyle(Symbol()), nullptr);
    EXPECT_EQ(seeds.GetGrowthStyle(Symbol("GROWTHSTYLE_TEST_UNKNOWN")), nullptr);
}

} // namespace
