// The live person as the scene uses it: entering and leaving the lot and the
// registry of live people, its action queue and its neutral answers.
#include "people/live/ZebObject.h"

#include "savegame/MotiveFactory.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "savegame/ZebRecord.h"
#include "people/live/TriggerVolume.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

qf::Ref<ZebObject> MakeZeb(const char* id, ISceneGame* scene = nullptr)
{
    qf::Ref<ZebObject> zeb = new ZebObject(scene, nullptr);
    zeb->Init(Symbol(id), Symbol("OBJECT_ADULT"));
    return zeb;
}

TEST(ZebObject, ActivationEntersTheRegistryAndDeactivationLeavesIt)
{
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_active");
    EXPECT_TRUE(zeb->HasObjectFlag(MapObject::ObjectZeb));
    EXPECT_TRUE(zeb->IsType(Symbol("OBJECT_ADULT")));
    EXPECT_EQ(IZebObject::Find(Symbol("zeb_active")), nullptr);

    qf::Ref<MapObject> bed = new MapObject(Symbol("OBJECT_BED"), Symbol("bed_1"));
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
        released.reset();
        EXPECT_EQ(IZebObject::Find(Symbol("zeb_released")), nullptr) << shuttingDown;
    }
}

TEST(ZebObject, QueuedActionsGoInFrontForTapsAndMenusElseToTheEnd)
{
    struct Case {
        int position;
        const char* expectedFirst;
    };
    const Case cases[] = {{-1, "ACTION_NEW"}, {0, "ACTION_NEW"}, {1, "ACTION_OLD"}, {5, "ACTION_OLD"}};
    for (const Case& c : cases) {
        qf::Ref<ZebObject> zeb = MakeZeb("zeb_queue");
        qf::Ref<MapObject> sofa = new MapObject(Symbol("OBJECT_SOFA"), Symbol("sofa_1"));
        zeb->QueueZebAction(Symbol("ACTION_OLD"), sofa.get(), Tile(1, 1, 0), Symbol(), 1);
        zeb->QueueZebAction(Symbol("ACTION_NEW"), nullptr, Tile(2, 3, 0), Symbol("ARG"), c.position);
        ASSERT_EQ(zeb->GetActionQueue().size(), 2u);
        EXPECT_EQ(zeb->GetZebActionID(), Symbol(c.expectedFirst)) << c.position;
        EXPECT_TRUE(zeb->IsActionInQueue(Symbol("ACTION_OLD")));
        EXPECT_FALSE(zeb->IsActionInQueue(Symbol("ACTION_OTHER")));
        zeb->CancelQueuedActionsWith(sofa.get());
        zeb->CancelCurrentActionWith(sofa.get());
        EXPECT_EQ(zeb->GetActionQueue().size(), 1u) << "the action using the sofa is gone: " << c.position;
        EXPECT_EQ(zeb->GetZebActionArg1(), nullptr);
        zeb->ClearActionQueue();
        EXPECT_EQ(zeb->GetZebActionID(), Symbol());
    }
}

TEST(ZebObject, NeutralAnswersAndTheStateTheSceneSets)
{
    TestAppEngine engine;
    RecordingSceneGame scene;
    qf::Ref<ZebObject> zeb = MakeZeb("zeb_calls", &scene);
    EXPECT_FALSE(zeb->RestoreRealTimeActionState(12.0f)) << "no second pass wanted";

    zeb->SetPersistence(true, Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_TRUE(zeb->IsPersistenceValid(Symbol("HOUSE_PLAYER_HOME")));
    EXPECT_FALSE(zeb->IsPersistenceValid(Symbol("HOUSE_OTHER")));

    zeb->SetGoToWorkMessageNeeded(true);
    zeb->GotoWorkMessageShown();
    EXPECT_FALSE(zeb->GoToWorkMessageNeeded());
    EXPECT_EQ(zeb->GetWorkAction(), Symbol(ACTION_GOTOWORK));
    EXPECT_FALSE(zeb->IsPlayerZeb());
    EXPECT_FALSE(zeb->StartSeaSickness()) << "without a record its age is unknown";
    EXPECT_FALSE(zeb->RespondToEvent(Symbol("EVENT_FIRE"), nullptr, nullptr));
    EXPECT_FALSE(zeb->HasCompletedEvent(Symbol("EVENT_FIRE")));
    zeb->CompleteEvent(Symbol("EVENT_FIRE"));
    EXPECT_TRUE(zeb->HasCompletedEvent(Symbol("EVENT_FIRE")));

    bool switchPlayer = true;
    zeb->HandleNoAvailableActions(nullptr, switchPlayer);
    EXPECT_FALSE(switchPlayer);
    EXPECT_TRUE(zeb->HasNoAvailableActions());
    zeb->ResetNoAvailableActions();
    EXPECT_FALSE(zeb->HasNoAvailableActions());
}

TEST(TriggerVolume, IsAPlacedObjectOfItsTypeForItsScene)
{
    RecordingSceneGame scene;
    qf::Ref<MapObject> volume = new TriggerVolume(&scene, Symbol("OBJECT_TRIGGER"));
    EXPECT_TRUE(volume->IsType(Symbol("OBJECT_TRIGGER")));
    EXPECT_EQ(static_cast<TriggerVolume*>(volume.get())->GetScene(), &scene);
}

TEST(ZebObject, NeedsHoldAtHalfOfTheMaximumWhileMotiveDecayIsOff)
{
    MotiveFactory factory;
    factory.m_Highest = 100.0f;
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
            element.Set<float>("value", 20.0f + 60.0f * i);
            motives.Set(i, element);
        }
        zebObject.Set("motives", motives);
        auto record = std::make_shared<ZebRecord>(nullptr, database, zebObject);
        qf::Ref<ZebObject> zeb = new ZebObject(nullptr, record);
        EXPECT_EQ(zeb->GetID(), Symbol("zeb_needs"));

        engine.SetMotiveDecayEnabled(decay);
        zeb->UpdateGameTick(1000);
        EXPECT_FLOAT_EQ(record->GetMotiveLevel(Symbol(names[0])), decay ? 20.0f : 50.0f) << decay;
        EXPECT_FLOAT_EQ(record->GetMotiveLevel(Symbol(names[1])), decay ? 80.0f : 50.0f) << decay;
    }
    MotiveFactory::m_Instance = previous;
}

} // namespace
} // namespace qf::app
