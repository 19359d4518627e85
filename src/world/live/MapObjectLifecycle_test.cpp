// The placed object's life cycle over the shipped object types and models:
// set-up per kind, model sharing among scene decorations, the restored
// state, the frame and game-second updates, destruction, and an object
// whose type the definitions lack.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/Time.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "people/IZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimData3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"
#include "sound/MusicManager.h"
#include "worldview/ui/IconLayer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;
// SetUp pins the clock to this UTC time and TearDown releases it, so results do not depend on when
// the tests run.
constexpr int64_t kLifecycleNow = 1700000000;

// Records the calls into the behaviours that the life cycle makes.
class RecordingObject : public MapObject {
public:
    // Apart from StateTransition and UpdateGameTick, the overrides log the call and stop there.
    // The base class's animation, light, footprint and door work therefore does not run in these
    // tests, and a test that needs such an effect has to set it up itself.
    void SetAnim3D(const Symbol& anim, bool) override { Record(std::string("anim ") + anim.c_str()); }
    void TurnOnOff(bool on) override { Record(on ? "turn on" : "turn off"); }
    void UpdateLightStatus() override { Record("light status"); }
    void InitMailbox() override { Record("mailbox"); }
    // The entry is logged before the base runs, so whatever the base calls in turn appears after
    // it. The trash can's "state 0, anim ANIM_TRASH_CAN_IDLE" depends on that order.
    void StateTransition(int state) override
    {
        Record("state " + std::to_string(state));
        MapObject::StateTransition(state);
    }
    void UpdateModel() override { Record("update model"); }
    void RefreshFootprint() override { Record("footprint"); }
    void ConsumableContainerRefresh() override { Record("consumables"); }
    void StartFire() override { Record("fire"); }
    void DoorUpdate(int) override { Record("door"); }
    void ShowerUpdate() override { Record("shower"); }
    void UpdateDailyMail(int) override { Record("daily mail"); }
    void UpdateAnim3D(int) override { Record("anim3d"); }
    void UpdateHighlight() override { Record("highlight"); }
    // Logged first and then forwarded, so the work that the base does in a tick follows it in the
    // log, as in "tick 1000, daily mail".
    void UpdateGameTick(int ms) override
    {
        Record("tick " + std::to_string(ms));
        MapObject::UpdateGameTick(ms);
    }

    // The separator goes in front of each entry but the first: "door" followed by "anim3d" gives
    // "door, anim3d". Tests compare the whole string, so changing the separator or the wording of
    // an entry breaks their expectations.
    void Record(const std::string& call) { m_Calls += (m_Calls.empty() ? "" : ", ") + call; }
    // Hands over the log and leaves it empty, so the next check sees just the calls made since
    // this one.
    std::string TakeCalls() { return std::exchange(m_Calls, std::string()); }

    std::string m_Calls;
};

// A person whose action queue refers to the objects a test names.
class ScriptedZeb : public IZebObject {
public:
    ZebRecord* GetZebRecord() const override { return nullptr; }
    const Action* GetAction() const override { return nullptr; }
    Symbol GetZebActionID() const override { return Symbol(); }
    IMapObject* GetZebActionArg1() const override { return nullptr; }
    IZebObject* GetZebActionArg1Zeb() const override { return nullptr; }
    bool IsDoingSupportAction() const override { return false; }
    bool IsCurrentActionPlatinum() const override { return false; }
    bool IsLearning() const override { return false; }
    bool IsHobbyTraining() const override { return false; }
    bool CareerPassNextLevelRequirements() const override { return false; }
    void SetCareer(const Symbol&, int, int) override {}
    float GetCurrentActionCompletionPercentage(int) const override { return 0.0f; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol&, const Symbol&) const override { return {}; }
    int CheckXPRequirements(int xp, IMapObject*) const override { return xp; }
    void CompleteEvent(const Symbol&) override {}
    IMapObject* GetPostureObject() const override { return nullptr; }
    // Matches by address, so two objects of the same type and id still count as different ones.
    bool IsObjectInActionQueue(const IMapObject* object) const override
    {
        return std::find(m_Queue.begin(), m_Queue.end(), object) != m_Queue.end();
    }
    // Borrowed pointers: the queue does not keep its objects alive.
    std::vector<const IMapObject*> m_Queue;
};

// The scene as the placed objects reach it: its list, clock and people.
class LotScene : public IPlacedObjectScene {
public:
    // Constructing the scene makes it the current one, and its destructor sets the current scene
    // to null whatever it was. Two scenes alive at once would therefore leave none current as soon
    // as either goes.
    LotScene() { SetCurrent(this); }
    ~LotScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return m_TownMap; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // Searches in list order, so the object created earliest wins, and gives null when none
    // matches. Create adds an object to the list after Init, so an object being set up cannot find
    // itself here.
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects) {
            if (object->IsType(type))
                return object.get();
        }
        return nullptr;
    }
    int32_t GetGameTimeAbs() const override { return m_GameTime; }
    // Erasing drops the list's reference, which may be the last one. A caller that uses the object
    // afterwards must hold its own reference, and the address kept in m_Removed is for comparison,
    // not for access.
    void RemoveObject(MapObject* object) override
    {
        m_Removed.push_back(object);
        m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(),
                                       [object](const qf::Ref<MapObject>& o) { return o.get() == object; }),
                        m_Objects.end());
    }
    void KillZebWithID(const Symbol& id) override { m_Killed.push_back(id); }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    ZebWorld* GetZebWorld() const override { return m_World; }
    IconLayer* GetIconLayer() const override { return m_Icons; }

    // Borrowed and null by default. A test that points this or m_Icons at a local must set it back
    // to null before returning, because TearDown destroys the remaining objects after the test's
    // locals are gone.
    ZebWorld* m_World = nullptr;
    IconLayer* m_Icons = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::vector<MapObject*> m_Removed;
    std::vector<Symbol> m_Killed;
    std::vector<IZebObject*> m_People;
    // Game time in minutes, so one game day is 1440.
    int32_t m_GameTime = 0;
    bool m_TownMap = false;
};

// The music and icon layer, recording what a destroyed object asks of them.
class RecordingMusic final : public sound::MusicManager {
public:
    // Records the request without calling the base, so no sound is touched. The pointer is kept as
    // an address to compare, since it may belong to an object that is being destroyed.
    void StopStereo(IMapObject* stereo, bool backToMusic) override { m_Stopped.emplace_back(stereo, backToMusic); }
    std::vector<std::pair<const IMapObject*, bool>> m_Stopped;
};

class RecordingIcons final : public IconLayer {
public:
    // Called from an object's destruction, so the pointer is stored for comparison and must not be
    // followed later.
    void RemoveMapObjectEffect(const MapObject* object) override { m_Removed.push_back(object); }
    std::vector<const MapObject*> m_Removed;
};

class MapObjectLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before and after each test, so that no animation data loaded by one test is
        // found by the next.
        AnimData3D::ClearCache();
        m_Factory = std::make_unique<ObjectFactory>();
        // A fatal failure here makes the framework skip the test body, so no test runs against an
        // empty set of types.
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        Time::Get().SetFixedNowUTC(kLifecycleNow);
        // This switch is global and the sharing test flips it. Setting it both here and in
        // TearDown keeps a test that stops halfway from changing the next one.
        g_DisableModelInstance = false;
    }
    void TearDown() override
    {
        g_DisableModelInstance = false;
        Time::Get().ClearFixedNowUTC();
        // The objects go while the scene, the engine and the mounted files are all still there.
        // TearDown also runs after a failed assertion, so objects left by an aborted test are
        // released here too.
        m_Scene.m_Objects.clear();
        VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    // As the scene creates an object: record, set-up, then into the list.
    RecordingObject* Create(const char* type, bool withRecord = true, const char* id = "object_1")
    {
        // This reference keeps the object alive until the scene's list takes its own. After the
        // return the list is the owner, so the raw pointer handed back is good for as long as the
        // object stays listed or the test holds a reference.
        qf::Ref<RecordingObject> object = new RecordingObject();
        // Without a record, persistent values have nowhere to be kept. That is how the trash can
        // test gets state 0 although its Prepare sets state 2.
        if (withRecord)
            object->SetRecord(ObjectRecord(m_Database.CreateObject()));
        // Runs after the record is attached and before Init, so values written here are what Init
        // finds as the saved state.
        Prepare(*object);
        // The position lies on tile (2, 3) at 32 units a tile: 64 / 32 = 2 and 96 / 32 = 3. The
        // room and tile count tests rely on this, so move their tiles along with it.
        object->Init(Symbol(type), Point3(64.0f, 0.0f, 96.0f), 2, Symbol(id));
        m_Scene.m_Objects.push_back(object);
        return object.get();
    }
    // Does nothing by default. A test that replaces it affects each later Create, until it is
    // replaced again.
    std::function<void(RecordingObject&)> Prepare = [](RecordingObject&) {};

    qf::m3g::ObjectCache m_Cache;
    // Takes the address of m_Cache, so the cache has to be declared above it: members are built in
    // order of declaration.
    test::CacheApplication m_Application { &m_Cache };
    std::unique_ptr<ObjectFactory> m_Factory;
    serialization::Database m_Database;
    TestAppEngine m_Engine;
    // Declared last and therefore destroyed first, while the engine, the database and the factory
    // that its objects may use still exist.
    LotScene m_Scene;
};

// Each case creates one object of a shipped type and compares its complete call log, so a missing,
// extra or reordered call fails. For the chair the full expectation is "footprint, footprint,
// state 0, update model".
TEST_F(MapObjectLifecycleTest, InitPerKindOnTheShippedTypes)
{
    struct Case {
        const char* m_Type;
        bool m_Model;
        const char* m_Calls; // after the footprint, recomputed twice (the facing changes)
        // The default suits each kind but the trash can, whose case overrides it with 0 because
        // its standing state drops the loop.
        uint32_t m_RuntimeFlags = MapObject::kRuntimeFlagLoop;
    };
    const Case cases[] = {
        { "OBJECT_CHAIR_WOOD", true, "state 0, update model" },
        // A lamp under automatic light control, switched off as a device.
        { "OBJECT_LAMP_FLOOR", true, "light status, turn off, state 0, update model" },
        // The can's standing state jumps its idle clip to the end, without
        // the loop.
        { "OBJECT_TRASHCAN_01", true, "anim ANIM_TRASH_CAN_IDLE, state 0, anim ANIM_TRASH_CAN_IDLE, update model", 0 },
        { "OBJECT_LETTERBOX", true, "mailbox, state 0, update model" },
        // No mesh, a start marker, a person: no model of their own; a town
        // building's model comes later, from the town scene's nodes.
        { "OBJECT_MM_SCHOOL", false, "state 0" },
        { "OBJECT_ROAD_PATH", false, "state 0" },
        { "OBJECT_STARTPOS_ATHOME", false, "state 0" },
        { "OBJECT_ADULT", false, "state 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        RecordingObject* object = Create(c.m_Type);
        EXPECT_EQ(object->TakeCalls(), std::string("footprint, footprint, ") + c.m_Calls);
        EXPECT_EQ(object->GetModel() != nullptr, c.m_Model);
        EXPECT_EQ(object->IsModelAssembled(), c.m_Model);
        EXPECT_FALSE(object->SharesModel()) << "only scene decorations share";
        const ObjectType* definition = m_Factory->GetObjectType(Symbol(c.m_Type));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(object->GetTypeDefinition(), definition);
        EXPECT_EQ(object->GetObjectFlags(), definition->GetFlags());
        EXPECT_EQ(object->GetRuntimeFlags(), c.m_RuntimeFlags);
        EXPECT_EQ(object->GetFacing(), 2);
        EXPECT_EQ(object->GetID(), Symbol("object_1"));
        EXPECT_FALSE(object->IsSuppressingFootprint()) << "restored at the end";
        EXPECT_FALSE(object->AreAnimTriggersMuted());
    }
}

// A scene decoration draws through a node instance of the model that the
// first decoration of its type built; with sharing off each builds its own.
TEST_F(MapObjectLifecycleTest, SceneDecorationsShareTheFirstModelUnlessSharingIsOff)
{
    // The test writes its own small set of types: an abstract parent that carries the flags, and a
    // palm that names it as supertype and adds a mesh.
    test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", { "Object", "Selectable" });
    types.DeclareEnum("FootprintFlags", { "Static", "None" });
    types.DeclareEnum("BuyCategory", { "Kitchen" });
    types.DeclareEnum("BuyCategoryExt", { "Floors" });
    types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
    serialization::Object abstract = types.Add();
    abstract.Set("typeid", Symbol("OBJECT_ABSTRACT_SCENEPLACABLE"));
    abstract.Set("abstract", true);
    abstract.Set<int32_t>("flags", types.Bits("ObjectFlags", { "Object" }));
    serialization::Object palm = types.Add();
    palm.Set("typeid", Symbol("OBJECT_SCENE_PALM"));
    palm.Set("supertype", Symbol("OBJECT_ABSTRACT_SCENEPLACABLE"));
    palm.Set("mesh", "tree_palm.m3g");
    const std::string folder = zt::MakeTempDir("scene-decorations");
    {
        // The inner block closes the stream before the database is loaded. Without it, bytes still
        // in the stream's buffer could be missing from the file that Reload reads.
        std::ofstream out(folder + "/objects.sb", std::ios::binary);
        out << types.Image("object_types", 1);
    }
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/decorations");
    // Swaps the definitions in this test's own factory. SetUp makes a new factory for each test,
    // so the others keep the shipped types.
    ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/decorations/objects.sb")));

    RecordingObject* first = Create("OBJECT_SCENE_PALM", true, "palm_1");
    RecordingObject* second = Create("OBJECT_SCENE_PALM", true, "palm_2");
    ASSERT_NE(first->GetModel(), nullptr);
    EXPECT_TRUE(first->SharesModel());
    EXPECT_TRUE(first->IsModelAssembled());
    ASSERT_NE(first->GetModelInstance(), nullptr);
    // The instance refers to the node of the built model itself, not to a copy. The second palm's
    // instance below points to the same node.
    EXPECT_EQ(first->GetModelInstance()->GetNode(), first->GetModel()->GetNode());
    EXPECT_EQ(second->GetModel(), first->GetModel()) << "no model of its own";
    // SharesModel is true for the object that built the model and lent it out, not for the one
    // that borrows it.
    EXPECT_FALSE(second->SharesModel());
    EXPECT_FALSE(second->IsModelAssembled());
    ASSERT_NE(second->GetModelInstance(), nullptr);
    EXPECT_NE(second->GetModelInstance(), first->GetModelInstance());
    EXPECT_EQ(second->GetModelInstance()->GetNode(), first->GetModel()->GetNode());

    // The shared model outlives the object that built it.
    Model* shared = first->GetModel();
    const qf::Ref<MapObject> held(first); // as the scene's update pass holds it
    // The flag alone destroys nothing; the Update that follows does.
    first->FlagForDestroy();
    first->Update(16);
    EXPECT_EQ(first->GetModel(), nullptr);
    EXPECT_EQ(second->GetModel(), shared);

    // The list is emptied and the switch set before the next palms are created, so there is no
    // earlier palm to share with and sharing is off during their set-up.
    m_Scene.m_Objects.clear();
    g_DisableModelInstance = true;
    RecordingObject* own1 = Create("OBJECT_SCENE_PALM", true, "palm_3");
    RecordingObject* own2 = Create("OBJECT_SCENE_PALM", true, "palm_4");
    for (RecordingObject* own : { own1, own2 }) {
        ASSERT_NE(own->GetModel(), nullptr);
        EXPECT_TRUE(own->IsModelAssembled());
        EXPECT_FALSE(own->SharesModel());
        EXPECT_EQ(own->GetModelInstance(), nullptr);
    }
    EXPECT_NE(own1->GetModel(), own2->GetModel());

    // On the town map the shared model is a town-map model: the builder
    // going leaves the tree that the others' instances draw.
    m_Scene.m_Objects.clear();
    g_DisableModelInstance = false;
    // Has to be set before Create, because the model is built during Init and becomes a town-map
    // model at that point.
    m_Scene.m_TownMap = true;
    RecordingObject* builder = Create("OBJECT_SCENE_PALM", true, "palm_5");
    RecordingObject* other = Create("OBJECT_SCENE_PALM", true, "palm_6");
    ASSERT_NE(builder->GetModel(), nullptr);
    EXPECT_TRUE(builder->GetModel()->IsMacromap());
    // A counted reference of the test's own, so that the model and its root can still be examined
    // after the builder is destroyed.
    const midp::ReferenceCountedPointer<Model> townModel(builder->GetModel());
    const auto* root = ::m3g::m3g_cast<::m3g::Group>(townModel->GetNode());
    ASSERT_NE(root, nullptr);
    const int children = root->GetChildCount();
    // An empty tree would make the comparison at the end pass without proving anything.
    ASSERT_GT(children, 0);
    const qf::Ref<MapObject> builderHeld(builder);
    builder->FlagForDestroy();
    builder->Update(16);
    EXPECT_EQ(other->GetModel(), townModel.get());
    EXPECT_EQ(root->GetChildCount(), children);
}

// A trash can comes back in its stored state for one game day after it was
// stored; without a stored time it always does; without a record it starts
// idle.
TEST_F(MapObjectLifecycleTest, TrashCanKeepsItsRestoredStateForOneGameDay)
{
    struct Case {
        const char* m_What;
        bool m_Record;
        int m_StoredTime; // -2: no "time"
        int m_Now;
        int m_State;
    };
    // The limit is inclusive. Stored at 1000, the can keeps state 2 at 2440, when exactly 1440
    // minutes have passed, and falls back to 0 at 2441.
    const Case cases[] = {
        { "1439 minutes later", true, 1000, 2439, 2 },
        { "1440 minutes later", true, 1000, 2440, 2 },
        { "1441 minutes later", true, 1000, 2441, 0 },
        { "no stored time", true, -2, 1000000, 2 },
        { "no record", false, 1000, 1000, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // The clock is set before Create, since the age of the stored state is judged while the
        // can is being set up.
        m_Scene.m_GameTime = c.m_Now;
        Prepare = [&c](RecordingObject& object) {
            // State 2 differs from the idle 0, so a restored can is told apart from one that
            // started afresh.
            object.SetPersistentValue("state", 2);
            if (c.m_StoredTime != -2)
                object.SetPersistentValue("time", c.m_StoredTime);
        };
        RecordingObject* can = Create("OBJECT_TRASHCAN_01", c.m_Record);
        EXPECT_EQ(can->GetStateNumber(), c.m_State);
        // The idle animation starts only for a can whose state was 0 when
        // its kind was set up, before the state is restored.
        EXPECT_NE(can->m_Calls.find("anim ANIM_TRASH_CAN_IDLE"), std::string::npos);
        // Finding the state in the log shows that it was entered through StateTransition, rather
        // than just written into the object.
        EXPECT_NE(can->m_Calls.find("state " + std::to_string(c.m_State)), std::string::npos);
    }
}

// A save naming a type this build lacks, or SetType of an unknown symbol,
// leaves the object inert: no definition, no flags, no model, no footprint;
// it still updates, saves and goes away.
TEST_F(MapObjectLifecycleTest, AnUnknownTypeLeavesTheObjectInert)
{
    // Flags are set before Init so that the zero checked below proves that Init cleared them, and
    // not merely that they were unset from the start.
    Prepare = [](RecordingObject& object) { object.SetObjectFlags(MapObject::Selectable); };
    RecordingObject* removed = Create("OBJECT_REMOVED_LONG_AGO");
    EXPECT_EQ(removed->GetTypeDefinition(), nullptr);
    EXPECT_EQ(removed->GetObjectType(), nullptr);
    EXPECT_EQ(removed->GetObjectFlags(), 0u);
    EXPECT_EQ(removed->GetModel(), nullptr);
    EXPECT_EQ(removed->TakeCalls(), "") << "no footprint, no state, no model";
    // The type symbol is kept even though nothing defines it.
    EXPECT_EQ(removed->GetType(), Symbol("OBJECT_REMOVED_LONG_AGO"));
    // These calls have no expectations of their own; the point is that each one copes with a null
    // definition.
    removed->Update(16);
    removed->UpdateGameTick(1000);
    removed->Serialize();
    removed->Deserialize();
    removed->CheckAndRepairState();
    removed->Destroy();
    EXPECT_EQ(m_Scene.m_Removed, std::vector<MapObject*>{ removed });

    // Back to doing nothing, so the chair gets its flags from its definition.
    Prepare = [](RecordingObject&) {};
    RecordingObject* chair = Create("OBJECT_CHAIR_WOOD");
    ASSERT_NE(chair->GetTypeDefinition(), nullptr);
    // The chair had a definition a moment ago, so this covers losing one, where the first half
    // covered not finding one.
    chair->SetType(Symbol("OBJECT_NOT_A_TYPE"));
    EXPECT_EQ(chair->GetTypeDefinition(), nullptr);
    EXPECT_EQ(chair->GetObjectType(), nullptr);
    EXPECT_EQ(chair->GetObjectFlags(), 0u);
    EXPECT_FALSE(chair->IsType(Symbol("OBJECT_ABSTRACT_CHAIR")));
}

// Each log is emptied after Create, so the expectations cover the update alone and not the set-up
// before it.
TEST_F(MapObjectLifecycleTest, UpdatesRunInOrderAndAFlaggedObjectIsDestroyedOnItsNextUpdate)
{
    RecordingObject* door = Create("OBJECT_DOOR_BASIC");
    door->TakeCalls();
    door->Update(40);
    EXPECT_EQ(door->TakeCalls(), "door, anim3d, highlight");
    // Time in the state adds up the milliseconds passed to Update: 0 + 40.
    EXPECT_EQ(door->GetStateTime(), 40);
    RecordingObject* school = Create("OBJECT_MM_SCHOOL", true, "school");
    school->TakeCalls();
    school->Update(40);
    EXPECT_EQ(school->TakeCalls(), "anim3d") << "no highlight on the town map's buildings";
    RecordingObject* letterbox = Create("OBJECT_LETTERBOX", true, "letterbox");
    letterbox->TakeCalls();
    letterbox->UpdateGameTick(1000);
    EXPECT_EQ(letterbox->TakeCalls(), "tick 1000, daily mail");

    const qf::Ref<MapObject> held(door); // as the scene's update pass holds it
    door->FlagForDestroy();
    // Flagging leaves the object in the scene, so a pass over the list is not disturbed until the
    // object's own turn comes.
    EXPECT_TRUE(m_Scene.m_Removed.empty());
    door->Update(40);
    // Destruction lifts the footprint (which centres the object again) and
    // runs none of the frame's updates.
    EXPECT_EQ(door->TakeCalls(), "footprint") << "destroyed instead of updated";
    EXPECT_EQ(m_Scene.m_Removed, std::vector<MapObject*>{ door });
    EXPECT_EQ(door->GetModel(), nullptr);
}

TEST_F(MapObjectLifecycleTest, ADestroyedLitLampTakesItsLightFromItsRoom)
{
    // The room's light count is the measure. Each case starts from two lights, and just the lamp
    // that is on takes one away: 2 - 1 = 1.
    ZebWorld world;
    const test::ShownLotHouse house(world, "HOUSE_TEST");
    // Created objects stand on tile (2, 3).
    const std::shared_ptr<Room> room = test::AddLotRoom(*house, Footprint(0, 0, 0, 4, 4));
    m_Scene.m_World = &world;
    struct Case {
        const char* m_What;
        const char* m_Type;
        bool m_On;
        int m_LightsAfter;
    };
    const Case cases[] = {
        { "a lamp that is on", "OBJECT_LAMP_FLOOR", true, 1 },
        { "a lamp that is off", "OBJECT_LAMP_FLOOR", false, 2 },
        { "another device that is on", "OBJECT_CHAIR_WOOD", true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Two lights, so that removing one can be told from removing them all. Creating the lamp
        // adds none, because the recording object does not run the base's light update.
        room->AddLight();
        room->AddLight();
        RecordingObject* object = Create(c.m_Type);
        ASSERT_EQ(object->GetRoom(), room);
        // Set directly, because TurnOnOff is one of the overrides that only record.
        object->SetRuntimeFlag(MapObject::kRuntimeFlagOn, c.m_On);
        // Destroy makes the scene drop its reference; this one keeps the object valid until the
        // case ends.
        const qf::Ref<MapObject> held(object);
        object->Destroy();
        EXPECT_EQ(room->GetLightCount(), c.m_LightsAfter);
        // The room is shared by the cases, so its count is brought back to zero before the next
        // one adds its two.
        while (room->GetLightCount() > 0)
            room->RemoveLight();
    }
    // The world is a local and is gone before TearDown releases the remaining objects, so the
    // scene must stop handing it out.
    m_Scene.m_World = nullptr;
}

TEST_F(MapObjectLifecycleTest, ADestroyedPersonLeavesTheCountOfItsTile)
{
    ZebWorld world;
    // A layer of 16 by 16 gives tile (2, 3) a cell in which the count can be kept.
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    m_Scene.m_World = &world;
    RecordingObject* person = Create("OBJECT_ADULT");
    ASSERT_TRUE(person->HasObjectFlag(MapObject::ObjectZeb));
    person->SetPos(Point3(64.0f, 0.0f, 96.0f));
    const Tile tile(2, 3, 0);
    // The mask 0x7000 covers three bits and 0x1000 is one step in them, so the tile counts one
    // person: 0x1000 >> 12 = 1. This holds although the person was created at the same position
    // and then placed there again.
    EXPECT_EQ(world.GetAttribute(tile) & 0x7000u, 0x1000u);
    const qf::Ref<MapObject> held(person);
    person->Destroy();
    EXPECT_EQ(world.GetAttribute(tile) & 0x7000u, 0u);
    // The object's own mark goes together with the tile's count, so the two still agree after the
    // destruction.
    EXPECT_FALSE(person->GetRuntimeFlag(MapObject::kRuntimeFlagPathfindOccupied));
    m_Scene.m_World = nullptr;
}

// Destruction: a stereo stops its music unless the game shuts down; the
// icon layer drops the object's icons while the host lives.
TEST_F(MapObjectLifecycleTest, ADestroyedObjectStopsItsStereoMusicAndLosesItsIcons)
{
    RecordingMusic music;
    sound::MusicManager::Install(&music);
    struct Case {
        const char* m_What;
        const char* m_Type;
        bool m_ShuttingDown;
        bool m_IconLayer;
        bool m_Stopped;
        bool m_IconsRemoved;
    };
    const Case cases[] = {
        { "a stereo", "OBJECT_ABSTRACT_STEREO", false, true, true, true },
        { "a stereo while the game shuts down", "OBJECT_ABSTRACT_STEREO", true, true, false, true },
        { "a chair", "OBJECT_CHAIR_WOOD", false, true, false, true },
        { "without an icon layer", "OBJECT_ABSTRACT_STEREO", false, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // A fresh recorder for each case, whereas the music recorder serves them all and has to be
        // emptied below.
        RecordingIcons icons;
        m_Scene.m_Icons = c.m_IconLayer ? &icons : nullptr;
        music.m_Stopped.clear();
        m_Engine.SetShuttingDown(c.m_ShuttingDown);
        // Known by its type symbol: no shipped type derives from the stereo.
        const MapObject* address = nullptr;
        // Both addresses are taken while the object lives, because the two recorders store
        // different pointer types and the conversion is not valid once the object is gone.
        const IMapObject* placed = nullptr;
        {
            // Built without Init and not added to the scene, so this is the sole reference and
            // leaving the block destroys the object. This covers the destructor, where other tests
            // call Destroy.
            const qf::Ref<MapObject> object(new MapObject(Symbol(c.m_Type), Symbol("object_2")));
            address = object.get();
            placed = object.get();
        }
        const std::vector<std::pair<const IMapObject*, bool>> stopped =
            c.m_Stopped ? std::vector<std::pair<const IMapObject*, bool>>{ { placed, true } }
                        : std::vector<std::pair<const IMapObject*, bool>>{};
        EXPECT_EQ(music.m_Stopped, stopped);
        EXPECT_EQ(icons.m_Removed, c.m_IconsRemoved ? std::vector<const MapObject*>{ address }
                                                    : std::vector<const MapObject*>{});
    }
    m_Engine.SetShuttingDown(false);
    m_Scene.m_Icons = nullptr;
    // The recorder is a local, so it is uninstalled before it goes out of scope.
    sound::MusicManager::Install(nullptr);
}

// The model's trigger callback goes with the object that built the model;
// a model it was only shown is left alone.
TEST_F(MapObjectLifecycleTest, DestructionUnbindsTheTriggerCallbackOfItsOwnModel)
{
    for (const bool own : { true, false }) {
        SCOPED_TRACE(own ? "built by the object" : "only shown to it");
        midp::ReferenceCountedPointer<Model> model;
        if (own) {
            // The test's counted reference keeps the model alive after the object is gone.
            // Otherwise the callback could vanish along with the model and tell nothing about
            // unbinding.
            model = Create("OBJECT_CHAIR_WOOD")->GetModel();
        } else {
            model = new Model();
            qf::Ref<MapObject> shown(new MapObject(Symbol("OBJECT_CHAIR_WOOD"), Symbol("object_3")));
            shown->SetModel(model.get());
            // Listed like a created object, so that clearing the list releases the object in both
            // cases.
            m_Scene.m_Objects.push_back(shown);
        }
        ASSERT_NE(model.get(), nullptr);
        // The callback keeps this token while it is bound.
        const auto token = std::make_shared<int>(0);
        model->SetTriggerCallback([token](const Symbol&) { ++*token; });
        // Two owners: the local variable and the copy held by the bound callback.
        ASSERT_EQ(token.use_count(), 2);
        m_Scene.m_Objects.clear(); // the last reference to the object
        // A count of 1 means the callback was dropped with the object, and 2 that it is still
        // bound to the model.
        EXPECT_EQ(token.use_count(), own ? 1 : 2);
    }
}

TEST_F(MapObjectLifecycleTest, SmallAnswersOfThePlacedObject)
{
    RecordingObject* chair = Create("OBJECT_CHAIR_WOOD");
    // Never culled: stays in view whatever it is told.
    chair->SetInView(false);
    // Shows that the request is obeyed without the flag, so the result under NoCull below is due
    // to the flag.
    EXPECT_FALSE(chair->IsInView());
    chair->SetFlag(MapObject::NoCull);
    chair->SetInView(false);
    EXPECT_TRUE(chair->IsInView());
    chair->UnsetFlag(MapObject::NoCull);
    chair->SetInView(false);
    EXPECT_FALSE(chair->IsInView());

    chair->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeHeld);
    EXPECT_TRUE(chair->IsOccupiedByBuildMode());
    chair->UnsetRuntimeFlag(MapObject::kRuntimeFlagBuildModeHeld);
    EXPECT_FALSE(chair->IsOccupiedByBuildMode());

    EXPECT_TRUE(chair->MeetsCondition(Symbol("HOME")));
    EXPECT_FALSE(chair->MeetsCondition(Symbol("AWAY")));
    EXPECT_EQ(chair->GetStairAction(), Symbol());
    EXPECT_TRUE(chair->IsIdle());

    chair->TakeCalls();
    // Zero elapsed time runs no tick at all, while 2.5 seconds become a single tick of 2500
    // milliseconds. The answer is false both times, so it does not tell whether time was applied.
    EXPECT_FALSE(chair->RestoreRealTimeActionState(0.0f));
    EXPECT_EQ(chair->TakeCalls(), "");
    EXPECT_FALSE(chair->RestoreRealTimeActionState(2.5f));
    EXPECT_EQ(chair->TakeCalls(), "tick 2500");

    // The first person other than the object whose queue names it.
    ScriptedZeb idle;
    ScriptedZeb using1;
    ScriptedZeb using2;
    using1.m_Queue = { chair };
    using2.m_Queue = { chair };
    // The idle person comes first and must be passed over. Both others have the chair in their
    // queue, so the order of this list decides that using1 is found.
    m_Scene.m_People = { &idle, &using1, &using2 };
    EXPECT_EQ(chair->FindZebInteractingWithMe(), &using1);
    m_Scene.m_People = { &idle };
    EXPECT_EQ(chair->FindZebInteractingWithMe(), nullptr);
}

} // namespace
} // namespace qf::app
