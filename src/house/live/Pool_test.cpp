// A pool of the house: its rim stretches and floor sections beside other
// pools, the geometry it batches, the paving area it claims, the group of
// touching pools and its master, the group's dirtiness and water colour, its
// tint, the paver width and the costs and price of its surfaces.
#include "house/live/Pool.h"

#include "buildmode/ConstructionPricingData.h"
#include "game/IGameApplication.h"
#include "house/PoolRecord.h"
#include "house/gen/Panel.h"
#include "house/live/HouseTestSupport.h"
#include "savegame/ObjectType.h"
#include "store/Price.h"
#include "symbols/Tweaks.h"
#include "worldgrid/AttributeLayer.h"

#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <limits>
#include <vector>

namespace qf::app {
namespace {

constexpr const char* kPoolTestInterior = "POOL_TEST_INTERIOR"; // 3 Zebcoins
constexpr const char* kPoolTestInteriorNew = "POOL_TEST_INTERIOR_NEW"; // 5 Zebcoins
constexpr const char* kPoolTestPavers = "POOL_TEST_PAVERS"; // 2 Zebcoins
constexpr const char* kPoolTestPaversNew = "POOL_TEST_PAVERS_NEW"; // 4 Zebcoins
// Leaves the width out on purpose: GetPaverWidth falls back to 1 when the surface has no value, so
// this one stands for plain paving without an area around it.
constexpr const char* kPoolTestWidth1 = "POOL_TEST_WIDTH_1"; // no "width"
constexpr const char* kPoolTestWidth3 = "POOL_TEST_WIDTH_3";
// Carries a width of 1000000, far beyond the upper bound of 64, to show that a stored width is cut
// down to the bound before tiles are claimed or priced with it.
constexpr const char* kPoolTestWidthHuge = "POOL_TEST_WIDTH_HUGE";

using EndType = Pool::PoolEdge::EndType;

// Registered while it lives: a device that draws pool water with the pool
// program.
class PoolShaderApplication final : public IGameApplication {
public:
    // Registration is tied to the object's lifetime, so a test switches the pool program on by
    // creating one and off again by destroying it.
    PoolShaderApplication() { RegisterApplication(this); }
    ~PoolShaderApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    bool UsePoolShader() override { return true; }
};

// Fixture for pools in a house built anew by every call of Pools. It puts surfaces with known
// prices, textures and widths beside the base fixture's, and fixes the two dirt periods, so the
// expected numbers below follow from this document alone.
class PoolTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the lines below add a database to the
        // m_Surfaces it provides.
        test::HouseTest::SetUp();
        // Surfaces of the tests' own, so that prices and widths do not
        // follow the shipped content.
        static const std::string s_Root = WritePoolSurfaces();
        // The surfaces are written once per test run, by the static's initialiser, and mounted
        // again for each test. An empty path means the database could not be built or written; the
        // fatal check then ends the set-up and the test body does not run.
        ASSERT_FALSE(s_Root.empty());
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(s_Root.c_str()), "/pool_surfaces");
        m_Surfaces->AddDatabase(CString("/pool_surfaces/surfaces.sb"));
        // The periods are static values shared by all tests in the process, so they are kept here
        // for TearDown to put back.
        m_TweaksBefore[0] = Tweaks::POOL_DIRTY_PERZEB_HOURS;
        m_TweaksBefore[1] = Tweaks::POOL_DIRTY_BASE_DAYS;
        // With these periods one swimmer fills a clean pool in 6 hours and time alone fills it in
        // 3 days, that is 72 hours. An hour and a half of swimming and eighteen hours of waiting
        // therefore both add 0.25.
        Tweaks::POOL_DIRTY_PERZEB_HOURS = 6.0f;
        Tweaks::POOL_DIRTY_BASE_DAYS = 3.0f;
    }

    void TearDown() override
    {
        Tweaks::POOL_DIRTY_PERZEB_HOURS = m_TweaksBefore[0];
        Tweaks::POOL_DIRTY_BASE_DAYS = m_TweaksBefore[1];
        test::HouseTest::TearDown();
    }

    // Builds the surface database in memory, stores its image as surfaces.sb in a new temporary
    // directory and returns that directory, or an empty string on failure.
    static std::string WritePoolSurfaces()
    {
        serialization::Database database;
        // The order of these names matters, as an entry's "type" is the position in the list
        // counted from zero: 4 is PoolInterior, 5 PoolPaving and 6 PaverWidth. A name added in the
        // middle would turn the entries below into surfaces of another kind.
        test::AddStoredEnum(database, "SurfaceType",
                            {"Floor", "WallExterior", "WallInterior", "Roof", "PoolInterior", "PoolPaving",
                             "PaverWidth", "Reserved"});
        struct Entry {
            const char* id;
            int type;
            int price;
            int width; // 0: no "width"
            const char* texture;
        };
        const Entry entries[] = {
            {kPoolTestInterior, 4, 3, 0, "pool_test_a"},     {kPoolTestInteriorNew, 4, 5, 0, "pool_test_b"},
            {kPoolTestPavers, 5, 2, 0, "pool_test_pavers"}, {kPoolTestPaversNew, 5, 4, 0, "pool_test_pavers_new"},
            {kPoolTestWidth1, 6, 0, 0, ""},                  {kPoolTestWidth3, 6, 0, 3, ""},
            {kPoolTestWidthHuge, 6, 0, 1000000, ""},
        };
        serialization::Array array = test::MakeRecords(database.GetRoot(), "surfaces", int(std::size(entries)));
        for (size_t i = 0; i < std::size(entries); ++i) {
            serialization::Object entry = array.GetOrCreateObject(int(i));
            entry.Set("surfaceid", Symbol(entries[i].id));
            entry.Set<int32_t>("type", entries[i].type);
            entry.Set<int32_t>("price_zebcoins", entries[i].price);
            entry.Set("texture", CString(entries[i].texture));
            // A width of 0 writes no "extra" object at all, which is how the test surfaces get a
            // missing width rather than a stored zero.
            if (entries[i].width)
                entry.GetOrCreateObject("extra").Set<int32_t>("width", entries[i].width);
        }
        const std::string root = zt::MakeTempDir("pool_surfaces");
        const std::string image = test::DatabaseImage(database);
        // The && binds before the ?:, so the directory is returned only when the image is not
        // empty and the file was written as well.
        return !image.empty() && zt::WriteFile(root + "/surfaces.sb", image) ? root : std::string();
    }

    // The house of the fixture (a room from (12, 12) when asked) with a
    // pool of the tests' surfaces per footprint, in order, built as the
    // house refreshes its pools: the grid repainted, the edges and the
    // geometry made again, the masters chosen.
    std::vector<House::PoolPointer> Pools(const std::vector<Footprint>& footprints,
                                          const std::vector<float>& dirtiness = {}, const char* width = kPoolTestWidth1,
                                          bool room = false)
    {
        std::shared_ptr<HouseRecord> record = NewRecord();
        if (room)
            AddRoom(record, Footprint(0, 12, 12, 3, 3));
        House& house = Build(record);
        std::vector<House::PoolPointer> pools;
        // Pools beyond the end of the dirtiness list start clean. The order of the footprints is
        // the order in which the pools join the house, which the paving test relies on when two
        // pools want the same tile.
        for (size_t i = 0; i < footprints.size(); ++i)
            pools.push_back(house.AddPool(footprints[i], i < dirtiness.size() ? dirtiness[i] : 0.0f,
                                          Symbol(kPoolTestInterior), Symbol(kPoolTestPavers), Symbol(width), false));
        house.RefreshGeometryAndAttributes(House::kRefreshPools, 0);
        // Masters are chosen only after every pool has been added. Done inside the loop above, an
        // early pool would search a group that still lacks its later neighbours.
        for (const House::PoolPointer& pool : pools)
            pool->FindNewMasterPool();
        return pools;
    }

    // Reads the attribute bits of a tile on storey 0 only; callers mask out the bit they are
    // after.
    uint32_t At(int32_t x, int32_t z) const { return m_World.GetAttribute(Tile(x, z, 0)); }

    // The submesh's vertex colours in the house's mesh store.
    std::vector<uint32_t> Colours(const MeshBatcher::SubmeshPointer& submesh, const MeshBatcher::TextureID& key)
    {
        uint32_t* colours = nullptr;
        uint32_t count = 0;
        m_House->GetBatcher().GetVertexColours(submesh, key, colours, count);
        // Returns a copy, so colours taken before a change can be compared with those after it. A
        // submesh that has no colours under the key gives an empty vector, not a failure, which is
        // why some tests check that the result is not empty.
        return colours ? std::vector<uint32_t>(colours, colours + count) : std::vector<uint32_t>();
    }

    // The periods found before the test: the hours for a swimmer at index 0, the days for time
    // alone at index 1. SetUp and TearDown must use the same order.
    float m_TweaksBefore[2] = {};
};

// Builds an expected stretch. The defaults describe the plain case of a closed stretch between two
// outer corners, so a case spells out only what a neighbouring pool changes.
Pool::PoolEdge PoolTestEdge(Tile start, Tile end, int32_t open, EndType startType = EndType::END_OUTER_CORNER,
                            EndType endType = EndType::END_OUTER_CORNER)
{
    Pool::PoolEdge edge;
    edge.m_Start = start;
    edge.m_End = end;
    // A bit mask: 1 is kEndOpen and 2 is kStartOpen, seen along the walk from start to end.
    edge.m_OpenEnds = open;
    edge.m_StartType = startType;
    edge.m_EndType = endType;
    return edge;
}

TEST_F(PoolTest, StretchesWalkTheRimWithThePoolOnTheLeftAndStopWhereAnotherPoolTouches)
{
    using Section = Pool::PoolSection;
    constexpr EndType kOuter = EndType::END_OUTER_CORNER;
    constexpr EndType kStraight = EndType::END_STRAIGHT;
    constexpr EndType kInner = EndType::END_INNER_CORNER;
    struct Case {
        const char* name;
        std::vector<Footprint> pools; // the first is looked at
        // The stretches in the order of the walk: along the lowest z towards higher x, then
        // towards higher z, back along x and back along z. Points are tile corners, so a 4 x 2
        // pool at (2, 3) reaches to (6, 5), one past its last tile (5, 4).
        std::vector<Pool::PoolEdge> edges;
        // The expected bits show the layout of the shading. The low four are sides: 0x01 towards
        // higher z, 0x02 lower x, 0x04 lower z, 0x08 higher x. The high four are corners. A pool
        // that shares its whole higher-x side loses 0x08, so 0xFF becomes 0xF7; one met only at
        // its corner of higher x and higher z loses 0x40 and gets 0xBF.
        std::vector<Section> sections;
    };
    // In the third case the neighbour touches one row of three, z = 3, so the floor is cut into
    // three strips at z = 2, 3 and 4. The middle strip keeps only its lower-x side, as it is open
    // to the neighbour and to both other strips: 0xF2. In the last case 2147483600 + 100 does not
    // fit in 32 bits, so there are no stretches, but the section still comes out, with no side
    // shaded.
    const Case cases[] = {
        {"a lone pool: closed corners, one section shaded all round",
         {Footprint(0, 2, 3, 4, 2)},
         {PoolTestEdge(Tile(2, 3, 0), Tile(6, 3, 0), 0), PoolTestEdge(Tile(6, 3, 0), Tile(6, 5, 0), 0),
          PoolTestEdge(Tile(6, 5, 0), Tile(2, 5, 0), 0), PoolTestEdge(Tile(2, 5, 0), Tile(2, 3, 0), 0)},
         {{2, 3, 4, 2, 0xFF}}},
        {"a whole side shared: no stretch along it, the stretches up to it end straight",
         {Footprint(0, 2, 2, 3, 3), Footprint(0, 5, 2, 3, 3)},
         {PoolTestEdge(Tile(2, 2, 0), Tile(5, 2, 0), 1, kOuter, kStraight),
          PoolTestEdge(Tile(5, 5, 0), Tile(2, 5, 0), 2, kStraight, kOuter),
          PoolTestEdge(Tile(2, 5, 0), Tile(2, 2, 0), 0)},
         {{2, 2, 3, 3, 0xF7}}},
        {"part of a side touched: open ends at the contact, inner corners, the floor cut there",
         {Footprint(0, 2, 2, 3, 3), Footprint(0, 5, 3, 2, 1)},
         {PoolTestEdge(Tile(2, 2, 0), Tile(5, 2, 0), 0), PoolTestEdge(Tile(5, 2, 0), Tile(5, 3, 0), 1, kOuter, kInner),
          PoolTestEdge(Tile(5, 4, 0), Tile(5, 5, 0), 2, kInner, kOuter), PoolTestEdge(Tile(5, 5, 0), Tile(2, 5, 0), 0),
          PoolTestEdge(Tile(2, 5, 0), Tile(2, 2, 0), 0)},
         {{2, 2, 3, 1, 0xBE}, {2, 3, 3, 1, 0xF2}, {2, 4, 3, 1, 0x7B}}},
        {"pools meeting at a corner keep every stretch; the corner tile is not shaded",
         {Footprint(0, 2, 2, 2, 2), Footprint(0, 4, 4, 1, 1)},
         {PoolTestEdge(Tile(2, 2, 0), Tile(4, 2, 0), 0), PoolTestEdge(Tile(4, 2, 0), Tile(4, 4, 0), 0, kOuter, kInner),
          PoolTestEdge(Tile(4, 4, 0), Tile(2, 4, 0), 0, kInner, kOuter), PoolTestEdge(Tile(2, 4, 0), Tile(2, 2, 0), 0)},
         {{2, 2, 2, 2, 0xBF}}},
        {"a pool without tiles", {Footprint(0, 2, 3, 0, 2)}, {}, {}},
        {"a pool beyond the 32-bit range", {Footprint(0, 2147483600, 3, 100, 2)}, {}, {{2147483600, 3, 100, 2, 0xF0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const House::PoolPointer pool = Pools(c.pools)[0];
        // The house has already made the edges once, so this second call also shows that the list
        // is replaced: stretches added to the old ones would appear twice.
        pool->RefreshPoolEdges();
        EXPECT_EQ(pool->GetEdges(), c.edges);
        std::vector<Section> sections;
        pool->GeneratePoolSections(sections);
        EXPECT_EQ(sections, c.sections);
    }
}

TEST_F(PoolTest, GeometryGoesIntoTheHousesBatchesUnderItsKeysAndLayers)
{
    struct Case {
        const char* name;
        bool poolShader;
        bool createGeometry;
        // One colour is stored per vertex and a quad has four, so the six tiles give 24 vertices,
        // or 6 x 16 x 4 = 384 when each tile is split into sixteen quads for the ripples.
        uint32_t waterVertices;
    };
    // A 3 x 2 pool: one water quad a tile, or sixteen with the pool program.
    const Case cases[] = {
        {"fixed-function water and the whole pool", false, true, 6 * 4},
        {"rippling water", true, true, 6 * 16 * 4},
        {"only the water when the record asks for no geometry", false, false, 6 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that the application is deregistered at the end of its case.
        // It has to be registered before the pool is built, since the choice between the two kinds
        // of water is made while the geometry is created.
        std::unique_ptr<PoolShaderApplication> application;
        if (c.poolShader)
            application = std::make_unique<PoolShaderApplication>();
        const House::PoolPointer pool = Pools({Footprint(0, 2, 3, 3, 2)})[0];
        pool->GetRecord()->SetCreateGeometry(c.createGeometry);
        // The pool was built before the record's flag was changed. The old pieces have to go
        // first, or the case without geometry would still find the interior, lip and paving of the
        // first build.
        pool->DestroyGeometry();
        pool->CreateGeometry();

        ASSERT_NE(pool->GetWaterMesh(), nullptr);
        const std::vector<uint32_t> water = Colours(pool->GetWaterMesh(), pool->GetWaterKey());
        EXPECT_EQ(water.size(), c.waterVertices);
        EXPECT_EQ(std::count(water.begin(), water.end(), pool->GetWaterColour()), std::ptrdiff_t(water.size()));
        auto* appearance = dynamic_cast<::m3g::Appearance*>(pool->GetWaterMesh()->GetAppearance());
        ASSERT_NE(appearance, nullptr);
        // M3G draws lower layers first, so at 20 the blended water comes after the interior and
        // lip at -21 and the paving at -14 and mixes with what they have drawn.
        EXPECT_EQ(appearance->GetLayer(), 20);
        EXPECT_EQ(appearance->IsPoolWaterEnabled(), c.poolShader);
        EXPECT_EQ(appearance->GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::ALPHA);
        EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthTestEnabled());
        EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthWriteEnabled());

        EXPECT_EQ(pool->GetInteriorMesh() != nullptr, c.createGeometry);
        EXPECT_EQ(pool->GetLipMesh() != nullptr, c.createGeometry);
        EXPECT_EQ(pool->GetPavingMesh() != nullptr, c.createGeometry);
        // The checks below follow the pointers of the interior, lip and paving, which are null in
        // this case.
        if (!c.createGeometry)
            continue;
        // The file name is made from the surface's "texture" value: pool_test_a becomes
        // texture_pool_test_a.m3g. Lip and paving share the pavers' texture, and only the tag
        // keeps them in separate batches. They need that, as they differ in layer and in the depth
        // test.
        EXPECT_EQ(pool->GetInteriorKey(), MeshBatcher::TextureID("texture_pool_test_a.m3g"));
        EXPECT_EQ(pool->GetPavingKey(), MeshBatcher::TextureID("texture_pool_test_pavers.m3g", "", "paving"));
        EXPECT_EQ(pool->GetLipKey(), MeshBatcher::TextureID("texture_pool_test_pavers.m3g", "", "lip"));
        struct Piece {
            // Refers to the pool's own member and does not copy it, so a Piece must not be used
            // once DestroyGeometry has run.
            const MeshBatcher::SubmeshPointer& submesh;
            int layer;
            bool depthTest;
        } pieces[] = {{pool->GetInteriorMesh(), -21, true}, {pool->GetLipMesh(), -21, true},
                      {pool->GetPavingMesh(), -14, false}};
        for (const Piece& piece : pieces) {
            auto* batch = dynamic_cast<::m3g::Appearance*>(piece.submesh->GetAppearance());
            ASSERT_NE(batch, nullptr);
            EXPECT_EQ(batch->GetLayer(), piece.layer);
            EXPECT_EQ(batch->GetCompositingMode()->IsDepthTestEnabled(), piece.depthTest);
        }

        // Hidden and shown as one; destroyed, every piece leaves the store.
        pool->SetVisible(false);
        EXPECT_FALSE(pool->GetWaterMesh()->IsVisible());
        EXPECT_FALSE(pool->GetPavingMesh()->IsVisible());
        pool->SetVisible(true);
        EXPECT_TRUE(pool->GetInteriorMesh()->IsVisible());
        // The keys are copied before the pieces are destroyed, to look the batches up afterwards.
        // This is the only pool in the house, so no other submesh keeps a batch alive and each
        // lookup must give null.
        const MeshBatcher::TextureID keys[] = {pool->GetInteriorKey(), pool->GetWaterKey(), pool->GetPavingKey(),
                                               pool->GetLipKey()};
        pool->DestroyGeometry();
        EXPECT_FALSE(pool->HasGeometry());
        for (const MeshBatcher::TextureID& key : keys)
            EXPECT_EQ(m_House->GetBatcher().GetMesh(key), nullptr) << key.m_Texture0 << " " << key.m_Tag;
    }
}

TEST_F(PoolTest, PavingAreasClaimTheFreeTilesTwoToWidthOutAndTheEarlierPoolWins)
{
    // Two 1 x 1 pools three tiles apart with paving three wide, and a room
    // from (12, 12); the grid starts at (0, 0).
    const std::vector<House::PoolPointer> pools =
        Pools({Footprint(0, 2, 2, 1, 1), Footprint(0, 6, 2, 1, 1)}, {}, kPoolTestWidth3, true);
    // Distance counts diagonal steps as one. Tile (5, 5) is three from the pool at (2, 2), so it
    // is paved, while (2, 6) is four from both pools. Tile (5, 2) is within reach of the first
    // pool but lies in the ring directly around the second, which stays free for its paver strips.
    struct Probe {
        const char* what;
        Tile tile;
        bool paved;
    } probes[] = {
        {"two tiles out", Tile(0, 0, 0), true},
        {"three tiles out", Tile(5, 5, 0), true},
        {"four tiles out", Tile(2, 6, 0), false},
        {"the one-tile ring", Tile(3, 3, 0), false},
        {"the water", Tile(2, 2, 0), false},
        {"between the pools, the other's ring", Tile(5, 2, 0), false},
        {"between the pools", Tile(4, 2, 0), true},
        {"the room", Tile(12, 12, 0), false},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ((At(probe.tile.m_X, probe.tile.m_Z) & ATTRIB_POOL_SURROUND) != 0, probe.paved) << probe.what;

    // Each area is one quad a tile beside the strips: the first pool took
    // the contested tiles, so it has more.
    const auto pavingVertices = [&](const House::PoolPointer& pool) {
        // Counts vertices by their colours. The strips are alike for both pools, as each has four
        // rim tiles, so a difference can only come from the claimed area.
        return Colours(pool->GetPavingMesh(), pool->GetPavingKey()).size();
    };
    // Within the grid the first pool reaches x 0-5 and z 0-5, 36 tiles; less its own 3 x 3 block
    // and three tiles of the other's ring, 24 are left. The second reaches x 3-9, 42 tiles; less
    // its block, three tiles of the first's ring and the 12 already claimed, it gets 18.
    EXPECT_GT(pavingVertices(pools[0]), pavingVertices(pools[1]));

    // Width 1 lays no area: the grid keeps no mark once rebuilt.
    for (const House::PoolPointer& pool : pools)
        pool->GetRecord()->SetPaverWidth(Symbol(kPoolTestWidth1));
    // The record alone changes nothing in the grid; the marks go when the house repaints it. The
    // 16 x 16 tiles checked next cover every tile either pool could have claimed.
    m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
    for (int32_t z = 0; z < 16; ++z)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(At(x, z) & ATTRIB_POOL_SURROUND, 0u) << x << ", " << z;
}

TEST_F(PoolTest, GroupsJoinTouchingPoolsEvenAtACornerUnderTheLowestZThenX)
{
    // 0 stands apart; 1 and 2 share an edge, 4 shares one with 2, so it joins
    // through 2; 3 meets 1 at a corner; 5 overlaps 0.
    const std::vector<House::PoolPointer> pools = Pools({Footprint(0, 8, 8, 2, 2), Footprint(0, 2, 1, 2, 2),
                                                         Footprint(0, 0, 1, 2, 2), Footprint(0, 4, 0, 1, 1),
                                                         Footprint(0, 0, 3, 1, 2), Footprint(0, 9, 9, 3, 3)});
    // The index of each pool's expected master. Pool 3 leads its group with z = 0 although pool 2
    // has the smaller x, so z is compared first. Pool 0 leads pool 5 with z = 8 against 9.
    const size_t masters[] = {0, 3, 3, 3, 3, 0};
    for (size_t i = 0; i < pools.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pools[i]->GetMasterPool(), pools[masters[i]]);
    }
    // The group counts the pool itself: pools 1 to 4 make four. Pool 1 finds pool 4 only by way of
    // pool 2, so the search must go on from each pool it reaches.
    EXPECT_EQ(pools[1]->GetPoolGroup().size(), 4u);
    EXPECT_EQ(pools[5]->GetPoolGroup().size(), 2u);
}

TEST_F(PoolTest, TheGroupSharesOneDirtinessThatCleaningKeepsAboveZero)
{
    // The dirtier pool hands its dirt to the master it joins.
    const std::vector<House::PoolPointer> pools =
        Pools({Footprint(0, 0, 0, 2, 2), Footprint(0, 2, 0, 2, 2), Footprint(0, 8, 8, 1, 1)}, {0.2f, 0.6f, 0.1f});
    // Both pools start at z = 0, so the smaller x makes pool 0 the master. Its own 0.2 gives way
    // to the 0.6 of pool 1 because only a higher value is handed over; the two are not added or
    // averaged.
    EXPECT_FLOAT_EQ(pools[0]->GetDirtiness(), 0.6f);
    EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), 0.6f);
    EXPECT_FLOAT_EQ(pools[0]->GetRecord()->GetDirtiness(), 0.6f);

    // Cleaning any pool of the group cleans the master: 0.6 - 0.5 leaves 0.1 for both. The
    // negative amount and the one that is not a number must then leave that 0.1 as it is.
    pools[1]->CleanByAmount(0.5f);
    EXPECT_FLOAT_EQ(pools[0]->GetDirtiness(), 0.1f);
    pools[1]->CleanByAmount(-0.5f);
    pools[0]->CleanByAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(pools[1]->GetDirtiness(), 0.1f);
    pools[0]->CleanByAmount(3.0f);
    // Taking 3.0 from 0.1 stops at exactly zero, hence the exact comparison. The third pool stands
    // apart and keeps its own 0.1.
    EXPECT_EQ(pools[1]->GetDirtiness(), 0.0f);
    EXPECT_FLOAT_EQ(pools[2]->GetDirtiness(), 0.1f);

    // Grouping again does not bring the cleaned dirt back from the other
    // pool's record.
    for (const House::PoolPointer& pool : pools)
        pool->FindNewMasterPool();
    EXPECT_EQ(pools[1]->GetDirtiness(), 0.0f);
}

TEST_F(PoolTest, SetDirtinessClampsAndRecoloursTheGroupOnlyInANewTwentieth)
{
    struct Case {
        float from;
        float to;
        float stored;
        bool recoloured;
    };
    // A twentieth is 0.05 wide. From 0.24 to 0.26 the value passes 0.25 and moves from step 4 to
    // step 5, so the water is recoloured; 0.21 and 0.24 both lie in step 4, so it is not, though
    // the new value is still stored.
    const Case cases[] = {
        {0.24f, 0.26f, 0.26f, true}, {0.21f, 0.24f, 0.24f, false}, {0.5f, 1.7f, 1.0f, true},
        {0.5f, -0.2f, 0.0f, true},   {0.5f, std::nanf(""), 0.0f, true}, {0.3f, 0.3f, 0.3f, false},
    };
    // Cannot be mistaken for water: its alpha is 0x12, while the water's alpha runs from 0x64 when
    // clean to 0xC7 when fully dirty.
    constexpr uint32_t kMarker = 0x12345678u;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const std::vector<House::PoolPointer> pools =
            Pools({Footprint(0, 0, 0, 2, 2), Footprint(0, 2, 2, 1, 1)}, {c.from, c.from});
        // Marked water shows whether it was written again.
        for (const House::PoolPointer& pool : pools) {
            uint32_t* colours = nullptr;
            uint32_t count = 0;
            m_House->GetBatcher().GetVertexColours(pool->GetWaterMesh(), pool->GetWaterKey(), colours, count);
            ASSERT_NE(colours, nullptr);
            // The pointer leads into the mesh store itself, so this overwrites the pool's real
            // vertex colours.
            std::fill(colours, colours + count, kMarker);
        }
        // Set through the pool that is not the master. The value must land in the master's record
        // and be read back by both, and both pools' water must follow.
        pools[1]->SetDirtiness(c.to);
        EXPECT_EQ(pools[0]->GetRecord()->GetDirtiness(), c.stored);
        EXPECT_EQ(pools[1]->GetDirtiness(), c.stored);
        for (const House::PoolPointer& pool : pools) {
            const std::vector<uint32_t> water = Colours(pool->GetWaterMesh(), pool->GetWaterKey());
            EXPECT_EQ(water.front(), c.recoloured ? pool->GetWaterColour() : kMarker);
        }
    }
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
    // The swimmer's 5400 seconds are a quarter of 6 hours, and 18 hours are a quarter of 72. Sums
    // over 1 are cut, as 0.9 + 1.0 gives 1.0. The longest 64-bit time must end there too and not
    // wrap round to a negative amount, and a start that is not a number counts as 0.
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
        // Written straight into the records, past the clamping of SetDirtiness, so that values
        // such as 7.0 can stand there as they might in a damaged save. Both pools get the value,
        // since either record may feed the group's dirtiness.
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

    // Periods of zero or less in the tuning data add nothing: dividing by
    // them would fill the pool at once.
    struct Period {
        float hours;
        float days;
    };
    // The third pair is positive but far below a second: 1e-9 hours are 3.6 microseconds and 1e-12
    // days less than a tenth of one. Such periods must add nothing either, although a plain
    // division would fill the pool at once.
    for (const Period& period : {Period{0.0f, 0.0f}, Period{-1.0f, -2.0f}, Period{1e-9f, 1e-12f}}) {
        SCOPED_TRACE(testing::Message() << period.hours << " hours, " << period.days << " days");
        Tweaks::POOL_DIRTY_PERZEB_HOURS = period.hours;
        Tweaks::POOL_DIRTY_BASE_DAYS = period.days;
        const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)}, {0.5f})[0];
        pool->IncreaseDirtinessByZeb(kHour);
        pool->IncreaseDirtinessByBase(kHour, {pool.get()});
        EXPECT_EQ(pool->GetDirtiness(), 0.5f);
    }
}

TEST_F(PoolTest, WaterTurnsFromClearToMurkyUnderTheTint)
{
    struct Case {
        float dirtiness;
        uint32_t tint;
        uint32_t argb;
    };
    // The words go into the vertex colours as they are: a vertex reads the
    // clean word's low byte, 100, as red.
    const Case cases[] = {
        {0.0f, 0xFFFFFFFFu, 0x64FFBE64u}, {0.3f, 0xFFFFFFFFu, 0x64FFBE64u}, {0.65f, 0xFFFFFFFFu, 0x95989F5Eu},
        {1.0f, 0xFFFFFFFFu, 0xC7328059u}, {0.0f, 0xFF808080u, 0x64805F32u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirtiness << " under " << std::hex << c.tint);
        const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)}, {c.dirtiness})[0];
        pool->SetDayNightTint(c.tint, 0);
        EXPECT_EQ(pool->GetWaterColour(), c.argb);
        const std::vector<uint32_t> water = Colours(pool->GetWaterMesh(), pool->GetWaterKey());
        EXPECT_EQ(std::count(water.begin(), water.end(), c.argb), std::ptrdiff_t(water.size()));
    }
}

TEST_F(PoolTest, ANewTintReplacesOnlyTheOldTintAndShadeColours)
{
    const House::PoolPointer pool = Pools({Footprint(0, 2, 3, 3, 2)})[0];
    EXPECT_EQ(pool->GetTintColour(), 0xFFFFFFFFu);
    EXPECT_EQ(pool->GetShadeColour(), 0xFFBBBBBBu);
    uint32_t* colours = nullptr;
    uint32_t count = 0;
    // Gives direct access to the stored colours, so the write to colours[0] below changes the
    // interior itself.
    m_House->GetBatcher().GetVertexColours(pool->GetInteriorMesh(), pool->GetInteriorKey(), colours, count);
    ASSERT_GT(count, 1u);
    const std::vector<uint32_t> before(colours, colours + count);
    const auto shaded = std::count(before.begin(), before.end(), 0xFFBBBBBBu);
    EXPECT_GT(shaded, 0);
    // Every vertex of a fresh interior carries either the tint or the shade. A vertex of any third
    // colour would be passed over when the tint changes and keep its old look.
    EXPECT_EQ(shaded + std::count(before.begin(), before.end(), 0xFFFFFFFFu), std::ptrdiff_t(count));
    colours[0] = 0xFF010203u; // a colour of neither kind stays

    // The house's tints are ARGB words; vertex colours keep red in the low
    // byte, as the rooms' floors do.
    pool->SetDayNightTint(0xFF806040u, 0);
    // Each colour byte is taken at three quarters: 0x80 gives 0x60, 0x60 gives 0x48 and 0x40 gives
    // 0x30. Alpha stays at 0xFF.
    EXPECT_EQ(pool->GetShadeColour(), 0xFF604830u);
    const std::vector<uint32_t> after = Colours(pool->GetInteriorMesh(), pool->GetInteriorKey());
    EXPECT_EQ(after[0], 0xFF010203u);
    // The expected words are the tint and the shade with red and blue exchanged: 0xFF806040 is
    // stored as 0xFF406080 and 0xFF604830 as 0xFF304860. Which one a vertex gets depends on the
    // colour it had before, so the pattern of light and shade is kept.
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i] == 0xFFBBBBBBu ? 0xFF304860u : 0xFF406080u) << i;

    // Under a red tint the water keeps only its red, the low byte.
    pool->SetDayNightTint(0xFFFF0000u, 0);
    // The mask leaves out alpha, which the tint does not change, and the low byte, which is
    // checked on its own. Red has to be matched to the low byte before the water is multiplied;
    // otherwise the high colour byte would be the one left.
    EXPECT_EQ(pool->GetWaterColour() & 0x00FFFF00u, 0u);
    EXPECT_NE(pool->GetWaterColour() & 0xFFu, 0u);
}

TEST_F(PoolTest, PaverWidthComesFromThePaverWidthSurface)
{
    struct Case {
        const char* symbol;
        int32_t width;
    };
    // An unknown symbol and a surface of another kind, here a paving, both count as one tile wide,
    // and 1000000 is cut to 64.
    const Case cases[] = {{kPoolTestWidth3, 3}, {kPoolTestWidth1, 1}, {"POOL_TEST_NO_SUCH_WIDTH", 1}, {"", 1},
                          {kPoolTestPavers, 1}, {kPoolTestWidthHuge, 64}};
    const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 2, 2)})[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Only the record is changed, without a refresh, so the width must be looked up at each
        // call and not remembered from the last build.
        pool->GetRecord()->SetPaverWidth(Symbol(c.symbol));
        EXPECT_EQ(pool->GetPaverWidth(), c.width);
    }
}

TEST_F(PoolTest, RepaintingCostsThePriceByTilesAndRimOnlyForChanges)
{
    // A 2 x 2 and a 1 x 2 pool side by side (rims of 6 and 4 tiles), and
    // one apart.
    const std::vector<House::PoolPointer> pools =
        Pools({Footprint(0, 2, 2, 2, 2), Footprint(0, 4, 2, 1, 2), Footprint(0, 10, 10, 1, 1)});
    // The side two tiles long that the pools share carries no stretch on either of them: 8 - 2
    // leaves 6 and 6 - 2 leaves 4. The group's rim of 10 used below is their sum.
    ASSERT_EQ(pools[0]->GetPerimeter(), 6);
    ASSERT_EQ(pools[1]->GetPerimeter(), 4);
    // Reads one surface of all three pools through the given getter, so that one comparison shows
    // both the group's change and that the pool standing apart was left alone.
    const auto surfaces = [&](Symbol (Pool::*get)() const) {
        std::vector<Symbol> symbols;
        for (const House::PoolPointer& pool : pools)
            symbols.push_back((*pool.*get)());
        return symbols;
    };
    const Symbol interior(kPoolTestInterior), interiorNew(kPoolTestInteriorNew), pavers(kPoolTestPavers),
        paversNew(kPoolTestPaversNew), width1(kPoolTestWidth1), width3(kPoolTestWidth3);

    struct Step {
        const char* what;
        std::function<CurrencyValue()> repaint;
        CurrencyValue cost;
    };
    // The steps build on each other and must stay in this order. Widening costs 2 added tiles x 10
    // rim tiles x 2 = 40; the new paving is then charged at the full width, 10 x 3 x 4 = 120; and
    // narrowing takes away tiles worth 80 at the new price and pays back half, as a positive 40.
    const Step steps[] = {
        {"interiors: 4 + 2 tiles at 5", [&] { return pools[1]->SetPoolTypeForGroup(interiorNew); }, {30, 0, 0}},
        {"the interior it has", [&] { return pools[0]->SetPoolTypeForGroup(interiorNew); }, {}},
        {"no such surface", [&] { return pools[0]->SetPoolTypeForGroup(Symbol("POOL_TEST_NO_SUCH")); }, {}},
        {"the paving it has", [&] { return pools[0]->SetPaverTypeForGroup(pavers); }, {}},
        {"paving three wide: 2 more tiles a rim tile at 2", [&] { return pools[0]->SetPaverWidthTypeForGroup(width3); },
         {40, 0, 0}},
        {"new paving: 10 rim tiles, three wide, at 4", [&] { return pools[1]->SetPaverTypeForGroup(paversNew); },
         {120, 0, 0}},
        {"back to one wide: half of 4 x 10 x 2 paid back", [&] { return pools[1]->SetPaverWidthTypeForGroup(width1); },
         {40, 0, 0}},
        {"a surface that is no paver width", [&] { return pools[1]->SetPaverWidthTypeForGroup(interior); }, {}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(step.repaint(), step.cost) << step.what;
    EXPECT_EQ(surfaces(&Pool::GetPoolType), (std::vector<Symbol>{interiorNew, interiorNew, interior}));
    EXPECT_EQ(surfaces(&Pool::GetPaverType), (std::vector<Symbol>{paversNew, paversNew, pavers}));
    EXPECT_EQ(surfaces(&Pool::GetPaverWidthType), (std::vector<Symbol>{width1, width1, width1}));

    // The interior's geometry moved to the new surface's batch.
    EXPECT_EQ(pools[0]->GetInteriorKey(), MeshBatcher::TextureID("texture_pool_test_b.m3g"));
    EXPECT_EQ(pools[2]->GetInteriorKey(), MeshBatcher::TextureID("texture_pool_test_a.m3g"));
    // The pool standing apart must be alone in the old batch: a second submesh would mean that a
    // repainted pool had been added to the new batch without being taken out of the old one.
    EXPECT_EQ(m_House->GetBatcher().GetMesh(pools[2]->GetInteriorKey())->GetSubmeshCount(), 1);
    EXPECT_FALSE(Colours(pools[0]->GetInteriorMesh(), pools[0]->GetInteriorKey()).empty());
    EXPECT_FALSE(Colours(pools[1]->GetLipMesh(), pools[1]->GetLipKey()).empty());
}

TEST_F(PoolTest, ThePriceIsTheSurfacesOrTheMinimumTileCostWhicheverIsLarger)
{
    // 3 x 2 tiles at 3, and a rim of 10 at 2 a tile three wide: 78.
    struct Case {
        const char* name;
        int32_t minimumZebcoins; // a tile; -1: no pricing data
        int32_t minimumLifestylePoints;
        CurrencyValue cost;
    };
    // The minimum counts for each of the six tiles: 10 gives 60, less than 78, so the surfaces
    // decide, while 20 gives 120 and wins. A single lifestyle point per tile makes 6, which
    // outranks 78 Zebcoins because lifestyle points are compared first.
    const Case cases[] = {
        {"no minimum in the pricing data", -1, 0, {78, 0, 0}},
        {"a smaller minimum", 10, 0, {78, 0, 0}},
        {"a larger minimum", 20, 0, {120, 0, 0}},
        {"lifestyle points weigh before Zebcoins", 0, 1, {0, 6, 0}},
    };
    const std::string root = zt::MakeTempDir("pool_pricing");
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(root.c_str()), "/pool_pricing");
    // The game's pricing data, loaded once, takes each case's copy.
    const auto usePricing = [&root](int32_t zebcoins, int32_t lifestylePoints) {
        serialization::Database database;
        database.GetRoot().Set<int32_t>("version", 1);
        // A negative amount leaves the whole entry out, which differs from a stored price of zero.
        if (zebcoins >= 0) {
            serialization::Object price = database.GetRoot().GetOrCreateObject("room_minimim_tile_price");
            price.Set<int32_t>("buy_price_lsp", lifestylePoints);
            price.Set<int32_t>("buy_price_zebcoins", zebcoins);
        }
        // Keeps counting from call to call, so each case loads a file of its own and none is
        // written over.
        static int s_Copy = 0;
        const std::string name = "pricing_" + std::to_string(++s_Copy) + ".sb";
        return zt::WriteFile(root + "/" + name, test::DatabaseImage(database)) &&
               ConstructionPricingData::Get().Reload(CString(("/pool_pricing/" + name).c_str()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(usePricing(c.minimumZebcoins, c.minimumLifestylePoints));
        // The pool is built after the pricing has been reloaded. Its rim of 10 tiles at width 3 is
        // worth 60, to which the six interior tiles at 3 add 18.
        const House::PoolPointer pool = Pools({Footprint(0, 2, 2, 3, 2)}, {}, kPoolTestWidth3)[0];
        EXPECT_EQ(pool->GetPrice().GetCost(true), c.cost);
        EXPECT_EQ(pool->GetPrice().GetTokenId(), Symbol());
    }
    // The pricing data is shared by the whole process. Without this last reload the lifestyle
    // minimum of the final case would stay in force for tests that run later.
    EXPECT_TRUE(usePricing(-1, 0));
}

TEST_F(PoolTest, CostOfAHugeDamagedPoolStopsAtTheLargestAmount)
{
    // 100000 x 100000 is ten thousand million tiles, already more than 32 bits hold, and the price
    // of 5 multiplies it again. The cost has to be worked out in a wider type and cut to the
    // largest amount; if it wrapped, it could come out small or negative. No water is built for a
    // pool of this size.
    const House::PoolPointer pool = Pools({Footprint(0, 0, 0, 100000, 100000)})[0];
    EXPECT_EQ(pool->SetPoolTypeForGroup(Symbol(kPoolTestInteriorNew)).m_Zebcoins, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(pool->GetWaterMesh(), nullptr);
}

TEST_F(PoolTest, ContainsObjectsWhollyOnItsTiles)
{
    const House::PoolPointer pool = Pools({Footprint(0, 2, 3, 2, 2)})[0];
    // The pool covers x 2-3 and z 3-4, so (3, 4) is its last tile and (4, 4) lies just outside.
    // The third object stands over a pool tile but one storey up, which does not count.
    EXPECT_TRUE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(3, 4, 0), 0).get()));
    EXPECT_FALSE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(4, 4, 0), 0).get()));
    EXPECT_FALSE(pool->Contains(Place("OBJECT_LAMP_FLOOR", Tile(3, 4, 1), 0).get()));
    EXPECT_FALSE(pool->Contains(static_cast<const MapObject*>(nullptr)));

    // A poolside object by the tile in front of it (without build mode its
    // anchor is its own tile).
    struct Case {
        const char* name;
        Tile tile;
        int facing;
        bool contained;
    };
    // Facing 0 looks towards higher x, so from (1, 3) the tile in front is (2, 3), in the pool;
    // facing 2 looks the other way, to (0, 3). Facing 1 looks towards higher z, so an object on
    // the pool tile (3, 4) has (3, 5) in front and is not contained, even though it stands in the
    // water.
    const Case cases[] = {
        {"on the rim facing in", Tile(1, 3, 0), 0, true},
        {"on the rim facing away", Tile(1, 3, 0), 2, false},
        {"in the water facing out", Tile(3, 4, 0), 1, false},
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> ladder = Place("OBJECT_LAMP_FLOOR", c.tile, c.facing);
        // The flag is what makes the floor lamp a poolside object here. Without it the lamp would
        // be judged by its own tile and the first and last case would come out the other way
        // round.
        ladder->SetObjectFlags(ObjectType::BuildPoolside);
        EXPECT_EQ(pool->Contains(ladder.get()), c.contained) << c.name;
    }
}

} // namespace
} // namespace qf::app
