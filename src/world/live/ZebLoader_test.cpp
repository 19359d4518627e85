// The person-model loader: when it places a person, where, and the scene's
// count of loads in progress.
#include "world/live/ZebLoader.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qf::app {
namespace {

using Point3 = Vectormath::Aos::Point3;

// Drives the shared loader against a scene that only records what it is asked to do. LoaderScene
// makes itself the current scene while it lives, so a load looks its person up in m_Zebs and
// leaves its traces in m_Built, m_Placed and m_Count. The tests fill m_Zebs, request a load, then
// call Update by hand in place of the frame loop and compare the records.
class LoaderScene : public IPlacedObjectScene {
public:
    LoaderScene() { SetCurrent(this); }
    ~LoaderScene()
    {
        // The loader outlives each scene, so leftover tasks are dropped here. This must come
        // before SetCurrent(nullptr): Reset lowers the count through the current scene, whose
        // members still exist in the destructor's body.
        ZebLoader::GetInstance()->Reset();
        SetCurrent(nullptr);
    }

    bool IsTownMapView() const override { return m_TownMap; }
    MapObject* FindZebToLoad(const Symbol& id) override
    {
        for (const qf::Ref<MapObject>& zeb : m_Zebs) {
            if (zeb->GetID() == id)
                return zeb.get();
        }
        return nullptr;
    }
    void BuildZebModels(MapObject& zeb) override { m_Built.push_back(zeb.GetID()); }
    void PlaceLoadedZeb(MapObject& zeb, const Point3& position, int facing, MapObject* support) override
    {
        m_Placed.push_back({zeb.GetID(), position, facing, support});
    }
    // Sums the deltas, so a load that raises the count and lowers it again ends at 0.
    void ChangeBackgroundZebLoads(int delta) override { m_Count += delta; }
    bool FindWalkableSpotInRoomOf(const MapObject&, MapObject&, Point3& out) override
    {
        if (!m_RoomSpot)
            return false;
        out = *m_RoomSpot;
        return true;
    }

    struct Placement {
        Symbol m_ID;
        Point3 m_Position;
        int m_Facing;
        MapObject* m_Support;
    };
    bool m_TownMap = false;
    // The walkable spot the object's room offers, if any.
    std::optional<Point3> m_RoomSpot;
    std::vector<qf::Ref<MapObject>> m_Zebs;
    std::vector<Symbol> m_Built;
    std::vector<Placement> m_Placed;
    int m_Count = 0;
};

TEST(ZebLoader, PlacesAtOnceOrOnTheNextUpdateAndNeverOnTheTownMap)
{
    struct Case {
        const char* name;
        bool townMap;
        bool background;
        bool known;
        int placedAtOnce;
        int countBeforeUpdate;
        int placedAfterUpdate;
    };
    // A foreground load raises and lowers the count within the call, so it reads 0 with one person
    // placed; a background one reads 1 with nobody placed until Update.
    const Case cases[] = {
        {"foreground on the lot", false, false, true, 1, 0, 1},
        {"background on the lot", false, true, true, 0, 1, 1},
        {"foreground on the town map", true, false, true, 0, 0, 0},
        {"background on the town map", true, true, true, 0, 0, 0},
        {"a person the scene does not hold", false, true, false, 0, 0, 0},
    };
    const Symbol id("zeb_loaded");
    for (const Case& c : cases) {
        // A new scene for each case starts the records empty, and its destructor clears the loader
        // before the next case.
        LoaderScene scene;
        scene.m_TownMap = c.townMap;
        // Without this entry FindZebToLoad returns null and the request ends before the count is
        // raised.
        if (c.known)
            scene.m_Zebs.push_back(new MapObject(Symbol("OBJECT_ZEB"), id));
        int completions = 0;
        ZebLoader::GetInstance()->LoadZeb(id, Point3(64.0f, 0.0f, 32.0f), 3, [&] { ++completions; }, c.background);
        EXPECT_EQ(int(scene.m_Placed.size()), c.placedAtOnce) << c.name;
        EXPECT_EQ(scene.m_Count, c.countBeforeUpdate) << c.name;
        ZebLoader::GetInstance()->Update();
        EXPECT_EQ(int(scene.m_Placed.size()), c.placedAfterUpdate) << c.name;
        // One load places one person and completes once, so the same expected number serves for
        // placements, completions and builds.
        EXPECT_EQ(completions, c.placedAfterUpdate) << c.name;
        EXPECT_EQ(int(scene.m_Built.size()), c.placedAfterUpdate) << c.name;
        EXPECT_EQ(scene.m_Count, 0) << c.name;
        if (!scene.m_Placed.empty()) {
            EXPECT_EQ(scene.m_Placed[0].m_Position.getX(), 64.0f) << c.name;
            EXPECT_EQ(scene.m_Placed[0].m_Facing, 3) << c.name;
            EXPECT_EQ(scene.m_Placed[0].m_Support, nullptr) << c.name;
        }
    }
}

TEST(ZebLoader, InterestPointPlacementTakesTheFirstWalkablePointElseTheRoomElseTheObject)
{
    struct Case {
        const char* name;
        bool walkablePoint;
        bool roomSpot;
        float x;
        int facing;
    };
    // The x value tells which source was used: 110 is the second interest point, 40 the room's
    // spot and 100 the bench itself.
    const Case cases[] = {
        {"a walkable interest point", true, true, 110.0f, 5},
        {"no walkable point: a spot of the object's room", false, true, 40.0f, 0},
        {"neither: where the object stands", false, false, 100.0f, 6},
    };
    const Symbol id("zeb_seated");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderScene scene;
        if (c.roomSpot)
            scene.m_RoomSpot = Point3(40.0f, 0.0f, 48.0f);
        scene.m_Zebs.push_back(new MapObject(Symbol("OBJECT_ZEB"), id));
        qf::Ref<MapObject> bench = new MapObject(Symbol("OBJECT_BENCH"), Symbol("bench_1"));
        bench->SetPos(Point3(100.0f, 0.0f, 100.0f));
        bench->SetFacing(6);
        // This point's last flag is false in every case, so a result of 110 shows that the search
        // went past the first point.
        bench->AddInterestPoint({Point3(90.0f, 0.0f, 90.0f), 1, false});
        bench->AddInterestPoint({Point3(110.0f, 0.0f, 96.0f), 5, c.walkablePoint});
        // An empty completion is allowed, as FinishLoad tests it before calling.
        ZebLoader::GetInstance()->LoadZebOnObjectInterestPoint(id, bench.get(), nullptr, true);
        // The queued load holds the object: the caller's reference may go.
        MapObject* support = bench.get();
        bench.reset();
        ZebLoader::GetInstance()->Update();
        // An assertion that ends the test, because the lines below index the first placement.
        ASSERT_EQ(scene.m_Placed.size(), 1u);
        EXPECT_EQ(scene.m_Placed[0].m_Position.getX(), c.x);
        EXPECT_EQ(scene.m_Placed[0].m_Facing, c.facing);
        // The raw pointer is only compared, never dereferenced, as the test has given up its own
        // reference by now.
        EXPECT_EQ(scene.m_Placed[0].m_Support, support);
    }
}

TEST(ZebLoader, PreloadBuildsWithoutPlacingEvenOnTheTownMap)
{
    LoaderScene scene;
    scene.m_TownMap = true;
    const Symbol id("zeb_next_lot");
    scene.m_Zebs.push_back(new MapObject(Symbol("OBJECT_ZEB"), id));
    ZebLoader::GetInstance()->PreloadZebModel(id, true);
    EXPECT_EQ(scene.m_Count, 1);
    EXPECT_TRUE(scene.m_Built.empty());
    ZebLoader::GetInstance()->Update();
    EXPECT_EQ(scene.m_Built.size(), 1u);
    EXPECT_TRUE(scene.m_Placed.empty());
    EXPECT_EQ(scene.m_Count, 0);
}

TEST(ZebLoader, ABackgroundLoadThatFindsTheTownMapPlacesNobodyAndStillLowersTheCount)
{
    LoaderScene scene;
    const Symbol id("zeb_late");
    scene.m_Zebs.push_back(new MapObject(Symbol("OBJECT_ZEB"), id));
    int completions = 0;
    ZebLoader::GetInstance()->LoadZeb(id, Point3(), 0, [&] { ++completions; }, true);
    // Nobody in m_Zebs has this id, so the request is not counted and the count below is 1, not 2.
    ZebLoader::GetInstance()->LoadZeb(Symbol("zeb_gone"), Point3(), 0, nullptr, true);
    EXPECT_EQ(scene.m_Count, 1);
    // The view changes after the request has passed its town map check, while the load is still
    // pending.
    scene.m_TownMap = true;
    ZebLoader::GetInstance()->Update();
    EXPECT_TRUE(scene.m_Placed.empty());
    EXPECT_EQ(completions, 0);
    // FinishLoad lowers the count whether or not a person was placed, so 1 returns to 0.
    EXPECT_EQ(scene.m_Count, 0);
}

} // namespace
} // namespace qf::app
