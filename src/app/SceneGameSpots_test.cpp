// The searches for seats, TV and dance spots: the random start and first-wins
// ties, the seat tests in order, the distance cap, the areas searched for a
// TV or radio in no room, the dining-table test, the dance floor, and the
// random pick that only ever sees the first 256 objects of a type.
#include "app/SceneGamePeopleTestLot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Gives the tests a chair helper and a random generator they control: m_Next decides what a draw
// returns, and m_Draws keeps the bounds of each draw so that a test can check how often and over
// what range a search drew.
class SceneGameSpotsTest : public SceneGamePeopleTest {
protected:
    // A dining chair at the tile, facing +z, so that its front is one row up.
    LotObject* Chair(const char* id, const Tile& tile, const char* type = "OBJECT_TEST_DINING_CHAIR")
    {
        LotObject* chair = Place(type, id, tile);
        // With this facing a chair at (3, 3, 0) has its front at (3, 4, 0), the tile that the
        // dinner table tests below build on.
        chair->SetFacing(1);
        return chair;
    }

    LotRandApplication m_Rand;
};

// Each row of the table departs from a free dining chair in one respect, so a failing row points
// to the test that went wrong. The `what` text is printed with the failure.
TEST_F(SceneGameSpotsTest, ASeatIsValidOnlyWhenEveryTestPassesInOrder)
{
    LotZeb* bob = Enter("BOB", Tile(0, 0, 0));
    struct Case {
        const char* what;
        const char* type;
        std::function<void(LotObject&)> change;
        const char* seatType;
        bool expected;
    } cases[] = {
        { "a free dining chair", "OBJECT_TEST_DINING_CHAIR", nullptr, "", true },
        { "not sittable", "OBJECT_TEST_LAMP", nullptr, "", false },
        { "a chair the person cannot sit on", "OBJECT_TEST_DINING_CHAIR", [](LotObject& o) { o.m_Sittable = false; }, "",
          false },
        { "another seat type asked", "OBJECT_TEST_DINING_CHAIR", nullptr, "OBJECT_TEST_ARMCHAIR", false },
        { "the seat type asked", "OBJECT_TEST_ARMCHAIR", nullptr, "OBJECT_TEST_ARMCHAIR", true },
        { "a couch needs no chair test", "OBJECT_TEST_COUCH", [](LotObject& o) { o.m_Sittable = false; }, "", true },
        { "held by build mode", "OBJECT_TEST_DINING_CHAIR",
          [](LotObject& o) { o.SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true); }, "", false },
        { "taken", "OBJECT_TEST_DINING_CHAIR", [](LotObject& o) { o.m_CanOccupy = false; }, "", false },
        { "taken by the person itself", "OBJECT_TEST_DINING_CHAIR",
          [&bob](LotObject& o) {
              // The seat reports itself as taken, yet it stays valid because the person asking is
              // the one who holds it. Compare the row above, where nobody's hold excuses it.
              o.m_CanOccupy = false;
              bob->m_Held = &o;
          },
          "", true },
        // A walkable point, but none free for the person from where it stands.
        { "no free spot for the person", "OBJECT_TEST_DINING_CHAIR", [](LotObject& o) { o.m_Appropriate = -1; }, "",
          false },
    };
    for (const Case& c : cases) {
        LotObject* seat = Place(c.type, "seat", Tile(5, 5, 0));
        // Rows without a change carry an empty std::function, and calling an empty one throws.
        if (c.change)
            c.change(*seat);
        EXPECT_EQ(m_Scene->IsValidSitObject(bob, seat, false, Symbol(c.seatType), Symbol()), c.expected) << c.what;
        // Every row places its seat under the same id on the same tile, so the old one has to go
        // first. m_Held is cleared as well, or the person would keep pointing at the removed seat
        // in the next row.
        m_Scene->RemoveObject(seat);
        bob->m_Held = nullptr;
    }
    EXPECT_FALSE(m_Scene->IsValidSitObject(bob, nullptr, false, Symbol(), Symbol()));

    // The spot is asked for as the walk to the seat asks: exclusively, from
    // the person's position, for the person's own type.
    bob->SetPos(Point3(40.0f, 0.0f, 72.0f));
    LotObject* seat = Place("OBJECT_TEST_DINING_CHAIR", "seat", Tile(5, 5, 0));
    // The checks below read what this call left in m_SpotAsked, so they mean something only if the
    // seat passed the earlier tests and the spot was really asked for.
    ASSERT_TRUE(m_Scene->IsValidSitObject(bob, seat, false, Symbol(), Symbol()));
    EXPECT_TRUE(seat->m_SpotAsked.m_Exclusive);
    EXPECT_EQ(seat->m_SpotAsked.m_Person, static_cast<const IZebObject*>(bob));
    EXPECT_EQ(seat->m_SpotAsked.m_HolderType, bob->GetTypeDefinition());
    EXPECT_FLOAT_EQ(seat->m_SpotAsked.m_From.getX(), 40.0f);
    EXPECT_FLOAT_EQ(seat->m_SpotAsked.m_From.getZ(), 72.0f);
}

// The list holds bob, first, second and tv at indexes 0 to 3. Starting at 2 meets second before
// anything else; starting at 3 meets the tv, wraps round to bob and then finds first. Both chairs
// score 5 for the tv, so the order met decides there too.
TEST_F(SceneGameSpotsTest, SeatsAreSearchedFromARandomStartAndTheFirstMetWinsATie)
{
    LotZeb* bob = Enter("BOB", Tile(0, 0, 0)); // index 0 of the list
    LotObject* first = Chair("first", Tile(2, 2, 0));
    LotObject* second = Chair("second", Tile(4, 4, 0));
    LotObject* tv = Place("OBJECT_TEST_TV", "tv", Tile(8, 8, 0));
    tv->m_SeatScores = { { first, 5 }, { second, 5 } };
    struct Case {
        int start;
        MapObject* seat;
        MapObject* tvSeat;
    } cases[] = {
        { 0, first, first }, { 1, first, first }, { 2, second, second }, { 3, first, first },
        // A generator out of range counts as the first object.
        { 7, first, first },
    };
    for (const Case& c : cases) {
        // The capture refers to an element of `cases`, which outlives the loop, so the function
        // stays usable until m_Next is replaced further down.
        m_Rand.m_Next = [&c](int, int) { return c.start; };
        m_Rand.m_Draws.clear();
        EXPECT_EQ(m_Scene->FindSitObject(bob, false, Symbol(), Symbol()), c.seat) << c.start;
        EXPECT_EQ(m_Scene->FindSitObjectTV(bob, tv), c.tvSeat) << c.start;
        // One draw for each of the two searches, with both bounds included: four objects give 0 to
        // 3.
        EXPECT_EQ(m_Rand.m_Draws, (std::vector<std::pair<int, int>> { { 0, 3 }, { 0, 3 } }));
    }
    // Only a score above 0 finds a seat, and a better score wins any order.
    tv->m_SeatScores = { { first, 0 }, { second, 0 } };
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, tv), nullptr);
    // Here the scores differ, so second wins with 2 against 1 wherever the search starts.
    tv->m_SeatScores = { { first, 1 }, { second, 2 } };
    m_Rand.m_Next = nullptr;
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, tv), second);
}

TEST_F(SceneGameSpotsTest, TheClosestSeatIsTheNearestWithinOneHundredThousandUnits)
{
    LotZeb* bob = Enter("BOB", Tile(0, 0, 0));
    LotObject* far = Chair("far", Tile(0, 0, 0));
    // Exactly 100000 away is already too far: the cap itself is excluded, and the search returns
    // null although this is the only seat.
    far->SetPos(LotPoint(100000.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Scene->FindSitObjectClosest(bob, LotPoint(0.0f, 0.0f, 0.0f), false, Symbol(), Symbol()), nullptr);
    LotObject* tieA = Chair("tie-a", Tile(0, 0, 0));
    // 30 and 40 along two axes make a distance of 50, the same as tie-b at 50 along the third. The
    // seat placed first wins, and no random start is involved in the outcome.
    tieA->SetPos(LotPoint(30.0f, 40.0f, 0.0f));
    LotObject* tieB = Chair("tie-b", Tile(0, 0, 0));
    tieB->SetPos(LotPoint(0.0f, 0.0f, -50.0f));
    EXPECT_EQ(m_Scene->FindSitObjectClosest(bob, LotPoint(0.0f, 0.0f, 0.0f), false, Symbol(), Symbol()), tieA);
    LotObject* nearer = Chair("nearer", Tile(0, 0, 0));
    // The 49 is purely height, so this seat can only win over the two at 50 if the distance counts
    // all three axes.
    nearer->SetPos(LotPoint(0.0f, 49.0f, 0.0f));
    EXPECT_EQ(m_Scene->FindSitObjectClosest(bob, LotPoint(0.0f, 0.0f, 0.0f), false, Symbol(), Symbol()), nearer);
}

// The same two chairs are offered twice and only the tv's room changes. A seat must share the tv's
// room, or be in no room when the tv is in none, before its score matters.
TEST_F(SceneGameSpotsTest, ATvInNoRoomTakesSeatsInNoRoomAndSearchesTheFloorAroundThePerson)
{
    LotZeb* bob = Enter("BOB", Tile(10, 10, 0));
    const std::shared_ptr<Room> room = AddRoom(Footprint(0, 0, 0, 3, 2));
    LotObject* inRoom = Chair("in-room", Tile(1, 1, 0));
    inRoom->m_Room = room;
    LotObject* outside = Chair("outside", Tile(12, 12, 0));
    LotObject* tv = Place("OBJECT_TEST_TV", "tv", Tile(2, 2, 0));
    // The chair in the room scores far higher, so finding the other one with a score of 1 shows
    // that the room is tested first.
    tv->m_SeatScores = { { inRoom, 9 }, { outside, 1 } };
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, tv), outside);
    tv->m_Room = room;
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, tv), inRoom);

    // In a room: the room's tiles, row by row.
    tv->m_TileScore = [](const Tile& tile) { return tile == Tile(2, 1, 0) ? 3 : 0; };
    Tile out = Tile::NotSet;
    EXPECT_TRUE(m_Scene->FindSitFloorTV(bob, tv, out));
    EXPECT_EQ(out, Tile(2, 1, 0));
    // The footprint of 3 by 2 gives six tiles, and x runs fastest. The order matters, because it
    // settles which of several equal tiles is kept.
    EXPECT_EQ(tv->m_Scored, (std::vector<Tile> { Tile(0, 0, 0), Tile(1, 0, 0), Tile(2, 0, 0), Tile(0, 1, 0),
                                                 Tile(1, 1, 0), Tile(2, 1, 0) }));

    // In no room: the 5-tile square centred on the person, not the TV;
    // equal scores keep the first tile met.
    tv->m_Room = nullptr;
    tv->m_Scored.clear();
    // Bob stands at (10, 10), so the square runs from 8 to 12 both ways. Rows 8 to 10 score 0 and
    // row 11 is the first to score 4, which makes (8, 11) the first tile met with the best score.
    tv->m_TileScore = [](const Tile& tile) { return tile.m_Z >= 11 ? 4 : 0; };
    out = Tile::NotSet;
    EXPECT_TRUE(m_Scene->FindSitFloorTV(bob, tv, out));
    EXPECT_EQ(out, Tile(8, 11, 0));
    // Asserted rather than expected, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(tv->m_Scored.size(), 25u);
    EXPECT_EQ(tv->m_Scored.front(), Tile(8, 8, 0));
    EXPECT_EQ(tv->m_Scored.back(), Tile(12, 12, 0));

    // Nothing above 0 leaves the output alone.
    tv->m_TileScore = nullptr;
    out = Tile::NotSet;
    EXPECT_FALSE(m_Scene->FindSitFloorTV(bob, tv, out));
    EXPECT_EQ(out, Tile::NotSet);
}

// Eight is even, so the square cannot be centred: it reaches 4 tiles back and 3 forward. From (20,
// 30) that is 16 to 23 by 26 to 33, 64 tiles, all at the radio's third coordinate of 1. The best
// tile is the very last, so the search must not stop at the first score above 0.
TEST_F(SceneGameSpotsTest, ARadioInNoRoomSearchesTheEightTileSquareAroundItAndDrawsNothing)
{
    LotZeb* bob = Enter("BOB", Tile(0, 0, 0));
    LotObject* radio = Place("OBJECT_TEST_RADIO", "radio", Tile(20, 30, 1));
    radio->m_TileScore = [](const Tile& tile) { return tile == Tile(23, 33, 1) ? 7 : 1; };
    Tile out;
    EXPECT_TRUE(m_Scene->FindRandomDancePosInRoom(bob, radio, out));
    EXPECT_EQ(out, Tile(23, 33, 1));
    ASSERT_EQ(radio->m_Scored.size(), 64u);
    EXPECT_EQ(radio->m_Scored.front(), Tile(16, 26, 1));
    EXPECT_EQ(radio->m_Scored.back(), Tile(23, 33, 1));
    EXPECT_TRUE(m_Rand.m_Draws.empty());
}

TEST_F(SceneGameSpotsTest, AChairHasItsDinnerTableOnlyWhenThePlaceInFrontIsFree)
{
    struct Case {
        const char* what;
        const char* seatType;
        bool table;
        bool tableHeld;
        bool plate;
        const char* tableType;
        bool expected;
    } cases[] = {
        { "table in front", "OBJECT_TEST_DINING_CHAIR", true, false, false, "", true },
        { "no table", "OBJECT_TEST_DINING_CHAIR", false, false, false, "", false },
        { "a plate on the place", "OBJECT_TEST_DINING_CHAIR", true, false, true, "", false },
        { "table held by build mode", "OBJECT_TEST_DINING_CHAIR", true, true, false, "", false },
        { "the table type asked", "OBJECT_TEST_DINING_CHAIR", true, false, false, "OBJECT_TEST_TABLE_ROUND", true },
        { "another table type asked", "OBJECT_TEST_DINING_CHAIR", true, false, false, "OBJECT_TEST_TABLE_LONG", false },
        { "a couch", "OBJECT_TEST_COUCH", true, false, false, "", false },
        { "a picnic table is its own", "OBJECT_TEST_PICNICTABLE", false, false, false, "", true },
    };
    for (const Case& c : cases) {
        // The rows leave their objects in the scene, so each one starts from a new set-up;
        // otherwise an earlier table would still stand in front of the chair.
        SetUpForCase();
        LotObject* seat = Chair("seat", Tile(3, 3, 0), c.seatType);
        if (c.table) {
            LotObject* table = Place("OBJECT_TEST_TABLE_ROUND", "table", Tile(3, 5, 0));
            // The table covers the tile in front of the chair and the one behind that. The cup on
            // (3, 5) must not matter; only the plate on (3, 4) takes the chair's place.
            table->m_Tiles = { Tile(3, 4, 0), Tile(3, 5, 0) };
            table->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.tableHeld);
            LotObject* elsewhere = Place("OBJECT_TEST_LAMP", "cup", Tile(3, 5, 0));
            table->m_OnTop = { elsewhere };
            if (c.plate)
                table->m_OnTop.push_back(Place("OBJECT_TEST_LAMP", "plate", Tile(3, 4, 0)));
        }
        EXPECT_EQ(m_Scene->ChairHasDinnerTable(seat, Symbol(c.tableType)), c.expected) << c.what;
        // Asking for a seat that needs a table has to agree with the direct question in every row.
        // No person is passed, and the search must accept that.
        const bool needsTableOk = m_Scene->IsValidSitObject(nullptr, seat, true, Symbol(), Symbol(c.tableType));
        EXPECT_EQ(needsTableOk, c.expected) << c.what;
    }
    EXPECT_FALSE(m_Scene->ChairHasDinnerTable(nullptr, Symbol()));
}

TEST_F(SceneGameSpotsTest, TheMealGoesInFrontOfAChairAndAPicnicTableHasNoSeparatePlace)
{
    Tile out = Tile::NotSet;
    // No table was placed, so the tile comes from the chair's position and facing alone. A caller
    // that needs a table has to ask ChairHasDinnerTable as well.
    EXPECT_TRUE(m_Scene->GetChairDinnerBenchtop(Chair("chair", Tile(3, 3, 0)), out));
    EXPECT_EQ(out, Tile(3, 4, 0));
    out = Tile::NotSet;
    // ChairHasDinnerTable says yes to a picnic table while this says no and leaves the output as
    // it was, so one answer cannot stand in for the other.
    EXPECT_FALSE(m_Scene->GetChairDinnerBenchtop(Chair("picnic", Tile(6, 6, 0), "OBJECT_TEST_PICNICTABLE"), out));
    EXPECT_EQ(out, Tile::NotSet);
}

TEST_F(SceneGameSpotsTest, TheDanceFloorMustHoldBothPeople)
{
    LotZeb* ann = m_Scene->Zeb("ANN");
    LotZeb* bob = m_Scene->Zeb("BOB");
    EXPECT_FALSE(m_Scene->DancefloorContainsZebs(ann, bob));
    LotObject* floor = Place("OBJECT_PLACABLE_CLUB_DANCEFLOOR", "floor", Tile(1, 1, 0));
    LotObject* second = Place("OBJECT_PLACABLE_CLUB_DANCEFLOOR", "floor-2", Tile(5, 5, 0));
    // The second floor holds both people from the start, yet the answer stays false until the
    // first floor does too: only the first floor found is asked.
    second->m_Dancers = { "ANN", "BOB" };
    floor->m_Dancers = { "ANN" };
    EXPECT_FALSE(m_Scene->DancefloorContainsZebs(ann, bob));
    floor->m_Dancers.insert("BOB");
    EXPECT_TRUE(m_Scene->DancefloorContainsZebs(ann, bob));
    EXPECT_FALSE(m_Scene->DancefloorContainsZebs(ann, nullptr));
}

TEST_F(SceneGameSpotsTest, TheRandomPickSeesOnlyTheFirst256ObjectsOfTheTypeThatBuildModeDoesNotHold)
{
    EXPECT_EQ(m_Scene->FindRandomObjectByType(Symbol("OBJECT_TEST_LAMP")), nullptr);
    EXPECT_TRUE(m_Rand.m_Draws.empty());
    std::vector<LotObject*> lamps;
    for (int i = 0; i < 300; ++i) {
        // A tv follows each lamp, so the 256 must count matching objects and not places in the
        // list.
        lamps.push_back(Place("OBJECT_TEST_LAMP", ("lamp-" + std::to_string(i)).c_str(), Tile(i % 16, i / 16, 0)));
        Place("OBJECT_TEST_TV", "tv", Tile(0, 0, 0));
    }
    lamps[3]->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    m_Rand.m_Next = [](int, int high) { return high; };
    // Lamp 3 is held and skipped, which leaves lamps 0 to 2 and 4 to 256 as the 256 candidates.
    // Index 255 is therefore lamp 256, and index 3 below is lamp 4.
    EXPECT_EQ(m_Scene->FindRandomObjectByType(Symbol("OBJECT_TEST_LAMP")), lamps[256]);
    m_Rand.m_Next = [](int, int) { return 3; };
    EXPECT_EQ(m_Scene->FindRandomObjectByType(Symbol("OBJECT_TEST_LAMP")), lamps[4]);
    EXPECT_EQ(m_Rand.m_Draws, (std::vector<std::pair<int, int>> { { 0, 255 }, { 0, 255 } }));
}

TEST_F(SceneGameSpotsTest, AnEmptyObjectListFindsNothing)
{
    LotZeb* bob = m_Scene->Zeb("BOB");
    // Made on the stack and never placed, so the tv can be asked about while the scene's list
    // stays empty.
    LotObject tv(Symbol("OBJECT_TEST_TV"), Symbol("tv"));
    tv.m_TileScore = [](const Tile&) { return 0; };
    Tile out = Tile::NotSet;
    EXPECT_EQ(m_Scene->FindSitObject(bob, true, Symbol(), Symbol()), nullptr);
    EXPECT_EQ(m_Scene->FindSitObjectClosest(bob, LotPoint(0.0f, 0.0f, 0.0f), false, Symbol(), Symbol()), nullptr);
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, &tv), nullptr);
    EXPECT_EQ(m_Scene->FindSitObjectTV(bob, nullptr), nullptr);
    // The floor search goes by tiles and not by the object list, so it is the score of 0 on every
    // tile that makes it fail here.
    EXPECT_FALSE(m_Scene->FindSitFloorTV(bob, &tv, out));
    EXPECT_FALSE(m_Scene->FindSitFloorTV(nullptr, &tv, out));
    EXPECT_FALSE(m_Scene->FindRandomDancePosInRoom(bob, nullptr, out));
    EXPECT_EQ(out, Tile::NotSet);
    EXPECT_FALSE(m_Scene->DancefloorContainsZebs(bob, bob));
    EXPECT_EQ(m_Scene->FindRandomObjectByType(Symbol("OBJECT_TOWN")), nullptr);
}

} // namespace
} // namespace qf::app::test
