// An idle person's own choices: the idle handler's order (out of the way,
// cool-down, the scene's turn), the weighted draw over the tables of the
// autonomy database written by the test, a group's action, the reactions and
// a pet called over.
#include "people/live/Autonomy.h"

#include "TestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "goals/IGoalKeeper.h"
#include "people/live/AutonomyData.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ZebObject.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "symbols/Tweaks.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LocationAI.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qf::app::autonomy_test {
namespace {

using qf::app::test::AppendObject;
using qf::app::test::ObjectArray;

// ---- the database the tests write ----

struct AutonomyTestEntry {
    const char* m_Group;
    int32_t m_Importance;
    // Null leaves the key out of the written entry, so the reader falls back to its empty symbol
    // instead of finding a stored one.
    const char* m_Required = nullptr;
};

struct AutonomyTestGroup {
    const char* m_Group;
    std::vector<std::pair<const char*, const char*>> m_Actions; // action id, arg1 (or null)
};

struct AutonomyTestTable {
    const char* m_Name;
    const char* m_Posture;
    std::vector<AutonomyTestEntry> m_Entries;
};

// Builds the database in memory and returns its saved bytes, so a test can write them whole or cut
// them short. A failed save gives an empty string.
std::string AutonomyTestImage(const std::vector<AutonomyTestTable>& tables, const std::vector<AutonomyTestGroup>& groups)
{
    serialization::Database database;
    for (const AutonomyTestTable& table : tables) {
        serialization::Array elements = database.GetRoot().GetArray(table.m_Name);
        // Tables that share a name share one array with an element for each, which is how a test
        // gives one kind of person several postures. Creating the array anew each time would lose
        // the earlier elements.
        if (elements.Size() == 0)
            elements = ObjectArray(database.GetRoot(), table.m_Name);
        serialization::Object element = AppendObject(elements);
        element.Set("posture", Symbol(table.m_Posture));
        serialization::Array chances = ObjectArray(element, "posture_chances");
        for (const AutonomyTestEntry& entry : table.m_Entries) {
            serialization::Object chance = AppendObject(chances);
            chance.Set("groupid", Symbol(entry.m_Group));
            chance.Set<int32_t>("importance", entry.m_Importance);
            if (entry.m_Required)
                chance.Set("object_required", Symbol(entry.m_Required));
        }
    }
    // Written even when there are no groups; a group looked up in the empty array then finds no
    // element and stands for its own action.
    serialization::Array groupArray = ObjectArray(database.GetRoot(), "action_groups");
    for (const AutonomyTestGroup& group : groups) {
        serialization::Object element = AppendObject(groupArray);
        element.Set("groupid", Symbol(group.m_Group));
        serialization::Array actions = ObjectArray(element, "actions");
        for (const auto& [action, arg1] : group.m_Actions) {
            serialization::Object entry = AppendObject(actions);
            entry.Set("actionid", Symbol(action));
            if (arg1)
                entry.Set("arg1", Symbol(arg1));
        }
    }
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    // The size is passed along because the image is binary: a zero byte inside it would end a
    // string built from the pointer alone.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// ---- the scene ----

class AutonomyTestGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    // Just the one goal that gates a dog's own choices can be switched on; any other goal reads as
    // not triggered.
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered && goal == Symbol(GOAL_DOG_FINDTREASURE); }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }

    bool m_Triggered = false;
};

// A test lot's driver: it is handed the people whose needs are checked.
class AutonomyTestDriver final : public LocationAI {
public:
    void SpawnLocationZebs() override {}
    void UpdateEvents(int32_t) override {}
    void CheckZebNeeds(ZebObject* zeb) override { m_Checked.push_back(zeb); }
    void EventTriggered(Symbol, Symbol, ZebObject*, MapObject*) override {}

    // One entry for each call, in order, so a test sees both who was handed over and how often.
    std::vector<ZebObject*> m_Checked;
};

// Records the turns asked and the people removed; finds occupable objects
// among those the test places.
class AutonomyTestScene final : public test::PeopleSceneBase {
public:
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (IZebObject* person : m_People) {
            // The person's own ZebObject is tested for null before its id is read. The first match
            // in list order wins, so two people with one id hide the later one.
            if (person->ToZebObject() && person->ToZebObject()->GetID() == id)
                return person;
        }
        return nullptr;
    }
    bool CanCheckNeedsNow(ZebObject*) override
    {
        // Counted before the answer, so a refused turn shows up as asked too.
        ++m_TurnsAsked;
        return m_GrantTurns;
    }
    MapObject* FindOccupableObjectOfType(const Symbol& type) const override
    {
        // Searches in the order of placement and does not look at whether the object is in use;
        // being on the list and of the type is enough.
        for (MapObject* object : m_Objects) {
            if (object->IsType(type))
                return object;
        }
        return nullptr;
    }

    const std::shared_ptr<LocationAI>& GetLocationAI() const override { return m_Driver; }

    ZebWorld* GetZebWorld() const override { return m_World; }
    // This list is what makes a person present on the lot. Clearing it takes people out of every
    // search here, while the fixture's references keep them alive.
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    // The id is noted and the person stays in the list, so a test can still use its pointer after
    // the call.
    void KillZebWithID(const Symbol& id) override { m_Killed.push_back(id); }
    void SetLocationAI(const std::shared_ptr<LocationAI>& ai) override { m_Driver = ai; }

    ZebWorld* m_World = nullptr;
    std::vector<IZebObject*> m_People;
    std::vector<MapObject*> m_Objects;
    IZebObject* m_Player = nullptr;
    AutonomyTestGoals m_Goals;
    bool m_GrantTurns = true;
    int m_TurnsAsked = 0;
    std::vector<Symbol> m_Killed;
    std::shared_ptr<LocationAI> m_Driver;
};

// A person who would talk to anyone (the relationships work answers this
// later).
class AutonomyTalkativeZeb final : public ZebObject {
public:
    using ZebObject::ZebObject;
    // Without this override a chat finds no partner among the plain test people, and the radius
    // could not be tested on its own.
    bool IsZebTalkableTo(class ZebObject* other) const override { return other != nullptr; }
};

// Tiles along each side of the lot. The tests stay well inside it: the farthest tile they use is
// 9, 9.
constexpr int32_t kAutonomyLotTiles = 16;

// Sets up a small lot, a scene, the actions and the tweaks for each test, and puts the global
// state back afterwards. It bears the same name as the class under test, so the tests must spell
// that class with its full namespace.
class Autonomy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, kAutonomyLotTiles, kAutonomyLotTiles));
        m_Scene.m_World = &m_World;
        // The current scene, the tables' file name and the tweaks are shared by the whole process.
        // They are saved before the first change so that other tests find them as they were.
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_FileBefore = AutonomyData::GetInstance().GetFileName();
        m_CooldownBefore = Tweaks::AUTONOMY_COOLDOWN;
        m_RadiusBefore = Tweaks::ZEB_AUTONOMY_RADIUS;
        m_ReactRadiusBefore = Tweaks::ZEB_AUTONOMY_REACT_RADIUS;
        m_TalkBefore = Tweaks::TALK_CHANCE_AGAIN;
        // In seconds, while a person's timer counts milliseconds: the limit is 30 * 1000 = 30000
        // on the timer, and it has to be exceeded, not just reached.
        Tweaks::AUTONOMY_COOLDOWN = 30;
        Tweaks::ZEB_AUTONOMY_RADIUS = 4;
        Tweaks::ZEB_AUTONOMY_REACT_RADIUS = 100;
        // A fixed seed makes the draws repeat from run to run, so the counted shares in the tests
        // below do not vary.
        Random::Seed(51);

        // The actions a test expects must be known to the factory before anyone idles. Each gets a
        // phase, including the one used for stepping out of the way.
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_WALKTO_AVOID"), "PHASE_IDLE");
        for (const char* id : {"ACTION_TEST_ONE", "ACTION_TEST_TWO", "ACTION_TEST_THREE", "ACTION_CONVERSATION",
                               "ACTION_TEST_REACT", "ACTION_TEST_FETCH"})
            test::PeopleTestActions::AddPhase(m_Actions.Add(id), "PHASE_IDLE");
        m_Actions.Install(m_Factory);
    }

    void TearDown() override
    {
        // A queued action can name another person as its argument, as a chat does, so the queues
        // are emptied while everyone is still held and the test scene is still current.
        for (const qf::Ref<ZebObject>& person : m_Held)
            person->m_ActionQueue.clear();
        AutonomyData::GetInstance().SetFileName(m_FileBefore);
        Tweaks::AUTONOMY_COOLDOWN = m_CooldownBefore;
        Tweaks::ZEB_AUTONOMY_RADIUS = m_RadiusBefore;
        Tweaks::ZEB_AUTONOMY_REACT_RADIUS = m_ReactRadiusBefore;
        Tweaks::TALK_CHANCE_AGAIN = m_TalkBefore;
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
    }

    // Writes the database and points the tables at it.
    void WriteTables(const std::vector<AutonomyTestTable>& tables, const std::vector<AutonomyTestGroup>& groups = {})
    {
        // The path stays the same within a test, so a second call replaces the file and the next
        // query reads the new content.
        const std::string path = m_Dir + "/autonomy.sb";
        // A failure here leaves this helper but not the test that called it, which then runs on
        // against the file name set before.
        ASSERT_TRUE(zt::WriteFile(path, AutonomyTestImage(tables, groups)));
        AutonomyData::GetInstance().SetFileName(CString(("@" + path).c_str()));
    }

    // An active person idling on the tile.
    template <class Person = ZebObject>
    class ZebObject* MakeIdlePerson(const char* id, const Tile& tile, const char* type = "OBJECT_TWEEN")
    {
        qf::Ref<ZebObject> person = new Person(&m_Scene, nullptr);
        person->Init(Symbol(id), Symbol(type));
        // Whatever Init queued is dropped, so the person starts from exactly one idle action and a
        // test can compare the entire queue.
        person->m_ActionQueue.clear();
        person->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol(ACTION_IDLE))));
        person->SetPos(TileToWorld(tile));
        person->m_Active = true;
        person->m_NeedCheckTimer = 0;
        // The scene keeps a bare pointer; the reference in m_Held below owns the person. The
        // returned pointer therefore stays usable to the end of the test, even after the scene's
        // list is cleared.
        m_Scene.m_People.push_back(person.get());
        m_Held.push_back(person);
        return person.get();
    }

    qf::Ref<MapObject> PlaceObject(const char* type, const Tile& tile)
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
        object->SetPos(TileToWorld(tile));
        // As with people, the scene searches bare pointers and m_HeldObjects keeps the objects
        // alive for the length of the test.
        m_Scene.m_Objects.push_back(object.get());
        m_HeldObjects.push_back(object);
        return object;
    }

    // The queued actions' ids, front first.
    static std::vector<std::string> QueuedIds(const class ZebObject& person)
    {
        std::vector<std::string> ids;
        // A missing entry or action is listed as an empty string rather than skipped, so positions
        // and length still match the queue.
        for (const auto& entry : person.GetActionQueue())
            ids.push_back(entry && entry->m_Action ? entry->m_Action->GetID().c_str() : "");
        return ids;
    }

    // Members are destroyed in reverse order: the held objects and people go first, then the
    // factory and the actions, then the scene, and this world last, so no person outlives the
    // scene it was created with.
    ZebWorld m_World;
    AutonomyTestScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    test::PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    std::string m_Dir = zt::MakeTempDir("autonomy");
    CString m_FileBefore;
    int m_CooldownBefore = 0;
    int m_RadiusBefore = 0;
    int m_ReactRadiusBefore = 0;
    float m_TalkBefore = 0.0f;
    std::vector<qf::Ref<class ZebObject>> m_Held;
    std::vector<qf::Ref<MapObject>> m_HeldObjects;
};

// A sole entry of weight 1 without a requirement: a standing person who gets to choose from this
// table can only perform ACTION_TEST_ONE, which makes any other outcome easy to place.
const AutonomyTestTable kAutonomyOneEntry {"autonomy_adult", "POSTURE_STANDING", {{"ACTION_TEST_ONE", 1}}};

TEST_F(Autonomy, TheIdleHandlerMovesOutOfTheWayThenWaitsForTheCoolDownThenForTheScenesTurn)
{
    WriteTables({kAutonomyOneEntry});
    struct Case {
        const char* m_Name;
        uint32_t m_TileBits;
        const char* m_Posture;
        int32_t m_TimerBefore;
        bool m_Grant;
        int m_TurnsAsked;
        int32_t m_TimerAfter;
        const char* m_Queued; // the action then current, or the waiting one
    };
    // Each case runs one frame of 16 ms. The first four show that the frame is added to the timer
    // even when the person steps aside. The last two differ in the grant alone: a granted turn
    // resets the timer, a refused one leaves it at 30001, so the person asks again at its next
    // frame.
    const Case cases[] = {
        {"two walkers intend to cross: away before any cool-down", 0x20000, "POSTURE_STANDING", 0, true, 0, 16,
         "ACTION_WALKTO_AVOID"},
        {"a crowded stair tile", 0x2000, "POSTURE_STANDING", 0, true, 0, 16, "ACTION_WALKTO_AVOID"},
        {"one walker is no crowd", 0x8000, "POSTURE_STANDING", 0, true, 0, 16, "ACTION_IDLE"},
        {"sitting in the way goes on to the cool-down", 0x20000, "POSTURE_SITTING_CHAIR", 29984, true, 0, 30000,
         "ACTION_IDLE"},
        {"exactly the cool-down asks for no turn", 0, "POSTURE_STANDING", 29984, true, 0, 30000, "ACTION_IDLE"},
        {"one millisecond more asks and acts", 0, "POSTURE_STANDING", 29985, true, 1, 0, "ACTION_TEST_ONE"},
        {"without the turn the timer keeps growing", 0, "POSTURE_STANDING", 29985, false, 1, 30001, "ACTION_IDLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // All cases use this tile, so each counts on its bits replacing those before it: the third
        // expects an idle person where the second had a crowded tile.
        m_World.SetAttribute(Tile(3, 3, 0), c.m_TileBits);
        class ZebObject* person = MakeIdlePerson(c.m_Name, Tile(3, 3, 0));
        person->m_Posture = Symbol(c.m_Posture);
        person->m_NeedCheckTimer = c.m_TimerBefore;
        m_Scene.m_GrantTurns = c.m_Grant;
        m_Scene.m_TurnsAsked = 0;
        person->ZebUpdateIdle(16);
        EXPECT_EQ(m_Scene.m_TurnsAsked, c.m_TurnsAsked);
        EXPECT_EQ(person->m_NeedCheckTimer, c.m_TimerAfter);
        // The last entry is read because it gives the same answer whether the new action took the
        // idle's place or still waits behind it.
        EXPECT_EQ(QueuedIds(*person).back(), c.m_Queued);
        // The next person stands on the same tile, so this one leaves the scene's list first.
        m_Scene.m_People.clear();
    }
}

TEST_F(Autonomy, AnIdleActionWaitingBehindTheIdleStartsAndAnEmptyQueueIdlesAgain)
{
    WriteTables({kAutonomyOneEntry});
    class ZebObject* waiting = MakeIdlePerson("waiting", Tile(2, 2, 0));
    waiting->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_TWO"))));
    // Far past the limit of 30000, so the person is due as well. That no turn is asked shows the
    // waiting action goes before the person's own choice.
    waiting->m_NeedCheckTimer = 1000000;
    waiting->ZebUpdateIdle(16);
    EXPECT_EQ(waiting->GetZebActionID(), Symbol("ACTION_TEST_TWO")) << "the idle is interrupted for it";
    EXPECT_EQ(m_Scene.m_TurnsAsked, 0);

    class ZebObject* empty = MakeIdlePerson("empty", Tile(4, 4, 0));
    // With nothing queued there is no current action to update; the handler has to supply a new
    // idle instead of reading the front of the queue.
    empty->m_ActionQueue.clear();
    empty->ZebUpdateIdle(16);
    EXPECT_EQ(QueuedIds(*empty), std::vector<std::string>{"ACTION_IDLE"});
}

TEST_F(Autonomy, TheStationarySwitchStillsWhatAnIdlePersonStartsOnItsOwnButNotWhatThePlayerQueued)
{
    WriteTables({kAutonomyOneEntry});
    auto driver = std::make_shared<AutonomyTestDriver>();
    struct Case {
        const char* m_Name;
        uint32_t m_TileBits;
        bool m_Driven;
        const char* m_Waiting; // an action queued behind the idle, or none
        std::vector<std::string> m_Queued;
    };
    const Case cases[] = {
        {"in two walkers' way it stays", 0x20000, false, nullptr, {"ACTION_IDLE"}},
        {"due for its needs it chooses nothing", 0, false, nullptr, {"ACTION_IDLE"}},
        {"a lot's driver is not asked", 0, true, nullptr, {"ACTION_IDLE"}},
        {"the player's command still starts", 0x20000, false, "ACTION_TEST_TWO", {"ACTION_TEST_TWO"}},
    };
    // The switch is a global. Clearing it in a destructor covers every way out of the test, so the
    // tests that follow are not stilled by it.
    struct Restore {
        ~Restore() { g_CheatAIStationaryIdle = false; }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_World.SetAttribute(Tile(3, 3, 0), c.m_TileBits);
        m_Scene.SetLocationAI(c.m_Driven ? driver : nullptr);
        class ZebObject* person = MakeIdlePerson(c.m_Name, Tile(3, 3, 0));
        if (c.m_Waiting)
            person->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol(c.m_Waiting))));
        // Past the limit in every case, so the person would act this frame but for the switch, and
        // an unchanged queue cannot be put down to the cool-down.
        person->m_NeedCheckTimer = 40000;
        m_Scene.m_GrantTurns = true;
        m_Scene.m_TurnsAsked = 0;
        g_CheatAIStationaryIdle = true;
        person->ZebUpdateIdle(16);
        EXPECT_EQ(m_Scene.m_TurnsAsked, 0);
        EXPECT_TRUE(driver->m_Checked.empty());
        EXPECT_EQ(QueuedIds(*person), c.m_Queued);
        // Switched off again, the same person acts at its next frame: the
        // switch kept its turn rather than spending it.
        g_CheatAIStationaryIdle = false;
        // The case with a waiting command is left out, since its person has already left the idle
        // and is no longer choosing for itself.
        if (!c.m_Waiting) {
            person->ZebUpdateIdle(16);
            // What shows the action depends on the case: the first two change the queue, by
            // stepping aside or by choosing from the table, while the driven one leaves the queue
            // alone and turns up in the driver's list.
            EXPECT_TRUE(QueuedIds(*person) != c.m_Queued || !driver->m_Checked.empty());
        }
        // The list is shared by all cases and the next one expects it empty at its first check.
        driver->m_Checked.clear();
        m_Scene.SetLocationAI(nullptr);
        m_Scene.m_People.clear();
    }
}

TEST_F(Autonomy, ATestLotsDriverChecksTheNeedsInsteadOfThePersonsOwnChoice)
{
    WriteTables({kAutonomyOneEntry});
    auto driver = std::make_shared<AutonomyTestDriver>();
    m_Scene.SetLocationAI(driver);
    class ZebObject* person = MakeIdlePerson("driven", Tile(2, 2, 0));
    person->m_NeedCheckTimer = 40000;
    person->ZebUpdateIdle(16);
    EXPECT_EQ(driver->m_Checked, std::vector<class ZebObject*>{person});
    // The turn counts as spent although the queue did not change: handing the person to the driver
    // resets the timer just as its own choice would.
    EXPECT_EQ(person->m_NeedCheckTimer, 0);
    EXPECT_EQ(QueuedIds(*person), std::vector<std::string>{"ACTION_IDLE"});
    m_Scene.SetLocationAI(nullptr);
}

TEST_F(Autonomy, TheDrawWithEveryImportanceZeroPerformsTheFirstPossibleEntry)
{
    // The first entry needs an object that is not on the lot, so the first possible entry is the
    // second in the file. A choice that simply took the first line would fail here.
    WriteTables({{"autonomy_adult",
                  "POSTURE_STANDING",
                  {{"ACTION_TEST_ONE", 0, "OBJECT_NOT_ON_THE_LOT"}, {"ACTION_TEST_TWO", 0}, {"ACTION_TEST_THREE", 0}}}});
    // A single draw could hit the second entry by luck; twenty in a row show that weights of zero
    // leave nothing to chance.
    for (int draw = 0; draw < 20; ++draw) {
        class ZebObject* person = MakeIdlePerson("zero", Tile(2, 2, 0));
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        // The log line begins with the person's id, so the text searched for depends on the name
        // given to MakeIdlePerson above.
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("Autonomy: zero chose ACTION_TEST_TWO"),
                  std::string::npos)
            << "the choice is logged";
        EXPECT_EQ(person->GetZebActionID(), Symbol("ACTION_TEST_TWO"));
    }
}

TEST_F(Autonomy, ANegativeImportanceCountsAsZeroSoTheOtherEntriesShareTheDraw)
{
    // Added up as written the weights would give 10 + 10 - 1000 = -980, which no draw can divide.
    // With the negative one as 0 the total is 20 and the other two have half each.
    WriteTables({{"autonomy_adult",
                  "POSTURE_STANDING",
                  {{"ACTION_TEST_ONE", -1000}, {"ACTION_TEST_TWO", 10}, {"ACTION_TEST_THREE", 10}}}});
    std::map<std::string, int> chosen;
    for (int draw = 0; draw < 400; ++draw) {
        class ZebObject* person = MakeIdlePerson("negative", Tile(2, 2, 0));
        ASSERT_TRUE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        ++chosen[person->GetZebActionID().c_str()];
    }
    // Indexing the map creates a missing key with 0, so an action that never came up compares as
    // zero.
    EXPECT_EQ(chosen["ACTION_TEST_ONE"], 0);
    // About 200 of the 400 draws are expected with a standard deviation of 10, so 120 lies eight
    // deviations below: a wide margin that still catches a lopsided split.
    EXPECT_GT(chosen["ACTION_TEST_TWO"], 120);
    EXPECT_GT(chosen["ACTION_TEST_THREE"], 120);
}

TEST_F(Autonomy, ASeededDrawOverThreeEqualGroupsChoosesEachAboutAThird)
{
    // Each group holds a single action, so counting the performed actions counts the groups drawn,
    // and the choice inside a group has no influence on the shares.
    WriteTables({{"autonomy_adult",
                  "POSTURE_STANDING",
                  {{"AUTONOMY_TEST_A", 5}, {"AUTONOMY_TEST_B", 5}, {"AUTONOMY_TEST_C", 5}}}},
                {{"AUTONOMY_TEST_A", {{"ACTION_TEST_ONE", nullptr}}},
                 {"AUTONOMY_TEST_B", {{"ACTION_TEST_TWO", nullptr}}},
                 {"AUTONOMY_TEST_C", {{"ACTION_TEST_THREE", nullptr}}}});
    constexpr int kDraws = 6000;
    std::map<std::string, int> chosen;
    class ZebObject* person = MakeIdlePerson("thirds", Tile(2, 2, 0));
    for (int draw = 0; draw < kDraws; ++draw) {
        // One person serves for all draws. Its queue is cut to one entry and that entry made idle
        // again, otherwise the action chosen last would still be current at the next draw.
        person->m_ActionQueue.resize(1);
        person->m_ActionQueue[0] = std::make_shared<ActionData>(m_Factory.GetAction(Symbol(ACTION_IDLE)));
        ASSERT_TRUE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        ++chosen[person->GetZebActionID().c_str()];
    }
    for (const char* action : {"ACTION_TEST_ONE", "ACTION_TEST_TWO", "ACTION_TEST_THREE"}) {
        SCOPED_TRACE(action);
        // Each share should be 2000, give or take 200. The standard deviation is about 37, so a
        // fair draw stays inside easily while a share of a quarter, 1500, would not.
        EXPECT_NEAR(chosen[action], kDraws / 3, kDraws / 30);
    }
}

TEST_F(Autonomy, AGroupOfThreeActionsGivesEachAboutAThirdAndAGroupWithoutElementIsItsOwnAction)
{
    // No table of entries is needed: the group is queried directly, which tests the even choice
    // among its actions apart from the weighted one.
    WriteTables({}, {{"AUTONOMY_TEST_A",
                      {{"ACTION_TEST_ONE", "ARG1OBJECT"}, {"ACTION_TEST_TWO", nullptr}, {"ACTION_TEST_THREE", nullptr}}}});
    constexpr int kDraws = 6000;
    std::map<std::string, int> chosen;
    for (int draw = 0; draw < kDraws; ++draw) {
        Symbol action;
        Symbol arg1;
        AutonomyData::GetInstance().GetSpecificActionFromGroup(Symbol("AUTONOMY_TEST_A"), action, arg1);
        ++chosen[action.c_str()];
        // Only the first action has an argument. If a later action of the pass replaced it without
        // replacing the argument too, the two sides would differ.
        EXPECT_EQ(arg1 == Symbol(ARG1OBJECT), action == Symbol("ACTION_TEST_ONE")) << "the argument goes with its action";
    }
    for (const char* action : {"ACTION_TEST_ONE", "ACTION_TEST_TWO", "ACTION_TEST_THREE"}) {
        SCOPED_TRACE(action);
        EXPECT_NEAR(chosen[action], kDraws / 3, kDraws / 30);
    }
    Symbol action;
    // Starts out filled so that the empty value checked below proves the query clears it, not that
    // it was never touched.
    Symbol arg1(ARG1OBJECT);
    AutonomyData::GetInstance().GetSpecificActionFromGroup(Symbol("ACTION_TEST_TWO"), action, arg1);
    EXPECT_EQ(action, Symbol("ACTION_TEST_TWO"));
    EXPECT_EQ(int(arg1), 0);
}

TEST_F(Autonomy, EachChoiceReadsTheEntriesAndTheGroupsAsTheFileHoldsThemThen)
{
    // One file, rewritten between the choices: each choice performs what the
    // file names at that choice, its entries and its group's action alike.
    struct Case {
        const char* m_Name;
        const char* m_Entry;
        const char* m_GroupAction;
        const char* m_Performed;
    };
    // The second case changes only what the group holds, so a choice that kept its earlier reading
    // would repeat ACTION_TEST_ONE. In the third, the entry has no group element and the group
    // beside it must have no effect.
    const Case cases[] = {
        {"the group's one action", "AUTONOMY_TEST_A", "ACTION_TEST_ONE", "ACTION_TEST_ONE"},
        {"the same group, its action changed", "AUTONOMY_TEST_A", "ACTION_TEST_TWO", "ACTION_TEST_TWO"},
        {"an entry that is its own action", "ACTION_TEST_THREE", "ACTION_TEST_TWO", "ACTION_TEST_THREE"},
        {"the group again", "AUTONOMY_TEST_A", "ACTION_TEST_ONE", "ACTION_TEST_ONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Rewritten before each choice under the same path, so the file name cannot give the
        // change away; just reading the file again can.
        WriteTables({{"autonomy_adult", "POSTURE_STANDING", {{c.m_Entry, 1}}}},
                    {{"AUTONOMY_TEST_A", {{c.m_GroupAction, nullptr}}}});
        class ZebObject* person = MakeIdlePerson(c.m_Name, Tile(2, 2, 0));
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(person->GetZebActionID(), Symbol(c.m_Performed));
    }
}

TEST_F(Autonomy, EntriesThatAreNotPossibleAreNeverChosen)
{
    // The chair serves the last two cases, which ask for the same action and differ only in
    // whether the required object can be found.
    qf::Ref<MapObject> chair = PlaceObject("OBJECT_TEST_CHAIR", Tile(6, 6, 0));
    struct Case {
        const char* m_Name;
        AutonomyTestEntry m_Entry;
        bool m_Possible;
    };
    // Each entry is alone in its table with a weight of 100, so a false answer means it was ruled
    // out beforehand and not that it lost the draw.
    const Case cases[] = {
        {"a buff action without buff idle actions", {"AUTONOMY_BUFF_ACTION", 100}, false},
        {"an accident reaction from a table", {"AUTONOMY_REACT_TO_ACCIDENT", 100}, false},
        {"a celebration reaction from a table", {"AUTONOMY_REACT_TO_ACTION", 100}, false},
        {"panic without fire", {"ACTION_PANIC", 100}, false},
        {"a chat with nobody talkable", {"AUTONOMY_CHAT_WITH_SOMEONE", 100}, false},
        {"a required object not on the lot", {"ACTION_TEST_ONE", 100, "OBJECT_NOT_ON_THE_LOT"}, false},
        {"a required object on the lot", {"ACTION_TEST_ONE", 100, "OBJECT_TEST_CHAIR"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        WriteTables({{"autonomy_adult", "POSTURE_STANDING", {c.m_Entry}}});
        // People of the earlier cases stay in the scene on this very tile, so the chat case has
        // others within its radius and is turned down for another reason than being alone.
        class ZebObject* person = MakeIdlePerson(c.m_Name, Tile(2, 2, 0));
        EXPECT_EQ(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"), c.m_Possible);
        // The answer and the queue are checked against the same flag: a refused entry must also
        // leave the person idling.
        EXPECT_EQ(person->GetZebActionID() != Symbol(ACTION_IDLE), c.m_Possible);
    }
}

TEST_F(Autonomy, ATableForAnotherPostureOrAMissingTableGivesNoCandidate)
{
    WriteTables({kAutonomyOneEntry});
    class ZebObject* person = MakeIdlePerson("seated", Tile(2, 2, 0));
    // The file has a standing element only. The table is found here but the posture is not; the
    // second call turns this round, with the right posture and a table name the file lacks.
    person->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
    EXPECT_FALSE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
    person->m_Posture = Symbol(POSTURE_STANDING);
    EXPECT_FALSE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_toddler"));
    EXPECT_EQ(person->GetZebActionID(), Symbol(ACTION_IDLE));
}

TEST_F(Autonomy, AMissingOrDamagedDatabaseGivesNoCandidateAndOneErrorLinePerFile)
{
    struct Case {
        const char* m_Name;
        std::string m_Bytes; // empty: no file at all
    };
    const std::string whole = AutonomyTestImage({kAutonomyOneEntry}, {});
    // The case's name is also its file name. Errors are remembered by file for the whole run, so
    // each case needs a path of its own to get its one line.
    const Case cases[] = {
        {"missing", ""},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"not a database", std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const std::string path = m_Dir + "/" + c.m_Name + ".sb";
        if (!c.m_Bytes.empty()) {
            ASSERT_TRUE(zt::WriteFile(path, c.m_Bytes));
        }
        AutonomyData::GetInstance().SetFileName(CString(("@" + path).c_str()));
        class ZebObject* person = MakeIdlePerson(c.m_Name, Tile(2, 2, 0));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        // The second choice fails on the same file and must stay quiet, as must the group query
        // below, which opens the file again by itself.
        EXPECT_FALSE(::qf::app::Autonomy().DoAutonomyAction(person, "autonomy_adult"));
        Symbol action;
        Symbol arg1;
        AutonomyData::GetInstance().GetSpecificActionFromGroup(Symbol("ACTION_TEST_ONE"), action, arg1);
        EXPECT_EQ(action, Symbol("ACTION_TEST_ONE")) << "the group stands for the action";
        const std::string logged = ::testing::internal::GetCapturedStderr();
        size_t lines = 0;
        // Each search starts one character past the last hit, so repeated lines are all counted
        // and the loop ends when none is left.
        for (size_t at = logged.find("Autonomy database"); at != std::string::npos;
             at = logged.find("Autonomy database", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << logged;
        EXPECT_EQ(person->GetZebActionID(), Symbol(ACTION_IDLE));
    }
}

TEST_F(Autonomy, APersonInAPoolOrADogBeforeItsGoalDoesNotActFromItsTable)
{
    WriteTables({kAutonomyOneEntry, {"autonomy_dog", "POSTURE_STANDING", {{"ACTION_TEST_TWO", 1}}}});
    // The swimmer and the walker below differ only in their tiles, so the pool under the first is
    // what keeps it from the table both would use.
    m_World.SetAttribute(Tile(5, 5, 0), ZebWorld::kAttributePool);
    class ZebObject* swimmer = MakeIdlePerson("swimmer", Tile(5, 5, 0));
    swimmer->DoAutonomy();
    EXPECT_EQ(swimmer->GetZebActionID(), Symbol(ACTION_IDLE));
    class ZebObject* walker = MakeIdlePerson("walker", Tile(6, 6, 0));
    walker->DoAutonomy();
    EXPECT_EQ(walker->GetZebActionID(), Symbol("ACTION_TEST_ONE"));

    class ZebObject* dog = MakeIdlePerson("dog", Tile(7, 7, 0), "OBJECT_ABSTRACT_DOG");
    dog->DoAutonomy();
    EXPECT_EQ(dog->GetZebActionID(), Symbol(ACTION_IDLE));
    // Nothing else about the dog changes between the two calls, and its table was there from the
    // start; the goal alone lets the second call act.
    m_Scene.m_Goals.m_Triggered = true;
    dog->DoAutonomy();
    EXPECT_EQ(dog->GetZebActionID(), Symbol("ACTION_TEST_TWO"));
}

TEST_F(Autonomy, CreaturesThatServedTheirPurposeLeaveAndABusyOrOccupiedPersonChoosesNothing)
{
    WriteTables({kAutonomyOneEntry});
    // Each creature is given its type as its id, which is why the removed id can be compared with
    // the type itself.
    for (const char* type : {"OBJECT_ABSTRACT_GHOST", "OBJECT_ABSTRACT_AUTONOMOUS_FISH", "OBJECT_ABSTRACT_DOLL"}) {
        SCOPED_TRACE(type);
        // Emptied for each type, so the comparison sees one removal and would also catch a
        // creature removed twice.
        m_Scene.m_Killed.clear();
        class ZebObject* creature = MakeIdlePerson(type, Tile(3, 3, 0), type);
        creature->DoAutonomy();
        EXPECT_EQ(m_Scene.m_Killed, std::vector<Symbol>{Symbol(type)});
    }
    class ZebObject* busy = MakeIdlePerson("busy", Tile(4, 4, 0));
    // The current action is no longer the idle one. The table has a possible entry for this
    // person, so the unchanged queue comes from its being busy.
    busy->m_ActionQueue[0] = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_THREE")));
    busy->DoAutonomy();
    EXPECT_EQ(QueuedIds(*busy), std::vector<std::string>{"ACTION_TEST_THREE"});
}

TEST_F(Autonomy, AChatPartnerIsFoundWithinTheRadiusInTilesAndAReactionWithinTheReactRadiusInUnits)
{
    WriteTables({{"autonomy_adult", "POSTURE_STANDING", {{"AUTONOMY_CHAT_WITH_SOMEONE", 1}}}},
                {{"AUTONOMY_CHAT_WITH_SOMEONE", {{"ACTION_CONVERSATION", "ARG1OBJECT"}}},
                 {"AUTONOMY_REACT_TO_ACCIDENT", {{"ACTION_TEST_REACT", "ARG1OBJECT"}}}});
    // The radius is 4 tiles (128 units); the react radius 100 units.
    struct Case {
        const char* m_Name;
        int32_t m_OtherX;
        bool m_Chats;
        bool m_Reacts;
    };
    // At 32 units to a tile, three tiles are 96, inside both limits. Four are 128, and the radius
    // itself is already outside. Three and a half are 112: below 128 but above 100, so the two
    // limits part. The -1 marks that half-tile case.
    const Case cases[] = {
        {"three tiles: both", 3, true, true},
        {"one tile: both", 1, true, true},
        {"four tiles is the radius itself", 4, false, false},
        {"three and a half is past the react radius", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The people of the last case would be found first, as the search goes in the scene's
        // order, and they stand at other distances.
        m_Scene.m_People.clear();
        class ZebObject* talker = MakeIdlePerson<AutonomyTalkativeZeb>("talker", Tile(2, 2, 0));
        class ZebObject* other = MakeIdlePerson("other", Tile(2, 8, 0));
        // The other person is placed from the talker's actual position, so the distance is exact
        // wherever in a tile a person stands.
        Vectormath::Aos::Point3 at = talker->GetPos();
        at.setX(at.getX() + (c.m_OtherX < 0 ? 3.5f * 32.0f : 32.0f * float(c.m_OtherX)));
        other->SetPos(at);
        EXPECT_EQ(::qf::app::Autonomy().DoAutonomyAction(talker, "autonomy_adult"), c.m_Chats);
        EXPECT_EQ(talker->GetZebActionID() == Symbol(ACTION_CONVERSATION), c.m_Chats);
        if (c.m_Chats) {
            EXPECT_EQ(talker->GetZebActionArg1(), other);
        }

        // Made after the chat so that it cannot be picked as the partner. It stands on the
        // talker's tile, so both checks measure the same distance to the other person.
        class ZebObject* reactor = MakeIdlePerson("reactor", Tile(2, 2, 0), "OBJECT_ABSTRACT_ZEB");
        ::qf::app::Autonomy().ReactToEvent(Symbol(ACTION_BLADDERFAILURE), reactor, other);
        EXPECT_EQ(reactor->GetZebActionID() == Symbol("ACTION_TEST_REACT"), c.m_Reacts);
    }
}

TEST_F(Autonomy, APartnerWhoIsThePlayerOrBusyIsForgottenAndTheTableRuns)
{
    WriteTables({kAutonomyOneEntry}, {{"AUTONOMY_CHAT_WITH_SOMEONE", {{"ACTION_CONVERSATION", "ARG1OBJECT"}}}});
    // The first case relies on this value letting a repeated talk through, so what separates the
    // cases is the partner's state and not a draw.
    Tweaks::TALK_CHANCE_AGAIN = 100.0f;
    struct Case {
        const char* m_Name;
        bool m_PartnerIsPlayer;
        bool m_PartnerBusy;
        const char* m_Action;
    };
    const Case cases[] = {
        {"a free partner is talked to again", false, false, "ACTION_CONVERSATION"},
        {"the player's person", true, false, "ACTION_TEST_ONE"},
        {"a busy partner", false, true, "ACTION_TEST_ONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Every case names its partner alike and the lookup returns the first match, so a partner
        // left over from an earlier case would be found in place of the new one.
        m_Scene.m_People.clear();
        class ZebObject* partner = MakeIdlePerson("partner", Tile(3, 2, 0));
        if (c.m_PartnerBusy)
            partner->m_ActionQueue[0] = std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_THREE")));
        m_Scene.m_Player = c.m_PartnerIsPlayer ? partner : nullptr;
        class ZebObject* person = MakeIdlePerson("person", Tile(2, 2, 0));
        // The partner is remembered by id, which the scene resolves to a person when the talk is
        // considered.
        person->m_ConversationPartner = Symbol("partner");
        EXPECT_TRUE(::qf::app::Autonomy().CheckNeedsAdult(person));
        EXPECT_EQ(person->GetZebActionID(), Symbol(c.m_Action));
        // Checked in both directions: the id must survive a renewed talk and must be gone once the
        // table has been used instead.
        EXPECT_EQ(person->m_ConversationPartner == Symbol("partner"), std::string(c.m_Action) == "ACTION_CONVERSATION");
    }
}

TEST_F(Autonomy, AnObjectCallsADogOverToTheFirstEntryRequiringItsTypeOrAParentOfIt)
{
    // The ball's type derives from the toy's. The toy entry comes first in the file and wins,
    // although a later posture names the ball exactly; ACTION_TEST_ONE is passed over because it
    // requires nothing.
    WriteTables({{"autonomy_dog",
                  "POSTURE_STANDING",
                  {{"ACTION_TEST_ONE", 1}, {"ACTION_TEST_FETCH", 1, "OBJECT_TEST_TOY"}}},
                 {"autonomy_dog", "POSTURE_SITTING_CHAIR", {{"ACTION_TEST_TWO", 1, "OBJECT_TEST_BALL"}}}});
    // Static because the placed objects point to these types and are released with the fixture,
    // after the locals of the test body are gone.
    static const test::FakeObjectType toy(Symbol("OBJECT_TEST_TOY"), nullptr);
    static const test::FakeObjectType ballType(Symbol("OBJECT_TEST_BALL"), &toy);
    static const test::FakeObjectType stickType(Symbol("OBJECT_TEST_STICK"), nullptr);
    qf::Ref<MapObject> ball = PlaceObject("OBJECT_TEST_BALL", Tile(8, 8, 0));
    ball->SetObjectType(&ballType);
    qf::Ref<MapObject> stick = PlaceObject("OBJECT_TEST_STICK", Tile(9, 9, 0));
    stick->SetObjectType(&stickType);

    class ZebObject* person = MakeIdlePerson("not a pet", Tile(2, 2, 0));
    // The ball matches an entry of the dog's table, so the person's unchanged queue shows that the
    // call is meant for pets.
    person->QueueAutonomousActionFor(ball.get());
    EXPECT_EQ(QueuedIds(*person), std::vector<std::string>{"ACTION_IDLE"});

    class ZebObject* dog = MakeIdlePerson("dog", Tile(3, 3, 0), "OBJECT_ABSTRACT_DOG");
    // A second action waits behind the idle, so the test can tell a call that leaves the queue
    // alone from one that empties it.
    dog->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_TEST_THREE"))));
    dog->QueueAutonomousActionFor(stick.get());
    EXPECT_EQ(QueuedIds(*dog), (std::vector<std::string>{"ACTION_IDLE", "ACTION_TEST_THREE"})) << "no entry for a stick";
    dog->QueueAutonomousActionFor(ball.get());
    EXPECT_EQ(QueuedIds(*dog).front(), "ACTION_TEST_FETCH");
    EXPECT_EQ(dog->GetZebActionArg1(), ball.get());
    EXPECT_EQ(QueuedIds(*dog).size(), 1u) << "the whole queue was emptied first";
}

TEST_F(Autonomy, ATargetWithoutAnAppropriateInterestPointQueuesNothing)
{
    // The three groups differ in the kind of argument they name. One wants a position at the
    // target, one the target itself, and the last a name that is no known argument.
    WriteTables({}, {{"AUTONOMY_TEST_A", {{"ACTION_TEST_ONE", "ARG1POSITION"}}},
                     {"AUTONOMY_TEST_B", {{"ACTION_TEST_TWO", "ARG1OBJECT"}}},
                     {"AUTONOMY_TEST_C", {{"ACTION_TEST_THREE", "ARG1SOMETHINGELSE"}}}});
    qf::Ref<MapObject> target = PlaceObject("OBJECT_TEST_CHAIR", Tile(6, 6, 0));
    struct Case {
        const char* m_Group;
        const char* m_Expected;
    };
    for (const Case& c : {Case{"AUTONOMY_TEST_A", "ACTION_IDLE"}, Case{"AUTONOMY_TEST_B", "ACTION_TEST_TWO"},
                          Case{"AUTONOMY_TEST_C", "ACTION_IDLE"}}) {
        SCOPED_TRACE(c.m_Group);
        class ZebObject* person = MakeIdlePerson(c.m_Group, Tile(2, 2, 0));
        ::qf::app::Autonomy::ActionData candidate;
        // The candidate is filled in by hand, which skips the tests for what is possible and
        // leaves just the queuing to be checked.
        candidate.m_Valid = true;
        candidate.m_Group = Symbol(c.m_Group);
        // The same chair each time. It can be handed over as an object but offers no suitable
        // point to stand at, so the group that wants a position queues nothing.
        candidate.m_Object = target.get();
        ::qf::app::Autonomy().PerformAction(person, candidate);
        // An expected ACTION_IDLE means the person was left as it was, without even a partly
        // prepared action in front.
        EXPECT_EQ(person->GetZebActionID(), Symbol(c.m_Expected));
    }
}

} // namespace
} // namespace qf::app::autonomy_test
