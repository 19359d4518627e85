// The minimum room tile cost read from the construction prices' data, the
// data's own copy or a newer one, and zero without data.
#include "buildmode/ConstructionPricingData.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

#include <string>

namespace qf::app {
namespace {

// A construction-prices image whose minimum tile price is in lifestyle
// points or in coins (0: the entry is left out).
std::string PricingImage(int32_t lifestylePoints, int32_t zebcoins, bool withEntry)
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    root.Set<int32_t>("stream_version", 1);
    root.Set<int32_t>("version", 1);
    if (withEntry) {
        serialization::Object price = root.GetOrCreateObject("room_minimim_tile_price");
        price.Set<int32_t>("buy_price_lsp", lifestylePoints);
        price.Set<int32_t>("buy_price_zebcoins", zebcoins);
    }
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

class ConstructionPricing : public testing::Test {
protected:
    void SetUp() override { test::DataSetFolders::Get().Reset(); }
    void TearDown() override { test::DataSetFolders::Get().Reset(); }
};

TEST_F(ConstructionPricing, TheMinimumRoomTileCostComesFromTheCurrentData)
{
    {
        ConstructionPricingData none;
        EXPECT_EQ(none.GetRoomMinimumTileCost(), CurrencyValue()) << "no data: free";
    }
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("construction_pricing", PricingImage(0, 0, false)));
    {
        ConstructionPricingData missing;
        ASSERT_TRUE(missing.IsValid());
        EXPECT_EQ(missing.GetRoomMinimumTileCost(), CurrencyValue()) << "no entry: free";
    }
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("construction_pricing", PricingImage(0, 25, true)));
    ConstructionPricingData pricing;
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{25, 0, 0}));
    // A newer copy counts from the next query on.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("construction_pricing_new", PricingImage(3, 0, true)));
    ASSERT_TRUE(pricing.Reload(DataUpdater::GetUpdatePath("construction_pricing_new")));
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{0, 3, 0}));
}

} // namespace
} // namespace qf::app
