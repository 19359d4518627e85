// Where a person entering the lot stands: infants in free cots, toddlers by a
// parent, the player's person beside the front door, visitors at free
// markers whatever the shuffle, the first room, a town object; restoring a
// saved person; loading one whose location is the lot; calling one over.
#include "app/SceneGamePeopleTestLot.h"
#include "ZebLoaderTestSupport.h"

#include "people/live/PersistenceTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "game/Random.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

// Each test sets up objects, rooms and people in a small lot, asks the scene to place somebody and
// reads back the tile and facing. BABY is the infant, TOD the toddler, ANN the player's person and
// VIS the visitor. The rooms matter as the fallback: a person found in the first room shows that
// the places tried before it were refused. Table tests call SetUpForCase to start each case
// afresh.
class SceneGamePlacementTest : public SceneGamePeopleTest {};

TEST_F(SceneGamePlacementTest, AnInfantTakesTheNearestFreeCotElseTheFirstFreeOneInListOrder)
{
    // The infant's saved tile is (0, 0); "near" is nearest to it.
    LotObject* unoccupiable = Place("OBJECT_TEST_COT", "cot-closed", Tile(6, 6, 0));
    // The spot at (6, 7) is free, so being closed is the one reason to refuse this cot, which also
    // comes first in the list.
    unoccupiable->m_CanOccupy = false;
    unoccupiable->m_Benchtop = TileToWorld(Tile(6, 7, 0));
    LotObject* nearest = Place("OBJECT_TEST_COT", "cot-near", Tile(1, 0, 0));
    nearest->m_Benchtop = TileToWorld(Tile(1, 1, 0));
    LotObject* free = Place("OBJECT_TEST_COT", "cot-free", Tile(9, 9, 0));
    free->m_Benchtop = TileToWorld(Tile(9, 10, 0));
    // The infant must end up with this facing, which shows that it turns as the cot does.
    free->SetFacing(3);
    // The benchtop spot at (1, 1) is what counts, not the cot's own tile at (1, 0).
    Enter("BOB", Tile(1, 1, 0)); // on the nearest cot's spot

    m_Scene->SpawnZeb(Symbol("BABY"));
    ASSERT_TRUE(IsActive("BABY"));
    EXPECT_EQ(TileOf("BABY"), Tile(9, 10, 0));
    EXPECT_EQ(m_Scene->GetZeb(Symbol("BABY"))->GetFacing(), 3);
}

TEST_F(SceneGamePlacementTest, AnInfantWithoutAFreeCotGoesToTheFirstRoom)
{
    LotObject* cot = Place("OBJECT_TEST_COT", "cot", Tile(1, 0, 0));
    cot->m_CanOccupy = false;
    // Of the two rooms the one added first must win, so the expected tile is (4, 4) and not (10,
    // 10).
    AddRoom(Footprint(0, 4, 4, 1, 1));
    AddRoom(Footprint(0, 10, 10, 1, 1));
    m_Scene->SpawnZeb(Symbol("BABY"));
    ASSERT_TRUE(IsActive("BABY"));
    EXPECT_EQ(TileOf("BABY"), Tile(4, 4, 0));
}

TEST_F(SceneGamePlacementTest, AToddlerStandsAtAParentsInterestPointElseIsPlacedLikeAnyone)
{
    struct Case {
        const char* what;
        const char* parent1;
        const char* parent2;
        bool parentHasPoint;
        Tile expected;
    } cases[] = {
        { "first parent", "ANN", "BOB", true, Tile(3, 2, 0) },
        { "second parent when the first has no person", "NOBODY", "BOB", true, Tile(3, 2, 0) },
        { "no parents: the first room", "", "", true, Tile(12, 12, 0) },
        { "a parent without a walkable point: the first room", "ANN", "", false, Tile(12, 12, 0) },
    };
    // Added once, ahead of the loop: the cases that end at (12, 12) rely on the room still being
    // there after SetUpForCase.
    AddRoom(Footprint(0, 12, 12, 1, 1));
    for (const Case& c : cases) {
        SetUpForCase();
        LotZeb* tod = m_Scene->Zeb("TOD");
        tod->GetZebRecord()->SetParents(Symbol(c.parent1), Symbol(c.parent2));
        for (const char* parent : { "ANN", "BOB" }) {
            LotZeb* zeb = m_Scene->Zeb(parent);
            // The parents are not entered into the lot, and their own tile (7, 7) differs from
            // their point (3, 2). A toddler at (3, 2) therefore used the point, and an absent
            // parent was good enough.
            zeb->SetPos(TileToWorld(Tile(7, 7, 0)));
            zeb->AddInterestPoint({ TileToWorld(Tile(3, 2, 0)), 2, c.parentHasPoint });
        }
        m_Scene->SpawnZeb(Symbol("TOD"));
        EXPECT_TRUE(IsActive("TOD")) << c.what;
        EXPECT_EQ(TileOf("TOD"), c.expected) << c.what;
        if (c.expected == Tile(3, 2, 0)) {
            // The point itself faces 2, so a 0 here shows that its facing is not passed on to the
            // toddler.
            EXPECT_EQ(tod->GetFacing(), 0) << c.what;
        }
    }
}

TEST_F(SceneGamePlacementTest, ThePlayerStandsBesideTheFrontDoorFacingAsTheStartMarker)
{
    // The door faces +z (rotation 0); turned by -90 degrees its side is -x.
    m_HouseRecord->AddObject(Symbol("OBJECT_TEST_DOOR"), Tile(6, 0, 0), 0);
    // Marker and door disagree on purpose: the tile must come from the door at (6, 0) and the
    // facing from the marker, whose 180 degrees read as facing 3.
    m_HouseRecord->AddObject(Symbol("OBJECT_STARTPOS_ATHOME"), Tile(2, 2, 0), 180);
    AddRoom(Footprint(0, 12, 12, 1, 1));
    m_Scene->SpawnZeb(Symbol("ANN"));
    ASSERT_TRUE(IsActive("ANN"));
    EXPECT_EQ(TileOf("ANN"), Tile(5, 0, 0));
    EXPECT_EQ(m_Scene->GetZeb(Symbol("ANN"))->GetFacing(), 3);
}

// The door is there in both cases, so the second one shows that a door without a start marker does
// not place the player.
TEST_F(SceneGamePlacementTest, ThePlayerGoesToTheFirstRoomWhenTheDoorSideIsBlockedOrThereIsNoMarker)
{
    struct Case {
        const char* what;
        bool marker;
        bool blockDoorSide;
    } cases[] = {
        { "door side not walkable", true, true },
        { "no start marker", false, false },
    };
    AddRoom(Footprint(0, 12, 12, 1, 1));
    for (const Case& c : cases) {
        SetUpForCase();
        if (c.marker)
            m_HouseRecord->AddObject(Symbol("OBJECT_STARTPOS_ATHOME"), Tile(2, 2, 0), 180);
        m_HouseRecord->AddObject(Symbol("OBJECT_TEST_DOOR"), Tile(6, 0, 0), 0);
        if (c.blockDoorSide) {
            // This is the tile beside the door at (6, 0). The marker's tile (2, 2) stays open, yet
            // must not be used instead.
            ASSERT_TRUE(m_World->SetAttribute(Tile(5, 0, 0), ZebWorld::kAttributeBlocked));
        }
        m_Scene->SpawnZeb(Symbol("ANN"));
        EXPECT_EQ(TileOf("ANN"), Tile(12, 12, 0)) << c.what;
    }
}

// Two of the three markers are taken, so whatever order the seed gives, the scene has to skip them
// and reach the middle one. Twelve seeds vary how many refusals come first.
TEST_F(SceneGamePlacementTest, AVisitorTakesTheOneFreeMarkerWhateverTheShuffle)
{
    const Tile markers[] = { Tile(2, 2, 0), Tile(4, 4, 0), Tile(6, 6, 0) };
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SetUpForCase();
        Random::Seed(seed);
        for (int i = 0; i < 3; ++i) {
            LotObject* marker = Place("OBJECT_STARTPOS_VISITOR", "marker", markers[i]);
            // The interest point lies on the marker's own tile, so a person standing there blocks
            // it. Its facing 2 is what the visitor must show.
            marker->AddInterestPoint({ TileToWorld(markers[i]), 2, true });
        }
        Enter("BOB", markers[0]);
        Enter("ANN", markers[2]);
        m_Scene->SpawnZeb(Symbol("VIS"));
        ASSERT_TRUE(IsActive("VIS")) << seed;
        EXPECT_EQ(TileOf("VIS"), markers[1]) << seed;
        EXPECT_EQ(m_Scene->GetZeb(Symbol("VIS"))->GetFacing(), 2) << seed;
    }
}

TEST_F(SceneGamePlacementTest, AVisitorChairMarkerTakesThePersonOnlyWhileNobodySitsOnIt)
{
    LotObject* chair = Place("OBJECT_TEST_VISITOR_CHAIR", "chair", Tile(8, 3, 0));
    chair->SetFacing(2);
    // One occupant is enough to refuse the chair. With no other marker in the lot, the visitor
    // falls back to the room.
    chair->m_Occupants = 1;
    AddRoom(Footprint(0, 12, 12, 1, 1));
    m_Scene->SpawnZeb(Symbol("VIS"));
    EXPECT_EQ(TileOf("VIS"), Tile(12, 12, 0));

    // The room is still there after the reset, so reaching (8, 3) means that the chair was
    // preferred to it.
    SetUpForCase();
    chair = Place("OBJECT_TEST_VISITOR_CHAIR", "chair", Tile(8, 3, 0));
    chair->SetFacing(2);
    m_Scene->SpawnZeb(Symbol("VIS"));
    ASSERT_TRUE(IsActive("VIS"));
    EXPECT_EQ(TileOf("VIS"), Tile(8, 3, 0));
    // The loader places the visitor facing 0; activation then seats it on
    // the chair, facing as the chair (which offers no interest point) does.
    EXPECT_EQ(m_Scene->GetZeb(Symbol("VIS"))->GetFacing(), 2);
    EXPECT_EQ(m_Scene->GetZeb(Symbol("VIS"))->GetPosture(), Symbol(POSTURE_SITTING_CHAIR));
}

TEST_F(SceneGamePlacementTest, WithoutRoomsOrMarkersAPersonGoesToARandomTownObjectElseNowhere)
{
    // With no room, marker or town object the call must end without placing anyone, and the same
    // person can still be spawned later on.
    m_Scene->SpawnZeb(Symbol("VIS"));
    EXPECT_FALSE(IsActive("VIS"));

    LotRandApplication rand;
    // Returning the upper bound picks the last of the two town objects. The single recorded draw,
    // 0 to 1, covers exactly those two and shows that the empty marker list drew nothing.
    rand.m_Next = [](int, int high) { return high; };
    Place("OBJECT_TOWN", "town-a", Tile(1, 1, 0))->AddInterestPoint({ TileToWorld(Tile(1, 2, 0)), 0, true });
    Place("OBJECT_TOWN", "town-b", Tile(9, 9, 0))->AddInterestPoint({ TileToWorld(Tile(9, 8, 0)), 0, true });
    m_Scene->SpawnZeb(Symbol("VIS"));
    ASSERT_TRUE(IsActive("VIS"));
    EXPECT_EQ(TileOf("VIS"), Tile(9, 8, 0));
    EXPECT_EQ(rand.m_Draws, (std::vector<std::pair<int, int>> { { 0, 1 } }));
}

// The room would take BOB to (12, 12) if the spawn went ahead, and an unchanged queue shows that
// the call stopped before clearing it. The unknown id at the end just has to be harmless.
TEST_F(SceneGamePlacementTest, SpawningAPersonAlreadyInTheLotLeavesItAlone)
{
    LotZeb* bob = Enter("BOB", Tile(3, 3, 0));
    AddRoom(Footprint(0, 12, 12, 1, 1));
    m_Scene->SpawnZeb(Symbol("BOB"));
    EXPECT_TRUE(bob->GetQueueChanges().empty()) << "its actions are left alone";
    EXPECT_EQ(TileOf("BOB"), Tile(3, 3, 0));
    m_Scene->SpawnZeb(Symbol("NOBODY"));
}

TEST_F(SceneGamePlacementTest, RestoringResumesAValidSaveSpawnsOtherwiseAndDoesNothingOnTheTownMap)
{
    AddRoom(Footprint(0, 12, 12, 1, 1));
    LotZeb* bob = m_Scene->Zeb("BOB");
    // The state is written for this lot's house, so it is valid here. VIS gets one for HOUSE_OTHER
    // below and is spawned in the first room without being restored.
    test::WriteRestorableState(*bob->GetZebRecord(), Symbol(kHome));
    m_Scene->RestoreZeb(Symbol("BOB"));
    EXPECT_EQ(bob->GetRestoreCount(), 1);
    EXPECT_TRUE(IsActive("BOB"));

    LotZeb* vis = m_Scene->Zeb("VIS");
    test::WriteRestorableState(*vis->GetZebRecord(), Symbol("HOUSE_OTHER"));
    m_Scene->RestoreZeb(Symbol("VIS"));
    EXPECT_EQ(vis->GetRestoreCount(), 0);
    EXPECT_EQ(TileOf("VIS"), Tile(12, 12, 0));

    m_Scene->Start(98, SceneGame::kStateLoadingChange); // the town map
    LotZeb* tod = m_Scene->Zeb("TOD");
    // This save would be valid in the lot, so the map mode alone keeps TOD out.
    test::WriteRestorableState(*tod->GetZebRecord(), Symbol(kHome));
    m_Scene->RestoreZeb(Symbol("TOD"));
    EXPECT_FALSE(IsActive("TOD"));
    m_Scene->RestoreZeb(Symbol("NOBODY"));
}

TEST_F(SceneGamePlacementTest, APersonWhoseLocationIsTheLotLoadsAtTheTownObjectOnTheChosenThread)
{
    LotObject* town = Place("OBJECT_TOWN", "town", Tile(2, 2, 0));
    town->AddInterestPoint({ TileToWorld(Tile(2, 3, 0)), 0, true });
    LotZeb* vis = m_Scene->Zeb("VIS"); // lives and stays elsewhere
    m_Scene->SpawnZebIfInCurrentScene(vis, SceneGame::kSpawnInBackground);
    // Nothing may be queued for a person whose recorded location is another house.
    EXPECT_EQ(ZebLoader::GetInstance()->GetPendingCount(), 0);

    LotZeb* bob = m_Scene->Zeb("BOB");
    m_Scene->SpawnZebIfInCurrentScene(bob, SceneGame::kSpawnInBackground);
    // The load is counted as pending, and BOB becomes active only once it is finished.
    EXPECT_EQ(ZebLoader::GetInstance()->GetPendingCount(), 1);
    EXPECT_FALSE(IsActive("BOB"));
    ASSERT_TRUE(FinishZebLoads());
    EXPECT_TRUE(IsActive("BOB"));
    EXPECT_EQ(TileOf("BOB"), Tile(2, 3, 0));

    LotZeb* tod = m_Scene->Zeb("TOD");
    // The flag alone must stop the load. With it cleared, the same call makes TOD active at once,
    // with no pending load to finish.
    tod->m_InScene = true;
    m_Scene->SpawnZebIfInCurrentScene(tod, SceneGame::kSpawnOnCallingThread);
    EXPECT_FALSE(IsActive("TOD"));
    tod->m_InScene = false;
    m_Scene->SpawnZebIfInCurrentScene(tod, SceneGame::kSpawnOnCallingThread);
    EXPECT_TRUE(IsActive("TOD"));
    m_Scene->SpawnZebIfInCurrentScene(nullptr, SceneGame::kSpawnOnCallingThread);
}

TEST_F(SceneGamePlacementTest, WithoutTownObjectAPersonOfTheLotIsSpawned)
{
    AddRoom(Footprint(0, 12, 12, 1, 1));
    // A background load is asked for, but without a town object the request becomes a plain spawn,
    // so BOB is active straight away.
    m_Scene->SpawnZebIfInCurrentScene(m_Scene->Zeb("BOB"), SceneGame::kSpawnInBackground);
    EXPECT_TRUE(IsActive("BOB"));
    EXPECT_EQ(TileOf("BOB"), Tile(12, 12, 0));
}

TEST_F(SceneGamePlacementTest, ACalledPersonEntersByAnExitAndTakesControlOnceLoaded)
{
    // The lot's exit object, which the house finds.
    LotObject* exit = Place("OBJECT_TOWN", "exit", Tile(0, 8, 0));
    exit->AddInterestPoint({ TileToWorld(Tile(1, 8, 0)), 0, true });
    m_House->SpawnExitObject();
    ASSERT_EQ(m_House->GetExits(), std::vector<MapObject*> { exit });
    // ANN holds control at first, which lets the test tell the moment of the call from the moment
    // the load completes.
    Enter("ANN", Tile(5, 5, 0));
    LotZeb* vis = m_Scene->Zeb("VIS");
    m_Scene->CallOver(Symbol("VIS"));
    // Location and queue change during the call itself; presence in the lot and control follow
    // when the load is done.
    EXPECT_EQ(vis->GetZebRecord()->GetMapLocation(), Symbol(kHome));
    EXPECT_EQ(vis->GetQueueChanges(), std::vector<std::string> { "clear" });
    EXPECT_FALSE(IsActive("VIS"));
    EXPECT_EQ(m_Save->GetPlayerZeb(), Symbol("ANN"));
    ASSERT_TRUE(FinishZebLoads());
    EXPECT_TRUE(IsActive("VIS"));
    EXPECT_EQ(TileOf("VIS"), Tile(1, 8, 0));
    EXPECT_EQ(m_Save->GetPlayerZeb(), Symbol("VIS"));
}

// The counterpart to entering by an exit: the person is there at once, but no callback runs, so
// ANN keeps control.
TEST_F(SceneGamePlacementTest, ACalledPersonWithoutAnExitIsSpawnedAndControlStays)
{
    AddRoom(Footprint(0, 12, 12, 1, 1));
    Enter("ANN", Tile(5, 5, 0));
    m_Scene->CallOver(Symbol("VIS"));
    EXPECT_TRUE(IsActive("VIS"));
    EXPECT_EQ(TileOf("VIS"), Tile(12, 12, 0));
    EXPECT_EQ(m_Save->GetPlayerZeb(), Symbol("ANN"));
    m_Scene->CallOver(Symbol("NOBODY"));
}

} // namespace
} // namespace qf::app::test
