// The person-model loader with its real worker thread: one build at a time,
// completion on the game thread, foreground builds at once when idle, the
// town map and unknown people ignored, placement on an object, the scene's
// count, and the worker stopped with the loader. Tests wait on conditions,
// never on fixed sleeps.
#include "world/live/ZebLoader.h"

#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "people/live/ZebObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

using Point3 = Vectormath::Aos::Point3;

// Holds a build on the worker until the test lets it go.
class Gate {
public:
    // Returns at once if Open ran first, because the wait tests m_Open before it sleeps. The flag
    // is never lowered again, so a gate serves for one hold.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void Open()
    {
        // The flag changes under the mutex, so a waiter cannot test it, find it closed and then
        // miss the notification before it sleeps.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = false;
};

// A person over the stand-in whose build says where and when it ran, and
// can be held at a gate.
class LoadedZeb : public ZebObject {
public:
    // A null gate lets the build run straight through.
    explicit LoadedZeb(Gate* gate) : ZebObject(nullptr, nullptr), m_Gate(gate) {}
    // Runs on whichever thread the loader picks. The thread id is written before m_BuildStarted is
    // stored, so whoever sees the flag set can read the id although it is not atomic itself.
    void LoadZebModelsBackgroundThread() override
    {
        m_BuildThread = std::this_thread::get_id();
        m_BuildStarted.store(true);
        if (m_Gate)
            m_Gate->Wait();
        ZebObject::LoadZebModelsBackgroundThread();
        // Counted after the base build has returned, so a count of 1 means the model is built,
        // while m_BuildStarted only means that the build was entered.
        m_Builds.fetch_add(1);
    }
    bool IsPersistenceValid(const Symbol& place) const override { return m_ValidAt == place; }
    void MaybeInspireOnLoad() override { ++m_Inspired; }

    Gate* m_Gate;
    std::thread::id m_BuildThread;
    std::atomic<bool> m_BuildStarted{false};
    std::atomic<int> m_Builds{0};
    Symbol m_ValidAt;
    int m_Inspired = 0;
};

// A world whose first room offers one spot.
class RoomWorld : public ZebWorld {
public:
    // Leaves the output untouched and returns false without a house, without rooms or for any room
    // but the first. The fixed point (48, 80) lets a test tell this fallback from the others by
    // its coordinates.
    bool FindWalkableLocationInRoom(const std::shared_ptr<Room>& room, IZebObject*, Point3& out) const override
    {
        if (!GetHouse() || GetHouse()->GetRooms().empty() || room != GetHouse()->GetRooms().front())
            return false;
        out = Point3(48.0f, 0.0f, 80.0f);
        return true;
    }
};

// Stands in for the scene: it resolves ids from its own lists and records placements, restores and
// count changes for the tests to compare, instead of acting on them.
class LoaderScene : public IPlacedObjectScene {
public:
    LoaderScene()
    {
        m_World.SetAttributeLayer(0, 18, 18);
        // ZebLoader is built without a scene argument, so the scene has to be current before a
        // load is asked for. The tests declare the scene ahead of the loader, and so the loader
        // goes first.
        SetCurrent(this);
    }
    ~LoaderScene() { SetCurrent(nullptr); }

    // The returned pointer is borrowed: the reference in m_Zebs keeps the person alive as long as
    // the scene. Adding more people may move the references but not the people.
    LoadedZeb* Add(const char* id, Gate* gate = nullptr)
    {
        // Held before Init: beginning its first action holds the person by a
        // counted reference, which would free a person nobody held yet.
        m_Zebs.push_back(new LoadedZeb(gate));
        m_Zebs.back()->Init(Symbol(id), Symbol("OBJECT_ADULT"));
        return m_Zebs.back().get();
    }

    bool IsTownMapView() const override { return m_TownMap; }
    // Searches people first and then plain objects, so an id can resolve to something that is no
    // person. The "sofa" case depends on that; an unknown id gives null.
    MapObject* FindZebToLoad(const Symbol& id) override
    {
        for (const qf::Ref<LoadedZeb>& zeb : m_Zebs) {
            if (zeb->GetID() == id)
                return zeb.get();
        }
        for (const qf::Ref<MapObject>& object : m_Objects) {
            if (object->GetID() == id)
                return object.get();
        }
        return nullptr;
    }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject& zeb, const Point3& position, int facing, MapObject* support) override
    {
        EXPECT_EQ(std::this_thread::get_id(), m_GameThread);
        // Counts the builds started up to this placement. With ANN and BOB queued, ANN's placement
        // records 1 and BOB's 2; had BOB's build begun before ANN was placed, the first entry
        // would already be 2.
        int started = 0;
        for (const qf::Ref<LoadedZeb>& person : m_Zebs)
            started += person->m_BuildStarted.load() ? 1 : 0;
        m_BuildsStartedWhenPlaced.push_back(started);
        m_Placed.push_back({zeb.GetID(), position, facing, support, false});
    }
    // Recorded in the same list as placements but with m_Restored set and no support, so a test
    // can see which of the two calls the loader made.
    void RestoreLoadedZeb(MapObject& zeb) override { m_Placed.push_back({zeb.GetID(), Point3(), 0, nullptr, true}); }
    // Sums the changes, so the total is back at 0 only when the loader has taken off as much as it
    // added.
    void ChangeBackgroundZebLoads(int delta) override { m_Count += delta; }
    ZebWorld* GetZebWorld() const override { return const_cast<RoomWorld*>(&m_World); }
    // Matches on the object's own tile alone and ignores the second argument. An object that a
    // test does not put in m_Objects is not found here.
    MapObject* GetObjectAt(const Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects) {
            if (object->GetTilePosition() == tile)
                return object.get();
        }
        return nullptr;
    }
    bool IsZebAt(const Point3& point, const ZebObject*) const override
    {
        return WorldToTile(point) == m_ZebStandingAt;
    }
    // The world shows the lot HOUSE_TEST, a house without rooms.
    void ShowHouse() { m_World.SetHouse(m_Records.NewHouse(m_World, "HOUSE_TEST")); }

    struct Placement {
        Symbol m_ID;
        Point3 m_Position;
        int m_Facing;
        MapObject* m_Support;
        bool m_Restored;
    };
    // Taken when the scene is constructed, so the thread that runs the test counts as the game
    // thread.
    std::thread::id m_GameThread = std::this_thread::get_id();
    bool m_TownMap = false;
    // Declared first: the records outlive the house the world holds.
    test::LotHouseRecords m_Records;
    RoomWorld m_World;
    Tile m_ZebStandingAt = Tile::NotSet;
    // Declared after the world, so the people and objects are released before the world is
    // destroyed.
    std::vector<qf::Ref<LoadedZeb>> m_Zebs;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::vector<Placement> m_Placed;
    std::vector<int> m_BuildsStartedWhenPlaced;
    int m_Count = 0;
};

// Runs the loader's frames until the condition holds; false after ten
// seconds without it.
template <class Condition>
bool UpdateUntil(ZebLoader& loader, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first frame, so one that already holds runs no Update at
    // all. Completions run inside Update, on the calling thread.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        loader.Update();
        std::this_thread::yield();
    }
    return true;
}

// Waits, without running the loader's frames, until the condition holds;
// false after ten seconds without it.
template <class Condition>
bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Only what the worker does by itself can come true here. A condition that needs a load to be
    // completed would run into the deadline, as no Update is called.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// An atomic cannot be copied, so the template, which takes its condition by value, could not
// accept the flag. This plain overload is preferred for it and wraps the flag in a lambda.
bool WaitUntil(const std::atomic<bool>& flag)
{
    return WaitUntil([&flag] { return flag.load(); });
}

// The gate holds ANN's build so that three moments can be checked apart: BOB waiting behind a
// running build, ANN built but not handed over, and both completed.
TEST(ZebLoader, TwoBackgroundLoadsBuildOneAfterTheOtherOnTheWorkerAndCompleteOnTheGameThread)
{
    LoaderScene scene;
    Gate gate;
    LoadedZeb* ann = scene.Add("ANN", &gate);
    LoadedZeb* bob = scene.Add("BOB");
    ZebLoader loader;
    std::vector<std::string> completed;
    loader.LoadZeb(Symbol("ANN"), Point3(32.0f, 0.0f, 64.0f), 3, [&] {
        EXPECT_EQ(std::this_thread::get_id(), scene.m_GameThread);
        completed.push_back("ANN");
    }, true);
    loader.LoadZeb(Symbol("BOB"), Point3(96.0f, 0.0f, 64.0f), 5, [&] { completed.push_back("BOB"); }, true);
    // Both figures rise when the load is asked for, not when its build starts: 2 is ANN on the
    // worker plus BOB still waiting.
    EXPECT_EQ(scene.m_Count, 2);
    EXPECT_EQ(loader.GetPendingCount(), 2);
    EXPECT_TRUE(ann->GetRuntimeFlag(MapObject::kRuntimeFlagZebLoading));
    EXPECT_TRUE(bob->GetRuntimeFlag(MapObject::kRuntimeFlagZebLoading));
    EXPECT_TRUE(ann->m_ModelLoadingOrLoaded);

    // Without this wait the frames below might all pass before the worker had picked up ANN, and
    // would then show nothing about a build in progress.
    ASSERT_TRUE(WaitUntil(ann->m_BuildStarted));
    // Frames pass while ANN is held: nothing completes and BOB waits.
    for (int frame = 0; frame < 5; ++frame)
        loader.Update();
    EXPECT_TRUE(completed.empty());
    EXPECT_FALSE(bob->m_BuildStarted.load());
    EXPECT_FALSE(ann->m_InScene);

    gate.Open();
    // Built, not yet finished: the model the worker built is not yet ANN's,
    // so the game thread, which animates and draws ANN meanwhile, never
    // sees a model the worker is writing.
    ASSERT_TRUE(WaitUntil([&] { return ann->m_Builds.load() == 1; }));
    EXPECT_TRUE(ann->IsModelLoaded());
    EXPECT_EQ(ann->GetModel(), nullptr);
    // Frames are needed from here on: an Update finishes ANN, and only then can BOB's build begin
    // and be finished by a later one.
    ASSERT_TRUE(UpdateUntil(loader, [&] { return completed.size() == 2; }));
    EXPECT_EQ(completed, (std::vector<std::string>{"ANN", "BOB"}));
    // BOB's build started only after ANN was placed.
    EXPECT_EQ(scene.m_BuildsStartedWhenPlaced, (std::vector<int>{1, 2}));
    for (LoadedZeb* zeb : {ann, bob}) {
        EXPECT_EQ(zeb->m_Builds.load(), 1);
        EXPECT_NE(zeb->GetModel(), nullptr) << "the finish hands the built model over";
        EXPECT_NE(zeb->m_BuildThread, scene.m_GameThread);
        EXPECT_FALSE(zeb->GetRuntimeFlag(MapObject::kRuntimeFlagZebLoading));
        EXPECT_TRUE(zeb->m_InScene);
        EXPECT_EQ(zeb->m_Inspired, 1);
    }
    ASSERT_EQ(scene.m_Placed.size(), 2u);
    EXPECT_EQ(scene.m_Placed[0].m_Position.getX(), 32.0f);
    EXPECT_EQ(scene.m_Placed[0].m_Facing, 3);
    EXPECT_EQ(scene.m_Placed[1].m_Facing, 5);
    EXPECT_EQ(scene.m_Count, 0);
    EXPECT_EQ(loader.GetPendingCount(), 0);
}

// No Update is called, so the build, the placement and the callback must all have happened inside
// LoadZeb.
TEST(ZebLoader, AForegroundLoadOnAnIdleLoaderBuildsAndCompletesBeforeItReturns)
{
    LoaderScene scene;
    LoadedZeb* ann = scene.Add("ANN");
    ZebLoader loader;
    int completions = 0;
    loader.LoadZeb(Symbol("ANN"), Point3(32.0f, 0.0f, 64.0f), 2, [&] { ++completions; }, false);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ann->m_BuildThread, scene.m_GameThread);
    EXPECT_EQ(scene.m_Placed.size(), 1u);
    EXPECT_EQ(scene.m_Count, 0);
    EXPECT_EQ(loader.GetPendingCount(), 0);
    EXPECT_FALSE(ann->GetRuntimeFlag(MapObject::kRuntimeFlagZebLoading));
}

TEST(ZebLoader, AForegroundLoadWhileATaskRunsOrWaitsIsQueuedBehindIt)
{
    // The first pass has only ANN running when CID is asked for; the second also has BOB queued
    // between them.
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "a task waiting" : "a task running");
        LoaderScene scene;
        Gate gate;
        LoadedZeb* ann = scene.Add("ANN", &gate);
        scene.Add("BOB");
        LoadedZeb* cid = scene.Add("CID");
        ZebLoader loader;
        std::vector<std::string> completed;
        loader.LoadZeb(Symbol("ANN"), Point3(), 0, [&] { completed.push_back("ANN"); }, true);
        if (another)
            loader.LoadZeb(Symbol("BOB"), Point3(), 0, [&] { completed.push_back("BOB"); }, true);
        // Makes certain that the loader is busy when CID's foreground load arrives; on an idle
        // loader it would build at once.
        ASSERT_TRUE(WaitUntil(ann->m_BuildStarted));
        loader.LoadZeb(Symbol("CID"), Point3(), 0, [&] { completed.push_back("CID"); }, false);
        EXPECT_TRUE(completed.empty());
        EXPECT_FALSE(cid->m_BuildStarted.load());
        EXPECT_EQ(scene.m_Count, another ? 3 : 2);
        EXPECT_EQ(loader.GetPendingCount(), another ? 3 : 2);
        gate.Open();
        ASSERT_TRUE(UpdateUntil(loader, [&] { return loader.GetPendingCount() == 0; }));
        const std::vector<std::string> expected =
            another ? std::vector<std::string>{"ANN", "BOB", "CID"} : std::vector<std::string>{"ANN", "CID"};
        EXPECT_EQ(completed, expected);
        // A foreground load that had to queue is built by the worker like the others, so asking
        // for the foreground does not by itself keep a build on the game thread.
        EXPECT_NE(cid->m_BuildThread, scene.m_GameThread);
        EXPECT_EQ(scene.m_Count, 0);
    }
}

// An ignored request leaves no trace: no count, no flags on the person and no callback. A caller
// therefore cannot rely on its callback to learn that a request was dropped.
TEST(ZebLoader, OnTheTownMapOrForAnIdWithoutAPersonNothingHappens)
{
    struct Case {
        const char* name;
        bool townMap;
        const char* id;
        int kind; // 0 at a point, 1 on an object, 2 preload
        bool background;
    };
    const Case cases[] = {
        {"town map, at a point, foreground", true, "ANN", 0, false},
        {"town map, at a point, background", true, "ANN", 0, true},
        {"town map, on an object", true, "ANN", 1, true},
        {"town map, preload", true, "ANN", 2, true},
        {"unknown id, foreground", false, "NOBODY", 0, false},
        {"unknown id, background", false, "NOBODY", 0, true},
        {"unknown id, preload", false, "NOBODY", 2, true},
        {"an id that is no person", false, "sofa", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderScene scene;
        scene.m_TownMap = c.townMap;
        LoadedZeb* ann = scene.Add("ANN");
        // Registered in the scene under the id "sofa", so the last case finds an object and must
        // be turned down because it is no person, not because the id is unknown.
        qf::Ref<MapObject> sofa = new MapObject(Symbol("OBJECT_SOFA"), Symbol("sofa"));
        scene.m_Objects.push_back(sofa);
        ZebLoader loader;
        int completions = 0;
        if (c.kind == 0)
            loader.LoadZeb(Symbol(c.id), Point3(), 0, [&] { ++completions; }, c.background);
        else if (c.kind == 1)
            loader.LoadZebOnObjectInterestPoint(Symbol(c.id), sofa.get(), [&] { ++completions; }, c.background);
        else
            loader.PreloadZebModel(Symbol(c.id), c.background);
        EXPECT_EQ(scene.m_Count, 0);
        EXPECT_EQ(loader.GetPendingCount(), 0);
        // One frame runs before the remaining checks, so that they also cover what Update might do
        // after an ignored request.
        loader.Update();
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(scene.m_Placed.empty());
        EXPECT_FALSE(ann->m_BuildStarted.load());
        EXPECT_FALSE(ann->GetRuntimeFlag(MapObject::kRuntimeFlagZebLoading));
        EXPECT_FALSE(ann->m_ModelLoadingOrLoaded);
    }
}

// A preload takes no position and no callback, so the pending count falling to 0 is the sign that
// it has finished. The person still ends up marked as in the scene.
TEST(ZebLoader, APreloadBuildsOnTheWorkerWithoutPlacing)
{
    LoaderScene scene;
    LoadedZeb* ann = scene.Add("ANN");
    ZebLoader loader;
    loader.PreloadZebModel(Symbol("ANN"), true);
    EXPECT_EQ(scene.m_Count, 1);
    ASSERT_TRUE(UpdateUntil(loader, [&] { return loader.GetPendingCount() == 0; }));
    EXPECT_EQ(ann->m_Builds.load(), 1);
    EXPECT_NE(ann->m_BuildThread, scene.m_GameThread);
    EXPECT_TRUE(ann->m_InScene);
    EXPECT_TRUE(scene.m_Placed.empty());
    EXPECT_EQ(scene.m_Count, 0);
}

// The points are tried before the room and the room before the object. With (48, 48) taken, row
// one gives (112, 48); with that blocked too, the room gives (48, 80); without a room, the chair's
// own (80, 80) is left.
TEST(ZebLoader, APersonLoadedOnAnObjectTakesAFreeWalkablePointElseTheFirstRoomElseTheObject)
{
    struct Case {
        const char* name;
        bool secondPointWalkable;
        bool room;
        float x;
        float z;
    };
    // The first point is taken by another person in every row.
    const Case cases[] = {
        {"the second point is free and walkable", true, true, 112.0f, 48.0f},
        {"every point blocked: the first room", false, true, 48.0f, 80.0f},
        {"every point blocked and no room: the object", false, false, 80.0f, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderScene scene;
        scene.Add("ANN");
        scene.ShowHouse();
        if (c.room)
            test::AddLotRoom(*scene.m_World.GetHouse(), Footprint(0, 0, 0, 2, 2));
        qf::Ref<MapObject> chair = new MapObject(Symbol("OBJECT_CHAIR"), Symbol("chair"));
        chair->SetPos(Point3(80.0f, 0.0f, 80.0f));
        chair->SetFacing(6);
        chair->AddInterestPoint({Point3(48.0f, 0.0f, 48.0f), 1, true});
        chair->AddInterestPoint({Point3(112.0f, 0.0f, 48.0f), 5, true});
        // The first interest point, (48, 48), lies on tile (1, 1), and the second, (112, 48), on
        // tile (3, 1), which is the tile blocked below.
        scene.m_ZebStandingAt = Tile(1, 1, 0);
        if (!c.secondPointWalkable)
            scene.m_World.SetAttribute(Tile(3, 1, 0), ZebWorld::kAttributeBlocked);
        ZebLoader loader;
        loader.LoadZebOnObjectInterestPoint(Symbol("ANN"), chair.get(), nullptr, true);
        // The task holds the object: the caller's reference may go.
        chair.reset();
        ASSERT_TRUE(UpdateUntil(loader, [&] { return !scene.m_Placed.empty(); }));
        EXPECT_EQ(scene.m_Placed[0].m_Position.getX(), c.x);
        EXPECT_EQ(scene.m_Placed[0].m_Position.getZ(), c.z);
        // The chair faces 6 and its points carry 1 and 5, so a facing of 0 shows that none of
        // these is passed on to the person.
        EXPECT_EQ(scene.m_Placed[0].m_Facing, 0);
    }
}

// The last row uses a dance floor, which would otherwise support the person, to show that a save
// valid for this house takes precedence over placement.
TEST(ZebLoader, APlacedPersonSitsOnlyOnASideChairOrDanceFloorAndAValidSaveIsRestored)
{
    struct Case {
        const char* name;
        const char* objectType;
        bool validHere;
        bool supported;
        bool restored;
    };
    const Case cases[] = {
        {"on a side chair", "OBJECT_ABSTRACT_SIDE_CHAIR", false, true, false},
        {"on a dance floor", "OBJECT_DANCEFLOOR", false, true, false},
        {"on a sofa", "OBJECT_SOFA", false, false, false},
        {"saved in this house", "OBJECT_DANCEFLOOR", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderScene scene;
        scene.ShowHouse();
        LoadedZeb* ann = scene.Add("ANN");
        // The id has to equal that of the house set by ShowHouse, since IsPersistenceValid
        // compares the place it is given with this symbol.
        if (c.validHere)
            ann->m_ValidAt = Symbol("HOUSE_TEST");
        qf::Ref<MapObject> seat = new MapObject(Symbol(c.objectType), Symbol("seat"));
        seat->SetPos(Point3(80.0f, 0.0f, 80.0f));
        // The seat lies at the very point asked for below, so GetObjectAt finds it on the person's
        // tile.
        scene.m_Objects.push_back(seat);
        ZebLoader loader;
        loader.LoadZeb(Symbol("ANN"), Point3(80.0f, 0.0f, 80.0f), 0, nullptr, false);
        ASSERT_EQ(scene.m_Placed.size(), 1u);
        EXPECT_EQ(scene.m_Placed[0].m_Restored, c.restored);
        EXPECT_EQ(scene.m_Placed[0].m_Support, c.supported ? seat.get() : nullptr);
        // Holds for every row, so a restored person gets the same single call as a placed one.
        EXPECT_EQ(ann->m_Inspired, 1);
    }
}

TEST(ZebLoader, DeletingTheLoaderStopsItsWorkerIdleOrAfterTheBuildInFlight)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "building" : "idle");
        LoaderScene scene;
        Gate gate;
        LoadedZeb* ann = scene.Add("ANN", &gate);
        auto* loader = new ZebLoader();
        // The worker lives as long as its thread runs.
        const std::weak_ptr<ZebModelLoadingWorker> worker = loader->GetWorker();
        int completions = 0;
        if (busy) {
            loader->LoadZeb(Symbol("ANN"), Point3(), 0, [&] { ++completions; }, true);
            ASSERT_TRUE(WaitUntil(ann->m_BuildStarted));
        }
        std::atomic<bool> deleted{false};
        // The loader is deleted on another thread so that this one stays free to open the gate. If
        // the deletion waits for the held build, deleting here would never reach gate.Open.
        std::thread game([&] {
            delete loader;
            deleted.store(true);
        });
        if (busy)
            gate.Open();
        game.join();
        EXPECT_TRUE(deleted.load());
        // The callback of a load still in flight is dropped with the loader, even though its build
        // is allowed to finish.
        EXPECT_EQ(completions, 0);
        // The worker is polled for up to ten seconds, because its thread may let go of it slightly
        // later than the deletion returns. The weak pointer does not keep it alive meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!worker.expired() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(worker.expired());
    }
}

} // namespace
} // namespace qf::app
