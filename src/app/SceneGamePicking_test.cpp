// Picking on the test lot: people before objects, the nearest hit, shown
// walls, the floor clip on the upper storey and under pool water, the edges
// of the screen, selectability, and on the town map the houses, the objects'
// rectangles and their hotspots.
#include "app/SceneGameTestLot.h"

#include "definitions/IObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using PickVector = Vectormath::Aos::Vector3;

class SceneGamePickingTest : public SceneGameTestLot<> {
public:
    SceneGame& Scene() { return *m_Scene; }

    MapObject* PickAt(std::pair<int32_t, int32_t> at, Tile& tile) { return Scene().FindObjectAtScreen(at.first, at.second, tile); }
    MapObject* PickAt(const LotPoint& point, Tile& tile) { return PickAt(ScreenOf(point), tile); }
    MapObject* PickAt(const LotPoint& point)
    {
        Tile tile = Tile::NotSet;
        return PickAt(point, tile);
    }

    // A cube of side `size` centred on the point.
    TestLotObject* AddBox(const char* id, const LotPoint& centre, float size = 16.0f, const char* type = "OBJECT_TEST_LAMP")
    {
        const PickVector half(size * 0.5f, size * 0.5f, size * 0.5f);
        return AddObject(new TestLotObject(type, id, centre - half, centre + half));
    }

    // The point a fraction of the way from the picking camera to `point`.
    LotPoint TowardCamera(const LotPoint& point, float fraction) const
    {
        const CameraRay ray = m_World->GetCameraPickingRay(ScreenOf(point).first, ScreenOf(point).second);
        return ray.m_Start + (point - ray.m_Start) * fraction;
    }
};

TEST_F(SceneGamePickingTest, PeopleComeBeforeANearerObject)
{
    BuildLot();
    TestLotZeb* bob = PlaceZeb("BOB", 8, 8);
    const LotPoint middle = TileCentre(Tile(8, 8, 0)) + PickVector(0.0f, 32.0f, 0.0f);
    TestLotObject* front = AddBox("FRONT", TowardCamera(middle, 0.8f), 24.0f);
    Tile tile = Tile::NotSet;
    EXPECT_EQ(PickAt(middle, tile), bob);
    EXPECT_EQ(tile, Tile(8, 8, 0)) << "the tile of the person picked";

    // A person who cannot be picked leaves the object to the second pass.
    bob->SetInView(false);
    tile = Tile::NotSet;
    EXPECT_EQ(PickAt(middle, tile), front);
    EXPECT_EQ(tile, WorldToTile(front->GetPos()));
}

// A person whose hit, like a placed object's with custom boxes, is its
// outer box met within the ray's range and then the first of its custom
// boxes, in their order, met within it; so where it is hit depends on how
// far the ray reaches. Without custom boxes it is the plain test person.
class CustomBoxZeb final : public TestLotZeb {
public:
    using TestLotZeb::TestLotZeb;
    struct Box {
        LotPoint m_Min;
        LotPoint m_Max;
    };

    bool IsInBounds(CameraRay& ray, float& distance) const override
    {
        if (m_Boxes.empty())
            return TestLotZeb::IsInBounds(ray, distance);
        LotPoint outerMin = m_Boxes.front().m_Min;
        LotPoint outerMax = m_Boxes.front().m_Max;
        for (const Box& box : m_Boxes) {
            outerMin = Vectormath::Aos::minPerElem(outerMin, box.m_Min);
            outerMax = Vectormath::Aos::maxPerElem(outerMax, box.m_Max);
        }
        if (!ray.HitsBox(outerMin, outerMax, distance))
            return false;
        for (const Box& box : m_Boxes) {
            if (ray.HitsBox(box.m_Min, box.m_Max, distance))
                return true;
        }
        return false;
    }

    std::vector<Box> m_Boxes;
};

class CustomBoxScene final : public TestLotScene {
public:
    using TestLotScene::TestLotScene;
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new CustomBoxZeb(this, std::move(record)));
    }
};

class SceneGameCustomBoxPickingTest : public SceneGameTestLot<CustomBoxScene> {};

TEST_F(SceneGameCustomBoxPickingTest, PeoplePassThenObjectsPassEachWithItsOwnReach)
{
    // Distances along the ray under the finger: up to 1 in parts of the
    // distance to the shown front wall, past 1 the part of the way on from
    // the wall to the floor (1.5 halfway).
    struct Case {
        const char* m_Name;
        // The person's custom boxes, in their order.
        std::vector<float> m_Person;
        float m_Object;
        bool m_ObjectFirst;
        const char* m_Picked;
    };
    const Case cases[] = {
        // Behind the wall the person is hidden in the people pass; in the
        // objects pass, once the nearer object has shortened the ray, its
        // first box is out of reach and its second, nearer still, is hit.
        { "object listed first, person nearer", { 1.6f, 0.6f }, 0.8f, true, "BOB" },
        // Listed first, the person is met at its first box, behind the wall,
        // so the object is nearer.
        { "person listed first, person nearer", { 1.6f, 0.6f }, 0.8f, false, "LAMP" },
        { "object listed first, object nearer", { 1.6f, 0.9f }, 0.8f, true, "LAMP" },
        { "person listed first, object nearer", { 1.6f, 0.9f }, 0.8f, false, "LAMP" },
        // In front of the wall the people pass wins whatever lies nearer.
        { "person in front, object listed first", { 0.9f, 1.6f }, 0.6f, true, "BOB" },
        { "person in front, person listed first", { 0.9f, 1.6f }, 0.6f, false, "BOB" },
        { "person only behind the wall", { 1.6f }, 0.8f, true, "LAMP" },
        { "both behind the wall", { 1.6f }, 1.3f, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        BuildLot();
        ASSERT_NE(m_FrontWall, nullptr);
        m_FrontWall->Show(BaseWall::WallAppearance(SceneGame::kWallAppearanceShown));
        // Room A's last row stands right behind the front wall.
        const auto finger = ScreenOf(TileCentre(Tile(3, 5, 0)) + Vectormath::Aos::Vector3(0.0f, 32.0f, 0.0f));
        CameraRay ray = m_World->GetCameraPickingRay(finger.first, finger.second);
        ray.m_Near = 0.0f;
        ray.m_Far = std::numeric_limits<float>::max();
        CameraRay toFloor = ray;
        m_Scene->ClipToFloor(toFloor);
        CameraRay toWall = toFloor;
        Tile wallTile = Tile::NotSet;
        ASSERT_NE(m_Scene->FindWall(SceneGame::FilterHiddenWalls, toWall, wallTile, false), nullptr);
        const float wall = toWall.m_Far;
        const float floor = toFloor.m_Far;
        // Small cubes centred on the ray.
        const auto cube = [&](float part) {
            const LotPoint centre = ray.GetPoint(part <= 1.0f ? part * wall : wall + (part - 1.0f) * (floor - wall));
            const Vectormath::Aos::Vector3 half(1.0f, 1.0f, 1.0f);
            return CustomBoxZeb::Box { centre - half, centre + half };
        };

        auto* bob = static_cast<CustomBoxZeb*>(m_Scene->GetZeb(Symbol("BOB")));
        ASSERT_NE(bob, nullptr);
        for (float part : c.m_Person)
            bob->m_Boxes.push_back(cube(part));
        if (c.m_ObjectFirst) {
            // The person goes to the end of the list.
            m_Scene->RemoveObject(bob);
            bob->SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false);
        }
        const CustomBoxZeb::Box box = cube(c.m_Object);
        AddObject(new TestLotObject("OBJECT_TEST_LAMP", "LAMP", box.m_Min, box.m_Max));
        if (c.m_ObjectFirst)
            PlaceZeb("BOB", 9, 4);

        Tile tile = Tile::NotSet;
        MapObject* picked = m_Scene->FindObjectAtScreen(finger.first, finger.second, tile);
        EXPECT_EQ(picked ? picked->GetID() : Symbol(), c.m_Picked ? Symbol(c.m_Picked) : Symbol());
        EXPECT_EQ(tile.IsSet(), picked != nullptr) << "a wall hit keeps no tile";
    }
}

TEST_F(SceneGamePickingTest, AShownWallInFrontHidesWhatLiesBehind)
{
    struct Case {
        int m_Appearance;
        bool m_Hidden;
    };
    const Case cases[] = { { 0, false }, { 1, false }, { 2, true }, { 3, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Appearance);
        BuildLot();
        // Room A's last row stands right behind the front wall.
        TestLotZeb* bob = PlaceZeb("BOB", 3, 5);
        const LotPoint middle = TileCentre(Tile(3, 5, 0)) + PickVector(0.0f, 32.0f, 0.0f);
        ASSERT_NE(m_FrontWall, nullptr);
        m_FrontWall->Show(BaseWall::WallAppearance(c.m_Appearance));
        Tile tile = Tile::NotSet;
        MapObject* picked = PickAt(middle, tile);
        EXPECT_EQ(picked, c.m_Hidden ? nullptr : bob);
        if (c.m_Hidden) {
            EXPECT_FALSE(tile.IsSet()) << "a wall hit keeps no tile";
        }
    }
}

TEST_F(SceneGamePickingTest, NearestObjectWinsAndTheLaterOfTwoAtTheSameDistance)
{
    BuildLot();
    const LotPoint point = TileCentre(Tile(5, 7, 0)) + PickVector(0.0f, 8.0f, 0.0f);
    TestLotObject* far = AddBox("FAR", point);
    TestLotObject* near = AddBox("NEAR", TowardCamera(point, 0.9f));
    EXPECT_EQ(PickAt(point), near);
    TestLotObject* twin = AddBox("TWIN", TowardCamera(point, 0.9f));
    EXPECT_EQ(PickAt(point), twin);
    near->SetInView(false);
    twin->Hide();
    EXPECT_EQ(PickAt(point), far);
}

TEST_F(SceneGamePickingTest, FloorClipOnTheUpperStoreyAndUnderPoolWater)
{
    BuildLot();
    // The upper storey's floor covers room A only; elsewhere the ray goes
    // on to the ground.
    m_World->SetCurrentFloor(1);
    ASSERT_EQ(m_World->GetCurrentFloor(), 1);
    Tile tile = Tile::NotSet;
    EXPECT_EQ(PickAt(TileCentre(Tile(2, 1, 1)), tile), nullptr);
    EXPECT_EQ(tile, Tile(2, 1, 1));
    tile = Tile::NotSet;
    PickAt(TileCentre(Tile(9, 8, 1)), tile);
    EXPECT_TRUE(tile.IsSet());
    EXPECT_EQ(tile.m_Floor, 0);
    // Something on the ground under the upper floor is out of reach.
    AddBox("DOWNSTAIRS", TileCentre(Tile(2, 1, 0)) + PickVector(0.0f, 8.0f, 0.0f));
    EXPECT_EQ(PickAt(TileCentre(Tile(2, 1, 0)) + PickVector(0.0f, 8.0f, 0.0f)), nullptr);

    m_World->SetCurrentFloor(0);
    // Below the ground only the pool is open.
    TestLotObject* diver = AddBox("DIVER", TileCentre(kPoolWater) + PickVector(0.0f, -40.0f, 0.0f));
    TestLotObject* buried = AddBox("BURIED", TileCentre(Tile(9, 8, 0)) + PickVector(0.0f, -40.0f, 0.0f));
    tile = Tile::NotSet;
    EXPECT_EQ(PickAt(diver->GetPos() + PickVector(0.0f, 8.0f, 0.0f), tile), diver);
    EXPECT_EQ(PickAt(buried->GetPos() + PickVector(0.0f, 8.0f, 0.0f)), nullptr);
}

TEST_F(SceneGamePickingTest, TouchesAtTheScreenEdgesAndBeyondPickNothing)
{
    BuildLot();
    // Objects all over the lot's floor.
    for (int32_t x = 0; x < kLotTiles; x += 3) {
        for (int32_t z = 0; z < kLotTiles; z += 3)
            AddBox("FLOOR", TileCentre(Tile(x, z, 0)), 30.0f);
    }
    const std::pair<int32_t, int32_t> points[] = {
        { 0, 0 }, { kViewportWidth - 1, 0 }, { -100000, -100000 }, { 100000, 100000 }, { -1, kViewportHeight / 2 },
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::to_string(point.first) + "," + std::to_string(point.second));
        Tile tile = Tile::NotSet;
        EXPECT_EQ(PickAt(point, tile), nullptr);
    }
}

TEST_F(SceneGamePickingTest, ObjectSelectability)
{
    struct Case {
        const char* m_Name;
        const char* m_Type;
        std::function<void(TestLotObject&)> m_Change;
        bool m_Selectable;
    };
    const Case cases[] = {
        { "selectable and in view", "OBJECT_TEST_LAMP", [](TestLotObject&) {}, true },
        { "no bit shared with the mask", "OBJECT_TEST_LAMP", [](TestLotObject& o) { o.SetObjectFlags(8192); }, false },
        { "out of view", "OBJECT_TEST_LAMP", [](TestLotObject& o) { o.SetInView(false); }, false },
        { "hidden", "OBJECT_TEST_LAMP", [](TestLotObject& o) { o.Hide(); }, false },
        { "disabled", "OBJECT_TEST_LAMP", [](TestLotObject& o) { o.SetObjectFlags(2 | 64); }, false },
        { "a dance floor turned off", "OBJECT_PLACABLE_CLUB_DANCEFLOOR", [](TestLotObject&) {}, false },
        { "a dance floor turned on", "OBJECT_PLACABLE_CLUB_DANCEFLOOR", [](TestLotObject& o) { o.m_TurnedOn = true; },
          true },
        { "a garden stake in state 6", "OBJECT_GARDEN_STAKE", [](TestLotObject& o) { o.SetStateNumber(6); }, false },
        { "a garden stake in state 7", "OBJECT_GARDEN_STAKE", [](TestLotObject& o) { o.SetStateNumber(7); }, true },
        { "a monster plant in state 5", "OBJECT_PLANT_MONSTER", [](TestLotObject& o) { o.SetStateNumber(5); }, true },
        { "a monster plant in state 6", "OBJECT_PLANT_MONSTER", [](TestLotObject& o) { o.SetStateNumber(6); }, false },
    };
    BuildLot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        TestLotObject object(c.m_Type, "X", LotPoint(0.0f, 0.0f, 0.0f), LotPoint(1.0f, 1.0f, 1.0f));
        c.m_Change(object);
        EXPECT_EQ(Scene().IsObjectSelectable(&object), c.m_Selectable);
    }
    EXPECT_FALSE(Scene().IsObjectSelectable(nullptr));
}

// Picking keeps what it reads of every object with the object (a flag word
// kept by the setters, what it worked out of the type): a listed object that
// changes between two taps is picked as a fresh one in its state would be.
TEST_F(SceneGamePickingTest, ObjectChangedBetweenTapsIsPickedByItsNewState)
{
    // A definition of the garden stake's type, for a change of definition.
    class StakeType final : public IObjectType {
    public:
        const Symbol& GetID() const override { return m_ID; }
        bool IsType(const Symbol& type) const override { return type == m_ID; }
        int32_t GetQuality() const override { return 0; }
        float GetXPFactor() const override { return 0.0f; }
        Symbol m_ID { SYMBOL_OBJECT_GARDEN_STAKE };
    };
    static const StakeType s_StakeType;
    struct Step {
        const char* m_Name;
        void (*m_Change)(TestLotObject&);
        bool m_Picked;
    };
    const Step steps[] = {
        { "as placed", [](TestLotObject&) {}, true },
        { "out of view", [](TestLotObject& o) { o.SetInView(false); }, false },
        { "back in view", [](TestLotObject& o) { o.SetInView(true); }, true },
        { "hidden", [](TestLotObject& o) { o.Hide(); }, false },
        { "shown", [](TestLotObject& o) { o.SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false); }, true },
        { "disabled", [](TestLotObject& o) { o.SetObjectFlags(2 | 64); }, false },
        { "enabled", [](TestLotObject& o) { o.SetObjectFlags(2); }, true },
        { "no bit shared with the mask", [](TestLotObject& o) { o.SetObjectFlags(8192); }, false },
        { "selectable again", [](TestLotObject& o) { o.SetObjectFlags(2); }, true },
        { "in the stake's last state, still a lamp", [](TestLotObject& o) { o.SetStateNumber(6); }, true },
        { "set up again as a garden stake",
          [](TestLotObject& o) { o.Init(SYMBOL_OBJECT_GARDEN_STAKE, o.GetPos(), 0, o.GetID()); }, false },
        // The lamp's type is not among the scene's definitions: set up with
        // it, the object is inert (no flags) until it is given flags again.
        { "set up again as a lamp",
          [](TestLotObject& o) { o.Init(Symbol("OBJECT_TEST_LAMP"), o.GetPos(), 0, o.GetID()); }, false },
        { "selectable lamp", [](TestLotObject& o) { o.SetObjectFlags(2); }, true },
        { "given the stake's definition", [](TestLotObject& o) { o.SetObjectType(&s_StakeType); }, false },
        { "without a definition", [](TestLotObject& o) { o.SetObjectType(nullptr); }, true },
    };
    BuildLot();
    const LotPoint middle = TileCentre(Tile(8, 8, 0)) + PickVector(0.0f, 32.0f, 0.0f);
    TestLotObject* lamp = AddBox("LAMP", middle, 24.0f);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Name);
        step.m_Change(*lamp);
        EXPECT_EQ(PickAt(middle), step.m_Picked ? lamp : nullptr);
        EXPECT_EQ(Scene().IsObjectSelectable(lamp), step.m_Picked);
    }
}

TEST_F(SceneGamePickingTest, TownMapPicksHouseMeshesThenRectanglesThenHotspots)
{
    BuildLot(98);
    ASSERT_TRUE(Scene().IsMapMode());
    TestLotObject* home = AddObject(new TestLotObject(kHouseMacroType, "HOME", LotPoint(0.0f, 0.0f, 0.0f),
                                                      LotPoint(0.0f, 0.0f, 0.0f), 0));
    Tile tile = Tile(1, 2, 3);
    EXPECT_EQ(PickAt(LotPoint(192.0f, 48.0f, 96.0f), tile), home);
    EXPECT_EQ(tile, Tile(1, 2, 3)) << "the town map leaves the tile alone";

    // A rectangle on the ground: the finger's floor point must lie strictly
    // inside.
    const std::pair<int32_t, int32_t> finger { 300, 600 };
    const LotPoint ground = m_World->CoordScreenToWorldAtFloor(finger.first, finger.second, 0);
    TestLotObject* shop = AddObject(new TestLotObject("OBJECT_TEST_SHOP", "SHOP", ground - PickVector(0.0f, 0.0f, 10.0f),
                                                      ground + PickVector(10.0f, 0.0f, 10.0f)));
    shop->m_HasMacroBounds = true;
    EXPECT_EQ(PickAt(finger, tile), nullptr) << "on the rectangle's edge";
    shop->m_Min = ground - PickVector(0.01f, 0.0f, 10.0f);
    EXPECT_EQ(PickAt(finger, tile), shop);
    shop->SetObjectFlags(2 | 64);
    EXPECT_EQ(PickAt(finger, tile), nullptr) << "a disabled object's rectangle";

    // Hotspots within 90 screen units (Manhattan) of the finger.
    TestLotObject* stall = AddObject(new TestLotObject("OBJECT_TEST_STALL", "STALL", LotPoint(0.0f, 0.0f, 0.0f),
                                                       LotPoint(0.0f, 0.0f, 0.0f)));
    const std::pair<int32_t, int32_t> spot { 200, 500 };
    stall->m_Hotspots.push_back(m_World->CoordScreenToWorldAtFloor(spot.first, spot.second, 0));
    EXPECT_EQ(PickAt(std::make_pair(spot.first + 89, spot.second), tile), stall);
    EXPECT_EQ(PickAt(std::make_pair(spot.first + 40, spot.second - 49), tile), stall);
    // A hotspot behind the floor point under the finger is not reached.
    EXPECT_EQ(PickAt(std::make_pair(spot.first, spot.second + 30), tile), nullptr);
    EXPECT_EQ(PickAt(std::make_pair(spot.first + 91, spot.second), tile), nullptr);
    EXPECT_EQ(PickAt(std::make_pair(spot.first, spot.second - 91), tile), nullptr);
    // The nearer of two hotspots wins.
    TestLotObject* kiosk = AddObject(new TestLotObject("OBJECT_TEST_KIOSK", "KIOSK", LotPoint(0.0f, 0.0f, 0.0f),
                                                       LotPoint(0.0f, 0.0f, 0.0f)));
    kiosk->m_Hotspots.push_back(m_World->CoordScreenToWorldAtFloor(spot.first + 60, spot.second, 0));
    EXPECT_EQ(PickAt(std::make_pair(spot.first + 50, spot.second), tile), kiosk);
    EXPECT_EQ(PickAt(std::make_pair(spot.first + 10, spot.second), tile), stall);
}

TEST_F(SceneGamePickingTest, HotspotsOnALotReachFortyAndOnlyForObjectsWithoutAModelBox)
{
    BuildLot();
    TestLotObject* sign = AddObject(new TestLotObject("OBJECT_TEST_SIGN", "SIGN", LotPoint(0.0f, 0.0f, 0.0f),
                                                      LotPoint(0.0f, 0.0f, 0.0f)));
    const std::pair<int32_t, int32_t> spot { 500, 400 };
    sign->m_Hotspots.push_back(m_World->CoordScreenToWorldAtFloor(spot.first, spot.second, 0));
    EXPECT_EQ(Scene().FindObjectAtScreenByHotspot(spot.first + 39, spot.second), sign);
    EXPECT_EQ(Scene().FindObjectAtScreenByHotspot(spot.first + 41, spot.second), nullptr);
    Model model;
    AssemblePersonStub(model, LotPoint(0.0f, 1.0f, 0.0f), LotPoint(1.0f, 0.0f, 1.0f), LotPoint(0.0f, 0.5f, 0.0f));
    sign->SetModel(&model);
    EXPECT_EQ(Scene().FindObjectAtScreenByHotspot(spot.first, spot.second), nullptr) << "a model box is picked by ray";
    sign->SetModel(nullptr);
}

} // namespace
} // namespace qf::app::test
