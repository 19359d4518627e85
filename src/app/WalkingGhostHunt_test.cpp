// The scene's ghost hunt picks only objects its real hunter can walk to:
// an object walled in on the lot is never chosen.
#include "app/SceneGamePeopleTestLot.h"

#include "game/Random.h"
#include "worldgrid/AttributeLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qf::app::test {
namespace {

// Runs the ghost hunt's random pick for a hunter in a room with two sofas, first with both in
// reach and then with the far one walled in, and compares which sofas turn up. The fixture only
// adds the sofa's type to the lot; each case places its own room, sofas and hunter.
class SceneGameWalking : public SceneGamePeopleTest {
public:
    void AddLotTypes(ObjectsDatabaseBuilder& /*types*/, SceneTestObjectTypes& lot) override
    {
        lot.Add("OBJECT_TEST_WALKING_SOFA", nullptr, lot.ObjectFlag());
    }
};

TEST_F(SceneGameWalking, GhostHuntSkipsAnObjectTheHunterCannotReach)
{
    const struct {
        const char* what;
        bool walledIn;
        size_t chosenKinds;
    } cases[] = {
        {"both in reach", false, 2},
        {"the far sofa walled in", true, 1},
    };
    for (const auto& c : cases) {
        SetUpForCase();
        AddRoom(Footprint(0, 0, 0, 14, 14));
        const std::shared_ptr<Room> room = m_House->GetRooms().back();
        for (const auto& [id, tile] : {std::pair{"NEAR", Tile(3, 3, 0)}, std::pair{"FAR", Tile(10, 10, 0)}}) {
            LotObject* sofa = Place("OBJECT_TEST_WALKING_SOFA", id, tile);
            sofa->SetObjectFlags(MapObject::BuildSelectable | MapObject::Object);
            sofa->AddInterestPoint({sofa->GetPos(), 0, true});
            sofa->m_Room = room;
        }
        if (c.walledIn) {
            // Blocks the eight tiles around (10, 10) and leaves the sofa's own tile unmarked, so
            // the ring is what cuts it off from the hunter at (2, 2).
            for (int x = 9; x <= 11; ++x) {
                for (int z = 9; z <= 11; ++z) {
                    if (x != 10 || z != 10)
                        m_World->SetAttribute(Tile(x, z, 0), ATTRIB_NONWALKABLE);
                }
            }
        }
        LotZeb* hunter = Enter("BOB", Tile(2, 2, 0));

        // The fixed seed starts both cases from the same random sequence.
        Random::Seed(51);
        std::map<std::string, int> counts;
        for (int i = 0; i < 200; ++i) {
            MapObject* chosen = m_Scene->FindRandomObjectForGhostHunt(hunter);
            ASSERT_NE(chosen, nullptr) << c.what;
            ++counts[chosen->GetID().c_str()];
        }
        // The size must be read before the lookups below, since operator[] on the map inserts a
        // zero entry for a sofa that was never chosen.
        EXPECT_EQ(counts.size(), c.chosenKinds) << c.what;
        EXPECT_GT(counts["NEAR"], 0) << c.what;
        EXPECT_EQ(counts["FAR"] > 0, !c.walledIn) << c.what;
    }
}

} // namespace
} // namespace qf::app::test
