// The live person: entering and leaving the lot and the registry of live
// people, its life cycle, per-frame update, game tick and model loading, and
// its neutral answers.
#include "people/live/ZebObject.h"

#include "savegame/MotiveFactory.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "savegame/ZebRecord.h"
#include "people/live/PersistenceTestSupport.h"
#include "people/live/TriggerVolume.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/Time.h"
#include "maz/MAZModelFactory.h"
#include "symbols/Tweaks.h"
#include "microedition/m3g/Group.h"
#include "world/model/ModelTestSupport.h"
#include "people/live/FashionDesignComponent.h"
#include "goals/IGoalKeeper.h"
#include "people/live/MinigameComponent.h"
#include "people/live/DollComponent.h"
#include "people/live/FishyComponent.h"
#include "people/live/GhostComponent.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/QuietSceneTestSupport.h"
#include "world/live/ZebLoader.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/Moodgem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Takes a live person through construction, Init, model loading, Activate, frame updates and game
// ticks, and Deactivate, and checks its state and what it tells its surroundings. The later tests
// share LifeScene, which stands in for world, player and goal keeper, and ObservedZeb, which notes
// calls such as saves and changes of needs. LifeActions and FixedClock replace the global action
// definitions and clock and put them back when they are destroyed. Init has to come before
// Activate, since it fills the queue that activation starts from.
qf::Ref<ZebObject> MakeZeb(const char* id, ISceneGame* scene = nullptr)
{
    qf::Ref<ZebObject> zeb = new ZebObject(scene, nullptr);
    zeb->Init(Symbol(id), Symbol("OBJECT_ADULT"));
    return zeb;
}

// Being made and given an ID is not enough to be found: the lookup is still null after Init and
// succeeds from Activate until Deactivate.
TEST(ZebObject, ActivationEntersTheRegistryAndDeactivationLeavesIt)
{
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_active");
    EXPECT_TRUE(zeb->HasObjectFlag(MapObject::ObjectZeb));
    EXPECT_TRUE(zeb->IsType(Symbol("OBJECT_ADULT")));
    EXPECT_EQ(IZebObject::Find(Symbol("zeb_active")), nullptr);

    qf::Ref<MapObject> bed = new MapObject(Symbol("OBJECT_BED"), Symbol("bed_1"));
    // Tiles are 32 units wide, so 32 and 64 fall on tile 1, 2. The bed is handed in as what the
    // person is placed on and is kept as its activation support.
    zeb->Activate(MapObject::Point3(32.0f, 0.0f, 64.0f), 2, bed.get());
    zeb->LoadZebModelsInCallingThread();
    EXPECT_TRUE(zeb->IsActive());
    EXPECT_TRUE(zeb->m_InScene);
    EXPECT_TRUE(zeb->m_ModelLoadingOrLoaded);
    EXPECT_EQ(zeb->GetActivationSupport(), bed.get());
    EXPECT_EQ(zeb->GetTilePosition(), Tile(1, 2, 0));
    EXPECT_EQ(IZebObject::Find(Symbol("zeb_active")), zeb.get());

    zeb->Deactivate();
    EXPECT_FALSE(zeb->IsActive());
    EXPECT_FALSE(zeb->m_InScene);
    EXPECT_EQ(IZebObject::Find(Symbol("zeb_active")), nullptr);

    // A person released while still in the lot leaves no stale entry, even
    // while the game shuts down and skips the rest of its clean-up.
    TestAppEngine engine;
    for (const bool shuttingDown : {false, true}) {
        engine.SetShuttingDown(shuttingDown);
        qf::Ref<ZebObject> released = MakeZeb("zeb_released");
        released->Activate(MapObject::Point3(), 0, nullptr);
        ASSERT_EQ(IZebObject::Find(Symbol("zeb_released")), released.get());
        // Drops the last reference with no Deactivate before it, so the registry entry has to be
        // removed by the person's own destruction. Left behind, it would point at freed memory.
        released.reset();
        EXPECT_EQ(IZebObject::Find(Symbol("zeb_released")), nullptr) << shuttingDown;
    }
}

TEST(ZebObject, NeutralAnswersAndTheStateTheSceneSets)
{
    TestAppEngine engine;
    RecordingSceneGame scene;
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_calls", &scene);
    EXPECT_FALSE(zeb->RestoreRealTimeActionState(12.0f)) << "no second pass wanted";

    // A saved state counts only at the place where it was written.
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zebObject = database->CreateObject();
    zebObject.Set("zebid", Symbol("zeb_saved"));
    zebObject.Set("object_record", database->CreateObject());
    auto record = std::make_shared<ZebRecord>(nullptr, database, zebObject);
    qf::Ref<ZebObject> saved = new ZebObject(&scene, record);
    // The record already has an object_record, but that alone does not make a saved state. The
    // mark appears once WriteRestorableState has written one.
    EXPECT_FALSE(saved->IsPersistenceMarkedValid());
    test::WriteRestorableState(*record, Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_TRUE(saved->IsPersistenceMarkedValid());
    EXPECT_TRUE(saved->IsPersistenceValid(Symbol("HOUSE_PLAYER_HOME")));
    EXPECT_FALSE(saved->IsPersistenceValid(Symbol("HOUSE_OTHER")));

    zeb->GotoWorkMessageShown();
    EXPECT_FALSE(zeb->GoToWorkMessageNeeded()) << "no career";
    EXPECT_EQ(zeb->GetWorkAction(), Symbol(ACTION_GOTOWORK));
    EXPECT_FALSE(zeb->IsPlayerZeb());
    EXPECT_FALSE(zeb->StartSeaSickness()) << "without a record its age is unknown";
    // Being told of an event does not complete it. The event counts as completed after
    // CompleteEvent below.
    EXPECT_FALSE(zeb->RespondToEvent(Symbol("EVENT_FIRE"), nullptr, nullptr));
    EXPECT_FALSE(zeb->HasCompletedEvent(Symbol("EVENT_FIRE")));
    zeb->CompleteEvent(Symbol("EVENT_FIRE"));
    EXPECT_TRUE(zeb->HasCompletedEvent(Symbol("EVENT_FIRE")));
}

// The registered scene is a condition as well as a fallback: with none registered, even a person
// whose own scene places objects reaches nothing. Once one is registered, the person's own scene
// is preferred if it can place objects.
TEST(ZebObject, ReachesPlacedObjectsThroughItsOwnSceneElseTheRegisteredOne)
{
    test::QuietScene own;
    test::QuietScene registered;
    RecordingSceneGame gameOnly;
    // The current scene is global, so it is remembered here and put back after the loop for the
    // tests that follow.
    IPlacedObjectScene* const before = IPlacedObjectScene::GetCurrent();
    const struct Case {
        const char* what;
        ISceneGame* scene;
        IPlacedObjectScene* current;
        const IPlacedObjectScene* reached;
    } cases[] = {
        {"its own scene, while another is registered", &own, &registered, &own},
        {"its own scene once no scene is registered: none", &own, nullptr, nullptr},
        {"a scene that places no objects: the registered one", &gameOnly, &registered, &registered},
        {"no scene: the registered one", nullptr, &registered, &registered},
        {"neither", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        IPlacedObjectScene::SetCurrent(c.current);
        const qf::Ref<ZebObject> zeb = MakeZeb("zeb_placing", c.scene);
        EXPECT_EQ(zeb->GetPlacedObjectScene(), c.reached) << c.what;
    }
    IPlacedObjectScene::SetCurrent(before);
}

TEST(TriggerVolume, IsAPlacedObjectOfItsTypeForItsScene)
{
    RecordingSceneGame scene;
    qf::Ref<MapObject> volume = new TriggerVolume(&scene, Symbol("OBJECT_TRIGGER"));
    EXPECT_TRUE(volume->IsType(Symbol("OBJECT_TRIGGER")));
    EXPECT_EQ(static_cast<TriggerVolume*>(volume.get())->GetScene(), &scene);
}

// The two needs start on either side of the half, at 20 and 80 of 100. With decay off both must
// become 50, which shows that the low one is raised as well as the high one lowered. With decay on
// they keep their values over this tick.
TEST(ZebObject, NeedsHoldAtHalfOfTheMaximumWhileMotiveDecayIsOff)
{
    MotiveFactory factory;
    factory.m_Highest = 100.0f;
    // The factory is reached through a global pointer. The one used here is a local of the test,
    // so the old pointer has to be put back before the test returns.
    MotiveFactory* const previous = MotiveFactory::m_Instance;
    MotiveFactory::m_Instance = &factory;
    TestAppEngine engine;
    for (const bool decay : {true, false}) {
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zebObject = database->CreateObject();
        zebObject.Set("zebid", Symbol("zeb_needs"));
        const char* const names[] = {"MOTIVE_HUNGER", "MOTIVE_ENERGY"};
        serialization::Array motives =
            database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
        for (int i = 0; i < 2; ++i) {
            serialization::Object element = database->CreateObject();
            element.Set("motiveid", Symbol(names[i]));
            // Gives 20 for MOTIVE_HUNGER and 80 for MOTIVE_ENERGY.
            element.Set<float>("value", 20.0f + 60.0f * i);
            motives.Set(i, element);
        }
        zebObject.Set("motives", motives);
        auto record = std::make_shared<ZebRecord>(nullptr, database, zebObject);
        qf::Ref<ZebObject> zeb = new ZebObject(nullptr, record);
        // Init was not called on this person, so its ID has come from the record's zebid.
        EXPECT_EQ(zeb->GetID(), Symbol("zeb_needs"));

        engine.SetMotiveDecayEnabled(decay);
        // Needs change only for a person in the lot.
        zeb->Activate(MapObject::Point3(), 0, nullptr);
        zeb->UpdateGameTick(1000);
        EXPECT_FLOAT_EQ(record->GetMotiveLevel(Symbol(names[0])), decay ? 20.0f : 50.0f) << decay;
        EXPECT_FLOAT_EQ(record->GetMotiveLevel(Symbol(names[1])), decay ? 80.0f : 50.0f) << decay;
    }
    MotiveFactory::m_Instance = previous;
}


// ---- The live person's life cycle ----

// A world whose house is the one the test names.
class LifeWorld : public ZebWorld {
public:
    Symbol GetHouseID() const override { return m_HouseID; }
    // Activation writes this house into the person's record as its map location.
    Symbol m_HouseID{"HOUSE_LIFE"};
};

// Gives fixed answers to the goal questions and counts how often the prompt is reloaded, which
// deactivating a person is expected to cause once.
class PromptKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    void ReloadGoalUseObjectPrompt() override { ++m_Reloads; }
    int m_Reloads = 0;
};

// The scene as the person reaches it: its world, player, goal keeper and
// the events it is told of.
class LifeScene final : public ISceneGame, public IPlacedObjectScene {
public:
    LifeScene()
    {
        m_World.SetAttributeLayer(0, 18, 18);
        // A person reaches its own scene for placed objects only while some scene is registered,
        // so the test scene registers itself.
        IPlacedObjectScene::SetCurrent(this);
    }
    // The body runs before the members are destroyed, so the people in m_Zebs are released when
    // this scene can no longer be reached through the global pointer.
    ~LifeScene() { IPlacedObjectScene::SetCurrent(nullptr); }

    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    bool IsHouseMode() const override { return m_HouseMode; }
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }

    bool IsTownMapView() const override { return false; }
    // Returns a borrowed pointer, null for an unknown ID. The first match wins, so tests that load
    // by ID need a different ID for each person; several others make many people with the same
    // one.
    MapObject* FindZebToLoad(const Symbol& id) override
    {
        for (const qf::Ref<ZebObject>& zeb : m_Zebs) {
            if (zeb->GetID() == id)
                return zeb.get();
        }
        return nullptr;
    }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const MapObject::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // The interface is const but hands out a world that can be changed, hence the cast. It is
    // allowed because the tests don't make the scene itself const.
    ZebWorld* GetZebWorld() const override { return const_cast<LifeWorld*>(&m_World); }
    void CompleteEvent(const Symbol& event) override { m_Completed.push_back(event); }
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius) override
    {
        // The values follow the order of Advert's members, with the radius before the target, and
        // not the order of the parameters.
        m_Advertised.push_back({event, source, radius, target});
    }
    ISceneGame* GetSceneGame() override { return this; }

    struct Advert {
        Symbol m_Event;
        ZebObject* m_Source;
        int m_Radius;
        MapObject* m_Target;
    };
    LifeWorld m_World;
    PromptKeeper m_Keeper;
    // Borrowed, and null until a test names its player. It has to be set before activation, where
    // the person's gem is enabled or not.
    IZebObject* m_Player = nullptr;
    bool m_HouseMode = false;
    // Holds a reference to each person that MakeObserved makes, so they live until the scene goes,
    // even after the test drops its own. Declared after the world and the keeper, it is destroyed
    // before them, and people can still reach both while they are being released.
    std::vector<qf::Ref<ZebObject>> m_Zebs;
    std::vector<Symbol> m_Completed;
    std::vector<Advert> m_Advertised;
};

// A placed object that records the clips it starts.
class ClipRecorder final : public MapObject {
public:
    using MapObject::MapObject;
    // The base class is not called, so no clip is started and the object needs no model.
    void SetAnim3D(const Symbol& anim, bool) override { m_Clips.push_back(anim); }
    std::vector<Symbol> m_Clips;
};

// What the placed objects' devices ask of a real person: its scene pointer
// back, its move, its facing and type (through the person as a placed
// object), and the station's neutral answer until cleaners are simulated.
TEST(ZebObject, DevicesReachTheRealPersonThroughItsLiveSelf)
{
    LifeScene scene;
    const qf::Ref<ZebObject> ann = MakeZeb("zeb_ann", &scene);
    IZebObject& live = *ann;
    EXPECT_EQ(live.ToZebObject(), ann.get());
    EXPECT_EQ(IZebObject::FromZebObject(live.ToZebObject()), &live);

    // Moves the person without activating it. The facing of 1 set here is the one the trash can is
    // expected to take over below.
    live.Reposition(TileToWorld(Tile(3, 2, 0)), 1);
    EXPECT_EQ(ann->GetTilePosition(), Tile(3, 2, 0));
    EXPECT_EQ(ann->GetFacing(), 1);
    const qf::Ref<MapObject> station = new MapObject(Symbol("OBJECT_PEE_CLEANER_STATION"), Symbol("station_1"));
    EXPECT_FALSE(live.CheckPeeCleanerAtStation(station.get()));

    const qf::Ref<MapObject> can = new MapObject(Symbol("OBJECT_TRASHCAN_BASIC"), Symbol("can_1"));
    // The can gets only the person and has to find the facing and the scene through it: facing 1
    // comes from the Reposition above, and the event lands in this scene's list with ann as source
    // and the can as target.
    can->TrashCanKick(ann.get());
    EXPECT_EQ(can->GetFacing(), 1);
    EXPECT_EQ(can->GetStateNumber(), 2);
    ASSERT_EQ(scene.m_Advertised.size(), 1u);
    EXPECT_EQ(scene.m_Advertised[0].m_Event, Symbol("ACTION_EVENT_KICKED_TRASHCAN"));
    EXPECT_EQ(scene.m_Advertised[0].m_Source, ann.get());
    EXPECT_EQ(scene.m_Advertised[0].m_Target, can.get());

    // Built by hand because MakeZeb makes adults, and the bath chooses its clip by the person's
    // type.
    const qf::Ref<ZebObject> toddler = new ZebObject(&scene, nullptr);
    toddler->Init(Symbol("zeb_toddler"), Symbol("OBJECT_TODDLER"));
    const qf::Ref<ClipRecorder> bath = new ClipRecorder(Symbol("OBJECT_BATH"), Symbol("bath_1"));
    // Filling for a toddler starts the toddler's intro, while idling with an adult starts the
    // plain loop. The order in the list is the order of the two calls.
    bath->BathFill(toddler.get());
    bath->BathIdle(ann.get());
    EXPECT_EQ(bath->m_Clips, std::vector<Symbol>({Symbol("ANIM_BATH_TODDLER_INTRO"), Symbol("ANIM_BATH_LOOP")}));
}

// A person whose calls into later work are observed: needs, saving and the
// catch-up.
class ObservedZeb : public ZebObject {
public:
    using ZebObject::ZebObject;
    // Replaces the real change of needs, so a test sees the milliseconds asked for while the
    // levels stay as they were.
    void UpdateMotives(int ms) override { m_Motives.push_back(ms); }
    // Counts the pass and then runs the real one, whose steps arrive at the other overrides here:
    // reading the saved actions, catching up and writing them back.
    void ProcessActionsOnInactiveZeb() override
    {
        ++m_InactivePasses;
        ZebObject::ProcessActionsOnInactiveZeb();
    }
    // Ignores the saved object and restores what the test put into m_Restores. The result false,
    // for an empty list, is what leads Init to queue ACTION_IDLE.
    bool DeserializeActions(const serialization::Object&, bool) override
    {
        ++m_Deserialised;
        for (const Action* action : m_Restores)
            m_ActionQueue.push_back(std::make_shared<ActionData>(action));
        return !m_Restores.empty();
    }
    // Notes the seconds and answers false, which asks for no second pass.
    bool RestoreRealTimeActionState(float seconds) override
    {
        m_CaughtUp.push_back(seconds);
        return false;
    }
    void SerializeActions(serialization::Object&) override { ++m_ActionsWritten; }
    void PlaySound(const Symbol& sound) override { m_Sounds.push_back(sound); }
    using ZebObject::QueueZebAction;
    // This override would hide the other overloads of the name, hence the using line above it. The
    // request is noted and not passed on, so the live queue does not change.
    void QueueZebAction(const Symbol& action, MapObject*, const Tile&, const Symbol&, int arg6) override
    {
        m_Queued.push_back(action);
        // A request that arrives here is expected to carry no value in arg6, which is written as
        // -1.
        EXPECT_EQ(arg6, -1);
    }
    // Writes nothing, but keeps whether the person was still active at the time of the call, so
    // that a test can check where in Deactivate the save happens.
    void Serialize(bool force) override { m_Saves.push_back({force, IsActive()}); }

    struct Save {
        bool m_Force;
        bool m_Active;
    };
    std::vector<int> m_Motives;
    std::vector<Symbol> m_Queued;
    std::vector<Symbol> m_Sounds;
    // Has to be filled before the call that restores: before Init to take the place of the idle
    // action, or after it to reach the catch-up alone.
    std::vector<const Action*> m_Restores;
    std::vector<float> m_CaughtUp;
    std::vector<Save> m_Saves;
    int m_InactivePasses = 0;
    int m_Deserialised = 0;
    int m_ActionsWritten = 0;
};

// In seconds. Last update times are in milliseconds, so the tests multiply it by 1000.
constexpr int64_t kNow = 1800000000;

// The clock reads kNow for the test.
class FixedClock {
public:
    FixedClock() { Time::Get().SetFixedNowUTC(kNow); }
    // The clock is global. Freeing it in the destructor also covers a test that ends early on a
    // failed ASSERT.
    ~FixedClock() { Time::Get().ClearFixedNowUTC(); }
};

// A person's record with its home and, when given, its saved last update.
std::shared_ptr<ZebRecord> MakeRecord(const char* id, const char* type, int64_t lastUpdate = -1)
{
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zebObject = database->CreateObject();
    zebObject.Set("zebid", Symbol(id));
    zebObject.Set("objectType", Symbol(type));
    // Where a person who leaves without naming a destination is expected to be recorded.
    zebObject.Set("home", Symbol("HOUSE_HOME"));
    // A negative time leaves the field out of the record. Zero would be written as a real time.
    if (lastUpdate >= 0)
        zebObject.Set<int64_t>("last_update_time", lastUpdate);
    return std::make_shared<ZebRecord>(nullptr, database, zebObject);
}

// Makes a person with a record, runs Init on it and enters it in the scene, whose reference keeps
// it alive beside the one returned. Init has already used the overrides by then, so tests that
// count calls clear the lists and counters they look at first.
qf::Ref<ObservedZeb> MakeObserved(LifeScene& scene, const char* id, const char* type = "OBJECT_ADULT",
                                  int64_t lastUpdate = -1)
{
    qf::Ref<ObservedZeb> zeb = new ObservedZeb(&scene, MakeRecord(id, type, lastUpdate));
    zeb->Init(Symbol(id), Symbol(type));
    scene.m_Zebs.push_back(zeb.get());
    return zeb;
}

// Actions built from a small definitions table.
class LifeActions {
public:
    // The tests declare this ahead of the scene so that it is destroyed after it: the people's
    // queue entries point at actions owned by m_Factory.
    LifeActions()
    {
        // Each action gets a single phase, so ending that phase ends the action and lets the next
        // one in the queue begin.
        for (const char* id : {"ACTION_IDLE", "ACTION_LEAVEAREA", "ACTION_EAT", "ACTION_SIT", "ACTION_WALKTO_AVOID"}) {
            serialization::Object entry = m_Builder.Add(id);
            test::ActionDatabaseBuilder::AddPhase(entry, "PHASE_ANIMATE");
        }
        EXPECT_TRUE(m_Factory.ApplyDatabase(m_Builder.Get()));
        m_Previous = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Factory;
        // The made-up phases keep running until a test ends them.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    ~LifeActions()
    {
        ZebObject::InstallPhaseSetup(nullptr);
        // The pointer goes back before m_Factory is destroyed, since members are destroyed after
        // this body has run.
        ActionFactory::m_Instance = m_Previous;
    }
    const Action* Get(const char* id) const { return m_Factory.GetAction(Symbol(id)); }

private:
    test::ActionDatabaseBuilder m_Builder;
    ActionFactory m_Factory;
    ActionFactory* m_Previous = nullptr;
};

// The type given to Init decides the component, and at most one of ghost, doll and fish is
// expected per row. The actions must be installed first, or the queue could not be compared with
// the defined ACTION_IDLE.
TEST(ZebObject, InitGivesTheCreatureItsComponentAndAnEmptyQueueTheIdleAction)
{
    LifeActions actions;
    LifeScene scene;
    struct Case {
        const char* type;
        bool ghost, doll, fish, dead;
    };
    const Case cases[] = {
        {"OBJECT_ADULT", false, false, false, false},
        {"OBJECT_ABSTRACT_GHOST", true, false, false, false},
        {"OBJECT_ABSTRACT_DOLL", false, true, false, false},
        {"OBJECT_ABSTRACT_AUTONOMOUS_FISH", false, false, true, false},
        {"OBJECT_SPECIAL_ZEB", false, false, false, true},
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_init", c.type);
        MinigameComponent* creature = zeb->GetCreatureComponent();
        EXPECT_EQ(dynamic_cast<GhostComponent*>(creature) != nullptr, c.ghost) << c.type;
        EXPECT_EQ(zeb->GetDollComponent() != nullptr, c.doll) << c.type;
        EXPECT_EQ(dynamic_cast<FishyComponent*>(creature) != nullptr, c.fish) << c.type;
        // MakeRecord writes nothing about death, so for OBJECT_SPECIAL_ZEB it has to follow from
        // the type.
        EXPECT_EQ(zeb->GetZebRecord()->IsDead(), c.dead) << c.type;
        // Without collectibles a ghost takes three taps and runs nowhere.
        if (auto* ghost = dynamic_cast<GhostComponent*>(creature)) {
            EXPECT_EQ(ghost->GetRunaroundAction(zeb.get()), Symbol());
            EXPECT_EQ(ghost->GetMaxTaps(), 3);
        }
        if (DollComponent* doll = zeb->GetDollComponent()) {
            EXPECT_EQ(doll->GetRunaroundAction(zeb.get()), Symbol(ACTION_DOLL_RUNAROUND));
        }
        ASSERT_NE(zeb->GetFashionComponent(), nullptr);
        EXPECT_FLOAT_EQ(zeb->GetFashionComponent()->GetSpinSpeed(), 1.0f);
        // Init asks for the saved actions once. With m_Restores empty it gets none, and the single
        // ACTION_IDLE checked next is what it queues instead.
        EXPECT_EQ(zeb->m_Deserialised, 1);
        ASSERT_EQ(zeb->GetActionQueue().size(), 1u) << c.type;
        EXPECT_EQ(zeb->GetActionQueue().front()->m_Action, actions.Get("ACTION_IDLE"));
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
        EXPECT_EQ(zeb->m_CurrentAnim, Symbol(ANIM_IDLE));
        // No deadline: the idle state does not run out by itself.
        EXPECT_EQ(zeb->m_StateDeadline, -1);
    }

    // Restored actions stay as they were, to begin on activation.
    qf::Ref<ObservedZeb> restored = new ObservedZeb(&scene, MakeRecord("zeb_restored", "OBJECT_ADULT"));
    // Init reads the saved actions, so the list must be filled before it. That is why this person
    // is not made by MakeObserved, which calls Init itself.
    restored->m_Restores = {actions.Get("ACTION_EAT"), actions.Get("ACTION_SIT")};
    restored->Init(Symbol("zeb_restored"), Symbol("OBJECT_ADULT"));
    ASSERT_EQ(restored->GetActionQueue().size(), 2u);
    EXPECT_EQ(restored->GetActionQueue().front()->m_Action, actions.Get("ACTION_EAT"));
}

TEST(ZebObject, ResetSeatsAToddlerOnTheFloorAndLeavesAnInfantOnItsCotStanding)
{
    LifeScene scene;
    qf::Ref<MapObject> cot = new MapObject(Symbol(OBJECT_ABSTRACT_COT), Symbol("cot_1"));
    struct Case {
        const char* type;
        MapObject* spawn;
        SymbolConstant posture;
    };
    const Case cases[] = {
        {"OBJECT_TODDLER", nullptr, POSTURE_SITTING_FLOOR},
        {"OBJECT_ADULT", nullptr, POSTURE_STANDING},
        {"OBJECT_INFANT", cot.get(), POSTURE_STANDING},
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_reset", c.type);
        // None of the rows expects this posture, so the one found afterwards must have been set by
        // the reset.
        zeb->m_Posture = Symbol(POSTURE_LYING_BED);
        zeb->m_TimeInState = 500;
        zeb->ResetZeb(c.spawn);
        EXPECT_EQ(zeb->GetPosture(), Symbol(c.posture)) << c.type;
        // The posture aimed for is reset together with the present one. If they differed, the
        // person would still have a change of posture ahead of it.
        EXPECT_EQ(zeb->m_TargetPosture, Symbol(c.posture)) << c.type;
        EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_IDLE));
        EXPECT_EQ(zeb->m_LastUpdateTime, Time::Get().NowUTC() * 1000);
    }
}

// The reset compares the record's present appearance with the cached one, and a difference
// completes GOAL_CHANGECLOTHES.
TEST(ZebObject, AChangedAppearanceCompletesTheChangeOfClothesOnce)
{
    LifeScene scene;
    qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_clothes");
    ZebRecord* record = zeb->GetZebRecord();
    MAZDescription everyday;
    everyday.m_Torso = Symbol("tee");
    record->SetMAZDescription(everyday, MAZDescription::Default);
    record->CacheAppearance();
    // Drops events from making the person, so that what follows comes from the resets.
    scene.m_Completed.clear();
    zeb->ResetZeb(nullptr);
    EXPECT_TRUE(scene.m_Completed.empty()) << "the same clothes";
    everyday.m_Torso = Symbol("gown");
    record->SetMAZDescription(everyday, MAZDescription::Default);
    // The gown is cached and the tee is then put back on, so cache and record differ. The first
    // reset reports the change, and the second must find them equal and stay silent, which leaves
    // one event.
    record->CacheAppearance();
    everyday.m_Torso = Symbol("tee");
    record->SetMAZDescription(everyday, MAZDescription::Default);
    zeb->ResetZeb(nullptr);
    zeb->ResetZeb(nullptr);
    EXPECT_EQ(scene.m_Completed, std::vector<Symbol>{Symbol(GOAL_CHANGECLOTHES)});
}

TEST(ZebObject, ActivationCatchesUpTheNeedsOnlyForTimeThatPassed)
{
    FixedClock clock;
    LifeScene scene;
    struct Case {
        int64_t savedLastUpdate;
        std::vector<int> motives;
    };
    // The gap to the fixed clock is the time caught up: 90 seconds ago gives one call with 90000
    // ms, while no gap and a time 3600 seconds ahead give no call, so a negative time never
    // reaches the needs.
    const Case cases[] = {
        {(kNow - 90) * 1000, {90000}},
        {kNow * 1000, {}},
        {(kNow + 3600) * 1000, {}}, // the clock was moved back
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_away", "OBJECT_ADULT", c.savedLastUpdate);
        // Set to 0 so that the gap has to come from the record, and so that the value checked
        // below must have been written by the activation.
        zeb->m_LastUpdateTime = 0;
        zeb->m_Motives.clear();
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
        EXPECT_EQ(zeb->m_Motives, c.motives) << c.savedLastUpdate;
        // This holds for the row with a time in the future too: the last update comes back to the
        // present, and later gaps are counted from there.
        EXPECT_EQ(zeb->m_LastUpdateTime, kNow * 1000);
        EXPECT_EQ(zeb->GetZebRecord()->GetMapLocation(), Symbol("HOUSE_LIFE"));
    }
}

TEST(ZebObject, ActivationAndDeactivationBringThePersonInAndOut)
{
    LifeScene scene;
    qf::Ref<ObservedZeb> player = MakeObserved(scene, "zeb_player");
    qf::Ref<ObservedZeb> other = MakeObserved(scene, "zeb_other");
    // Named before the loop, because activation decides by it whose gem is enabled.
    scene.m_Player = player.get();
    for (ObservedZeb* zeb : {player.get(), other.get()}) {
        // Loading comes first and already puts the person in the scene, still hidden. Activate
        // then shows it and enters it in the registry.
        zeb->LoadZebModelsInCallingThread();
        EXPECT_TRUE(zeb->IsHidden()) << "hidden from the prepared load until the game thread finishes it";
        EXPECT_TRUE(zeb->m_InScene);
        EXPECT_TRUE(zeb->m_ModelLoadingOrLoaded);
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
        EXPECT_TRUE(zeb->IsActive());
        EXPECT_FALSE(zeb->IsHidden());
        EXPECT_EQ(IZebObject::Find(zeb->GetID()), zeb);
        EXPECT_EQ(zeb->GetTilePosition(), Tile(1, 2, 0));
        ASSERT_NE(zeb->GetMoodgem(), nullptr);
        EXPECT_EQ(zeb->GetMoodgem()->IsEnabled(), zeb == player.get()) << "only the player's person shows its gem";
    }
    EXPECT_TRUE(player->HasPlayerBehaviour());
    EXPECT_FALSE(other->HasPlayerBehaviour());

    // Counted from here, so that reloads during the two activations don't matter.
    const int reloads = scene.m_Keeper.m_Reloads;
    other->Deactivate();
    EXPECT_FALSE(other->IsActive());
    EXPECT_FALSE(other->m_InScene);
    EXPECT_FALSE(other->m_ModelLoadingOrLoaded);
    EXPECT_FALSE(other->IsModelLoadStarted());
    EXPECT_EQ(other->GetMoodgem(), nullptr);
    // Emptying the queue also lets go of the objects and people its entries name.
    EXPECT_TRUE(other->GetActionQueue().empty());
    EXPECT_EQ(IZebObject::Find(other->GetID()), nullptr);
    EXPECT_EQ(scene.m_Keeper.m_Reloads, reloads + 1);
    // The save runs as for an active person.
    ASSERT_EQ(other->m_Saves.size(), 1u);
    EXPECT_FALSE(other->m_Saves[0].m_Force);
    EXPECT_TRUE(other->m_Saves[0].m_Active);
}

TEST(ZebObject, APersonOpensWithItsPersonalityAndACreatureWithItsRunaround)
{
    // The idle action is defined, as in the game: an undefined one would end
    // at once and queue another idle.
    LifeActions actions;
    LifeScene scene;
    struct Case {
        const char* type;
        std::vector<Symbol> queued;
    };
    const Case cases[] = {
        {"OBJECT_ABSTRACT_ZEB", {Symbol(ACTION_PERSONALITY)}},
        {"OBJECT_DOG", {}},
        // A ghost without collectibles runs around with nothing; a doll
        // always runs around.
        {"OBJECT_ABSTRACT_GHOST", {}},
        {"OBJECT_ABSTRACT_DOLL", {Symbol(ACTION_DOLL_RUNAROUND)}},
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_opening", c.type);
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
        // Init's ACTION_IDLE is in the live queue but not in this list, because it does not come
        // through the overload that is recorded. The list holds just what was asked for as an
        // opening.
        EXPECT_EQ(zeb->m_Queued, c.queued) << c.type;
    }
}

TEST(ZebObject, LeavingTheAreaRecordsTheDestinationOrTheHome)
{
    LifeActions actions;
    LifeScene scene;
    struct Case {
        const char* arg4;
        const char* location;
    };
    // HOUSE_HOME is the home MakeRecord writes. The second row names a house and expects that one
    // instead.
    const Case cases[] = {{"", "HOUSE_HOME"}, {"HOUSE_FRIEND", "HOUSE_FRIEND"}};
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_leaving");
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
        auto leaving = std::make_shared<ActionData>(actions.Get("ACTION_LEAVEAREA"));
        leaving->m_Arg4 = Symbol(c.arg4);
        // Replaces the queue left by Init and activation: the leaving action is in front, being
        // done, with ACTION_EAT waiting behind it.
        zeb->m_ActionQueue.assign({leaving, std::make_shared<ActionData>(actions.Get("ACTION_EAT"))});
        // Saves made during activation are dropped, so the two counted below both belong to
        // Deactivate.
        zeb->m_Saves.clear();
        zeb->Deactivate();
        EXPECT_EQ(zeb->GetZebRecord()->GetMapLocation(), Symbol(c.location)) << c.arg4;
        EXPECT_TRUE(zeb->m_QueueChanged);
        ASSERT_EQ(zeb->m_Saves.size(), 2u);
        EXPECT_TRUE(zeb->m_Saves[0].m_Force) << "the queue without the leaving action is saved first";
    }
}

TEST(ZebObject, UpdateCapsTimesAndKeepsAHiddenPersonHidden)
{
    LifeActions actions;
    LifeScene scene;
    qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_update");
    zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);

    // Time in state stops once it has reached 3,000,000.
    zeb->m_TimeInState = 2999999;
    zeb->Update(40);
    // The limit is tested before the frame is added: 2,999,999 is still below it, so 40 goes on
    // and the time ends 39 above. The next frame finds it over the limit and adds nothing.
    EXPECT_EQ(zeb->m_TimeInState, 3000039);
    zeb->Update(40);
    EXPECT_EQ(zeb->m_TimeInState, 3000039);

    // The phase time stops at the phase length, except in a posture change;
    // a significant action in the idle state ends its phase (its only one,
    // so the action ends and the queue goes on to the next), in any other
    // state it runs on.
    struct Case {
        const char* action;
        const char* phase;
        SymbolConstant state;
        // Each case starts at 90 of 100 and runs a frame of 40. That makes 130, which a posture
        // change keeps and other phases cut to 100. Where the phase ends, the next action begins
        // and the time is 0 again.
        int32_t elapsed;
        bool ended;
    };
    const Case cases[] = {
        {"ACTION_WALKTO_AVOID", "PHASE_ANIMATE", ZEB_STATE_IDLE, 100, false},
        {"ACTION_WALKTO_AVOID", "PHASE_POSTURE_CHANGE", ZEB_STATE_IDLE, 130, false},
        {"ACTION_SIT", "PHASE_ANIMATE", ZEB_STATE_IDLE, 0, true},
        {"ACTION_SIT", "PHASE_ANIMATE", ZEB_STATE_NONE, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.phase + " " + Symbol(c.state).c_str());
        auto running = std::make_shared<ActionData>(actions.Get(c.action));
        // The entry is put straight into its phase rather than begun in the usual way, so that a
        // row can name a phase such as PHASE_POSTURE_CHANGE that the action's definition does not
        // have.
        running->m_PhaseIndex = 0;
        running->m_CurrentPhase = Phase(Symbol(c.phase));
        auto waiting = std::make_shared<ActionData>(actions.Get("ACTION_EAT"));
        // One person serves all rows, so queue, state, phase length and elapsed time are all set
        // again here.
        zeb->m_ActionQueue.assign({running, waiting});
        zeb->m_ZebState = Symbol(c.state);
        zeb->m_PhaseLength = 100;
        zeb->m_PhaseElapsedTime = 90;
        zeb->Update(40);
        EXPECT_EQ(zeb->m_PhaseElapsedTime, c.elapsed);
        ASSERT_FALSE(zeb->GetActionQueue().empty());
        // Compares the entries themselves and not their actions: a kept action must still be the
        // same entry.
        EXPECT_EQ(zeb->GetActionQueue().front(), c.ended ? waiting : running);
    }

    // The delayed sound counts down only while the person is animated.
    zeb->m_ActionQueue.clear();
    zeb->m_DelayedSound = Symbol("SOUND_LATER");
    // The abstract frame leaves the 50 alone. Of the two normal frames the first brings it to 10
    // and stays silent, and the second passes zero and plays the sound.
    zeb->m_DelayedSoundCountdown = 50;
    zeb->SetAbstractUpdate(true);
    zeb->Update(40);
    EXPECT_EQ(zeb->m_DelayedSoundCountdown, 50);
    zeb->SetAbstractUpdate(false);
    // Drops sounds from the frames before, so that the silence checked next is that of one frame.
    zeb->m_Sounds.clear();
    zeb->Update(40);
    EXPECT_TRUE(zeb->m_Sounds.empty());
    zeb->Update(40);
    EXPECT_EQ(zeb->m_Sounds, std::vector<Symbol>{Symbol("SOUND_LATER")});

    // A tint asked for is refreshed once.
    zeb->SetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint, true);
    zeb->Update(40);
    EXPECT_FALSE(zeb->GetRuntimeFlag(ZebObject::kRuntimeFlagRefreshTint));

    // Without a deadline the hidden state lasts until other code ends it.
    zeb->ZebStateTransition(Symbol(ZEB_STATE_HIDE));
    // Shows the person while its state is still ZEB_STATE_HIDE. The updates that follow must hide
    // it again, as the state decides and not the last call.
    zeb->Unhide();
    for (int frame = 0; frame < 3; ++frame)
        zeb->Update(1000);
    EXPECT_TRUE(zeb->IsHidden());
    EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_HIDE));
}

TEST(ZebObject, TheGameTickRunsNeedsForActivePeopleAndCatchesUpInactiveOnesNotLoading)
{
    FixedClock clock;
    LifeScene scene;
    qf::Ref<ObservedZeb> ghost = MakeObserved(scene, "zeb_ghost", "OBJECT_ABSTRACT_GHOST");
    ghost->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
    ghost->m_Motives.clear();
    // Set to 0 so that the time checked after the tick must have been written by it.
    ghost->m_LastUpdateTime = 0;
    // The tick is expected to switch abstract updating off again and still run the needs in full.
    ghost->SetAbstractUpdate(true);
    ghost->UpdateGameTick(1000);
    EXPECT_EQ(ghost->m_Motives, std::vector<int>{1000});
    EXPECT_EQ(ghost->m_RegularAutonomousActionTimer, 1000);
    EXPECT_EQ(ghost->m_LastUpdateTime, kNow * 1000);
    EXPECT_FALSE(ghost->IsAbstractUpdate());
    EXPECT_EQ(ghost->m_InactivePasses, 0);
    // The list was not cleared after activation, so the count also shows that activating the ghost
    // advertises nothing.
    ASSERT_EQ(scene.m_Advertised.size(), 1u);
    EXPECT_EQ(scene.m_Advertised[0].m_Event, Symbol(EVENT_GHOST));
    EXPECT_EQ(scene.m_Advertised[0].m_Source, ghost.get());
    EXPECT_EQ(scene.m_Advertised[0].m_Radius, 96);

    // An inactive person is caught up, unless its model is being loaded.
    qf::Ref<ObservedZeb> away = MakeObserved(scene, "zeb_away");
    // This person was never activated, so its tick goes to the catch-up of its actions and leaves
    // the needs alone.
    away->UpdateGameTick(1000);
    EXPECT_TRUE(away->m_Motives.empty());
    EXPECT_EQ(away->m_InactivePasses, 1);
    // Both halves of a background load are called here in turn, with no second thread. The load is
    // not finished by the game thread, so the person counts as loading, and the next tick must
    // leave it alone: the count stays at 1.
    away->PrepareBackgroundLoadParams();
    away->LoadZebModelsBackgroundThread();
    away->UpdateGameTick(1000);
    EXPECT_EQ(away->m_InactivePasses, 1);
}

TEST(ZebObject, OnlyBackgroundActionsOfPeopleAwayAreCaughtUp)
{
    LifeActions actions;
    LifeScene scene;
    struct Case {
        const char* type;
        bool dead;
        int deserialised;
    };
    const Case cases[] = {
        {"OBJECT_ADULT", false, 1},
        {"OBJECT_ADULT", true, 0},
        {"OBJECT_SPECIAL_ZEB", false, 0},
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_inactive", c.type);
        // The record of an OBJECT_SPECIAL_ZEB is already dead after Init, and the second half of
        // the condition keeps it so although its row says false.
        zeb->GetZebRecord()->SetDead(c.dead || zeb->GetZebRecord()->IsDead());
        zeb->m_Restores = {actions.Get("ACTION_EAT")};
        // Init has already asked for the saved actions once, so the count starts again from 0.
        zeb->m_Deserialised = 0;
        zeb->ProcessActionsOnInactiveZeb();
        // For a dead person the pass has to stop before the saved actions are read. A living one
        // gets as far as reading them.
        EXPECT_EQ(zeb->m_Deserialised, c.deserialised) << c.type << c.dead;
        // An action that is not a background action stops there.
        EXPECT_TRUE(zeb->m_CaughtUp.empty());
        // Nothing was caught up, so the saved queue must not be written back either.
        EXPECT_EQ(zeb->m_ActionsWritten, 0);
    }
}

// Being controllable depends on the type alone in these rows. Lighting the room also depends on
// posture, as a person lying in bed does not light it while the same type standing does.
TEST(ZebObject, PersonAnswersByTypePostureAndAction)
{
    LifeActions actions;
    LifeScene scene;
    struct Case {
        const char* type;
        SymbolConstant posture;
        bool controllable;
        bool lighting;
    };
    const Case cases[] = {
        {"OBJECT_ABSTRACT_ZEB", POSTURE_STANDING, true, true},
        {"OBJECT_ABSTRACT_ZEB", POSTURE_LYING_BED, true, false},
        {"OBJECT_PEE_CLEANER", POSTURE_STANDING, false, false},
        {"OBJECT_DOG", POSTURE_STANDING, false, true},
    };
    for (const Case& c : cases) {
        qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_answers", c.type);
        zeb->m_Posture = Symbol(c.posture);
        EXPECT_EQ(zeb->IsControllable(), c.controllable) << c.type;
        EXPECT_EQ(zeb->ShouldAffectRoomLighting(), c.lighting) << c.type;
    }
    qf::Ref<ObservedZeb> zeb = MakeObserved(scene, "zeb_answers");
    zeb->m_ActionQueue.assign({std::make_shared<ActionData>(actions.Get("ACTION_EAT"))});
    // The condition is the ID of an action, met here by the one at the front of the queue.
    EXPECT_TRUE(zeb->MeetsCondition(Symbol("ACTION_EAT")));
    EXPECT_FALSE(zeb->MeetsCondition(Symbol("ACTION_SIT")));
    EXPECT_EQ(zeb->CanLeaveScene(), Symbol());
    // The record was made with OBJECT_ADULT, so the new type has to be passed on to it and not
    // kept in the live person alone.
    zeb->SetType(Symbol("OBJECT_TWEEN"));
    EXPECT_EQ(zeb->GetZebRecord()->GetObjectType(), Symbol("OBJECT_TWEEN"));

    // Hidden for the introduction until the time of the last update.
    zeb->m_StateDeadline = -1;
    zeb->HideForIntro(false);
    EXPECT_EQ(zeb->GetCurrentState(), Symbol(ZEB_STATE_HIDE));
    // The deadline is in seconds and the last update in milliseconds, hence the division.
    EXPECT_EQ(zeb->m_StateDeadline, zeb->m_LastUpdateTime / 1000);
}

// The gem over the player's person: enabled only for the player, placed
// above the model's anchor, shown while the person is in view.
TEST(ZebObject, ThePlayersGemFloatsAboveItsAnchorAndFollowsTheView)
{
    test::TreeCache cache;
    test::CacheApplication application(&cache);
    MAZModelFactory factory;
    application.m_Factory = &factory;
    // Supplies the person's model from code. The two child groups matter only through their user
    // IDs, by which the person finds the place for the gem and the point for the camera.
    factory.SetModelFunctions(
        [](const MAZDescription&, bool) -> ::m3g::Node* {
            ::m3g::Group* person = test::AddGroup(nullptr, "person");
            ::m3g::Group* anchor = test::AddGroup(person, "anchor");
            anchor->SetUserID(int(Symbol(USERID_MOOD_GEM_ANCHOR)));
            // In the model's own space. The test reads the anchor back in world space, where the
            // person's position is added.
            anchor->SetTranslation(3.0f, 70.0f, -2.0f);
            ::m3g::Group* follow = test::AddGroup(person, "follow");
            follow->SetUserID(int(Symbol(USERID_CAMERA_FOLLOW_TARGET)));
            follow->SetTranslation(0.0f, 50.0f, 0.0f);
            return person;
        },
        nullptr, nullptr);
    // Serves the gem's model from memory under the path it is loaded from, so no file is needed.
    cache.m_Files["/published/models/mood_gem.m3g"] = [] {
        // This pointer holds the new group until the returned vector has taken its own reference.
        // Both count in the object itself, so the group outlives the function.
        midp::ReferenceCountedPointer<::m3g::Group> gem(test::AddGroup(nullptr, "gem"));
        return qf::m3g::Object3DVector{midp::ReferenceCountedPointer<::m3g::Object3D>(gem.get())};
    };
    LifeScene scene;
    qf::Ref<ObservedZeb> player = MakeObserved(scene, "zeb_gem_player");
    qf::Ref<ObservedZeb> other = MakeObserved(scene, "zeb_gem_other");
    // Has to be set before the loop, as the gem is enabled for the player during activation.
    scene.m_Player = player.get();
    for (ObservedZeb* zeb : {player.get(), other.get()}) {
        zeb->LoadZebModelsInCallingThread();
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
    }
    Moodgem* gem = player->GetMoodgem();
    ASSERT_NE(gem, nullptr);
    ASSERT_NE(gem->GetNode(), nullptr);
    EXPECT_TRUE(gem->IsEnabled());
    // 20 above the anchor in the world, and lifted 14 * scale - 9: at scale
    // 1 (no camera to measure from) 5 more.
    const Model::Point3 anchor =
        Model::GetLocatorPos(player->GetModel()->GetLocator(int(Symbol(USERID_MOOD_GEM_ANCHOR))), true);
    EXPECT_NE(anchor.getX(), 3.0f) << "the anchor where the person stands, not in the model's own space";
    EXPECT_FLOAT_EQ(gem->GetNode()->GetXTranslation(), anchor.getX());
    EXPECT_FLOAT_EQ(gem->GetNode()->GetYTranslation(), anchor.getY() + 25.0f);
    EXPECT_FLOAT_EQ(gem->GetNode()->GetZTranslation(), anchor.getZ());
    ASSERT_NE(other->GetMoodgem(), nullptr);
    EXPECT_FALSE(other->GetMoodgem()->IsEnabled());
    // The other person has a gem as well, but its node is not drawn.
    EXPECT_FALSE(other->GetMoodgem()->GetNode()->GetRenderingEnable());

    // The camera follows the raised target while the person is in view,
    // else its position.
    const int followHeight = Tweaks::ZEB_FOLLOW_HEIGHT;
    // A global setting, put back at the end of the test. The follow target is 50 high in the model
    // and the person stands at height 0, so 10 more gives the 60 expected below.
    Tweaks::ZEB_FOLLOW_HEIGHT = 10;
    // The gem's visibility and the camera position follow the last answer of UpdateInView, so it
    // is called again after Hide.
    player->UpdateInView();
    EXPECT_TRUE(gem->GetNode()->GetRenderingEnable());
    EXPECT_FLOAT_EQ(player->GetCameraFollowPosition().getY(), 60.0f);
    player->Hide();
    player->UpdateInView();
    EXPECT_FALSE(player->IsInView());
    EXPECT_FALSE(gem->GetNode()->GetRenderingEnable());
    // Out of view, neither the target's 50 nor the raise of 10 counts: the height is that of the
    // person's own position, 0 from the activation.
    EXPECT_FLOAT_EQ(player->GetCameraFollowPosition().getY(), 0.0f);
    Tweaks::ZEB_FOLLOW_HEIGHT = followHeight;
}

// Eight people built on the loader's worker while the game thread updates
// them: the worker touches only the model it builds.
TEST(ZebObject, BackgroundLoadsRunWhileTheGameThreadUpdatesThePeople)
{
    LifeScene scene;
    std::vector<qf::Ref<ObservedZeb>> people;
    // Each person gets its own ID, because loads are asked for by ID and the scene's lookup
    // returns the first match.
    for (int index = 0; index < 8; ++index)
        people.push_back(MakeObserved(scene, ("zeb_loading_" + std::to_string(index)).c_str()));
    ZebLoader& loader = *ZebLoader::GetInstance();
    for (const qf::Ref<ObservedZeb>& zeb : people)
        loader.PreloadZebModel(zeb->GetID(), true);
    // If the worker gets stuck, the loop ends after 20 seconds and the ASSERT behind it fails,
    // instead of the test running for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (loader.GetPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        // The loader's own turn on the game thread, taken between the updates of the people as in
        // a running game.
        loader.Update();
        for (const qf::Ref<ObservedZeb>& zeb : people) {
            // These three calls run on people whose models may be half built on the worker, so
            // they must not reach for the model before it is finished.
            zeb->Update(16);
            zeb->UpdateGameTick(1000);
            zeb->ForceUpdateModel();
            // A load may finish at a different moment in each run, so the loop checks only what
            // holds at any time: a loaded model was also started.
            if (zeb->IsModelLoaded()) {
                EXPECT_TRUE(zeb->IsModelLoadStarted());
            }
        }
    }
    // Ends the test if loads are still pending, since the checks below expect finished models.
    ASSERT_EQ(loader.GetPendingCount(), 0);
    for (const qf::Ref<ObservedZeb>& zeb : people) {
        EXPECT_TRUE(zeb->IsModelLoaded());
        EXPECT_TRUE(zeb->m_InScene);
        EXPECT_FALSE(zeb->IsLoading());
        EXPECT_TRUE(zeb->IsHidden()) << "until the game thread finishes the model";
        // Activation is the game thread's last step for a loaded model, after which the person can
        // be seen.
        zeb->Activate(MapObject::Point3(48.0f, 0.0f, 80.0f), 1, nullptr);
        EXPECT_FALSE(zeb->IsHidden());
    }
}

} // namespace
} // namespace qf::app
