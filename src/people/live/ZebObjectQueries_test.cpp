// What a person is doing as others ask it: idle, significant and busy (also
// through the person it supports or who uses it), the action the interface
// shows, the quality of what it uses, and the saved queue of a person
// outside the scene.
#include "people/live/PeopleTestLot.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <optional>

namespace qf::app::test {
namespace {

// Puts to a person the questions other code asks about it and compares the answers with tables of
// queued actions, states and targets. SetUp fills a private action table and installs it in the
// factory, which has to happen before an action is queued or looked up. The tests then make people
// in the test scene, fill their queues and ask. A person made active answers from its live queue,
// while one made inactive can also answer from the record that SavedRecord builds. People stay in
// the scene's list, where others find them, so tests that reuse a name there clear or trim it
// between cases.
class ZebObjectQueries : public PeopleTestLot {
protected:
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        // The walk carries the HiddenAction mark: with ACTION_TEST_EAT queued behind it, the
        // interface is expected to show the eating, and with nothing behind it the walk itself.
        m_Actions.Add("ACTION_WALKTO", {"HiddenAction"});
        m_Actions.Add("ACTION_WALKTO_AVOID");
        m_Actions.Add("ACTION_TEST_EAT");
        // Supporting another person is no action of one's own.
        m_Actions.Add("ACTION_TEST_HOLD", {"SupportAction", "Idle"});
        m_Actions.Add("ACTION_TEST_STEADY", {"SupportAction", "Idle"});
        m_Actions.Add("ACTION_GOTOWORK");
        // The last argument makes ACTION_GOTOWORK its parent, through which the queue search and
        // the background check are expected to recognise it.
        m_Actions.Add("ACTION_TEST_COMMUTE", {}, "ACTION_GOTOWORK");
        // Loops of a given length in seconds: two; none, or three on a
        // medium-quality object; five of idling.
        LoopFor(m_Actions.Add("ACTION_TEST_READ"), 2);
        // The plain loop time is 0, so this action can only count as lasting through the
        // medium-quality time of 3 seconds set on the same loop head.
        PeopleTestActions::PhaseExtra(LoopFor(m_Actions.Add("ACTION_TEST_POLISH"), 0))
            .Set<int32_t>("loop_time_medium_quality", 3);
        LoopFor(m_Actions.Add("ACTION_TEST_DOZE", {"Idle"}), 5);
        // Installed last, once the table is complete, because Get looks actions up in this
        // factory.
        m_Actions.Install(m_Factory);
    }

    const Action* Get(const char* id) const { return m_Factory.GetAction(Symbol(id)); }

    // Gives the action an empty loop of the length; the loop's head.
    static serialization::Object LoopFor(serialization::Object action, int32_t seconds)
    {
        // The loop phase is the one handed back, not the end phase, so that a caller can add
        // further loop times to it as ACTION_TEST_POLISH does.
        serialization::Object head = PeopleTestActions::AddPhase(action, "PHASE_DOLOOP", seconds);
        PeopleTestActions::AddPhase(action, "PHASE_ENDLOOP");
        return head;
    }

    // A record whose saved queue lists the entries (action id, object save
    // id); no saved state at all without entries.
    static std::shared_ptr<ZebRecord> SavedRecord(const char* id,
                                                  std::optional<std::vector<std::pair<const char*, int32_t>>> queue)
    {
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        // No list and an empty list are different records: the first has no zeb_persistence at
        // all, the second has one with a queue of no entries. Both are expected to read as
        // ACTION_IDLE.
        if (queue) {
            serialization::Object persistence = zeb.GetOrCreateObject("zeb_persistence");
            serialization::Array saved = ObjectArray(persistence, "action_queue");
            for (const auto& [action, saveId] : *queue) {
                serialization::Object element = AppendObject(saved);
                // A null action leaves actionID out but still writes obj_id, which makes the entry
                // without an id.
                if (action)
                    element.Set("actionID", Symbol(action));
                element.Set<int32_t>("obj_id", saveId);
            }
        }
        return std::make_shared<ZebRecord>(nullptr, database, zeb);
    }

    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

// Nobody supports or uses ann here, so busy has to equal significant in each row. Idle is not the
// opposite of significant: a person walking alone is neither, and a state such as
// ZEB_STATE_SEASICK makes one significant although only ACTION_IDLE is queued.
TEST_F(ZebObjectQueries, IdleSignificantBusyAndWhatTheInterfaceShows)
{
    struct Case {
        const char* what;
        std::vector<const char*> queue;
        const char* state;
        bool idle;
        bool significant;
        const char* shown;
    } cases[] = {
        {"nothing queued", {}, nullptr, true, false, nullptr},
        {"only ACTION_IDLE", {"ACTION_IDLE"}, nullptr, true, false, "ACTION_IDLE"},
        {"sea sick", {"ACTION_IDLE"}, "ZEB_STATE_SEASICK", false, true, "ACTION_IDLE"},
        {"changing posture", {"ACTION_IDLE"}, "ZEB_STATE_CHANGEPOSTURE", false, true, "ACTION_IDLE"},
        {"walking to a command", {"ACTION_WALKTO", "ACTION_TEST_EAT"}, nullptr, false, true, "ACTION_TEST_EAT"},
        {"walking alone", {"ACTION_WALKTO"}, nullptr, false, false, "ACTION_WALKTO"},
        {"walking out of the way", {"ACTION_WALKTO_AVOID"}, nullptr, false, false, "ACTION_WALKTO_AVOID"},
        {"eating", {"ACTION_TEST_EAT", "ACTION_IDLE"}, nullptr, false, true, "ACTION_TEST_EAT"},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
        for (const char* action : c.queue)
            Queue(*ann, action);
        // Changed after the queue is filled, so that queueing can't replace the state the row asks
        // for.
        if (c.state)
            ann->ZebStateTransition(Symbol(c.state));
        EXPECT_EQ(ann->IsIdle(), c.idle) << c.what;
        EXPECT_EQ(ann->DoingSignificantAction(), c.significant) << c.what;
        EXPECT_EQ(ann->IsBusy(), c.significant) << c.what;
        // A row without a name expects the empty symbol. The display question answers with a
        // pointer that may be null, and null is turned into the empty symbol too, so one value
        // serves both checks.
        const Symbol expected = c.shown ? Symbol(c.shown) : Symbol();
        EXPECT_EQ(ann->GetCurrentActionIDForUI(), expected) << c.what;
        const Action* shown = ann->GetActionForDisplay(0);
        EXPECT_EQ(shown ? shown->GetID() : Symbol(), expected) << c.what;
        // The next case makes another zeb_ann, so this one has to leave the list first.
        m_Scene.m_People.clear();
    }
}

// Ann's own answers stay the same in all three rows. What bob does to her changes only whether she
// is busy and what is shown for her.
TEST_F(ZebObjectQueries, AnIdlePersonIsBusyWhileSomeoneSignificantUsesIt)
{
    struct Case {
        const char* user;
        bool busy;
    } cases[] = {{nullptr, false}, {"ACTION_IDLE", false}, {"ACTION_TEST_EAT", true}};
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(3, 3, 0));
        Queue(*ann, "ACTION_IDLE");
        // Bob's entry names ann as its target, and this is the link by which she counts as used.
        // Without a user bob's queue stays empty.
        if (c.user)
            Queue(*bob, c.user, ann.get());
        EXPECT_TRUE(ann->IsIdle());
        EXPECT_FALSE(ann->DoingSignificantAction());
        EXPECT_EQ(ann->IsBusy(), c.busy) << (c.user ? c.user : "nobody");
        const Action* shown = ann->GetActionForDisplay(0);
        // The ACTION_TEST_EAT row is the one that tells whose action shows, since ann's own is
        // ACTION_IDLE.
        EXPECT_EQ(shown ? shown->GetID() : Symbol(), Symbol(c.user ? c.user : "ACTION_IDLE"))
            << "the user's action shows: " << (c.user ? c.user : "nobody");
        m_Scene.m_People.clear();
    }
}

// Busy follows bob's action alone, whether or not the supporter is active. The display differs
// when bob is idle: an active supporter shows its own ACTION_TEST_HOLD, an inactive one shows
// bob's ACTION_IDLE.
TEST_F(ZebObjectQueries, ASupporterIsBusyWhileThePersonItSupportsIs)
{
    // The display asks the supported person, who may ask back: the active
    // supporter's target names it.
    struct Case {
        const char* supported;
        bool supporterActive;
        bool busy;
        const char* shown;
    } cases[] = {
        {"ACTION_TEST_EAT", true, true, "ACTION_TEST_EAT"},
        {"ACTION_IDLE", true, false, "ACTION_TEST_HOLD"},
        {"ACTION_TEST_EAT", false, true, "ACTION_TEST_EAT"},
        {"ACTION_IDLE", false, false, "ACTION_IDLE"},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(3, 3, 0));
        Queue(*bob, c.supported);
        // Save id 7 is the one written into ann's saved queue below. The scene turns it back into
        // bob, and an inactive supporter has no other way to him because its live entry gets no
        // target.
        m_Scene.m_BySaveID[7] = bob.get();
        // An inactive supporter finds the supported person through its saved
        // queue.
        const qf::Ref<ZebObject> ann =
            MakePerson("zeb_ann", Tile(2, 2, 0), c.supporterActive,
                       SavedRecord("zeb_ann", std::vector<std::pair<const char*, int32_t>>{{"ACTION_TEST_HOLD", 7}}));
        // The live queue holds the support action in both cases, so the person counts as
        // supporting either way. What changes is whether the entry names bob.
        Queue(*ann, "ACTION_TEST_HOLD", c.supporterActive ? bob.get() : nullptr);
        EXPECT_TRUE(ann->IsDoingSupportAction());
        EXPECT_EQ(ann->GetSerializedActionArg1Zeb(), bob.get());
        EXPECT_EQ(ann->IsBusy(), c.busy) << c.supported << " active " << c.supporterActive;
        const Action* shown = ann->GetActionForDisplay(0);
        EXPECT_EQ(shown ? shown->GetID() : Symbol(), Symbol(c.shown)) << c.supported << " active " << c.supporterActive;
        m_Scene.m_People.clear();
        // The next case enters a new bob under the same save id, so neither list may keep the old
        // one.
        m_Scene.m_BySaveID.clear();
    }
}

// The argument of GetActionForDisplay counts the steps taken. From 0, ann asks bob at 1, bob asks
// ann at 2, and at 2 the person asked answers with its own action, here ACTION_TEST_HOLD. Started
// at 1, the chain ends one person earlier, at bob's ACTION_TEST_STEADY. Without that stop the two
// would ask each other for ever.
TEST_F(ZebObjectQueries, TwoPeopleSupportingEachOtherStopShowingAtTheSecondStep)
{
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(3, 3, 0));
    Queue(*ann, "ACTION_TEST_HOLD", bob.get());
    Queue(*bob, "ACTION_TEST_STEADY", ann.get());
    // Each asks the other, who asks back once: the answer is the asker's own.
    ASSERT_NE(ann->GetActionForDisplay(0), nullptr);
    EXPECT_EQ(ann->GetActionForDisplay(0)->GetID(), Symbol("ACTION_TEST_HOLD"));
    EXPECT_EQ(bob->GetActionForDisplay(0)->GetID(), Symbol("ACTION_TEST_STEADY"));
    EXPECT_EQ(ann->GetActionForDisplay(1)->GetID(), Symbol("ACTION_TEST_STEADY"));
    EXPECT_EQ(ann->GetActionForDisplay(2)->GetID(), Symbol("ACTION_TEST_HOLD"));

    // A shell action shows first.
    ann->m_ShellAction = std::make_shared<ActionData>(Get("ACTION_TEST_EAT"));
    // The shell action is taken before the chain of supporters is followed, although ann's queue
    // still holds ACTION_TEST_HOLD on bob.
    EXPECT_EQ(ann->GetActionForDisplay(0)->GetID(), Symbol("ACTION_TEST_EAT"));
    EXPECT_EQ(ann->GetCurrentShellActionID(), Symbol("ACTION_TEST_EAT"));
    // Each queue holds the other person: the scene empties them as the two
    // leave, and so does the test.
    ann->ClearActionQueue();
    bob->ClearActionQueue();
}

// The rows fix the order of the search. A target that is an object wins even when a save id is
// given as well; for a person as target the save id is tried; when the save id finds nothing, the
// person named by arg4 is taken. When all of these fail the object is null and the quality is 1.
TEST_F(ZebObjectQueries, TheQualityOfWhatTheActionUsesIsOneWhenNothingIsFound)
{
    ObjectType good;
    good.m_Quality = 3;
    ObjectType medium;
    medium.m_Quality = 2;
    const qf::Ref<MapObject> stove = Place("OBJECT_TEST_STOVE", &good, Tile(6, 6, 0));
    const qf::Ref<MapObject> swing = Place("OBJECT_TEST_SWING", &medium, Tile(8, 8, 0));
    m_Scene.m_BySaveID[12] = swing.get();
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(3, 3, 0));
    // Bob needs a type of quality 2, so that finding him can be told from the answer 1 for nothing
    // found.
    bob->SetObjectType(&medium);
    struct Case {
        const char* what;
        bool queued;
        MapObject* arg1;
        int32_t arg6;
        const char* arg4;
        int quality;
        MapObject* found;
    } cases[] = {
        {"no action", false, nullptr, 0, nullptr, 1, nullptr},
        {"nothing named", true, nullptr, 0, nullptr, 1, nullptr},
        {"an unknown save id and nobody named", true, nullptr, 99, "zeb_nobody", 1, nullptr},
        {"the target object", true, stove.get(), 12, nullptr, 3, stove.get()},
        {"a person target: the saved object", true, bob.get(), 12, nullptr, 2, swing.get()},
        {"an unknown save id: the person named", true, nullptr, 99, "zeb_bob", 2, bob.get()},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
        if (c.queued) {
            // Queue hands back the entry it made, so the save id and the name can be written into
            // it before the questions are asked. Save id 12 is the swing; 99 is never entered in
            // the scene.
            ActionData& entry = Queue(*ann, "ACTION_TEST_EAT", c.arg1);
            entry.m_Arg6 = c.arg6;
            entry.m_Arg4 = c.arg4 ? Symbol(c.arg4) : Symbol();
        }
        EXPECT_EQ(ann->GetMapObjectForQuality(), c.found) << c.what;
        EXPECT_EQ(ann->GetActionArgQuality(), c.quality) << c.what;
        // Removes just the last person, this case's ann. Bob was made before the loop and has to
        // stay in the list, since the last row finds him by name.
        m_Scene.m_People.erase(m_Scene.m_People.end() - 1);
    }
}

// Reading lasts 2 seconds with or without the stove. Polishing lasts 0 alone and 3 on the
// medium-quality stove, so it becomes useful there. Dozing lasts 5 but is marked Idle, which rules
// it out whatever its length.
TEST_F(ZebObjectQueries, AUsefulActionLastsASecondOrMoreWithWhatItUses)
{
    ObjectType medium;
    medium.m_Quality = 2;
    const qf::Ref<MapObject> stove = Place("OBJECT_TEST_STOVE", &medium, Tile(6, 6, 0));
    struct Case {
        const char* action;
        MapObject* arg1;
        bool useful;
    } cases[] = {
        {nullptr, nullptr, false},
        {"ACTION_TEST_READ", nullptr, true},
        {"ACTION_TEST_READ", stove.get(), true},
        {"ACTION_TEST_POLISH", nullptr, false},
        {"ACTION_TEST_POLISH", stove.get(), true},
        {"ACTION_TEST_DOZE", nullptr, false},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
        if (c.action)
            Queue(*ann, c.action, c.arg1);
        EXPECT_EQ(ann->IsPerformingUsefulAction(), c.useful)
            << (c.action ? c.action : "nothing") << (c.arg1 ? " on the stove" : "");
        m_Scene.m_People.clear();
    }
}

TEST_F(ZebObjectQueries, APersonOutsideTheSceneReportsItsSavedAction)
{
    using Saved = std::vector<std::pair<const char*, int32_t>>;
    struct Case {
        const char* what;
        std::optional<Saved> queue;
        const char* expected;
    } cases[] = {
        {"no saved state", std::nullopt, "ACTION_IDLE"},
        {"an empty saved queue", Saved{}, "ACTION_IDLE"},
        {"an entry without an id", Saved{{nullptr, 0}}, "ACTION_IDLE"},
        {"a saved command", Saved{{"ACTION_TEST_EAT", 0}, {"ACTION_IDLE", 0}}, "ACTION_TEST_EAT"},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> away = MakePerson("zeb_away", Tile(2, 2, 0), false, SavedRecord("zeb_away", c.queue));
        EXPECT_EQ(away->GetCurrentActionID(), Symbol(c.expected)) << c.what;
        // The saved entries carry save id 0 at most, and this test enters nobody in the scene
        // under a save id, so no person can be found.
        EXPECT_EQ(away->GetSerializedActionArg1Zeb(), nullptr) << c.what;
    }
    // In the scene the queue answers, empty or not.
    const qf::Ref<ZebObject> here = MakePerson("zeb_here", Tile(2, 2, 0), true, SavedRecord("zeb_here", Saved{{"ACTION_TEST_EAT", 0}}));
    // The record does hold ACTION_TEST_EAT, yet the answer is the empty symbol and not ACTION_IDLE
    // either: for an active person the record is not asked and the idle fallback does not apply.
    EXPECT_EQ(here->GetCurrentActionID(), Symbol());
    Queue(*here, "ACTION_WALKTO");
    EXPECT_EQ(here->GetCurrentActionID(), Symbol("ACTION_WALKTO"));
}

TEST_F(ZebObjectQueries, TheCurrentEntryAndItsAbsence)
{
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(2, 2, 0));
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(3, 3, 0));
    // With an empty queue the phase is still returned by reference, to one shared default
    // instance, so the addresses are compared.
    EXPECT_EQ(&ann->GetZebPhase(), &Phase::DefaultInstance());
    EXPECT_EQ(ann->GetZebPhaseID(), Symbol());
    EXPECT_EQ(ann->GetZebActionArgTile(), Tile::NotSet);
    EXPECT_EQ(ann->GetActionAssociatedZeb(), nullptr);
    EXPECT_FALSE(ann->IsCurrentActionPlatinum());
    // There is no current entry to write the target into, so the call has to do nothing and not
    // create one.
    ann->SetZebActionArg1(bob.get());
    EXPECT_EQ(ann->GetZebActionArg1(), nullptr) << "nothing to set";

    // The reference stays good while a second entry is queued, because the queue holds its entries
    // by shared pointer.
    ActionData& entry = Queue(*ann, "ACTION_TEST_COMMUTE");
    Queue(*ann, "ACTION_IDLE", bob.get());
    entry.m_Arg4 = Symbol("zeb_bob");
    // The first entry's target is null at this point, so a plain comparison of pointers would
    // report a match.
    EXPECT_FALSE(ann->IsObjectInActionQueue(nullptr)) << "an entry without a target names no object";
    EXPECT_EQ(ann->GetActionAssociatedZeb(), static_cast<IZebObject*>(bob.get())) << "named by arg4";
    // Now that there is a current entry the target is written into it, the front one, and replaces
    // the null seen above.
    ann->SetZebActionArg1(bob.get());
    EXPECT_EQ(ann->GetZebActionArg1Zeb(), static_cast<IZebObject*>(bob.get()));
    EXPECT_TRUE(ann->IsActionInQueue(Symbol("ACTION_GOTOWORK"))) << "by its parent";
    EXPECT_TRUE(ann->IsActionInQueue(Symbol("ACTION_IDLE")));
    EXPECT_FALSE(ann->IsActionInQueue(Symbol("ACTION_TEST_EAT")));
    EXPECT_TRUE(ann->IsObjectInActionQueue(bob.get()));
    // The question is put to bob but answered from ann's queue, where he is a target.
    EXPECT_EQ(bob->FindZebInteractingWithMe(), static_cast<IZebObject*>(ann.get()));
    // A person whose own queue names it is not interacting with itself.
    Queue(*ann, "ACTION_IDLE", ann.get());
    EXPECT_TRUE(ann->IsObjectInActionQueue(ann.get()));
    EXPECT_EQ(ann->FindZebInteractingWithMe(), nullptr);
    // The entry holds the person that holds it.
    ann->ClearActionQueue();

    // The check takes an action and no person: the work action itself, a child of it, an unrelated
    // action and none at all.
    struct Background {
        const char* action;
        bool valid;
    } background[] = {{"ACTION_GOTOWORK", true}, {"ACTION_TEST_COMMUTE", true}, {"ACTION_TEST_EAT", false}, {nullptr, false}};
    for (const Background& c : background)
        EXPECT_EQ(ZebObject::IsValidBackgroundAction(c.action ? Get(c.action) : nullptr), c.valid)
            << (c.action ? c.action : "none");
}

} // namespace
} // namespace qf::app::test
