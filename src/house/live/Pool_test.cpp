// A pool of the house: its rim edges, the group of touching pools and its
// leader, the group's dirtiness and water colour, the paver width and the
// costs of repainting a group.
#include "house/live/Pool.h"

#include "house/PoolRecord.h"
#include "house/live/HouseTestSupport.h"
#include "symbols/Tweaks.h"

#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace qf::app {
namespace {

constexpr const char* kPoolTestInterior = "POOL_TEST_INTERIOR"; // 3 Zebcoins
constexpr const char* kPoolTestInteriorNew = "POOL_TEST_INTERIOR_NEW"; // 5 Zebcoins
constexpr const char* kPoolTestPavers = "POOL_TEST_PAVERS"; // 2 Zebcoins
constexpr const char* kPoolTestWidth1 = "POOL_TEST_WIDTH_1"; // no "width"
constexpr const char* kPoolTestWidth3 = "POOL_TEST_WIDTH_3";
constexpr const char* kPoolTestWidthHuge = "POOL_TEST_WIDTH_HUGE";

class PoolTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        test::HouseTest::SetUp();
        // Surfaces of the tests' own, so that prices and widths do not
        // follow the shipped content.
        static const std::string s_Root = WritePoolSurfaces();
        ASSERT_FALSE(s_Root.empty());
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(s_Root.c_str()), "/pool_surfaces");
        m_Surfaces->AddDatabase(CString("/pool_surfaces/surfaces.sb"));
        m_TweaksBefore[0] = Tweaks::POOL_DIRTY_PERZEB_HOURS;
        m_TweaksBefore[1] = Tweaks::POOL_DIRTY_BASE_DAYS;
        Tweaks::POOL_DIRTY_PERZEB_HOURS = 6.0f;
        Tweaks::POOL_DIRTY_BASE_DAYS = 3.0f;
    }

    void TearDown() override
    {
        Tweaks::POOL_DIRTY_PERZEB_HOURS = m_TweaksBefore[0];
        Tweaks::POOL_DIRTY_BASE_DAYS = m_TweaksBefore[1];
        test::HouseTest::TearDown();
    }

    static std::string WritePoolSurfaces()
    {
        serialization::Database database;
        test::AddStoredEnum(database, "SurfaceType",
                            {"Floor", "WallExterior", "WallInterior", "Roof", "PoolInterior", "PoolPaving",
                             "PaverWidth", "Reserved"});
        struct Entry {
            const char* id;
            int type;
            int price;
            int width; // 0: no "width"
        };
        const Entry entries[] = {
            {kPoolTestInterior, 4, 3, 0},  {kPoolTestInteriorNew, 4, 5, 0}, {kPoolTestPavers, 5, 2, 0},
            {kPoolTestWidth1, 6, 0, 0},    {kPoolTestWidth3, 6, 0, 3},      {kPoolTestWidthHuge, 6, 0, 1000000},
        };
        serialization::Array array = test::MakeRecords(database.GetRoot(), "surfaces", int(std::size(entries)));
        for (size_t i = 0; i < std::size(entries); ++i) {
            serialization::Object entry = array.GetOrCreateObject(int(i));
            entry.Set("surfaceid", Symbol(entries[i].id));
            entry.Set<int32_t>("type", entries[i].type);
            entry.Set<int32_t>("price_zebcoins", entries[i].price);
            if (entries[i].width)
                entry.GetOrCreateObject("extra").Set<int32_t>("width", entries[i].width);
        }
        const std::string root = zt::MakeTempDir("pool_surfaces");
        const std::string image = test::DatabaseImage(database);
        return !image.empty() && zt::WriteFile(root + "/surfaces.sb", image) ? root : std::string();
    }

    // The house of the fixture with a pool of the tests' surfaces per
    // footprint, in order.
    std::vector<House::PoolPointer> Pools(const std::vector<Footprint>& footprints,
                                          const std::vector<float>& dirtiness = {})
    {
        House& house = Build(NewRecord());
        std::vector<House::PoolPointer> pools;
        for (size_t i = 0; i < footprints.size(); ++i)
            pools.push_back(house.AddPool(footprints[i], i < dirtiness.size() ? dirtiness[i] : 0.0f,
                                          Symbol(kPoolTestInterior), Symbol(kPoolTestPavers), Symbol(kPoolTestWidth1), false));
        for (const House::PoolPointer& pool : pools)
            pool->FindNewMasterPool();
        return pools;
    }

    float m_TweaksBefore[2] = {};
};

TEST_F(PoolTest, EdgesWalkTheRimWithThePoolOnTheLeft)
{
    using Edge = Pool::Edge;
    struct Case {
        const char* name;
        Footprint footprint;
        std::vector<Edge> edges;
    };
    const Case cases[] = {
        {"a pool", Footprint(0, 2, 3, 4, 2),
         {Edge{2, 3, 6, 3, 0}, Edge{6, 3, 6, 5, 0}, Edge{6, 5, 2, 5, 0}, Edge{2, 5, 2, 3, 0}}},
        {"a pool without tiles", Footprint(0, 2, 3, 0, 2), {}},
        {"a pool beyond the 32-bit range", Footprint(0, 2147483600, 3, 100, 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const House::PoolPointer pool = Pools({c.footprint})[0];
        pool->RefreshPoolEdges();
        pool->RefreshPoolEdges();
        EXPECT_EQ(pool->GetEdges(), c.edges);
    }
}

TEST_F(PoolTest, ContainsObjectsStandingOnItsTiles)
{
    const House::PoolPointer pool = Pools({Footprint(0, 2, 3, 2, 2)})[0];
    EXPECT_TRUE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(3, 4, 0), 0).get()));
    EXPECT_FALSE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(4, 4, 0), 0).get()));
    EXPECT_FALSE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(3, 4, 1), 0).get()));
    EXPECT_FALSE(pool->Contains(static_cast<const MapObject*>(nullptr)));
}

TEST_F(PoolTest, GroupsJoinPoolsThatOverlapOrShareAnEdgeUnderTheFirstOfTheHouse)
{
    // 0 stands apart; 2 shares an edge with 1 and 4 with 2, so 4 joins 1
    // through 2; 3 meets 1 at a corner point only; 5 overlaps 0.
    const std::vector<House::PoolPointer> pools = Pools({Footprint(0, 8, 8, 2, 2), Footprint(0, 2, 0, 2, 2),
                                                         Footprint(0, 0, 0, 2, 2), Footprint(0, 4, 2, 1, 1),
                                                         Footprint(0, 0, 2, 1, 2), Footprint(0, 9, 9, 3, 3)});
    const size_t leaders[] = {0, 1, 1, 3, 1, 0};
    for (size_t i = 0; i < pools.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pools[i]->GetGroup(), pools[leaders[i]]);
    }
}

TEST_F(PoolTest, TheGroupSharesOneDirtinessThatCleaningKeepsAboveZero)
{
    // The dirtier pool hands its dirt to the leader it joins.
    const std::vector<House::PoolPointer> pools =
        Pools({Footprint(0, 0, 0, 2, 2), Footprint(0, 2, 0, 2, 2), Footprint(0, 8, 8, 1, 1)}, {0.2f, 0.6f, 0.1f});
    EXPECT_FLOAT_EQ(pools[0]->GetDirtiness(), 0.6f);
    EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), 0.6f);

    pools[1]->CleanByAmount(0.5f);
    EXPECT_FLOAT_EQ(pools[0]->GetDirtiness(), 0.1f);
    pools[1]->CleanByAmount(-0.5f);
    pools[0]->CleanByAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), 0.1f);
    pools[0]->CleanByAmount(3.0f);
    EXPECT_EQ(pools[1]->GetDirtiness(), 0.0f);
    EXPECT_FLOAT_EQ(pools[2]->GetDirtiness(), 0.1f);

    // Every pool of the group keeps the cleaned value: grouping again does
    // not bring the old dirt back.
    for (const House::PoolPointer& pool : pools)
        pool->FindNewMasterPool();
    EXPECT_EQ(pools[1]->GetDirtiness(), 0.0f);
}

TEST_F(PoolTest, DirtGrowsWithSwimmersAndTimeWithinBounds)
{
    constexpr int64_t kHour = 3600;
    struct Case {
        const char* name;
        bool swimmer;
        float start;
        int64_t elapsed;
        float expected;
    };
    const Case cases[] = {
        {"a swimmer for an hour and a half", true, 0.0f, 90 * 60, 0.25f},
        {"eighteen hours of time", false, 0.5f, 18 * kHour, 0.75f},
        {"more than enough to fill it", true, 0.9f, 6 * kHour, 1.0f},
        {"the longest time", false, 0.2f, std::numeric_limits<int64_t>::max(), 1.0f},
        {"time running backwards", true, 0.4f, -kHour, 0.4f},
        {"a stored value beyond 1", false, 7.0f, kHour, 1.0f},
        {"a stored value that is not a number", true, std::nanf(""), 90 * 60, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<House::PoolPointer> pools = Pools({Footprint(0, 0, 0, 2, 2), Footprint(0, 2, 0, 1, 1)});
        pools[0]->GetRecord()->SetDirtiness(c.start);
        pools[1]->GetRecord()->SetDirtiness(c.start);
        if (c.swimmer)
            pools[1]->IncreaseDirtinessByZeb(c.elapsed);
        else
            pools[0]->IncreaseDirtinessByBase(c.elapsed, {pools[0].get(), pools[1].get()});
        EXPECT_FLOAT_EQ(pools[0]->GetDirtiness(), c.expected);
        EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), c.expected);
        // What the save keeps is within bounds too.
        EXPECT_FLOAT_EQ(pools[0]->GetRecord()->GetDirtiness(), c.expected);
    }

    // Periods of zero in the tuning data add nothing.
    Tweaks::POOL_DIRTY_PERZEB_HOURS = 0.0f;
    Tweaks::POOL_DIRTY_BASE_DAYS = -1.0f;
    const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)}, {0.5f})[0];
    pool->IncreaseDirtinessByZeb(kHour);
    pool->IncreaseDirtinessByBase(kHour, {pool.get()});
    EXPECT_EQ(pool->GetDirtiness(), 0.5f);
}

TEST_F(PoolTest, WaterTurnsFromClearBlueToGreenAsThePoolGetsDirty)
{
    struct Case {
        float dirtiness;
        uint32_t argb;
    };
    const Case cases[] = {{0.0f, 0x6464BEFFu}, {0.3f, 0x6464BEFFu}, {0.65f, 0x955E9F98u}, {1.0f, 0xC7598032u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dirtiness);
        const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)}, {c.dirtiness})[0];
        pool->UpdateWaterTint();
        EXPECT_EQ(pool->GetWaterTint(), c.argb);
    }
}

TEST_F(PoolTest, PaverWidthComesFromThePaverWidthSurface)
{
    struct Case {
        const char* symbol;
        int32_t width;
    };
    const Case cases[] = {{kPoolTestWidth3, 3}, {kPoolTestWidth1, 1}, {"POOL_TEST_NO_SUCH_WIDTH", 1}, {"", 1},
                          {kPoolTestPavers, 1}, {kPoolTestWidthHuge, 64}};
    const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)})[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        pool->GetRecord()->SetPaverWidth(Symbol(c.symbol));
        EXPECT_EQ(pool->GetPaverWidth(), c.width);
    }
}

TEST_F(PoolTest, RepaintingTheGroupCostsThePricePerTileCoveredOnlyForChanges)
{
    // A 2 x 2 and a 1 x 2 pool side by side, and one apart.
    const std::vector<House::PoolPointer> pools =
        Pools({Footprint(0, 0, 0, 2, 2), Footprint(0, 2, 0, 1, 2), Footprint(0, 8, 8, 1, 1)});
    const auto surfaces = [&](Symbol (PoolRecord::*get)() const) {
        std::vector<Symbol> symbols;
        for (const House::PoolPointer& pool : pools)
            symbols.push_back((*pool->GetRecord().*get)());
        return symbols;
    };
    const Symbol interior(kPoolTestInterior), interiorNew(kPoolTestInteriorNew), pavers(kPoolTestPavers), width1(kPoolTestWidth1), width3(kPoolTestWidth3);

    // Interiors: 4 + 2 tiles at 5.
    EXPECT_EQ(pools[1]->SetPoolTypeForGroup(interiorNew), (CurrencyValue{30, 0, 0}));
    EXPECT_EQ(surfaces(&PoolRecord::GetPoolSurface), (std::vector<Symbol>{interiorNew, interiorNew, interior}));
    EXPECT_EQ(pools[0]->SetPoolTypeForGroup(interiorNew), CurrencyValue());
    EXPECT_EQ(pools[0]->SetPoolTypeForGroup(Symbol("POOL_TEST_NO_SUCH_SURFACE")), CurrencyValue());
    EXPECT_EQ(surfaces(&PoolRecord::GetPoolSurface), (std::vector<Symbol>{interiorNew, interiorNew, interior}));

    // Paving already laid costs nothing; the ring three tiles wide adds
    // 60 - 12 and 54 - 10 tiles at 2.
    EXPECT_EQ(pools[0]->SetPaverTypeForGroup(pavers), CurrencyValue());
    EXPECT_EQ(pools[0]->SetPaverWidthTypeForGroup(width3), (CurrencyValue{184, 0, 0}));
    EXPECT_EQ(surfaces(&PoolRecord::GetPaverWidth), (std::vector<Symbol>{width3, width3, width1}));
    // Narrowing refunds nothing; a symbol of another kind changes nothing.
    EXPECT_EQ(pools[1]->SetPaverWidthTypeForGroup(width1), CurrencyValue());
    EXPECT_EQ(pools[1]->SetPaverWidthTypeForGroup(interior), CurrencyValue());
    EXPECT_EQ(surfaces(&PoolRecord::GetPaverWidth), (std::vector<Symbol>{width1, width1, width1}));
    // New paving costs its price per tile of the ring: 12 + 10 tiles at 3.
    EXPECT_EQ(pools[1]->SetPaverTypeForGroup(interior), (CurrencyValue{66, 0, 0}));
    EXPECT_EQ(surfaces(&PoolRecord::GetPaverSurface), (std::vector<Symbol>{interior, interior, pavers}));
}

TEST_F(PoolTest, CostOfAHugeDamagedPoolStopsAtTheLargestAmount)
{
    const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 100000, 100000)})[0];
    EXPECT_EQ(pool->SetPoolTypeForGroup(Symbol(kPoolTestInteriorNew)).m_Zebcoins, std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace qf::app
