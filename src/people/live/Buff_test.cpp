// A person's buffs over the game tick: new buffs in the factory's order,
// held buffs timed, resolved, chained and timed out with their events, the
// immediate and custom effects of starting and ending one, saved buffs the
// data lacks, the ageing timers, and sea sickness with its vomit puddle.
#include "people/live/ZebObject.h"

#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/Time.h"
#include "people/ModifierData.h"
#include "people/live/PeopleTestLot.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Struct.h"
#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/StoredModifier.h"
#include "savegame/ZebRecord.h"
#include "world/model/ModelTestSupport.h"
#include "worldgrid/AttributeLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The scene: the events it completes for people, the objects it creates and
// the effects lying on tiles, and whether the town map shows.
class BuffScene final : public test::PeopleLotScene {
public:
    bool IsTownMapView() const override { return m_TownMap; }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        // The text is "event:<event>:<person's id>", for instance "event:BUFF_FRESH:ann", or ends
        // in "none" when there is no person. Told compares whole strings, so a change of format
        // here has to be made in the tests' expectations too.
        m_Told.push_back(std::string("event:") + event.c_str() + ":" + (zeb ? zeb->GetID().c_str() : "none"));
    }
    bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool) const override
    {
        const Tile tile = WorldToTile(point);
        // Only the pee type can be found, but the tiles come from m_Puddles, which CreateObject
        // fills whatever it was asked to create. A tile that got a vomit puddle therefore answers
        // yes to a question about pee.
        return type == Symbol(OBJECT_ABSTRACT_EFFECT_PEE) &&
               std::find(m_Puddles.begin(), m_Puddles.end(), tile) != m_Puddles.end();
    }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t, Symbol, ObjectRecord,
                            bool) override
    {
        // Nothing is built: the type and the tile are noted and the caller gets null. The two
        // lists grow together here, but a test may push to m_Puddles alone to pretend that a
        // puddle was lying there before.
        m_Created.push_back(std::string(type.c_str()));
        m_Puddles.push_back(WorldToTile(position));
        return nullptr;
    }
    bool Told(const std::string& what) const { return std::find(m_Told.begin(), m_Told.end(), what) != m_Told.end(); }

    bool m_TownMap = false;
    std::vector<std::string> m_Told;
    std::vector<std::string> m_Created;
    std::vector<Tile> m_Puddles;
};

// How a buff is defined for a test; conditions are events the person has
// completed.
struct BuffRow {
    // The list members only refer to their braced strings, so a row is written inside the Define
    // call that uses it up and is not stored.
    const char* m_Id;
    // Counted in seconds, whereas held times and the ticks are in milliseconds: a timeout of 5 is
    // passed by a held time of 5001.
    int32_t m_TimeoutSeconds = 60;
    std::initializer_list<const char*> m_Flags = {};
    const char* m_Chain = "";
    std::initializer_list<const char*> m_StartEvents = {};
    std::initializer_list<const char*> m_EndEvents = {};
    std::initializer_list<const char*> m_Excludes = {};
    // An immediate change of a motive (none when empty).
    const char* m_ArbitraryMotive = "";
    float m_ArbitraryValue = 0.0f;
    const char* m_TriggerEvent = "";
};

class BuffTest : public test::PeopleLotOf<BuffScene> {
protected:
    void SetUp() override
    {
        test::PeopleLotOf<BuffScene>::SetUp();
        // The previous factory is remembered before the fixture's own takes its place, as TearDown
        // has to put it back.
        m_FactoryBefore = BuffFactory::m_Instance;
        BuffFactory::m_Instance = &m_Factory;
        // The returned enum is kept because Define needs it twice: to bind the factory's flag
        // layout and to turn a row's flag names into stored bits.
        m_FlagsStored = test::AddStoredEnum(m_Definitions, "BuffFlag", {"Positive", "MustTimeout", "Event", "ChainTarget"});
        // Define fetches this enum by name for each batch of rows, so it has to be in the database
        // before the first buff is defined.
        test::AddStoredEnum(m_Definitions, "EventType",
                            {"SkillIncrease", "SkillDecrease", "Relationship", "MotiveIncrease", "MotiveDecrease",
                             "Price", "Arbitrary"});
        // Of the actions added here only this one is given "Idle". The tests make a person idle by
        // queuing it and busy by queuing ACTION_WORK.
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        for (const char* action : {"ACTION_PASSOUT", "ACTION_BLADDERFAILURE", "ACTION_TODDLER_BLADDERFAILURE",
                                   "ACTION_WORK"})
            test::PeopleTestActions::AddPhase(m_Actions.Add(action), "PHASE_IDLE");
        test::PeopleTestActions::AddPhase(m_Actions.Add("ACTION_GROW_UP", {}, "ACTION_ABSTRACT_AGE"), "PHASE_WAIT");
        // Queue looks actions up by name through the ActionFactory instance, so an action that a
        // new test queues belongs among those added above.
        m_Actions.Install(m_ActionFactory);
    }
    void TearDown() override
    {
        test::PeopleLotOf<BuffScene>::TearDown();
        // m_Factory dies with the fixture. Without this the static pointer would go on pointing at
        // it after the test.
        BuffFactory::m_Instance = m_FactoryBefore;
    }

    serialization::Object Condition(const char* event)
    {
        // The struct is created by the first condition and found again by the later ones, so all
        // conditions in the database share one definition with a single symbol field.
        serialization::Struct definition = m_Definitions.GetStruct("Event");
        if (!definition.IsValid()) {
            definition = m_Definitions.CreateStruct("Event");
            definition.AddField("eventid", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        }
        serialization::Object condition = m_Definitions.CreateObject(definition);
        condition.Set("eventid", Symbol(event));
        return condition;
    }
    void Conditions(serialization::Object buff, const char* key, std::initializer_list<const char*> events)
    {
        serialization::Array array = test::ObjectArray(buff, key);
        for (const char* event : events) {
            // The old size is the slot of the new element: with one event the array goes from 0 to
            // 1 and the condition lands at index 0. Growing from the current size also keeps
            // elements that were there already.
            const int index = array.Size();
            array.Resize(index + 1);
            array.Set(index, Condition(event));
        }
    }

    void Define(std::initializer_list<BuffRow> rows)
    {
        // Both layouts tie the values the C++ code knows to the enums stored in this test's
        // database, and AddBuff reads the flags and effects of each row through them.
        const serialization::BoundEnumLayout flags(m_Factory.GetFlagLayout(), m_FlagsStored);
        const serialization::BoundEnumLayout events(
            MakeModifierEventLayout({ModifierData::MotiveIncrease, ModifierData::MotiveDecrease, ModifierData::Arbitrary}),
            m_Definitions.GetEnum("EventType"));
        for (const BuffRow& row : rows) {
            serialization::Object buff = m_Definitions.CreateObject();
            buff.Set("buffid", Symbol(row.m_Id));
            // Every row is a buff of this one kind. A person whose type is neither this nor
            // derived from it gets none of them, which the test of changing types relies on.
            buff.Set("zebtypeid", Symbol("OBJECT_ADULT_ZEB"));
            buff.Set<int32_t>("timeout", row.m_TimeoutSeconds);
            // Rows name their flags as the stored enum spells them, so the bits follow that enum's
            // values and not those of a C++ constant.
            buff.Set<int32_t>("flags", test::StoredBits(m_FlagsStored, row.m_Flags));
            buff.Set("timeoutChain", Symbol(row.m_Chain));
            buff.Set("trigger_event", Symbol(row.m_TriggerEvent));
            Conditions(buff, "startConditions", row.m_StartEvents);
            Conditions(buff, "endConditions", row.m_EndEvents);
            // The array gets its full size at once, so the loop below fills it by index instead of
            // growing it as Conditions does.
            serialization::Array excludes =
                buff.GetOrCreateArray("excludes", serialization::FieldType(serialization::TYPE_SYMBOL, 0),
                                      int(row.m_Excludes.size()));
            int index = 0;
            for (const char* excluded : row.m_Excludes)
                excludes.Set(index++, Symbol(excluded));
            // Looks at the first character, so an empty string means no effect. The pointer itself
            // must not be null.
            if (*row.m_ArbitraryMotive) {
                serialization::Object effect = test::AppendObject(test::ObjectArray(buff, "effects"));
                effect.Set<int32_t>("event", m_Definitions.GetEnum("EventType").GetValue("Arbitrary"));
                effect.Set("modifier", Symbol(row.m_ArbitraryMotive));
                effect.Set<float>("value", row.m_ArbitraryValue);
            }
            // The buff joins the factory at once, and Define may be called again in the middle of
            // a test. The order of the rows is the order in which the factory receives them, which
            // matters when two buffs could start in the same pass.
            m_Factory.AddBuff(flags, events, buff);
        }
    }

    // An adult of the person kind on the tile with hunger at half, holding
    // the buffs given with their times.
    ZebObject& MakePerson(const char* id, const Tile& tile,
                          std::initializer_list<std::pair<const char*, int32_t>> buffs = {})
    {
        // Each person has a database of its own, so several people called "ann" in one test share
        // neither buffs nor motives.
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol("OBJECT_ADULT_ZEB"));
        serialization::Object motive = test::AppendObject(test::ObjectArray(zeb, "motives"));
        motive.Set("motiveid", Symbol("MOTIVE_HUNGER"));
        // The starting point for the motive checks: a buff that adds 0.25 must leave 0.75.
        motive.Set<float>("value", 0.5f);
        // A saved person always has its list of buffs, empty or not.
        test::ObjectArray(zeb, "buffs");
        for (const auto& [buff, time] : buffs) {
            serialization::Object held = test::AppendObject(test::ObjectArray(zeb, "buffs"));
            held.Set("buffid", Symbol(buff));
            // The time already spent in the buff, in milliseconds, counting up towards the
            // timeout.
            held.Set<int32_t>("time", time);
        }
        zeb.GetOrCreateObject("event_extra")
            .GetOrCreateObject(ZebRecord::GetMAZDescriptionObjectName(MAZDescription::Default))
            .Set("age", MAZDescription::AgeAdult);
        auto record = std::make_shared<ZebRecord>(nullptr, database, zeb);
        // Active, yet not among the scene's people.
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, record);
        StandPerson(*person, id, "OBJECT_ADULT_ZEB", tile);
        person->SetObjectType(&m_AdultType);
        person->m_Active = true;
        // The fixture's reference keeps the person alive once the local one is gone, so the
        // returned reference stays good for the rest of the test.
        m_Keep.push_back(person);
        return *person;
    }

    // A model with the camera target and food locators and the three
    // hotspots of a person.
    static midp::ReferenceCountedPointer<Model> MakeModel()
    {
        // Tests that expect an effect on the person give it this model first. They take it off
        // again before they end, because the person lives on in m_Keep after the test's own
        // pointer to the model has gone.
        midp::ReferenceCountedPointer<Model> model(new Model());
        midp::ReferenceCountedPointer<::m3g::Group> root(test::AddGroup(nullptr, "person"));
        for (const char* joint : {"J_head", "J_right_knee", "J_pelvis"})
            test::AddGroup(root.get(), joint);
        test::AddGroup(root.get(), "USERID_CAMERA_FOLLOW_TARGET");
        model->AssembleObject(root.get(), false, false);
        model->CacheZebLocators();
        return model;
    }

    // Puts an entry of the action at the end of the queue; with a phase
    // index, the entry runs that phase.
    static ActionData& Queue(ZebObject& person, const char* action, int32_t phaseIndex = -1)
    {
        // An unknown name is reported as a failure but does not stop the helper: the entry is
        // still queued, with a null action, which is why the phase is set only when there is a
        // definition.
        const Action* definition = ActionFactory::GetInstance()->GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        ActionData& entry = *person.m_ActionQueue.back();
        if (definition && phaseIndex >= 0) {
            // The index and the phase pointer are set as a pair so that they agree. With the
            // default of -1 both stay as the ActionData constructor left them.
            entry.m_PhaseIndex = phaseIndex;
            entry.m_CurrentPhase = definition->GetPhase(phaseIndex);
        }
        // The queue holds shared pointers, so this reference survives later additions to the queue
        // for as long as the entry itself is held.
        return entry;
    }

    static bool Queued(const ZebObject& person, const char* action)
    {
        // Looks through the whole queue, not just its front, since the code under test may put its
        // action behind the one already there. Entries without an action are passed over.
        const ZebObject::ActionQueue& queue = person.GetActionQueue();
        return std::any_of(queue.begin(), queue.end(), [action](const auto& entry) {
            return entry->m_Action && entry->m_Action->GetID() == Symbol(action);
        });
    }
    static int32_t Time(ZebObject& person, const char* buff)
    {
        // Gives -1 for a buff that is not held, which keeps it apart from a buff that has just
        // started at 0.
        return person.GetZebRecord()->GetBuffKeeper().GetTime(Symbol(buff));
    }
    static bool Holds(ZebObject& person, const char* buff) { return person.GetZebRecord()->HasBuff(Symbol(buff)); }
    static int32_t EventDelay(ZebObject& person)
    {
        // The fallback of -1 means that no delay has been written to the record yet.
        return person.GetZebRecord()->GetZebObject().GetObject("career_extra").Get<int32_t>("eventDelay", -1);
    }

    BuffFactory m_Factory;
    BuffFactory* m_FactoryBefore = nullptr;
    serialization::Database m_Definitions;
    serialization::Enum m_FlagsStored;
    test::PeopleTestActions m_Actions;
    ActionFactory m_ActionFactory;
    // Declared before the adult type, which keeps a pointer to it, so that it is built first and
    // destroyed last.
    test::FakeObjectType m_AbstractType{Symbol("OBJECT_ABSTRACT_ZEB"), nullptr};
    test::FakeObjectType m_AdultType{Symbol("OBJECT_ADULT_ZEB"), &m_AbstractType};
};

// Each buff has been held for 5000 ms. After 1500 more it stands at 6500, far short of its 60
// seconds, so only a met end condition can end it, and MustTimeout overrules even that. With a
// timeout of 0 the time is up at 5001: the start condition still holds, so the buff begins again
// at 0. With a timeout of 5 seconds, 5001 ms is also too long: without its start the buff ends,
// and with a chain the chained buff takes over although the start condition still holds.
TEST_F(BuffTest, HeldBuffsAreTimedResolvedAndTimedOutOnTheTick)
{
    struct Case {
        const char* m_Name;
        std::initializer_list<const char*> m_Flags;
        int32_t m_TimeoutSeconds;
        const char* m_Chain;
        // The events completed before the update: "START" keeps the start
        // condition, "END" meets the end condition.
        std::initializer_list<const char*> m_Events;
        // Milliseconds added by the update; 1 is enough to carry 5000 past a timeout of 5 seconds.
        int m_Dt;
        bool m_Held;
        int32_t m_Time;
        bool m_ChainHeld;
    };
    const Case cases[] = {
        {"unresolved grows", {}, 60, "", {"START"}, 1500, true, 6500, false},
        {"resolved ends at once", {}, 60, "", {"START", "END"}, 1500, false, -1, false},
        {"must-timeout ignores its end", {"MustTimeout"}, 60, "", {"START", "END"}, 1500, true, 6500, false},
        {"zero timeout restarts while it starts", {}, 0, "", {"START"}, 1, true, 0, false},
        {"timed out without its start ends", {"MustTimeout"}, 5, "", {}, 1, false, -1, false},
        {"timed out follows its chain", {}, 5, "BUFF_CHAINED", {"START"}, 1, false, -1, true},
    };
    // Defined once for all cases, while each case gets a fresh person, so a chained buff from one
    // case cannot show up in another.
    Define({{.m_Id = "BUFF_CHAINED", .m_Flags = {"ChainTarget"}}});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Each case defines its own buff.
        const std::string id = "BUFF_TESTED_" + std::to_string(index++);
        Define({{.m_Id = id.c_str(), .m_TimeoutSeconds = c.m_TimeoutSeconds, .m_Flags = c.m_Flags,
                 .m_Chain = c.m_Chain, .m_StartEvents = {"START"}, .m_EndEvents = {"END"}}});
        ZebObject& person = MakePerson("ann", Tile(3, 3, 0), {{id.c_str(), 5000}});
        for (const char* event : c.m_Events)
            person.CompleteEvent(Symbol(event));
        // Only the pass over held buffs runs. CheckForNewBuffs is not called here, so a buff still
        // held with "START" completed was kept or restarted by this pass itself.
        person.UpdateExistingBuffs(c.m_Dt);
        EXPECT_EQ(Holds(person, id.c_str()), c.m_Held);
        EXPECT_EQ(Time(person, id.c_str()), c.m_Time);
        EXPECT_EQ(Holds(person, "BUFF_CHAINED"), c.m_ChainHeld);
    }
}

TEST_F(BuffTest, NewBuffsStartInTheFactorysOrderUnlessChainedOrExcluded)
{
    // Both of the first two buffs can start on EVENT_GO. BUFF_FIRST comes first and excludes
    // BUFF_SECOND, not the other way round, so the result depends on the order of these rows.
    // BUFF_CHAINED has no start condition to hold it back; its flag alone keeps it out.
    Define({{.m_Id = "BUFF_FIRST", .m_StartEvents = {"EVENT_GO"}, .m_Excludes = {"BUFF_SECOND"}},
            {.m_Id = "BUFF_SECOND", .m_StartEvents = {"EVENT_GO"}},
            {.m_Id = "BUFF_CHAINED", .m_Flags = {"ChainTarget"}},
            {.m_Id = "BUFF_WAITING", .m_StartEvents = {"EVENT_LATER"}},
            {.m_Id = "BUFF_BUZZED"},
            {.m_Id = "BUFF_HAPPY"}});
    // The two held buffs are defined alike and saved with the same time, so their different times
    // after the tick come from their ids alone.
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0), {{"BUFF_BUZZED", 4000}, {"BUFF_HAPPY", 4000}});
    EXPECT_EQ(EventDelay(person), -1);

    // An event completed during a tick is seen by that tick's buff pass and
    // then dropped.
    person.CompleteEvent(Symbol("EVENT_GO"));
    // A tick of no length leaves held times as they were, so the 0 and the 4000 checked below show
    // restarting and not the passing of time.
    person.UpdateGameTick(0);
    EXPECT_TRUE(Holds(person, "BUFF_FIRST"));
    EXPECT_FALSE(Holds(person, "BUFF_SECOND")) << "excluded by the buff that started before it";
    EXPECT_FALSE(Holds(person, "BUFF_CHAINED"));
    EXPECT_FALSE(Holds(person, "BUFF_WAITING"));
    // A buff starting in the pass also writes the event delay, which was missing from the record
    // before the tick.
    EXPECT_EQ(EventDelay(person), 2500);
    EXPECT_EQ(Time(person, "BUFF_BUZZED"), 0) << "the buzz met again starts over";
    EXPECT_EQ(Time(person, "BUFF_HAPPY"), 4000);
    EXPECT_FALSE(person.HasCompletedEvent(Symbol("EVENT_GO")));
}

// The buffs of a person's kind are listed once and kept between ticks; the
// list follows a change of the person's type and a buff added to the data.
TEST_F(BuffTest, TheBuffsOfAKindFollowTheTypeAndNewDefinitions)
{
    // Each buff waits for a different event, so each tick below can start one particular buff and
    // no other.
    Define({{.m_Id = "BUFF_FIRST", .m_StartEvents = {"EVENT_GO"}},
            {.m_Id = "BUFF_SECOND", .m_StartEvents = {"EVENT_TWO"}}});
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0));
    // The event has to be completed anew for every tick, as the tick drops it at its end. That is
    // why EVENT_TWO is sent twice below.
    const auto tickAfter = [&person](const char* event) {
        person.CompleteEvent(Symbol(event));
        person.UpdateGameTick(0);
    };
    tickAfter("EVENT_GO");
    EXPECT_TRUE(Holds(person, "BUFF_FIRST"));

    // It has the same parent as the adult type but is not derived from it, so buffs defined for
    // adults do not apply. The type lives only as long as the test body, and the person is back on
    // the adult type before then.
    test::FakeObjectType other(Symbol("OBJECT_OTHER_ZEB"), &m_AbstractType);
    person.SetObjectType(&other);
    tickAfter("EVENT_TWO");
    EXPECT_FALSE(Holds(person, "BUFF_SECOND")) << "not a buff of the person's new kind";

    person.SetObjectType(&m_AdultType);
    tickAfter("EVENT_TWO");
    EXPECT_TRUE(Holds(person, "BUFF_SECOND"));

    // The adult kind has been listed by the ticks above, so this buff can start only if the list
    // takes notice of a definition added later.
    Define({{.m_Id = "BUFF_LATER", .m_StartEvents = {"EVENT_THREE"}}});
    tickAfter("EVENT_THREE");
    EXPECT_TRUE(Holds(person, "BUFF_LATER")) << "a buff defined after the kind was listed";
}

// A buff pass keeps the list of held buffs for the next pass of the tick;
// a buff that came to be held in between, by any path, is seen as held and
// not started a second time.
TEST_F(BuffTest, ABuffHeldSinceTheLastPassIsNotStartedAgain)
{
    // Each case runs the held pass, changes what is held behind its back and then runs the pass
    // for new buffs. The buff checked could start in that second pass, so one that went by the
    // older list would add it again and count 2.
    Define({{.m_Id = "BUFF_A", .m_StartEvents = {"EVENT_GO"}}});
    const struct Case {
        const char* m_What;
        // Held from the start, and the buff that must be held once.
        const char* m_HeldAtStart;
        const char* m_Checked;
        // Completed before the passes.
        const char* m_Event;
        std::function<void(ZebObject&)> m_Hold;
    } cases[] = {
        {"added by the keeper", "BUFF_OTHER", "BUFF_A", "EVENT_GO",
         [](ZebObject& person) { person.GetZebRecord()->GetBuffKeeper().AddBuff(Symbol("BUFF_A")); }},
        {"an element's id written through its handle", "BUFF_OTHER", "BUFF_A", "EVENT_GO",
         [](ZebObject& person) {
             // The array keeps its length and only the id inside it changes, so comparing sizes
             // would not reveal the change. BUFF_OTHER is gone afterwards and BUFF_A stands in its
             // place.
             person.GetZebRecord()->GetBuffKeeper().GetArray().GetObject(0).Set("buffid", Symbol("BUFF_A"));
         }},
        {"an id held before the data defined it", "BUFF_UNDEFINED", "BUFF_UNDEFINED", "EVENT_NONE",
         [this](ZebObject&) { Define({{.m_Id = "BUFF_UNDEFINED"}}); }},
    };
    for (const Case& c : cases) {
        ZebObject& person = MakePerson(c.m_What, Tile(3, 3, 0), {{c.m_HeldAtStart, 0}});
        person.CompleteEvent(Symbol(c.m_Event));
        // Lists the held buffs as they are before the change; the length of 0 keeps their times
        // still.
        person.UpdateExistingBuffs(0);
        c.m_Hold(person);
        person.CheckForNewBuffs();
        const serialization::Array held = person.GetZebRecord()->GetBuffKeeper().GetArray();
        int named = 0;
        // Counts the entries in the record itself, since Holds answers yes for one entry and for
        // two alike.
        for (int index = 0; index < held.Size(); ++index)
            named += held.GetObject(index).Get<Symbol>("buffid") == Symbol(c.m_Checked) ? 1 : 0;
        EXPECT_EQ(named, 1) << c.m_What;
    }
}

TEST_F(BuffTest, StartingABuffChangesItsMotiveRemovesWhatItExcludesAndCompletesItsEvents)
{
    // BUFF_FRESH has an exclusion, a motive change and an event to show one start doing all three.
    // BUFF_DONE would raise the same motive, so a start that wrongly went through would show in
    // the level.
    Define({{.m_Id = "BUFF_FOUL"},
            {.m_Id = "BUFF_FRESH", .m_Excludes = {"BUFF_FOUL"}, .m_ArbitraryMotive = "MOTIVE_HUNGER",
             .m_ArbitraryValue = 0.25f, .m_TriggerEvent = "EVENT_FELT_FRESH"},
            {.m_Id = "BUFF_DONE", .m_EndEvents = {"EVENT_ENOUGH"}, .m_ArbitraryMotive = "MOTIVE_HUNGER",
             .m_ArbitraryValue = 0.25f}});
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0));
    midp::ReferenceCountedPointer<Model> model = MakeModel();
    person.SetModel(model.get());
    person.ActivateBuff(Symbol("BUFF_FOUL"));
    // Checked as a precondition: without the stink being there first, its absence further down
    // would prove nothing about its removal.
    ASSERT_TRUE(person.HasFX(Symbol(FX_STINK)));

    person.ActivateBuff(Symbol("BUFF_FRESH"));
    EXPECT_TRUE(Holds(person, "BUFF_FRESH"));
    EXPECT_FALSE(Holds(person, "BUFF_FOUL"));
    EXPECT_FALSE(person.HasFX(Symbol(FX_STINK)));
    // The start adds its value to the level, 0.5 + 0.25 = 0.75, and does not replace it.
    EXPECT_FLOAT_EQ(person.GetZebRecord()->GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 0.75f);
    EXPECT_TRUE(m_Scene.Told("event:EVENT_FELT_FRESH:ann"));
    // Starting a buff completes two events, the trigger event from its data and one named after
    // the buff itself.
    EXPECT_TRUE(m_Scene.Told("event:BUFF_FRESH:ann"));

    // Already resolved: nothing starts and the record stays as it was.
    person.CompleteEvent(Symbol("EVENT_ENOUGH"));
    person.ActivateBuff(Symbol("BUFF_DONE"));
    EXPECT_FALSE(Holds(person, "BUFF_DONE"));
    // Had the change been made before the end condition was looked at, the level would now be 1.0.
    EXPECT_FLOAT_EQ(person.GetZebRecord()->GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 0.75f);
    EXPECT_FALSE(m_Scene.Told("event:BUFF_DONE:ann"));
    person.SetModel(nullptr);
}

TEST_F(BuffTest, PlatinumAndStinkShowAndComeBackAfterTheModelIsRebuilt)
{
    Define({{.m_Id = "BUFF_PLATINUM"}, {.m_Id = "BUFF_FOUL"}});
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0));
    midp::ReferenceCountedPointer<Model> model = MakeModel();
    person.SetModel(model.get());
    // Queued before the buff starts, because the start marks the action the person is busy with at
    // that moment.
    ActionData& work = Queue(person, "ACTION_WORK");

    person.ActivateBuff(Symbol("BUFF_PLATINUM"));
    person.ActivateBuff(Symbol("BUFF_FOUL"));
    EXPECT_TRUE(person.HasFX(Symbol(FX_PLATINUM)));
    EXPECT_EQ(work.m_Events, std::vector<Symbol>{Symbol(BUFF_PLATINUM)}) << "the busy person's action is platinum";
    // The stink hangs once however often it is asked for.
    person.AddStinkFX();
    // One platinum effect and one stink; a second stink would make it 3.
    EXPECT_EQ(person.GetParticleFXCount(), 2u);

    // Takes the effects off but leaves the buffs held, as after a rebuild of the model, so what
    // returns has to come from the held buffs.
    person.RemoveAllParticleFx();
    person.ReapplyBuffFX();
    EXPECT_TRUE(person.HasFX(Symbol(FX_PLATINUM)));
    EXPECT_TRUE(person.HasFX(Symbol(FX_STINK)));

    // Ends only what the buffs show: the two calls clear the effects without going through the
    // removal of a buff.
    person.DeactivateBuffCustomEffects(Symbol(BUFF_PLATINUM));
    person.DeactivateBuffCustomEffects(Symbol(BUFF_FOUL));
    EXPECT_EQ(person.GetParticleFXCount(), 0u);
    person.SetModel(nullptr);
}

TEST_F(BuffTest, PassingOutAndTimeoutEventsQueueTheirActions)
{
    // A timeout of 0 is up as soon as a held time of 0 gains one millisecond, so a single update
    // brings each timeout event about. BUFF_PASSEDOUT differs: its action is queued when it
    // starts.
    Define({{.m_Id = "BUFF_PASSEDOUT"},
            {.m_Id = "BUFF_EXHAUSTED", .m_TimeoutSeconds = 0, .m_Flags = {"Event", "MustTimeout"}},
            {.m_Id = "BUFF_REALLYNEEDSTOPEE", .m_TimeoutSeconds = 0, .m_Flags = {"Event", "MustTimeout"}},
            {.m_Id = "BUFF_TODDLER_NEEDSTOPEE", .m_TimeoutSeconds = 0, .m_Flags = {"Event", "MustTimeout"}}});
    struct Case {
        const char* m_Buff;
        bool m_Busy;
        bool m_TownMap;
        const char* m_Queued;
        bool m_StillHeld;
    };
    // Exhaustion ends its buff as it queues the passing out, while both bladder buffs stay held.
    // The toddler's action is queued even for a busy person; the adult's needs an idle person and
    // no town map. Null means that none of the three actions may be queued.
    const Case cases[] = {
        {"BUFF_EXHAUSTED", false, false, "ACTION_PASSOUT", false},
        {"BUFF_TODDLER_NEEDSTOPEE", true, false, "ACTION_TODDLER_BLADDERFAILURE", true},
        {"BUFF_REALLYNEEDSTOPEE", false, false, "ACTION_BLADDERFAILURE", true},
        {"BUFF_REALLYNEEDSTOPEE", true, false, nullptr, true},
        {"BUFF_REALLYNEEDSTOPEE", false, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Buff) + (c.m_Busy ? " busy" : "") + (c.m_TownMap ? " on the map" : ""));
        m_Scene.m_TownMap = c.m_TownMap;
        ZebObject& person = MakePerson("ann", Tile(3, 3, 0), {{c.m_Buff, 0}});
        Queue(person, c.m_Busy ? "ACTION_WORK" : "ACTION_IDLE");
        person.UpdateExistingBuffs(1);
        EXPECT_EQ(Holds(person, c.m_Buff), c.m_StillHeld);
        // All three actions are checked each time, so a wrong action is caught as well as a
        // missing one. The null test comes first because a string cannot be made from a null
        // pointer.
        for (const char* action : {"ACTION_PASSOUT", "ACTION_BLADDERFAILURE", "ACTION_TODDLER_BLADDERFAILURE"})
            EXPECT_EQ(Queued(person, action), c.m_Queued && std::string(c.m_Queued) == action) << action;
    }

    // The last case left the town map showing, so it is switched off before the next person is
    // tried.
    m_Scene.m_TownMap = false;
    ZebObject& person = MakePerson("bob", Tile(5, 5, 0));
    Queue(person, "ACTION_WORK");
    person.ActivateBuff(Symbol("BUFF_PASSEDOUT"));
    EXPECT_TRUE(Queued(person, "ACTION_PASSOUT"));
    EXPECT_EQ(EventDelay(person), 2500);
}

TEST_F(BuffTest, ASavedBuffTheDataLacksIsLeftAlone)
{
    Define({{.m_Id = "BUFF_PLATINUM", .m_TimeoutSeconds = 60}});
    // The known buff beside the unknown one shows that the tick really ran: it goes from 0 to 1000
    // while BUFF_GONE stays at 7.
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0), {{"BUFF_GONE", 7}, {"BUFF_PLATINUM", 0}});
    person.UpdateGameTick(1000);
    person.ReapplyBuffFX();
    person.ActivateBuff(Symbol("BUFF_GONE"));
    person.DeactivateBuffCustomEffects(Symbol("BUFF_GONE"));
    EXPECT_EQ(Time(person, "BUFF_GONE"), 7);
    EXPECT_EQ(Time(person, "BUFF_PLATINUM"), 1000);
    // Still two entries: the unknown buff was neither dropped by the tick nor added a second time
    // by ActivateBuff.
    EXPECT_EQ(person.GetZebRecord()->GetBuffKeeper().GetArray().Size(), 2);
}

TEST_F(BuffTest, AgeingHidesTheNewLookUnderAPuffAndEndsTheAgeingPhase)
{
    ZebObject& person = MakePerson("ann", Tile(3, 3, 0));
    midp::ReferenceCountedPointer<Model> model = MakeModel();
    person.SetModel(model.get());
    ::m3g::Group* root = ::m3g::m3g_cast<::m3g::Group>(model->GetNode());
    // Fatal on failure, because the next line uses the pointer.
    ASSERT_NE(root, nullptr);
    ::m3g::Node* first = root->GetChild(0);
    // Phase 0 is the action's PHASE_WAIT, so the person stands in the middle of ageing when the
    // timers fire.
    Queue(person, "ACTION_GROW_UP", 0);

    // The test calls the timer's completion itself instead of letting time pass. This one hides
    // the look and leaves two timers pending, one to end the ageing and one for the puff.
    person.OnPersistentTimerComplete(Symbol(EVENT_TRIGGER_AGING));
    EXPECT_FALSE(first->GetRenderingEnable());
    EXPECT_TRUE(person.HasFX(Symbol(FX_AGE)));
    EXPECT_TRUE(person.HasPersistentTimerData(Symbol(EVENT_END_TODDLER_AGING)));
    EXPECT_TRUE(person.HasPersistentTimerData(Symbol(FX_AGE)));

    person.OnPersistentTimerComplete(Symbol(EVENT_END_TODDLER_AGING));
    EXPECT_TRUE(first->GetRenderingEnable());
    EXPECT_NE(person.GetZebActionID(), Symbol("ACTION_GROW_UP")) << "the ageing phase ended";
    // The puff's own timer takes the effect away.
    person.OnPersistentTimerComplete(Symbol(FX_AGE));
    EXPECT_FALSE(person.HasFX(Symbol(FX_AGE)));
    person.SetModel(nullptr);
}

TEST_F(BuffTest, OnlyStandingIdleAdultsOutOfThePoolGetSeaSick)
{
    struct Case {
        const char* m_Name;
        const char* m_Posture;
        const char* m_Action;
        bool m_Pool;
        bool m_Sick;
    };
    // Each case after the first changes one thing from the first, so a refusal can be put down to
    // that one thing.
    const Case cases[] = {
        {"standing idle", "POSTURE_STANDING", "ACTION_IDLE", false, true},
        {"sitting", "POSTURE_SITTING_CHAIR", "ACTION_IDLE", false, false},
        {"busy", "POSTURE_STANDING", "ACTION_WORK", false, false},
        {"in the pool", "POSTURE_STANDING", "ACTION_IDLE", true, false},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Every case has its own tile, (2, 1) to (2, 4), so the pool attribute set on the last one
        // does not touch the others.
        const Tile tile(2, row++, 0);
        ZebObject& person = MakePerson("ann", tile);
        person.m_Posture = Symbol(c.m_Posture);
        Queue(person, c.m_Action);
        person.m_ZebState = Symbol(ZEB_STATE_IDLE);
        if (c.m_Pool)
            m_World.SetAttribute(tile, -1, int(ATTRIB_POOL));
        EXPECT_EQ(person.StartSeaSickness(), c.m_Sick);
        // The return value and the state must agree: a refusal also leaves the state unchanged by
        // sickness.
        EXPECT_EQ(person.GetCurrentState() == Symbol(ZEB_STATE_SEASICK), c.m_Sick);
    }
    // A person of another kind is never sea-sick.
    ZebObject& pet = MakePerson("rex", Tile(9, 9, 0));
    test::FakeObjectType dog(Symbol("OBJECT_DOG"), nullptr);
    pet.SetObjectType(&dog);
    Queue(pet, "ACTION_IDLE");
    EXPECT_FALSE(pet.StartSeaSickness());
    pet.StartVomit();
    EXPECT_NE(pet.GetCurrentState(), Symbol(ZEB_STATE_SEASICK));
}

TEST_F(BuffTest, AVomitLeavesOnePuddleInFrontOnlyWhereItCanLie)
{
    struct Case {
        const char* m_Name;
        bool m_PeeThere;
        bool m_Blocked;
        int m_Puddles;
    };
    const Case cases[] = {
        {"free floor", false, false, 1},
        {"a puddle there already", true, false, 0},
        {"unwalkable", false, true, 0},
    };
    // The people stand at rows 2, 6 and 10, far enough apart that the tile in front of one, with
    // its puddle or its block, is not met by the next.
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Scene.m_Created.clear();
        m_Scene.m_Puddles.clear();
        ZebObject& person = MakePerson("ann", Tile(8, row, 0));
        row += 4;
        Queue(person, "ACTION_IDLE");
        person.m_ZebState = Symbol(ZEB_STATE_IDLE);
        person.StartVomit();
        ASSERT_EQ(person.GetCurrentState(), Symbol(ZEB_STATE_SEASICK));
        EXPECT_EQ(person.m_CurrentAnim, Symbol(ANIM_VOMIT));
        // Taken from the person, so the test does not depend on which way the person faces.
        const Tile ahead = person.GetTilePositionInFront(1);
        // Added after the vomit has begun, so it counts only if the floor is looked at when the
        // puddle is due and not at the start. m_Created stays empty, which keeps this puddle out
        // of the count.
        if (c.m_PeeThere)
            m_Scene.m_Puddles.push_back(ahead);
        if (c.m_Blocked)
            m_World.SetAttribute(ahead, 0x78u);

        // The vomit has played out: the puddle, then the state from before.
        person.Update(100);
        person.Update(100);
        EXPECT_EQ(int(m_Scene.m_Created.size()), c.m_Puddles);
        if (c.m_Puddles > 0) {
            EXPECT_EQ(m_Scene.m_Created[0], "OBJECT_EFFECT_VOMITPUDDLE");
            EXPECT_EQ(m_Scene.m_Puddles.back(), ahead);
        }
        // Holds for all three cases: the earlier state comes back whether or not a puddle could be
        // laid.
        EXPECT_EQ(person.GetCurrentState(), Symbol(ZEB_STATE_IDLE));
    }
}

} // namespace
} // namespace qf::app
