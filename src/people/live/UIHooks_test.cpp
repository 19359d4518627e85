// The interface's hooks on a person: the busy bar, the progress panel, the
// taps on its icons, completing or cancelling its action at once, and its
// censor and naked state.
#include "RecordingNotificationDirector.h"
#include "people/live/ContextMenuTestSupport.h"

#include "people/live/FashionDesignComponent.h"
#include "notifications/ui/NotificationDirector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Texts = std::vector<std::string>;

class UIHooksLot : public MenuTestLot {
protected:
    // Picks the progress requests out of the director's recorded queue, in queue order, and
    // returns their texts. Requests of other types are left out, so an unrelated notification
    // cannot upset a comparison.
    Texts Dialogs() const
    {
        Texts kinds;
        for (const RecordingNotificationDirector::Request& request : Recorded(m_App.GetNotificationDirector()).GetQueue())
            if (request.m_Type == RecordingNotificationDirector::kTypeActionProgress)
                kinds.push_back(request.m_Kind);
        return kinds;
    }
    static const Symbol& PhaseOf(const ZebObject& person) { return person.GetCurrentActionData()->m_CurrentPhase.GetID(); }
};

TEST_F(UIHooksLot, TheBusyBarShowsOverABusyPersonAndThePersonItActsOn)
{
    AddAction("ACTION_TEST_WORK", {"Zeb"});
    AddAction("ACTION_TEST_QUIET", {"Zeb"}).GetOrCreateObject("extra").Set("suppress_busybar", true);
    AddAction("ACTION_TEST_WAIT", {"Idle"});
    Load();
    // setUp runs after the action is queued and the busy mark is set, so it has the last word on
    // the person's state. icons is the full list of calls expected, so an empty list means no bar
    // at all.
    struct Case {
        const char* name;
        const char* action;
        bool busy;
        bool onOther;
        std::function<void(MenuTestZeb& person)> setUp;
        Texts icons;
    } cases[] = {
        {"busy", "ACTION_TEST_WORK", true, false, {}, {"busy zeb_a"}},
        {"not significant", "ACTION_TEST_WORK", false, false, {}, {}},
        {"suppressed", "ACTION_TEST_QUIET", true, false, {}, {}},
        {"hidden", "ACTION_TEST_WORK", true, false,
         [](MenuTestZeb& person) { person.SetRuntimeFlag(MapObject::kRuntimeFlagHidden, true); }, {}},
        {"inactive", "ACTION_TEST_WORK", true, false, [](MenuTestZeb& person) { person.m_Active = false; }, {}},
        {"running without animation", "ACTION_TEST_WORK", true, true,
         [](MenuTestZeb& person) { person.SetAbstractUpdate(true); }, {}},
        {"acting on another", "ACTION_TEST_WORK", true, true, {}, {"busy zeb_a", "busy zeb_b"}},
        {"idling at another", "ACTION_TEST_WAIT", false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with a cleared call list and new people, because a mark such as hidden
        // or inactive left by one row would otherwise decide the next.
        m_Scene.m_Icons.m_Calls.clear();
        const qf::Ref<MenuTestZeb> person = MakeZeb("zeb_a");
        const qf::Ref<MenuTestZeb> other = MakeZeb("zeb_b");
        Queue(*person, c.action, c.onOther ? other.get() : nullptr);
        person->m_Busy = c.busy;
        if (c.setUp)
            c.setUp(*person);
        person->TryShowBusyBar();
        EXPECT_EQ(m_Scene.m_Icons.m_Calls, c.icons);
    }
}

TEST_F(UIHooksLot, TheProgressPanelShowsTheActionThePlayerCaresAbout)
{
    AddAction("ACTION_TEST_WORK", {"Zeb"});
    AddAction("ACTION_TEST_HELP", {"Zeb", "SupportAction"});
    AddAction("ACTION_TEST_HIDDEN", {"Zeb", "HiddenAction"});
    AddAction("ACTION_TEST_WAIT", {"Idle"});
    AddAction("ACTION_TEST_QUIET", {"Zeb"}).GetOrCreateObject("extra").Set("suppress_actionprogresspanel", true);
    AddAction("ACTION_TEST_SHELL", {"Zeb", "ShellAction"});
    Load();
    // Each expected text holds the dialog kind, the person shown, the action and the person acted
    // on. With nobody acted on the last part is empty, which is why some texts end in a space.
    struct Case {
        const char* name;
        std::function<void(MenuTestZeb& a, MenuTestZeb& b)> setUp;
        Texts dialogs;
    } cases[] = {
        {"running", [this](MenuTestZeb& a, MenuTestZeb& b) { Queue(a, "ACTION_TEST_WORK", &b); },
         {"ActionProgressDialog zeb_a ACTION_TEST_WORK zeb_b"}},
        {"length not yet known",
         [this](MenuTestZeb& a, MenuTestZeb&) {
             Queue(a, "ACTION_TEST_WORK");
             // The loop gives the person a length of 5000 before setUp runs. Putting it back to 0
             // is what makes the length unknown, and then no panel is asked for.
             a.m_ActionLength = 0;
         },
         {}},
        {"idling", [this](MenuTestZeb& a, MenuTestZeb&) { Queue(a, "ACTION_TEST_WAIT"); }, {}},
        {"suppressed", [this](MenuTestZeb& a, MenuTestZeb&) { Queue(a, "ACTION_TEST_QUIET"); }, {}},
        {"supporting a leader",
         [this](MenuTestZeb& a, MenuTestZeb& b) {
             // The panel follows a supporter to its leader: asked of zeb_a, it names zeb_b and the
             // leader's own action. The leader is given a length here, 2000, since the loop sets
             // one on the first person only.
             Queue(a, "ACTION_TEST_HELP", &b);
             Queue(b, "ACTION_TEST_WORK");
             b.m_ActionLength = 2000;
         },
         {"ActionProgressDialog zeb_b ACTION_TEST_WORK "}},
        // Two people each supporting the other: the tap stays with the one
        // tapped.
        {"supporting each other",
         [this](MenuTestZeb& a, MenuTestZeb& b) {
             Queue(a, "ACTION_TEST_HELP", &b);
             Queue(b, "ACTION_TEST_HELP", &a);
             b.m_ActionLength = 2000;
         },
         {"ActionProgressDialog zeb_a ACTION_TEST_HELP zeb_b"}},
        {"hidden with a waiting action",
         [this](MenuTestZeb& a, MenuTestZeb& b) {
             Queue(a, "ACTION_TEST_HIDDEN");
             Queue(a, "ACTION_TEST_WORK", &b);
         },
         {"ActionProgressDialog zeb_a ACTION_TEST_WORK zeb_b"}},
        {"inside a shell",
         [this](MenuTestZeb& a, MenuTestZeb& b) {
             Queue(a, "ACTION_TEST_WORK", &b);
             // The shell takes precedence over the running work: the panel names the shell action
             // with nobody acted on, although the work targets zeb_b. Its length, 9000, is kept
             // apart from the 5000 of the action.
             a.m_ShellAction = std::make_shared<ActionData>(m_ActionFactory.GetAction(Symbol("ACTION_TEST_SHELL")));
             a.m_ShellActionLength = 9000;
         },
         {"ActionProgressDialog zeb_a ACTION_TEST_SHELL "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the progress requests of the row before, since Dialogs reads the whole queue and
        // the row compares it exactly.
        m_App.GetNotificationDirector()->CloseNotificationOfType(RecordingNotificationDirector::kTypeActionProgress);
        const qf::Ref<MenuTestZeb> a = MakeZeb("zeb_a");
        const qf::Ref<MenuTestZeb> b = MakeZeb("zeb_b");
        a->m_ActionLength = 5000;
        c.setUp(*a, *b);
        a->DisplayActionProgressPanel();
        EXPECT_EQ(Dialogs(), c.dialogs);
    }
}

// A fashion component that accepts every stop and reports the design done
// as the test says.
class UIHooksFashion final : public FashionDesignComponent {
public:
    using FashionDesignComponent::FashionDesignComponent;
    // Only a result of 1 reports the design done; with any other the stop is still accepted, but
    // the design is unfinished. That difference sends the waiting action either to its next phase
    // or to the one labelled bad_design.
    bool OnIconTapped(ZebObject*, int result, bool& done) override
    {
        done = result == 1;
        return true;
    }
};

TEST_F(UIHooksLot, IconTapsMoveAWaitingPhaseOn)
{
    AddAction("ACTION_DOG_DIGUPTREASURE", {"Zeb"}, {"Adult"}, {"PHASE_IDLE", "PHASE_IDLE"});
    // The third phase carries the label a failed design jumps to. From phase 0 a finished design
    // goes to 1 and a bad one to 2, so the two outcomes show as different indexes.
    AddAction("ACTION_MAKE_CLOTHING_WAIT", {"Zeb"}, {"Adult"}, {"PHASE_IDLE", "PHASE_IDLE", "PHASE_IDLE"})
        .GetArray("phases")
        .GetObject(2)
        .Set("label", Symbol("bad_design"));
    Load();
    // The last row shows that a stop without a waiting person leaves the phase at 0 and switches
    // the slot off and then on again, where an accepted stop leaves it off.
    struct Case {
        const char* name;
        const char* type;
        const char* action;
        bool waiting;
        std::function<void(ZebObject& person)> tap;
        int phaseAfter;
        Texts icons;
    } cases[] = {
        {"a dog at its treasure", "OBJECT_DOG", "ACTION_DOG_DIGUPTREASURE", true,
         [](ZebObject& person) { person.DigUpTreasureIconTapped(); }, 1, {}},
        {"a dog not waiting", "OBJECT_DOG", "ACTION_DOG_DIGUPTREASURE", false,
         [](ZebObject& person) { person.DigUpTreasureIconTapped(); }, 0, {}},
        {"a person at a treasure", "OBJECT_ADULT", "ACTION_DOG_DIGUPTREASURE", true,
         [](ZebObject& person) { person.DigUpTreasureIconTapped(); }, 0, {}},
        {"a finished design", "OBJECT_ADULT", "ACTION_MAKE_CLOTHING_WAIT", true,
         [](ZebObject& person) { person.FashionDesignIconTapped(1); }, 1, {"slot off zeb_a"}},
        {"a bad design", "OBJECT_ADULT", "ACTION_MAKE_CLOTHING_WAIT", true,
         [](ZebObject& person) { person.FashionDesignIconTapped(0); }, 2, {"slot off zeb_a"}},
        {"a stop while not waiting", "OBJECT_ADULT", "ACTION_MAKE_CLOTHING_WAIT", false,
         [](ZebObject& person) { person.FashionDesignIconTapped(1); }, 0, {"slot off zeb_a", "slot on zeb_a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_Icons.m_Calls.clear();
        const qf::Ref<MenuTestZeb> person = MakeZeb("zeb_a", c.type);
        person->m_FashionComponent = std::make_unique<UIHooksFashion>(person.get());
        Queue(*person, c.action);
        if (c.waiting)
            person->m_ZebState = Symbol(ZEB_STATE_WAIT);
        // Waiting alone is not enough: the adult in the same state and at the same action must
        // answer false, because the treasure tap is for dogs.
        EXPECT_EQ(person->IsWaitingForTreasureTap(), c.waiting && std::string(c.type) == "OBJECT_DOG");
        c.tap(*person);
        // Ends the test here if the tap emptied the queue, because the next line reads through the
        // current action.
        ASSERT_FALSE(person->GetActionQueue().empty());
        EXPECT_EQ(person->GetCurrentActionData()->m_PhaseIndex, c.phaseAfter);
        EXPECT_EQ(m_Scene.m_Icons.m_Calls, c.icons);
    }
}

// Two people in conversation, the first talking to the second.
class UIHooksCompletion : public UIHooksLot {
protected:
    // The actions are loaded before anyone is queued on them. Each person's action targets the
    // other, and that link is what lets completing or cancelling one side end the other as well.
    void SetUp() override
    {
        UIHooksLot::SetUp();
        AddAction("ACTION_TEST_TALK", {"Zeb"}, {"Adult"}, {"PHASE_TALK"});
        AddAction("ACTION_TEST_LISTEN", {"Zeb"}, {"Adult"}, {"PHASE_TALK"});
        AddAction("ACTION_TEST_CHEER", {"Zeb"}, {"Adult"}, {"PHASE_TALK"});
        Load();
        m_Talker = MakeZeb("zeb_talker");
        m_Listener = MakeZeb("zeb_listener");
        // Makes the talker the player's person, which decides whom the camera turns to afterwards.
        // The scene gets a bare pointer, while m_Talker keeps the person alive.
        m_Scene.m_Player = m_Talker.get();
        Queue(*m_Talker, "ACTION_TEST_TALK", m_Listener.get());
        Queue(*m_Listener, "ACTION_TEST_LISTEN", m_Talker.get());
    }

    qf::Ref<MenuTestZeb> m_Talker;
    qf::Ref<MenuTestZeb> m_Listener;
};

TEST_F(UIHooksCompletion, CompletingAConversationFinishesBothAndQueuesTheirCelebrationOrIdle)
{
    // Only the talker has a celebration, so one call shows both outcomes: the talker's queue
    // becomes the cheer and the listener's falls back to idle.
    m_Talker->m_Celebration = Symbol("ACTION_TEST_CHEER");
    m_Talker->CompleteCurrentActionForUI(false);
    EXPECT_EQ(QueueIds(*m_Talker), Texts{"ACTION_TEST_CHEER"});
    EXPECT_EQ(QueueIds(*m_Listener), Texts{"ACTION_IDLE"});
    for (const ZebObject* person : {m_Talker.get(), m_Listener.get()}) {
        EXPECT_FALSE(person->IsAbstractUpdate());
        EXPECT_GT(person->m_LastUpdateTime, 0);
    }
    // The alarm goes first; the camera turns to the player's person only.
    ASSERT_FALSE(m_Scene.m_Log.empty());
    EXPECT_EQ(m_Scene.m_Log.front(), "cancel alarm");
    EXPECT_EQ(m_Scene.m_Log.back(), "look at zeb_talker");
    // The last log entry alone would not rule out an earlier turn to the listener, so the whole
    // log is searched.
    EXPECT_EQ(std::count(m_Scene.m_Log.begin(), m_Scene.m_Log.end(), "look at zeb_listener"), 0);
}

TEST_F(UIHooksCompletion, CancellingReportsTheCancelAndSavesBothWithoutCelebration)
{
    // A celebration is set although none is expected. An idle queue then shows that cancelling
    // passes it over, not that there was none to play.
    m_Talker->m_Celebration = Symbol("ACTION_TEST_CHEER");
    m_Talker->CancelCurrentActionForUI();
    EXPECT_EQ(QueueIds(*m_Talker), Texts{"ACTION_IDLE"});
    EXPECT_EQ(QueueIds(*m_Listener), Texts{"ACTION_IDLE"});
    EXPECT_EQ(m_Scene.m_Log.back(), "event GOAL_CANCEL_ACTION");
    // Get falls back to false, so a record without saved state fails here instead of counting as
    // saved.
    for (const ZebObject* person : {m_Talker.get(), m_Listener.get()})
        EXPECT_TRUE(person->GetZebRecord()->GetZebPersistence().Get<bool>("valid", false));
}

// A person whose phase set-ups are counted and do nothing.
class UIHooksCountingZeb final : public MenuTestZeb {
public:
    using MenuTestZeb::MenuTestZeb;
    // The base set-up is not called, so nothing here starts an animation or moves the phase on.
    // Counting this one phase makes m_SetUps the number of times completion began the lead's
    // animation.
    void BeginZebPhaseSpecificActions(const Phase& phase) override
    {
        if (phase.GetID() == Symbol(PHASE_RANDOMANIM))
            ++m_SetUps;
    }
    int m_SetUps = 0;
};

TEST_F(UIHooksLot, CompletionGivesUpAfterElevenPassesOfPeopleWaitingForEachOther)
{
    // The first waits for its partner to reach its support animation; the
    // partner waits at a sync the first never meets.
    AddAction("ACTION_TEST_LEAD", {"Zeb"}, {"Adult"}, {"PHASE_RANDOMANIM"});
    AddAction("ACTION_TEST_FOLLOW", {"Zeb"}, {"Adult"}, {"PHASE_SYNC", "PHASE_SUPPORTANIM"});
    Load();
    // Built by hand because the counting class is needed here. The steps after it give the person
    // its id and type, an empty queue, the active mark and a place in the scene's list.
    qf::Ref<UIHooksCountingZeb> lead = new UIHooksCountingZeb(&m_Scene, MakeRecord("lead"));
    lead->Init(Symbol("zeb_lead"), Symbol("OBJECT_ADULT"));
    lead->m_ActionQueue.clear();
    lead->m_Active = true;
    m_Scene.m_People.push_back(lead.get());
    const qf::Ref<MenuTestZeb> follower = MakeZeb("zeb_follower");
    Queue(*lead, "ACTION_TEST_LEAD", follower.get());
    Queue(*follower, "ACTION_TEST_FOLLOW", lead.get());

    lead->CompleteCurrentActionForUI(false);
    // Each pass sets the lead's phase up once, so the count equals the pass limit. A smaller
    // number would mean that completion got out early, a larger one that the limit did not hold.
    EXPECT_EQ(lead->m_SetUps, ZebObject::kMaxQuickCompletePasses);
    EXPECT_EQ(QueueIds(*lead), Texts{"ACTION_IDLE"});
    EXPECT_EQ(QueueIds(*follower), Texts{"ACTION_IDLE"});
    // Empties the scene's list while the lead is still alive, as the list was given a bare pointer
    // to it.
    m_Scene.m_People.clear();
}

TEST_F(UIHooksLot, TheCensorAndNakedStateFollowTheModelOrTheStoredAppearance)
{
    Load();
    // The stored appearance type is the records' enum of the kinds.
    serialization::Array kinds =
        m_Records->CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), 2);
    // The order gives the stored numbers their meaning: 0 reads as Default and 1 as Naked, which
    // the rows below rely on.
    kinds.Set(0, "Default");
    kinds.Set(1, "Naked");
    m_Records->CreateEnumWithArray("MAZDescriptionType", kinds.GetObjectIndex());
    const qf::Ref<MenuTestZeb> person = MakeZeb("zeb_a", "OBJECT_ADULT", Tile(3, 5, 0));
    // Without a model the censor sits on the person at its default size.
    EXPECT_EQ(person->GetCensorPosition().getX(), person->GetPos().getX());
    EXPECT_EQ(person->GetCensorPosition().getZ(), person->GetPos().getZ());
    EXPECT_EQ(person->GetCensorScale(), 15.0f);
    // The stored type decides only for a person in abstract update: 1 gives naked there, but not
    // in the first row. Type 0 is Default and -1 stands for no stored field; neither is naked.
    struct Case {
        bool abstract;
        int storedType;
        bool naked;
    } cases[] = {{false, 1, false}, {true, 1, true}, {true, 0, false}, {true, -1, false}};
    for (const Case& c : cases) {
        serialization::Object record = person->GetZebRecord()->GetZebObject();
        // The same person serves all the rows, so a missing field has to be made by Unset: the row
        // before has left a 0 in the record.
        if (c.storedType >= 0)
            record.Set<int32_t>("appearance_maz_type", c.storedType);
        else
            record.Unset("appearance_maz_type");
        person->SetAbstractUpdate(c.abstract);
        EXPECT_EQ(person->IsNaked(), c.naked) << c.abstract << " " << c.storedType;
    }
}

} // namespace
} // namespace qf::app::test
