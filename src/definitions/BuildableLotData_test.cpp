// Tests of the buildable-lot data's house costs and data-set updates.
#include "definitions/BuildableLotData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::app::BuildableLotData;
using qf::app::Cost;
using qf::app::Symbol;

TEST(BuildableLotData, HouseCostsPointAtStableCopies)
{
    BuildableLotData lots;
    lots.SetHouseCost(Symbol("HOUSE_04"), Cost { 0, 20000, 0 });
    for (int i = 0; i < 100; ++i)
        lots.SetHouseCost(Symbol(("HOUSE_TEST_" + std::to_string(i)).c_str()), Cost { i, i, i });
    const Cost* reference = lots.GetHouseCosts().at(Symbol("HOUSE_04"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_ZebcoinCost, 20000);
    EXPECT_EQ(lots.GetHouseCosts().at(Symbol("HOUSE_TEST_99"))->m_TownValue, 99);

    EXPECT_STREQ(BuildableLotData::kDataSetName, "buildable_lots");
    lots.ApplyDatabaseUpdate("/updates/buildable_lots.sb");
    EXPECT_EQ(lots.GetAppliedPaths(), (vnstl::vector<qf::CString> { "/updates/buildable_lots.sb" }));
}

} // namespace
