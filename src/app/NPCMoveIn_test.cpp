// Tests of a neighbour moving into the pending house: the Zeb, the house's
// building and the save's move-in state, with the building locked or open,
// and nothing changed when the house or the Zeb is missing.
#include "app/NPCMoveIn.h"

#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Each case builds a small town, calls MoveInNPCToPendingHouse once and reads the result back from
// the save game. The house record leads to its building through the building's type, so both names
// must go into the same AddHouse call. Whether that building starts vacant or unlocked decides if
// the move-in also purges the house and activates the building. The engine created by the fixture
// is where the request to save shows up.
constexpr const char* kMoveInHouse = "HOUSE_MOVE_IN";
constexpr const char* kMoveInBuilding = "OBJECT_TEST_MOVE_IN_LOT";

// The engine lives inside the base fixture's lifetime: created after the base is set up and
// destroyed before it is torn down.
class NPCMoveInTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        test::SaveGameZebsTest::SetUp();
        m_Engine = std::make_unique<AppEngine>();
    }
    void TearDown() override
    {
        m_Engine.reset();
        test::SaveGameZebsTest::TearDown();
    }

    // The pending house with its building in `state`, the neighbour living
    // elsewhere, another adult and a child in the house, and three Zeb
    // tokens in use.
    void BuildTown(int32_t buildingState)
    {
        SaveGame& game = Game();
        AddHouse(game, kMoveInHouse, kMoveInBuilding, buildingState);
        serialization::Array houses = game.GetRoot().GetArray("houses");
        // The house just added is taken as the last entry of the array, so no other house may be
        // added between the two steps.
        game.ModifyOrCreateHouseRecord(Symbol(kMoveInHouse), houses.GetObject(houses.Size() - 1));
        game.CacheBuildingUnlocks();
        const Symbol adult = MAZDescription::AgeAdult;
        AddZeb(game, "NEIGHBOUR", "OBJECT_ADULT", "HOUSE_ELSEWHERE", adult);
        AddZeb(game, "OTHER_ADULT", "OBJECT_ADULT", kMoveInHouse, adult);
        AddZeb(game, "CHILD", "OBJECT_TWEEN", kMoveInHouse, MAZDescription::AgeTween);
        game.RegisterToken(Symbol("OBJECT_ABSTRACT_ZEB"), 10, Symbol());
        ASSERT_TRUE(game.AdjustTokenCount(Symbol("OBJECT_ABSTRACT_ZEB"), 3));
        // Starts from a known false, so that a true afterwards can only come from the move-in.
        game.SetNPCWasAdded(false);
    }

    int ZebTokens() { return Game().GetTokenCount(Symbol("OBJECT_ABSTRACT_ZEB"), Symbol()); }

    std::unique_ptr<AppEngine> m_Engine;
};

TEST_F(NPCMoveInTest, TheNeighbourMovesInAndALockedBuildingOpens)
{
    struct Case {
        const char* name;
        int32_t buildingState;
        // The purge runs only when the building was not yet unlocked, so the other adult's fate
        // shows which branch was taken.
        bool otherAdultPurged;
    };
    const Case cases[] = {
        { "locked building", kVacant, true },
        { "open building", kUnlocked, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and will call TearDown after the body.
        // Tearing down first keeps the calls paired while giving each case a fresh save and
        // engine.
        TearDown();
        SetUp();
        BuildTown(c.buildingState);
        SaveGame& game = Game();
        game.SetNPCMoveInHouse(Symbol(kMoveInHouse));

        ASSERT_TRUE(MoveInNPCToPendingHouse(game, Symbol("NEIGHBOUR")));
        const auto neighbour = game.GetZebRecord(Symbol("NEIGHBOUR"));
        EXPECT_EQ(neighbour->GetHome(), Symbol(kMoveInHouse));
        EXPECT_EQ(neighbour->GetMapLocation(), Symbol(kMoveInHouse));
        EXPECT_EQ(game.GetPlayerZeb(), Symbol("NEIGHBOUR"));
        EXPECT_TRUE(game.IsBuildingUnlocked(Symbol(kMoveInBuilding)));
        EXPECT_EQ(game.GetZebRecord(Symbol("OTHER_ADULT"))->IsDead(), c.otherAdultPurged);
        // The purge spares the child and, below, the neighbour, whose home is already this house
        // when the purge runs and whose id is passed to it.
        EXPECT_FALSE(game.GetZebRecord(Symbol("CHILD"))->IsDead());
        EXPECT_FALSE(neighbour->IsDead());
        EXPECT_EQ(game.GetNPCMoveInHouse(), Symbol());
        EXPECT_TRUE(game.GetNPCWasAdded());
        // BuildTown put three tokens in use and the move-in gives one back: 3 - 1 = 2, whether or
        // not the building was open.
        EXPECT_EQ(ZebTokens(), 2);
        EXPECT_TRUE(m_Engine->IsSavePending());
    }
}

TEST_F(NPCMoveInTest, WithoutThePendingHouseOrTheZebNothingChanges)
{
    struct Case {
        const char* name;
        const char* pendingHouse;
        const char* zeb;
    };
    // The first two cases fail on the house and the third on the Zeb; both lookups come before the
    // first change to the save.
    const Case cases[] = {
        { "no pending house", "", "NEIGHBOUR" },
        { "a pending house without a record", "HOUSE_NOWHERE", "NEIGHBOUR" },
        { "an unknown Zeb", kMoveInHouse, "NOBODY" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A vacant building makes a wrongly continued move-in visible, as it would purge the other
        // adult and unlock the building.
        BuildTown(kVacant);
        SaveGame& game = Game();
        game.SetNPCMoveInHouse(Symbol(c.pendingHouse));
        // Read before the call, so the check does not depend on which player Zeb the base fixture
        // sets up.
        const Symbol playerBefore = game.GetPlayerZeb();

        EXPECT_FALSE(MoveInNPCToPendingHouse(game, Symbol(c.zeb)));
        EXPECT_EQ(game.GetPlayerZeb(), playerBefore);
        // The waiting house stays set, so a later call with a valid Zeb can still use it.
        EXPECT_EQ(game.GetNPCMoveInHouse(), Symbol(c.pendingHouse));
        EXPECT_EQ(game.GetZebRecord(Symbol("NEIGHBOUR"))->GetHome(), Symbol("HOUSE_ELSEWHERE"));
        EXPECT_FALSE(game.GetZebRecord(Symbol("OTHER_ADULT"))->IsDead());
        EXPECT_FALSE(game.IsBuildingUnlocked(Symbol(kMoveInBuilding)));
        EXPECT_FALSE(game.GetNPCWasAdded());
        EXPECT_EQ(ZebTokens(), 3);
        EXPECT_FALSE(m_Engine->IsSavePending());
    }
}

} // namespace
} // namespace qf::app
