// The live placed object: its lifetime under counted references, its flags,
// the values it keeps in its save record, and the burning list it joins.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "definitions/IObjectType.h"
#include "qf/serialization/Database.h"
#include "world/live/IPlacedObjectScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qf::app {
namespace {

// Checks how a live object behaves while it is counted, flagged, saved, placed and set on fire.
// CountedObject reports its destruction through a bool that the test owns, and BurningListScene
// stands in as the current scene and keeps the list that burning objects join and leave. The tests
// apply a change and then read the object's public answers, often from a table whose rows are run
// in order. The scene has to be alive while an object burns, because the object reports to it.
class CountedObject : public MapObject {
public:
    explicit CountedObject(bool* destroyed) : MapObject(Symbol("OBJECT_TEST"), Symbol("test_1")), m_Destroyed(destroyed) {}
    // Writes through the pointer at the very end of the object's life, so the bool has to outlive
    // the last reference.
    ~CountedObject() override { *m_Destroyed = true; }

private:
    bool* m_Destroyed;
};

// A scene that is current for as long as it lives and keeps the burning objects. Its destructor
// sets null and does not bring back an earlier scene, so only one may exist at a time.
class BurningListScene : public IPlacedObjectScene {
public:
    BurningListScene() { SetCurrent(this); }
    ~BurningListScene() { SetCurrent(nullptr); }

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    void AddBurningObject(MapObject& object) override { m_Burning.push_back(&object); }
    void RemoveBurningObject(MapObject& object) override
    {
        // Drops every entry for this object and does nothing if there is none, so a repeated
        // removal does no harm. A double entry would vanish here too, which is why the test counts
        // the list after two starts.
        m_Burning.erase(std::remove(m_Burning.begin(), m_Burning.end(), &object), m_Burning.end());
    }

    // Plain pointers that hold no reference: being listed does not keep an object alive.
    std::vector<MapObject*> m_Burning;
};

TEST(MapObject, LivesWhileAnyReferenceHoldsIt)
{
    bool destroyed = false;
    qf::Ref<MapObject> first = new CountedObject(&destroyed);
    // The copy shares the object and raises its count from 1 to 2, so resetting the first
    // reference leaves one holder and the object stays.
    qf::Ref<MapObject> second = first;
    EXPECT_EQ(first->GetRefCount(), 2);
    first.reset();
    EXPECT_FALSE(destroyed);
    second.reset();
    EXPECT_TRUE(destroyed);
}

TEST(MapObject, RuntimeFlagsHideAndBuildModeCarry)
{
    struct Case {
        uint32_t set;
        uint32_t cleared;
        bool hidden;
        bool carried;
    };
    // Each row sets one mask and then clears another. The fourth sets hidden and carried and
    // clears hidden, so carried must remain; the last clears an unrelated bit, 0x1, and hidden
    // must remain.
    const Case cases[] = {
        {0, 0, false, false},
        {MapObject::kRuntimeFlagHidden, 0, true, false},
        {MapObject::kRuntimeFlagBuildModeCarried, 0, false, true},
        {MapObject::kRuntimeFlagHidden | MapObject::kRuntimeFlagBuildModeCarried, MapObject::kRuntimeFlagHidden,
         false, true},
        {0x1 | MapObject::kRuntimeFlagHidden, 0x1, true, false},
    };
    for (const Case& c : cases) {
        MapObject object;
        object.SetRuntimeFlag(c.set, true);
        object.SetRuntimeFlag(c.cleared, false);
        EXPECT_EQ(object.IsHidden(), c.hidden) << c.set << " " << c.cleared;
        EXPECT_EQ(object.GetRuntimeFlag(MapObject::kRuntimeFlagHidden), c.hidden);
        EXPECT_EQ(object.IsOccupiedByBuildMode(), c.carried);
    }
    MapObject object;
    // Compares the whole flag word, so Hide may set the hidden bit and nothing else.
    object.Hide();
    EXPECT_EQ(object.GetRuntimeFlags(), MapObject::kRuntimeFlagHidden);

    object.SetObjectFlags(MapObject::Selectable | MapObject::MacroMap);
    EXPECT_TRUE(object.HasObjectFlag(MapObject::MacroMap));
    EXPECT_FALSE(object.HasObjectFlag(MapObject::IsMinigameActor));
}

// The tappable flag word follows every change of the states it stands for,
// in any order, and the picking type tag is forgotten when the type changes.
TEST(MapObject, TappableFlagsAndPickingTypeTagFollowChanges)
{
    // Two flags, so that the step that sets Selectable alone can be told from an earlier word that
    // was kept by mistake.
    constexpr uint32_t kFlags = MapObject::Selectable | MapObject::Object;
    struct Step {
        const char* m_What;
        void (*m_Change)(MapObject&);
        uint32_t m_Tappable;
    };
    // The steps run on one object and build on each other, so their order matters. The flags set
    // while it is hidden give 0 at that moment and show up when it is shown again, as Selectable
    // alone.
    const Step steps[] = {
        { "flags while out of view", [](MapObject& o) { o.SetObjectFlags(kFlags); }, 0 },
        { "in view", [](MapObject& o) { o.SetInView(true); }, kFlags },
        { "hidden", [](MapObject& o) { o.Hide(); }, 0 },
        { "new flags while hidden", [](MapObject& o) { o.SetObjectFlags(MapObject::Selectable); }, 0 },
        { "shown again", [](MapObject& o) { o.SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false); },
          MapObject::Selectable },
        { "another runtime flag", [](MapObject& o) { o.SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true); },
          MapObject::Selectable },
        { "disabled", [](MapObject& o) { o.SetObjectFlags(kFlags | MapObject::Disabled); }, 0 },
        { "enabled", [](MapObject& o) { o.SetObjectFlags(kFlags); }, kFlags },
        { "out of view", [](MapObject& o) { o.SetInView(false); }, 0 },
        { "back in view", [](MapObject& o) { o.SetInView(true); }, kFlags },
    };
    MapObject object(Symbol("OBJECT_TEST"), Symbol("test_1"));
    // A new object is not in view, so it starts with no tappable flags.
    EXPECT_EQ(object.GetTappableObjectFlags(), 0u);
    for (const Step& step : steps) {
        step.m_Change(object);
        EXPECT_EQ(object.GetTappableObjectFlags(), step.m_Tappable) << step.m_What;
    }

    class TestType final : public IObjectType {
    public:
        const Symbol& GetID() const override { return m_ID; }
        bool IsType(const Symbol& type) const override { return type == m_ID; }
        int32_t GetQuality() const override { return 0; }
        float GetXPFactor() const override { return 0.0f; }
        Symbol m_ID { "OBJECT_TEST_TYPE" };
    };
    const TestType type;
    // The order counts here as well: the second change lets go of the local type, which is
    // destroyed before object because it is declared after it.
    const struct {
        const char* m_What;
        void (*m_Change)(MapObject&, const IObjectType&);
    } typeChanges[] = {
        { "a type definition", [](MapObject& o, const IObjectType& t) { o.SetObjectType(&t); } },
        { "no type definition", [](MapObject& o, const IObjectType&) { o.SetObjectType(nullptr); } },
        { "set-up with another type",
          [](MapObject& o, const IObjectType&) { o.Init(Symbol("OBJECT_OTHER"), o.GetPos(), 0, o.GetID()); } },
    };
    for (const auto& change : typeChanges) {
        // Any known tag will do. It is set anew for every change, since the change before has
        // already reset it.
        object.SetPickingTypeTag(5);
        change.m_Change(object, type);
        EXPECT_EQ(object.GetPickingTypeTag(), MapObject::kPickingTypeTagUnknown) << change.m_What;
    }
}

TEST(MapObject, PersistentValuesLiveInTheRecordState)
{
    serialization::Database database;
    MapObject object;
    EXPECT_FALSE(object.HasValidRecord());
    // Without a record nothing is stored and reads give the fallback.
    object.SetPersistentValue("colour", "red");
    EXPECT_EQ(object.GetPersistentValue("colour", "none"), CString("none"));

    // The value set without a record was not kept back for later: the colour has to be written
    // again once a record is there.
    object.SetRecord(ObjectRecord(database.CreateObject()));
    ASSERT_TRUE(object.HasValidRecord());
    object.SetPersistentValue("colour", "red");
    object.SetPersistentValue("count", 3);
    object.SetPersistentValue("mood", Symbol("MOOD_HAPPY"));
    EXPECT_EQ(object.GetPersistentValue("colour", "none"), CString("red"));
    EXPECT_EQ(object.GetPersistentValue("count", 0), 3);
    EXPECT_EQ(object.GetPersistentValue("missing", "fallback"), CString("fallback"));
    const serialization::Object state = object.GetRecord().GetState();
    // Reads the state directly, past the object's own getters, to show that text is stored as text
    // and a symbol as a symbol.
    EXPECT_EQ(state.Get<CString>("colour", CString()), CString("red"));
    EXPECT_EQ(state.Get<Symbol>("mood", Symbol()), Symbol("MOOD_HAPPY"));
}

TEST(MapObject, InterestPointsAndTileInFront)
{
    MapObject object;
    object.SetPos(MapObject::Point3(40.0f, 0.0f, 72.0f));
    // -1 stands for "no walkable point", as the list is still empty.
    EXPECT_EQ(object.GetWalkableInterestPoint(), -1);
    struct FrontCase {
        int facing;
        Tile front;
    };
    // The object stands on tile (1, 2), and two tiles ahead are asked for. Facings 0 to 3 move
    // along +x, +z, -x and -z; facing 4 is a diagonal and moves two tiles on both axes, to (3, 4).
    const FrontCase fronts[] = {
        {0, Tile(3, 2, 0)}, {1, Tile(1, 4, 0)}, {2, Tile(-1, 2, 0)}, {3, Tile(1, 0, 0)}, {4, Tile(3, 4, 0)}};
    for (const FrontCase& c : fronts) {
        object.SetFacing(c.facing);
        EXPECT_EQ(object.GetTilePositionInFront(2), c.front) << c.facing;
    }
    object.SetFacing(0);
    // Point 0 is not walkable and point 1 is, so both searches below must pass over the first and
    // return index 1.
    object.AddInterestPoint({MapObject::Point3(1.0f, 0.0f, 1.0f), 2, false});
    object.AddInterestPoint({MapObject::Point3(5.0f, 0.0f, 5.0f), 4, true});
    EXPECT_EQ(object.GetWalkableInterestPoint(), 1);
    EXPECT_EQ(object.GetAppropriateInterestPoint(0, false, nullptr, Symbol()), 1);
    EXPECT_EQ(object.GetInterestPointFacing(1), 4);
    EXPECT_EQ(object.GetInterestPoint(7).getX(), 40.0f) << "outside the range: the object's own position";
    EXPECT_TRUE(object.ContainsTile(Tile(1, 2, 0)));
}

TEST(MapObject, BurningObjectsLeaveTheListUnlessShuttingDown)
{
    TestAppEngine engine;
    BurningListScene scene;
    for (const bool shuttingDown : {false, true}) {
        engine.SetShuttingDown(shuttingDown);
        // Each pass starts with an empty list, so the count after the two StartFire calls speaks
        // for this object alone.
        scene.m_Burning.clear();
        bool destroyed = false;
        qf::Ref<MapObject> object = new CountedObject(&destroyed);
        object->StartFire();
        // Starting a fire on an object that already burns must not list it twice.
        object->StartFire();
        ASSERT_EQ(scene.m_Burning.size(), 1u);
        // Kept for its address alone. After the reset the object is gone, so the pointer may be
        // compared with the list's entries but not followed.
        MapObject* raw = object.get();
        object.reset();
        ASSERT_TRUE(destroyed);
        // At shutdown the scene goes with everything in it: no clean-up.
        EXPECT_EQ(scene.m_Burning.size(), shuttingDown ? 1u : 0u);
        EXPECT_EQ(std::count(scene.m_Burning.begin(), scene.m_Burning.end(), raw), shuttingDown ? 1 : 0);
    }

    engine.SetShuttingDown(false);
    // The pass at shutdown left the address of a destroyed object in the list; it has to go before
    // the list is used again.
    scene.m_Burning.clear();
    MapObject object;
    object.StartFire();
    object.PutOutFire();
    EXPECT_TRUE(scene.m_Burning.empty());
    object.StartFire();
    // Destroy ends the fire and takes the object off the list at once, without waiting for the
    // destructor; the object is still there to be asked.
    object.Destroy();
    EXPECT_FALSE(object.IsOnFire());
    EXPECT_TRUE(scene.m_Burning.empty());
}

} // namespace
} // namespace qf::app
