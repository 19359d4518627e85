// Phases that move a person without walking, count people on the tiles in
// front of it, reposition it on an interest point, and take it off the lot.
#include "people/live/ZebObject.h"

#include "game/Random.h"
#include "microedition/m3g/Transform.h"
#include "people/live/LeavingTestLot.h"
#include "world/live/LotHouseTestSupport.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::LeavingOutcome;
using test::LeavingOutcomeName;

::m3g::Transform TeleportLocator(const Tile& tile, float degrees)
{
    ::m3g::Transform transform;
    // Translating before rotating gives T*R, so the rotation turns the locator in place and its
    // position stays on the tile; the other order would swing the tile's position around the world
    // origin.
    const ZebObject::Point3 at = TileToWorld(tile);
    transform.PostTranslate(at.getX(), at.getY(), at.getZ());
    transform.PostRotate(degrees, 0.0f, 1.0f, 0.0f);
    return transform;
}

// Registers the teleport actions but leaves Load to each test, so that a test can add its own
// actions first. Both actions run the same phase and differ only in the locator_id field, which
// makes the phase prefer a locator over the target.
class TeleportPhase : public test::LeavingLot {
protected:
    void SetUp() override
    {
        LeavingLot::SetUp();
        AddAction("ACTION_TEST_TELEPORT", "PHASE_TELEPORT");
        AddAction("ACTION_TEST_TELEPORT_LOCATOR", "PHASE_TELEPORT").Set("locator_id", Symbol("LOCATOR_ANY"));
    }
};

// Each row runs one Begin and checks tile and facing together. The override mode tells the
// outcomes apart: 0 after landing on an interest point, 2 after taking a locator's angle, 1 when
// the preset relative override was left alone.
TEST_F(TeleportPhase, TargetPointOrRandomLocatorAndNowhereLeavesThePersonWhereItIs)
{
    Load();
    struct Case {
        const char* what;
        const char* action;
        bool target;
        bool targetHasPoint;
        bool locators;
        Tile expected;
        int overrideMode;
    };
    const Case cases[] = {
        {"onto the target's point", "ACTION_TEST_TELEPORT", true, true, true, Tile(7, 3, 0), 0},
        {"a locator id draws a locator, not the target", "ACTION_TEST_TELEPORT_LOCATOR", true, true, true,
         Tile(10, 10, 0), 2},
        {"no target draws a locator", "ACTION_TEST_TELEPORT", false, false, true, Tile(10, 10, 0), 2},
        {"a lot without locators", "ACTION_TEST_TELEPORT", false, false, false, Tile(2, 2, 0), 1},
        {"a target without a usable point", "ACTION_TEST_TELEPORT", true, false, true, Tile(2, 2, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a single locator the random draw has one possible result, so the expected tile (10,
        // 10) and angle 90 need no seed.
        m_World.SetTeleportLocators(c.locators ? std::vector<::m3g::Transform>{TeleportLocator(Tile(10, 10, 0), 90.0f)}
                                               : std::vector<::m3g::Transform>{});
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_teleport", Tile(2, 2, 0));
        // Puts the person in mode 1 beforehand. Without this preset, a person who was not moved
        // could not be told from one whose override had been cleared.
        zeb->SetRelativeOverrideFacingAngle(10.0f);
        qf::Ref<MapObject> target = MakeObject("OBJECT_TEST_BOOTH", "booth", Tile(7, 4, 0));
        // The booth is made in every case, even when it is not passed as the target. In the last
        // row it is the target but has no point, and the person stays at (2, 2) although a locator
        // is available: a given target is not replaced by a draw.
        if (c.targetHasPoint)
            target->AddInterestPoint({TileToWorld(Tile(7, 3, 0)), 3, true});
        EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, c.action, c.target ? target.get() : nullptr)),
                     LeavingOutcomeName(LeavingOutcome::Ends));
        EXPECT_EQ(zeb->GetTilePosition(), c.expected);
        EXPECT_EQ(zeb->GetFacingOverrideMode(), c.overrideMode);
        if (c.overrideMode == 2) {
            EXPECT_FLOAT_EQ(zeb->GetFacingOverrideAngle(), 90.0f);
        }
        // The facing 3 is the second value of the interest point added above, so the person takes
        // over the point's direction as well as its tile.
        if (c.overrideMode == 0) {
            EXPECT_EQ(zeb->GetFacing(), 3);
        }
        // The next case places a booth of its own on the same tile, so this one must not remain in
        // the scene's list.
        m_Scene.m_Placed.clear();
    }
}

TEST_F(TeleportPhase, APersonTargetGoesAlongToTheLocator)
{
    Load();
    m_World.SetTeleportLocators({TeleportLocator(Tile(12, 5, 0), 180.0f)});
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_teleport", Tile(2, 2, 0));
    qf::Ref<ZebObject> partner = MakeZeb("zeb_partner", Tile(3, 2, 0));
    EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, "ACTION_TEST_TELEPORT_LOCATOR", partner.get())),
                 LeavingOutcomeName(LeavingOutcome::Ends));
    // Both people are expected on the very same tile with the locator's angle: the partner is not
    // shifted to a neighbouring tile, and it does not stay at (3, 2).
    for (const ZebObject* person : {zeb.get(), partner.get()}) {
        EXPECT_EQ(person->GetTilePosition(), Tile(12, 5, 0));
        EXPECT_FLOAT_EQ(person->GetFacingAngle(), 180.0f);
    }
}

TEST_F(TeleportPhase, ADrawOfTheOwnSpotIsDrawnOnceMoreAndTheSecondDrawTaken)
{
    Load();
    // Three locators, the person on the first: drawn once, it would stay a
    // third of the time; drawn again, a ninth.
    m_World.SetTeleportLocators({TeleportLocator(Tile(2, 2, 0), 0.0f), TeleportLocator(Tile(6, 6, 0), 0.0f),
                                 TeleportLocator(Tile(9, 9, 0), 0.0f)});
    // With 900 runs a second draw leaves about 900 / 9 = 100 people in place, a single draw about
    // 900 / 3 = 300. The upper bound of 900 / 6 = 150 lies between the two.
    constexpr int kRuns = 900;
    int stayed = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A fixed seed for each run, 1 to 900, makes the count the same on every execution, so the
        // statistical bounds cannot fail by chance.
        Random::Seed(uint32_t(run + 1));
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_teleport", Tile(2, 2, 0));
        Begin(*zeb, "ACTION_TEST_TELEPORT");
        if (zeb->GetTilePosition() == Tile(2, 2, 0))
            ++stayed;
        // Drops the queued action and the person before the next run; otherwise the people of
        // earlier runs would pile up in the fixture and the scene.
        zeb->m_ActionQueue.clear();
        m_Keep.clear();
        m_Scene.m_People.clear();
    }
    // The lower bound rules out a phase that keeps drawing until it finds another spot, because
    // then nobody would ever stay.
    EXPECT_GT(stayed, 0) << "the second draw is taken even when it is the own spot";
    EXPECT_LT(stayed, kRuns / 6);
}

TEST_F(TeleportPhase, OccupiedTilesCountWithinThreeBitsAndKeepTheOtherBits)
{
    serialization::Object raise = AddAction("ACTION_TEST_OCCUPY", "PHASE_OCCUPYTILE");
    raise.Set<bool>("set", true);
    raise.Set<int32_t>("distance", 3);
    // Sets neither field, so this action exercises the defaults: lower instead of raise, and a
    // distance of one tile.
    AddAction("ACTION_TEST_FREE", "PHASE_OCCUPYTILE");
    serialization::Object far = AddAction("ACTION_TEST_FAR", "PHASE_OCCUPYTILE");
    far.Set<bool>("set", true);
    // Far larger than any lot, so the phase has to stop at the edge of the layer. Added to column
    // 2 it gives 2000000002, which still fits in an int32_t.
    far.Set<int32_t>("distance", 2000000000);
    Load();
    struct Case {
        const char* what;
        const char* action;
        uint32_t before;  // the count on each of the tiles 1 to 3 in front
        uint32_t after[3];
    };
    // The rows with 7 and 0 hold the ends of the three-bit count. Adding 1 to 7 would carry into
    // the bit above the count, and taking 1 from 0 would borrow from it, so the count has to stop
    // at both ends.
    const Case cases[] = {
        {"three tiles raised", "ACTION_TEST_OCCUPY", 2, {3, 3, 3}},
        {"a full tile stays full", "ACTION_TEST_OCCUPY", 7, {7, 7, 7}},
        {"the default: the tile in front lowered", "ACTION_TEST_FREE", 2, {1, 2, 2}},
        {"an empty tile stays empty", "ACTION_TEST_FREE", 0, {0, 0, 0}},
        {"a distance beyond every layer ends", "ACTION_TEST_FAR", 1, {2, 2, 2}},
    };
    constexpr uint32_t kOtherBits = ATTRIB_FOOTPATH | ATTRIB_POOL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_occupy", Tile(2, 5, 0));
        // The person stands at (2, 5), so k = 1 to 3 covers the tiles (3, 5) to (5, 5). Each gets
        // the starting count shifted into place beside two unrelated flags.
        for (int k = 1; k <= 3; ++k)
            m_World.SetAttribute(Tile(2 + k, 5, 0), kOtherBits | (c.before << ATTRIB_OCCUPANCY_SHIFT));
        EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, c.action)), LeavingOutcomeName(LeavingOutcome::Ends));
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(CountAt(Tile(2 + k, 5, 0)), c.after[k - 1]) << k << " in front";
            // Masks the count away and compares the rest, which catches a phase that writes the
            // whole attribute instead of only the count.
            EXPECT_EQ(m_World.GetAttribute(Tile(2 + k, 5, 0)) & ~ATTRIB_OCCUPANCY_COUNT, kOtherBits);
        }
    }
}

TEST_F(TeleportPhase, RepositionMovesOntoAHeldObjectsPointAndTheCheckOnlyReservesIt)
{
    AddAction("ACTION_TEST_REPOSITION", "PHASE_REPOSITION").Set("interest_point_id", Symbol("OBJECT_ADULT"));
    AddAction("ACTION_TEST_RESERVE", "PHASE_REPOSITION_CHECK").Set("interest_point_id", Symbol("OBJECT_ADULT"));
    AddAction("ACTION_TEST_REPOSITION_UNTYPED", "PHASE_REPOSITION");
    Load();
    const Tile point(6, 4, 0);
    struct Case {
        const char* what;
        const char* action;
        bool held;
        LeavingOutcome outcome;
        Tile standing;
        bool reserved;
    };
    // The reserving row starts with the bit clear and the others with it set, so each expected
    // value is telling: true shows the check set it, false shows the move cleared it, and true
    // after a failure shows it was left alone.
    const Case cases[] = {
        {"moved and the reservation cleared", "ACTION_TEST_REPOSITION", true, LeavingOutcome::Ends, point, false},
        {"reserved, not moved", "ACTION_TEST_RESERVE", true, LeavingOutcome::Ends, Tile(2, 2, 0), true},
        {"an object not held", "ACTION_TEST_REPOSITION", false, LeavingOutcome::Fails, Tile(2, 2, 0), true},
        {"no interest point type", "ACTION_TEST_REPOSITION_UNTYPED", true, LeavingOutcome::Fails, Tile(2, 2, 0),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reservation bit stands before; only a move clears it.
        m_World.SetAttribute(point, std::string(c.action) == "ACTION_TEST_RESERVE" ? 0u : ATTRIB_DESTINATION_RESERVED);
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_reposition", Tile(2, 2, 0));
        qf::Ref<MapObject> booth = MakeObject("OBJECT_TEST_BOOTH", "booth", Tile(6, 5, 0));
        booth->AddInterestPoint({TileToWorld(point), 2, true});
        // Holding the booth is what separates the first row from the third, as both pass it to
        // Begin as the target. If this call failed, the case would test something else, hence the
        // ASSERT.
        if (c.held) {
            ASSERT_TRUE(zeb->SetOccupied(booth.get(), 0, false));
        }
        EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, c.action, booth.get())), LeavingOutcomeName(c.outcome));
        EXPECT_EQ(zeb->GetTilePosition(), c.standing);
        EXPECT_EQ((m_World.GetAttribute(point) & ATTRIB_DESTINATION_RESERVED) != 0, c.reserved);
        // After a move both forms of the direction must agree: the facing 2 from the interest
        // point and the angle converted from it.
        if (c.standing == point) {
            EXPECT_EQ(zeb->GetFacing(), 2);
            EXPECT_FLOAT_EQ(zeb->GetFacingAngle(), float(Facing::FacingToRotation(2)));
        }
        // Ends the hold while person and booth both still exist, before this pass of the loop lets
        // go of them.
        zeb->ReleaseOccupiedObjects();
        m_Scene.m_Placed.clear();
    }
}

TEST_F(TeleportPhase, APeeCleanerRepositionsOnItsStationAndShowsFootprintsWithoutAPoint)
{
    AddAction("ACTION_TEST_REPOSITION", "PHASE_REPOSITION").Set("interest_point_id", Symbol("OBJECT_PEE_CLEANER"));
    Load();
    for (const bool withPoint : {true, false}) {
        SCOPED_TRACE(withPoint ? "a point" : "no point");
        // The icon recorder is shared by both passes, so it is emptied to keep one pass from being
        // judged by the other's icons.
        m_Icons->m_Speech.clear();
        qf::Ref<ZebObject> cleaner = MakeZeb("zeb_cleaner", Tile(2, 2, 0), nullptr, "OBJECT_PEE_CLEANER");
        qf::Ref<MapObject> station = MakeObject("OBJECT_PEE_CLEANER_STATION", "station", Tile(8, 8, 0));
        // The link from station to cleaner is this stored name, which equals the name given to
        // MakeZeb. Begin below gets no target, so the phase has to find the station itself.
        station->SetPersistentValue("pee_cleaner_id", "zeb_cleaner");
        if (withPoint)
            station->AddInterestPoint({TileToWorld(Tile(8, 7, 0)), 1, true});
        EXPECT_STREQ(LeavingOutcomeName(Begin(*cleaner, "ACTION_TEST_REPOSITION")),
                     LeavingOutcomeName(withPoint ? LeavingOutcome::Ends : LeavingOutcome::Fails));
        EXPECT_EQ(cleaner->GetTilePosition(), withPoint ? Tile(8, 7, 0) : Tile(2, 2, 0));
        EXPECT_EQ(m_Icons->m_Speech, withPoint ? std::vector<std::string>{} : std::vector<std::string>{"ICON_FOOTPRINTS"});
        m_Scene.m_Placed.clear();
    }
}

// ---- leaving the lot ----

class TeleportLeaving : public test::LeavingLot {
protected:
    // Unlike the fixture above, this one calls Load itself, so its tests can use only the actions
    // registered here.
    void SetUp() override
    {
        LeavingLot::SetUp();
        AddAction("ACTION_TEST_GOTO_TOWN", "PHASE_GOTO").Set("scene", Symbol("TOWN"));
        // Same phase and same scene as the action before it. The fade message still differs, 99
        // instead of 98, so the phase also looks at the action's name.
        AddAction("ACTION_GOTOWORK", "PHASE_GOTO").Set("scene", Symbol("TOWN"));
        AddAction("ACTION_TEST_GOTO_PARK", "PHASE_GOTO").Set("scene", Symbol("HOUSE_PARK"));
        AddAction("ACTION_TEST_GOTO_HERE", "PHASE_GOTO").Set("scene", Symbol("HOUSE_TEST"));
        AddAction("ACTION_TEST_LEAVE", "PHASE_LEAVE");
        AddAction("ACTION_TEST_DRIVE", "PHASE_GOFORDRIVE");
        AddAction("ACTION_TEST_WORK", "PHASE_WORK");
        Load();
    }

    // Shows the lot under the name HOUSE_TEST, the scene ACTION_TEST_GOTO_HERE asks for; that
    // match is why its row expects no message.
    test::ShownLotHouse m_House{m_World, "HOUSE_TEST"};
};

TEST_F(TeleportLeaving, GotoAndLeaveChangeTheSceneOnlyThroughTheOpenGate)
{
    struct Case {
        const char* what;
        const char* action;
        bool player;
        bool abstract;
        int32_t sceneState;
        LeavingOutcome outcome;
        std::vector<std::string> told;
        const char* location;
    };
    // A goto ends at once and leaves the player's recorded location at HOUSE_TEST, while another
    // person's record moves to the new scene. A leave keeps running and moves the record for the
    // player too, even during catch-up, when no fade is started.
    const Case cases[] = {
        {"the player to the town", "ACTION_TEST_GOTO_TOWN", true, false, 0, LeavingOutcome::Ends,
         {"fade:2:98:TOWN"}, "HOUSE_TEST"},
        {"the player to work", "ACTION_GOTOWORK", true, false, 0, LeavingOutcome::Ends, {"fade:2:99:TOWN"},
         "HOUSE_TEST"},
        {"the player elsewhere goes to the town map", "ACTION_TEST_GOTO_PARK", true, false, 0, LeavingOutcome::Ends,
         {"fade:2:-1:TOWN"}, "HOUSE_TEST"},
        {"the player in build mode", "ACTION_TEST_GOTO_PARK", true, false, 7, LeavingOutcome::Ends, {}, "HOUSE_TEST"},
        {"the player during catch-up", "ACTION_TEST_GOTO_PARK", true, true, 0, LeavingOutcome::Ends, {},
         "HOUSE_TEST"},
        {"another person leaves the scene", "ACTION_TEST_GOTO_PARK", false, false, 0, LeavingOutcome::Ends,
         {"remove:zeb_goer"}, "HOUSE_PARK"},
        {"to the lot shown", "ACTION_TEST_GOTO_HERE", false, false, 0, LeavingOutcome::Ends, {}, "HOUSE_TEST"},
        {"the player leaves for home", "ACTION_TEST_LEAVE", true, false, 0, LeavingOutcome::Runs,
         {"fade:2:97:HOUSE_HOME"}, "HOUSE_PARK"},
        {"leaving during catch-up only removes", "ACTION_TEST_LEAVE", true, true, 0, LeavingOutcome::Runs,
         {"flag:zeb_goer"}, "HOUSE_PARK"},
        {"another person leaving is removed", "ACTION_TEST_LEAVE", false, false, 0, LeavingOutcome::Runs,
         {"flag:zeb_goer"}, "HOUSE_PARK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Scene.m_Told.clear();
        m_Scene.m_State = c.sceneState;
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_goer", Tile(2, 2, 0), MakeRecord("zeb_goer"));
        m_Scene.m_Player = c.player ? zeb.get() : nullptr;
        zeb->SetAbstractUpdate(c.abstract);
        // The leave action names no scene, so the HOUSE_PARK its rows expect as location comes
        // from this last argument.
        EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, c.action, nullptr, Symbol("HOUSE_PARK"))),
                     LeavingOutcomeName(c.outcome));
        EXPECT_EQ(m_Scene.m_Told, c.told);
        EXPECT_STREQ(zeb->GetZebRecord()->GetMapLocation().c_str(), c.location);
    }
}

TEST_F(TeleportLeaving, ADriveMarksThePersonDrivingHidesItsTargetAndShowsTheMap)
{
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_driver", Tile(2, 2, 0), MakeRecord("zeb_driver"));
    m_Scene.m_Player = zeb.get();
    qf::Ref<MapObject> car = MakeObject("OBJECT_TEST_CAR", "car", Tile(5, 5, 0));
    EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, "ACTION_TEST_DRIVE", car.get())),
                 LeavingOutcomeName(LeavingOutcome::Runs));
    EXPECT_STREQ(zeb->GetZebRecord()->GetMapLocation().c_str(), "TOWN_DRIVING");
    EXPECT_STREQ(zeb->GetZebRecord()->GetPreviousLocation().c_str(), "HOUSE_TEST");
    EXPECT_TRUE(car->IsHidden());
    EXPECT_EQ(zeb->GetZebActionArg1(), nullptr);
    // The comparison includes the order: the person is flagged first, then the map is shown.
    EXPECT_EQ(m_Scene.m_Told, (std::vector<std::string>{"flag:zeb_driver", "map"}));

    // Already driving: nothing changes and the phase keeps running.
    m_Scene.m_Told.clear();
    // If the second start stored the location again, the previous location would become
    // TOWN_DRIVING and the way back to HOUSE_TEST would be lost.
    EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, "ACTION_TEST_DRIVE")), LeavingOutcomeName(LeavingOutcome::Runs));
    EXPECT_STREQ(zeb->GetZebRecord()->GetPreviousLocation().c_str(), "HOUSE_TEST");
    EXPECT_TRUE(m_Scene.m_Told.empty());
}

TEST_F(TeleportLeaving, WorkWithoutACareerFails)
{
    // The record is made without any career, so the phase must fail before it tells the scene
    // anything.
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_worker", Tile(2, 2, 0), MakeRecord("zeb_worker"));
    EXPECT_STREQ(LeavingOutcomeName(Begin(*zeb, "ACTION_TEST_WORK")), LeavingOutcomeName(LeavingOutcome::Fails));
    EXPECT_TRUE(m_Scene.m_Told.empty());
}

} // namespace
} // namespace qf::app
