// The starter house's bathroom in play with the shipped content: a person
// told to shower or to use the toilet walks to the spot in front of it,
// takes its posture there, washes or relieves itself, stands up again and
// leaves the fixture free.
#include "LotSimulation.h"

#include "app/SceneGame.h"
#include "people/live/ZebObject.h"
#include "savegame/ZebRecord.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using qf::app::Symbol;
using qf::app::ZebObject;

constexpr const char* kHygienePlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kHygienePartner = "ZEB_PLAYER_PARTNER";
constexpr int64_t kHygieneActionLimitMs = int64_t(10) * 60 * 1000;

struct HygieneCase {
    const char* m_Action;
    const char* m_Fixture;
    // The phase in which the fixture is used, the posture taken for it and
    // the need it fills.
    const char* m_UsePhase;
    const char* m_Posture;
    const char* m_Motive;
};

// One command on a fresh lot; a fatal failure ends only this case.
void HygieneUseFixture(const HygieneCase& c)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    qf::app::SceneGame& scene = simulation.GetScene();
    ZebObject* player = simulation.GetZeb(kHygienePlayer);
    ZebObject* partner = simulation.GetZeb(kHygienePartner);
    qf::app::MapObject* fixture = scene.FindFirstObjectOfType(Symbol(c.m_Fixture));
    ASSERT_TRUE(player && partner && fixture);
    // Both start idle, so the command runs at once and the partner
    // stays out of the bathroom.
    for (ZebObject* zeb : {player, partner})
        zeb->CancelQueuedActions();
    simulation.Step();
    const Symbol motive(c.m_Motive);
    player->GetZebRecord()->SetMotiveLevel(motive, 0.2f);
    const float before = player->GetZebRecord()->GetMotiveLevel(motive);
    const qf::app::Tile start = player->GetTilePosition();

    player->QueueZebAction(Symbol(c.m_Action), fixture, qf::app::Tile(), Symbol(), -1);
    ASSERT_EQ(player->GetCurrentActionID(), Symbol(c.m_Action)) << "the command ended at once";
    bool used = false;
    bool postured = false;
    qf::app::Tile usedFrom = qf::app::Tile::NotSet;
    const int64_t limit = simulation.GetElapsedMs() + kHygieneActionLimitMs;
    while (simulation.GetElapsedMs() < limit && player->GetCurrentActionID() == Symbol(c.m_Action)) {
        if (player->GetZebPhaseID() == Symbol(c.m_UsePhase)) {
            used = true;
            usedFrom = player->GetTilePosition();
        }
        postured = postured || player->GetPosture() == Symbol(c.m_Posture);
        simulation.Step();
    }
    EXPECT_NE(player->GetCurrentActionID(), Symbol(c.m_Action)) << "still at it after the limit";
    ASSERT_TRUE(used) << "never reached " << c.m_UsePhase;
    EXPECT_TRUE(postured);
    // It walked from where it stood to a walkable spot beside the
    // fixture, on the fixture's side of the walls, not onto the
    // fixture's own tile.
    const qf::app::ZebWorld& world = *scene.GetZebWorld();
    EXPECT_FALSE(usedFrom == start);
    EXPECT_FALSE(fixture->ContainsTile(usedFrom));
    EXPECT_TRUE(world.IsWorldTileWalkable(usedFrom));
    EXPECT_TRUE(world.IsInterestPointUsable(usedFrom, fixture));
    EXPECT_EQ(player->GetPosture(), Symbol("POSTURE_STANDING"));
    EXPECT_GT(player->GetZebRecord()->GetMotiveLevel(motive), before);
    EXPECT_EQ(fixture->GetFirstOccupant(), nullptr);
}

TEST(HygieneOnTheLot, APersonToldToShowerOrUseTheToiletWalksThereUsesItAndFinishes)
{
    const HygieneCase cases[] = {
        {"ACTION_SHOWER", "OBJECT_SHOWER_BASIC", "PHASE_WASH", "POSTURE_SHOWER", "MOTIVE_HYGIENE"},
        {"ACTION_USE_TOILET", "OBJECT_TOILET_BASIC", "PHASE_LOOPANIM", "POSTURE_SITTING_TOILET", "MOTIVE_BLADDER"},
    };
    for (const HygieneCase& c : cases) {
        SCOPED_TRACE(c.m_Action);
        HygieneUseFixture(c);
    }
}

} // namespace
