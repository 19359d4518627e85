// A person's rules for pools (leaving by a ladder, dirty water, cleaning,
// spots beside the water), the toddler's bath, the pee cleaner's rounds and
// the stairs' count of the people using an exit.
#include "people/live/ZebObject.h"

#include "TestSupport.h"
#include "buildmode/IBuildMode.h"
#include "house/PoolRecord.h"
#include "house/live/Pool.h"
#include "people/live/LeavingTestLot.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/Tweaks.h"
#include "world/live/LotHouseTestSupport.h"
#include "worldgrid/AttributeLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::LeavingOutcome;
using test::LeavingOutcomeName;

// Build mode as far as ladders go: the anchor of each ladder as the test
// says.
class PoolBuildMode final : public IBuildMode {
public:
    int GetState() const override { return 0; }
    void SetCameraTarget(const Vectormath::Aos::Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    // A ladder the test has not listed has no anchor, which is how a ladder without a way out can
    // be staged.
    Tile GetPoolsideAnchor(MapObject* object) const override
    {
        const auto found = m_Anchors.find(object);
        return found == m_Anchors.end() ? Tile::NotSet : found->second;
    }
    // Keys are plain pointers used for lookup only; the test's own references keep the ladders
    // alive.
    std::map<MapObject*, Tile> m_Anchors;
};

// A staircase whose usable exits the test lists.
class PoolStaircase final : public MapObject {
public:
    using MapObject::MapObject;
    // Ignores the tile and the person, so the same list is offered wherever the climber stands.
    std::vector<ExitTile> GetUsableExitsFrom(const Tile&, const IZebObject*) override { return m_Exits; }
    std::vector<ExitTile> m_Exits;
};

// A lot with a pool of water on x 5..8, z 3..8 and one apart on x 12..13,
// z 3..4, a registered build mode, and types with typed interest points.
class PoolLot : public test::LeavingLot {
protected:
    // Build mode and the dirtiness limit are global, so the earlier values are kept for TearDown.
    // The limit is fixed at 0.5 so that the cases don't depend on the tweak's own value.
    void SetUp() override
    {
        LeavingLot::SetUp();
        m_BuildModeBefore = IBuildMode::GetCurrent();
        IBuildMode::SetCurrent(&m_BuildMode);
        m_LimitBefore = Tweaks::POOL_ZEB_DIRTY_LIMIT;
        Tweaks::POOL_ZEB_DIRTY_LIMIT = 0.5f;
        // Each pool is both a pool of the house and a painted patch of tiles. The keep-all mask
        // adds the pool attribute without clearing what the tiles already hold.
        for (const Footprint& water : {kPool, kOtherPool}) {
            m_Pools.push_back(test::AddLotPool(*m_House, water));
            m_World.PaintAttributes(water, int(ATTRIB_KEEP_ALL), int(ATTRIB_POOL));
        }
        // A second loop on purpose: the search for a master pool starts only when both pools are
        // in the house.
        for (const House::PoolPointer& pool : m_Pools)
            pool->FindNewMasterPool();
        LoadTypes();
    }
    // The registered build mode is a member of this fixture, so the global pointer must be put
    // back before the fixture is destroyed. The base class is torn down last, in the reverse order
    // of SetUp.
    void TearDown() override
    {
        Tweaks::POOL_ZEB_DIRTY_LIMIT = m_LimitBefore;
        IBuildMode::SetCurrent(m_BuildModeBefore);
        LeavingLot::TearDown();
    }

    // The station (entry one tile in front, exit one behind) and the stairs
    // (a way off at one tile in front).
    void LoadTypes()
    {
        test::ObjectsDatabaseBuilder types;
        serialization::Database& database = types.GetDatabase();
        // Writes a type's interest points in the form the object database is read from. Only x, y,
        // facing and type are stored; the remaining value of each point is left out.
        const auto points = [&](serialization::Object entry, std::initializer_list<ObjectType::InterestPoint> list) {
            serialization::Array array = entry.GetOrCreateArray(
                "interest_points", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(list.size()));
            int index = 0;
            for (const ObjectType::InterestPoint& point : list) {
                serialization::Object object = database.CreateObject();
                object.Set<int32_t>("x", point.m_X);
                object.Set<int32_t>("y", point.m_Y);
                object.Set<int32_t>("facing", point.m_Facing);
                object.Set("type", point.m_Type);
                array.Set(index++, object);
            }
        };
        points(types.AddType("OBJECT_PEE_CLEANER_STATION"),
               {{1, 0, 0, Symbol(OBJECT_EVENT_ENTER), 0}, {-1, 0, 0, Symbol(OBJECT_EVENT_EXIT), 0}});
        // Names the station type as its second argument but lists only a centre point, so it can
        // stand in wherever a station without entry and exit is wanted.
        points(types.AddType("OBJECT_TEST_BARE_STATION", "OBJECT_PEE_CLEANER_STATION"),
               {{0, 0, 0, Symbol("OBJECT_CENTER_TILE"), 0}});
        points(types.AddType("OBJECT_TEST_STAIRS"), {{1, 0, 0, Symbol(STAIR_EXIT), 90}});
        const std::string folder = zt::MakeTempDir("pool-types");
        // A failed ASSERT leaves only this function, not the SetUp that called it, so a derived
        // fixture would still go on to load its actions.
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }
    // Gives the object its type from the fixture's own factory, which holds the types written by
    // LoadTypes; the interest points come from there.
    qf::Ref<MapObject> MakeTyped(const char* type, const char* id, const Tile& tile)
    {
        qf::Ref<MapObject> object = MakeObject(type, id, tile);
        object->SetObjectType(m_Types.GetObjectType(Symbol(type)));
        // Facing +z: the type's offsets are the tiles' own.
        object->SetFacing(1);
        return object;
    }

    // Storey 0, first tile (5, 3), 4 tiles along x and 6 along z: x 5 to 8 and z 3 to 8.
    static constexpr Footprint kPool{0, 5, 3, 4, 6};
    static constexpr Footprint kOtherPool{0, 12, 3, 2, 2};
    test::ShownLotHouse m_House{m_World, "HOUSE_TEST"};
    std::vector<House::PoolPointer> m_Pools;
    PoolBuildMode m_BuildMode;
    IBuildMode* m_BuildModeBefore = nullptr;
    float m_LimitBefore = 0.0f;
    ObjectFactory m_Types;
};

// ---- swimming ----

class PoolSwimming : public PoolLot {};

// Four ladders are set so that each wrong choice would show: one near, one far, one in the other
// pool and one whose anchor can't be walked on.
TEST_F(PoolSwimming, TheNearestReachableConnectedLadderIsTheWayOut)
{
    AddAction("ACTION_TEST_LEAVE_POOL", "PHASE_FINDLEAVEPOOL");
    Load();
    qf::Ref<MapObject> near = MakeObject("OBJECT_POOL_LADDER", "ladder_near", Tile(5, 3, 0));
    qf::Ref<MapObject> far = MakeObject("OBJECT_POOL_LADDER", "ladder_far", Tile(8, 8, 0));
    qf::Ref<MapObject> apart = MakeObject("OBJECT_POOL_LADDER", "ladder_apart", Tile(12, 3, 0));
    qf::Ref<MapObject> walled = MakeObject("OBJECT_POOL_LADDER", "ladder_walled", Tile(8, 3, 0));
    // Each anchor is the dry tile next to its ladder, on the side away from the water.
    m_BuildMode.m_Anchors = {{near.get(), Tile(4, 3, 0)},
                             {far.get(), Tile(9, 8, 0)},
                             {apart.get(), Tile(11, 3, 0)},
                             {walled.get(), Tile(9, 3, 0)}};
    // Blocks the only anchor of the ladder at (8, 3), which makes that ladder useless though it
    // belongs to the right pool.
    m_World.SetAttribute(Tile(9, 3, 0), ATTRIB_NONWALKABLE);
    struct Case {
        const char* what;
        Tile swimmer;
        LeavingOutcome outcome;
        Tile ladder;
    };
    // From (6, 4) the ladder at (5, 3) is 2 tiles off and the one at (8, 8) is 6. From (8, 5) the
    // blocked ladder is nearest at 2 tiles, the far one is 3 away and the near one 5, so choosing
    // (8, 8) shows that the blocked one was passed over.
    const Case cases[] = {
        {"the near ladder", Tile(6, 4, 0), LeavingOutcome::Ends, Tile(5, 3, 0)},
        {"the far one is nearer now; the walled one never counts", Tile(8, 5, 0), LeavingOutcome::Ends,
         Tile(8, 8, 0)},
        {"out of the water there is no pool to leave", Tile(2, 2, 0), LeavingOutcome::Fails, Tile::NotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> swimmer = MakeZeb("zeb_swimmer", c.swimmer);
        // Holds in all three cases, also for the person on dry land: somebody outside the water is
        // not stuck, even though the phase that looks for a way out then fails.
        EXPECT_TRUE(swimmer->CanLeavePool());
        EXPECT_STREQ(LeavingOutcomeName(Begin(*swimmer, "ACTION_TEST_LEAVE_POOL")), LeavingOutcomeName(c.outcome));
        if (c.outcome == LeavingOutcome::Ends) {
            // The entry receives the ladder's own tile, not its anchor.
            EXPECT_EQ(m_Entry->m_ArgTile, c.ladder);
        }
    }
}

// A ladder in a pool that isn't connected must not count. The same ladder frees the person in its
// own pool and leaves the one in the large pool stuck.
TEST_F(PoolSwimming, APoolWithoutALadderKeepsSwimmersInAndTellsOncePerSave)
{
    AddAction("ACTION_TEST_LEAVE_POOL", "PHASE_FINDLEAVEPOOL");
    Load();
    // The only ladder stands in the other pool.
    qf::Ref<MapObject> apart = MakeObject("OBJECT_POOL_LADDER", "ladder_apart", Tile(12, 3, 0));
    m_BuildMode.m_Anchors = {{apart.get(), Tile(11, 3, 0)}};
    // A swimmer in the other pool can leave by its ladder: no notice.
    qf::Ref<ZebObject> other = MakeZeb("zeb_other", Tile(13, 4, 0));
    EXPECT_TRUE(other->CanLeavePool());
    // The notice must depend on the person's own pool. If it only asked whether some pool lacks a
    // ladder, a box would already appear here.
    other->CheckForNoLadderTutorial();
    EXPECT_TRUE(m_App.Boxes().empty());
    qf::Ref<ZebObject> swimmer = MakeZeb("zeb_swimmer", Tile(6, 6, 0));
    EXPECT_FALSE(swimmer->CanLeavePool());
    EXPECT_STREQ(LeavingOutcomeName(Begin(*swimmer, "ACTION_TEST_LEAVE_POOL")),
                 LeavingOutcomeName(LeavingOutcome::Fails));
    swimmer->CheckForNoLadderTutorial();
    // Called twice on purpose: the second call must add no box, because the first one marked the
    // tutorial as disabled in the save.
    swimmer->CheckForNoLadderTutorial();
    ASSERT_EQ(m_App.Boxes().size(), 1u);
    EXPECT_EQ(int(m_App.Boxes().front()->GetNotificationType()), 37);
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol(TUTORIAL_POOL_NOLADDER)));
}

// The limit itself is already too dirty. The fixture sets it to 0.5, which a float holds exactly,
// so the case at the limit doesn't hang on rounding.
TEST_F(PoolSwimming, DirtyWaterFromTheLimitOnButNeverForTheCleaner)
{
    struct Case {
        const char* what;
        float dirtiness;
        const char* type;
        Tile tile;
        bool tooDirty;
    };
    // The last two rows use the highest dirtiness of the table, so only the person's type or place
    // can make the answer false.
    const Case cases[] = {
        {"at the limit", 0.5f, "OBJECT_ADULT", Tile(6, 6, 0), true},
        {"just below", 0.49f, "OBJECT_ADULT", Tile(6, 6, 0), false},
        {"the pool cleaner", 1.0f, "OBJECT_POOL_CLEANER", Tile(6, 6, 0), false},
        {"out of the water", 1.0f, "OBJECT_ADULT", Tile(2, 2, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first pool is the one on x 5 to 8, which holds the tile (6, 6) used by the swimmers.
        m_Pools.front()->GetRecord()->SetDirtiness(c.dirtiness);
        EXPECT_EQ(MakeZeb("zeb_dirty", c.tile, nullptr, c.type)->PoolIsTooDirty(), c.tooDirty);
    }
}

TEST_F(PoolSwimming, ACleaningPhaseTakesItsAmountOverItsLength)
{
    AddAction("ACTION_TEST_CLEAN", "PHASE_COMPETE").Set<float>("pool_clean_amount", 0.6f);
    Load();
    struct Case {
        const char* what;
        int32_t phaseLength;
        int32_t tickMs;  // 0: cleaning called directly for 5 seconds
        int32_t sceneState;
        float dirtinessAfter;
    };
    // Five seconds of a ten second phase remove 0.6 * 5 / 10 = 0.3, leaving 0.7. In the last row
    // 1200 ms pass but only one full second is cleaned, 0.6 * 1 / 10 = 0.06, leaving 0.94;
    // counting all 1200 ms would leave 0.928. The phase of length 0 also guards the division.
    const Case cases[] = {
        {"half the phase cleans half the amount", 10000, 0, 0, 0.7f},
        {"a phase of no length cleans nothing", 0, 0, 0, 1.0f},
        {"not in build mode", 10000, 0, 7, 1.0f},
        {"the needs tick cleans for its whole steps", 10000, 1200, 0, 0.94f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Scene.m_State = c.sceneState;
        // All cases share one pool, so each must start from full dirtiness again.
        m_Pools.front()->GetRecord()->SetDirtiness(1.0f);
        qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", Tile(6, 6, 0), MakeRecord("zeb_cleaner"),
                                             "OBJECT_POOL_CLEANER");
        Begin(*cleaner, "ACTION_TEST_CLEAN");
        // Set after the action has begun, so that the case's length is the one in force when
        // cleaning is worked out.
        cleaner->m_PhaseLength = c.phaseLength;
        if (c.tickMs == 0)
            cleaner->UpdatePoolCleaning(5.0f);
        else
            cleaner->UpdateMotives(c.tickMs);
        EXPECT_NEAR(m_Pools.front()->GetDirtiness(), c.dirtinessAfter, 1e-4f);
    }
}

// At z 6 the water starts at x 5. Somebody coming from x 2 must therefore stop at (4, 6), the last
// dry tile on the way.
TEST_F(PoolSwimming, DunkingAndCleaningSpotsAreTheLastDryTileBeforeTheWater)
{
    AddAction("ACTION_TEST_DUNK", "PHASE_FINDDUNKSPOT");
    AddAction("ACTION_TEST_CLEAN_SPOT", "PHASE_FINDPOOLCLEANSPOT");
    AddAction("ACTION_TEST_SWIM", "PHASE_COMPETE");
    Load();
    qf::Ref<ZebObject> dunker = MakeZeb("zeb_dunker", Tile(2, 6, 0));
    qf::Ref<ZebObject> swimmer = MakeZeb("zeb_swimmer", Tile(7, 6, 0));
    Begin(*swimmer, "ACTION_TEST_SWIM");
    // The next Begin replaces m_Entry, so the swimmer's entry is kept here to be looked at after
    // the dunker has started.
    const std::shared_ptr<ActionData> swimmerEntry = m_Entry;
    EXPECT_STREQ(LeavingOutcomeName(Begin(*dunker, "ACTION_TEST_DUNK", swimmer.get())),
                 LeavingOutcomeName(LeavingOutcome::Ends));
    // The dunk sets two tiles: the dunker's own dry spot and, in the swimmer's entry, the first
    // water tile opposite it, (5, 6). The swimmer was at (7, 6) and so has to come to the edge.
    EXPECT_EQ(m_Entry->m_ArgTile, Tile(4, 6, 0));
    EXPECT_EQ(swimmerEntry->m_ArgTile, Tile(5, 6, 0));

    struct Case {
        const char* what;
        Tile towards;
        LeavingOutcome outcome;
        Tile spot;
    };
    // The walk starts at (2, 6) each time. The tile (3, 9) is dry because the pool ends at z 8, so
    // there is no water edge to stop at and the destination itself is the answer.
    const Case cases[] = {
        {"beside the water", Tile(6, 6, 0), LeavingOutcome::Ends, Tile(4, 6, 0)},
        {"a dry destination is itself the spot", Tile(3, 9, 0), LeavingOutcome::Ends, Tile(3, 9, 0)},
        {"no tile chosen", Tile::NotSet, LeavingOutcome::Fails, Tile::NotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", Tile(2, 6, 0));
        EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_CLEAN_SPOT", nullptr, Symbol(), c.towards)),
                     LeavingOutcomeName(c.outcome));
        if (c.outcome == LeavingOutcome::Ends) {
            EXPECT_EQ(m_Entry->m_ArgTile, c.spot);
        }
    }
    // Only a person can be dunked.
    qf::Ref<MapObject> lilo = MakeObject("OBJECT_TEST_LILO", "lilo", Tile(6, 6, 0));
    // The lilo floats in the water at (6, 6), so its place is no reason to fail; only its not
    // being a person is.
    EXPECT_STREQ(LeavingOutcomeName(Begin(*dunker, "ACTION_TEST_DUNK", lilo.get())),
                 LeavingOutcomeName(LeavingOutcome::Fails));
}

// The answer is found along a chain: the parent's action targets the toddler, and the toddler's
// action targets the bath. Both facings are then compared.
TEST_F(PoolSwimming, AToddlerFacesLeftInTheBathAQuarterTurnFromTheBath)
{
    AddAction("ACTION_GIVE_TODDLER_BATH", "PHASE_COMPETE");
    AddAction("ACTION_TEST_BATHE", "PHASE_COMPETE");
    Load();
    struct Case {
        int bathFacing;
        int toddlerFacing;
        bool inBath;
        bool left;
    };
    // Left is expected where the bath's facing is one more than the toddler's, counted round in
    // fours: 0 and 1, or 3 and 0. The second row covers the wrap from 3 to 0. The last row repeats
    // the facings of the first without a bath, so the facings alone must not be enough.
    const Case cases[] = {
        {1, 0, true, true}, {0, 3, true, true}, {2, 0, true, false}, {0, 0, true, false}, {1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bathFacing) + " " + std::to_string(c.toddlerFacing));
        qf::Ref<MapObject> bath = MakeObject("OBJECT_TEST_BATH", "bath", Tile(2, 2, 0));
        bath->SetFacing(c.bathFacing);
        qf::Ref<ZebObject> toddler = MakeZeb("zeb_toddler", Tile(2, 2, 0), nullptr, "OBJECT_TODDLER");
        toddler->SetFacing(c.toddlerFacing);
        // The toddler has to begin first, because the parent's question reads the toddler's
        // current target.
        Begin(*toddler, "ACTION_TEST_BATHE", c.inBath ? bath.get() : nullptr);
        qf::Ref<ZebObject> parent = MakeZeb("zeb_parent", Tile(3, 2, 0));
        Begin(*parent, "ACTION_GIVE_TODDLER_BATH", toddler.get());
        EXPECT_EQ(parent->IsToddlerFacingLeftInBath(), c.left);
    }
}

// ---- the pee cleaner ----

class PoolPeeCleaner : public PoolLot {
protected:
    // The actions are all added before the single Load at the end, so a test that needs a further
    // action has to take this order into account.
    void SetUp() override
    {
        PoolLot::SetUp();
        AddAction("ACTION_TEST_FIND_PUDDLE", "PHASE_CHOOSE_RANDOMSPOT").Set<bool>("pee_cleaner_target", true);
        AddAction("ACTION_TEST_CLEAN_PUDDLE", "PHASE_PEE_CLEANER_CLEAN");
        AddAction("ACTION_TEST_RETURN", "PHASE_START_RETURN_TO_PEE_CLEANER_STATION");
        AddAction("ACTION_TEST_AT_STATION", "PHASE_CHECK_PEE_CLEANER_AT_STATION");
        AddAction("ACTION_TEST_IN_FRONT", "PHASE_CHECK_PEE_CLEANER_IN_FRONT_OF_STATION");
        Load();
    }
    // The cleaner's station on (2, 12): its entry on (3, 12), its exit on
    // (1, 12).
    qf::Ref<MapObject> MakeStation(const char* type = "OBJECT_PEE_CLEANER_STATION")
    {
        qf::Ref<MapObject> station = MakeTyped(type, "station", Tile(2, 12, 0));
        // Ties the station to its cleaner by id, so the cleaner in each test must be called
        // "zeb_cleaner" to be recognised as the owner.
        station->SetPersistentValue("pee_cleaner_id", "zeb_cleaner");
        return station;
    }
    // The interest point lies at the puddle's own position, which gives a cleaner a place to take
    // up on it.
    qf::Ref<MapObject> MakePuddle(const char* type, const Tile& tile)
    {
        qf::Ref<MapObject> puddle = MakeObject(type, "puddle", tile);
        puddle->AddInterestPoint({puddle->GetPos(), 0, true});
        return puddle;
    }
};

// Two puddles are nearer than the right one, and each is ruled out for its own reason, so a wrong
// rule shows up as a wrong tile.
TEST_F(PoolPeeCleaner, TheNearestFreePuddleOnTheOwnStoreyByPath)
{
    // Has to be the first object made: the end of the test takes the station away by erasing the
    // first placed object.
    qf::Ref<MapObject> station = MakeStation();
    qf::Ref<MapObject> pee = MakePuddle("OBJECT_EFFECT_PEEPUDDLE", Tile(2, 4, 0));
    // Only 2 tiles from the cleaner at (2, 12) on the plan, but one storey up.
    qf::Ref<MapObject> upstairs = MakePuddle("OBJECT_EFFECT_PEEPUDDLE", Tile(2, 10, 1));
    qf::Ref<MapObject> held = MakePuddle("OBJECT_EFFECT_VOMITPUDDLE", Tile(2, 9, 0));
    qf::Ref<MapObject> vomit = MakePuddle("OBJECT_EFFECT_VOMITPUDDLE", Tile(2, 7, 0));
    qf::Ref<ZebObject> other = MakeZeb("zeb_other", Tile(3, 9, 0));
    // Takes the puddle at (2, 9), 3 tiles off, out of the choice. That leaves (2, 7) at 5 tiles
    // ahead of (2, 4) at 8.
    ASSERT_TRUE(other->SetOccupied(held.get(), 0, false));
    qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", Tile(2, 12, 0), nullptr, "OBJECT_PEE_CLEANER");
    EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_FIND_PUDDLE")),
                 LeavingOutcomeName(LeavingOutcome::Ends));
    EXPECT_EQ(m_Entry->m_ArgTile, Tile(2, 7, 0));
    // Choosing also reserves the puddle, so that no second person sets out for it.
    EXPECT_TRUE(cleaner->HasOccupied(vomit.get()));
    // Both locks are released so that free puddles remain; the failures that follow can then come
    // only from the station.
    other->ReleaseOccupiedObjects();
    cleaner->ReleaseOccupiedObjects();

    // From the station the cleaner sets out through its exit: a station
    // without one sends it nowhere.
    station->SetObjectType(m_Types.GetObjectType(Symbol("OBJECT_TEST_BARE_STATION")));
    EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_FIND_PUDDLE")),
                 LeavingOutcomeName(LeavingOutcome::Fails));
    // Without a station there is no round.
    m_Scene.m_Placed.erase(m_Scene.m_Placed.begin());
    EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_FIND_PUDDLE")),
                 LeavingOutcomeName(LeavingOutcome::Fails));
}

// Two kinds of puddle lie on the cleaner's tile and both must go. A puddle one tile further and a
// chair on the same tile must stay, so neither place nor type alone is enough.
TEST_F(PoolPeeCleaner, CleaningRemovesThePuddlesUnderTheCleanerAndItsLock)
{
    qf::Ref<MapObject> station = MakeStation();
    qf::Ref<MapObject> pee = MakePuddle("OBJECT_EFFECT_PEEPUDDLE", Tile(4, 10, 0));
    qf::Ref<MapObject> vomit = MakePuddle("OBJECT_EFFECT_VOMITPUDDLE", Tile(4, 10, 0));
    qf::Ref<MapObject> elsewhere = MakePuddle("OBJECT_EFFECT_PEEPUDDLE", Tile(4, 11, 0));
    qf::Ref<MapObject> chair = MakeObject("OBJECT_TEST_CHAIR", "chair", Tile(4, 10, 0));
    qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", Tile(4, 10, 0), nullptr, "OBJECT_PEE_CLEANER");
    // Locks only one of the two puddles: the other must be removed without ever having been
    // reserved.
    ASSERT_TRUE(cleaner->SetOccupied(pee.get(), 0, false));
    EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_CLEAN_PUDDLE")),
                 LeavingOutcomeName(LeavingOutcome::Ends));
    EXPECT_TRUE(pee->IsFlaggedForDestroy());
    EXPECT_TRUE(vomit->IsFlaggedForDestroy());
    EXPECT_FALSE(elsewhere->IsFlaggedForDestroy());
    EXPECT_FALSE(chair->IsFlaggedForDestroy());
    // The lock must vanish on both sides, from the cleaner's list and from the puddle's occupants;
    // a one-sided release would leave a link to an object about to be destroyed.
    EXPECT_TRUE(cleaner->GetOccupiedObjects().empty());
    EXPECT_TRUE(pee->GetOccupants().empty());
}

TEST_F(PoolPeeCleaner, ReturningToTheStationNeedsItsEntryPoint)
{
    struct Case {
        const char* what;
        const char* stationType;  // null: no station
        Tile cleaner;
        float height;
        const char* action;
        LeavingOutcome outcome;
    };
    // The station is on (2, 12) and its entry on (3, 12). Returning needs an entry, the same
    // height and a cleaner that is not there yet; the other two actions only compare the cleaner's
    // tile, one with the station's and one with the entry's. The last rows stand on (3, 12) with
    // no entry to match, so the tile alone must not pass.
    const Case cases[] = {
        {"sets out for the entry", "OBJECT_PEE_CLEANER_STATION", Tile(6, 12, 0), 0.0f, "ACTION_TEST_RETURN",
         LeavingOutcome::Ends},
        {"already at the station", "OBJECT_PEE_CLEANER_STATION", Tile(2, 12, 0), 0.0f, "ACTION_TEST_RETURN",
         LeavingOutcome::Fails},
        {"at another height", "OBJECT_PEE_CLEANER_STATION", Tile(6, 12, 0), 1.5f, "ACTION_TEST_RETURN",
         LeavingOutcome::Fails},
        {"a station without an entry", "OBJECT_TEST_BARE_STATION", Tile(6, 12, 0), 0.0f, "ACTION_TEST_RETURN",
         LeavingOutcome::Fails},
        {"no station", nullptr, Tile(6, 12, 0), 0.0f, "ACTION_TEST_RETURN", LeavingOutcome::Fails},
        {"on the station", "OBJECT_PEE_CLEANER_STATION", Tile(2, 12, 0), 0.0f, "ACTION_TEST_AT_STATION",
         LeavingOutcome::Ends},
        {"off the station", "OBJECT_PEE_CLEANER_STATION", Tile(3, 12, 0), 0.0f, "ACTION_TEST_AT_STATION",
         LeavingOutcome::Fails},
        {"in front of it", "OBJECT_PEE_CLEANER_STATION", Tile(3, 12, 0), 0.0f, "ACTION_TEST_IN_FRONT",
         LeavingOutcome::Ends},
        {"not in front of it", "OBJECT_PEE_CLEANER_STATION", Tile(2, 12, 0), 0.0f, "ACTION_TEST_IN_FRONT",
         LeavingOutcome::Fails},
        {"in front of one without an entry", "OBJECT_TEST_BARE_STATION", Tile(3, 12, 0), 0.0f,
         "ACTION_TEST_IN_FRONT", LeavingOutcome::Fails},
        {"in front of none", nullptr, Tile(3, 12, 0), 0.0f, "ACTION_TEST_IN_FRONT", LeavingOutcome::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the station of the previous case, which would otherwise still be found in the
        // rows that have none.
        m_Scene.m_Placed.clear();
        qf::Ref<MapObject> station = c.stationType ? MakeStation(c.stationType) : qf::Ref<MapObject>();
        qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", c.cleaner, nullptr, "OBJECT_PEE_CLEANER");
        ZebObject::Point3 at = cleaner->GetPos();
        // Raises the cleaner without changing its tile, so the row with 1.5 differs from the first
        // one in height only.
        at.setY(at.getY() + c.height);
        cleaner->SetPos(at);
        EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, c.action)), LeavingOutcomeName(c.outcome));
        if (std::string(c.action) == "ACTION_TEST_RETURN" && c.outcome == LeavingOutcome::Ends) {
            // A successful start writes the station into the entry as its target and takes the
            // station's slot 0, so the place is held while the cleaner is on its way.
            EXPECT_EQ(m_Entry->m_Arg1.get(), station.get());
            EXPECT_EQ(cleaner->GetOccupiedObject(station.get()).m_Slot, 0);
        }
        // Gives the slot back before the next case; a row that failed has nothing to release.
        cleaner->ReleaseOccupiedObjects();
    }
}

// ---- stairs ----

class PoolStairs : public PoolLot {
protected:
    void SetUp() override
    {
        PoolLot::SetUp();
        AddAction("ACTION_TEST_STAIRS", "PHASE_USE_STAIRS");
        Load();
        m_Stairs = new PoolStaircase(Symbol("OBJECT_TEST_STAIRS"), Symbol("stairs"));
        m_Stairs->SetObjectType(m_Types.GetObjectType(Symbol("OBJECT_TEST_STAIRS")));
        // The same facing MakeTyped uses: the type's offset of one tile along x then leads from
        // (2, 12) to (3, 12), the tile of the first exit.
        m_Stairs->SetFacing(1);
        m_Stairs->SetPos(TileToWorld(Tile(2, 12, 0)));
        // The stairs' exit point lies on (3, 12).
        m_Stairs->m_Exits = {{Tile(3, 12, 0), Symbol("ANIM_TEST_STAIRS_UP"), Symbol()},
                             {Tile(2, 13, 0), Symbol(), Symbol()}};
    }
    qf::Ref<PoolStaircase> m_Stairs;
};

// The number of people using an exit is kept in three bits of the tile's attribute, so it runs
// from 0 to 7 and must stop there rather than spill into the neighbouring bits.
TEST_F(PoolStairs, TakingAnExitCountsOnItsTileWithinThreeBits)
{
    struct Case {
        const char* what;
        bool target;
        Tile tile;
        uint32_t before;
        LeavingOutcome outcome;
        uint32_t after;
    };
    // A count of 3 becomes 4, and 7 stays 7. The failing rows start at 0 and must end at 0: a
    // person who can't take the stairs must not be counted.
    const Case cases[] = {
        {"the first exit when none is chosen", true, Tile::NotSet, 0, LeavingOutcome::Runs, 1},
        {"the chosen exit", true, Tile(3, 12, 0), 3, LeavingOutcome::Runs, 4},
        {"a full exit stays full", true, Tile(3, 12, 0), 7, LeavingOutcome::Runs, 7},
        {"an exit without an animation", true, Tile(2, 13, 0), 0, LeavingOutcome::Fails, 0},
        {"an exit the stairs do not offer", true, Tile(9, 9, 0), 0, LeavingOutcome::Fails, 0},
        {"no stairs", false, Tile(3, 12, 0), 0, LeavingOutcome::Fails, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no exit chosen the first one is taken, so its tile is the one to watch.
        const Tile counted = c.tile.IsSet() ? c.tile : Tile(3, 12, 0);
        m_World.SetAttribute(counted, c.before << ATTRIB_OCCUPANCY_SHIFT);
        // Stands on (2, 11), away from both exits, because a person standing on a tile is counted
        // there as well.
        qf::Ref<ZebObject> climber = MakeZeb("zeb_climber", Tile(2, 11, 0));
        EXPECT_STREQ(LeavingOutcomeName(Begin(*climber, "ACTION_TEST_STAIRS", c.target ? m_Stairs.get() : nullptr,
                                              Symbol(), c.tile)),
                     LeavingOutcomeName(c.outcome));
        EXPECT_EQ(CountAt(counted), c.after);
        if (c.outcome == LeavingOutcome::Runs) {
            // Where no exit was chosen, the phase itself has written the first exit's tile into
            // the entry.
            EXPECT_EQ(m_Entry->m_ArgTile, Tile(3, 12, 0));
            EXPECT_STREQ(climber->m_FeedbackAnim.c_str(), "ANIM_TEST_STAIRS_UP");
        }
    }
}

// Covers both ends of the counter: starts that pile up without an end, and an end with nothing
// left to lower.
TEST_F(PoolStairs, EightStartsWithoutAnEndStopAtSevenAndTheEndNeverGoesBelowNothing)
{
    qf::Ref<ZebObject> climber = MakeZeb("zeb_climber", Tile(2, 11, 0));
    for (int start = 0; start < 8; ++start)
        Begin(*climber, "ACTION_TEST_STAIRS", m_Stairs.get(), Symbol(), Tile(3, 12, 0));
    // An eighth start that wrapped round in three bits would show 0 here.
    EXPECT_EQ(CountAt(Tile(3, 12, 0)), 7u);

    // The end of the phase lowers the count and puts the climber on the exit
    // point's tile with its facing.
    m_World.SetAttribute(Tile(3, 12, 0), 0u);
    // Drops the eight unfinished entries, so that the phase ended below belongs to the one new
    // start.
    climber->m_ActionQueue.clear();
    Begin(*climber, "ACTION_TEST_STAIRS", m_Stairs.get(), Symbol(), Tile(3, 12, 0));
    // The new start had raised the count to 1. Clearing it leaves the end nothing to take away; an
    // unchecked subtraction would turn 0 into 7 in three bits.
    m_World.SetAttribute(Tile(3, 12, 0), 0u);
    climber->EndZebPhase(false);
    // Not below nothing: the climber now standing on the tile is its only
    // count.
    EXPECT_EQ(CountAt(Tile(3, 12, 0)), 1u);
    EXPECT_EQ(climber->GetTilePosition(), Tile(3, 12, 0));
    // The tile alone would allow any place within it; these two lines ask for the exact x and z
    // that the tile converts to. The height is left open.
    EXPECT_FLOAT_EQ(climber->GetPos().getX(), TileToWorld(Tile(3, 12, 0)).getX());
    EXPECT_FLOAT_EQ(climber->GetPos().getZ(), TileToWorld(Tile(3, 12, 0)).getZ());
    // Point 0 is the stairs' only interest point, the exit, and its facing is asked of the stairs
    // so that their own turn is taken into account.
    EXPECT_EQ(climber->GetFacing(), m_Stairs->GetInterestPointFacing(0));
}

} // namespace
} // namespace qf::app
