// The exits of the shipped straight staircase: which entrance a person
// stands on, where its "exits" lead on the other storey, and the lot
// pathfinder taking the stairs between two storeys.
#include "world/live/MapObjectFootprintTestSupport.h"

#include "definitions/ZebObjectTestSupport.h"
#include "qf/serialization/Database.h"
#include "world/live/Pathfinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using MapObjectExits = PlacedObjectGridTest;

// A person: a placed object of a person's type that answers as a person.
class StairsPerson final : public MapObject, public FakeZebObject {
public:
    StairsPerson(const ObjectType* type, const Tile& tile) : MapObject(Symbol("OBJECT_ADULT"), Symbol())
    {
        SetObjectType(type);
        SetObjectFlags(MapObject::ObjectZeb);
        SetPos(TileToWorld(tile));
    }
};

std::string ExitsPath(const std::vector<PathNode>& path)
{
    std::string text;
    for (const PathNode& node : path) {
        text += "(" + std::to_string(node.m_Tile.m_X) + "," + std::to_string(node.m_Tile.m_Z) + "," +
                std::to_string(node.m_Tile.m_Floor) + ")";
        if (node.m_Annotation != Symbol())
            text += std::string(":") + node.m_Annotation.c_str();
        if (node.m_UseObjectId != 0)
            text += "#" + std::to_string(node.m_UseObjectId);
        text += " ";
    }
    return text;
}

std::string ExitsList(const std::vector<MapObject::ExitTile>& exits)
{
    std::string text;
    for (const MapObject::ExitTile& exit : exits) {
        text += "(" + std::to_string(exit.m_Tile.m_X) + "," + std::to_string(exit.m_Tile.m_Z) + "," +
                std::to_string(exit.m_Tile.m_Floor) + ")";
        text += std::string(":") + exit.m_Anim.c_str() + "/" + exit.m_SupportAnim.c_str() + " ";
    }
    return text;
}

// The staircase at (8, 8) facing 0 covers column 8, rows 5-8, on storeys 0
// and 1. Its foot entrance is (8, 4, 0), its head entrance (8, 9, 1); the
// STAIR_EXIT points lie one tile further out, (8, 3, 0) and (8, 10, 1).
TEST_F(MapObjectExits, AnEntranceLeadsToTheExitOfTheOtherEnd)
{
    const ObjectType* adult = Type("OBJECT_ADULT");
    StairsPerson ann(adult, Tile(8, 4, 0));
    StairsPerson bob(adult, Tile(8, 2, 0));
    struct Case {
        const char* what;
        Tile from;
        const IZebObject* person;
        // Grid changes before the question: a tile and the bits set on it.
        Tile changed = Tile::NotSet;
        uint32_t bits = 0;
        // A lock the other person holds.
        bool heldByBob = false;
        std::string exits;
    } cases[] = {
        {"up from the foot", Tile(8, 4, 0), &ann, Tile::NotSet, 0, false, "(8,10,1):ANIM_STAIRS_UP/ "},
        {"down from the head", Tile(8, 9, 1), &ann, Tile::NotSet, 0, false, "(8,3,0):ANIM_STAIRS_DOWN/ "},
        {"without a person", Tile(8, 4, 0), nullptr, Tile::NotSet, 0, false, ""},
        {"from an exit point", Tile(8, 3, 0), &ann, Tile::NotSet, 0, false, ""},
        {"from a tile without a point", Tile(8, 2, 0), &ann, Tile::NotSet, 0, false, ""},
        {"from the foot's tile one storey up", Tile(8, 4, 1), &ann, Tile::NotSet, 0, false, ""},
        {"onto an exit an object blocks", Tile(8, 4, 0), &ann, Tile(8, 10, 1), 0x80, false, ""},
        {"onto an exit walled off from the stairs", Tile(8, 4, 0), &ann, Tile(8, 10, 1), 0x40, false, ""},
        {"onto an exit walled on its far side", Tile(8, 4, 0), &ann, Tile(8, 10, 1), 0x20, false,
         "(8,10,1):ANIM_STAIRS_UP/ "},
        {"while somebody else holds the stairs", Tile(8, 4, 0), &ann, Tile::NotSet, 0, true, ""},
        {"for the holder", Tile(8, 4, 0), &bob, Tile::NotSet, 0, true, "(8,10,1):ANIM_STAIRS_UP/ "},
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", Tile(8, 8, 0), 3);
        stairs->ApplyFootprint(true);
        if (!(c.changed == Tile::NotSet))
            m_World.SetAttribute(c.changed, m_World.GetAttribute(c.changed) | c.bits);
        OccupiedLock lock;
        if (c.heldByBob) {
            ASSERT_TRUE(stairs->OccupiedCapture(0, &bob, lock)) << c.what;
        }
        EXPECT_EQ(ExitsList(stairs->GetUsableExitsFrom(c.from, c.person)), c.exits) << c.what;
        if (c.heldByBob)
            stairs->OccupiedRelease(lock);
        stairs->ApplyFootprint(false);
        if (!(c.changed == Tile::NotSet))
            m_World.SetAttribute(c.changed, m_World.GetAttribute(c.changed) & ~c.bits);
    }
}

TEST_F(MapObjectExits, APathTakesTheStaircaseBetweenStoreys)
{
    serialization::Database database;
    database.GetRoot().Set<int32_t>("next_object_sid", 41);
    const qf::Ref<MapObject> stairs = Place("OBJECT_STAIRS_STRAIGHT", Tile(8, 8, 0), 3);
    stairs->SetRecord(ObjectRecord(database.CreateObject()));
    stairs->ApplyFootprint(true);
    m_Scene.m_Objects.push_back(stairs.get());
    ++m_Scene.m_ObjectChangeCounter;
    StairsPerson ann(Type("OBJECT_ADULT"), Tile(8, 1, 0));

    // Both forms of the open list find the same steps.
    for (const Pathfinding::OpenListForm form : {Pathfinding::OpenListForm::Scan, Pathfinding::OpenListForm::Heap}) {
        m_World.GetPathfinding().SetOpenListForm(form);
        m_World.InvalidatePathCache();
        const std::vector<PathNode> up =
            m_World.GetPathfinding().PathFind(Tile(8, 1, 0), Tile(8, 13, 1), 0, &ann);
        EXPECT_EQ(ExitsPath(up), "(8,2,0) (8,3,0) (8,4,0) (8,10,1):ACTION_USE_STAIRS#41 (8,11,1) (8,12,1) (8,13,1) ");
        const std::vector<PathNode> down =
            m_World.GetPathfinding().PathFind(Tile(8, 13, 1), Tile(8, 1, 0), 0, &ann);
        EXPECT_EQ(ExitsPath(down),
                  "(8,12,1) (8,11,1) (8,10,1) (8,9,1) (8,3,0):ACTION_USE_STAIRS#41 (8,2,0) (8,1,0) ");
        // The stairs give no exit to a query without a person.
        EXPECT_TRUE(m_World.GetPathfinding().PathFind(Tile(8, 1, 0), Tile(8, 12, 1), 0, nullptr).empty());
    }
    stairs->ApplyFootprint(false);
}

} // namespace
} // namespace qf::app::test
