// The construction prices read from their data, the data's own copy or a newer
// one: storey prices and how many storeys may be built, the room and pool
// minimum tile cost, and zero prices for missing entries and wrong shapes.
#include "buildmode/ConstructionPricingData.h"
#include "worldgrid/Tile.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// A construction-prices image whose minimum tile price is in lifestyle
// points or in coins (0: the entry is left out).
std::string PricingImage(int32_t lifestylePoints, int32_t zebcoins, bool withEntry)
{
    // The image is built in memory and saved at the end. Whether the price entry exists depends on
    // `withEntry` alone: an amount of 0 passed with `withEntry` true is still written as a field.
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
    // Pointer and size are both passed, so zero bytes inside the binary image are kept; building
    // from the pointer alone would stop at the first one.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// A construction-prices image whose root `fill` writes.
std::string PricingImageOf(const std::function<void(serialization::Database&, serialization::Object&)>& fill)
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    root.Set<int32_t>("stream_version", 1);
    root.Set<int32_t>("version", 1);
    // `fill` runs after the version fields are set and before the save, so it can add to the root
    // or overwrite it. It also gets the database, because array elements that are objects have to
    // be created there.
    fill(database, root);
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Storey prices as (Zebcoins, lifestyle points), first storey first, and a
// minimum tile price in Zebcoins.
std::string StoreyPricingImage(const std::vector<std::pair<int32_t, int32_t>>& storeys, int32_t minimumZebcoins)
{
    // Capturing by reference holds here because PricingImageOf calls the function before it
    // returns, while `storeys` and `minimumZebcoins` are still alive.
    return PricingImageOf([&](serialization::Database& database, serialization::Object& root) {
        // The array gets its full length at creation and is then filled by index. Element i prices
        // storey i + 1, so the length is also the number of storeys the data offers.
        serialization::Array prices = root.GetOrCreateArray(
            "floor_pricing", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(storeys.size()));
        for (size_t i = 0; i < storeys.size(); ++i) {
            // Both amounts are written even when one is 0, so {0, 12} becomes an entry that costs
            // 12 lifestyle points and no Zebcoins.
            serialization::Object price = database.CreateObject();
            price.Set<int32_t>("buy_price_zebcoins", storeys[i].first);
            price.Set<int32_t>("buy_price_lsp", storeys[i].second);
            prices.Set(int(i), price);
        }
        root.GetOrCreateObject("room_minimim_tile_price").Set<int32_t>("buy_price_zebcoins", minimumZebcoins);
    });
}

// The data set folders are shared by the whole process. Resetting them before and after each test
// keeps an image written by one test from being read by the next.
class ConstructionPricing : public testing::Test {
protected:
    void SetUp() override { test::DataSetFolders::Get().Reset(); }
    void TearDown() override { test::DataSetFolders::Get().Reset(); }
};

// Goes through no data, data without the entry, a shipped price and a newer copy. The objects are
// constructed directly and not through Get(), whose single instance would carry its data from one
// stage to the next.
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
    // PricingImage takes lifestyle points first, while CurrencyValue lists Zebcoins first: (0, 25)
    // is written as 25 Zebcoins and read back as {25, 0, 0}.
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{25, 0, 0}));
    // A newer copy counts from the next query on.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("construction_pricing_new", PricingImage(3, 0, true)));
    // The same object is reloaded, so a cached price would show up here. The currency changes
    // along with the amount: a leftover of the old 25 Zebcoins would break the expected {0, 3, 0}.
    ASSERT_TRUE(pricing.Reload(DataUpdater::GetUpdatePath("construction_pricing_new")));
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{0, 3, 0}));
}

TEST_F(ConstructionPricing, StoreyKIsPricedByEntryKMinusOneAndTheEntriesBoundTheStoreys)
{
    // Three entries: 1000 Zebcoins, 12 lifestyle points and 5000 Zebcoins. Storey 2 reads entry 1
    // and so costs {0, 12, 0}; storey 4 would need a fourth entry and gets a zero price.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped(
        "construction_pricing", StoreyPricingImage({{1000, 0}, {0, 12}, {5000, 0}}, 9)));
    ConstructionPricingData pricing;
    ASSERT_TRUE(pricing.IsValid());
    struct Case {
        int storey;
        bool buildable;
        CurrencyValue price;
    } cases[] = {
        {-1, false, CurrencyValue()},        {0, false, CurrencyValue()},
        {1, true, CurrencyValue{1000, 0, 0}}, {2, true, CurrencyValue{0, 12, 0}},
        {3, true, CurrencyValue{5000, 0, 0}}, {4, false, CurrencyValue()},
    };
    // Storeys -1 and 0 are turned away before the array is touched; otherwise storey - 1 would
    // give the indexes -2 and -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storey);
        EXPECT_EQ(pricing.IsFloorBuildable(c.storey), c.buildable);
        EXPECT_EQ(pricing.GetFloorPrice(c.storey).GetCost(false), c.price);
    }
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{9, 0, 0}));
    EXPECT_EQ(pricing.GetPoolMinimumTileCost(), (CurrencyValue{9, 0, 0}));

    // A newer copy with one storey and a dearer minimum counts at once, for
    // rooms and pools alike.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("construction_pricing_new",
                                                            StoreyPricingImage({{750, 0}}, 40)));
    ASSERT_TRUE(pricing.Reload(DataUpdater::GetUpdatePath("construction_pricing_new")));
    EXPECT_TRUE(pricing.IsFloorBuildable(1));
    // Storey 2 was buildable under the first copy. The new array has one entry, and 1 >= 2 fails,
    // so the bound follows the reloaded data and not the longest array seen.
    EXPECT_FALSE(pricing.IsFloorBuildable(2));
    EXPECT_EQ(pricing.GetFloorPrice(1).GetCost(false), (CurrencyValue{750, 0, 0}));
    EXPECT_EQ(pricing.GetFloorPrice(2).GetCost(false), CurrencyValue());
    EXPECT_EQ(pricing.GetRoomMinimumTileCost(), (CurrencyValue{40, 0, 0}));
    EXPECT_EQ(pricing.GetPoolMinimumTileCost(), (CurrencyValue{40, 0, 0}));
}

TEST_F(ConstructionPricing, DataPricingMoreStoreysThanAHouseHoldsStopsAtTheLastOneItHolds)
{
    // Parentheses select the constructor that takes a count and a value: kMaxStoreys + 4 copies of
    // {100, 0}. The array is therefore long enough for each storey asked about below.
    const std::vector<std::pair<int32_t, int32_t>> storeys(size_t(kMaxStoreys) + 4, {100, 0});
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("construction_pricing", StoreyPricingImage(storeys, 1)));
    ConstructionPricingData pricing;
    ASSERT_TRUE(pricing.IsValid());
    // Storeys 0 to kMaxStoreys - 1: the ground and kMaxStoreys - 1 above it.
    EXPECT_TRUE(pricing.IsFloorBuildable(kMaxStoreys - 1));
    // The entry for this storey exists, so the refusal comes from the kMaxStoreys check alone.
    // That check belongs to IsFloorBuildable; GetFloorPrice looks only at the array's length.
    EXPECT_FALSE(pricing.IsFloorBuildable(kMaxStoreys));
    EXPECT_FALSE(pricing.IsFloorBuildable(kMaxStoreys + 3));
}

TEST_F(ConstructionPricing, MissingEntriesAndWrongShapesReadAsNoStoreysAndZeroPrices)
{
    using Fill = std::function<void(serialization::Database&, serialization::Object&)>;
    // Each case writes its own root through `fill`. `firstStoreyBuildable` is separate from the
    // price because the array's length decides the first and the entry's content the second.
    struct Case {
        const char* name;
        Fill fill;
        bool firstStoreyBuildable;
    } cases[] = {
        {"both entries missing", [](serialization::Database&, serialization::Object&) {}, false},
        {"numbers where the entries belong",
         [](serialization::Database&, serialization::Object& root) {
             // A plain number is no array, so the storey count is not taken from it: the 3 does
             // not make three storeys buildable.
             root.Set<int32_t>("floor_pricing", 3);
             root.Set<int32_t>("room_minimim_tile_price", 2);
         },
         false},
        {"texts where the entries belong",
         [](serialization::Database&, serialization::Object& root) {
             // Texts are not parsed as amounts, even when they consist of digits.
             root.Set("floor_pricing", "1000");
             root.Set("room_minimim_tile_price", "25");
         },
         false},
        {"storey prices that are numbers, a minimum that is an array",
         [](serialization::Database&, serialization::Object& root) {
             // Two int32 elements give the array a size of 2, so storeys 1 and 2 count as
             // buildable. GetObject finds no object in them, and ConstructionPriceOf turns that
             // into a zero price.
             serialization::Array prices = root.GetOrCreateArray(
                 "floor_pricing", serialization::FieldType(serialization::TYPE_INT32, 0), 2);
             prices.Set(0, int32_t(1));
             prices.Set(1, int32_t(2));
             serialization::Array minimum = root.GetOrCreateArray(
                 "room_minimim_tile_price", serialization::FieldType(serialization::TYPE_INT32, 0), 1);
             minimum.Set(0, int32_t(7));
         },
         true},
        {"a storey price object without amounts",
         [](serialization::Database& database, serialization::Object& root) {
             serialization::Array prices = root.GetOrCreateArray(
                 "floor_pricing", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
             // Unlike a number, this element is a valid object, so it reaches the Price
             // constructor, which finds no amounts and comes out as zero.
             prices.Set(0, database.CreateObject());
             root.GetOrCreateObject("room_minimim_tile_price").Set("buy_price_zebcoins", "lots");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("construction_pricing", PricingImageOf(c.fill)));
        ConstructionPricingData pricing;
        // Confirms that the odd image loaded. Without this, the zeros below could just as well
        // come from having no data at all.
        ASSERT_TRUE(pricing.IsValid());
        // An entry there counts as a storey; what it costs reads as zero.
        EXPECT_EQ(pricing.IsFloorBuildable(1), c.firstStoreyBuildable);
        // Storey 3 is asked about because no case has more than two entries. Storey 2 would not do
        // for all cases: it is buildable where the array holds two numbers.
        EXPECT_FALSE(pricing.IsFloorBuildable(3));
        EXPECT_EQ(pricing.GetFloorPrice(1).GetCost(false), CurrencyValue());
        EXPECT_EQ(pricing.GetFloorPrice(2).GetCost(false), CurrencyValue());
        EXPECT_EQ(pricing.GetRoomMinimumTileCost(), CurrencyValue());
        EXPECT_EQ(pricing.GetPoolMinimumTileCost(), CurrencyValue());
    }
    // Must come before `none` is constructed, or the image of the last case would still be there
    // to load.
    test::DataSetFolders::Get().Reset();
    // Without any data: no storey, free tiles.
    ConstructionPricingData none;
    EXPECT_FALSE(none.IsFloorBuildable(1));
    EXPECT_EQ(none.GetFloorPrice(1).GetCost(false), CurrencyValue());
    EXPECT_EQ(none.GetPoolMinimumTileCost(), CurrencyValue());
}

} // namespace
} // namespace qf::app
