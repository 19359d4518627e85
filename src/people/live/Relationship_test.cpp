// A person's relationships and company on a small lot: effects chosen and
// applied by count, state changes with their events, goals and milestone
// rewards, responses to actions and events, getting attention and listening,
// who is talkable, actor flags and shared actions, and the household
// questions of babysitting, experience and moving in.
#include "people/live/PeopleTestLot.h"

#include "definitions/ActionRelationshipEffect.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/RelationshipTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "worldview/ui/IconLayer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Tests here drive people on a made-up lot, with a scene, icon layer and goal keeper that note the
// calls they get as short strings for exact comparison. A test adds its actions and effects first,
// calls LoadRelationships if states matter, then Load, which installs the definitions, and then
// makes people with MakeZeb. The people stand on records of one in-memory save, so a change made
// through one person is read back from the other's side. The current scene, the clock, the tweaks
// and the phase setup are shared by the whole process, so SetUp sets them and TearDown puts them
// back. The last test uses another fixture and a freshly made game.
constexpr int64_t kRelationshipNow = 1800000000;
constexpr const char* kRelationshipHome = "HOUSE_TEST_HOME";

// A person whose experience payments are noted.
class RelationshipZeb : public ZebObject {
public:
    using ZebObject::ZebObject;
    // The payment is just noted: the base method is not called. An entry reads amount, colon,
    // reason, such as "10:Rel stat-" followed by the description. Wide characters are cut to
    // single bytes, which is enough for the plain prefix the tests compare.
    void AdjustXP(int amount, const std::wstring* reason) override
    {
        m_XP.push_back(std::to_string(amount) + ":" + std::string(reason ? reason->begin() : std::wstring().begin(),
                                                                 reason ? reason->end() : std::wstring().end()));
    }
    std::vector<std::string> m_XP;
};

// The goal checks the people ask for, as "pair:state:id" and "special:25".
class RelationshipGoals final : public IGoalKeeper {
public:
    // This overload leaves no trace, so the counts of m_Checks cover just the two kinds of check
    // below.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // Entries keep the order of the calls, and the goal type is written as its number, so tests
    // build the expected string from the same enum value.
    void CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType type) override
    {
        m_Checks.push_back(std::string("pair:") + first.c_str() + ":" + second.c_str() + ":" +
                           std::to_string(int(type)));
    }
    void CheckSpecialGoalTypeComplete(GoalType type) override
    {
        m_Checks.push_back("special:" + std::to_string(int(type)));
    }
    std::vector<std::string> m_Checks;
};

// The response icons shown, as "plus:ANN" or "heart1:BOB".
class RelationshipIcons final : public IconLayer {
public:
    void AddPlus(const ZebObject* zeb, int, float seconds) override { Note("plus", zeb, seconds); }
    void AddHeart(const ZebObject* zeb, int count, float seconds) override
    {
        Note("heart" + std::to_string(count), zeb, seconds);
    }
    void AddMinus(const ZebObject* zeb, int, float seconds) override { Note("minus", zeb, seconds); }
    // All three icon kinds come through here, so an icon shown for other than five seconds fails
    // the test that caused it. Order is kept too, which lets tests check that the responder's icon
    // comes before the actor's.
    void Note(const std::string& kind, const ZebObject* zeb, float seconds)
    {
        EXPECT_EQ(seconds, 5.0f);
        m_Shown.push_back(kind + ":" + zeb->GetID().c_str());
    }
    std::vector<std::string> m_Shown;
};

// The scene: its people, what it is told, and the events it passes on to
// the people as the game scene does (everyone but the actor and object).
class RelationshipScene final : public PeopleSceneBase {
public:
    // A person is found only while listed in m_People. An id with a record but no person gives
    // null, which is how CAROL counts as absent in the effect test.
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (ZebObject* person : m_People)
            if (person->GetID() == id)
                return person;
        return nullptr;
    }
    std::vector<IZebObject*> GetActiveZebObjects() const override
    {
        return std::vector<IZebObject*>(m_People.begin(), m_People.end());
    }
    ZebWorld* GetZebWorld() const override { return m_World; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    IconLayer* GetIconLayer() const override { return m_Icons; }
    MapObject* GetContextMenuObject() const override { return m_MenuObject; }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        m_Told.push_back(std::string("complete:") + event.c_str() + ":" + (zeb ? zeb->GetID().c_str() : "none"));
    }
    // The event is noted before it is passed on, so an event raised by a response would stand
    // after the one that caused it. The radius is noted but does not limit who hears it.
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius) override
    {
        m_Told.push_back(std::string("advertise:") + event.c_str() + ":" + (source ? source->GetID().c_str() : "none") +
                         ":" + (target ? target->GetID().c_str() : "none") + ":" + std::to_string(radius));
        // Off by default, so a test of one response sees the advertisement without the answers of
        // other people mixed into levels and icons.
        if (!m_PassEventsOn)
            return;
        // The loop walks a copy, so a response that adds or removes people cannot invalidate it.
        for (ZebObject* person : std::vector<ZebObject*>(m_People))
            if (person != source && person != target)
                person->RespondToEvent(event, source, target);
    }
    void OnRelationshipRewardReceived(const Symbol& state, const ZebObject* a, const ZebObject* b) override
    {
        m_Told.push_back(std::string("reward:") + state.c_str() + ":" + a->GetID().c_str() + ":" + b->GetID().c_str());
    }
    // rfind with position 0 matches at the start of the string only, so a caller may leave off the
    // tail: "reward:" counts rewards of any state and pair.
    int Count(const std::string& prefix) const
    {
        return int(std::count_if(m_Told.begin(), m_Told.end(),
                                 [&prefix](const std::string& told) { return told.rfind(prefix, 0) == 0; }));
    }

    ZebWorld* m_World = nullptr;
    // Plain pointers that own nothing. The fixture's m_Keep holds the references, so this list has
    // to be emptied before m_Keep is.
    std::vector<ZebObject*> m_People;
    IZebObject* m_Player = nullptr;
    MapObject* m_MenuObject = nullptr;
    RelationshipIcons* m_Icons = nullptr;
    RelationshipGoals m_Goals;
    std::vector<std::string> m_Told;
    bool m_PassEventsOn = false;
};

// The lot of a house the test names.
class RelationshipWorld final : public ZebWorld {
public:
    // The same id is the default home in AddRecord, so a person made without further arguments
    // lives on this lot.
    Symbol GetHouseID() const override { return Symbol(kRelationshipHome); }
};

// Holds the whole small game of one test. MakeZeb, Run and AddEffect build the situation; Between
// and ActionOf read the result.
class Relationship : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, 16, 16));
        m_Scene.m_World = &m_World;
        m_Scene.m_Icons = &m_Icons;
        // The current scene is global, so the former one is kept for TearDown.
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        // With a fixed clock no time passes between the steps of a test, so how recent a state is
        // does not depend on how fast the test runs.
        Time::Get().SetFixedNowUTC(kRelationshipNow);
        // Made-up phases keep running until a handler ends them.
        ZebObject::InstallPhaseSetup([](ZebObject&, const Phase&) {});
        // Both tweaks are globals that other tests also see. The easy cheat has to start off, as
        // it multiplies relationship amounts by a hundred and would upset nearly every expected
        // level.
        m_CheatBefore = Tweaks::REL_CHEAT_EASY;
        m_BuildingsBefore = Tweaks::ALL_BUILDINGS_ON;
        Tweaks::REL_CHEAT_EASY = false;
        Tweaks::ALL_BUILDINGS_ON = true;

        for (const char* id : {"ACTION_IDLE", "ACTION_IDLE_NOTINTERESTED"})
            PeopleTestActions::AddPhase(m_Actions.Add(id, {"Idle"}), "PHASE_TEST_WAIT");
        // Two phases each: a phase that ends shows as the second.
        for (const char* id : {"ACTION_LISTEN", "ACTION_SEATED_LISTEN", "ACTION_TEST_TALK", "ACTION_CALLOVER"}) {
            serialization::Object entry = m_Actions.Add(id);
            PeopleTestActions::AddPhase(entry, "PHASE_TEST_WAIT");
            PeopleTestActions::AddPhase(entry, "PHASE_TEST_WAIT");
        }
        m_Actions.Add("ACTION_ABSTRACT_SLEEP");
        // Sleep names the abstract action added just before as its parent. Tests that need a
        // sleeper run this one, and two of them set the lying posture as well.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_SLEEP", {}, "ACTION_ABSTRACT_SLEEP"), "PHASE_TEST_WAIT");
        // The enum is stored in the same database as the actions, because AddEffect turns these
        // names into the bits that its effects keep there. ACTION_TEST_NONE, added to reach that
        // database, also serves as an action without effects.
        m_Conditions = AddStoredEnum(*m_Actions.Add("ACTION_TEST_NONE").GetDatabase(), "RelationshipConditionFlag",
                                     {"FRIEND", "NOT", "ACQUAINTANCE", "KIN", "ROMANCE", "SPOUSE", "STRANGER"});
    }
    void TearDown() override
    {
        // Queue entries can point to other people through m_Arg1, so they are dropped before the
        // people themselves. Next go the scene's plain pointers and then the owning references,
        // all while the test scene is still the current one.
        for (const qf::Ref<RelationshipZeb>& person : m_Keep)
            person->m_ActionQueue.clear();
        m_Scene.m_People.clear();
        m_Keep.clear();
        ZebObject::InstallPhaseSetup(nullptr);
        Tweaks::REL_CHEAT_EASY = m_CheatBefore;
        Tweaks::ALL_BUILDINGS_ON = m_BuildingsBefore;
        Time::Get().ClearFixedNowUTC();
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
    }

    // An effect appended to the action's list, in definition order.
    serialization::Object AddEffect(serialization::Object action, float friendship, float romance,
                                    std::initializer_list<const char*> states = {}, int32_t flags = 0)
    {
        // Both amounts are stored even when 0, while the condition and the flags are left out when
        // not given. An effect without a condition applies in any relationship state, and the
        // position in the list becomes the index that GetRelationshipEffect reports.
        serialization::Object effect = AppendObject(ObjectArray(action, "relationship_effects"));
        effect.Set<float>("affect_friendship_amount", friendship);
        effect.Set<float>("affect_romance_amount", romance);
        if (states.size() != 0)
            effect.Set<int32_t>("condition_relationship_state", StoredBits(m_Conditions, states));
        if (flags != 0)
            effect.Set<int32_t>("effect_flags", flags);
        return effect;
    }

    // The relationship states: a stranger becomes an acquaintance at 10, an
    // acquaintance a friend at 30 and a romance at 20; kin never changes.
    void LoadRelationships()
    {
        // Each transition gives a friendship amount, a romance amount and the state it leads to. A
        // 0 asks nothing of that level: an acquaintance with friendship 31 and romance 0 becomes a
        // friend, and one with romance 20 and friendship 0 becomes a romance.
        RelationshipDatabaseBuilder states;
        states.AddState("RELATIONSHIP_STRANGER", {{10, 0, nullptr, "RELATIONSHIP_ACQUAINTANCE"}});
        states.AddState("RELATIONSHIP_ACQUAINTANCE", {{30, 0, nullptr, "RELATIONSHIP_FRIEND"},
                                                      {0, 20, nullptr, "RELATIONSHIP_ROMANCE"}});
        serialization::Object friends = states.AddState("RELATIONSHIP_FRIEND", {{-30, 0, nullptr, "RELATIONSHIP_ACQUAINTANCE"}});
        // These 10 points are what the friendship test finds paid to the other person as "10:...".
        friends.Set<int32_t>("transition_xp", 10);
        friends.Set<int32_t>("transition_zebcoins", 25);
        friends.Set("description", Symbol("STR_TEST_FRIEND"));
        states.AddState("RELATIONSHIP_ROMANCE");
        // The step from a date to a romance needs just 10, so the 20 that turns an acquaintance
        // into a romance is enough here too. One amount can then serve both passes of the romance
        // test.
        states.AddState("RELATIONSHIP_DATE", {{0, 10, nullptr, "RELATIONSHIP_ROMANCE"}});
        // Without transitions the levels stay as an effect left them. Tests put a pair in this
        // state whenever they want to read plain amounts, since a change of state sets the levels
        // back to 0.
        states.AddState("RELATIONSHIP_KIN");
        m_States = std::make_unique<RelationshipData>(states.Get());
        // The scoped object is given a plain pointer to m_States. It is declared after m_States
        // and so destroyed before it.
        m_ScopedStates = std::make_unique<ScopedRelationshipData>(m_States.get());
    }

    // The people's types, with the action they all offer to each other.
    void Load(std::initializer_list<const char*> sharedActions = {})
    {
        // Definitions are installed from what m_Actions holds by now, which is why tests add their
        // actions and effects before they call Load.
        m_Actions.Install(m_Factory);
        ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ABSTRACT_CHILD", "OBJECT_ABSTRACT_ZEB");
        serialization::Object adult = types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
        // Shared actions sit on OBJECT_ADULT_ZEB, the parent of OBJECT_ADULT. The child, dog and
        // other types branch off above it and have no such list of their own.
        serialization::Array actions =
            adult.GetOrCreateArray("actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 0);
        for (const char* id : sharedActions) {
            // The array starts with no entries and grows by one for each id, which is then written
            // to the new last slot.
            actions.Resize(actions.Size() + 1);
            actions.Set(actions.Size() - 1, Symbol(id));
        }
        types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
        types.AddType("OBJECT_TODDLER", "OBJECT_ABSTRACT_CHILD");
        types.AddType("OBJECT_INFANT", "OBJECT_ABSTRACT_CHILD");
        types.AddType("OBJECT_TWEEN", "OBJECT_ABSTRACT_CHILD");
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_DOG", "OBJECT_ABSTRACT_DOG");
        types.AddType("OBJECT_POOL_CLEANER", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_SPECIAL_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_TEST_LAMP");
        // Reload takes a path, so the built image goes through a file in a temporary folder.
        const std::string folder = zt::MakeTempDir("relationship-types");
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }

    // A Zeb of the save: its "zebs" element and its record.
    std::shared_ptr<ZebRecord> AddRecord(const char* id, const Symbol& age = MAZDescription::AgeAdult,
                                         const char* type = "OBJECT_ADULT", const char* home = kRelationshipHome)
    {
        serialization::Database& database = m_Save->GetDatabase();
        // The element is made on its own and filled before it joins the "zebs" array, so it is
        // complete by the time CreateZebRecords reads the save.
        serialization::Object zeb = database.CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol(type));
        zeb.Set("home", Symbol(home));
        zeb.GetOrCreateArray("buffs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        // The look carries age and sex. All people made here are male, which is why the actor flag
        // cases for adult and tween expect the male bit as well.
        serialization::Object look = zeb.GetOrCreateObject("event_extra")
                                         .GetOrCreateObject(ZebRecord::GetMAZDescriptionObjectName(MAZDescription::Default));
        look.Set("age", age);
        look.Set("sex", MAZDescription::SexMale);
        AppendObject(ObjectArray(m_Save->GetRoot(), "zebs"));
        // AppendObject has already made the array one entry longer. The array is fetched again
        // after that, and its last slot is pointed at the filled element.
        serialization::Array zebs = m_Save->GetRoot().GetArray("zebs");
        zebs.Set(zebs.Size() - 1, zeb);
        // Records are built anew from the database, so a record pointer taken earlier may no
        // longer be the one that GetZebRecord returns. The lookup below therefore comes after this
        // call.
        m_Save->CreateZebRecords(false);
        return m_Save->GetZebRecord(Symbol(id));
    }

    // A person of the save's record, active in the lot. A missing record is
    // made, which renews every record of the save: tests that reach a record
    // both through the save and the person add their records first.
    qf::Ref<RelationshipZeb> MakeZeb(const char* id, const Tile& tile = Tile(5, 5, 0), const char* type = "OBJECT_ADULT",
                                     const Symbol& age = MAZDescription::AgeAdult)
    {
        // An existing record wins: age is used only when one has to be made, while the type is
        // also passed to Init. Tests that need another home or age add the record themselves
        // first.
        std::shared_ptr<ZebRecord> record = m_Save->GetZebRecord(Symbol(id));
        if (!record)
            record = AddRecord(id, age, type);
        qf::Ref<RelationshipZeb> person = new RelationshipZeb(&m_Scene, record);
        person->Init(Symbol(id), Symbol(type));
        // Anything queued during Init is dropped, so the first entry is the one a test puts there
        // with Run.
        person->m_ActionQueue.clear();
        person->SetPos(TileToWorld(tile));
        // Set by hand, since no game loop brings the person into play. The attention test turns it
        // off again to stand for a partner who is gone.
        person->m_Active = true;
        m_Scene.m_People.push_back(person.get());
        m_Keep.push_back(person);
        return person;
    }
    // Puts the action at the front of the queue, running its first phase.
    static std::shared_ptr<ActionData> Run(ZebObject& person, const char* action, MapObject* target = nullptr)
    {
        // Begins an action by hand: phase 0 is current and the action counts as already begun, so
        // the update methods under test can be called straight away. An unknown id fails the test
        // but still gives a usable entry without a definition.
        const Action* definition = ActionFactory::GetInstance()->GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        auto data = std::make_shared<ActionData>(definition);
        data->m_Arg1 = target;
        data->m_PhaseIndex = 0;
        data->m_AlreadyBegun = true;
        if (definition && definition->GetPhaseCount() > 0)
            data->m_CurrentPhase = definition->GetPhase(0);
        // Earlier entries stay behind the new one and are not told. Tests that want a single entry
        // clear the queue first.
        person.m_ActionQueue.insert(person.m_ActionQueue.begin(), data);
        // The caller shares the entry with the queue, so its events and phase index can still be
        // read after the person has dropped it.
        return data;
    }
    // Reads the pair from the side of the first id, which must have a record, as the pointer is
    // not checked. Tests often change a pair through one person and read it through the other, to
    // show that both see the same levels.
    ZebRelationship Between(const char* a, const char* b) { return m_Save->GetZebRecord(Symbol(a))->GetRelationship(Symbol(b)); }
    // An index past the end and an entry without an action both give the empty symbol, so callers
    // can compare without checking the queue first.
    static Symbol ActionOf(const ZebObject& person, size_t index = 0)
    {
        const ZebObject::ActionQueue& queue = person.GetActionQueue();
        return index < queue.size() && queue[index]->m_Action ? queue[index]->m_Action->GetID() : Symbol();
    }

    RelationshipWorld m_World;
    RelationshipScene m_Scene;
    RelationshipIcons m_Icons;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    ObjectFactory m_Types;
    serialization::Enum m_Conditions;
    // The save starts from an empty database, so the household holds just the people a test adds.
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    std::unique_ptr<RelationshipData> m_States;
    std::unique_ptr<ScopedRelationshipData> m_ScopedStates;
    std::vector<qf::Ref<RelationshipZeb>> m_Keep;
    bool m_CheatBefore = false;
    bool m_BuildingsBefore = false;
};

// ---- Effects and levels ----

TEST_F(Relationship, EffectChosenIsTheLastThatAppliesToTheStateAndFlags)
{
    serialization::Object chat = m_Actions.Add("ACTION_TEST_CHAT");
    AddEffect(chat, 1.0f, 0.0f);                                   // 0: anyone
    AddEffect(chat, 2.0f, 0.0f, {"NOT", "KIN"});                   // 1: not kin
    AddEffect(chat, 3.0f, 0.0f, {"FRIEND"});                       // 2: friends
    AddEffect(chat, 4.0f, 0.0f, {"ACQUAINTANCE"}, 8);              // 3: never chosen here
    m_Actions.Add("ACTION_TEST_BARE");
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    struct Case {
        const char* state;
        const char* action;
        const char* other;
        int index;
    };
    // A friend fits effects 0, 1 and 2, and the last of them wins. An acquaintance fits 0 and 1;
    // effect 3 names that state too, but its flags keep it out. For kin the NOT rules out effect
    // 1, which leaves 0. The value -1 stands for an invalid effect, given for an action with no
    // effects, an unknown action or a person who is absent.
    const Case cases[] = {
        {"RELATIONSHIP_FRIEND", "ACTION_TEST_CHAT", "BOB", 2},
        {"RELATIONSHIP_ACQUAINTANCE", "ACTION_TEST_CHAT", "BOB", 1},
        {"RELATIONSHIP_KIN", "ACTION_TEST_CHAT", "BOB", 0},
        {"RELATIONSHIP_FRIEND", "ACTION_TEST_BARE", "BOB", -1},
        {"RELATIONSHIP_FRIEND", "ACTION_TEST_UNKNOWN", "BOB", -1},
        // Not in the scene.
        {"RELATIONSHIP_FRIEND", "ACTION_TEST_CHAT", "CAROL", -1},
    };
    for (const Case& c : cases) {
        // The state is stored for CAROL as well, so her -1 comes from her absence from the scene
        // and not from a lack of relationship.
        m_Save->GetZebRecord(Symbol("ANN"))->ChangeRelationshipState(Symbol(c.other), Symbol(c.state));
        const ActionRelationshipEffect effect = ann->GetRelationshipEffect(Symbol(c.action), Symbol(c.other));
        EXPECT_EQ(effect.IsValid() ? effect.GetIndex() : -1, c.index) << c.state << " " << c.action << " " << c.other;
    }
}

// The amount is multiplied by the count first and only then cut to a whole number: 1.5 twice gives
// 3, not 2, and 0.5 three times gives 1.5, which becomes 1. Cutting goes toward 0, so -1.5 becomes
// -1. A result that is not a finite number counts as no change: 3.0e38 times 100 is beyond the
// range of a float, so the level stays 0.
TEST_F(Relationship, EffectsCountWholeAmountsByCountAndAHundredfoldWhenEasy)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float friendship;
        float romance;
        int count;
        bool easy;
        float friendshipAfter;
        float romanceAfter;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 3, false, 1.0f, 0.0f},    // trunc(1.5)
        {2.0f, 1.0f, 0, false, 2.0f, 1.0f},    // a count below 2 counts once
        {2.0f, 1.0f, 1, false, 2.0f, 1.0f},
        {1.5f, 0.0f, 2, false, 3.0f, 0.0f},
        {-0.5f, 0.0f, 3, false, -1.0f, 0.0f},  // toward 0
        {0.9f, 0.0f, 1, false, 0.0f, 0.0f},
        {1.0f, 0.0f, 1, true, 100.0f, 0.0f},
        {std::nanf(""), inf, 1, false, 0.0f, 0.0f},
        {3.0e38f, 0.0f, 1, true, 0.0f, 0.0f},  // a hundredfold is no number
    };
    for (const Case& c : cases) {
        // Setting the state takes both levels back to 0. Otherwise the amounts of the earlier
        // cases would add up and the expected values would not hold.
        m_Save->GetZebRecord(Symbol("ANN"))->ChangeRelationshipState(Symbol("BOB"), Symbol("RELATIONSHIP_KIN"));
        serialization::Database database;
        serialization::Object element = database.CreateObject();
        element.Set<float>("affect_friendship_amount", c.friendship);
        element.Set<float>("affect_romance_amount", c.romance);
        Tweaks::REL_CHEAT_EASY = c.easy;
        // The effect is built from a loose element rather than taken from an action, so no
        // condition or flag decides whether it applies.
        ann->ApplyRelationshipEffect(ActionRelationshipEffect(element, 0), bob.get(), c.count);
        // Both sides read the one shared record.
        const ZebRelationship seen = Between("BOB", "ANN");
        EXPECT_EQ(seen.GetFriendshipLevel(), c.friendshipAfter) << c.friendship << " x" << c.count;
        EXPECT_EQ(seen.GetRomanceLevel(), c.romanceAfter) << c.romance << " x" << c.count;
    }
}

// The commodity is treated unlike the levels: a count of 4 still moves it by 1.5, not 6, and the
// amount keeps its fraction instead of being cut to 1.
TEST_F(Relationship, AnEffectMovesItsCommodityOnce)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    serialization::Database database;
    serialization::Object element = database.CreateObject();
    element.Set("affect_commodity", Symbol("COMMODITY_FUNNY"));
    element.Set<float>("affect_commodity_amount", 1.5f);
    ann->ApplyRelationshipEffect(ActionRelationshipEffect(element, 0), bob.get(), 4);
    // The amount is kept in the "bilateral" part of the relationship entry. Changing it through
    // Ann and reading it through Bob shows that this part belongs to both.
    const serialization::Array commodities =
        Between("BOB", "ANN").GetEntry().GetObject("bilateral").GetArray("commodities");
    ASSERT_EQ(commodities.Size(), 1);
    EXPECT_EQ(commodities.GetObject(0).Get<Symbol>("commodityid", Symbol()), Symbol("COMMODITY_FUNNY"));
    EXPECT_EQ(commodities.GetObject(0).Get<float>("value", 0.0f), 1.5f);
}

// ---- State changes ----

TEST_F(Relationship, BecomingFriendsTellsTheActionsGoalsAndPaysTheOtherAndTheScene)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    m_Save->GetZebRecord(Symbol("ANN"))->ChangeRelationshipState(Symbol("BOB"), Symbol("RELATIONSHIP_STRANGER"));
    // Ten points turn the stranger into an acquaintance, and that change sets the friendship back
    // to 0. It also leaves notes of its own, so scene, goals and payments are cleared below before
    // the change that is measured.
    ann->AdjustRelationshipLevels(bob.get(), 10.0f, 0.0f);
    ASSERT_EQ(Between("ANN", "BOB").GetRelationshipState(), Symbol("RELATIONSHIP_ACQUAINTANCE"));
    m_Scene.m_Told.clear();
    m_Scene.m_Goals.m_Checks.clear();
    bob->m_XP.clear();
    // Events of a change land in the action each person is running, so both need one. They start
    // after the first change, or its event would be in the lists too.
    const std::shared_ptr<ActionData> talking = Run(*ann, "ACTION_TEST_TALK", bob.get());
    const std::shared_ptr<ActionData> listening = Run(*bob, "ACTION_LISTEN", ann.get());

    ::testing::internal::CaptureStderr();
    // From 0, 31 points pass the threshold of 30 for a friend. Both log lines have to come from
    // this one call, the level first and then the state.
    ann->AdjustRelationshipLevels(bob.get(), 31.0f, 0.0f);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Relationship: ANN with BOB friendship "), std::string::npos) << log;
    EXPECT_NE(log.find("Relationship: ANN with BOB from RELATIONSHIP_ACQUAINTANCE to RELATIONSHIP_FRIEND"),
              std::string::npos)
        << log;

    const ZebRelationship relationship = Between("BOB", "ANN");
    EXPECT_EQ(relationship.GetRelationshipState(), Symbol("RELATIONSHIP_FRIEND"));
    // The point above the threshold is not carried over: after a change of state the level is 0,
    // not 1.
    EXPECT_EQ(relationship.GetFriendshipLevel(), 0.0f);
    EXPECT_TRUE(relationship.IsStateInHistory(Symbol("RELATIONSHIP_ACQUAINTANCE")));
    // The whole list is compared, so the event has to reach each action exactly once.
    EXPECT_EQ(talking->m_Events, std::vector<Symbol>{Symbol(EVENT_RELATIONSHIP_CHANGED)});
    EXPECT_EQ(listening->m_Events, std::vector<Symbol>{Symbol(EVENT_RELATIONSHIP_CHANGED)});
    EXPECT_EQ(m_Scene.m_Told, (std::vector<std::string>{"complete:GOAL_FRIENDLYTOURIST_LIKEME:none",
                                                         "reward:RELATIONSHIP_FRIEND:ANN:BOB"}));
    // The description has no text loaded: the reason keeps its prefix.
    ASSERT_EQ(bob->m_XP.size(), 1u);
    EXPECT_EQ(bob->m_XP[0].rfind("10:Rel stat-", 0), 0u) << bob->m_XP[0];
    // The payment goes to the other person; the one whose method was called gets none.
    EXPECT_TRUE(ann->m_XP.empty());
    const std::string pair = std::to_string(int(RelationshipWithSpecificNPC));
    // Order matters here: the new state is checked with each of the two people, the caller first,
    // and the general check for people with relationships comes last.
    EXPECT_EQ(m_Scene.m_Goals.m_Checks,
              (std::vector<std::string>{"pair:RELATIONSHIP_FRIEND:ANN:" + pair, "pair:RELATIONSHIP_FRIEND:BOB:" + pair,
                                        "special:" + std::to_string(int(ZebWithRelationships))}));
}

// Returning to a state held a moment ago must not pay again, or a pair could earn the reward over
// and over by going back and forth. Goals are still checked and the levels still start again at 0.
TEST_F(Relationship, ARecentStatePaysNoRewardButStillCountsAndResetsTheLevels)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    ZebRecord& record = *m_Save->GetZebRecord(Symbol("ANN"));
    // These two changes go straight to the record, which fills the history without telling scene,
    // goals or the other person. The pair now has FRIEND behind it and stands at ACQUAINTANCE.
    record.ChangeRelationshipState(Symbol("BOB"), Symbol("RELATIONSHIP_FRIEND"));
    record.ChangeRelationshipState(Symbol("BOB"), Symbol("RELATIONSHIP_ACQUAINTANCE"));
    // The levels are stored after the last change of state, which would have cleared them. They
    // must not be 0 here, or the checks at the end would prove nothing.
    StoreRelationshipLevels(Between("ANN", "BOB"), 12.0f, 5.0f);

    ann->ChangeRelationshipState(bob.get(), Symbol("RELATIONSHIP_FRIEND"));

    EXPECT_EQ(m_Scene.Count("reward:"), 0);
    EXPECT_TRUE(bob->m_XP.empty());
    // Two checks for the pair and one general check, the same number as for a change that does
    // pay.
    EXPECT_EQ(m_Scene.m_Goals.m_Checks.size(), 3u);
    const ZebRelationship relationship = Between("ANN", "BOB");
    EXPECT_EQ(relationship.GetRelationshipState(), Symbol("RELATIONSHIP_FRIEND"));
    EXPECT_EQ(relationship.GetFriendshipLevel(), 0.0f);
    EXPECT_EQ(relationship.GetRomanceLevel(), 0.0f);
}

TEST_F(Relationship, RomanceCompletesTheRomanticGoalUnlessItGrewFromADate)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    for (const char* from : {"RELATIONSHIP_ACQUAINTANCE", "RELATIONSHIP_DATE"}) {
        m_Scene.m_Told.clear();
        m_Save->GetZebRecord(Symbol("ANN"))->ChangeRelationshipState(Symbol("BOB"), Symbol(from));
        // Twenty points of romance are enough from either state: the acquaintance needs 20, the
        // date 10. Both passes end in the same state, so the state before it is what decides
        // whether the goal is completed twice or not at all.
        ann->AdjustRelationshipLevels(bob.get(), 0.0f, 20.0f);
        EXPECT_EQ(Between("ANN", "BOB").GetRelationshipState(), Symbol("RELATIONSHIP_ROMANCE")) << from;
        EXPECT_EQ(m_Scene.Count("complete:GOAL_ROMANTIC"), std::string(from) == "RELATIONSHIP_DATE" ? 0 : 2) << from;
    }
}

TEST_F(Relationship, AStateChangeWithNobodyDoesNothing)
{
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    // Ann runs an action so that a stray event would have a place to show up.
    const std::shared_ptr<ActionData> talking = Run(*ann, "ACTION_TEST_TALK");
    // The number is taken before the calls and compared after them, which shows that no entry was
    // made for a missing person.
    const int relationships = m_Save->GetZebRecord(Symbol("ANN"))->GetRelationshipCount();
    ann->OnRelationshipStateChange(nullptr, Symbol("RELATIONSHIP_STRANGER"), Symbol("RELATIONSHIP_ROMANCE"));
    ann->ChangeRelationshipState(nullptr, Symbol("RELATIONSHIP_FRIEND"));
    ann->AdjustRelationshipLevels(nullptr, 50.0f, 50.0f);
    EXPECT_TRUE(talking->m_Events.empty());
    EXPECT_TRUE(m_Scene.m_Told.empty());
    EXPECT_TRUE(m_Scene.m_Goals.m_Checks.empty());
    EXPECT_EQ(m_Save->GetZebRecord(Symbol("ANN"))->GetRelationshipCount(), relationships);
}

// ---- Responses ----

TEST_F(Relationship, ResponsesMoveTheLevelsShowIconsAndAdvertiseRomance)
{
    serialization::Object friendly = m_Actions.Add("ACTION_TEST_FRIENDLY");
    // This is the one effect here with flags set, and its case is the one that expects the answer
    // true. The others change levels and show icons but answer false.
    AddEffect(friendly, 2.0f, 1.0f).Set<int32_t>("effect_flags", 1024);
    AddEffect(m_Actions.Add("ACTION_TEST_FLIRT"), 0.0f, 3.0f);
    AddEffect(m_Actions.Add("ACTION_TEST_RUDE"), 1.0f, -2.0f);
    AddEffect(m_Actions.Add("ACTION_TEST_PLAIN"), 0.0f, 0.0f);
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    struct Case {
        const char* action;
        bool answer;
        float friendship;
        float romance;
        std::vector<std::string> icons;
        int romancing;
    };
    // A gain in friendship shows a plus, even where romance rises or falls with it; a gain in
    // romance alone shows a heart; no change shows nothing. The responder's icon comes first, then
    // the actor's. Romancing is advertised whenever romance moves, also downward as in the rude
    // case, with the actor as source, the responder as target and radius 0.
    const Case cases[] = {
        {"ACTION_TEST_FRIENDLY", true, 2.0f, 1.0f, {"plus:BOB", "plus:ANN"}, 1},
        {"ACTION_TEST_FLIRT", false, 0.0f, 3.0f, {"heart1:BOB", "heart1:ANN"}, 1},
        {"ACTION_TEST_RUDE", false, 1.0f, -2.0f, {"plus:BOB", "plus:ANN"}, 1},
        {"ACTION_TEST_PLAIN", false, 0.0f, 0.0f, {}, 0},
    };
    for (const Case& c : cases) {
        m_Save->GetZebRecord(Symbol("BOB"))->ChangeRelationshipState(Symbol("ANN"), Symbol("RELATIONSHIP_KIN"));
        m_Icons.m_Shown.clear();
        m_Scene.m_Told.clear();
        EXPECT_EQ(bob->RespondToAction(Symbol(c.action), ann.get()), c.answer) << c.action;
        EXPECT_EQ(Between("ANN", "BOB").GetFriendshipLevel(), c.friendship) << c.action;
        EXPECT_EQ(Between("ANN", "BOB").GetRomanceLevel(), c.romance) << c.action;
        EXPECT_EQ(m_Icons.m_Shown, c.icons) << c.action;
        EXPECT_EQ(m_Scene.Count("advertise:ACTION_EVENT_ROMANCING:ANN:BOB:0"), c.romancing) << c.action;
    }
    m_Icons.m_Shown.clear();
    // An action without effects takes the same quiet way out: no answer and no icon.
    EXPECT_FALSE(bob->RespondToAction(Symbol("ACTION_TEST_NONE"), ann.get()));
    EXPECT_TRUE(m_Icons.m_Shown.empty());
}

// With two adults the same amounts would show plus icons and advertise romancing. Here the levels
// move and everything after that is left out.
TEST_F(Relationship, RomanceWithAToddlerChangesTheLevelsButAnswersNothingMore)
{
    AddEffect(m_Actions.Add("ACTION_TEST_FLIRT"), 1.0f, 3.0f);
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> tot = MakeZeb("TOT", Tile(6, 5, 0), "OBJECT_TODDLER", MAZDescription::AgeToddler);
    m_Save->GetZebRecord(Symbol("ANN"))->ChangeRelationshipState(Symbol("TOT"), Symbol("RELATIONSHIP_KIN"));
    // The toddler is the actor and Ann the one who responds, so the rule holds with the child on
    // the acting side.
    EXPECT_FALSE(ann->RespondToAction(Symbol("ACTION_TEST_FLIRT"), tot.get()));
    EXPECT_EQ(Between("ANN", "TOT").GetRomanceLevel(), 3.0f);
    EXPECT_TRUE(m_Scene.m_Told.empty());
    EXPECT_TRUE(m_Icons.m_Shown.empty());
}

TEST_F(Relationship, AnAnnoyingActionWakesASleeper)
{
    AddEffect(m_Actions.Add("ACTION_TEST_NOISE"), -1.0f, 0.0f).Set("response_action", Symbol("ACTION_IDLE_ANNOYED"));
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    Run(*bob, "ACTION_SLEEP");
    bob->RespondToAction(Symbol("ACTION_TEST_NOISE"), ann.get());
    // The check asks that sleep is no longer first in the queue, and leaves open what has taken
    // its place.
    EXPECT_NE(ActionOf(*bob), Symbol("ACTION_SLEEP"));
    EXPECT_EQ(m_Icons.m_Shown, (std::vector<std::string>{"minus:BOB", "minus:ANN"}));
}

TEST_F(Relationship, RomancingReachesOnlyThePartnerWhoAnswersWithoutPassingItBackForever)
{
    // Jealousy: the partner's romance with the romancer drops.
    AddEffect(m_Actions.Add("ACTION_EVENT_ROMANCING"), 0.0f, -1.0f);
    // The answer goes through two levels. Bob's romance with Ann rises by 2, which advertises
    // romancing from Ann to Bob. The scene passes that on to Cat and Dan but not to the two
    // involved. Cat is Bob's spouse and loses 1 with Ann; Dan has no such tie and stays at 0.
    AddEffect(m_Actions.Add("ACTION_TEST_FLIRT"), 0.0f, 2.0f);
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    const qf::Ref<RelationshipZeb> cat = MakeZeb("CAT");
    const qf::Ref<RelationshipZeb> dan = MakeZeb("DAN");
    m_Save->GetZebRecord(Symbol("BOB"))->ChangeRelationshipState(Symbol("CAT"), Symbol("RELATIONSHIP_SPOUSE"));
    // All three start at level 0 with Ann in a state without transitions, so the levels read at
    // the end are exactly what the effects added.
    for (const char* id : {"BOB", "CAT", "DAN"})
        m_Save->GetZebRecord(Symbol(id))->ChangeRelationshipState(Symbol("ANN"), Symbol("RELATIONSHIP_KIN"));
    // Switched on once the states are set, so the flirt below is the first event the people can
    // hear.
    m_Scene.m_PassEventsOn = true;

    // Ann flirts with Bob: Cat, Bob's spouse, answers; Dan does not.
    bob->RespondToAction(Symbol("ACTION_TEST_FLIRT"), ann.get());

    EXPECT_EQ(Between("ANN", "BOB").GetRomanceLevel(), 2.0f);
    EXPECT_EQ(Between("ANN", "CAT").GetRomanceLevel(), -1.0f);
    EXPECT_EQ(Between("ANN", "DAN").GetRomanceLevel(), 0.0f);
    // Cat's loss is a change in romance as well and would be advertised if it came from an
    // ordinary action. It must not be when it answers an event, or each answer would cause the
    // next.
    EXPECT_EQ(m_Scene.Count("advertise:"), 1);
}

TEST_F(Relationship, ASleeperDoesNotRespondToEvents)
{
    AddEffect(m_Actions.Add("ACTION_TEST_CHEER"), 2.0f, 0.0f);
    LoadRelationships();
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    m_Save->GetZebRecord(Symbol("BOB"))->ChangeRelationshipState(Symbol("ANN"), Symbol("RELATIONSHIP_KIN"));
    // The sleeping pass has to come first: its expected level is 0, and the waking pass then
    // leaves 2.
    for (const bool asleep : {true, false}) {
        if (asleep) {
            Run(*bob, "ACTION_SLEEP");
            bob->m_Posture = Symbol(POSTURE_LYING_BED);
        } else {
            bob->m_ActionQueue.clear();
            bob->m_Posture = Symbol(POSTURE_STANDING);
        }
        // The answer is false both asleep and awake, so the friendship level is what shows whether
        // the event was taken in.
        EXPECT_FALSE(bob->RespondToEvent(Symbol("ACTION_TEST_CHEER"), ann.get(), nullptr));
        EXPECT_EQ(Between("ANN", "BOB").GetFriendshipLevel(), asleep ? 0.0f : 2.0f) << asleep;
    }
}

// ---- Conversations ----

TEST_F(Relationship, AConversationPairsBothAndClearingKeepsThePreviousPartner)
{
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    // One call sets both sides, each with the id of the other.
    ann->SetConversation(ann.get(), bob.get());
    EXPECT_EQ(ann->m_ConversationPartner, Symbol("BOB"));
    EXPECT_EQ(bob->m_ConversationPartner, Symbol("ANN"));
    // Bob clears although Ann began it: either side can end the conversation for both. The empty
    // id is what marks a person as free, while the previous partner stays known.
    bob->ClearConversation();
    for (const RelationshipZeb* person : {ann.get(), bob.get()}) {
        EXPECT_EQ(person->m_ConversationPartner, Symbol());
        EXPECT_NE(person->m_PreviousConversationPartner, Symbol());
    }
}

using RelationshipOutcome = test::PhaseOutcome;

// Covers what one update does to the talker's phase and to the listener's queue. The range is 48
// and the limit 4000 milliseconds, both still allowed: distance 48 at time 4000 runs on, while 64
// or 4001 fails. Calling over ignores the range. A partner who already listens ends the phase, and
// one who is no longer active makes the attempt fail.
TEST_F(Relationship, GettingAttentionQueuesTheListenerAndGivesUpAfterFourSecondsOrOutOfRange)
{
    Load();
    struct Case {
        const char* what;
        const char* action;
        float distance;
        int32_t timeInState;
        const char* targetType;
        const char* targetState;
        bool targetActive;
        RelationshipOutcome outcome;
        const char* targetAction;
    };
    const Case cases[] = {
        {"near and idle", "ACTION_TEST_TALK", 32.0f, 0, "OBJECT_ADULT", "ZEB_STATE_IDLE", true,
         RelationshipOutcome::Runs, "ACTION_LISTEN"},
        {"already listening", "ACTION_TEST_TALK", 32.0f, 0, "OBJECT_ADULT", "ZEB_STATE_LISTEN", true,
         RelationshipOutcome::Ends, "ACTION_LISTEN"},
        {"at the range", "ACTION_TEST_TALK", 48.0f, 4000, "OBJECT_ADULT", "ZEB_STATE_IDLE", true,
         RelationshipOutcome::Runs, "ACTION_LISTEN"},
        {"out of range", "ACTION_TEST_TALK", 64.0f, 0, "OBJECT_ADULT", "ZEB_STATE_IDLE", true,
         RelationshipOutcome::Fails, ""},
        {"called over from afar", "ACTION_CALLOVER", 200.0f, 0, "OBJECT_ADULT", "ZEB_STATE_IDLE", true,
         RelationshipOutcome::Runs, "ACTION_LISTEN"},
        {"too long", "ACTION_TEST_TALK", 32.0f, 4001, "OBJECT_ADULT", "ZEB_STATE_IDLE", true,
         RelationshipOutcome::Fails, ""},
        {"a toddler getting up", "ACTION_TEST_TALK", 32.0f, 4001, "OBJECT_TODDLER", "ZEB_STATE_CHANGEPOSTURE", true,
         RelationshipOutcome::Runs, ""},
        {"gone", "ACTION_TEST_TALK", 32.0f, 0, "OBJECT_ADULT", "ZEB_STATE_IDLE", false, RelationshipOutcome::Fails, ""},
    };
    int made = 0;
    for (const Case& c : cases) {
        // New ids for every case, so no queue, state or flag of an earlier pair carries over.
        const std::string suffix = std::to_string(++made);
        const qf::Ref<RelationshipZeb> ann = MakeZeb(("ANN" + suffix).c_str(), Tile(2, 2, 0));
        // Only the type varies here, while the record's age stays adult. The case with the toddler
        // therefore goes by the object type.
        const qf::Ref<RelationshipZeb> bob = MakeZeb(("BOB" + suffix).c_str(), Tile(2, 2, 0), c.targetType);
        bob->SetPos(ann->GetPos() + Vectormath::Aos::Vector3(c.distance, 0.0f, 0.0f));
        bob->m_Active = c.targetActive;
        if (std::string(c.targetState) == "ZEB_STATE_LISTEN")
            Run(*bob, "ACTION_LISTEN", ann.get());
        // Set by hand because no update of Bob runs in this test. Ann's update reads it to tell an
        // idle partner from one who already listens or is changing posture.
        bob->m_ZebState = Symbol(c.targetState);
        const std::shared_ptr<ActionData> talk = Run(*ann, c.action, bob.get());
        ann->m_ZebState = Symbol(ZEB_STATE_GETATTENTION);
        ann->m_TimeInState = c.timeInState;

        ann->ZebUpdateGetAttention(16);

        // The outcome is read from what is left: if the talk is no longer current or was ended
        // early, the attempt failed. Otherwise phase index 0 means it still runs and index 1 means
        // it moved on, which works because the talk has a second phase.
        RelationshipOutcome outcome = RelationshipOutcome::Fails;
        if (ann->GetCurrentActionData() == talk.get() && !ann->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly))
            outcome = talk->m_PhaseIndex == 0 ? RelationshipOutcome::Runs : RelationshipOutcome::Ends;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // Any entry of Bob's aimed at Ann counts. In the case that already listens it is the one
        // started by Run above, not a new one.
        const bool queued = std::any_of(bob->GetActionQueue().begin(), bob->GetActionQueue().end(),
                                        [&ann](const std::shared_ptr<ActionData>& entry) {
                                            return entry->m_Action && entry->m_Arg1.get() == ann.get();
                                        });
        EXPECT_EQ(queued, std::string(c.targetAction) != "") << c.what;
        if (std::string(c.what) == "a toddler getting up") {
            // Getting up takes time, so the wait starts again from 0 instead of failing at 4001.
            EXPECT_EQ(ann->m_TimeInState, 0) << c.what;
        }
    }
}

TEST_F(Relationship, APlayerWithAWaitingTalkerIsNotAskedToListen)
{
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    m_Scene.m_Player = bob.get();
    Run(*ann, "ACTION_TEST_TALK", bob.get());
    // This second entry behind the talk is what makes the difference. Ann has something else
    // waiting, so the player at hand is left alone, although the two stand at the same spot and an
    // ordinary partner would be given ACTION_LISTEN.
    ann->m_ActionQueue.push_back(std::make_shared<ActionData>(m_Factory.GetAction(Symbol("ACTION_IDLE"))));
    ann->m_ZebState = Symbol(ZEB_STATE_GETATTENTION);
    ann->ZebUpdateGetAttention(16);
    EXPECT_TRUE(bob->GetActionQueue().empty());
}

TEST_F(Relationship, AListenerStopsWhenTheTalkerIdlesAndTurnsAwayFromASmellyOne)
{
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    std::shared_ptr<ActionData> talking = Run(*ann, "ACTION_TEST_TALK", bob.get());
    std::shared_ptr<ActionData> listening = Run(*bob, "ACTION_LISTEN", ann.get());
    // The listener looks at what the talker is doing now: while Ann's talk runs, the listening
    // stays in phase 0.
    bob->ZebUpdateListen(16);
    EXPECT_EQ(listening->m_PhaseIndex, 0) << "a talking talker is listened to";
    ann->m_ActionQueue.clear();
    bob->ZebUpdateListen(16);
    EXPECT_EQ(listening->m_PhaseIndex, 1) << "an idle talker ends the listening";

    // The listening that has ended is removed, so the second half starts with one fresh entry for
    // each person.
    bob->m_ActionQueue.clear();
    talking = Run(*ann, "ACTION_TEST_TALK", bob.get());
    listening = Run(*bob, "ACTION_LISTEN", ann.get());
    // The conversation is set so that the checks below can see it cleared on both sides.
    ann->SetConversation(ann.get(), bob.get());
    // The buff goes on the record Ann herself holds. Making Bob renewed the records of the save,
    // so the one found through the save need not be the same object.
    ann->GetZebRecord()->GetBuffKeeper().AddBuff(Symbol(BUFF_SMELLY));
    bob->ZebUpdateListen(16);
    EXPECT_NE(ann->GetCurrentActionData(), talking.get()) << "the smelly talker is interrupted";
    EXPECT_EQ(ann->m_ConversationPartner, Symbol());
    EXPECT_EQ(bob->m_ConversationPartner, Symbol());
    // The turning away is queued behind Bob's current entry, hence index 1 rather than 0.
    EXPECT_EQ(ActionOf(*bob, 1), Symbol("ACTION_IDLE_NOTINTERESTED"));
}

TEST_F(Relationship, ASeatedConversationIsTwoChairSittersAtOnePoint)
{
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    const qf::Ref<MapObject> lamp = new MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol("LAMP"));
    struct Case {
        MapObject* target;
        SymbolConstant bobPosture;
        float offset;
        bool seated;
    };
    // Ann sits in a chair throughout, so each refused case breaks a single condition: half a unit
    // apart, a partner who stands, or a target that is not a person although Bob still sits at the
    // same point.
    const Case cases[] = {
        {bob.get(), POSTURE_SITTING_CHAIR, 0.0f, true},
        {bob.get(), POSTURE_SITTING_CHAIR, 0.5f, false},
        {bob.get(), POSTURE_STANDING, 0.0f, false},
        {lamp.get(), POSTURE_SITTING_CHAIR, 0.0f, false},
    };
    for (const Case& c : cases) {
        ann->m_ActionQueue.clear();
        Run(*ann, "ACTION_TEST_TALK", c.target);
        ann->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
        bob->m_Posture = Symbol(c.bobPosture);
        bob->SetPos(ann->GetPos() + Vectormath::Aos::Vector3(c.offset, 0.0f, 0.0f));
        EXPECT_EQ(ann->IsSeatedConversation(), c.seated) << Symbol(c.bobPosture).c_str() << " " << c.offset;
    }
}

// ---- Company ----

TEST_F(Relationship, TalkableIsAnotherFreeGrownPersonNotThePlayersNorTheMenus)
{
    Load();
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    struct Case {
        const char* what;
        const char* type;
        bool talkable;
    };
    // One person in each case has one thing against them. The child is so by type alone, as the
    // record keeps the adult age.
    const Case cases[] = {
        {"free", "OBJECT_ADULT", true},     {"player", "OBJECT_ADULT", false},
        {"menu", "OBJECT_ADULT", false},    {"flag 8", "OBJECT_ADULT", false},
        {"asleep", "OBJECT_ADULT", false},  {"child", "OBJECT_TODDLER", false},
        {"special", "OBJECT_SPECIAL_ZEB", false},
    };
    int made = 0;
    for (const Case& c : cases) {
        const std::string what = c.what;
        const qf::Ref<RelationshipZeb> other = MakeZeb(("OTHER" + std::to_string(++made)).c_str(), Tile(6, 6, 0), c.type);
        // Player and menu object are set anew on each pass, so a person from an earlier case does
        // not keep the role.
        m_Scene.m_Player = what == "player" ? other.get() : nullptr;
        m_Scene.m_MenuObject = what == "menu" ? other.get() : nullptr;
        other->SetRuntimeFlag(ZebObject::kRuntimeFlagCleared8, what == "flag 8");
        if (what == "asleep") {
            Run(*other, "ACTION_SLEEP");
            other->m_Posture = Symbol(POSTURE_LYING_BED);
        }
        EXPECT_EQ(ann->IsZebTalkableTo(other.get()), c.talkable) << c.what;
    }
    EXPECT_FALSE(ann->IsZebTalkableTo(nullptr));
    // The person asking is free and adult as well, so this needs a rule of its own.
    EXPECT_FALSE(ann->IsZebTalkableTo(ann.get()));
}

TEST_F(Relationship, ActorFlagsByTypeChooseTheActionsTwoPeopleShare)
{
    // The test data's actor enum has the one name "Adult", stored as 1.
    m_Actions.Add("ACTION_TEST_ADULTS").Set<int32_t>("actor", 1);
    Load({"ACTION_TEST_TALK", "ACTION_TEST_ADULTS"});
    struct Case {
        const char* type;
        const Symbol& age;
        uint32_t flags;
    };
    // The type decides and the age refines it: the dog and the pool cleaner have the adult age but
    // get just their own flag. The male bit comes with adult and tween, while toddler and infant
    // have one flag for both sexes.
    const Case cases[] = {
        {"OBJECT_ADULT", MAZDescription::AgeAdult, Action::ActorAdult | Action::ActorAdultMale},
        {"OBJECT_TWEEN", MAZDescription::AgeTween, Action::ActorTween | Action::ActorTweenMale},
        {"OBJECT_TODDLER", MAZDescription::AgeToddler, Action::ActorToddler},
        {"OBJECT_INFANT", MAZDescription::AgeInfant, Action::ActorInfant},
        {"OBJECT_DOG", MAZDescription::AgeAdult, Action::ActorDog},
        {"OBJECT_POOL_CLEANER", MAZDescription::AgeAdult, Action::ActorPoolCleaner},
    };
    int made = 0;
    for (const Case& c : cases) {
        const qf::Ref<RelationshipZeb> person =
            MakeZeb(("P" + std::to_string(++made)).c_str(), Tile(5, 5, 0), c.type, c.age);
        EXPECT_EQ(person->GetActorFlags(), c.flags) << c.type;
    }
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    const qf::Ref<RelationshipZeb> tot = MakeZeb("TOT", Tile(6, 5, 0), "OBJECT_TODDLER", MAZDescription::AgeToddler);
    std::vector<const Action*> shared;
    // Both adults offer the two loaded actions. The talk has no actor value and is left out; the
    // other fits adults and appears once, although it is found on both sides.
    ann->GetAppropriateZebToZebActions(shared, bob.get());
    ASSERT_EQ(shared.size(), 1u) << "an action both types offer is listed once";
    EXPECT_EQ(shared[0]->GetID(), Symbol("ACTION_TEST_ADULTS"));
    // Emptied so that the last check speaks for the toddler alone.
    shared.clear();
    ann->GetAppropriateZebToZebActions(shared, tot.get());
    EXPECT_TRUE(shared.empty());
}

// The result is the amount that may be paid: 7 when allowed, 0 when not. The rule works in both
// directions, with the infant as the one asking or the one given. Two adults, an object that is
// not a person and no object at all leave the amount as it is.
TEST_F(Relationship, ExperienceWithAnInfantIsForItsParentsOnly)
{
    Load();
    const qf::Ref<RelationshipZeb> mum = MakeZeb("MUM");
    const qf::Ref<RelationshipZeb> aunt = MakeZeb("AUNT");
    const qf::Ref<RelationshipZeb> baby = MakeZeb("BABY", Tile(6, 6, 0), "OBJECT_INFANT", MAZDescription::AgeInfant);
    // One parent is enough; the second is left empty.
    baby->GetZebRecord()->SetParents(Symbol("MUM"), Symbol());
    const qf::Ref<MapObject> lamp = new MapObject(Symbol("OBJECT_TEST_LAMP"), Symbol("LAMP"));
    EXPECT_EQ(mum->CheckXPRequirements(7, baby.get()), 7);
    EXPECT_EQ(baby->CheckXPRequirements(7, mum.get()), 7);
    EXPECT_EQ(aunt->CheckXPRequirements(7, baby.get()), 0);
    EXPECT_EQ(baby->CheckXPRequirements(7, aunt.get()), 0);
    EXPECT_EQ(aunt->CheckXPRequirements(7, mum.get()), 7);
    EXPECT_EQ(baby->CheckXPRequirements(7, lamp.get()), 7);
    EXPECT_EQ(baby->CheckXPRequirements(7, nullptr), 7);
}

// ---- Household ----

TEST_F(Relationship, AChildAtHomeKeepsItsLastAdultBabysitting)
{
    m_Actions.Add("ACTION_TEST_AWAY", {"ChangesScene"});
    Load();
    // All three records are made before the first person, because each new one renews the others.
    // KID and DAD stay records without a person on the lot, so the question is answered from the
    // save and not from who is active.
    AddRecord("MUM");
    AddRecord("KID", MAZDescription::AgeToddler, "OBJECT_TODDLER", "HOUSE_TEST_ELSEWHERE");
    AddRecord("DAD", MAZDescription::AgeAdult, "OBJECT_ADULT", "HOUSE_TEST_ELSEWHERE");
    const qf::Ref<RelationshipZeb> mum = MakeZeb("MUM");
    EXPECT_FALSE(mum->IsBabysitting()) << "no child";
    // Moves the child's location to the lot while its home stays elsewhere, so being there is what
    // counts and not living there.
    m_Save->GetZebRecord(Symbol("KID"))->SetMapLocation(Symbol(kRelationshipHome));
    EXPECT_TRUE(mum->IsBabysitting()) << "the only adult";
    m_Save->GetZebRecord(Symbol("DAD"))->SetMapLocation(Symbol(kRelationshipHome));
    EXPECT_FALSE(mum->IsBabysitting()) << "two adults";
    // The action to leave goes into the queue saved with the record, not into m_ActionQueue, so it
    // is written in the stored form with its "actionID".
    serialization::Object queue = mum->GetZebRecord()->GetOrCreateZebPersistence();
    serialization::Array entries =
        queue.GetOrCreateArray("action_queue", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    entries.GetOrCreateObject(0).Set("actionID", Symbol("ACTION_TEST_AWAY"));
    EXPECT_FALSE(mum->IsBabysitting()) << "leaving while adults stay";
}

TEST_F(Relationship, MovingInIsRefusedForAFullHouseAndNeverForTwoWhoLiveThere)
{
    Load();
    // Everyone starts out living elsewhere, so the number of occupants is just what the SetHome
    // calls below make it.
    for (const char* id : {"ANN", "BOB", "CAROL", "DAVE"})
        AddRecord(id, MAZDescription::AgeAdult, "OBJECT_ADULT", "HOUSE_TEST_ELSEWHERE");
    AddRecord("GUEST", MAZDescription::AgeAdult, "OBJECT_ADULT", "HOUSE_TEST_ELSEWHERE");
    const qf::Ref<RelationshipZeb> ann = MakeZeb("ANN");
    const qf::Ref<RelationshipZeb> bob = MakeZeb("BOB");
    const qf::Ref<RelationshipZeb> guest = MakeZeb("GUEST");
    String text;
    // True means there is a reason to refuse, with its text in the second argument; false means
    // the move can go ahead.
    EXPECT_TRUE(ann->GetAskToMoveInFailMessage(bob.get(), text)) << "neither lives on the lot shown";
    for (const char* id : {"ANN", "BOB"})
        m_Save->GetZebRecord(Symbol(id))->SetHome(Symbol(kRelationshipHome));
    EXPECT_FALSE(ann->GetAskToMoveInFailMessage(bob.get(), text)) << "both live there";
    EXPECT_FALSE(ann->GetAskToMoveInFailMessage(guest.get(), text)) << "two occupants";
    for (const char* id : {"CAROL", "DAVE"})
        m_Save->GetZebRecord(Symbol(id))->SetHome(Symbol(kRelationshipHome));
    // With four living there the house is full, yet two who already share it are not refused.
    // Their case is settled before the occupants are counted.
    EXPECT_FALSE(ann->GetAskToMoveInFailMessage(bob.get(), text)) << "both live there, however full";
    // Emptied so that the text compared below has to come from the next call.
    text = String();
    EXPECT_TRUE(ann->GetAskToMoveInFailMessage(guest.get(), text)) << "four occupants";
    EXPECT_EQ(text, StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ZEB_MAX)));
    // The house is still full, yet the text is now the one about marriage, so that check comes
    // before the count. The spouse has no record in the save; the state on the guest's side is
    // enough.
    guest->GetZebRecord()->ChangeRelationshipState(Symbol("SOMEONE"), Symbol(RELATIONSHIP_SPOUSE));
    EXPECT_TRUE(ann->GetAskToMoveInFailMessage(guest.get(), text));
    EXPECT_EQ(text, StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_RELOCATE_MARRIED_TEXT)));
}

// ---- The starter household of the new-game template ----

using RelationshipStarterHousehold = SaveGameTest;

TEST_F(RelationshipStarterHousehold, TheTwoZebsBeginAsAcquaintancesSharingOneRecordWithTheirTraits)
{
    // No database is handed in, so unlike the tests above this one reads the household the game
    // itself starts with.
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    const std::shared_ptr<ZebRecord> player = game.GetZebRecord(Symbol(ZEB_PLAYER_CREATED));
    const std::shared_ptr<ZebRecord> partner = game.GetZebRecord(Symbol("ZEB_PLAYER_PARTNER"));
    ASSERT_TRUE(player && partner);
    ASSERT_TRUE(player->HasRelationship(Symbol("ZEB_PLAYER_PARTNER")));
    ZebRelationship mine = player->GetRelationship(Symbol("ZEB_PLAYER_PARTNER"));
    const ZebRelationship theirs = partner->GetRelationship(Symbol(ZEB_PLAYER_CREATED));
    EXPECT_EQ(mine.GetRelationshipState(), Symbol(RELATIONSHIP_ACQUAINTANCE));
    EXPECT_EQ(theirs.GetRelationshipState(), Symbol(RELATIONSHIP_ACQUAINTANCE));
    // Written through one person's relationship and read through the other's, which was fetched
    // before the change. The value shows up because both look at the same stored record and
    // neither keeps a copy.
    mine.SetFriendshipLevel(7.0f);
    EXPECT_EQ(theirs.GetFriendshipLevel(), 7.0f);
    for (const ZebRecord* record : {player.get(), partner.get()}) {
        const serialization::Array traits = record->GetZebObject().GetArray("traits");
        // More traits than two are allowed, but the first two have to be there with an id that is
        // not empty.
        ASSERT_GE(traits.Size(), 2) << record->GetID().c_str();
        for (int index = 0; index < 2; ++index)
            EXPECT_NE(traits.GetObject(index).Get<Symbol>("traitid", Symbol()), Symbol()) << record->GetID().c_str();
    }
}

} // namespace
} // namespace qf::app::test
