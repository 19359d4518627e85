// Buy categories: the set operations, the named masks and the translation of
// stored bits by name whatever order a database lists the names in.
#include "savegame/BuyCategory.h"
#include "savegame/DefinitionsTestSupport.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

// Exercises BuyCategory as a plain 64-bit set, then the translation of stored bits into it. The
// translation cases fill an in-memory Database with enum name lists; a context binds these to the
// program's layouts, and Deserialize carries each stored half over by name, so a name's place in
// the list decides its stored bit. The last case runs this path on several threads at once,
// because the contexts share one layout that is made on first use.
TEST(BuyCategory, SetOperationsWorkAcrossBothHalves)
{
    const BuyCategory kitchenFloors = BuyCategory(BuyCategory::Kitchen) | BuyCategory(BuyCategory::Floors);
    EXPECT_EQ(kitchenFloors.GetLow(), 0x40u);
    EXPECT_EQ(kitchenFloors.GetHigh(), 0x4u);
    EXPECT_EQ(kitchenFloors & BuyCategory::Floors, BuyCategory(BuyCategory::Floors));
    EXPECT_EQ(kitchenFloors & ~BuyCategory(BuyCategory::Kitchen), BuyCategory(BuyCategory::Floors));
    EXPECT_FALSE(BuyCategory::None);
    EXPECT_TRUE(kitchenFloors);
    // Order is that of the whole 64-bit value: Kitchen is 0x40, while Construction is 0x1 in the
    // high half and so 0x100000000. Comparing low halves first would reverse the result.
    EXPECT_TRUE(BuyCategory(BuyCategory::Kitchen) < BuyCategory(BuyCategory::Construction));
}

TEST(BuyCategory, PoolMaskMeetsPoolTilesAndPoolObjects)
{
    struct Case {
        const char* m_Name;
        BuyCategory m_Category;
        bool m_Pool;
        bool m_Surface;
    };
    const Case cases[] = {
        {"pool tile", BuyCategory::PoolPaving, true, true},
        {"pool object", BuyCategory::Pool, true, false},
        {"paver width", BuyCategory::PaverWidth, true, true},
        {"kitchen", BuyCategory::Kitchen, false, false},
        {"roof", BuyCategory::Roof, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(bool(c.m_Category & BuyCategory::PoolMask), c.m_Pool);
        EXPECT_EQ(bool(c.m_Category & BuyCategory::SurfaceMask), c.m_Surface);
    }
    // The intersection equals the construction mask only if the dummy mask holds every one of its
    // bits.
    EXPECT_EQ(BuyCategory::BuildModeDummyMask & BuyCategory::BuildModeConstructionMask,
              BuyCategory::BuildModeConstructionMask);
    EXPECT_EQ(BuyCategory::OutdoorMask.GetLow(), 0x1e00u);
    // Benchtop 0x4000000, Living 0x80, Dining 0x10 and Bedroom 0x4 together.
    EXPECT_EQ(BuyCategory::IndoorFurnitureMask.GetLow(), 0x4000094u);
}

TEST(BuyCategorySerializationContext, TranslatesStoredBitsByName)
{
    serialization::Database database;
    // Another order than the program's, a name the program lacks, and a
    // high half that lists "Floors" first.
    test::AddStoredEnum(database, "BuyCategory", {"Kitchen", "Disabled", "FutureTab", "Social", "MysteryBox"});
    // Stored bit 0x1 means Floors here, though the program's 0x1 is Construction; copying the
    // number unchanged would give the wrong category.
    test::AddStoredEnum(database, "BuyCategoryExt", {"Floors", "Construction", "FloorConstruction"});
    const BuyCategorySerializationContext context(database);
    struct Case {
        const char* m_Name;
        int m_Low;
        int m_High;
        BuyCategory m_Expected;
    };
    // Stored 0x1c is places 2, 3 and 4 of the list: FutureTab falls away, Social and MysteryBox
    // become 0x10010000. Five names cover 0x1 to 0x10, so 0x20 and the top bit have no name. ORing
    // two enumerators gives a plain integer, hence the constructor taking both halves.
    const Case cases[] = {
        {"nothing stored", 0, 0, BuyCategory::None},
        {"kitchen listed first", 0x1, 0, BuyCategory::Kitchen},
        {"two names", 0x3, 0, BuyCategory(BuyCategory::Kitchen | BuyCategory::Disabled, 0)},
        {"unknown name dropped", 0x4, 0, BuyCategory::None},
        {"unknown among known", 0x1c, 0,
         BuyCategory(BuyCategory::Social | BuyCategory::MysteryBox, 0)},
        {"bit beyond the names", 0x20 | int(0x80000000u), 0, BuyCategory::None},
        {"high half", 0, 0x5, BuyCategory(0, BuyCategory::Floors | BuyCategory::FloorConstruction)},
        {"both halves", 0x8, 0x2, BuyCategory(BuyCategory::Social, BuyCategory::Construction)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(context.Deserialize(c.m_Low, c.m_High), c.m_Expected);
    }
}

TEST(BuyCategorySerializationContext, DatabaseWithoutCategoryEnumsTranslatesToNone)
{
    auto database = std::make_shared<serialization::Database>();
    const BuyCategorySerializationContext context(database);
    // -1 sets all 32 bits of each half, so even a full set must find no name.
    EXPECT_EQ(context.Deserialize(-1, -1), BuyCategory::None);
    const BuyCategorySerializationContext noDatabase(std::shared_ptr<serialization::Database>{});
    EXPECT_EQ(noDatabase.Deserialize(1, 1), BuyCategory::None);
}

TEST(BuyCategoryEnumLayout, ThreadsMeetingAtFirstUseShareOneLayout)
{
    // Definitions load on a worker thread while other code may build its
    // first context: every thread gets the one layout and translates alike.
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    // Sized before the first thread starts, so each thread writes its own element and needs no
    // lock.
    std::vector<BuyCategoryEnumLayout*> layouts(kThreads, nullptr);
    std::vector<BuyCategory> translated(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &layouts, &translated] {
            serialization::Database database;
            test::AddStoredEnum(database, "BuyCategory", {"Kitchen", "Pets"});
            test::AddStoredEnum(database, "BuyCategoryExt", {"Roof"});
            layouts[size_t(t)] = BuyCategoryEnumLayout::GetInstance();
            translated[size_t(t)] = BuyCategorySerializationContext(database).Deserialize(0x3, 0x1);
        });
    }
    // The results may be read only after every join; until then the threads still write through
    // the captured references.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(layouts[size_t(t)], layouts[0]);
        EXPECT_EQ(translated[size_t(t)], BuyCategory(BuyCategory::Kitchen | BuyCategory::Pets, BuyCategory::Roof));
    }
}

} // namespace
} // namespace qf::app
