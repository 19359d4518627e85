// The person's saved state: a round trip through the real save file into a
// new lot, the validity rules, bad input read without harm, and saves made
// before the lock struct existed.
#include "people/live/PeopleTestLot.h"

#include "definitions/IObjectFactory.h"
#include "game/Time.h"
#include "people/live/FashionDesignComponent.h"
#include "people/live/PersistenceTestSupport.h"
#include "people/live/ZebLoopAnimations.h"
#include "people/live/ZebNeeds.h"
#include "people/live/ZebWalking.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Struct.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/SavedTile.h"
#include "savegame/ZebRecord.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Seconds since the epoch, while m_LastUpdateTime below counts milliseconds and is set to
// kPersistenceNow * 1000 - 77. The constant itself would fit in 32 bits, but that product,
// 1799999999923, does not, so the type has to stay 64-bit.
constexpr int64_t kPersistenceNow = 1800000000;
// Home and map location of the people made here. A save is accepted for the place where it was
// written, so the tests ask IsPersistenceValid with this symbol, and one of them checks that
// another house is refused.
constexpr const char* kPersistenceHome = "HOUSE_PLAYER_HOME";

// The object types the save names, as the game's factory would know them.
class PersistenceTypes final : public IObjectFactory {
public:
    // The seat has two interest points and an occupied count of 2, so slot 1 exists on a chair.
    // The thing has one point and a count of 1, so slot 0 is its single place and a second person
    // cannot hold it until the first lets go.
    PersistenceTypes()
    {
        m_Seat.m_FootprintWidth = 1;
        m_Seat.m_FootprintHeight = 1;
        m_Seat.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
        m_Seat.m_InterestPoints.push_back({0, -1, 0, Symbol(), 0});
        m_Seat.m_OccupiedCount = 2;
        m_Thing.m_FootprintWidth = 1;
        m_Thing.m_FootprintHeight = 1;
        m_Thing.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
        m_Thing.m_OccupiedCount = 1;
        // Keyed by text, and several names share one definition. The values point at this object's
        // own members, so the factory must not be copied or moved. A name left out here, such as
        // OBJECT_TEST_GONE, reads as an unknown type, which the damaged-save test relies on.
        m_Known = {{"OBJECT_TEST_CHAIR", &m_Seat},
                   {"OBJECT_TEST_BOX", &m_Thing},
                   {"OBJECT_TEST_LAMP", &m_Thing},
                   {"OBJECT_TEST_TV", &m_Thing},
                   {"OBJECT_ADULT", &m_Thing}};
        // Registered last, when the map is complete. From here on the registry holds a pointer to
        // this object, which is why the destructor has to take it back.
        RegisterObjectFactory(this);
    }
    ~PersistenceTypes() { DeregisterObjectFactory(this); }
    const IObjectType* GetObjectType(const Symbol& type) const override
    {
        const auto found = m_Known.find(type.c_str());
        return found == m_Known.end() ? nullptr : found->second;
    }
    // The cast holds because m_Known contains nothing but ObjectType pointers. An unknown name
    // gives null.
    const ObjectType* Get(const char* type) const { return static_cast<const ObjectType*>(GetObjectType(Symbol(type))); }

private:
    ObjectType m_Seat;
    ObjectType m_Thing;
    std::map<std::string, const ObjectType*> m_Known;
};

// A lot over a save game: its world, its scene, the people made from the
// save's records and the objects placed with records in the save.
class PersistenceLot {
public:
    // Makes this lot's scene the current one and remembers the one before, so that lots can follow
    // each other within a test. The world has to be joined to the scene first, since people made
    // later reach it through the scene.
    explicit PersistenceLot(std::shared_ptr<SaveGame> game) : m_Game(std::move(game))
    {
        EXPECT_TRUE(SetCornerAttributeLayer(m_World, 0, 16, 16));
        m_Scene.m_World = &m_World;
        m_Before = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    ~PersistenceLot()
    {
        // The people are released while their own scene is still the current one; only then is the
        // former scene put back. Swapping the two steps would tear the people down under a scene
        // they do not belong to.
        m_People.clear();
        IPlacedObjectScene::SetCurrent(m_Before);
    }

    // An object with a record in the save; `saveId` names it as an earlier
    // lot saved it (0: the record hands out a new one on saving).
    MapObject* Place(const char* type, const ObjectType* definition, const Tile& tile, int32_t saveId = 0)
    {
        // The object's name is built from its type, so two lamps are both called
        // obj_OBJECT_TEST_LAMP. Only the save identifier tells them apart, which is what the tests
        // with two lamps depend on.
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol((std::string("obj_") + type).c_str())));
        object->SetObjectType(definition);
        object->SetFacing(2);
        object->SetPos(TileToWorld(tile));
        // The record lives in the game's database, but nothing here links it to the root. A later
        // lot therefore does not find the object in the loaded save: the test places it anew and
        // passes in the identifier it had.
        serialization::Object record = m_Game->GetDatabase().CreateObject();
        if (saveId != 0)
            record.Set<int32_t>("sid", saveId);
        object->SetRecord(ObjectRecord(record));
        if (saveId != 0)
            m_Scene.m_BySaveID[saveId] = object.get();
        // The scene keeps plain pointers, while m_Objects below holds the references that keep the
        // objects alive as long as the lot.
        m_Scene.m_Placed.push_back(object.get());
        m_Objects.push_back(object);
        return object.get();
    }
    // Makes the object known by the save identifier its record has now.
    void Register(MapObject* object) { m_Scene.m_BySaveID[object->GetRecord().GetSaveID()] = object; }

    // The person of the save's record, in the lot and active.
    ZebObject* Person(const char* id)
    {
        // An unknown identifier is reported and answered with null instead of ending the test,
        // because ASSERT cannot be used in a function that returns a value.
        std::shared_ptr<ZebRecord> record = m_Game->GetZebRecord(Symbol(id));
        EXPECT_NE(record, nullptr) << id;
        if (!record)
            return nullptr;
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, record);
        // The placed-object record comes out of the person's own record. After a reload this is
        // how the tile written by the earlier lot reaches the new person.
        person->SetRecord(ObjectRecord(record->GetObjectRecordObject()));
        person->Init(Symbol(id), record->GetObjectType());
        person->m_Active = true;
        // The scene's list holds a bare pointer; the reference pushed to m_People on the next step
        // is the one that owns the person.
        m_Scene.m_People.push_back(person.get());
        m_People.push_back(person);
        return person.get();
    }

    // Declared first and so destroyed last: the records of the objects and people below lie in
    // this game's database.
    std::shared_ptr<SaveGame> m_Game;
    ZebWorld m_World;
    PeopleTestScene m_Scene;
    IPlacedObjectScene* m_Before = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::vector<qf::Ref<ZebObject>> m_People;
};

// Fixture for tests that go through the real save file. It supplies a fixed clock, a handful of
// made-up actions and the object types, and leaves it to each test to build a game, fill a lot,
// save, reload and compare in a second lot.
class ZebPersistenceTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        // With the clock standing still, deadlines and update times can be compared exactly after
        // the reload instead of within a tolerance.
        Time::Get().SetFixedNowUTC(kPersistenceNow);
        m_Actions.Add("ACTION_IDLE", {"Idle"});
        // The order of adding gives the phase index: 0 is PHASE_TEST_A, 1 is PHASE_TEST_B and 2 is
        // PHASE_TEST_C. The tests check index and phase identifier against each other by this
        // order.
        serialization::Object three = m_Actions.Add("ACTION_TEST_THREE");
        for (const char* phase : {"PHASE_TEST_A", "PHASE_TEST_B", "PHASE_TEST_C"})
            PeopleTestActions::AddPhase(three, phase);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_TEST_OTHER"), "PHASE_TEST_A");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_GOTOWORK"), "PHASE_TEST_WORK");
        m_Actions.Install(m_Factory);
        // The made-up phases keep running until a test ends them.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    void TearDown() override
    {
        // The phase set-up and the fixed clock belong to the whole process, not to the fixture.
        // Left in place, they would leak into whichever test runs next.
        ZebObject::InstallPhaseSetup(nullptr);
        Time::Get().ClearFixedNowUTC();
        SaveGameTest::TearDown();
    }

    // A new game from the template with the people at home.
    static std::shared_ptr<SaveGame> NewGame(std::initializer_list<const char*> people)
    {
        auto game = std::make_shared<SaveGame>();
        EXPECT_TRUE(game->IsLoaded());
        for (const char* id : people) {
            // Home and map location are set to the same house, so each person counts as being at
            // home when its state is written and when it is asked for there.
            std::shared_ptr<ZebRecord> record = game->CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT"));
            record->SetHome(Symbol(kPersistenceHome));
            record->SetMapLocation(Symbol(kPersistenceHome));
        }
        return game;
    }

    // Saves the game as the next generation of the save file and loads it
    // back as a new game.
    static std::shared_ptr<SaveGame> SaveAndReload(SaveGame& game)
    {
        // Failures here are recorded without stopping, as the function returns a value. The
        // callers assert that the returned game is not null before they use it.
        EXPECT_TRUE(game.Save());
        EXPECT_TRUE(SaveGame::ReopenSafeSaveFile());
        return LoadOne();
    }

    // Appends an entry directly to the queue, without the person's own way of starting an action,
    // so a test controls every field. With the default index of -1 the entry has no current phase.
    // The returned reference stays good when more entries are queued, because the queue holds
    // pointers to entries and not the entries themselves.
    static ActionData& Queue(ZebObject& person, const char* action, int32_t phaseIndex = -1)
    {
        const Action* definition = ActionFactory::GetInstance()->GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        ActionData& entry = *person.m_ActionQueue.back();
        entry.m_PhaseIndex = phaseIndex;
        if (phaseIndex >= 0)
            entry.m_CurrentPhase = definition->GetPhase(phaseIndex);
        return entry;
    }

    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
    // Built with the fixture, before SetUp runs, and destroyed after TearDown, so the object types
    // are registered for the whole length of a test.
    PersistenceTypes m_Types;
};

// Every saved field survives Serialize, the save file and a reload into a
// new lot, whether the shell action is the first queue entry or apart.
TEST_F(ZebPersistenceTest, EveryFieldSurvivesTheSaveFileIntoANewLot)
{
    // Two full round trips, each with a game of its own. The shell action is either the very
    // object at the head of the queue or a separate one, and the save must keep that difference.
    for (const bool shellInQueue : {true, false}) {
        SCOPED_TRACE(shellInQueue ? "shell action in the queue" : "shell action apart");
        std::shared_ptr<SaveGame> game = NewGame({"ANN", "BOB"});
        // Declared outside the block below, since the identifiers are all that is carried from the
        // first lot to the second.
        int32_t chairId = 0, boxId = 0, lampIds[2] = {0, 0}, tvId = 0;
        {
            // The first lot ends with this block, before the game is saved and reloaded. Nothing
            // live can then slip into the second lot, and what the checks find there has come
            // through the file.
            PersistenceLot lot(game);
            MapObject* chair = lot.Place("OBJECT_TEST_CHAIR", m_Types.Get("OBJECT_TEST_CHAIR"), Tile(5, 5, 0));
            MapObject* box = lot.Place("OBJECT_TEST_BOX", m_Types.Get("OBJECT_TEST_BOX"), Tile(8, 5, 0));
            MapObject* lamps[2] = {
                lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(2, 9, 0)),
                lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(9, 9, 0)),
            };
            MapObject* tv = lot.Place("OBJECT_TEST_TV", m_Types.Get("OBJECT_TEST_TV"), Tile(12, 12, 0));
            ZebObject* bob = lot.Person("BOB");
            ZebObject* ann = lot.Person("ANN");
            // Starts from an empty queue, so that the entries added below have the indices 0, 1
            // and 2.
            ann->m_ActionQueue.clear();
            ann->SetPos(TileToWorld(Tile(5, 4, 0)));
            ann->SetFacingDir(5);

            ann->m_ConversationPartner = Symbol("BOB");
            // The chair is occupied at slot 1 and the lock then becomes the posture lock; the box
            // likewise becomes the carry lock. Neither may turn up among the plain occupied
            // objects after the reload: that list is expected to hold the two lamps and nothing
            // else.
            ASSERT_TRUE(ann->SetOccupied(chair, 1, false));
            ASSERT_TRUE(ann->OccupySpecialObject(ann->m_PostureLock, chair, false));
            ann->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
            ASSERT_TRUE(ann->SetOccupied(box, -1, false));
            ann->OccupyCarryObject(box);
            ASSERT_TRUE(ann->GetCarryLock().m_Valid);
            for (MapObject* lamp : lamps)
                ASSERT_TRUE(ann->SetOccupied(lamp, 0, false));
            // Sets two bits at once, of which only the posture side is expected back. It shows
            // that the runtime flags are filtered on the way and not copied whole.
            ann->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide | MapObject::kRuntimeFlagHidden, true);

            // Each timer gets a number of its own, so two fields swapped between writing and
            // reading would show.
            ann->m_NeedCheckTimer = 1234;
            ann->m_RegularAutonomousActionTimer = 5678;
            // 1 << 33 does not fit in 32 bits. Cut to 32 bits on the way, this timer would come
            // back as 0 and the next one as 7, so the pair proves that both are kept at full
            // width.
            ann->m_PhaseLoopTimer = int64_t(1) << 33;
            ann->m_PhaseLoopLastTime = (int64_t(1) << 33) + 7;
            ann->m_StateDeadline = kPersistenceNow + 90;
            ann->m_Running = true;
            ann->m_SupportController = bob;
            ann->m_CommodityDecayTimer = 321;
            ann->m_RelationshipDecayTimer = 654;

            // Index 2 is the last phase, PHASE_TEST_C. This entry has every argument filled in,
            // while the two after it leave most at their defaults, so values leaking from one
            // entry into the next would be noticed.
            ActionData& first = Queue(*ann, "ACTION_TEST_THREE", 2);
            first.m_Arg1 = tv;
            // A negative coordinate and the largest 32-bit one: the tile must keep its sign and
            // its full width.
            first.m_ArgTile = Tile(-1, 5, 2147483647);
            first.m_Arg4 = Symbol("MEAL_TEST");
            first.m_Arg5 = Symbol("SEED_TEST");
            first.m_Arg6 = -1;
            first.m_ArgIndex = 7;
            first.m_QualityObjectType = Symbol("OBJECT_TEST_TV");
            first.m_Events = {Symbol("EVENT_ONE"), Symbol("EVENT_TWO")};
            first.m_PlatinumMood = true;
            first.m_AlreadyBegun = true;
            // The target is a person and not a placed object. It too is found again through the
            // scene's save identifiers, which is why the second lot has to register Bob.
            Queue(*ann, "ACTION_TEST_OTHER").m_Arg1 = bob;
            Queue(*ann, "ACTION_TEST_THREE", 0);
            // In the first case queue and shell action point to one shared entry. In the second
            // the shell action is an entry of its own with an argument that no queue entry has, so
            // the check below can tell where it was read from.
            if (shellInQueue) {
                ann->m_ShellAction = ann->m_ActionQueue.front();
            } else {
                ann->m_ShellAction = std::make_shared<ActionData>(ActionFactory::GetInstance()->GetAction(
                    Symbol("ACTION_TEST_OTHER")));
                ann->m_ShellAction->m_Arg4 = Symbol("SHELL_ARG");
            }
            ann->m_ShellElapsedTime = 4000;
            ann->m_ShellActionLength = 9000;
            ann->m_CompletedPhaseTime = 1500;
            ann->m_PhaseElapsedTime = 2500;
            ann->m_PhaseLength = 6000;
            ann->m_ActionLength = 12000;
            ann->m_LastUpdateTime = kPersistenceNow * 1000 - 77;
            // A fashion attempt under way: one good idea, one bad.
            bool designMade = false;
            ann->GetFashionComponent()->OnIconTapped(nullptr, 0, designMade);
            ann->GetFashionComponent()->OnIconTapped(nullptr, 1, designMade);

            // Forced, so the write does not depend on where the person is or what it is doing.
            ann->Serialize(true);
            // Read after Serialize on purpose: the objects were placed without an identifier, and
            // writing Ann's state is what gives one to each object she refers to. This getter
            // hands out none itself, so a 0 here would mean that the save does not name the
            // object.
            chairId = chair->GetRecord().GetSaveIDIfExists();
            boxId = box->GetRecord().GetSaveIDIfExists();
            for (int i = 0; i < 2; ++i)
                lampIds[i] = lamps[i]->GetRecord().GetSaveIDIfExists();
            tvId = tv->GetRecord().GetSaveIDIfExists();
            bob->Serialize(true);
        }
        // Place takes 0 to mean no identifier. Going on with 0 would leave the new object unknown
        // to the scene, and the later checks would fail for a reason that is hard to see.
        ASSERT_NE(chairId, 0);
        ASSERT_NE(tvId, 0);

        std::shared_ptr<SaveGame> loaded = SaveAndReload(*game);
        ASSERT_NE(loaded, nullptr);
        PersistenceLot lot(loaded);
        // New objects on the old tiles under the old identifiers. The pointers differ from those
        // of the first lot, so each lock and target has to be found again through its saved
        // identifier.
        MapObject* chair = lot.Place("OBJECT_TEST_CHAIR", m_Types.Get("OBJECT_TEST_CHAIR"), Tile(5, 5, 0), chairId);
        MapObject* box = lot.Place("OBJECT_TEST_BOX", m_Types.Get("OBJECT_TEST_BOX"), Tile(8, 5, 0), boxId);
        MapObject* lamps[2] = {
            lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(2, 9, 0), lampIds[0]),
            lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(9, 9, 0), lampIds[1]),
        };
        MapObject* tv = lot.Place("OBJECT_TEST_TV", m_Types.Get("OBJECT_TEST_TV"), Tile(12, 12, 0), tvId);
        ZebObject* bob = lot.Person("BOB");
        ZebObject* ann = lot.Person("ANN");
        // Must come before the validity check and not just before the restore: a save with a queue
        // entry whose target cannot be found is refused as a whole, and Ann's second entry targets
        // Bob.
        lot.Register(bob);
        ASSERT_TRUE(ann->IsPersistenceValid(Symbol(kPersistenceHome)));
        ann->RestoreZeb();

        EXPECT_EQ(ann->m_ConversationPartner, Symbol("BOB"));
        EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_SITTING_CHAIR));
        EXPECT_TRUE(ann->GetPostureLock().m_Valid);
        EXPECT_EQ(ann->GetPostureLock().m_Object, chair);
        EXPECT_EQ(ann->GetPostureLock().m_Slot, 1);
        EXPECT_EQ(ann->GetCarryLock().m_Object, box);
        ASSERT_EQ(ann->GetOccupiedObjects().size(), 2u);
        // The order counts as well: the lamps have the same type and name, so a mix-up of their
        // identifiers would show only here.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ann->GetOccupiedObjects()[size_t(i)].m_Object, lamps[i]);
            EXPECT_EQ(ann->GetOccupiedObjects()[size_t(i)].m_Slot, 0);
        }
        EXPECT_TRUE(ann->GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide));
        EXPECT_FALSE(ann->IsHidden()) << "the hidden bit is not saved";

        EXPECT_EQ(ann->m_NeedCheckTimer, 1234);
        EXPECT_EQ(ann->m_RegularAutonomousActionTimer, 5678);
        EXPECT_EQ(ann->m_PhaseLoopTimer, int64_t(1) << 33);
        EXPECT_EQ(ann->m_PhaseLoopLastTime, (int64_t(1) << 33) + 7);
        EXPECT_EQ(ann->m_StateDeadline, kPersistenceNow + 90);
        EXPECT_TRUE(ann->m_Running);
        EXPECT_EQ(ann->m_SupportController.get(), bob);
        EXPECT_EQ(ann->m_CommodityDecayTimer, 321);
        EXPECT_EQ(ann->m_RelationshipDecayTimer, 654);
        EXPECT_EQ(ann->GetFashionComponent()->GetGoodIdeas(), 1);
        EXPECT_EQ(ann->GetFashionComponent()->GetBadIdeas(), 1);

        ASSERT_EQ(ann->GetActionQueue().size(), 3u);
        const ActionData& first = *ann->GetActionQueue()[0];
        EXPECT_EQ(first.GetActionID(), Symbol("ACTION_TEST_THREE"));
        // Index and phase are checked separately. Index 2 must lead to PHASE_TEST_C, the third
        // phase added in SetUp.
        EXPECT_EQ(first.m_PhaseIndex, 2);
        EXPECT_EQ(first.m_CurrentPhase.GetID(), Symbol("PHASE_TEST_C"));
        EXPECT_EQ(first.m_Arg1.get(), tv);
        EXPECT_EQ(first.m_ArgTile, Tile(-1, 5, 2147483647));
        EXPECT_EQ(first.m_Arg4, Symbol("MEAL_TEST"));
        EXPECT_EQ(first.m_Arg5, Symbol("SEED_TEST"));
        EXPECT_EQ(first.m_Arg6, -1);
        EXPECT_EQ(first.m_ArgIndex, 7);
        EXPECT_EQ(first.m_QualityObjectType, Symbol("OBJECT_TEST_TV"));
        EXPECT_EQ(first.m_Events, (std::vector<Symbol>{Symbol("EVENT_ONE"), Symbol("EVENT_TWO")}));
        EXPECT_TRUE(first.m_PlatinumMood);
        EXPECT_TRUE(first.m_AlreadyBegun);
        EXPECT_EQ(ann->GetActionQueue()[1]->m_Arg1.get(), bob);
        EXPECT_EQ(ann->GetActionQueue()[2]->m_PhaseIndex, 0);
        // The third entry has the same action as the first but was never begun, so the mark must
        // belong to the entry and not to the action.
        EXPECT_FALSE(ann->GetActionQueue()[2]->m_AlreadyBegun);
        ASSERT_NE(ann->GetShellAction(), nullptr);
        if (shellInQueue) {
            // Compares the pointers: the restored shell action must be the queue's own entry,
            // since a copy with equal contents would no longer follow changes made to the entry.
            EXPECT_EQ(ann->GetShellAction(), ann->GetActionQueue().front()) << "one entry, shared";
        } else {
            EXPECT_NE(ann->GetShellAction(), ann->GetActionQueue().front());
            EXPECT_EQ(ann->GetShellAction()->GetActionID(), Symbol("ACTION_TEST_OTHER"));
            EXPECT_EQ(ann->GetShellAction()->m_Arg4, Symbol("SHELL_ARG"));
        }
        EXPECT_EQ(ann->m_ShellElapsedTime, 4000);
        EXPECT_EQ(ann->m_ShellActionLength, 9000);
        EXPECT_EQ(ann->m_CompletedPhaseTime, 1500);
        EXPECT_EQ(ann->m_PhaseElapsedTime, 2500);
        EXPECT_EQ(ann->m_PhaseLength, 6000);
        EXPECT_EQ(ann->m_ActionLength, 12000);
        EXPECT_EQ(ann->m_LastUpdateTime, kPersistenceNow * 1000 - 77);
        EXPECT_EQ(ann->GetTilePosition(), Tile(5, 4, 0));
        EXPECT_EQ(ann->GetFacing(), 5);

        // What is not saved comes back as a reset person has it.
        EXPECT_EQ(ann->m_TimeInState, 0);
        EXPECT_EQ(ann->GetLoopAnimations().GetLoopState().m_LoopsDone, 0);
        EXPECT_EQ(ann->GetNeeds().GetTickAccumulator(), 0);
        EXPECT_FALSE(ann->GetWalking().IsSpinChangeBeforeJumpIn());
    }
}

// Saves whose database has never heard of "ObjectLock": a new game written
// before the template declared it, and the version-1 fixture brought up to
// date by the migration steps.
class ZebPersistenceOldSave : public ZebPersistenceTest {
protected:
    // Writes the database as the newest generation of the save file.
    static void WriteOldSave(serialization::Database& database)
    {
        // An ASSERT that fails here leaves this function alone, not the test that called it. The
        // test therefore asks HasFatalFailure after writing.
        std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(database.Save(*writer));
        // Closed before the error state is read, so a failure that appears only on closing is
        // caught too.
        writer->Close();
        ASSERT_FALSE(writer->HadError());
    }

    // A new game with one person at home, as the template before the lock
    // struct made it: every declaration of today's but that one.
    static void WriteGameFromTemplateBefore(const char* person)
    {
        SaveGame fresh;
        ASSERT_TRUE(fresh.IsLoaded());
        std::shared_ptr<ZebRecord> record = fresh.CreateZebRecord(Symbol(person), Symbol("OBJECT_ADULT"));
        ASSERT_NE(record, nullptr);
        record->SetHome(Symbol(kPersistenceHome));
        serialization::Database& current = fresh.GetDatabase();
        // An empty database is filled by copying instead of removing the struct from the current
        // one. The structs and enums go in first and the root last, so the declarations are there
        // when the objects that use them arrive.
        serialization::Database before;
        for (int i = 0; i < current.GetStructCount(); ++i) {
            const serialization::Struct declared = current.GetStruct(i);
            // strcmp gives 0 for equal names, so every struct but ObjectLock is cloned. The fresh
            // person has not been serialized yet, so no lock is lost with the declaration.
            if (std::strcmp(declared.GetName(), "ObjectLock") != 0)
                before.CloneStruct(declared);
        }
        for (int i = 0; i < current.GetEnumCount(); ++i)
            before.CloneEnum(current.GetEnum(i));
        before.GetRoot().Clone(current.GetRoot());
        WriteOldSave(before);
    }

    // The migration tests' version-1 save, its bytes as they are on disk.
    static void WriteVersion1Save(const char*)
    {
        // Opened as binary so that no platform translates line ends within the bytes. The person's
        // name is not needed, as the fixture brings its own people; the parameter is there to give
        // both writers the same signature for the table of cases.
        std::ifstream file(std::string(ZT_SAVEGAME_FIXTURE_DIR) + "/v01.sb", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A file that cannot be opened gives an empty string and no error of its own, so this
        // check is what reports an absent fixture.
        ASSERT_FALSE(bytes.empty()) << "the version-1 fixture is not built";
        std::unique_ptr<generic::SafeSaveFile::OutputStream> writer = SaveGame::GetSafeSaveFile().StartWrite();
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Write(bytes.data(), int(bytes.size())), int(bytes.size()));
        writer->Close();
        ASSERT_FALSE(writer->HadError());
    }
};

// The first save of a person with locks declares the lock struct in a save
// that lacks it; the save file keeps it, and the person comes back with its
// locks and its queue.
TEST_F(ZebPersistenceOldSave, ASaveWithoutTheLockStructGainsItAndRestoresLocksAndQueue)
{
    // Pairs a way of writing the old save with the person to look for in it. Both writers go
    // through the same steps afterwards, so a difference between them points to the save and not
    // to the test.
    struct Case {
        const char* m_What;
        void (*m_Write)(const char* person);
        const char* m_Person;
    };
    const Case cases[] = {
        {"a new game from the template before the lock struct", &WriteGameFromTemplateBefore, "ANN"},
        {"a save migrated from version 1", &WriteVersion1Save, "ZEB_PLAYER_CREATED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        c.m_Write(c.m_Person);
        // A failed ASSERT in the writer has returned only from the writer. Without this test the
        // loop would go on to load whatever save file was there before.
        if (HasFatalFailure())
            return;
        std::shared_ptr<SaveGame> game = LoadOne();
        ASSERT_NE(game, nullptr);
        // The precondition of the whole test: if loading already declared the struct, the first
        // Serialize would have nothing to add and the checks after it would prove nothing.
        ASSERT_FALSE(game->GetDatabase().GetStruct("ObjectLock").IsValid()) << "the save knows no lock struct";
        ASSERT_NE(game->GetZebRecord(Symbol(c.m_Person)), nullptr);
        // The template writer sets only the home. The place has to be known as well before saving,
        // because the saved state is later accepted only for the place where it was written.
        game->GetZebRecord(Symbol(c.m_Person))->SetMapLocation(Symbol(kPersistenceHome));

        int32_t lampIds[2] = {0, 0}, tvId = 0;
        {
            PersistenceLot lot(game);
            MapObject* lamps[2] = {
                lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(2, 9, 0)),
                lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(9, 9, 0)),
            };
            MapObject* tv = lot.Place("OBJECT_TEST_TV", m_Types.Get("OBJECT_TEST_TV"), Tile(12, 12, 0));
            ZebObject* person = lot.Person(c.m_Person);
            ASSERT_NE(person, nullptr);
            person->m_ActionQueue.clear();
            person->SetPos(TileToWorld(Tile(6, 3, 0)));
            person->SetFacingDir(3);
            for (MapObject* lamp : lamps)
                ASSERT_TRUE(person->SetOccupied(lamp, 0, false));
            // Index 1 stands for PHASE_TEST_B, which the check after the reload expects by name.
            ActionData& entry = Queue(*person, "ACTION_TEST_THREE", 1);
            entry.m_Arg1 = tv;
            entry.m_Arg4 = Symbol("MEAL_TEST");
            entry.m_Events = {Symbol("EVENT_ONE")};
            entry.m_AlreadyBegun = true;

            person->Serialize(true);
            // Looked up again after Serialize, since the struct did not exist in this database
            // before that call.
            const serialization::Struct lock = game->GetDatabase().GetStruct("ObjectLock");
            ASSERT_TRUE(lock.IsValid()) << "declared by the first save";
            EXPECT_EQ(lock.GetFieldCount(), 7);
            EXPECT_TRUE(person->IsPersistenceMarkedValid());
            for (int i = 0; i < 2; ++i)
                lampIds[i] = lamps[i]->GetRecord().GetSaveIDIfExists();
            tvId = tv->GetRecord().GetSaveIDIfExists();
        }
        ASSERT_NE(tvId, 0);

        std::shared_ptr<SaveGame> loaded = SaveAndReload(*game);
        ASSERT_NE(loaded, nullptr);
        // The declaration must be in the file itself; that it was added to the database in memory
        // was shown above.
        EXPECT_TRUE(loaded->GetDatabase().GetStruct("ObjectLock").IsValid());
        PersistenceLot lot(loaded);
        MapObject* lamps[2] = {
            lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(2, 9, 0), lampIds[0]),
            lot.Place("OBJECT_TEST_LAMP", m_Types.Get("OBJECT_TEST_LAMP"), Tile(9, 9, 0), lampIds[1]),
        };
        MapObject* tv = lot.Place("OBJECT_TEST_TV", m_Types.Get("OBJECT_TEST_TV"), Tile(12, 12, 0), tvId);
        ZebObject* person = lot.Person(c.m_Person);
        ASSERT_NE(person, nullptr);
        ASSERT_TRUE(person->IsPersistenceValid(Symbol(kPersistenceHome)));
        person->RestoreZeb();

        ASSERT_EQ(person->GetOccupiedObjects().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(person->GetOccupiedObjects()[size_t(i)].m_Object, lamps[i]);
            EXPECT_EQ(person->GetOccupiedObjects()[size_t(i)].m_Slot, 0);
        }
        ASSERT_EQ(person->GetActionQueue().size(), 1u);
        const ActionData& entry = *person->GetActionQueue()[0];
        EXPECT_EQ(entry.GetActionID(), Symbol("ACTION_TEST_THREE"));
        EXPECT_EQ(entry.m_PhaseIndex, 1);
        EXPECT_EQ(entry.m_CurrentPhase.GetID(), Symbol("PHASE_TEST_B"));
        EXPECT_EQ(entry.m_Arg1.get(), tv);
        EXPECT_EQ(entry.m_Arg4, Symbol("MEAL_TEST"));
        EXPECT_EQ(entry.m_Events, std::vector<Symbol>{Symbol("EVENT_ONE")});
        EXPECT_TRUE(entry.m_AlreadyBegun);
        EXPECT_EQ(person->GetTilePosition(), Tile(6, 3, 0));
        EXPECT_EQ(person->GetFacing(), 3);
    }
}

} // namespace
} // namespace qf::app::test

namespace qf::app::test {
namespace {

// The saved state over a record of a database of the test's own, on the
// small open lot.
class ZebPersistenceLot : public PeopleTestLot {
protected:
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        Time::Get().SetFixedNowUTC(kPersistenceNow);
        m_Actions.Add("ACTION_IDLE", {"Idle"});
        // The same three phases in the same order as in the other fixture, so index 1 is
        // PHASE_TEST_B here too.
        serialization::Object three = m_Actions.Add("ACTION_TEST_THREE");
        for (const char* phase : {"PHASE_TEST_A", "PHASE_TEST_B", "PHASE_TEST_C"})
            PeopleTestActions::AddPhase(three, phase);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_GOTOWORK"), "PHASE_TEST_WORK");
        m_Actions.Install(m_Factory);
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
    }
    void TearDown() override
    {
        ZebObject::InstallPhaseSetup(nullptr);
        Time::Get().ClearFixedNowUTC();
        PeopleTestLot::TearDown();
    }

    // A record at home with its placed-object record.
    std::shared_ptr<ZebRecord> NewRecord(const char* id)
    {
        // The record is made field by field in the test's own database, with no save game behind
        // it. It includes a placed-object record from the start; the test of a person without one
        // has to build its record by hand.
        serialization::Object zeb = m_Database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        zeb.Set("home", Symbol(kPersistenceHome));
        zeb.Set("object_record", m_Database->CreateObject());
        auto record = std::make_shared<ZebRecord>(nullptr, m_Database, zeb);
        record->SetMapLocation(Symbol(kPersistenceHome));
        return record;
    }
    // A person of a new record, placed on the tile with its object record.
    qf::Ref<ZebObject> Person(const char* id, const Tile& tile, bool active = true)
    {
        std::shared_ptr<ZebRecord> record = NewRecord(id);
        qf::Ref<ZebObject> person = MakePerson(id, tile, active, record);
        // The person writes its tile into this record, and a save whose placed-object record has
        // no tile is refused.
        person->SetRecord(ObjectRecord(record->GetObjectRecordObject()));
        return person;
    }
    // An object with a record of the database, known to the scene by its
    // save identifier.
    qf::Ref<MapObject> PlaceSaved(const char* type, const Tile& tile)
    {
        qf::Ref<MapObject> object = Place(type, m_Types.Get(type), tile);
        object->SetRecord(ObjectRecord(m_Database->CreateObject()));
        // Asking for the identifier here gives the object one at once, whereas an object placed in
        // the other fixture gets its own on the first save. The scene keeps a bare pointer, so the
        // caller has to hold the returned reference for as long as the object is to be found.
        m_Scene.m_BySaveID[object->GetRecord().GetSaveID()] = object.get();
        m_Scene.m_Placed.push_back(object.get());
        return object;
    }
    static serialization::Object SaveOf(ZebObject& person) { return person.GetZebRecord()->GetZebPersistence(); }
    // The person reads the other's save and placed-object record as its own.
    static void ShareSave(ZebObject& person, ZebObject& from)
    {
        // The other person's state is set under this record's own key, and the placed-object
        // record goes with it. Both are needed, as the validity rules read the tile from the
        // latter.
        person.GetZebRecord()->GetZebObject().Set("zeb_persistence", SaveOf(from));
        person.GetZebRecord()->GetOrCreateZebPersistence();
        person.SetRecord(from.GetRecord());
    }

    std::shared_ptr<serialization::Database> m_Database = std::make_shared<serialization::Database>();
    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
    PersistenceTypes m_Types;
};

// Each of the six rules fails a save alone, in whichever key it reads; a
// failing save is not restored at all, and a save cut short never passes.
TEST_F(ZebPersistenceLot, EachValidityRuleFailsASaveAloneAndNothingOfItIsRestored)
{
    using Change = std::function<void(serialization::Object save, serialization::Database& database)>;
    // Both helpers return a handle to the first stored element, so setting a key through it
    // changes the save itself and not a copy.
    auto entry = [](serialization::Object save) { return save.GetArray("action_queue").GetObject(0); };
    auto lock = [](serialization::Object save) { return save.GetArray("occupied_objects").GetObject(0); };
    struct Case {
        const char* m_What;
        Change m_Change;
        bool m_Valid;
    };
    // The first row changes nothing and must pass. This is what gives the other rows their
    // meaning: each starts from the same valid save and makes a single kind of change, so a
    // refusal can come only from that change.
    const Case cases[] = {
        {"as written", [](serialization::Object, serialization::Database&) {}, true},
        {"a write cut short", [](serialization::Object save, serialization::Database&) { save.Set("valid", false); },
         false},
        {"no posture", [](serialization::Object save, serialization::Database&) { save.Unset("posture"); }, false},
        {"posture INVALID",
         [](serialization::Object save, serialization::Database&) { save.Set("posture", Symbol(INVALID)); }, false},
        {"seated on an object gone",
         [](serialization::Object save, serialization::Database&) {
             // Identifier 999 is given to no object in this scene. The posture is changed too,
             // because a target is demanded only of a posture that uses an object.
             save.Set("posture", Symbol(POSTURE_SITTING_CHAIR));
             save.Set<int32_t>("posture_obj_sid", 999);
         },
         false},
        {"seated, the target only as a symbol",
         [](serialization::Object save, serialization::Database&) {
             save.Set("posture", Symbol(POSTURE_LYING_BED));
             save.Set("posture_obj_target", Symbol("obj_bed"));
         },
         false},
        {"seated, the target as four raw bytes",
         [](serialization::Object save, serialization::Database&) {
             // The counterpart of the row before: the same name is accepted when it is stored as
             // four raw bytes holding the symbol's number, and refused when stored as a symbol
             // value. The type of the key counts, not just its presence.
             save.Set("posture", Symbol(POSTURE_LYING_BED));
             const int32_t bed = int(Symbol("obj_bed"));
             uint8_t* bytes =
                 save.GetDataForWrite("posture_obj_target", serialization::FieldType(serialization::TYPE_BYTES, 4));
             ASSERT_NE(bytes, nullptr);
             std::memcpy(bytes, &bed, 4);
         },
         true},
        {"no queue", [](serialization::Object save, serialization::Database&) { save.Unset("action_queue"); },
         false},
        {"an entry without an action id",
         [entry](serialization::Object save, serialization::Database&) { entry(save).Set("actionID", Symbol()); },
         false},
        {"an entry's phase INVALID",
         [entry](serialization::Object save, serialization::Database&) {
             entry(save).Set("phaseID", Symbol(INVALID));
         },
         false},
        {"an entry's target gone",
         [entry](serialization::Object save, serialization::Database&) { entry(save).Set<int32_t>("obj_id", 999); },
         false},
        {"an unknown action",
         [entry](serialization::Object save, serialization::Database&) {
             // Validation refuses the whole save for one unknown action. DeserializeActions,
             // called on its own in the damaged-save test below, drops just that entry and reads
             // on.
             entry(save).Set("actionID", Symbol("ACTION_TEST_GONE"));
         },
         false},
        {"a phase index as text",
         [entry](serialization::Object save, serialization::Database&) {
             // A key of the wrong type is enough for a refusal here, while reading the same entry
             // without validation falls back to a default.
             serialization::Object element = entry(save);
             element.Set("phase_index", "two", serialization::FieldType(serialization::TYPE_CSTRING, 0));
         },
         false},
        {"no lock array", [](serialization::Object save, serialization::Database&) { save.Unset("occupied_objects"); },
         false},
        {"a lock on an object gone",
         [lock](serialization::Object save, serialization::Database&) { lock(save).Set<int32_t>("obj_id", 999); },
         false},
        {"a lock not valid",
         [lock](serialization::Object save, serialization::Database&) { lock(save).Set("valid", false); }, false},
        {"no tile in the placed-object record", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // The people of the round before were released when it ended, so the scene's list must be
        // emptied before it is used again.
        m_Scene.m_People.clear();
        const qf::Ref<MapObject> tv = PlaceSaved("OBJECT_TEST_TV", Tile(9, 9, 0));
        const qf::Ref<MapObject> lamp = PlaceSaved("OBJECT_TEST_LAMP", Tile(3, 9, 0));
        const qf::Ref<ZebObject> ann = Person("zeb_ann", Tile(4, 4, 0));
        QueueAtPhase(*ann, "ACTION_TEST_THREE", tv.get(), 1);
        ASSERT_TRUE(ann->SetOccupied(lamp.get(), 0, false));
        ann->Serialize(true);
        serialization::Object save = SaveOf(*ann);
        // The last row has no change function, because its damage is not in the saved state. It
        // removes the x coordinate from the placed-object record instead, and the save is then
        // refused although the state itself is untouched.
        if (c.m_Change)
            c.m_Change(save, *m_Database);
        else
            serialization::Object(ann->GetRecord().GetRecordObject()).Unset("x");
        // The first check looks at the saved state alone; the second also asks whether it belongs
        // to the given place. At home both must agree, and in another house even the intact save
        // fails.
        EXPECT_EQ(ann->ValidateSerialisation(save), c.m_Valid);
        EXPECT_EQ(ann->IsPersistenceValid(Symbol(kPersistenceHome)), c.m_Valid);
        EXPECT_FALSE(ann->IsPersistenceValid(Symbol("HOUSE_OTHER"))) << "only where it was saved";

        // A person restored from it: everything, or nothing but the reset.
        const qf::Ref<ZebObject> again = Person("zeb_again", Tile(7, 7, 0));
        // The lamp has a single slot. Ann has to let go of it before the second person restores
        // the same lock, or the valid row would find the lamp taken.
        ann->ReleaseOccupiedObjects();
        ShareSave(*again, *ann);
        // Emptied first, so that the count below is the number of entries that came from the save:
        // 1 when it is valid, 0 when it is refused.
        again->m_ActionQueue.clear();
        again->Deserialize();
        EXPECT_EQ(again->GetActionQueue().size(), c.m_Valid ? 1u : 0u);
        EXPECT_EQ(again->GetOccupiedObjects().size(), c.m_Valid ? 1u : 0u);
        if (!c.m_Valid) {
            EXPECT_EQ(again->GetTilePosition(), Tile(7, 7, 0)) << "not moved";
        }
    }
}

// The tile argument is three little-endian 32-bit values whatever the host;
// a block of any other length reads as no tile.
TEST_F(ZebPersistenceLot, TheTileArgumentKeepsItsBytesAndOnlyTwelveOfThemRead)
{
    serialization::Object extra = m_Database->CreateObject();
    ASSERT_TRUE(WriteSavedTile(extra, "argTile", Tile(-1, 5, 0x01020304)));
    serialization::FieldType type;
    const uint8_t* bytes = extra.GetTypedData("argTile", type);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(type.m_Type, serialization::TYPE_BYTES);
    // Worked out from the tile above: -1 is FF FF FF FF, 5 is 05 00 00 00 and 0x01020304 is 04 03
    // 02 01, lowest byte first in each.
    const uint8_t expected[12] = {0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);

    // One byte too few and one too many, the nearest lengths on either side of the twelve that
    // three 32-bit values take.
    for (const int length : {11, 13}) {
        serialization::Object other = m_Database->CreateObject();
        uint8_t* stored = other.GetDataForWrite("argTile", serialization::FieldType(serialization::TYPE_BYTES, length));
        ASSERT_NE(stored, nullptr);
        std::memset(stored, 0, size_t(length));
        Tile tile = Tile::NotSet;
        EXPECT_FALSE(ReadSavedTile(other, "argTile", tile)) << length;
        EXPECT_EQ(tile, Tile::NotSet) << length;
    }
}

// The queue saved in turns into saves laid out otherwise: one without the
// saved action's struct (its entries plain objects), one with it, one whose
// struct lies in another order without the phase index, and the second
// replaced by the third's image. Each save reads back what a write by name
// leaves there, whichever save was written before it.
TEST_F(ZebPersistenceLot, TheQueueSavedInTurnsIntoSavesOfOtherLayoutsReadsBack)
{
    // Declares the action's struct with the fields in the order given, since the order of adding
    // sets the layout. phase_index and obj_id become 32-bit numbers, extra an object, and the rest
    // symbols.
    const auto declare = [](serialization::Database& database, std::initializer_list<const char*> fields) {
        serialization::Struct action = database.CreateStruct("ActionData2");
        for (const char* field : fields) {
            const bool number = std::strcmp(field, "phase_index") == 0 || std::strcmp(field, "obj_id") == 0;
            action.AddField(field, serialization::FieldType(number ? serialization::TYPE_INT32
                                                          : std::strcmp(field, "extra") == 0
                                                              ? serialization::TYPE_OBJECT
                                                              : serialization::TYPE_SYMBOL,
                                                          0));
        }
    };
    auto plain = std::make_shared<serialization::Database>();
    auto declared = std::make_shared<serialization::Database>();
    declare(*declared, {"actionID", "phase_index", "phaseID", "obj_type", "obj_id", "arg4", "extra"});
    auto reordered = std::make_shared<serialization::Database>();
    // Besides the other order, phase_index is left out. A write by that name has no field to go
    // to, so reading it back gives the default, -1 in the checks below.
    declare(*reordered, {"extra", "arg4", "phaseID", "obj_id", "actionID", "obj_type"});

    struct Saved {
        std::shared_ptr<serialization::Database> m_Database;
        qf::Ref<ZebObject> m_Person;
    };
    std::vector<Saved> saves;
    for (const auto& database : {plain, declared, reordered}) {
        serialization::Object zeb = database->CreateObject();
        // Hung from the root under a fixed name, so the person can be found again once another
        // save's image has been loaded.
        database->GetRoot().Set("zeb", zeb);
        zeb.Set("zebid", Symbol("ANN"));
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        zeb.Set("home", Symbol(kPersistenceHome));
        auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
        saves.push_back({database, MakePerson("ANN", Tile(3, 3, 0), true, record)});
    }
    // Derives each value from the round, so something left over from the round before is noticed.
    // Round 3, for example, writes index 2 with PHASE_TEST_C, MEAL_ODD, 43 as the sixth argument,
    // and the times 103 and 1003.
    const auto write = [&](Saved& saved, int round) {
        ZebObject& person = *saved.m_Person;
        person.m_ActionQueue.clear();
        ActionData& entry = Queue(person, "ACTION_TEST_THREE");
        entry.m_PhaseIndex = 1 + round % 2;
        entry.m_CurrentPhase = entry.m_Action->GetPhase(entry.m_PhaseIndex);
        entry.m_Arg4 = Symbol(round % 2 ? "MEAL_ODD" : "MEAL_EVEN");
        entry.m_Arg6 = 40 + round;
        entry.m_Events = {Symbol("EVENT_ONE")};
        person.m_CompletedPhaseTime = 100 + round;
        person.m_LastUpdateTime = 1000 + round;
        person.SerializeCurrentActionOnly();
    };
    // Reads the save by key name, independently of how it was written. The defaults of -1 and the
    // empty symbol never equal a value written here, so an absent key cannot pass for a stored
    // one.
    const auto expectReadBack = [&](const Saved& saved, int round, bool hasPhaseIndex, const std::string& what) {
        const serialization::Object save = SaveOf(*saved.m_Person);
        EXPECT_EQ(save.Get<int64_t>("action_time", -1), 100 + round) << what;
        EXPECT_EQ(save.Get<int64_t>("last_update_time", -1), 1000 + round) << what;
        const serialization::Object element = save.GetArray("action_queue").GetObject(0);
        EXPECT_EQ(element.Get<Symbol>("actionID", Symbol()), Symbol("ACTION_TEST_THREE")) << what;
        EXPECT_EQ(element.Get<int32_t>("phase_index", -1), hasPhaseIndex ? 1 + round % 2 : -1) << what;
        EXPECT_EQ(element.Get<Symbol>("phaseID", Symbol()), Symbol(round % 2 ? "PHASE_TEST_C" : "PHASE_TEST_B"))
            << what;
        EXPECT_EQ(element.Get<Symbol>("arg4", Symbol()), Symbol(round % 2 ? "MEAL_ODD" : "MEAL_EVEN")) << what;
        // The sixth argument and the events are not fields of the struct; they are kept in the
        // nested extra object and must come through in each of the layouts.
        const serialization::Object extra = element.GetObject("extra");
        EXPECT_EQ(extra.Get<int32_t>("arg6", -1), 40 + round) << what;
        EXPECT_EQ(extra.GetArray("events").Get<Symbol>(0, Symbol()), Symbol("EVENT_ONE")) << what;
    };
    for (int round = 0; round < 4; ++round) {
        // The saves take turns within a round instead of being finished one by one, so each write
        // follows one into a different layout. Save 2 is the reordered one, the only one here
        // without a phase index.
        for (size_t i = 0; i < saves.size(); ++i) {
            write(saves[i], round);
            expectReadBack(saves[i], round, i != 2, "save " + std::to_string(i) + " round " + std::to_string(round));
        }
    }

    // The declared save, written last, takes the reordered one's image, its
    // person's record reading the same object there.
    write(saves[1], 3);
    expectReadBack(saves[1], 3, true, "the declared save before its image goes");
    // The reordered save is turned into bytes and loaded into the declared one. The Database
    // object stays the same while the layout of its structs changes, so field positions remembered
    // for that object from earlier writes would no longer be right.
    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(reordered->Save(output));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    ASSERT_TRUE(declared->Load(input));
    // Fetched anew from the loaded root, with a new record and person built on it, because the
    // former ones belong to the contents that were just replaced.
    serialization::Object zeb = declared->GetRoot().GetObject("zeb");
    ASSERT_TRUE(zeb.IsValid());
    auto record = std::make_shared<ZebRecord>(nullptr, declared, zeb);
    saves[1].m_Person = MakePerson("ANN", Tile(3, 3, 0), true, record);
    for (int round = 4; round < 6; ++round) {
        write(saves[1], round);
        // The declared save now has the reordered layout, so its phase index is expected to be
        // gone. The plain save written straight after must still have its own.
        expectReadBack(saves[1], round, false, "the replaced image, round " + std::to_string(round));
        write(saves[0], round);
        expectReadBack(saves[0], round, true, "the plain save after it, round " + std::to_string(round));
    }
}

// A record made without a placed-object record (as the save template's
// people are) gains one when the person is written: the tile is kept and
// the save passes for a valid one at home.
TEST_F(ZebPersistenceLot, ARecordWithoutAPlacedObjectRecordGainsOneAndItsSaveIsValid)
{
    // Built by hand because NewRecord would add the placed-object record, whose absence is the
    // point of this test.
    serialization::Object zeb = m_Database->CreateObject();
    zeb.Set("zebid", Symbol("zeb_template"));
    zeb.Set("objectType", Symbol("OBJECT_ADULT"));
    zeb.Set("home", Symbol(kPersistenceHome));
    auto record = std::make_shared<ZebRecord>(nullptr, m_Database, zeb);
    record->SetMapLocation(Symbol(kPersistenceHome));
    ASSERT_FALSE(record->GetObjectRecordObject().IsValid());
    const qf::Ref<ZebObject> person = MakePerson("zeb_template", Tile(6, 7, 0), true, record);
    Queue(*person, "ACTION_IDLE");

    person->Serialize(true);
    ASSERT_TRUE(record->GetObjectRecordObject().IsValid());
    // The tile comes from the record that Serialize has just created, and the validity check after
    // it depends on that: without a saved tile the state would be refused.
    EXPECT_EQ(ObjectRecord(record->GetObjectRecordObject()).GetPosition(), Tile(6, 7, 0));
    EXPECT_TRUE(person->IsPersistenceValid(Symbol(kPersistenceHome)));
}

// Without force a person writes only while active, and away from the lot
// only on a background action; with force it always writes. A person
// outside the scene is read and written with its queue alone.
TEST_F(ZebPersistenceLot, APersonAwayWritesOnlyOnABackgroundActionAndIsReadWithItsQueueAlone)
{
    // Rows one and two differ only in the action, rows two and three only in being active, so each
    // condition is seen to decide by itself. The last row fails both conditions and is written
    // because of force.
    struct Case {
        const char* m_What;
        const char* m_Action;
        bool m_Active;
        bool m_Force;
        bool m_Written;
    };
    const Case cases[] = {
        {"away and idle", "ACTION_IDLE", true, false, false},
        {"away at work", "ACTION_GOTOWORK", true, false, true},
        {"away at work, not active", "ACTION_GOTOWORK", false, false, false},
        {"forced while not active", "ACTION_IDLE", false, true, true},
    };
    for (const Case& c : cases) {
        m_Scene.m_People.clear();
        // Each case has a person with a new record, so a valid mark can come only from this
        // round's write; with no state saved the mark reads as false.
        const qf::Ref<ZebObject> ann = Person("zeb_ann", Tile(4, 4, 0), c.m_Active);
        ann->m_Active = c.m_Active;
        Queue(*ann, c.m_Action);
        ann->Serialize(c.m_Force);
        EXPECT_EQ(ann->IsPersistenceMarkedValid(), c.m_Written) << c.m_What;
    }

    // The target is placed and known to the scene by its identifier. When the person away later
    // has no target, the reason is therefore that none was looked up, not that the object could
    // not be found.
    const qf::Ref<MapObject> tv = PlaceSaved("OBJECT_TEST_TV", Tile(9, 9, 0));
    const qf::Ref<ZebObject> ann = Person("zeb_worker", Tile(4, 4, 0));
    QueueAtPhase(*ann, "ACTION_GOTOWORK", tv.get(), 0).m_AlreadyBegun = true;
    ann->m_ConversationPartner = Symbol("zeb_bob");
    ann->Serialize(true);
    serialization::Object save = SaveOf(*ann);

    const qf::Ref<ZebObject> away = Person("zeb_away", Tile(1, 1, 0), false);
    away->m_ActionQueue.clear();
    EXPECT_TRUE(away->DeserializeActions(save, true));
    ASSERT_EQ(away->GetActionQueue().size(), 1u);
    EXPECT_EQ(away->GetActionQueue()[0]->GetActionID(), Symbol("ACTION_GOTOWORK"));
    EXPECT_EQ(away->GetActionQueue()[0]->m_Arg1.get(), nullptr) << "no target is looked up outside the scene";
    // Both fields are changed after reading, but just one belongs to the queue. The elapsed time
    // must reach the save, while the partner there must stay the one Ann wrote.
    away->m_PhaseElapsedTime = 4321;
    away->m_ConversationPartner = Symbol("zeb_other");
    away->SerializeActions(save);
    EXPECT_EQ(save.Get<uint32_t>("current_phase_time", 0), 4321u);
    EXPECT_EQ(save.Get<Symbol>("conversation_zeb", Symbol()), Symbol("zeb_bob")) << "only the action keys";
    EXPECT_TRUE(save.Get<bool>("valid", false));

    // A separate shell action outside the scene must be a background one.
    serialization::Object shell = save.GetOrCreateObject("shell_action");
    // The queued entry is still the background action and would be acceptable by itself. The
    // separate shell action is not a background one, and the whole queue is expected to come out
    // empty because of it.
    shell.Set("actionID", Symbol("ACTION_TEST_THREE"));
    save.Set("has_shell_action", true);
    save.Set("shell_action_in_queue", false);
    away->DeserializeActions(save, true);
    EXPECT_TRUE(away->GetActionQueue().empty());
}

// Damaged saves restore within bounds: at most 16 entries and 64 events,
// keys of the wrong type read their defaults, an unknown action drops its
// entry and an unknown object type stops the queue there.
TEST_F(ZebPersistenceLot, DamagedSavesAreReadWithinBoundsAndWithDefaults)
{
    const qf::Ref<ZebObject> ann = Person("zeb_ann", Tile(4, 4, 0));
    Queue(*ann, "ACTION_TEST_THREE");
    ann->Serialize(true);
    serialization::Object save = SaveOf(*ann);

    // m_Change damages a queue that starts with one good entry, m_Entries is the number of entries
    // that must survive, and m_FirstEvents is the number of events on the first of them.
    struct Case {
        const char* m_What;
        std::function<void(serialization::Array&)> m_Change;
        size_t m_Entries;
        size_t m_FirstEvents;
    };
    const Case cases[] = {
        {"twenty entries",
         [](serialization::Array& q) {
             // Twenty good entries, so nothing but the limit kMaxSavedQueueEntries can reduce them
             // to 16.
             q.Resize(20);
             for (int i = 0; i < 20; ++i)
                 q.GetOrCreateObject(i).Set("actionID", Symbol("ACTION_TEST_THREE"));
         },
         16, 0},
        {"a hundred events",
         [this](serialization::Array& q) {
             // A hundred events, of which kMaxSavedEvents lets 64 through. The symbols are left
             // unset, as only their number is checked.
             serialization::Array events =
                 m_Database->CreateArray(serialization::FieldType(serialization::TYPE_SYMBOL, 0), 100);
             q.GetObject(0).GetOrCreateObject("extra").Set("events", events);
         },
         1, 64},
        {"keys of the wrong type",
         [](serialization::Array& q) {
             // Text for a number, a number for an object and a fraction for a symbol. The entry
             // itself must survive, and with no readable extra object it has no events.
             serialization::Object first = q.GetObject(0);
             first.Set("phase_index", "x", serialization::FieldType(serialization::TYPE_CSTRING, 0));
             first.Set("extra", int32_t(5));
             first.Set("arg4", 1.5f);
         },
         1, 0},
        {"an unknown action between two known ones",
         [](serialization::Array& q) {
             // The middle entry is skipped and the one after it still read, so 2 of the 3 remain.
             q.Resize(3);
             q.GetOrCreateObject(1).Set("actionID", Symbol("ACTION_TEST_GONE"));
             q.GetOrCreateObject(2).Set("actionID", Symbol("ACTION_TEST_THREE"));
         },
         2, 0},
        {"an unknown object type stops the queue",
         [](serialization::Array& q) {
             // Unlike the unknown action above, this ends the reading: the third entry is good but
             // is not reached, so 1 of the 3 remains.
             q.Resize(3);
             q.GetOrCreateObject(1).Set("actionID", Symbol("ACTION_TEST_THREE"));
             q.GetObject(1).Set("obj_type", Symbol("OBJECT_TEST_GONE"));
             q.GetOrCreateObject(2).Set("actionID", Symbol("ACTION_TEST_THREE"));
         },
         1, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new queue with one good entry, so the damage of one case does not carry
        // over to the next. It is put into the save before m_Change runs, and the change then goes
        // through the same array handle.
        serialization::Array copy = m_Database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        serialization::Object first = copy.GetOrCreateObject(0);
        first.Set("actionID", Symbol("ACTION_TEST_THREE"));
        first.Set<int32_t>("phase_index", 1);
        save.Set("action_queue", copy);
        c.m_Change(copy);
        const qf::Ref<ZebObject> reader = Person("zeb_reader", Tile(6, 6, 0));
        // Calls DeserializeActions directly. Deserialize would validate first and refuse several
        // of these saves outright, so the limits and defaults of the reading itself would go
        // untested.
        reader->DeserializeActions(save, false);
        // Has to stop the test on a mismatch, since the next check reads the first entry and an
        // empty queue has none.
        ASSERT_EQ(reader->GetActionQueue().size(), c.m_Entries) << c.m_What;
        EXPECT_EQ(reader->GetActionQueue()[0]->m_Events.size(), c.m_FirstEvents) << c.m_What;
    }
}

} // namespace
} // namespace qf::app::test
