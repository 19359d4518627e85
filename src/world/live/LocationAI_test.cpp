// The developer test houses' drivers: which house gets which, the memory
// test's ten Zebs, and the action test's walk over a small set of types with
// a scripted Zeb.
#include "world/live/LocationAI.h"

#include "TestAppEngine.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "world/live/LotHouseTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// A Zeb whose completed actions end as the test scripts them.
class DriverTestZeb final : public test::FakeZebObject {
public:
    // The defaults describe an action that passes, ended and standing, so a test scripts only the
    // actions that should be noted as failures.
    struct Outcome {
        bool m_Ends = true;
        const char* m_Posture = "POSTURE_STANDING";
    };
    using test::FakeZebObject::FakeZebObject;

    // Nothing is really queued: the action becomes the running one at once, and a set m_ActionID
    // is what makes this Zeb count as busy. A null object is noted as "nothing".
    void QueueZebAction(const Symbol& action, IMapObject* object) override
    {
        m_ActionID = action;
        m_Queued.push_back(std::string(action.c_str()) + " on " + (object ? object->GetID().c_str() : "nothing"));
    }
    void CompleteCurrentActionForUI(bool) override
    {
        // The outcome is copied out while m_ActionID still names the action; an action without an
        // entry gets the default outcome.
        const Outcome outcome = m_Outcomes.count(m_ActionID.c_str()) ? m_Outcomes[m_ActionID.c_str()] : Outcome();
        // Must come before the action is cleared below, because the phase is built from its id:
        // ACTION_DRIVER_SHARED gives PHASE_OF_ACTION_DRIVER_SHARED.
        m_Phase = Symbol((std::string("PHASE_OF_") + m_ActionID.c_str()).c_str());
        m_Posture = Symbol(outcome.m_Posture);
        if (outcome.m_Ends)
            m_ActionID = Symbol();
        // Counted even when the action does not end, so repeated completions of a Zeb that stays
        // busy would show up here.
        ++m_Completions;
    }
    Symbol GetPosture() const override { return m_Posture; }
    Symbol GetZebPhaseID() const override { return m_Phase; }

    std::map<std::string, Outcome> m_Outcomes;
    std::vector<std::string> m_Queued;
    int m_Completions = 0;
    Symbol m_Posture { POSTURE_STANDING };
    Symbol m_Phase;
};

// The live object the person-model loader places for any Zeb of the scene.
class DriverTestBody final : public MapObject, public test::FakeZebObject {};

// The scene as the drivers, the world and the house reach it: it notes what
// it is asked and holds scripted Zebs.
class DriverScene final : public IPlacedObjectScene, public ISceneGame {
public:
    // The newest scene becomes the current one. Destroying any scene leaves none current, even if
    // an older one is still alive, so a nested scene should come last in a test.
    DriverScene() { SetCurrent(this); }
    ~DriverScene() { SetCurrent(nullptr); }

    // A Zeb the scene holds from the start, with its save record when given.
    DriverTestZeb& AddZeb(const char* id, ZebRecord* record = nullptr)
    {
        // Adding an id a second time destroys the Zeb held under it, and references handed out
        // earlier for that id then dangle.
        auto& zeb = m_Zebs[id];
        zeb = std::make_unique<DriverTestZeb>(Symbol(id), record);
        return *zeb;
    }
    // The count check gives null for an unknown id; indexing alone would leave an empty entry,
    // which FindZebToLoad would then take for a Zeb of the scene.
    DriverTestZeb* Zeb(const char* id) { return m_Zebs.count(id) ? m_Zebs[id].get() : nullptr; }

    // What the person-model loader asks.
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol& id) override
    {
        if (!m_Zebs.count(id.c_str()))
            return nullptr;
        // All Zebs share one body, renamed for each load. This works as long as each Zeb is placed
        // before the next is looked up, since a pointer returned earlier now carries the newer id.
        m_Body->SetID(id);
        return m_Body.get();
    }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject& zeb, const Point3& position, int facing, MapObject*) override
    {
        // The id is copied into the text at once because the shared body is renamed by the next
        // load. Coordinates are cut to whole numbers, in the order x, y, z.
        m_Placed.push_back(std::string(zeb.GetID().c_str()) + " at " + std::to_string(int(position.getX())) + "," +
                           std::to_string(int(position.getY())) + "," + std::to_string(int(position.getZ())) +
                           " facing " + std::to_string(facing));
    }
    void ChangeBackgroundZebLoads(int) override {}

    // What the drivers ask.
    void SetLocationAI(const std::shared_ptr<LocationAI>& ai) override
    {
        m_AI = ai;
        // Installing null counts too, which is how the test sees that an ordinary house clears the
        // slot.
        ++m_AIInstalls;
    }
    MapObject* InitZeb(std::shared_ptr<ZebRecord> record) override
    {
        m_Inited.push_back(record->GetID().c_str());
        // The new Zeb has to enter the scene here: otherwise FindZebToLoad would not find it for
        // placing, and a second spawn would make it again.
        AddZeb(record->GetID().c_str());
        return m_Body.get();
    }
    void SetPlayer(const Symbol& id) override { m_Player = id; }
    // Only the id is noted. The object stays in m_Objects, so pointers to it remain valid after
    // the removal.
    void RemoveObject(MapObject* object) override { m_Removed.push_back(object->GetID().c_str()); }
    ISceneGame* GetSceneGame() override { return this; }

    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id.c_str());
        return found != m_Zebs.end() ? found->second.get() : nullptr;
    }
    void RestoreZeb(const Symbol& id) override { m_Restored.push_back(id.c_str()); }
    // False means that no driver filled the house, and the caller then has to restore the saved
    // people itself.
    bool SpawnLocationZebs() override
    {
        if (!m_AI)
            return false;
        m_AI->SpawnLocationZebs();
        return true;
    }
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord, bool) override
    {
        qf::Ref<MapObject> object(new MapObject(type, id));
        // Needs a live ObjectFactory that knows the type, so only tests on the
        // LocationAIActionTest fixture can create objects here.
        object->SetObjectType(ObjectFactory::GetInstance()->GetObjectType(type));
        // The tile is written as x, z, floor, unlike the x, y, z of m_Placed: "1,-2,0" is x 1, z
        // -2 on floor 0.
        m_Created.push_back(std::string(id.c_str()) + " at " + std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) +
                            "," + std::to_string(tile.m_Floor) + " facing " + std::to_string(facing));
        // The scene's reference keeps the object alive once the local one goes; the returned raw
        // pointer depends on it.
        m_Objects.push_back(object);
        return object.get();
    }

    std::map<std::string, std::unique_ptr<DriverTestZeb>> m_Zebs;
    qf::Ref<DriverTestBody> m_Body { new DriverTestBody() };
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::shared_ptr<LocationAI> m_AI;
    int m_AIInstalls = 0;
    std::vector<std::string> m_Inited;
    std::vector<std::string> m_Placed;
    std::vector<std::string> m_Created;
    std::vector<std::string> m_Removed;
    std::vector<std::string> m_Restored;
    Symbol m_Player;
};

class LocationAITest : public testing::Test {
protected:
    // Runs after all members are built, so m_Save exists although it is declared after the engine
    // that receives it.
    void SetUp() override { m_Engine.SetSaveGame(m_Save); }

    // Declared first and so destroyed last: the scene outlives the engine and the fixture's hold
    // on the save.
    DriverScene m_Scene;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit {});
};

TEST_F(LocationAITest, OnlyTheTwoTestHousesGetADriverAndOtherHousesRestoreTheirPeople)
{
    struct Case {
        const char* m_House;
        const char* m_Driver;  // null: none
    };
    // The order matters: the ordinary houses follow the test houses, so the third row starts with
    // the action driver still installed and proves that it is cleared. Each driver appears once
    // because its Zebs stay in the scene; a repeated row would make none and fail the m_Inited
    // check.
    const Case cases[] = {
        { "HOUSE_MEM_TEST", "memory" },
        { "HOUSE_ACTION_TEST", "action" },
        { "HOUSE_PLAYER_HOME", nullptr },
        { "HOUSE_DRIVER_OTHER", nullptr },
    };
    const std::shared_ptr<ZebRecord> resident =
        m_Save->CreateZebRecord(Symbol("ZEB_DRIVER_RESIDENT"), Symbol("OBJECT_ADULT"));
    ASSERT_NE(resident, nullptr);
    m_Scene.AddZeb("ZEB_DRIVER_RESIDENT", resident.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_House);
        // The count runs on across the rows, so each row compares with its own starting value.
        const int installs = m_Scene.m_AIInstalls;
        ZebWorld world;
        world.PrepareWorldHouse(Symbol(c.m_House));
        EXPECT_EQ(m_Scene.m_AIInstalls, installs + 1) << "every lot sets the slot, clearing a previous driver";
        // A dynamic_cast of a null pointer gives null, so an empty slot falls through to the last
        // branch.
        const char* driver = dynamic_cast<MemTestAI*>(m_Scene.m_AI.get())      ? "memory"
                             : dynamic_cast<ActionTestAI*>(m_Scene.m_AI.get()) ? "action"
                                                                              : nullptr;
        // EXPECT_STREQ takes two null pointers as equal and a null as different from any text,
        // which covers the houses without a driver.
        EXPECT_STREQ(driver, c.m_Driver);

        // The house puts its people in through the driver when there is
        // one, else restores the people the save locates there.
        m_Scene.m_Restored.clear();
        m_Scene.m_Inited.clear();
        // Home and location both move to the row's house, so the resident belongs there in every
        // row and only the driver decides whether it is restored.
        resident->SetHome(Symbol(c.m_House));
        resident->SetMapLocation(Symbol(c.m_House));
        // Declared before the house so that it is destroyed after it: the records live in its
        // database.
        test::LotHouseRecords records;
        House house(records.Record(c.m_House), &world);
        house.SetScene(&m_Scene);
        house.CreateInitialNPCs();
        const std::vector<std::string> restored = {"ZEB_DRIVER_RESIDENT"};
        EXPECT_EQ(m_Scene.m_Restored, c.m_Driver ? std::vector<std::string>() : restored);
        EXPECT_EQ(m_Scene.m_Inited.empty(), c.m_Driver == nullptr);
    }
}

TEST_F(LocationAITest, TheMemoryTestMakesTheMissingZebsAndLoadsAllTen)
{
    // This Zeb has no save record, so a record found for it later could only have come from the
    // driver.
    m_Scene.AddZeb("OMG_ZEB_3");
    MemTestAI ai(&m_Scene);
    ai.SpawnLocationZebs();

    std::vector<std::string> made;
    std::vector<std::string> placed;
    for (int i = 0; i < 10; ++i) {
        const std::string id = "OMG_ZEB_" + std::to_string(i);
        if (i != 3)
            made.push_back(id);
        // The Zebs stand in a row along z, 32 units apart: i = 0 gives (0 - 5.5) * 32 = -176, i =
        // 3 gives -80 and i = 9 gives 112. The products are whole numbers, so the cast loses
        // nothing.
        placed.push_back(id + " at -80,0," + std::to_string(int((float(i) - 5.5f) * 32.0f)) + " facing 2");
    }
    EXPECT_EQ(m_Scene.m_Inited, made) << "the Zeb already in the scene is not made again";
    for (const std::string& id : made) {
        const std::shared_ptr<ZebRecord> record = m_Save->GetZebRecord(Symbol(id.c_str()));
        ASSERT_TRUE(record) << id;
        EXPECT_EQ(record->GetObjectType(), Symbol(OBJECT_SPECIAL_ZEB)) << id;
    }
    EXPECT_FALSE(m_Save->GetZebRecord(Symbol("OMG_ZEB_3"))) << "its record is not made either";
    EXPECT_EQ(m_Scene.m_Placed, placed) << "but its model is still loaded";

    // A second spawn makes nothing new.
    m_Scene.m_Inited.clear();
    ai.SpawnLocationZebs();
    EXPECT_TRUE(m_Scene.m_Inited.empty());
}

class LocationAIActionTest : public LocationAITest {
protected:
    void SetUp() override
    {
        LocationAITest::SetUp();
        test::DataSetFolders::Get().Reset();
        test::ActionDatabaseBuilder actions;
        // ACTION_GOTOMAP gets a definition like the others, so its absence from the queued actions
        // cannot be put down to an unknown action.
        for (const char* id : { "ACTION_DRIVER_SIT", "ACTION_DRIVER_SHARED", "ACTION_DRIVER_PLAY", "ACTION_GOTOMAP" })
            actions.Add(id);
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // The factory instance is global; the previous one is kept so that TearDown can put it
        // back for other tests.
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Actions;
        m_Factory = std::make_unique<ObjectFactory>();

        test::ObjectsDatabaseBuilder objects;
        struct TypeRow {
            const char* m_Id;
            std::vector<const char*> m_Actions;
            bool m_Abstract;
            bool m_Object;
            bool m_Buyable;
        };
        // Listed out of order: the driver sorts them by id.
        const TypeRow rows[] = {
            { "OBJECT_DRIVER_F_TOY", { "ACTION_DRIVER_SHARED", "ACTION_DRIVER_PLAY" }, false, true, true },
            { "OBJECT_DRIVER_A_CHAIR", { "ACTION_DRIVER_SIT", "ACTION_DRIVER_SHARED" }, false, true, true },
            { "OBJECT_DRIVER_B_ABSTRACT", { "ACTION_DRIVER_PLAY" }, true, true, true },
            { "OBJECT_DRIVER_C_NOT_FOR_SALE", { "ACTION_DRIVER_PLAY" }, false, true, false },
            { "OBJECT_DRIVER_D_NOT_AN_OBJECT", { "ACTION_DRIVER_PLAY" }, false, false, true },
            { "OBJECT_DRIVER_E_MAP", { "ACTION_GOTOMAP", "ACTION_DRIVER_PLAY" }, false, true, true },
            { "OBJECT_DRIVER_G_NO_ACTIONS", {}, false, true, true },
            // Sorted first and last: the walk starts on the first type as it is.
            { "OBJECT_DRIVER", {}, false, false, false },
            { "OBJECT_DRIVER_a_lower", {}, false, false, false },
        };
        for (const TypeRow& row : rows) {
            serialization::Object entry = objects.AddType(row.m_Id);
            entry.Set("abstract", row.m_Abstract);
            entry.Set<int32_t>("flags", objects.Bits("ObjectFlags", row.m_Object ? std::initializer_list<const char*> { "Object" }
                                                                                  : std::initializer_list<const char*> {}));
            entry.Set<int32_t>("buy_category", row.m_Buyable ? objects.Bits("BuyCategory", { "Living" }) : 0);
            // The array is made even for a row without actions, so that type has an empty list and
            // not a missing field.
            serialization::Array array = entry.GetOrCreateArray(
                "actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(row.m_Actions.size()));
            int index = 0;
            for (const char* id : row.m_Actions)
                array.Set(index++, Symbol(id));
        }
        // The image must be written before the reload below, which reads it back by its path under
        // /updates.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("driver_objects", objects.Image(1)));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/driver_objects.sb")));
    }
    void TearDown() override
    {
        // The scene's placed objects outlive the factory. Their destructor allows for this by
        // using what was asked of the type when it was set.
        m_Factory.reset();
        ActionFactory::m_Instance = m_PreviousActions;
        test::DataSetFolders::Get().Reset();
    }

    ActionFactory m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    std::unique_ptr<ObjectFactory> m_Factory;
};

TEST_F(LocationAIActionTest, OneZebTriesEveryActionOfTheBuyableTypesOnceAndStopsForGood)
{
    ActionTestAI ai(&m_Scene);
    // Before the spawn there is no test Zeb: the frames do nothing.
    ai.UpdateEvents(16);
    EXPECT_TRUE(m_Scene.m_Created.empty());

    ai.SpawnLocationZebs();
    // The Zeb exists only after the spawn, which makes it through InitZeb, so its outcomes are
    // scripted from here on.
    DriverTestZeb* zeb = m_Scene.Zeb(ActionTestAI::kTestZebID);
    ASSERT_NE(zeb, nullptr);
    EXPECT_EQ(m_Scene.m_Player, Symbol(ActionTestAI::kTestZebID));
    EXPECT_EQ(m_Scene.m_Placed, std::vector<std::string> { "ZEB_CRASH_DUMMY at 112,0,112 facing 2" });
    // One outcome for each failure: the shared action never ends, and the play action ends but
    // leaves the Zeb sitting. ACTION_DRIVER_SIT keeps the default and passes.
    zeb->m_Outcomes["ACTION_DRIVER_SHARED"] = { false, "POSTURE_STANDING" };
    zeb->m_Outcomes["ACTION_DRIVER_PLAY"] = { true, "POSTURE_SITTING" };

    // Frames: each idle frame queues the next action, each busy frame
    // completes it once; the Zeb left busy is freed by the test after a few
    // frames, as the simulation would.
    for (int frame = 0; frame < 40; ++frame) {
        ai.UpdateEvents(16);
        // Freed after the frame's update, so frame 11 is the first to see the Zeb idle. The frames
        // before it show that a stuck action is not completed again.
        if (frame == 10)
            zeb->m_ActionID = Symbol();
    }
    EXPECT_TRUE(ai.IsFinished());
    // The toy lists the shared action too, but it was already tried on the chair. The map type
    // sorts before the toy and also offers the play action, yet the toy is the first object it is
    // tried on, so that type is passed over whole.
    EXPECT_EQ(zeb->m_Queued, (std::vector<std::string> { "ACTION_DRIVER_SIT on TEST_OBJECT_DRIVER_A_CHAIR",
                                                        "ACTION_DRIVER_SHARED on TEST_OBJECT_DRIVER_A_CHAIR",
                                                        "ACTION_DRIVER_PLAY on TEST_OBJECT_DRIVER_F_TOY" }));
    EXPECT_EQ(zeb->m_Completions, 3) << "each running action is completed once";
    EXPECT_EQ(m_Scene.m_Created, (std::vector<std::string> { "TEST_OBJECT_DRIVER_A_CHAIR at 1,-2,0 facing 2",
                                                            "TEST_OBJECT_DRIVER_F_TOY at 1,-2,0 facing 2" }));
    // The chair goes when the walk reaches the toy; the last object is not removed at the end.
    EXPECT_EQ(m_Scene.m_Removed, std::vector<std::string> { "TEST_OBJECT_DRIVER_A_CHAIR" });
    // Fatal on a mismatch, because the lines below index both entries.
    ASSERT_EQ(ai.GetFailures().size(), 2u);
    EXPECT_EQ(ai.GetFailures()[0].m_ActionID, Symbol("ACTION_DRIVER_SHARED"));
    EXPECT_EQ(ai.GetFailures()[0].m_PhaseID, Symbol("PHASE_OF_ACTION_DRIVER_SHARED"));
    EXPECT_STREQ(ai.GetFailures()[0].m_Reason, "isn't idle after QC");
    EXPECT_EQ(ai.GetFailures()[1].m_ActionID, Symbol("ACTION_DRIVER_PLAY"));
    EXPECT_STREQ(ai.GetFailures()[1].m_Reason, "not standing after QC");

    // Finished for good: later frames queue nothing, even for an idle Zeb.
    zeb->m_ActionID = Symbol();
    for (int frame = 0; frame < 5; ++frame)
        ai.UpdateEvents(16);
    EXPECT_EQ(zeb->m_Queued.size(), 3u);
    EXPECT_EQ(ai.GetFailures().size(), 2u);
}

TEST_F(LocationAIActionTest, TheTestZebIsMadeFromThePlayersLooksOnlyWhenMissing)
{
    m_Scene.AddZeb(ActionTestAI::kTestZebID);
    ActionTestAI ai(&m_Scene);
    ai.SpawnLocationZebs();
    EXPECT_TRUE(m_Scene.m_Inited.empty());
    EXPECT_FALSE(m_Save->GetZebRecord(Symbol(ActionTestAI::kTestZebID)));
    EXPECT_EQ(m_Scene.m_Player, Symbol(ActionTestAI::kTestZebID));

    // Takes over as the current scene until the test ends. It is declared before its driver, which
    // holds a plain pointer to it and so is destroyed first.
    DriverScene empty;
    ActionTestAI fresh(&empty);
    fresh.SpawnLocationZebs();
    EXPECT_EQ(empty.m_Inited, std::vector<std::string> { ActionTestAI::kTestZebID });
    // Both scenes share the one save; the check above found no record there, so this one comes
    // from the second driver.
    const std::shared_ptr<ZebRecord> record = m_Save->GetZebRecord(Symbol(ActionTestAI::kTestZebID));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetObjectType(), Symbol(OBJECT_SPECIAL_ZEB));
}

TEST_F(LocationAIActionTest, TypesSortByTheirIdTextByteForByte)
{
    struct Case {
        const char* m_First;
        const char* m_Second;
        bool m_Before;
    };
    // A prefix sorts before the longer id, and "G" (0x47) before "a" (0x61), which an order
    // ignoring case would reverse. Equal ids give false both ways, as std::sort requires of a
    // comparison.
    const Case cases[] = {
        { "OBJECT_DRIVER_A_CHAIR", "OBJECT_DRIVER_B_ABSTRACT", true },
        { "OBJECT_DRIVER_B_ABSTRACT", "OBJECT_DRIVER_A_CHAIR", false },
        { "OBJECT_DRIVER", "OBJECT_DRIVER_A_CHAIR", true },
        { "OBJECT_DRIVER_G_NO_ACTIONS", "OBJECT_DRIVER_a_lower", true },
        { "OBJECT_DRIVER_F_TOY", "OBJECT_DRIVER_F_TOY", false },
    };
    for (const Case& c : cases) {
        const ObjectType* first = m_Factory->GetObjectType(Symbol(c.m_First));
        const ObjectType* second = m_Factory->GetObjectType(Symbol(c.m_Second));
        // Types the walk skips are still found in the factory, so they can serve as sorting cases.
        ASSERT_TRUE(first && second) << c.m_First << " " << c.m_Second;
        EXPECT_EQ(ActionTestAI::cmp_ObjectType(first, second), c.m_Before) << c.m_First << " " << c.m_Second;
    }
}

} // namespace
} // namespace qf::app
