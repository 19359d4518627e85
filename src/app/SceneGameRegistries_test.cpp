// The game scene's people and placed objects over a real save and object
// types: the people made from the save, the update pass with scripted people
// and objects that change the registries from their own update, removal,
// creation by class in house and town-map view, and the queries.
#include "RecordingIconLayer.h"
#include "RecordingZebObject.h"
#include "ZebLoaderTestSupport.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "app/SceneTestObjectTypes.h"
#include "house/live/Room.h"
#include "maz/MAZDescription.h"
#include "people/live/TriggerVolume.h"
#include "people/live/ZebObject.h"
#include "world/live/ZebWorld.h"
#include "world/model/Model.h"
#include "world/live/ZebLoader.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using RegistryNames = std::vector<std::string>;
using RegistryPoint = Vectormath::Aos::Point3;

// A person whose frame update is logged and may run a script.
class ScriptedZeb final : public RecordingZebObject {
public:
    // The log is a borrowed pointer. RegistryScene hands in its own m_Log, so people and placed
    // objects write to one list and a test can read the update order across both kinds.
    ScriptedZeb(ISceneGame* scene, std::shared_ptr<ZebRecord> record, RegistryNames* log)
        : RecordingZebObject(scene, std::move(record)), m_Log(log)
    {
    }
    void Update(int ms) override
    {
        // The base update runs first, then the id is logged, then the script runs. A script that
        // adds or removes others therefore acts after this person's own entry is in the log.
        RecordingZebObject::Update(ms);
        m_Log->push_back(GetID().c_str());
        // The script is copied to a local before it is called. Several scripts set m_Script to
        // nullptr from inside themselves so as to run once. Without the copy, that would destroy
        // the function object while it is still executing.
        if (std::function<void()> run = m_Script)
            run();
    }
    // Answers with whatever room the test stored, so a person can be in a room that no house
    // knows. It is null until a test sets it.
    std::shared_ptr<Room> GetRoom() const override { return m_Room; }
    std::function<void()> m_Script;
    std::shared_ptr<Room> m_Room;

private:
    RegistryNames* m_Log;
};

// A world that counts the invalidations of its path cache.
class PathCountingWorld final : public ZebWorld {
public:
    // Only counts. The base version is not called, so a test sees how often the scene asked for it
    // and nothing else happens.
    void InvalidatePathCache() override { ++m_PathCacheInvalidations; }
    int m_PathCacheInvalidations = 0;
};

// A placed object whose update and footprint changes are logged.
class ScriptedObject final : public MapObject {
public:
    // The constructor names the lamp type for every object. Place replaces it with the wanted type
    // before the scene sees the object.
    ScriptedObject(const char* name, RegistryNames* log) : MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol(name)), m_Log(log) {}
    void Update(int) override
    {
        m_Log->push_back(GetID().c_str());
        // Copied for the same reason as in ScriptedZeb: a script may clear m_Script while it runs.
        if (std::function<void()> run = m_Script)
            run();
    }
    // Keeps each call in order with its direction, false meaning taken off. An empty list thus
    // proves that the footprint was not touched at all, which a single flag could not show.
    void ApplyFootprint(bool put) override { m_Footprint.push_back(put); }
    int GetFootprintFlag() const override { return m_FootprintFlag; }
    void SetSoundVolume(float volume) override { m_Volume = volume; }
    // This and SetupCot raise the same counter. A test tells the two broadcasts apart by the type
    // of the object: a fridge or a cot that was reached by both would show 2 instead of 1.
    void ConsumableContainerRefresh() override { ++m_Refreshes; }
    void SetupCot() override { ++m_Refreshes; }
    void Serialize() override { ++m_Stored; }
    // Scripted: the placed object's own rule lets anything without a lock be
    // occupied.
    bool CanOccupy() const override { return m_CanOccupy; }
    int m_Stored = 0;
    bool m_CanOccupy = false;
    std::function<void()> m_Script;
    std::vector<bool> m_Footprint;
    int m_FootprintFlag = 0;
    // Starts below zero so that a volume that was set, even to 0, differs from one that was not.
    float m_Volume = -1.0f;
    int m_Refreshes = 0;

private:
    RegistryNames* m_Log;
};

// The scene under test with its outer links replaced by recorders. Person creation is overridden
// to give ScriptedZeb objects, while spawning, focus and camera calls end in plain fields that
// tests read or set directly. The registries and the update pass are still those of SceneGame.
class RegistryScene final : public SceneGame {
public:
    using SceneGame::SceneGame;

    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        // Each person made here is a ScriptedZeb, and Zeb() relies on that for its unchecked cast.
        // An override returning another class would make that cast invalid.
        return qf::Ref<ZebObject>(new ScriptedZeb(this, std::move(record), &m_Log));
    }
    // Records the id in place of spawning, so a person queued for background addition shows up in
    // m_Spawned and does not become active.
    void SpawnZebIfInCurrentScene(ZebObject* zeb, int) override { m_Spawned.push_back(zeb->GetID().c_str()); }
    MapObject* GetFocusObject() const override { return m_Focus; }
    void ClearFocusObject() override { m_Focus = nullptr; }
    MapObject* GetCameraLookAt() const override { return m_LookAt; }
    void SetCameraLookAt(MapObject* object) override
    {
        // The call is counted as well as stored. Setting null over null leaves m_LookAt unchanged,
        // and only the counter shows that the scene made the call.
        m_LookAt = object;
        ++m_LookAtCalls;
    }

    bool ObjectHasActionOfKind(const MapObject* object, const Symbol& kind) const override
    {
        const std::string id = object->GetID().c_str();
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // "seatFar" and "seatNear" offer the action, "lamp" does not. ANN offers it too, so that a
        // search which failed to leave out the player would be caught.
        return kind == Symbol("ACTION_TEST_SIT") && (id.rfind("seat", 0) == 0 || id == "ANN");
    }

    // Gives null for an id that has no live object, since casting a null pointer keeps it null.
    // Callers here use the result without a check, so they must name a person the save holds
    // alive.
    ScriptedZeb* Zeb(const char* id) const { return static_cast<ScriptedZeb*>(GetZeb(Symbol(id))); }
    int32_t GetMaxZebModelsLoaded() const override { return m_MaxModels; }
    // The model budget the scene reads through GetMaxZebModelsLoaded. It is 0 unless a test raises
    // it.
    int32_t m_MaxModels = 0;

    RegistryNames m_Log;
    RegistryNames m_Spawned;
    MapObject* m_Focus = nullptr;
    MapObject* m_LookAt = nullptr;
    int m_LookAtCalls = 0;
};

// Builds a full scene for each test: object types in a file, a factory that reads them, a save
// written and loaded again, then engine, world and scene on top. Each layer needs the one before
// it, and TearDown takes the scene, engine, save and factory down in reverse. Some tests call
// TearDown and SetUp between table rows, so both must work repeatedly on one fixture object, and
// pointers taken from the old scene must not be used after that.
class SceneGameRegistriesTest : public SaveGameZebsTest {
public:
    void SetUp() override
    {
        // Runs first because the code below writes under m_Root and takes its save from Game(),
        // both provided by the base fixture.
        SaveGameZebsTest::SetUp();
        ObjectsDatabaseBuilder types;
        SceneTestObjectTypes lot(types);
        lot.AddPeople();
        // The flag that marks a type as a placeable object. Types added with 0 can be created only
        // if their own or their parent's name selects a class: OBJECT_ABSTRACT_SIDE_CHAIR gives
        // nothing, while OBJECT_TRAFFICLIGHT is made.
        const int32_t object = lot.ObjectFlag();
        auto add = [&lot](const char* id, const char* parent, int32_t flags) { lot.Add(id, parent, flags); };
        add("OBJECT_TEST_LAMP", nullptr, object);
        add("OBJECT_ABSTRACT_SIDE_CHAIR", nullptr, 0);
        add("OBJECT_TEST_CHAIR", "OBJECT_ABSTRACT_SIDE_CHAIR", object);
        add("OBJECT_ABSTRACT_COT", nullptr, 0);
        add("OBJECT_TEST_COT", "OBJECT_ABSTRACT_COT", object);
        add("OBJECT_ABSTRACT_DOOR", nullptr, 0);
        add("OBJECT_TEST_DOOR", "OBJECT_ABSTRACT_DOOR", object);
        add("OBJECT_ABSTRACT_SCENEPLACABLE", nullptr, 0);
        add("OBJECT_TEST_PLACABLE", "OBJECT_ABSTRACT_SCENEPLACABLE", object);
        add("OBJECT_ABSTRACT_TOWNMAP_CAR", nullptr, 0);
        // Has no object flag on purpose: it can be created only because its parent is the town map
        // car type, which shows that the parent is looked at.
        add("OBJECT_TEST_CAR", "OBJECT_ABSTRACT_TOWNMAP_CAR", 0);
        add("OBJECT_TRAFFICLIGHT", nullptr, 0);
        add("OBJECT_TRIGGER_VOLUME", nullptr, 0);
        add("OBJECT_STARTPOS_ATHOME", nullptr, 0);
        add("OBJECT_ABSTRACT_CONSUMABLE_CONTAINER", nullptr, 0);
        add("OBJECT_TEST_FRIDGE", "OBJECT_ABSTRACT_CONSUMABLE_CONTAINER", object);
        // Nests the look one level down, as "description" inside the type's "extra" object.
        auto describe = [&types](const char* id, const char* age, const char* leftEye, const char* rightEye) {
            serialization::Object look = types.GetDatabase().CreateObject();
            look.Set("age", Symbol(age));
            look.Set("leftEye", Symbol(leftEye));
            look.Set("rightEye", Symbol(rightEye));
            serialization::Object extra = types.GetDatabase().CreateObject();
            extra.Set("description", look);
            types.AddType(id).Set("extra", extra);
        };
        describe("OBJECT_TEST_PUP", "", "EYE_BLUE", "");
        describe("OBJECT_TEST_ACTOR_LOOK", "AGE_ADULT", "EYE_BLUE", "EYE_GREEN");
        // Written with the test root in front but reloaded below without it, because the database
        // resolves the path against that root. The two names must stay in step.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/scene_types.sb", types.Image()));
        // Read before the new factory exists, so what TearDown puts back is the instance that was
        // there before this test.
        m_FactoryBefore = ObjectFactory::m_Instance;
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload("/tmp/scene_types.sb"));

        const Symbol adult = MAZDescription::AgeAdult;
        SaveGame& game = Game();
        // The save then holds just the six people added below, in this order, and tests compare
        // against that order. DEAD gets a record but no live object, so five are made. ACTOR is
        // the one person who lives in HOUSE_OTHER.
        RemoveAllZebs(game);
        AddZeb(game, "ANN", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        AddZeb(game, "BOB", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        AddZeb(game, "DEAD", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult)->SetDead(true);
        AddZeb(game, "TOD", "OBJECT_TODDLER", "HOUSE_PLAYER_HOME", MAZDescription::AgeToddler);
        AddZeb(game, "BABY", "OBJECT_INFANT", "HOUSE_PLAYER_HOME", MAZDescription::AgeToddler);
        AddZeb(game, "ACTOR", "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR", "HOUSE_OTHER", adult);
        game.SetPlayerZeb(Symbol("ANN"));
        // The scene runs on a save that has been written and read back, not on the one in memory,
        // so whatever the people need must survive storage.
        m_Save = SaveAndLoad();
        ASSERT_NE(m_Save, nullptr);
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        m_World = std::make_shared<PathCountingWorld>();
        m_Scene = std::make_unique<RegistryScene>(m_Engine.get());
        m_Scene->SetZebWorld(m_World);
        m_Scene->SetIconLayer(&m_Icons);
        // Comes last because the people are made from the save that the engine was given above.
        // World and icon layer are already in place by then.
        m_Scene->InitZebs();
    }

    void TearDown() override
    {
        // The loader outlives the test; nothing it queued may reach the next.
        ZebLoader::GetInstance()->Reset();
        // The scene goes before the engine because it was built with a raw pointer to it.
        // Resetting an empty pointer does nothing, so a test may destroy m_Scene itself
        // beforehand.
        m_Scene.reset();
        m_Engine.reset();
        m_Save.reset();
        m_Factory.reset();
        // Done after the factory is gone, so the global pointer does not keep naming a destroyed
        // object.
        ObjectFactory::m_Instance = m_FactoryBefore;
        SaveGameZebsTest::TearDown();
    }

    // A scripted object placed at the point.
    ScriptedObject* Place(const char* name, const RegistryPoint& at = RegistryPoint(0.0f, 0.0f, 0.0f),
                          const char* type = "OBJECT_TEST_LAMP")
    {
        // The new object is not owned by this function. The scene's lists keep it alive through
        // their references, so after a removal the returned pointer may dangle. A test that looks
        // at a removed object must hold its own qf::Ref first.
        auto* object = new ScriptedObject(name, &m_Scene->m_Log);
        object->SetObjectType(m_Factory->GetObjectType(Symbol(type)));
        object->SetPos(at);
        // Type and position are set before this call, so the scene receives a finished object.
        m_Scene->AddObject(object, false);
        return object;
    }
    // The person placed in the lot at the point.
    ScriptedZeb* Enter(const char* id, const RegistryPoint& at = RegistryPoint(0.0f, 0.0f, 0.0f))
    {
        // The id must belong to a living person, as the result is used at once. The person goes
        // straight into the lot without the loader or CreateObject.
        ScriptedZeb* zeb = m_Scene->Zeb(id);
        zeb->SetPos(at);
        m_Scene->AddObject(zeb, false);
        // Needed besides AddObject because the scene keeps two lists: the object list serves the
        // placement queries, the active list the people's part of the update and FindActiveZeb.
        m_Scene->AddToActiveZebs(zeb);
        return zeb;
    }

    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<AppEngine> m_Engine;
    std::shared_ptr<PathCountingWorld> m_World;
    RecordingIconLayer m_Icons;
    std::unique_ptr<RegistryScene> m_Scene;
};

TEST_F(SceneGameRegistriesTest, EveryLivingPersonGetsOneLiveObjectAndAKilledOneNoneAfterAReload)
{
    RegistryNames made;
    for (const auto& [id, zeb] : m_Scene->GetZebRegistry().GetZebs())
        made.push_back(id.c_str());
    // The order is that of the save, and DEAD is left out.
    EXPECT_EQ(made, (RegistryNames { "ANN", "BOB", "TOD", "BABY", "ACTOR" }));
    EXPECT_TRUE(m_Scene->GetZeb(Symbol("TOD"))->IsType(Symbol("OBJECT_ABSTRACT_CHILD")));
    ScriptedZeb* bob = m_Scene->Zeb("BOB");
    // Making the people a second time must add nobody and keep the existing objects. Other parts
    // of the scene may hold pointers to them, which is why the pointer itself is compared and not
    // only the count.
    m_Scene->InitZebs();
    EXPECT_EQ(m_Scene->GetZebRegistry().GetZebs().Size(), 5u);
    EXPECT_EQ(m_Scene->Zeb("BOB"), bob);

    Enter("BOB");
    // A room that only he points at: no house lists it.
    bob->m_Room = std::make_shared<Room>(nullptr, nullptr);
    // Puts him in the room's own list, so the count of 0 after the kill can come only from the
    // kill reaching the room through GetRoom().
    bob->m_Room->AddZeb(bob);
    m_Scene->KillZeb(bob);
    EXPECT_EQ(bob->m_Room->GetZebCount(), 0);
    EXPECT_TRUE(bob->IsHidden());
    EXPECT_TRUE(bob->GetZebRecord()->IsDead());
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), bob); // until the pass ends
    m_Scene->UpdateObjects(16);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), nullptr);
    // The registry by id keeps the dead person's live object for the rest of this scene. He goes
    // missing only from a scene whose people are made from a save in which he is dead.
    EXPECT_EQ(m_Scene->GetZeb(Symbol("BOB")), bob);

    ASSERT_TRUE(m_Save->Save());
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    std::shared_ptr<SaveGame> reloaded = LoadOne();
    ASSERT_NE(reloaded, nullptr);
    m_Engine->SetSaveGame(reloaded);
    // A second scene over the reloaded save. It makes its own set of people, so BOB's absence here
    // shows that the death was stored in the file.
    RegistryScene next(m_Engine.get());
    next.InitZebs();
    EXPECT_EQ(next.GetZeb(Symbol("BOB")), nullptr);
    EXPECT_NE(next.GetZeb(Symbol("ANN")), nullptr);
    // The engine gets the fixture's own save back, since it would otherwise go on with the
    // reloaded one.
    m_Engine->SetSaveGame(m_Save);
}

TEST_F(SceneGameRegistriesTest, RemovingTheEventActorKillsTheFirstActorOnly)
{
    m_Scene->RemoveEventActor();
    EXPECT_TRUE(m_Scene->GetZeb(Symbol("ACTOR"))->GetZebRecord()->IsDead());
    // The kill only queues the removal. The entry stays until the next update pass has worked
    // through the list.
    EXPECT_EQ(m_Scene->GetZebRegistry().GetRemovalList().size(), 1u);
    m_Scene->UpdateObjects(16);
    EXPECT_TRUE(m_Scene->GetZebRegistry().GetRemovalList().empty());
    for (const char* id : { "ANN", "BOB", "TOD", "BABY" })
        EXPECT_FALSE(m_Scene->GetZeb(Symbol(id))->GetZebRecord()->IsDead()) << id;
}

TEST_F(SceneGameRegistriesTest, APersonActivatedDuringThePassIsUpdatedOnceInThatFrameAfterTheOthers)
{
    ScriptedZeb* ann = Enter("ANN");
    Enter("BOB");
    ScriptedZeb* tod = m_Scene->Zeb("TOD");
    Place("lamp");
    bool heldBack = false;
    ann->m_Script = [&] {
        m_Scene->AddToActiveZebs(tod);
        // Looked up from inside the pass: TOD is queued but not yet active, so the list being
        // walked does not change under the walk.
        heldBack = m_Scene->FindActiveZeb(Symbol("TOD")) == nullptr;
        ann->m_Script = nullptr;
    };
    m_Scene->UpdateObjects(16);
    // People are updated in the people's part only, never by the object walk.
    EXPECT_EQ(m_Scene->m_Log, (RegistryNames { "ANN", "BOB", "TOD", "lamp" }));
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("TOD")), tod);
    // The second frame shows that TOD has become an ordinary member. He is updated once per frame,
    // still behind BOB and before the lamp.
    m_Scene->m_Log.clear();
    m_Scene->UpdateObjects(16);
    EXPECT_EQ(m_Scene->m_Log, (RegistryNames { "ANN", "BOB", "TOD", "lamp" }));
}

TEST_F(SceneGameRegistriesTest, AnObjectRemovedDuringThePassIsStillUpdatedThenGoneAndAnAddedOneWaits)
{
    ScriptedObject* first = Place("first");
    ScriptedObject* second = Place("second");
    ScriptedObject* late = nullptr;
    first->m_Script = [&] {
        // Outside a pass the removal takes effect at once; during one, "second" still gets its
        // update. "late" is placed in the same script but is missing from this frame's log and
        // takes its place in the next one.
        m_Scene->RemoveObject(second);
        late = Place("late");
        first->m_Script = nullptr;
    };
    m_Scene->UpdateObjects(16);
    EXPECT_EQ(m_Scene->m_Log, (RegistryNames { "first", "second" }));
    m_Scene->m_Log.clear();
    m_Scene->UpdateObjects(16);
    EXPECT_EQ(m_Scene->m_Log, (RegistryNames { "first", "late" }));
}

TEST_F(SceneGameRegistriesTest, FlaggedPeopleLeaveAfterThePassAndBackgroundAdditionsFollow)
{
    ScriptedZeb* ann = Enter("ANN");
    ScriptedZeb* bob = Enter("BOB");
    ann->m_Script = [&] {
        // BOB is flagged twice and unflagged once, and he stays. One unflag therefore undoes any
        // number of earlier flags, while ANN, flagged once, leaves after the pass.
        m_Scene->FlagZebForRemoval(bob);
        m_Scene->FlagZebForRemoval(ann);
        m_Scene->FlagZebForRemoval(bob);
        m_Scene->UnflagZebForRemoval(bob);
        m_Scene->FlagZebForBackgroundAddition(m_Scene->Zeb("TOD"));
        ann->m_Script = nullptr;
    };
    m_Scene->UpdateObjects(16);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("ANN")), nullptr);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), bob);
    // TOD is handed to SpawnZebIfInCurrentScene after the pass. The scene here only records that,
    // so the id in m_Spawned is the whole effect.
    EXPECT_EQ(m_Scene->m_Spawned, RegistryNames { "TOD" });
    EXPECT_TRUE(m_Scene->GetZebRegistry().GetRemovalList().empty());
    EXPECT_TRUE(m_Scene->GetZebRegistry().GetBackgroundAdditionList().empty());
}

TEST_F(SceneGameRegistriesTest, RemovingAPersonStoresItCancelsWhatUsesItAndKeepsItsLiveObject)
{
    ScriptedZeb* ann = Enter("ANN");
    ScriptedZeb* bob = Enter("BOB");
    m_Scene->m_Focus = bob;
    // The counter is compared with its earlier value, since entering the two people may already
    // have moved it.
    const uint32_t before = m_Scene->GetObjectChangeCounter();

    m_Scene->RemoveObject(bob);
    // Stored by the scene first, then once more by its own deactivation.
    EXPECT_EQ(bob->GetSerializeCount(), 2);
    EXPECT_EQ(m_Scene->m_Focus, nullptr);
    // Nothing was being looked at before, so only the call counter can show that removing a person
    // resets the camera.
    EXPECT_EQ(m_Scene->m_LookAtCalls, 1);
    EXPECT_EQ(m_Icons.m_RemovedActionEffects, std::vector<MapObject*> { bob });
    EXPECT_EQ(m_Icons.m_RemovedBusyEffects, std::vector<const ZebObject*> { bob });
    // ANN, who stays, drops the actions aimed at BOB. The queued ones go first and the running one
    // after them.
    EXPECT_EQ(ann->GetQueueChanges(), (RegistryNames { "cancel-queued:BOB", "cancel-current:BOB" }));
    EXPECT_FALSE(bob->IsActive());
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), nullptr);
    // The removal gives him one last game tick with 0 ms, so no time passes in it.
    EXPECT_EQ(bob->GetGameTickCount(), 1);
    EXPECT_EQ(bob->GetLastGameTickMs(), 0);
    // Removal takes him out of the lot only. The registry keeps the live object, so the same
    // person can enter again later.
    EXPECT_EQ(m_Scene->GetZeb(Symbol("BOB")), bob);
    EXPECT_TRUE(bob->IsHidden());
    EXPECT_EQ(m_Scene->GetObjectChangeCounter(), before + 1);
    EXPECT_EQ(m_Scene->FindFirstObjectOfType(Symbol("OBJECT_ADULT")), ann);
}

TEST_F(SceneGameRegistriesTest, RemovingAnObjectTakesItsFootprintOffUnlessCarriedOrScenePlacable)
{
    struct Case {
        const char* m_Type;
        bool m_Carried;
        bool m_LookAt;
        std::vector<bool> m_Footprint;
    };
    const Case cases[] = {
        { "OBJECT_TEST_LAMP", false, false, { false } },
        { "OBJECT_TEST_LAMP", true, true, {} },
        { "OBJECT_TEST_PLACABLE", false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        ScriptedObject* object = Place("object", RegistryPoint(0.0f, 0.0f, 0.0f), c.m_Type);
        // The scene's reference goes with the removal. This one keeps the object alive for the
        // checks that follow.
        qf::Ref<MapObject> held(object);
        object->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.m_Carried);
        m_Scene->m_LookAt = c.m_LookAt ? object : nullptr;
        // The counter runs on through all rows, so each row compares the difference. In the second
        // row the object is the camera's target and one call is expected, in the other two none.
        const int lookAtCalls = m_Scene->m_LookAtCalls;
        m_Scene->RemoveObject(object);
        EXPECT_EQ(object->m_Footprint, c.m_Footprint);
        EXPECT_EQ(m_Scene->m_LookAtCalls - lookAtCalls, c.m_LookAt ? 1 : 0);
        EXPECT_TRUE(object->IsHidden());
        EXPECT_TRUE(m_Scene->GetObjectList().GetObjects().empty());
    }
}

TEST_F(SceneGameRegistriesTest, CreatingAnObjectChoosesItsClassAndPlacesPeopleOnlyInTheLot)
{
    struct Case {
        const char* m_Type;
        const char* m_ID;
        bool m_TownMap;
        bool m_Made;
        bool m_Added;
        const char* m_Class; // "object", "trigger", "person"
    };
    // The last three rows concern people. NOBODY has no live object, so nothing is made. BOB on
    // the town map is returned but neither added nor activated. ANN in the house is both.
    const Case cases[] = {
        { "OBJECT_TEST_LAMP", "LAMP_1", false, true, true, "object" },
        { "OBJECT_STARTPOS_ATHOME", "START_1", false, true, true, "object" },
        { "OBJECT_TRIGGER_VOLUME", "TRIGGER_1", false, true, true, "trigger" },
        { "OBJECT_TRAFFICLIGHT", "LIGHT_1", true, true, true, "object" },
        { "OBJECT_TEST_CAR", "CAR_1", true, true, true, "object" },
        { "OBJECT_ABSTRACT_SIDE_CHAIR", "CHAIR_1", false, false, false, "" },
        { "OBJECT_UNKNOWN", "NONE_1", false, false, false, "" },
        { "OBJECT_ADULT", "NOBODY", false, false, false, "" },
        { "OBJECT_ADULT", "BOB", true, true, false, "person" },
        { "OBJECT_ADULT", "ANN", false, true, true, "person" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Type) + " " + c.m_ID);
        if (c.m_TownMap)
            m_World->PrepareWorldMacromap(false, false);
        else
            m_World->PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
        // Objects from earlier rows stay in the scene, so the row is judged by growth, not by the
        // total.
        const size_t before = m_Scene->GetObjectList().GetObjects().size();
        MapObject* made = m_Scene->CreateObject(Symbol(c.m_Type), RegistryPoint(48.0f, 0.0f, 80.0f), 2, Symbol(c.m_ID),
                                                ObjectRecord(), false);
        EXPECT_EQ(made != nullptr, c.m_Made);
        EXPECT_EQ(m_Scene->GetObjectList().GetObjects().size() - before, c.m_Added ? 1u : 0u);
        // A row that makes nothing ends here, after both its null result and the unchanged list
        // have been checked.
        if (made == nullptr)
            continue;
        EXPECT_EQ(made->GetID(), Symbol(c.m_ID));
        const std::string kind = c.m_Class;
        EXPECT_EQ(dynamic_cast<TriggerVolume*>(made) != nullptr, kind == "trigger");
        auto* zeb = dynamic_cast<ZebObject*>(made);
        EXPECT_EQ(zeb != nullptr, kind == "person");
        if (zeb != nullptr) {
            EXPECT_EQ(zeb->IsActive(), c.m_Added);
            EXPECT_EQ(m_Scene->FindActiveZeb(Symbol(c.m_ID)) != nullptr, c.m_Added);
        } else {
            // The position 48, 0, 80 fits tiles of 32 units: 48 / 32 is 1.5 and gives column 1, 80
            // / 32 is 2.5 and gives row 2, on storey 0.
            EXPECT_EQ(made->GetTilePosition(), Tile(1, 2, 0));
        }
    }

    using Class = SceneGame::CreatedObjectClass;
    const uint32_t object = MapObject::Object;
    // The flag alone would give Plain. A known parent or a known type name wins over it, which the
    // trigger volume case below confirms for the type's own name.
    EXPECT_EQ(SceneGame::ChooseObjectClass(Symbol("OBJECT_X"), Symbol("OBJECT_ABSTRACT_TOWNMAP_CAR"), object),
              Class::TownCar);
    EXPECT_EQ(SceneGame::ChooseObjectClass(Symbol("OBJECT_TRAFFICLIGHT"), Symbol(), 0), Class::TrafficLight);
    EXPECT_EQ(SceneGame::ChooseObjectClass(Symbol("OBJECT_TRIGGER_VOLUME"), Symbol(), object), Class::TriggerVolume);
    EXPECT_EQ(SceneGame::ChooseObjectClass(Symbol("OBJECT_X"), Symbol(), object), Class::Plain);
    // The same unknown type as the line above but without the object flag: nothing can be made
    // from it.
    EXPECT_EQ(SceneGame::ChooseObjectClass(Symbol("OBJECT_X"), Symbol(), 0), Class::None);
}

TEST_F(SceneGameRegistriesTest, APersonCreatedOnATileStandsOnTheChairOrForABabyTheCot)
{
    struct Case {
        const char* m_Type;
        const char* m_ID;
        std::vector<const char*> m_Here; // types placed on the tile, in order
        int m_Support;                   // index into m_Here, -1 for none
    };
    // A grown person takes the chair wherever it stands in the order, and without one the last
    // object placed: with lamp and door it is the door, index 1. A cot means nothing special to an
    // adult, so with cot and lamp the lamp wins. The baby picks the cot even though a chair was
    // placed later.
    const Case cases[] = {
        { "OBJECT_ADULT", "ANN", {}, -1 },
        { "OBJECT_ADULT", "ANN", { "OBJECT_TEST_LAMP", "OBJECT_TEST_DOOR" }, 1 },
        { "OBJECT_ADULT", "ANN", { "OBJECT_TEST_LAMP", "OBJECT_TEST_CHAIR", "OBJECT_TEST_DOOR" }, 1 },
        { "OBJECT_ADULT", "ANN", { "OBJECT_TEST_COT", "OBJECT_TEST_LAMP" }, 1 },
        { "OBJECT_INFANT", "BABY", { "OBJECT_TEST_LAMP", "OBJECT_TEST_COT", "OBJECT_TEST_CHAIR" }, 1 },
    };
    Model model;
    m_World->PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_ID) + " " + std::to_string(c.m_Here.size()));
        // Also takes out the person created by the row before, so each row starts with an empty
        // tile.
        m_Scene->RemoveObjectAll();
        std::vector<MapObject*> here;
        for (const char* type : c.m_Here) {
            ScriptedObject* object = Place("here", RegistryPoint(40.0f, 0.0f, 40.0f), type);
            // Only objects with a model stand under people.
            object->SetModel(&model);
            here.push_back(object);
        }
        // Added last in each row, so it would win both as a chair and as the latest object if the
        // model were not asked for. In the first row it is the only object there, and the expected
        // support is still null.
        Place("modelless", RegistryPoint(40.0f, 0.0f, 40.0f), "OBJECT_TEST_CHAIR");
        auto* zeb = static_cast<ZebObject*>(m_Scene->CreateObject(Symbol(c.m_Type), RegistryPoint(40.0f, 0.0f, 40.0f), 0,
                                                                  Symbol(c.m_ID), ObjectRecord(), true));
        ASSERT_NE(zeb, nullptr);
        EXPECT_EQ(zeb->GetActivationSupport(), c.m_Support < 0 ? nullptr : here[size_t(c.m_Support)]);
        // The model is a local of this test, and the objects may live on in the scene. The
        // pointers are cleared in each row so that none of them outlives it.
        for (MapObject* object : here)
            object->SetModel(nullptr);
    }
}

TEST_F(SceneGameRegistriesTest, PeopleAndObjectsOnATileCompareTheStoreyToo)
{
    // Both stand at the same x and z and differ in height only: 0 is storey 0 and 96 is storey 1.
    ScriptedZeb* ann = Enter("ANN", RegistryPoint(40.0f, 0.0f, 40.0f));
    ScriptedZeb* bob = Enter("BOB", RegistryPoint(40.0f, 96.0f, 40.0f));
    EXPECT_EQ(m_Scene->GetZebsAt(Tile(1, 1, 0)), std::vector<ZebObject*> { ann });
    EXPECT_EQ(m_Scene->GetZebsAt(Tile(1, 1, 1)), std::vector<ZebObject*> { bob });
    EXPECT_TRUE(m_Scene->IsZebAt(RegistryPoint(50.0f, 10.0f, 60.0f), nullptr));
    // The second argument is a person to ignore. ANN is the only one on that tile and storey, so
    // without her it counts as free.
    EXPECT_FALSE(m_Scene->IsZebAt(RegistryPoint(50.0f, 10.0f, 60.0f), ann));
    EXPECT_FALSE(m_Scene->IsZebAt(RegistryPoint(50.0f, 200.0f, 60.0f), nullptr));
    ScriptedObject* lamp = Place("lamp", RegistryPoint(40.0f, 96.0f, 40.0f));
    EXPECT_FALSE(m_Scene->IsObjectAt(Symbol("OBJECT_TEST_LAMP"), RegistryPoint(40.0f, 0.0f, 40.0f), true));
    EXPECT_TRUE(m_Scene->IsObjectAt(Symbol("OBJECT_TEST_LAMP"), RegistryPoint(40.0f, 96.0f, 40.0f), false));
    // Both BOB and the lamp stand on this tile. The one added to the scene first is returned.
    EXPECT_EQ(m_Scene->GetObjectAt(Tile(1, 1, 1), false), bob);
    std::vector<MapObject*> out { lamp };
    // The list passed in already holds the lamp, and it comes out once, behind BOB. The call
    // empties the list before filling it; appending would have given lamp, BOB, lamp.
    m_Scene->GetObjectsAt(Tile(1, 1, 1), out, false);
    EXPECT_EQ(out, (std::vector<MapObject*> { bob, lamp }));
    // This query appends instead. The two entries from before stay, and ANN and BOB follow, so BOB
    // is in the list twice. A caller who wants only the new matches must clear the list first.
    m_Scene->FindObjectsByType(Symbol("OBJECT_ABSTRACT_ZEB"), out);
    EXPECT_EQ(out, (std::vector<MapObject*> { bob, lamp, ann, bob }));
}

TEST_F(SceneGameRegistriesTest, TypeQueriesTakeTheFirstOnATieAndPreferTheCarriedObject)
{
    ScriptedObject* farDoor = Place("far", RegistryPoint(200.0f, 0.0f, 0.0f), "OBJECT_TEST_DOOR");
    ScriptedObject* doorA = Place("doorA", RegistryPoint(10.0f, 0.0f, 30.0f), "OBJECT_TEST_DOOR");
    ScriptedObject* doorB = Place("doorB", RegistryPoint(30.0f, 0.0f, 10.0f), "OBJECT_TEST_DOOR");
    const RegistryPoint origin(0.0f, 0.0f, 0.0f);
    // doorA and doorB are equally far from the origin: 10 * 10 + 30 * 30 is 1000 for both. The one
    // placed first wins the tie.
    EXPECT_EQ(m_Scene->FindObjectByParentTypeNearest(Symbol("OBJECT_ABSTRACT_DOOR"), origin, false), doorA);
    // The x/z distance ignores the height; the 3-D one does not.
    doorB->SetPos(RegistryPoint(30.0f, 500.0f, 10.0f));
    EXPECT_EQ(m_Scene->FindObjectByParentTypeNearest(Symbol("OBJECT_ABSTRACT_DOOR"), origin, false), doorA);
    // With height counted, doorB is at 1000 + 500 * 500 = 251000 squared, so doorA is the clear
    // winner here and not the winner of a tie.
    EXPECT_EQ(m_Scene->FindObjectByTypeNearest(Symbol("OBJECT_ABSTRACT_DOOR"), origin, false), doorA);
    doorA->SetPos(RegistryPoint(300.0f, 0.0f, 0.0f));
    // Squared distances are now 90000 for doorA, 40000 for the far door and 251000 for doorB, so
    // the far one wins. By x and z alone doorB would still be nearest with 1000.
    EXPECT_EQ(m_Scene->FindObjectByTypeNearest(Symbol("OBJECT_ABSTRACT_DOOR"), origin, false), farDoor);
    EXPECT_EQ(m_Scene->FindObjectByTypeNearest(Symbol("OBJECT_ABSTRACT_DOOR"), origin, true), nullptr);

    m_Scene->RemoveObjectAll();
    ScriptedObject* first = Place("first", origin, "OBJECT_TEST_DOOR");
    ScriptedObject* carried = Place("carried", origin, "OBJECT_TEST_DOOR");
    ScriptedObject* last = Place("last", origin, "OBJECT_TEST_DOOR");
    const Symbol door("OBJECT_ABSTRACT_DOOR");
    EXPECT_EQ(m_Scene->GetObjectAtByType(door, Tile(0, 0, 0), false), first);
    // The last argument turns the choice round: without it the first match on the tile is
    // returned, with it the last one, unless an object is being carried.
    EXPECT_EQ(m_Scene->GetObjectAtByType(door, Tile(0, 0, 0), true), last);
    carried->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    // The carried door sits in the middle of the list, so neither the first-match nor the
    // last-match rule could have picked it.
    EXPECT_EQ(m_Scene->GetObjectAtByType(door, Tile(0, 0, 0), true), carried);
    EXPECT_EQ(m_Scene->GetObjectAtByType(door, Tile(0, 1, 0), true), nullptr);
}

TEST_F(SceneGameRegistriesTest, AChildIsFoundByItsOwnIdAndAHouseWithoutAChildObjectHasNoChildren)
{
    Enter("ANN");
    Enter("TOD");
    EXPECT_EQ(m_Scene->FindChildZeb(Symbol("TOD")), m_Scene->GetZeb(Symbol("TOD")));
    // ANN is in the lot as well, so it is her type that rules her out, not her absence.
    EXPECT_EQ(m_Scene->FindChildZeb(Symbol("ANN")), nullptr);
    EXPECT_TRUE(m_Scene->HouseContainsChildren(Symbol("HOUSE_PLAYER_HOME")));
    EXPECT_FALSE(m_Scene->HouseContainsChildren(Symbol("HOUSE_OTHER")));

    // An occupant without a live object (a person added to the save after
    // the scene made its people) is skipped, not read.
    AddZeb(*m_Save, "NEWCOMER", "OBJECT_ADULT", "HOUSE_OTHER", MAZDescription::AgeAdult);
    EXPECT_FALSE(m_Scene->HouseContainsChildren(Symbol("HOUSE_OTHER")));
}

TEST_F(SceneGameRegistriesTest, FlagSaveIdAndActionQueriesAndTheBroadcastsReachTheRightObjects)
{
    const RegistryPoint origin(0.0f, 0.0f, 0.0f);
    // She stands at 1, 0, 1, on the same tile as lamp and fridge, and enters first. She therefore
    // leads the results wherever her flags match.
    ScriptedZeb* ann = Enter("ANN", RegistryPoint(1.0f, 0.0f, 1.0f));
    ScriptedObject* lamp = Place("lamp", origin);
    ScriptedObject* fridge = Place("fridge", origin, "OBJECT_TEST_FRIDGE");
    ScriptedObject* cot = Place("cot", RegistryPoint(64.0f, 0.0f, 0.0f), "OBJECT_TEST_COT");
    lamp->SetObjectFlags(MapObject::Selectable);
    fridge->SetObjectFlags(MapObject::Object);
    fridge->m_FootprintFlag = 4;

    // A person's flags are its type's (ObjectZeb) and, in house mode at its
    // own home, Selectable: ANN is reset there, in the scene as it runs.
    m_World->PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    // The reset depends on the running scene, which this test has not started. It is registered by
    // hand for this one call and taken off again right after.
    IPlacedObjectScene::SetCurrent(m_Scene.get());
    ann->ResetZeb(nullptr);
    IPlacedObjectScene::SetCurrent(nullptr);
    ASSERT_TRUE(ann->HasObjectFlag(MapObject::Selectable));
    EXPECT_EQ(m_Scene->FindObjectWithFlagsAt(Tile(0, 0, 0), MapObject::Object), fridge);
    // One common flag is enough. ANN has Selectable but not Object, as the line above shows by
    // passing her over, and she still matches the combined mask.
    EXPECT_EQ(m_Scene->FindObjectWithFlagsAt(Tile(0, 0, 0), MapObject::Object | MapObject::Selectable), ann);
    EXPECT_EQ(m_Scene->FindObjectWithFlagsAt(Tile(2, 0, 0), MapObject::Object), nullptr);
    struct FlagCase {
        uint32_t m_ObjectFlags;
        int32_t m_FootprintFlags;
        std::vector<MapObject*> m_Expected;
    };
    // A 0 means that this filter is not applied. When both are given, both must match: the fridge
    // has the footprint flag but is not Selectable, so the last row finds nothing.
    const FlagCase flagCases[] = {
        { 0, 0, { ann, lamp, fridge } },
        { MapObject::Object, 0, { fridge } },
        { MapObject::Selectable, 0, { ann, lamp } },
        { 0, 4, { fridge } },
        { MapObject::Selectable, 4, {} },
    };
    for (const FlagCase& c : flagCases) {
        // The list starts with an object from another tile. Its absence from each expected result
        // shows that the call clears the list first.
        std::vector<MapObject*> out { cot };
        m_Scene->GetObjectsWithFlagsAt(Tile(0, 0, 0), c.m_ObjectFlags, c.m_FootprintFlags, out, false);
        EXPECT_EQ(out, c.m_Expected) << c.m_ObjectFlags << " " << c.m_FootprintFlags;
    }

    auto database = std::make_shared<serialization::Database>();
    // Each record is an object of the shared database with nothing but a save id in it. The
    // database is kept alive by the local pointer while the records are in use.
    auto withSaveId = [&database](int32_t sid) {
        serialization::Object object = database->CreateObject();
        object.Set<int32_t>("sid", sid);
        return ObjectRecord(object);
    };
    fridge->SetRecord(withSaveId(7));
    m_Scene->Zeb("BOB")->SetRecord(withSaveId(9));
    EXPECT_EQ(m_Scene->FindObjectBySaveID(7, false), fridge);
    // The search covers the people's registry as well as the placed objects, so BOB is found
    // though he has not entered the lot.
    EXPECT_EQ(m_Scene->FindObjectBySaveID(9, false), m_Scene->GetZeb(Symbol("BOB"))); // not placed
    EXPECT_EQ(m_Scene->FindObjectBySaveID(8, false), nullptr);
    // 0 is no save id: it names none of the objects that have none.
    EXPECT_EQ(m_Scene->FindObjectBySaveID(0, false), nullptr);

    // The player (ANN, nearest to the origin and offering the action) is
    // never the closest object with an action.
    ScriptedObject* farSeat = Place("seatFar", RegistryPoint(90.0f, 0.0f, 0.0f));
    ScriptedObject* nearSeat = Place("seatNear", RegistryPoint(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Scene->FindClosestObjectWithAction(origin, Symbol("ACTION_TEST_SIT")), nearSeat);
    // Measured from the point given: at x 100 the far seat is 10 away and the near one 70, the
    // reverse of the order seen from the origin.
    EXPECT_EQ(m_Scene->FindClosestObjectWithAction(RegistryPoint(100.0f, 0.0f, 0.0f), Symbol("ACTION_TEST_SIT")),
              farSeat);
    EXPECT_EQ(m_Scene->FindClosestObjectWithAction(origin, Symbol("ACTION_OTHER")), nullptr);

    m_Scene->SetMapObjectsVolume(0.5f);
    EXPECT_EQ(lamp->m_Volume, 0.5f);
    EXPECT_EQ(cot->m_Volume, 0.5f);
    m_Scene->RefreshConsumableContainers();
    m_Scene->RefreshCotIconVisibility();
    // Each broadcast picks its targets by parent type. The fridge and the cot got one call each
    // and the lamp none.
    EXPECT_EQ(fridge->m_Refreshes, 1);
    EXPECT_EQ(cot->m_Refreshes, 1);
    EXPECT_EQ(lamp->m_Refreshes, 0);
    m_Scene->InvalidatePathfinding();
    EXPECT_EQ(m_World->m_PathCacheInvalidations, 1);
    EXPECT_EQ(ann->GetPathInvalidations(), 1);
    // The world's cache is dropped once, and only people in the lot are told to drop their paths.
    // BOB has a live object but has not entered.
    EXPECT_EQ(m_Scene->Zeb("BOB")->GetPathInvalidations(), 0);
}

TEST_F(SceneGameRegistriesTest, LooksFromATypeFillAnEmptyAgeAndRightEye)
{
    struct Case {
        const char* m_Type;
        Symbol m_Age;
        const char* m_RightEye;
    };
    // The second type states its own age and right eye, and both are kept: EYE_GREEN is not
    // replaced by the left eye's EYE_BLUE. An unknown type still gives a usable adult description.
    const Case cases[] = {
        { "OBJECT_TEST_PUP", MAZDescription::AgeDog, "EYE_BLUE" },
        { "OBJECT_TEST_ACTOR_LOOK", Symbol("AGE_ADULT"), "EYE_GREEN" },
        { "OBJECT_UNKNOWN", MAZDescription::AgeAdult, "" },
    };
    for (const Case& c : cases) {
        const MAZDescription look = m_Scene->GetMAZDescriptionFromType(Symbol(c.m_Type));
        EXPECT_EQ(look.m_Age, c.m_Age) << c.m_Type;
        EXPECT_EQ(look.m_RightEye, Symbol(c.m_RightEye)) << c.m_Type;
        EXPECT_EQ(look.m_ListIndex, -1) << c.m_Type;
    }
}

TEST_F(SceneGameRegistriesTest, RemovingAllButThePlayerStoresAndRemovesTheRest)
{
    ScriptedZeb* ann = Enter("ANN");
    ScriptedZeb* bob = Enter("BOB");
    ScriptedObject* lamp = Place("lamp");
    // Keeps the lamp alive past its removal, for the checks at the end. The people need no such
    // reference because the registry keeps them.
    qf::Ref<MapObject> heldLamp(lamp);
    m_Scene->RemoveObjectAllNonPlayer();
    EXPECT_EQ(m_Scene->GetObjectList().GetObjects().size(), 1u);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("ANN")), ann);
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), nullptr);
    // The player is neither removed nor stored by this call.
    EXPECT_EQ(ann->GetSerializeCount(), 0);
    // Stored once before the removal, once more as a person by it and once
    // by its own deactivation.
    EXPECT_EQ(bob->GetSerializeCount(), 3);
    EXPECT_EQ(lamp->m_Stored, 1);
    EXPECT_TRUE(lamp->IsHidden());
    // The call must not leave the list in its pass state. Later additions and removals would then
    // be held back as if a pass were still going on.
    EXPECT_FALSE(m_Scene->GetObjectList().IsUpdatePassRunning());
}

TEST_F(SceneGameRegistriesTest, TheLoaderPlacesAPersonInTheLotAtOnceOrNextUpdateAndNobodyOnTheTownMap)
{
    struct Case {
        const char* m_Name;
        int32_t m_StartState;
        bool m_Background;
        bool m_Placed;
    };
    const Case cases[] = {
        { "foreground", 97, false, true },
        { "background", 97, true, true },
        { "town map, foreground", 98, false, false },
        { "town map, background", 98, true, false },
    };
    for (const Case& c : cases) {
        m_Scene->Start(c.m_StartState, SceneGame::kStateLoadingChange);
        ASSERT_EQ(IPlacedObjectScene::GetCurrent(), m_Scene.get()) << c.m_Name;
        ZebLoader& loader = *ZebLoader::GetInstance();
        // Fetched anew in each row, because the end of the loop body destroys the scene and its
        // people.
        ScriptedZeb* bob = m_Scene->Zeb("BOB");
        int completions = 0;
        loader.LoadZeb(Symbol("BOB"), RegistryPoint(32.0f, 0.0f, 16.0f), 3, [&completions] { ++completions; },
                       c.m_Background);
        // Only a background load into a lot is left waiting. A foreground one has placed the
        // person by the time LoadZeb returns, and on the town map nothing is counted as waiting.
        const bool waits = c.m_Background && c.m_Placed;
        EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), waits ? 1 : 0) << c.m_Name;
        EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")) != nullptr, c.m_Placed && !waits) << c.m_Name;
        ASSERT_TRUE(FinishZebLoads(loader)) << c.m_Name;
        EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), 0) << c.m_Name;
        // The callback belongs to a successful placement. On the town map the request ends without
        // calling it, so callers there must not wait for it.
        EXPECT_EQ(completions, c.m_Placed ? 1 : 0) << c.m_Name;
        // The loader places the live object that the registry already had and does not make a
        // second one.
        EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), c.m_Placed ? bob : nullptr) << c.m_Name;
        EXPECT_EQ(m_Scene->GetObjectList().GetObjects().size(), c.m_Placed ? 1u : 0u) << c.m_Name;
        EXPECT_EQ(bob->m_ModelLoadingOrLoaded, c.m_Placed) << c.m_Name;
        if (c.m_Placed) {
            EXPECT_EQ(bob->GetPos().getX(), 32.0f) << c.m_Name;
            EXPECT_EQ(bob->GetFacing(), 3) << c.m_Name;
        }
        // Ending the scene also takes it off as the current one, which the next line checks.
        m_Scene->End(true);
        EXPECT_EQ(IPlacedObjectScene::GetCurrent(), nullptr) << c.m_Name;
        // Each row on a fresh scene and save.
        TearDown();
        SetUp();
    }
}

TEST_F(SceneGameRegistriesTest, ALoadWaitingWhenTheSceneEndsPlacesNobodyAndTheCountComesBack)
{
    m_Scene->Start(97, SceneGame::kStateLoadingChange);
    ZebLoader::GetInstance()->LoadZeb(Symbol("BOB"), RegistryPoint(0.0f, 0.0f, 0.0f), 0, {}, true);
    EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), 1);
    m_Scene->End(true);
    // The end of the scene takes the waiting load out of the count itself, while the loader has
    // not yet run again.
    EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), 0);
    ZebLoader::GetInstance()->Update();
    EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), nullptr);
    // The loader's later update must not count the same load down a second time, which would give
    // -1 here.
    EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), 0);
    // A destroyed scene leaves no registration behind.
    m_Scene->Start(97, SceneGame::kStateLoadingChange);
    // Destroyed without End, so the destructor alone has to clear the current scene. TearDown
    // copes with the empty pointer.
    m_Scene.reset();
    EXPECT_EQ(IPlacedObjectScene::GetCurrent(), nullptr);
}

TEST_F(SceneGameRegistriesTest, BurningObjectsAreListedOnceInTheOrderTheyCaughtFire)
{
    ScriptedObject* a = Place("a");
    ScriptedObject* b = Place("b");
    ScriptedObject* c = Place("c");
    m_Scene->AddBurningObject(*a);
    m_Scene->AddBurningObject(*b);
    // Adding a listed object again changes nothing: it is not doubled and keeps its first place.
    // The second removal of b is likewise without effect, so the list ends as a, c.
    m_Scene->AddBurningObject(*a);
    m_Scene->AddBurningObject(*c);
    m_Scene->RemoveBurningObject(*b);
    m_Scene->RemoveBurningObject(*b);
    EXPECT_EQ(m_Scene->GetBurningObjects(), (std::vector<MapObject*> { a, c }));
}

TEST_F(SceneGameRegistriesTest, StartingWithoutALotLoadedEmptiesTheObjectListAndWithOneKeepsIt)
{
    for (const bool loaded : { false, true }) {
        ScriptedObject* lamp = Place("lamp");
        const qf::Ref<MapObject> held(lamp);
        // One pass runs before the start so that the lamp is in the tick list as well as in the
        // object list. Both lists are then checked for being emptied or kept.
        m_Scene->UpdateObjects(0);
        if (loaded)
            m_World->PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
        m_Scene->Start(97, SceneGame::kStateLoadingChange);
        EXPECT_EQ(m_Scene->GetObjectList().GetObjects().size(), loaded ? 1u : 0u) << loaded;
        EXPECT_EQ(m_Scene->GetObjectList().GetTickList().size(), loaded ? 1u : 0u) << loaded;
        // The list's references went with it: the test's is the last one.
        EXPECT_EQ(held->GetRefCount(), loaded ? 3 : 1) << loaded;
        m_Scene->End(true);
        // Each row on a fresh scene and save.
        TearDown();
        SetUp();
    }
}

TEST_F(SceneGameRegistriesTest, LeavingForALotPreloadsItsPeopleWithinTheModelBudget)
{
    struct Case {
        const char* m_Name;
        const char* m_From;
        int32_t m_MaxModels;
        std::vector<std::string> m_Preloaded;
    };
    // A budget of 3 less the one loaded model leaves room for BOB and TOD, and BABY, next in the
    // save's order, is left out. A budget of 1 is already spent by ANN. Coming from the town,
    // nobody is preloaded even with room for ten.
    const Case cases[] = {
        // ANN is loaded already: one model of the budget of three is used.
        { "budget left for two", "HOUSE_OTHER", 3, { "BOB", "TOD" } },
        { "budget used up", "HOUSE_OTHER", 1, {} },
        { "from the town", "TOWN", 10, {} },
    };
    for (const Case& c : cases) {
        m_Scene->Start(97, SceneGame::kStateLoadingChange);
        m_Scene->SetLocation(Symbol(c.m_From));
        m_Scene->m_MaxModels = c.m_MaxModels;
        // Set by hand, as if her model had been loaded earlier. It uses up budget but needs no new
        // load.
        m_Scene->Zeb("ANN")->m_ModelLoadingOrLoaded = true;
        m_Scene->ChangeSceneWithFade(AppEngine::kSceneGame, 97, Symbol("HOUSE_PLAYER_HOME"));
        // Holds in all rows, even where nothing is preloaded: the mark for the next lot does not
        // depend on the budget.
        EXPECT_TRUE(m_Scene->Zeb("ANN")->m_NeededByNextLot) << c.m_Name;
        EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), static_cast<int32_t>(c.m_Preloaded.size())) << c.m_Name;
        // The loads are still waiting at this point, so the models can be checked only after the
        // loader has finished them.
        ASSERT_TRUE(FinishZebLoads()) << c.m_Name;
        std::vector<std::string> preloaded;
        // ANN is left out because her flag was set above and says nothing about a preload. ACTOR
        // lives in another house and must stay unloaded.
        for (const char* id : { "BOB", "TOD", "BABY", "ACTOR" }) {
            if (m_Scene->Zeb(id)->m_ModelLoadingOrLoaded)
                preloaded.push_back(id);
        }
        EXPECT_EQ(preloaded, c.m_Preloaded) << c.m_Name;
        EXPECT_EQ(m_Scene->GetBackgroundLoadCount(), 0) << c.m_Name;
        // A preload places nobody.
        EXPECT_EQ(m_Scene->FindActiveZeb(Symbol("BOB")), nullptr) << c.m_Name;
        m_Scene->End(true);
        // Each row on a fresh scene and save.
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace qf::app::test
