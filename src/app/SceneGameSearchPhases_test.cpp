// What a person's search phases ask of its scene reaches the game scene's
// seat and spot searches: asked through the interface a person holds, the
// game scene answers as its own searches do.
#include "app/SceneGamePeopleTestLot.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

using SceneGameSearchPhasesTest = SceneGamePeopleTest;

TEST_F(SceneGameSearchPhasesTest, ThePersonsSceneInterfaceReachesTheSeatAndSpotSearches)
{
    LotRandApplication rand;
    LotZeb* bob = Enter("BOB", Tile(0, 0, 0));
    LotObject* chair = Place("OBJECT_TEST_DINING_CHAIR", "chair", Tile(3, 3, 0));
    chair->SetFacing(1);
    LotObject* tv = Place("OBJECT_TEST_TV", "tv", Tile(8, 8, 0));
    tv->m_SeatScores = { { chair, 5 } };
    LotObject* radio = Place("OBJECT_TEST_RADIO", "radio", Tile(20, 30, 1));
    radio->m_TileScore = [](const Tile& tile) { return tile == Tile(23, 33, 1) ? 7 : 1; };

    ISceneGame& scene = *m_Scene;
    EXPECT_EQ(scene.FindSitObject(bob, false, Symbol(), Symbol()), chair);
    EXPECT_EQ(scene.FindSitObjectClosest(bob, bob->GetPos(), false, Symbol(), Symbol()), chair);
    EXPECT_EQ(scene.FindSitObjectTV(bob, tv), chair);
    Tile benchtop = Tile::NotSet;
    EXPECT_TRUE(scene.GetChairDinnerBenchtop(chair, benchtop));
    EXPECT_EQ(benchtop, Tile(3, 4, 0));
    Tile dance = Tile::NotSet;
    EXPECT_TRUE(scene.FindRandomDancePosInRoom(bob, radio, dance));
    EXPECT_EQ(dance, Tile(23, 33, 1));
    tv->m_TileScore = [](const Tile& tile) { return tile == Tile(1, 2, 0) ? 3 : 0; };
    Tile floor = Tile::NotSet;
    EXPECT_TRUE(scene.FindSitFloorTV(bob, tv, floor));
    EXPECT_EQ(floor, Tile(1, 2, 0));
    EXPECT_EQ(scene.FindRandomObjectForGhostHunt(bob), nullptr) << "nothing here is haunted";
}

} // namespace
} // namespace qf::app::test
