// The pool tool and the pool edits on the test lot, with pools laid out as
// the house-shapes set draws them (a lone 4 x 3 pool; a group of three
// touching pools): buying, selling with the paving refunded, resizing both
// ways with the objects on the moved side carried along and the rebuilt pool
// last in the house's list, repainting a group, and the tool's handles,
// sale reasons and drags.
#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "buildmode/live/PoolWall.h"
#include "buildmode/live/actions/ActionAddPool.h"
#include "buildmode/live/actions/ActionRemovePool.h"
#include "buildmode/live/actions/ActionRepaintPools.h"
#include "buildmode/live/actions/ActionResizePool.h"
#include "buildmode/live/states/StateAddPool.h"
#include "buildmode/live/states/StatePoolConstruction.h"
#include "buildmode/live/states/StateResizePool.h"
#include "house/PoolRecord.h"
#include "house/live/Pool.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Facing.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The phase handed to Pointer together with a tile. A full drag in these tests is press, move,
// release, in that order; a test that pushes the drag state itself begins with the move.
constexpr int kPoolToolPress = 0;
constexpr int kPoolToolMove = 1;
constexpr int kPoolToolRelease = 2;

// Puts a footprint in one comparable string, so a failed check prints both rectangles. A pool at x
// -8, z -6, four wide and three deep reads "-8,-6 4x3". The first constructor argument of
// Footprint is not part of the text.
std::string PoolArea(const Footprint& f)
{
    return std::to_string(f.m_X) + "," + std::to_string(f.m_Z) + " " + std::to_string(f.m_Width) + "x" +
           std::to_string(f.m_Depth);
}

// Sets up the test lot with surface data for prices and offers helpers to lay out pools, describe
// them and find their stretches. The aliases below give each action or state its own suite name
// over this one fixture.
class PoolTest : public SceneGameObjectEditTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameObjectEditTestLot<>::SetUp();
        // Pools are priced by their surfaces.
        if (SurfaceData::GetSurfaceData() == nullptr) {
            // Created only when no surface data is present yet. Otherwise m_Surfaces stays null
            // and TearDown leaves the existing data alone.
            m_Surfaces = std::make_unique<SurfaceData>();
            m_Surfaces->AddDatabase(CString("/published/data/surfaces.sb"));
        }
    }
    void TearDown() override
    {
        // The lot goes first, so the surface data is still there while the lot and its pools are
        // taken down. Keep this order, the reverse of SetUp.
        SceneGameObjectEditTestLot<>::TearDown();
        m_Surfaces.reset();
    }

    // Where the lone pool lies on the lot: x -8 to -5, z -6 to -4, in view
    // and clear of the rooms, the lot's own pool and its people.
    static constexpr int kLoneX = -8;
    // LayOut adds these two values to the set's coordinates. They are also the pool's own corner
    // because the shape lies at 0,0 in the set, and tests rely on that when they look the pool up
    // at this tile.
    static constexpr int kLoneZ = -6;

    // The pools of the house-shapes set's house, moved by (dx, dz) and added
    // to the lot's house with their surfaces and dirt, in the set's order.
    std::vector<std::shared_ptr<Pool>> LayOut(const char* id, int dx, int dz)
    {
        std::vector<std::shared_ptr<Pool>> pools;
        const std::string bytes = zt::ReadFile(ZT_FIXTURES_DIR "/house-shapes/data/house_shapes.sb");
        MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
        serialization::Database shapes;
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void
        // and this one returns the pools. An empty file is reported without trying to load it.
        EXPECT_TRUE(!bytes.empty() && shapes.Load(input)) << "the house-shapes fixture is not built";
        const serialization::Array houses = shapes.GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index) {
            HouseRecord shape(houses.GetObject(index));
            if (shape.GetID() != Symbol(id))
                continue;
            for (int i = 0; i < shape.GetPoolCount(); ++i) {
                const std::shared_ptr<PoolRecord> pool = shape.GetPool(i);
                // A copy, so the shift below moves only the pool being added and not the record
                // read from the set.
                Footprint f = pool->GetFootprint();
                f.m_X += dx;
                f.m_Z += dz;
                pools.push_back(m_House->AddPool(f, pool->GetDirtiness(), pool->GetPoolSurface(),
                                                 pool->GetPaverSurface(), pool->GetPaverWidth(), true));
            }
        }
        EXPECT_FALSE(pools.empty()) << "no pools of " << id << " in the house-shapes set";
        // Leaves the history empty, so a later Undo, GetLastStep or GetTotalCost concerns only the
        // steps the test pushes itself.
        History()->Clear();
        return pools;
    }
    std::shared_ptr<Pool> LonePool() { return LayOut("HOUSE_SHAPE_LONE_POOL", kLoneX, kLoneZ).front(); }
    // The group of three: 3 x 3 at x -12, 3 x 3 at x -9 (sharing its west
    // side), 2 x 1 at x -6 (touching the second's east side), rows -14 on.
    std::vector<std::shared_ptr<Pool>> PoolGroup() { return LayOut("HOUSE_SHAPE_POOL_GROUP", -12, -14); }

    // A pool as text: where, its three surfaces and its own dirt.
    static std::string PoolText(const Pool& pool)
    {
        // The area comes from the live pool, the surfaces and dirt from its record. std::to_string
        // writes six decimals, so clean water reads "dirt 0.000000" and a quarter "dirt 0.250000".
        const PoolRecord& record = *pool.GetRecord();
        return PoolArea(pool.GetFootprint()) + " " + record.GetPoolSurface().c_str() + "/" +
               record.GetPaverSurface().c_str() + "/" + record.GetPaverWidth().c_str() + " dirt " +
               std::to_string(record.GetDirtiness());
    }
    // The index of the pool's stretch that runs on the line from `a` to `b`
    // in either direction; -1 when it has none there.
    static int EdgeIndex(const Pool& pool, const Tile& a, const Tile& b)
    {
        // Ends are grid lines, not the last tiles inside: the lone pool covers x -8 to -5 and z -6
        // to -4, so its east stretch runs from (-4, -6) to (-4, -3). Both ends must match; part of
        // a stretch is not found.
        const std::vector<Pool::PoolEdge>& edges = pool.GetEdges();
        for (size_t i = 0; i < edges.size(); ++i) {
            if ((edges[i].m_Start == a && edges[i].m_End == b) || (edges[i].m_Start == b && edges[i].m_End == a))
                return int(i);
        }
        return -1;
    }
    template <class T>
    T* PushState(T* state)
    {
        // The state is made with new at the call and handed to the mode. The pointer comes back in
        // its own type so the test can query it without a cast.
        Mode()->PushState(state);
        return state;
    }
    // Describes a resize without carrying it out: the pool and stretch name the side, and `to` is
    // the whole new footprint, not a difference. The tile offset goes separately to
    // ActionResizePool and must agree with it.
    static HouseEditFootprint ResizeEdit(const std::shared_ptr<Pool>& pool, int edge, const Footprint& to)
    {
        PoolWall wall;
        wall.m_Pool = pool;
        wall.m_EdgeIndex = edge;
        HouseEditFootprint edit;
        edit.ResizePoolFootprint(wall, to);
        return edit;
    }

    // Null when the surface data was already there before the test.
    std::unique_ptr<SurfaceData> m_Surfaces;
};

using ActionAddPoolTest = PoolTest;
using ActionRemovePoolTest = PoolTest;
using ActionResizePoolTest = PoolTest;
using ActionRepaintPoolsTest = PoolTest;
using StatePoolConstructionTest = PoolTest;
using StateAddPoolTest = PoolTest;
using StateResizePoolTest = PoolTest;

TEST_F(ActionAddPoolTest, ANewPoolIsCleanInTheStandardSurfacesAtItsPriceAndItsUndoTakesItAway)
{
    HouseEditFootprint edit;
    edit.AddPoolFootprint(Footprint(0, kLoneX, kLoneZ, 4, 3));
    ASSERT_TRUE(edit.m_Valid);
    // Counted rather than assumed, because the lot has a pool of its own.
    const size_t before = m_House->GetPools().size();
    auto* step = Push(new ActionAddPool(Mode(), edit));
    ASSERT_EQ(m_House->GetPools().size(), before + 1);
    const std::shared_ptr<Pool> pool = m_House->GetPools().back();
    // The edit carried only a rectangle, so the surfaces, paving width and zero dirt seen here are
    // what the step itself supplies.
    EXPECT_EQ(PoolText(*pool), "-8,-6 4x3 POOL_INTERIOR_CONCRETE_DARK/POOL_PAVING_TERRACOTTA_BROWN/PAVER_WIDTH_01 dirt 0.000000");
    EXPECT_EQ(step->m_Cost, pool->GetPrice().GetCost(false));
    EXPECT_NE(step->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(*step->GetTelemetryID(), L"BM AddPool");
    // Tile (-6, -5) lies inside the new water. The world's pool attribute is checked apart from
    // the house's list, as a step has to keep both in line, and again after the undo.
    EXPECT_NE(m_World->GetAttribute(Tile(-6, -5, 0)) & ZebWorld::kAttributePool, 0u);

    Undo();
    EXPECT_EQ(m_House->GetPools().size(), before);
    EXPECT_EQ(m_House->GetPoolAt(Tile(-6, -5, 0)), nullptr);
    EXPECT_EQ(m_World->GetAttribute(Tile(-6, -5, 0)) & ZebWorld::kAttributePool, 0u);
    // Undoing also clears the step's own cost, which is how the history's total returns to
    // nothing.
    EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
    EXPECT_EQ(History()->GetTotalCost(), CurrencyValue::Free);
}

TEST_F(ActionRemovePoolTest, ASaleRefundsHalfThePriceWithThePavingAndIsNotTakenBack)
{
    const std::shared_ptr<Pool> pool = LonePool();
    // Twelve tiles of interior at 10, fourteen rim tiles of paving one tile
    // wide at 10: 260, of which half comes back.
    ASSERT_EQ(pool->GetPrice().GetCost(false), Coins(260));
    auto* sale = Push(new ActionRemovePool(Mode(), pool));
    // Money paid back is a negative cost: half of 260 is 130, booked as -130.
    EXPECT_EQ(sale->m_Cost, Coins(-130));
    EXPECT_EQ(*sale->GetTelemetryID(), L"BM RemovePool");
    EXPECT_EQ(m_House->GetPoolAt(Tile(-6, -5, 0)), nullptr);

    // Counted after the sale, so an equal count after Undo means the pool stayed sold.
    const size_t pools = m_House->GetPools().size();
    Undo();
    EXPECT_EQ(m_House->GetPools().size(), pools);
    EXPECT_EQ(m_House->GetPoolAt(Tile(-6, -5, 0)), nullptr);
}

// Both ways the step charges the change of price and refunds nothing; its
// undo gives the old footprint, surfaces and dirt back in a new pool at the
// end of the house's list.
TEST_F(ActionResizePoolTest, GrowingAndShrinkingCostTheDifferenceAndTheUndoRebuildsThePoolLast)
{
    struct Case {
        const char* what;
        // Tiles the east side moves from its line at x -4. It has to match the width below: 4 + 2
        // is 6, 4 - 1 is 3.
        int dx;
        int width;
        // The size of the price change without its sign. Rim tiles number twice width plus depth,
        // corners left out, and each tile counts 10: 6 x 3 gives 180 + 180 = 360, so 100; 3 x 3
        // gives 90 + 120 = 210, so 50.
        int32_t cost;
    } cases[] = {
        // 6 x 3: 18 tiles and 18 rim tiles, 360 against 260.
        {"two tiles wider", 2, 6, 100},
        // 3 x 3: 9 tiles and 12 rim tiles, 210 against 260.
        {"a tile narrower", -1, 3, 50},
    };
    const std::shared_ptr<Pool> original = LonePool();
    // A value other than a new pool's zero, so the text comparison after the undo shows that the
    // dirt was carried back and not just reset.
    original->GetRecord()->SetDirtiness(0.25f);
    const std::string before = PoolText(*original);
    const size_t count = m_House->GetPools().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked up afresh for each case, since the undo of the case before left a different pool
        // object in the house and `original` is no longer the one standing there.
        const std::shared_ptr<Pool> pool = m_House->GetPoolAt(Tile(kLoneX, kLoneZ, 0));
        ASSERT_NE(pool, nullptr);
        const int east = EdgeIndex(*pool, Tile(-4, -6, 0), Tile(-4, -3, 0));
        ASSERT_GE(east, 0);
        const HouseEditFootprint edit = ResizeEdit(pool, east, Footprint(0, kLoneX, kLoneZ, c.width, 3));
        ASSERT_TRUE(edit.m_Valid);
        auto* step = Push(new ActionResizePool(Mode(), edit, c.dx, 0));
        EXPECT_EQ(step->m_Cost, Coins(c.cost));
        EXPECT_EQ(*step->GetTelemetryID(), L"BM ResizePool");
        ASSERT_EQ(m_House->GetPools().size(), count);
        EXPECT_EQ(PoolArea(m_House->GetPools().back()->GetFootprint()), PoolArea(Footprint(0, -8, -6, c.width, 3)));
        EXPECT_EQ(m_House->GetPoolAt(Tile(kLoneX, kLoneZ, 0)), m_House->GetPools().back());

        Undo();
        ASSERT_EQ(m_House->GetPools().size(), count);
        const std::shared_ptr<Pool> back = m_House->GetPools().back();
        EXPECT_EQ(PoolText(*back), before);
        // `pool` still holds the old object, so its address cannot have been reused and the
        // inequality really means a second object.
        EXPECT_NE(back, pool) << "a new pool object";
        EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
        // The next case starts with an empty history; the checks on `step` are done by now.
        History()->Clear();
    }
}

TEST_F(ActionResizePoolTest, ObjectsOnTheMovedSideMoveWithItKeepingTheirFacingAndOthersStay)
{
    const std::shared_ptr<Pool> pool = LonePool();
    // A lounger over the water at each end of the pool, its anchor on the
    // paving behind it.
    MapObject* east = Add("OBJECT_EDITTEST_LOUNGER", Tile(-5, -5, 0), Facing::FACING_X_NEG);
    MapObject* west = Add("OBJECT_EDITTEST_LOUNGER", Tile(-8, -5, 0), Facing::FACING_X_POS);
    ASSERT_FALSE(Invalid(*east));
    ASSERT_FALSE(Invalid(*west));
    // Drops the steps of placing the loungers, so the Undo below can reach only the resize.
    History()->Clear();
    const int edge = EdgeIndex(*pool, Tile(-4, -6, 0), Tile(-4, -3, 0));
    ASSERT_GE(edge, 0);
    const HouseEditFootprint edit = ResizeEdit(pool, edge, Footprint(0, kLoneX, kLoneZ, 6, 3));
    ASSERT_TRUE(edit.m_Valid);
    auto* step = Push(new ActionResizePool(Mode(), edit, 2, 0));
    // One sub-action for the single lounger that moves; the west one adds none. The move belongs
    // to the resize step, so one Undo brings back both the pool and the lounger.
    EXPECT_EQ(step->GetSubActionCount(), 1u);
    // Anchor x -5 plus the offset of 2 gives -3, the same place relative to the side as before.
    EXPECT_EQ(TileOf(*east), Tile(-3, -5, 0));
    EXPECT_EQ(east->GetFacing(), Facing::FACING_X_NEG);
    EXPECT_FALSE(Invalid(*east));
    EXPECT_EQ(TileOf(*west), Tile(-8, -5, 0));

    Undo();
    EXPECT_EQ(TileOf(*east), Tile(-5, -5, 0));
    EXPECT_EQ(TileOf(*west), Tile(-8, -5, 0));
}

TEST_F(ActionResizePoolTest, AResizeWithoutOffsetOrEditDoesNothing)
{
    const std::shared_ptr<Pool> pool = LonePool();
    const std::string before = PoolText(*pool);
    const int edge = EdgeIndex(*pool, Tile(-4, -6, 0), Tile(-4, -3, 0));
    const HouseEditFootprint grown = ResizeEdit(pool, edge, Footprint(0, kLoneX, kLoneZ, 6, 3));
    // Each step lacks one half of what a resize needs: this one has a real edit but a zero offset,
    // the next an offset of 2 but an edit that names no pool.
    auto* still = Push(new ActionResizePool(Mode(), grown, 0, 0));
    auto* empty = Push(new ActionResizePool(Mode(), HouseEditFootprint(), 2, 0));
    for (const ActionResizePool* step : {still, empty})
        EXPECT_EQ(step->m_Cost, CurrencyValue::Free);
    // Compares the object and not just its area, because a resize that ran would have put a
    // rebuilt pool here.
    EXPECT_EQ(m_House->GetPoolAt(Tile(kLoneX, kLoneZ, 0)), pool);
    EXPECT_EQ(PoolText(*pool), before);
}

// One member of the group already has the new interior: the others pay the
// surface's price per tile, the undo gives each its own interior back.
TEST_F(ActionRepaintPoolsTest, AnInteriorRepaintCoversTheGroupOfThreeAndChargesTheMembersThatChange)
{
    const std::vector<std::shared_ptr<Pool>> group = PoolGroup();
    ASSERT_EQ(group.size(), 3u);
    // Set directly on the pool and not through a step, so it is part of the starting state and the
    // undo must return to it.
    group[2]->SetPoolType(SYMBOL_POOL_INTERIOR_CONCRETE_DARK);
    // Started from the middle pool, which touches both others; the repaint spreads from there to
    // the whole group.
    auto* step = Push(new ActionRepaintPools(Mode(), group[1], SYMBOL_POOL_INTERIOR_CONCRETE_DARK,
                                             Surface::PoolInterior));
    EXPECT_TRUE(step->m_Effective);
    // One entry per member, including the one that already had the surface, so the undo can
    // restore them all alike.
    EXPECT_EQ(step->GetPreviousSurfaces().size(), 3u);
    // 9 + 9 tiles at 12; the 2 x 1 pool had it already.
    EXPECT_EQ(step->m_Cost, Coins(216));
    EXPECT_EQ(*step->GetTelemetryID(), L"BM Repaint Pools");
    for (const std::shared_ptr<Pool>& pool : group)
        EXPECT_EQ(pool->GetPoolType(), SYMBOL_POOL_INTERIOR_CONCRETE_DARK);

    Undo();
    EXPECT_EQ(group[0]->GetPoolType(), Symbol("SURFACE_POOL_INTERIOR_BLUE"));
    EXPECT_EQ(group[1]->GetPoolType(), Symbol("SURFACE_POOL_INTERIOR_BLUE"));
    EXPECT_EQ(group[2]->GetPoolType(), SYMBOL_POOL_INTERIOR_CONCRETE_DARK);
    EXPECT_EQ(History()->GetTotalCost(), CurrencyValue::Free);

    // What every member has already changes nothing and costs nothing; a
    // surface type that is no pool's records nothing.
    History()->Clear();
    auto* same = Push(new ActionRepaintPools(Mode(), group[0], Symbol("SURFACE_POOL_PAVING_STONE"),
                                             Surface::PoolPaving));
    EXPECT_FALSE(same->m_Effective);
    EXPECT_EQ(same->m_Cost, CurrencyValue::Free);
    // Built but never pushed: the outcome checked here is settled in the constructor, before the
    // step is carried out.
    const ActionRepaintPools floor(Mode(), group[0], SYMBOL_FLOOR_WOOD_01, Surface::Floor);
    EXPECT_FALSE(floor.m_Effective);
    EXPECT_TRUE(floor.GetPreviousSurfaces().empty());
}

// Narrowing the group's paving pays back half of what widening it cost, and
// the step takes that refund as a positive cost.
TEST_F(ActionRepaintPoolsTest, NarrowingTheGroupsPavingTakesTheRefundAsItsCost)
{
    const std::vector<std::shared_ptr<Pool>> group = PoolGroup();
    auto* wider = Push(new ActionRepaintPools(Mode(), group[0], Symbol("PAVER_WIDTH_02"), Surface::PaverWidth));
    ASSERT_TRUE(wider->m_Effective);
    // Without a real charge the comparison of halves below would hold for zero against zero.
    ASSERT_GT(wider->m_Cost.m_Zebcoins, 0);
    for (const std::shared_ptr<Pool>& pool : group)
        EXPECT_EQ(pool->GetPaverWidth(), 2);
    auto* narrower = Push(new ActionRepaintPools(Mode(), group[0], SYMBOL_PAVER_WIDTH_01, Surface::PaverWidth));
    // Doubling the refund instead of halving the charge avoids integer rounding hiding an odd
    // amount.
    EXPECT_EQ(narrower->m_Cost.m_Zebcoins * 2, wider->m_Cost.m_Zebcoins);
    for (const std::shared_ptr<Pool>& pool : group)
        EXPECT_EQ(pool->GetPaverWidth(), 1);

    // Undone, each member has the wide paving back.
    Undo();
    for (const std::shared_ptr<Pool>& pool : group)
        EXPECT_EQ(pool->GetPaverWidth(), 2);
}

TEST_F(StatePoolConstructionTest, HandlesGoOnEveryRimStretchAndNoneOnASideTwoPoolsShare)
{
    const std::vector<std::shared_ptr<Pool>> group = PoolGroup();
    auto* tool = PushState(new StatePoolConstruction(Mode()));
    Frame();
    size_t stretches = 0;
    // Sums over the whole house and not just the group, since the lot's own pool gets handles too.
    for (const std::shared_ptr<Pool>& pool : m_House->GetPools())
        stretches += pool->GetEdges().size();
    ASSERT_EQ(tool->GetMeshes().size(), stretches);
    for (const std::shared_ptr<BuildModeMesh>& mesh : tool->GetMeshes()) {
        const auto [pool, index] = tool->GetHandleEdge(mesh.get());
        ASSERT_NE(pool, nullptr);
        const Pool::PoolEdge& edge = pool->GetEdges()[size_t(index)];
        // The first two share x = -9 over rows -14 to -11.
        const bool shared = edge.m_Start.m_X == -9 && edge.m_End.m_X == -9;
        EXPECT_FALSE(shared) << PoolArea(pool->GetFootprint());
    }
    EXPECT_EQ(tool->GetHandleEdge(nullptr).first, nullptr);

    // A handle pushes the resize of its pool and stretch.
    const std::shared_ptr<BuildModeMesh> handle = tool->GetMeshes().back();
    tool->OnMeshSelected(handle);
    auto* resize = dynamic_cast<StateResizePool*>(Mode()->CurrentState());
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->GetPool(), tool->GetHandleEdge(handle.get()).first);
    EXPECT_EQ(resize->GetEdgeIndex(), tool->GetHandleEdge(handle.get()).second);
}

TEST_F(StatePoolConstructionTest, APoolCannotBeSoldWithSomeoneOrSomethingInUseInItAndTheReasonSaysWhich)
{
    LonePool();
    MapObject* lounger = Add("OBJECT_EDITTEST_LOUNGER", Tile(-5, -5, 0), Facing::FACING_X_NEG);
    History()->Clear();
    auto* tool = PushState(new StatePoolConstruction(Mode()));
    // CanSellPool and CantSellReason take no tile, so the tool is first pointed at the pool
    // through this call.
    ASSERT_TRUE(tool->IsExistingRegion(Tile(-6, -5, 0)));
    // Checks both answers together: a sale is allowed exactly when the reason is empty.
    const auto expectReason = [tool](const char* reason) {
        EXPECT_EQ(tool->CanSellPool(), std::string(reason).empty());
        EXPECT_STREQ(tool->CantSellReason().c_str(), reason);
    };
    {
        SCOPED_TRACE("empty");
        expectReason("");
    }
    {
        SCOPED_TRACE("its lounger in use");
        OccupiedLock lock;
        ASSERT_TRUE(lounger->OccupiedCapture(-1, Zeb("BOB"), lock));
        expectReason("STRING_CANT_SELL_POOL_OBJECT_IN_USE");
        // Released before the next case, so the reason given there can come only from the person
        // in the water.
        lounger->OccupiedRelease(lock);
    }
    {
        SCOPED_TRACE("someone in the water");
        m_Scene->PlaceLoadedZeb(*Zeb("BABY"), TileCentre(Tile(-6, -5, 0)), 0, nullptr);
        expectReason("STRING_CANT_SELL_POOL_ZEB_PRESENT");
    }
    EXPECT_FALSE(tool->IsExistingRegion(kOpenGround));
    EXPECT_FALSE(tool->CanSellPool());
}

TEST_F(StatePoolConstructionTest, ATappedPoolOffersItsRefundAndASaleRemovesIt)
{
    LonePool();
    auto* tool = PushState(new StatePoolConstruction(Mode()));
    Frame();
    ASSERT_TRUE(tool->IsExistingRegion(Tile(-6, -5, 0)));
    tool->OnRegionSelected(Tile(-6, -5, 0));
    ASSERT_NE(tool->GetArcTool(), nullptr);
    const BuildModeArcTool::HouseTarget& target = tool->GetArcTool()->GetHouseTarget();
    // Shown to the player as a positive amount, while the sale step books the same 130 as a
    // negative cost.
    EXPECT_EQ(target.m_Cost, Coins(130));
    EXPECT_STREQ(target.m_SellTitle.c_str(), "STRING_POOL_DELETE_TITLE");
    EXPECT_STREQ(target.m_SellText.c_str(), "STRING_POOL_DELETE");
    EXPECT_TRUE(tool->GetMeshes().empty()) << "the handles give way to the arc tool";
    tool->GetArcTool()->DeleteHouseTarget();
    EXPECT_EQ(m_House->GetPoolAt(Tile(-6, -5, 0)), nullptr);
    // The arc tool's delete goes through the history like any other edit, not straight to the
    // house.
    EXPECT_NE(dynamic_cast<ActionRemovePool*>(History()->GetLastStep()), nullptr);
}

TEST_F(StateAddPoolTest, NoPoolStartsOnRoomFloorWaterOrPaving)
{
    LonePool();
    struct Case {
        const char* what;
        Tile tile;
        bool begins;
    } cases[] = {
        {"grass", Tile(-6, -1, 0), true},
        {"room floor", kRoomA, false},
        {"pool water", Tile(-6, -5, 0), false},
        {"the paving ring", Tile(-9, -5, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked directly without being pushed on the mode, so one refusal or start cannot affect
        // the next case. The ring case is x -9, one tile west of the water at -8; the grass at z
        // -1 lies beyond the ring's row at z -3.
        StateAddPool drag(Mode(), c.tile);
        EXPECT_EQ(drag.OnBeginCreate(), c.begins);
    }
}

TEST_F(StateAddPoolTest, AStillPressOnGrassDragsOutAPoolThatIsBoughtAndConfirmingRegroupsThePools)
{
    const std::shared_ptr<Pool> lone = LonePool();
    // Enough money that the price does not stand in the way of the purchase.
    SaveGame::GetCurrent()->SetMoney(20000);
    auto* tool = PushState(new StatePoolConstruction(Mode()));
    Frame();
    // Held past 100 ms on the grass west of the rooms.
    Pointer(kPoolToolPress, Tile(-8, 0, 0));
    Frame(120);
    auto* drag = dynamic_cast<StateAddPool*>(Mode()->CurrentState());
    ASSERT_NE(drag, nullptr);
    Pointer(kPoolToolMove, Tile(-6, 2, 0));
    Frame();
    // Both end tiles count: from x -8 to -6 and from z 0 to 2 is three tiles each way.
    EXPECT_EQ(PoolArea(drag->GetRectangle()), "-8,0 3x3");
    EXPECT_TRUE(drag->HasValidFootprint());
    Pointer(kPoolToolRelease, Tile(-6, 2, 0));
    // The purchase is already made on release. The arc tool then offers to confirm or cancel a
    // pool that stands on the lot.
    ASSERT_NE(dynamic_cast<ActionAddPool*>(History()->GetLastStep()), nullptr);
    ASSERT_NE(drag->GetArcTool(), nullptr);
    const std::shared_ptr<Pool> added = m_House->GetPools().back();
    EXPECT_EQ(PoolArea(added->GetFootprint()), "-8,0 3x3");
    EXPECT_EQ(added->GetMasterPool(), nullptr) << "not grouped before the confirmation";
    EXPECT_EQ(drag->GetArcTool()->GetHouseTarget().m_Cost, added->GetPrice().GetCost(false));
    EXPECT_TRUE(drag->GetArcTool()->GetHouseTarget().m_CheckGoals != nullptr);

    drag->GetArcTool()->OnConfirm();
    Frame();
    Frame();
    // Checked after two frames, by which time the drag state has given way to the tool below it.
    // From here on the test no longer touches `drag`.
    EXPECT_EQ(Mode()->CurrentState(), static_cast<BuildModeState*>(tool));
    EXPECT_NE(added->GetMasterPool(), nullptr) << "regrouped";
    // Regrouping keeps the pool object that was bought; it sets the master pool without
    // rebuilding.
    EXPECT_EQ(m_House->GetPoolAt(Tile(-7, 1, 0)), added);
}

TEST_F(StateResizePoolTest, TheSideNearerTheGrabbedStretchMovesAndTheMiddleLineCountsAsHigh)
{
    const std::shared_ptr<Pool> lone = LonePool();
    // A pool one tile wide has its west stretch on its middle line.
    const std::shared_ptr<Pool> narrow =
        m_House->AddPool(Footprint(0, -14, -2, 1, 2), 0.0f, Symbol(), Symbol(), Symbol(), true);
    using D = StateResizeConstruction::DRAG_WALL;
    struct Case {
        const char* what;
        std::shared_ptr<Pool> pool;
        Tile a;
        Tile b;
        // The stretch is compared with the pool's middle line. For the lone pool that is -8 + 4 /
        // 2 = -6, so -8 is low and -4 high. For the narrow one 1 / 2 is 0 in whole tiles, the
        // middle is -14, and its west stretch counts as high.
        D side;
    } cases[] = {
        {"west", lone, Tile(-8, -6, 0), Tile(-8, -3, 0), StateResizeConstruction::DRAG_WALL_LOW_X},
        {"east", lone, Tile(-4, -6, 0), Tile(-4, -3, 0), StateResizeConstruction::DRAG_WALL_HIGH_X},
        {"north", lone, Tile(-8, -6, 0), Tile(-4, -6, 0), StateResizeConstruction::DRAG_WALL_LOW_Z},
        {"south", lone, Tile(-8, -3, 0), Tile(-4, -3, 0), StateResizeConstruction::DRAG_WALL_HIGH_Z},
        {"the narrow pool's west", narrow, Tile(-14, -2, 0), Tile(-14, 0, 0), StateResizeConstruction::DRAG_WALL_HIGH_X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int edge = EdgeIndex(*c.pool, c.a, c.b);
        ASSERT_GE(edge, 0);
        auto* drag = PushState(new StateResizePool(Mode(), c.pool, edge));
        EXPECT_EQ(drag->GetDragWall(), c.side);
        // A stretch with the same x at both ends runs along z and is therefore dragged along x.
        EXPECT_EQ(drag->IsDragAlongX(), c.a.m_X == c.b.m_X);
        EXPECT_NE(drag->GetPreviewMesh(), nullptr);
        // Takes the drag off again with no pointer input given, so no pool is resized and the
        // pools held in the cases stay good for the next one.
        Mode()->PopState();
    }
}

TEST_F(StateResizePoolTest, ADraggedStretchResizesThePoolAndTheArcToolPointsAtTheRebuiltOne)
{
    const std::shared_ptr<Pool> lone = LonePool();
    SaveGame::GetCurrent()->SetMoney(20000);
    const int edge = EdgeIndex(*lone, Tile(-4, -6, 0), Tile(-4, -3, 0));
    ASSERT_GE(edge, 0);
    auto* drag = PushState(new StateResizePool(Mode(), lone, edge));
    // No press is needed, as the state is pushed with its stretch already grabbed. The stretch
    // lies on x -4, so a pointer on tile -3 is an offset of 1 and the width becomes 5.
    Pointer(kPoolToolMove, Tile(-3, -5, 0));
    Frame();
    EXPECT_EQ(drag->GetOffsetX(), 1);
    EXPECT_EQ(PoolArea(drag->GetPoolFootprint()), "-8,-6 5x3");
    EXPECT_TRUE(drag->HasValidFootprint());
    Pointer(kPoolToolRelease, Tile(-3, -5, 0));
    ASSERT_NE(dynamic_cast<ActionResizePool*>(History()->GetLastStep()), nullptr);
    ASSERT_NE(drag->GetArcTool(), nullptr);
    const std::shared_ptr<Pool> rebuilt = m_House->GetPools().back();
    // The resize replaces the pool object, so anything that refers to the pool after the release
    // must use the new one; the target below is checked against it.
    EXPECT_NE(rebuilt, lone);
    EXPECT_EQ(PoolArea(rebuilt->GetFootprint()), "-8,-6 5x3");
    const BuildModeArcTool::HouseTarget& target = drag->GetArcTool()->GetHouseTarget();
    EXPECT_EQ(target.m_Position.getX(), rebuilt->GetCentreInWorldSpace().getX());
    // 15 tiles and 16 rim tiles, 310 against 260.
    EXPECT_EQ(target.m_Cost, Coins(50));

    // Cancelling takes back the resize already made on release.
    drag->GetArcTool()->OnCancel();
    Frame();
    Frame();
    // Found by tile, because the undo builds yet another pool and neither `lone` nor `rebuilt`
    // stands for it.
    EXPECT_EQ(PoolArea(m_House->GetPoolAt(Tile(kLoneX, kLoneZ, 0))->GetFootprint()), "-8,-6 4x3");
}

} // namespace
} // namespace qf::app::test
