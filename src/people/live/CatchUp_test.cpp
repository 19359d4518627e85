// The catch-up of a person after a resume: the bounds on the time and the
// passes, waiting for a partner, hidden actions, loops, message boxes, the
// celebration set aside, posture stepping that gets nowhere, and the same
// result as playing the time live.
#include "people/live/ZebObject.h"

#include "MessageBoxTestSupport.h"
#include "TestSupport.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/Time.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/PhaseTimingData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/MotiveFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Seconds since the epoch, as the fixed clock takes it. A person's m_LastUpdateTime is in
// milliseconds, which is why the expectations multiply this by 1000.
constexpr int64_t kCatchUpStart = 1800000000;
// MakeZeb fills an array of exactly four entries from this list by index, so its length there must
// change along with this one. The same four needs have decay rates in SetUp.
const char* const kCatchUpMotives[] = {"MOTIVE_HUNGER", "MOTIVE_ENERGY", "MOTIVE_HYGIENE", "MOTIVE_FUN"};

bool CatchUpTestIs(const Phase& phase, SymbolConstant id) { return phase.GetID() == Symbol(id); }

// A person whose posture stepping can be made to get nowhere; every phase
// runs its shipped set-up.
class CatchUpZeb : public ZebObject {
public:
    using ZebObject::ZebObject;

    // When stuck, the shipped set-up of the sitting phase is skipped and the person is put
    // straight into the posture change, with the floor as its target. Other phases still go
    // through the shipped set-up.
    void BeginZebPhaseSpecificActions(const Phase& phase) override
    {
        if (m_StuckPosture && CatchUpTestIs(phase, PHASE_POSTURE_SITTING)) {
            m_TargetPosture = Symbol(POSTURE_SITTING_FLOOR);
            m_ZebState = Symbol(ZEB_STATE_CHANGEPOSTURE);
            return;
        }
        ZebObject::BeginZebPhaseSpecificActions(phase);
    }
    // A stuck person only counts the call. It leaves the state and the posture as they are, so
    // nothing in here can end the change and the caller has to give up by itself.
    void ZebUpdateChangePosture(int frameMS) override
    {
        if (!m_StuckPosture) {
            ZebObject::ZebUpdateChangePosture(frameMS);
            return;
        }
        ++m_PostureRounds;
    }
    // Zero comes back however many milliseconds are offered, so a stuck person makes no headway
    // through animations either.
    int AbstractExecuteAnimation(int ms, const Symbol& animation) override
    {
        return m_StuckPosture ? 0 : ZebObject::AbstractExecuteAnimation(ms, animation);
    }

    // Off by default, so a person from MakeZeb behaves as shipped. A test has to set it before
    // Start, because Start already runs the set-up of the first phase.
    bool m_StuckPosture = false;
    int m_PostureRounds = 0;
};

// Tests drive people through MakeZeb, Start and then CatchUpFor or PlayLive. m_Now is the
// fixture's own copy of the clock in seconds, and Time sees a change to it only after
// SetFixedNowUTC, so the two must be moved together.
class CatchUp : public test::PeopleTestLot {
protected:
    void SetUp() override
    {
        test::PeopleTestLot::SetUp();
        m_Root = zt::MakeTempDir("catch-up");
        std::filesystem::create_directories(m_Root + "/data");
        // Starts from an empty file system, so that /published resolves to this test's temporary
        // directory alone. The mount has to be in place before the two databases are loaded
        // through it below.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/published");
        Time::Get().SetFixedNowUTC(kCatchUpStart);
        m_Now = kCatchUpStart;

        // All four needs decay at the same rate for an adult. A need that ends apart from the
        // others therefore got the difference from an action.
        serialization::Database motives;
        test::FillMotiveTable(motives, 1.0f,
                              {{"MOTIVE_HUNGER", {{"OBJECT_ADULT", -0.01f}}},
                               {"MOTIVE_ENERGY", {{"OBJECT_ADULT", -0.01f}}},
                               {"MOTIVE_HYGIENE", {{"OBJECT_ADULT", -0.01f}}},
                               {"MOTIVE_FUN", {{"OBJECT_ADULT", -0.01f}}}});
        Ship("motives", motives);
        m_Motives->ApplyDatabaseUpdate("/published/data/motives.sb");

        serialization::Database timings;
        serialization::Array phases = test::ObjectArray(timings.GetRoot(), "phases");
        for (const char* code : {"PHASE_SINGLEANIM", "PHASE_WASH", "PHASE_LOOPANIM"}) {
            serialization::Object entry = test::AppendObject(phases);
            entry.Set("phaseid", Symbol(code));
            entry.Set("type", Symbol("CODE"));
        }
        Ship("phase_timings", timings);
        m_Timings.AddDatabase("/published/data/phase_timings.sb");
        // The global instance is pointed at a member of this fixture. The old pointer is kept
        // because TearDown must put it back before m_Timings is destroyed, or the global would
        // dangle.
        m_TimingsBefore = PhaseTimingData::m_Instance;
        PhaseTimingData::m_Instance = &m_Timings;

        DefineActions();
        m_Actions.Install(m_Factory);
    }
    void TearDown() override
    {
        // A queued action holds its target: a person aimed at itself or at a
        // partner aimed back would otherwise keep both alive.
        for (const qf::Ref<ZebObject>& person : m_People)
            person->m_ActionQueue.clear();
        // The fixture's references go while the scene, the timings and the file system are still
        // set up, so a person destroyed here still finds them.
        m_People.clear();
        PhaseTimingData::m_Instance = m_TimingsBefore;
        Time::Get().ClearFixedNowUTC();
        VFS::GetVFS()->Clear();
        test::PeopleTestLot::TearDown();
    }

    // A feedback phase of that many seconds filling the need by the amount.
    static serialization::Object Timed(serialization::Object action, const char* kind, int32_t seconds,
                                       const char* motive = nullptr, float increase = 0.0f)
    {
        serialization::Object phase = test::PeopleTestActions::AddPhase(action, kind, seconds);
        // Without a motive the increase is ignored as well, and the phase does nothing but take
        // time.
        if (motive) {
            phase.Set("motive", Symbol(motive));
            phase.Set<float>("motive_increase", increase);
        }
        return phase;
    }
    // The order in which phases are added fixes the indices the tests compare with PhaseIndex. In
    // ACTION_HOST, for example, the chat is 0, the meeting 1 and the second chat 2, so a phase put
    // in front shifts every expectation after it.
    void DefineActions()
    {
        using A = test::PeopleTestActions;
        // This phase is given no length. The test of the limit on actions depends on it, since a
        // queue of idles can then never run out of time first.
        A::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        Timed(m_Actions.Add("ACTION_SLEEP"), "PHASE_SINGLEANIM", 7200, "MOTIVE_ENERGY", 0.6f);
        Timed(m_Actions.Add("ACTION_EAT"), "PHASE_SINGLEANIM", 600, "MOTIVE_HUNGER", 0.5f);
        Timed(m_Actions.Add("ACTION_SHOWER"), "PHASE_WASH", 900, "MOTIVE_HYGIENE", 0.7f);
        // The television's fun comes with the whole action, its loop of
        // programmes of a minute lasting twenty.
        serialization::Object tv = m_Actions.Add("ACTION_TV");
        A::Extra(tv).Set("motive", Symbol("MOTIVE_FUN"));
        A::Extra(tv).Set<float>("motive_increase", 0.4f);
        // The loop is marked as one the catch-up may step through. ACTION_RADIO below lacks the
        // mark, which is what sends it down the other path.
        A::PhaseExtra(A::AddPhase(tv, "PHASE_DOLOOP", 1200)).Set("allow_abstract_execute", true);
        Timed(tv, "PHASE_SINGLEANIM", 60);
        A::AddPhase(tv, "PHASE_ENDLOOP");
        // A loop that may only be played live: its need changes stand in.
        serialization::Object radio = m_Actions.Add("ACTION_RADIO");
        // The need sits on the loop phase itself, so the time spent can be turned into a share of
        // it: 40 s of 100 s gives 0.4 of 0.5, which is 0.2.
        Timed(radio, "PHASE_DOLOOP", 100, "MOTIVE_FUN", 0.5f);
        Timed(radio, "PHASE_SINGLEANIM", 10);
        A::AddPhase(radio, "PHASE_ENDLOOP");
        // A loop whose phases take no time, and one without an end.
        serialization::Object empty = m_Actions.Add("ACTION_EMPTY_LOOP");
        A::PhaseExtra(A::AddPhase(empty, "PHASE_DOLOOP", 60)).Set("allow_abstract_execute", true);
        A::AddPhase(empty, "PHASE_IDLE");
        A::AddPhase(empty, "PHASE_ENDLOOP");
        serialization::Object endless = m_Actions.Add("ACTION_ENDLESS_LOOP");
        // A length of -1 makes the loop endless. Its only timed phase lasts 7 s, which does not
        // divide the 100 s tested, so the time runs out partway through a cycle.
        A::PhaseExtra(A::AddPhase(endless, "PHASE_DOLOOP", -1)).Set("allow_abstract_execute", true);
        Timed(endless, "PHASE_SINGLEANIM", 7);
        A::AddPhase(endless, "PHASE_ENDLOOP");
        // A phase of ten days shows how much time was used.
        Timed(m_Actions.Add("ACTION_LONG"), "PHASE_SINGLEANIM", 864000, "MOTIVE_ENERGY", 0.5f);
        Timed(m_Actions.Add("ACTION_HIDDEN", {"HiddenAction"}), "PHASE_SINGLEANIM", 60);
        Timed(m_Actions.Add("ACTION_CHORE"), "PHASE_SINGLEANIM", 30);
        A::AddPhase(m_Actions.Add("ACTION_MESSAGE"), "PHASE_MSGBOX");
        // Apart from its length, the parent ACTION_ABSTRACT_CELEBRATE is all that tells this from
        // an ordinary timed action such as the chore.
        Timed(m_Actions.Add("ACTION_CHEER", {}, "ACTION_ABSTRACT_CELEBRATE"), "PHASE_SINGLEANIM", 5);
        serialization::Object sit = m_Actions.Add("ACTION_SIT_DOWN");
        A::AddPhase(sit, "PHASE_POSTURE_SITTING");
        Timed(sit, "PHASE_SINGLEANIM", 10);
        serialization::Object walk = m_Actions.Add("ACTION_STROLL");
        A::AddPhase(walk, "PHASE_WALK_TO");
        Timed(walk, "PHASE_SINGLEANIM", 5);
        // A pair that meets: the host chats first, the guest supports it.
        serialization::Object host = m_Actions.Add("ACTION_HOST");
        Timed(host, "PHASE_SINGLEANIM", 10);
        // The label has to equal the one in ACTION_GUEST for the two to meet. ACTION_STRANGER
        // differs in this alone from a partner that could be met.
        A::AddPhase(host, "PHASE_SYNC").Set("label", Symbol("MEET"));
        Timed(host, "PHASE_SINGLEANIM", 5);
        serialization::Object guest = m_Actions.Add("ACTION_GUEST", {"SupportAction"});
        A::AddPhase(guest, "PHASE_SYNC").Set("label", Symbol("MEET"));
        Timed(guest, "PHASE_SINGLEANIM", 5);
        serialization::Object stranger = m_Actions.Add("ACTION_STRANGER");
        A::AddPhase(stranger, "PHASE_SYNC").Set("label", Symbol("ELSEWHERE"));
    }
    // Saves the database to memory and writes it where the /published mount finds it. The function
    // must return void because it uses ASSERT_TRUE, which on failure returns from here but not
    // from SetUp.
    void Ship(const char* name, serialization::Database& database) const
    {
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(database.Save(stream));
        // The size is passed explicitly because the data is binary, and a zero byte would
        // otherwise end the string early.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/data/" + name + ".sb",
                                  std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
    }

    // A person holding every need at the level, updated up to now.
    CatchUpZeb& MakeZeb(const char* id, float level = 0.3f)
    {
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        serialization::Array motives = database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 4);
        for (int i = 0; i < 4; ++i) {
            serialization::Object element = database->CreateObject();
            element.Set("motiveid", Symbol(kCatchUpMotives[i]));
            element.Set<float>("value", level);
            motives.Set(i, element);
        }
        zeb.Set("motives", motives);
        qf::Ref<CatchUpZeb> person = new CatchUpZeb(&m_Scene, std::make_shared<ZebRecord>(nullptr, database, zeb));
        person->Init(Symbol(id), Symbol("OBJECT_ADULT"));
        // Drops whatever Init may have queued. Start begins an action only when it is the sole
        // entry, so a leftover one would keep the test's first action from beginning.
        person->m_ActionQueue.clear();
        person->SetPos(TileToWorld(Tile(3, 3, 0)));
        person->m_Active = true;
        // The stamp is in milliseconds and m_Now in seconds. Stamping with the current clock means
        // that the time to catch up is exactly what a test adds afterwards.
        person->m_LastUpdateTime = m_Now * 1000;
        m_Scene.m_People.push_back(person.get());
        // This reference keeps the person alive, so the returned one stays valid until m_People is
        // cleared. Ids may repeat: tests that loop over cases make a new person under the same id
        // each time.
        m_People.push_back(person);
        return *person;
    }

    // Queues the action and, for the first one, begins it live.
    ActionData& Start(ZebObject& person, const char* action, MapObject* target = nullptr)
    {
        ActionData& entry = Queue(person, action, target);
        if (person.m_ActionQueue.size() == 1)
            person.BeginZebAction();
        return entry;
    }

    // The scene's catch-up of one person, `seconds` after now.
    bool CatchUpFor(ZebObject& person, int64_t seconds, bool finish = true)
    {
        m_Now += seconds;
        Time::Get().SetFixedNowUTC(m_Now);
        person.SetAbstractUpdate(true);
        // The subtraction is done in 64-bit integers before the cast. A float near 1800000000 can
        // only step by 128, so casting each side first would lose the seconds being tested.
        const bool more = person.RestoreRealTimeActionState(float(m_Now - person.m_LastUpdateTime / 1000));
        if (finish)
            person.PostRestoreRealTimeActionState(float(m_Now - person.m_LastUpdateTime / 1000));
        return more;
    }

    // `seconds` of live play: frames of 40 ms, then the clock and the tick.
    void PlayLive(const std::vector<ZebObject*>& people, int64_t seconds)
    {
        for (int64_t second = 0; second < seconds; ++second) {
            // Twenty-five frames of 40 ms make up the 1000 ms that the tick then reports. People
            // take turns within each frame, so none runs a whole second ahead of another.
            for (int frame = 0; frame < 25; ++frame)
                for (ZebObject* person : people)
                    person->Update(40);
            // The clock moves before the tick, so the tick sees the second as over. m_Now stays at
            // the end of the played time, and a test comparing with a catch-up has to wind it
            // back.
            Time::Get().SetFixedNowUTC(++m_Now);
            for (ZebObject* person : people)
                person->UpdateGameTick(1000);
        }
    }

    static float Level(const ZebObject& person, const char* motive)
    {
        return person.GetZebRecord()->GetMotiveLevel(Symbol(motive));
    }
    // Returns -1 when there is no current action, which keeps an empty queue apart from an action
    // at its first phase, index 0.
    static int PhaseIndex(const ZebObject& person)
    {
        const ActionData* data = person.GetCurrentActionData();
        return data ? data->m_PhaseIndex : -1;
    }

    std::string m_Root;
    int64_t m_Now = 0;
    // The application's notification director, which the message box phase
    // queues its box with.
    MessageBoxTestApplication m_Application;
    test::InstalledMotiveFactory m_Motives;
    PhaseTimingData m_Timings;
    PhaseTimingData* m_TimingsBefore = nullptr;
    test::PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    std::vector<qf::Ref<ZebObject>> m_People;
};

TEST_F(CatchUp, NoTimeRunsTheSetUpAndAsksForNoOtherPass)
{
    CatchUpZeb& zeb = MakeZeb("zeb_none");
    Start(zeb, "ACTION_EAT");
    // Start has already brought the person to the feedback state. Moving it to idle first means
    // that finding feedback again below proves the set-up ran during the call.
    zeb.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    zeb.SetAbstractUpdate(true);
    EXPECT_FALSE(zeb.RestoreRealTimeActionState(0.0f));
    EXPECT_EQ(zeb.GetCurrentState(), Symbol(ZEB_STATE_FEEDBACK)) << "the phase's set-up ran again";
    EXPECT_EQ(zeb.GetZebActionID(), Symbol("ACTION_EAT"));
    EXPECT_EQ(PhaseIndex(zeb), 0);
    EXPECT_EQ(zeb.m_LastUpdateTime, kCatchUpStart * 1000);
}

// The cap is 7 × 86400 = 604800 s, or 604800000 ms. ACTION_LONG lasts 864000 s, longer than the
// cap, so a single phase takes up all the time granted and its elapsed time shows the amount.
TEST_F(CatchUp, ElapsedTimeIsCappedAtSevenDaysAndBadTimesCatchUpNothing)
{
    struct Case {
        const char* name;
        float seconds;
        int64_t usedMS;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinity counts as a bad time and yields nothing, whereas a million seconds is finite and is
    // cut to the cap. NaN needs its own row because every ordering comparison with it is false, so
    // a plain range check can let it through.
    const Case cases[] = {
        {"an hour", 3600.0f, 3600000},
        {"a million seconds", 1.0e6f, 604800000},
        {"just over seven days", 604801.0f, 604800000},
        {"negative", -30.0f, 0},
        {"not a number", nan, 0},
        {"infinite", std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpZeb& zeb = MakeZeb("zeb_bounds");
        Start(zeb, "ACTION_LONG");
        zeb.SetAbstractUpdate(true);
        EXPECT_FALSE(zeb.RestoreRealTimeActionState(c.seconds));
        EXPECT_EQ(zeb.m_LastUpdateTime - kCatchUpStart * 1000, c.usedMS);
        EXPECT_EQ(zeb.m_PhaseElapsedTime, c.usedMS);
        // The finishing step takes the same bad times as nothing.
        const float before = Level(zeb, "MOTIVE_HUNGER");
        // For a bad time the same value goes to the finishing step, and for a good one zero does.
        // Either way no time may pass, so the hunger level must stay put.
        zeb.PostRestoreRealTimeActionState(c.usedMS == 0 ? c.seconds : 0.0f);
        EXPECT_FLOAT_EQ(Level(zeb, "MOTIVE_HUNGER"), before);
        EXPECT_EQ(zeb.GetZebActionID(), Symbol("ACTION_LONG"));
    }
}

TEST_F(CatchUp, AtMostFiftyActionsAPass)
{
    CatchUpZeb& zeb = MakeZeb("zeb_idles");
    for (int i = 0; i < 60; ++i)
        Queue(zeb, "ACTION_IDLE");
    // The idles were queued without being begun, so the pass starts from an untouched queue. It
    // takes 50 of the 60 and leaves 10, and it still returns false: reaching the limit does not
    // ask for another pass.
    zeb.SetAbstractUpdate(true);
    EXPECT_FALSE(zeb.RestoreRealTimeActionState(3600.0f));
    EXPECT_EQ(zeb.GetActionQueue().size(), 10u);
    EXPECT_EQ(zeb.m_LastUpdateTime, kCatchUpStart * 1000) << "idling uses no time";
}

TEST_F(CatchUp, CelebrationIsSetAsideAndQueuedAtTheEnd)
{
    CatchUpZeb& zeb = MakeZeb("zeb_party");
    Start(zeb, "ACTION_CHORE");
    Start(zeb, "ACTION_CHEER");
    // The chore needs 30 s of the 100 s, and the 5 s cheer would be over as well if it were caught
    // up the same way. Leaving out the finishing step shows the moment between, when the cheer is
    // in m_PendingAction and no longer in the queue.
    EXPECT_FALSE(CatchUpFor(zeb, 100, false));
    EXPECT_TRUE(zeb.GetActionQueue().empty());
    EXPECT_EQ(zeb.m_PendingAction, Symbol("ACTION_CHEER"));
    zeb.PostRestoreRealTimeActionState(float(m_Now - zeb.m_LastUpdateTime / 1000));
    EXPECT_EQ(zeb.GetZebActionID(), Symbol("ACTION_CHEER"));
    EXPECT_EQ(zeb.GetCurrentState(), Symbol(ZEB_STATE_FEEDBACK)) << "begun live";
    EXPECT_EQ(zeb.m_PendingAction, Symbol());
    EXPECT_FALSE(zeb.IsAbstractUpdate());
    EXPECT_EQ(zeb.m_LastUpdateTime, m_Now * 1000);

    // A queue left empty idles.
    CatchUpZeb& done = MakeZeb("zeb_done");
    Start(done, "ACTION_CHORE");
    CatchUpFor(done, 100);
    EXPECT_EQ(done.GetZebActionID(), Symbol("ACTION_IDLE"));
}

TEST_F(CatchUp, PartnersMeetOnlyOnceBothHaveCaughtUp)
{
    CatchUpZeb& host = MakeZeb("zeb_host");
    CatchUpZeb& guest = MakeZeb("zeb_guest");
    // The host starts with its 10 s chat, while the guest's first phase is already the meeting.
    // That is why only the guest is waiting before any catch-up.
    Start(host, "ACTION_HOST", &guest);
    Start(guest, "ACTION_GUEST", &host);
    ASSERT_EQ(guest.GetCurrentState(), Symbol(ZEB_STATE_WAIT));
    m_Now += 60;
    Time::Get().SetFixedNowUTC(m_Now);
    host.SetAbstractUpdate(true);
    guest.SetAbstractUpdate(true);

    // The guest waits while its host is still chatting.
    EXPECT_TRUE(guest.RestoreRealTimeActionState(60.0f));
    EXPECT_EQ(guest.GetCurrentState(), Symbol(ZEB_STATE_WAIT));
    EXPECT_EQ(guest.m_LastUpdateTime, kCatchUpStart * 1000);
    // The host chats and waits at the meeting; the guest passes it and both
    // go on.
    EXPECT_TRUE(host.RestoreRealTimeActionState(60.0f));
    EXPECT_EQ(host.GetZebPhaseID(), Symbol(PHASE_SYNC));
    // The order of guest, host, guest matters. Only after the host has reached the meeting can
    // this pass take the guest through it and its 5 s chat, and it moves the waiting host on to
    // index 2 as well.
    EXPECT_FALSE(guest.RestoreRealTimeActionState(60.0f));
    EXPECT_TRUE(guest.GetActionQueue().empty()) << "the guest's chat is done";
    EXPECT_EQ(PhaseIndex(host), 2) << "the host is past the meeting";

    // A partner waiting at another label is never met.
    CatchUpZeb& caller = MakeZeb("zeb_caller");
    CatchUpZeb& stranger = MakeZeb("zeb_stranger");
    // The stranger begins first, so it is already at its own meeting when the caller arrives. The
    // caller is therefore held up by the label and not by a partner still on the way.
    Start(stranger, "ACTION_STRANGER", &caller);
    Start(caller, "ACTION_GUEST", &stranger);
    caller.SetAbstractUpdate(true);
    EXPECT_TRUE(caller.RestoreRealTimeActionState(30.0f));
    EXPECT_EQ(caller.GetCurrentState(), Symbol(ZEB_STATE_WAIT));
    EXPECT_EQ(caller.GetZebPhaseID(), Symbol(PHASE_SYNC));
}

TEST_F(CatchUp, WhatUsesTheTimeAndWhatDoesNot)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        int64_t seconds;
        // The action and phase the person stands at, the time stamp moved
        // on and the fun gained.
        const char* action;
        int phase;
        int64_t stampSeconds;
        float fun;
    };
    // The chore lasts 30 s, so one given 20 s is still current at phase 0. In the endless loop 100
    // s is 14 cycles of 7 s with 2 s left over, and index 1 is the timed phase inside the loop.
    const Case cases[] = {
        // Hidden actions consume no time: the chore still gets all 20 s,
        // though the time stamp moves on by both.
        {"hidden", "ACTION_HIDDEN", "ACTION_CHORE", 20, "ACTION_CHORE", 0, 40, 0.0f},
        // A message box keeps all the time: the action waits for the player.
        {"message box", "ACTION_MESSAGE", "ACTION_CHORE", 40, "ACTION_MESSAGE", 0, 40, 0.0f},
        // A loop that may not run here consumes the time with its needs.
        {"live-only loop", "ACTION_RADIO", "ACTION_CHORE", 40, "ACTION_RADIO", 1, 0, 0.2f},
        // A loop of no length uses no time, and the catch-up goes on.
        {"empty loop", "ACTION_EMPTY_LOOP", "ACTION_CHORE", 20, "ACTION_CHORE", 0, 20, 0.0f},
        // A loop without an end repeats whole cycles for all the time.
        {"endless loop", "ACTION_ENDLESS_LOOP", "ACTION_CHORE", 100, "ACTION_ENDLESS_LOOP", 1, 100, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatchUpZeb& zeb = MakeZeb("zeb_time");
        Start(zeb, c.first);
        Start(zeb, c.second);
        const float fun = Level(zeb, "MOTIVE_FUN");
        // The finishing step is left out because it brings the stamp up to now, which would hide
        // how far the first step moved it.
        CatchUpFor(zeb, c.seconds, false);
        EXPECT_EQ(zeb.GetZebActionID(), Symbol(c.action));
        EXPECT_EQ(PhaseIndex(zeb), c.phase);
        EXPECT_EQ(zeb.m_LastUpdateTime - kCatchUpStart * 1000, c.stampSeconds * 1000);
        EXPECT_NEAR(Level(zeb, "MOTIVE_FUN") - fun, c.fun, 1e-5f);
        // MakeZeb stamps a person with m_Now, so the clock goes back for the next person to begin
        // at kCatchUpStart, from which the stamps are measured.
        m_Now = kCatchUpStart;
        Time::Get().SetFixedNowUTC(m_Now);
    }
}

TEST_F(CatchUp, PostureSteppingThatGetsNowhereTakesTheTargetPosture)
{
    CatchUpZeb& zeb = MakeZeb("zeb_sit");
    zeb.m_StuckPosture = true;
    Start(zeb, "ACTION_SIT_DOWN");
    CatchUpFor(zeb, 4, false);
    // The count must match the limit exactly: the catch-up tries the stepping that many times,
    // then sets the target posture itself.
    EXPECT_EQ(zeb.m_PostureRounds, ZebObject::kMaxIdlePostureRounds);
    EXPECT_EQ(zeb.GetPosture(), Symbol(POSTURE_SITTING_FLOOR));
    EXPECT_EQ(PhaseIndex(zeb), 1) << "the catch-up went on";
    // The futile rounds cost no time. All 4 s go to the 10 s animation that follows, which is
    // therefore still running.
    EXPECT_EQ(zeb.m_PhaseElapsedTime, 4000);
}

TEST_F(CatchUp, WalksJumpToTheirDestination)
{
    CatchUpZeb& zeb = MakeZeb("zeb_walk");
    // The destination has to be in the entry before the action begins. Start would begin it at
    // once, so queueing and beginning are done separately here.
    Queue(zeb, "ACTION_STROLL").m_ArgTile = Tile(9, 12, 0);
    zeb.BeginZebAction();
    CatchUpFor(zeb, 2, false);
    EXPECT_EQ(zeb.GetTilePosition(), Tile(9, 12, 0));
    EXPECT_EQ(PhaseIndex(zeb), 1);
    EXPECT_EQ(zeb.m_PhaseElapsedTime, 2000) << "the walk itself took no time";

    // Somewhere it cannot walk to fails the walk and ends the action.
    CatchUpZeb& lost = MakeZeb("zeb_lost");
    Queue(lost, "ACTION_STROLL").m_ArgTile = Tile(90, 12, 0);
    lost.BeginZebAction();
    // This one includes the finishing step, which puts the idle action in place once the failed
    // stroll has left the queue empty. The person is still on the tile MakeZeb placed it on.
    CatchUpFor(lost, 2);
    EXPECT_EQ(lost.GetTilePosition(), Tile(3, 3, 0));
    EXPECT_EQ(lost.GetZebActionID(), Symbol("ACTION_IDLE"));
}

TEST_F(CatchUp, CatchingUpEndsWhereLivePlayWould)
{
    // Held by a reference outside the loop, since the cases keep only a plain pointer to it.
    qf::Ref<MapObject> shower(new MapObject(Symbol("OBJECT_ABSTRACT_SHOWER"), Symbol("shower")));
    shower->SetPos(TileToWorld(Tile(5, 5, 0)));
    struct Case {
        const char* action;
        MapObject* target;
        int64_t seconds;
        // The action after the time, with its phase index.
        const char* then;
        int phase;
    };
    // Sleep stops exactly at its length and must still be current, while eating runs 10 s past its
    // 600 s and gives way to idling. The television's 1190 s are 19 programmes of 60 s and 50 s of
    // the twentieth, so it stands at index 1. The shower is left halfway through its 900 s.
    const Case cases[] = {
        {"ACTION_SLEEP", nullptr, 7200, "ACTION_SLEEP", 0},
        {"ACTION_EAT", nullptr, 610, "ACTION_IDLE", 0},
        {"ACTION_TV", nullptr, 1190, "ACTION_TV", 1},
        {"ACTION_SHOWER", shower.get(), 450, "ACTION_SHOWER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        m_Now = kCatchUpStart;
        Time::Get().SetFixedNowUTC(m_Now);
        CatchUpZeb& live = MakeZeb("zeb_live");
        CatchUpZeb& away = MakeZeb("zeb_away");
        for (ZebObject* zeb : {static_cast<ZebObject*>(&live), static_cast<ZebObject*>(&away)}) {
            Start(*zeb, c.action, c.target);
            int64_t total = 0;
            zeb->GetCurrentActionCompletionMS(total, 0);
        }
        PlayLive({&live}, c.seconds);
        // Live play moved m_Now to the end of the time. Winding it back lets CatchUpFor add the
        // same seconds and finish at the same instant, which the comparison of the stamps needs.
        m_Now = kCatchUpStart;
        CatchUpFor(away, c.seconds);
        for (ZebObject* zeb : {static_cast<ZebObject*>(&live), static_cast<ZebObject*>(&away)}) {
            EXPECT_EQ(zeb->GetZebActionID(), Symbol(c.then)) << zeb->GetID().c_str();
            EXPECT_EQ(PhaseIndex(*zeb), c.phase) << zeb->GetID().c_str();
        }
        // The levels are compared with a tolerance because the two ways reach them through
        // different sums of floats.
        for (const char* motive : kCatchUpMotives)
            EXPECT_NEAR(Level(away, motive), Level(live, motive), 1e-3f) << motive;
        // Guards against an empty success: two people whose needs never moved would also agree.
        // The starting sum is four needs at MakeZeb's default of 0.3.
        EXPECT_NE(Level(away, "MOTIVE_HUNGER") + Level(away, "MOTIVE_ENERGY") + Level(away, "MOTIVE_HYGIENE") +
                      Level(away, "MOTIVE_FUN"),
                  4 * 0.3f)
            << "the needs changed";
        EXPECT_EQ(away.m_LastUpdateTime, live.m_LastUpdateTime);
        // Both lists are emptied, as MakeZeb adds to each, so that the next case's pair has the
        // scene to itself.
        m_People.clear();
        m_Scene.m_People.clear();
    }
}

} // namespace
} // namespace qf::app
