// The animation phases of a person: loop stages and their counts, the end
// request, random variations kept in step with a partner, timed and
// one-shot feedback, animation triggers and vocalisations.
#include "people/live/ZebObject.h"

#include "TestSupport.h"
#include "game/Time.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/TownValueReward.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/RandomAnimComponent.h"
#include "people/live/ZebLoopAnimations.h"
#include "qf/serialization/Database.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ZebRecord.h"
#include "RecordingSoundManager.h"
#include "sound/AudioData.h"
#include "symbols/UpdatableDatabase.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using test::PeopleTestActions;
using test::PeopleTestLot;

// A person that records the animations asked of it, the sounds, the
// actions it ends and what later work would do.
class LoopAnimZeb : public ZebObject {
public:
    using ZebObject::SetAnimation;
    using ZebObject::ZebObject;

    // The name is noted before the real method runs, so anything that method asks for in turn
    // lands later in m_Anims. The request still goes through, which lets the phases under test
    // advance as they would for an ordinary person.
    void SetAnimation(const Animation& request, bool force) override
    {
        m_Anims.push_back(request.m_Anim);
        ZebObject::SetAnimation(request, force);
    }
    // Counts the call and then really ends the action. RunLoop watches the count, because once the
    // action has ended the phase at the front no longer tells how the loop went.
    void EndZebAction() override
    {
        ++m_EndedActions;
        ZebObject::EndZebAction();
    }
    // Replaces the real feedback instead of passing it on: only the action's id is kept, so a test
    // can tell that a phase fell back to its feedback without that feedback having any effect.
    void PerformPhaseFeedback(const Symbol& actionId, const Phase& phase) override
    {
        (void)phase;
        m_Feedbacks.push_back(actionId);
    }
    // Records the request and passes it on, so tests can count requests here and read what reached
    // the sound handle separately.
    void PlaySound(const Symbol& sound) override
    {
        m_Sounds.push_back(sound);
        ZebObject::PlaySound(sound);
    }
    // Keeps the level without storing it in the person. Needs therefore never change during a
    // test, and each of many lowerings starts from the same half.
    void SetMotiveLevel(const Symbol& motive, float level) override { m_MotiveSets.emplace_back(motive, level); }
    // Only counts; no treasure is handed out.
    void AwardTreasure() override { ++m_Treasures; }

    // The recordings below stay in call order and are emptied only by the tests, which clear them
    // wherever setting up has already added entries.
    std::vector<Symbol> m_Anims;
    std::vector<Symbol> m_Feedbacks;
    std::vector<Symbol> m_Sounds;
    std::vector<std::pair<Symbol, float>> m_MotiveSets;
    int m_EndedActions = 0;
    int m_Treasures = 0;
};

// A record that holds an id and no motives. Tests rely on that: a need the record lacks reads as
// 0.5.
std::shared_ptr<ZebRecord> LoopAnimRecord(const char* id)
{
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zeb = database->CreateObject();
    zeb.Set("zebid", Symbol(id));
    return std::make_shared<ZebRecord>(nullptr, database, zeb);
}

// The fixture builds every action in code and names each after the behaviour it provokes. Most
// phases under test are followed by a support phase, so that finishing the phase shows as a change
// of phase id, while ending the whole action shows in m_EndedActions.
class LoopAnim : public PeopleTestLot {
protected:
    void SetUp() override
    {
        PeopleTestLot::SetUp();
        // The idle action waits in its idle phase, as the shipped one does,
        // so that making a person ends no action.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE", 5);
        // Loops named from a base name, each followed by a phase that keeps
        // running (a support animation).
        AddLoop("ACTION_LOOP_SEQUENCE", 3, 2);
        // With -1 the sequence key is left out, so the loop stage has no number and repeats one
        // clip, ANIM_X_LOOP, three times.
        AddLoop("ACTION_LOOP_PLAIN", -1, 3);
        // A stored count of 0 differs from a missing one: there is nothing to loop, so the outro
        // follows the intro at once. The next action expects the same of a negative count.
        AddLoop("ACTION_LOOP_EMPTY_SEQUENCE", 0, 2);
        AddLoop("ACTION_LOOP_NEGATIVE_SEQUENCE", -5, 2);
        // Three repeats leave room to see passing out stop early, after one loop.
        AddLoop("ACTION_PASSOUT", -1, 3);
        AddLoop("ACTION_PROPOSEMARRIAGE", -1, 1);
        // Here the clip is set on the phase itself and not in its extra settings, and there is no
        // base name from which an intro or outro could be made.
        serialization::Object plain = m_Actions.Add("ACTION_LOOP_CLIP_ONLY");
        PeopleTestActions::AddPhase(plain, "PHASE_LOOPANIM", 5).Set("anim", Symbol("ANIM_EAT"));
        AddRandom("ACTION_TEST_RANDOM");
        // The same variations under another id, so any difference in behaviour can come only from
        // the action being a conversation dance.
        AddRandom("ACTION_CONVERSATION_DANCE");
        serialization::Object none = m_Actions.Add("ACTION_TEST_NO_VARIATIONS");
        PeopleTestActions::AddPhase(none, "PHASE_RANDOMANIM", 10);
        serialization::Object support = m_Actions.Add("ACTION_TEST_SUPPORT");
        PeopleTestActions::AddPhase(support, "PHASE_SUPPORTANIM", 100);
        // These three share one shape because the tests tell them apart by action id alone. The
        // support phase behind the single animation shows when the first one ends.
        for (const char* id : {"ACTION_TEST_FEEDBACK", "ACTION_FART", "ACTION_TEST_FISH"}) {
            serialization::Object feedback = m_Actions.Add(id);
            PeopleTestActions::AddPhase(feedback, "PHASE_SINGLEANIM", 0);
            PeopleTestActions::AddPhase(feedback, "PHASE_SUPPORTANIM", 100);
        }
        // Installing comes after all the actions are added, so the factory is handed the complete
        // set.
        m_Actions.Install(m_Factory);
    }
    // The clock is shared by the whole program, so a time fixed by one test is released here even
    // when that test stopped at a failed assertion.
    void TearDown() override
    {
        Time::Get().ClearFixedNowUTC();
        PeopleTestLot::TearDown();
    }

    // Builds a loop with sequence numbered clips per pass and repeats passes. A sequence of 3 with
    // 2 repeats gives 1 intro, 3 x 2 loops and 1 outro, 8 animations in all.
    void AddLoop(const char* id, int sequence, int repeats)
    {
        serialization::Object action = m_Actions.Add(id);
        serialization::Object extra = PeopleTestActions::PhaseExtra(PeopleTestActions::AddPhase(action, "PHASE_LOOPANIM", -1));
        extra.Set("anim_name", CString("ANIM_X"));
        extra.Set<int32_t>("loop_repeats", repeats);
        // Only -1 means "leave the key out"; 0 and -5 are stored as given, because the tests need
        // those values to reach the loop code.
        if (sequence != -1)
            extra.Set<int32_t>("sequence_count", sequence);
        PeopleTestActions::AddPhase(action, "PHASE_SUPPORTANIM", 100);
    }
    // Five variations cover the three ways a partner can be treated: the first three let it draw
    // its own, the fourth names its clip, and the fifth hides the person and leaves the partner
    // without an animation.
    void AddRandom(const char* id)
    {
        serialization::Object action = m_Actions.Add(id);
        serialization::Object phase = PeopleTestActions::AddPhase(action, "PHASE_RANDOMANIM", 100);
        serialization::Array variations = test::ObjectArray(PeopleTestActions::PhaseExtra(phase), "anim_variations");
        for (const char* anim : {"ANIM_V1", "ANIM_V2", "ANIM_V3"})
            test::AppendObject(variations).Set("anim", Symbol(anim));
        // A partner's clip named here takes the place of a draw, so the partner plays
        // ANIM_V4_PARTNER whenever the person plays ANIM_V4.
        serialization::Object synced = test::AppendObject(variations);
        synced.Set("anim", Symbol("ANIM_V4"));
        synced.Set("anim_synced", Symbol("ANIM_V4_PARTNER"));
        // Both visibility settings are off: the person is hidden while this plays, and so is the
        // partner.
        serialization::Object alone = test::AppendObject(variations);
        alone.Set("anim", Symbol("ANIM_V5"));
        alone.Set("visibility", false);
        alone.Set("sync_visibility", false);
    }

    // Makes a person with an empty queue on the tile. The scene's list holds a plain pointer, not
    // a reference, so a test that makes people in a loop must clear m_People before the returned
    // reference goes.
    qf::Ref<LoopAnimZeb> MakeLoopZeb(const char* id, const Tile& tile, bool active = true)
    {
        qf::Ref<LoopAnimZeb> person = new LoopAnimZeb(&m_Scene, LoopAnimRecord(id));
        person->Init(Symbol(id), Symbol("OBJECT_ADULT"));
        // Drops whatever Init queued, so that the action a test queues next is the one at the
        // front.
        person->m_ActionQueue.clear();
        person->SetObjectFlags(MapObject::ObjectZeb);
        person->SetPos(TileToWorld(tile));
        if (active) {
            person->m_Active = true;
            m_Scene.m_People.push_back(person.get());
        }
        return person;
    }

    // Runs the loop phase of the action at the front until it ends.
    static void RunLoop(LoopAnimZeb& person, int endRequestAfter, bool interrupted)
    {
        // Animations from making and queueing the person are dropped, so the list begins with the
        // loop's own first stage.
        person.m_Anims.clear();
        // A failed assertion returns from this helper only; the calling test goes on and fails on
        // its own expectations.
        ASSERT_TRUE(person.BeginLoopAnim(person.GetZebActionID(), person.GetZebPhase()));
        // The limit of 50 frames keeps a loop that never ends from hanging the test. The longest
        // case needs far fewer, since each update moves on by one animation.
        for (int frame = 0; frame < 50 && person.GetZebPhaseID() == Symbol(PHASE_LOOPANIM) &&
                            person.m_EndedActions == 0;
             ++frame) {
            // The request is made before the frame's update, so that update already acts on it.
            // With 0 the intro is followed by the outro; with 2 the updates of frames 0 and 1
            // start two loops and that of frame 2 starts the outro. A value of -1 matches no
            // frame.
            if (frame == endRequestAfter) {
                person.GetLoopAnimations().GetLoopState().m_EndRequested = true;
                person.SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted, interrupted);
            }
            person.ZebUpdateLoopAnim(40);
        }
    }

    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

// Turns symbols into strings so that a failed comparison prints readable names.
std::vector<std::string> LoopAnimNames(const std::vector<Symbol>& anims)
{
    std::vector<std::string> names;
    for (const Symbol& anim : anims)
        names.emplace_back(anim.c_str());
    return names;
}

// Covers the order and number of the stages, with and without a sequence, and what an end request
// does at different moments. A plain request skips the remaining loops but still plays the outro;
// an interruption ends the action as well.
TEST_F(LoopAnim, StagesPlayIntroLoopsAndOutro)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* action;
        // Frames after which the end is requested; -1 never.
        int endAfter;
        bool interrupted;
        Names anims;
        bool actionEnded;
    } cases[] = {
        {"ACTION_LOOP_SEQUENCE", -1, false,
         {"ANIM_X_INTRO", "ANIM_X_LOOP_1", "ANIM_X_LOOP_2", "ANIM_X_LOOP_3", "ANIM_X_LOOP_1", "ANIM_X_LOOP_2",
          "ANIM_X_LOOP_3", "ANIM_X_OUTRO"},
         false},
        {"ACTION_LOOP_PLAIN", -1, false, {"ANIM_X_INTRO", "ANIM_X_LOOP", "ANIM_X_LOOP", "ANIM_X_LOOP", "ANIM_X_OUTRO"},
         false},
        {"ACTION_LOOP_EMPTY_SEQUENCE", -1, false, {"ANIM_X_INTRO", "ANIM_X_OUTRO"}, false},
        {"ACTION_LOOP_NEGATIVE_SEQUENCE", -1, false, {"ANIM_X_INTRO", "ANIM_X_OUTRO"}, false},
        {"ACTION_LOOP_PLAIN", 0, false, {"ANIM_X_INTRO", "ANIM_X_OUTRO"}, false},
        {"ACTION_LOOP_PLAIN", 2, false, {"ANIM_X_INTRO", "ANIM_X_LOOP", "ANIM_X_LOOP", "ANIM_X_OUTRO"}, false},
        // The interrupted action ends after its outro and the person idles.
        {"ACTION_LOOP_PLAIN", 1, true, {"ANIM_X_INTRO", "ANIM_X_LOOP", "ANIM_X_OUTRO", "ANIM_IDLE"}, true},
    };
    for (const Case& c : cases) {
        qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
        QueueAtPhase(*person, c.action, nullptr, 0);
        RunLoop(*person, c.endAfter, c.interrupted);
        EXPECT_EQ(LoopAnimNames(person->m_Anims), c.anims) << c.action << " end after " << c.endAfter;
        EXPECT_EQ(person->m_EndedActions != 0, c.actionEnded) << c.action;
        // The next phase is checked only while the action is still there: after an interruption
        // the front of the queue no longer belongs to it.
        if (!c.actionEnded) {
            EXPECT_EQ(person->GetZebPhaseID(), Symbol(PHASE_SUPPORTANIM)) << c.action;
        }
        m_Scene.m_People.clear();
    }
}

// The person's energy is 0.5 throughout. Against a danger level of 0.1 it is already above, so the
// first loop is also the last; against 0.9 it stays below and all three repeats play.
TEST_F(LoopAnim, PassingOutEndsAtTheNextPassOnceEnergyIsAboveDanger)
{
    test::InstalledMotiveFactory motives;
    // A person without motives holds every need at half.
    struct Case {
        float danger;
        size_t loops;
    } cases[] = {{0.1f, 1}, {0.9f, 3}};
    for (const Case& c : cases) {
        motives->m_Danger = c.danger;
        qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
        QueueAtPhase(*person, "ACTION_PASSOUT", nullptr, 0);
        RunLoop(*person, -1, false);
        const std::vector<Symbol>& anims = person->m_Anims;
        EXPECT_EQ(size_t(std::count(anims.begin(), anims.end(), Symbol("ANIM_X_LOOP"))), c.loops) << c.danger;
        EXPECT_EQ(anims.back(), Symbol("ANIM_X_OUTRO"));
        m_Scene.m_People.clear();
    }
}

TEST_F(LoopAnim, AProposalChoosesItsOutroByTheRingsSuccessRate)
{
    // Rings whose success rate is sure and hopeless, with their own
    // animation text.
    const std::string folder = zt::MakeTempDir("loopanim-rings");
    test::ObjectsDatabaseBuilder types;
    // The two rates are the ends of the scale, so nearly every outcome is known in advance and the
    // counts below can be tight.
    for (const auto& [id, rate] : {std::pair<const char*, int>{"OBJECT_RING_SURE", 100}, {"OBJECT_RING_HOPELESS", 0}}) {
        serialization::Object ring = types.AddType(id);
        serialization::Object extra = types.GetDatabase().CreateObject();
        extra.Set<int32_t>("success_rate", rate);
        // This text is put into the outro's name: RING2 gives ANIM_SOCIAL_RING2_PROPOSE_SUCCESS or
        // its FAILURE twin. The partner's outro does not carry it.
        extra.Set("anim_bit", CString("RING2"));
        ring.Set("extra", extra);
    }
    ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));

    // A fixed seed makes the draws, and so the number of failures, the same on every run.
    Random::Seed(5);
    struct Case {
        const char* ring;
        // The bounds are out of 50 proposals. The sure ring may not fail once, while the hopeless
        // one may still succeed up to five times.
        int minFailures;
        int maxFailures;
    } cases[] = {{"OBJECT_RING_SURE", 0, 0}, {"OBJECT_RING_HOPELESS", 45, 50}};
    for (const Case& c : cases) {
        int failures = 0;
        for (int proposal = 0; proposal < 50; ++proposal) {
            qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
            // The ring is passed as the entry's fourth argument, which is where the proposal looks
            // for its success rate and animation text.
            QueueAtPhase(*person, "ACTION_PROPOSEMARRIAGE", nullptr, 0).m_Arg4 = Symbol(c.ring);
            RunLoop(*person, -1, false);
            // The loop reports a refusal through this flag, and both outros are checked against
            // it, so the person's and the partner's animations cannot disagree about the result.
            const bool failed = person->GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
            failures += failed;
            EXPECT_EQ(person->m_Anims.back(),
                      Symbol(failed ? "ANIM_SOCIAL_RING2_PROPOSE_FAILURE" : "ANIM_SOCIAL_RING2_PROPOSE_SUCCESS"));
            EXPECT_EQ(person->GetLoopAnimations().GetLoopState().m_ChosenSupportOutro,
                      Symbol(failed ? "ANIM_SOCIAL_PROPOSE_FAILURE_LISTEN" : "ANIM_SOCIAL_PROPOSE_SUCCESS_LISTEN"));
            // The next loop begins without the chosen outros.
            person->UnsetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
            // The plain loop is queued behind the proposal, and erasing the front entry then
            // brings it forward. The same person must be used again, since a new one could not
            // show a chosen outro left over from the proposal.
            QueueAtPhase(*person, "ACTION_LOOP_PLAIN", nullptr, 0);
            person->m_ActionQueue.erase(person->m_ActionQueue.begin());
            person->m_Anims.clear();
            RunLoop(*person, -1, false);
            EXPECT_EQ(person->m_Anims.back(), Symbol("ANIM_X_OUTRO"));
            m_Scene.m_People.clear();
        }
        EXPECT_GE(failures, c.minFailures) << c.ring;
        EXPECT_LE(failures, c.maxFailures) << c.ring;
    }
}

// Checks the naming without running a person. The stages are 0 for the intro, 1 for the loop and 2
// for the outro, and the last number of the default name counts only for stage 1.
TEST_F(LoopAnim, LoopNamesComeFromKeysThenTheBaseName)
{
    const Phase phase{Symbol(PHASE_LOOPANIM)};
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetDefaultAnimForStage(1, "ANIM_X", 2), Symbol("ANIM_X_LOOP_2"));
    // An index of -1 stands for a loop without a sequence and adds no number.
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetDefaultAnimForStage(1, "ANIM_X", -1), Symbol("ANIM_X_LOOP"));
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetDefaultAnimForStage(0, "ANIM_X", 2), Symbol("ANIM_X_INTRO"));
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetDefaultAnimForStage(2, "ANIM_X", 2), Symbol("ANIM_X_OUTRO"));
    // A phase without keys or base name has no animation; a chosen outro wins.
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(phase, 1, -1, "", Symbol()), Symbol());
    // The chosen name is used even though the phase itself offers nothing for the outro.
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(phase, 2, -1, "", Symbol("ANIM_CHOSEN")), Symbol("ANIM_CHOSEN"));
    // A phase that names only its clip loops that clip, without intro or
    // outro; its support has none.
    const Phase& clipOnly = m_Factory.GetAction(Symbol("ACTION_LOOP_CLIP_ONLY"))->GetPhase(0);
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(clipOnly, 1, -1, "", Symbol()), Symbol("ANIM_EAT"));
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(clipOnly, 0, -1, "", Symbol()), Symbol());
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(clipOnly, 2, -1, "", Symbol()), Symbol());
    // The prefix selects the partner's side of the phase. The clip belongs to the person alone, so
    // it must not be taken for the partner's.
    EXPECT_EQ(ZebLoopAnimations::LoopAnimGetAnimsImpl(clipOnly, 1, -1, "support_", Symbol()), Symbol());
}

TEST_F(LoopAnim, APartnerDrawsAnotherVariationAndRecordsIt)
{
    qf::Ref<LoopAnimZeb> partner = MakeLoopZeb("ZEB_B", Tile(5, 4, 0));
    qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
    // The partner needs an entry of its own that targets the person: its draw is recorded in that
    // entry's m_ArgIndex.
    QueueAtPhase(*partner, "ACTION_TEST_SUPPORT", person.get(), 0);
    ActionData& own = QueueAtPhase(*person, "ACTION_TEST_RANDOM", partner.get(), 0);
    Random::Seed(3);
    const Phase& phase = person->GetZebPhase();
    // Repeated draws give each of the five variations a chance to come up, so that all three
    // branches below are exercised.
    for (int draw = 0; draw < 40; ++draw) {
        person->m_Anims.clear();
        partner->m_Anims.clear();
        // Reset before each draw, so a number found afterwards could only come from the draw just
        // made.
        own.m_ArgIndex = 0;
        person->SetRandomAnim();
        ASSERT_EQ(person->m_Anims.size(), 1u);
        // The component's index counts from 1, while GetAnimVariation counts from 0: an index of 4
        // is variation 3, ANIM_V4.
        const int index = person->GetLoopAnimations().GetRandomAnim()->m_Index - 1;
        const Phase::AnimVariant& chosen = phase.GetAnimVariation(index);
        ASSERT_EQ(person->m_Anims[0], chosen.m_Anim);
        EXPECT_EQ(own.m_ArgIndex, 0) << "the person's own draw is not recorded";
        EXPECT_EQ(person->IsHidden(), !chosen.m_Visibility);
        const int partnerRecorded = partner->GetCurrentActionData()->m_ArgIndex;
        // An empty synced name with synced visibility leaves the partner free to draw. The
        // recorded number again counts from 1, so 2 means ANIM_V2, and 0 would mean that nothing
        // was recorded.
        if (!chosen.m_AnimSynced.c_str()[0] && chosen.m_SyncVisibility) {
            ASSERT_EQ(partner->m_Anims.size(), 1u);
            ASSERT_GT(partnerRecorded, 0);
            EXPECT_EQ(partner->m_Anims[0], phase.GetAnimVariation(partnerRecorded - 1).m_Anim);
        } else if (chosen.m_AnimSynced.c_str()[0]) {
            ASSERT_EQ(partner->m_Anims.size(), 1u);
            EXPECT_EQ(partner->m_Anims[0], chosen.m_AnimSynced);
        } else {
            EXPECT_TRUE(partner->m_Anims.empty());
            EXPECT_TRUE(partner->IsHidden());
        }
        // Shows the partner again; otherwise one hidden draw would make the later hidden checks
        // pass by themselves.
        partner->UnsetRuntimeFlag(MapObject::kRuntimeFlagHidden);
    }
    // Each holds the other as its target: let go so both can go.
    person->m_ActionQueue.clear();
    partner->m_ActionQueue.clear();
}

// While the partner plays a standing animation the person idles instead of playing a variation. A
// partner already idling does not cause this, and neither does any partner in the dance.
TEST_F(LoopAnim, APartnerPlayingStandingMakesThePersonIdleExceptWhenDancing)
{
    struct Case {
        const char* action;
        const char* partnerAnim;
        bool idles;
    } cases[] = {
        {"ACTION_TEST_RANDOM", "ANIM_DANCE", true},
        {"ACTION_TEST_RANDOM", "ANIM_IDLE", false},
        {"ACTION_CONVERSATION_DANCE", "ANIM_DANCE", false},
    };
    for (const Case& c : cases) {
        qf::Ref<LoopAnimZeb> partner = MakeLoopZeb("ZEB_B", Tile(5, 4, 0));
        qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
        QueueAtPhase(*partner, "ACTION_TEST_SUPPORT", person.get(), 0);
        QueueAtPhase(*person, c.action, partner.get(), 0);
        // Set directly instead of being played, so the update sees exactly this animation on the
        // partner.
        partner->m_CurrentAnim = Symbol(c.partnerAnim);
        person->m_Anims.clear();
        // A long phase with no time spent keeps the update from ending it, leaving the partner's
        // animation as the only thing that decides.
        person->m_PhaseLength = 100000;
        person->m_PhaseElapsedTime = 0;
        person->ZebUpdateRandomAnim(40);
        // One animation is expected in every case; only whether it is the idle one differs.
        ASSERT_EQ(person->m_Anims.size(), 1u) << c.action;
        EXPECT_EQ(person->m_Anims[0] == Symbol("ANIM_IDLE"), c.idles) << c.action << " " << c.partnerAnim;
        // Each queue holds the other person as its target, so both are emptied to let the two be
        // released.
        person->m_ActionQueue.clear();
        partner->m_ActionQueue.clear();
        m_Scene.m_People.clear();
    }
}

// With nothing to draw from, the phase must perform its feedback exactly once and must not enter
// the random animation state, which would have no variation to play.
TEST_F(LoopAnim, APhaseWithoutVariationsFallsBackToItsFeedback)
{
    qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
    QueueAtPhase(*person, "ACTION_TEST_NO_VARIATIONS", nullptr, 0);
    person->BeginRandomAnim(Symbol("ACTION_TEST_NO_VARIATIONS"), person->GetZebPhase());
    ASSERT_EQ(person->m_Feedbacks.size(), 1u);
    EXPECT_NE(person->GetCurrentState(), Symbol(ZEB_STATE_RANDOMANIM));
}

TEST_F(LoopAnim, FeedbackEndsAtItsDeadlineOrItsAnimationsEnd)
{
    constexpr int64_t kNow = 1800000000;
    struct Case {
        const char* what;
        // A negative duration means the animation is played once and its own end decides; zero or
        // more sets a deadline.
        int durationMs;
        // Seconds after the start at which the frame runs.
        int64_t later;
        bool animating;
        bool interrupted;
        bool ended;
    } cases[] = {
        {"timed, before its deadline", 5000, 4, false, false, false},
        {"timed, at its deadline", 5000, 5, false, false, true},
        {"played once, still playing", -1, 0, true, false, false},
        {"played once, stopped", -1, 0, false, false, true},
        {"played once, interrupted", -1, 0, true, true, true},
    };
    for (const Case& c : cases) {
        Time::Get().SetFixedNowUTC(kNow);
        qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
        const midp::ReferenceCountedPointer<Model> model(new Model());
        person->SetModel(model.get());
        QueueAtPhase(*person, "ACTION_TEST_FEEDBACK", nullptr, 0);
        // The person's last update is in milliseconds and the fixed clock in seconds, hence the
        // factor. Both name the same moment when the feedback starts.
        person->m_LastUpdateTime = kNow * 1000;
        person->ZebFeedback(Symbol("ANIM_WAVE"), TimeValue(c.durationMs, Denomination::kMilliseconds));
        EXPECT_EQ(person->m_FeedbackIsTimed, c.durationMs >= 0) << c.what;
        // The clock moves only after the feedback has begun, so the deadline is counted from kNow:
        // 5000 ms still runs at 4 seconds and has ended at exactly 5.
        Time::Get().SetFixedNowUTC(kNow + c.later);
        // A clip that lasts, unless it has stopped.
        model->GetAnimPlayer()->m_ClipEnd = 100000;
        // Clearing the flag stands for a clip that has stopped, while the far clip end set above
        // keeps the other cases playing.
        if (!c.animating)
            model->GetAnimPlayer()->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_ANIMATING);
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted, c.interrupted);
        person->ZebUpdateFeedback(40);
        // An interrupted person ends its action rather than the phase.
        const bool ended = person->GetZebPhaseID() == Symbol(PHASE_SUPPORTANIM) || person->m_EndedActions > 0;
        EXPECT_EQ(ended, c.ended) << c.what;
        // The person lets go of the model before the test's own reference to it goes.
        person->SetModel(nullptr);
        m_Scene.m_People.clear();
    }
}

// The sound belongs to a moment 800 ms into the clip: nothing at 799, one sound at 800, and still
// one at 1200, because a later check of the same playing must not repeat it.
TEST_F(LoopAnim, AFartSoundsOnceFromItsMoment)
{
    qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
    const midp::ReferenceCountedPointer<Model> model(new Model());
    person->SetModel(model.get());
    QueueAtPhase(*person, "ACTION_FART", nullptr, 0);
    person->SetAnimation(Symbol("ANIM_FART"), true);
    AnimPlayer3D& player = *model->GetAnimPlayer();
    struct Step {
        int timeMs;
        size_t sounds;
    } steps[] = {{799, 0}, {800, 1}, {1200, 1}};
    for (const Step& step : steps) {
        // With the clip starting at 0, the player's time is also the time into the clip.
        player.m_ClipStart = 0;
        player.m_Time = step.timeMs;
        person->GetLoopAnimations().CheckOneShotFeedback();
        EXPECT_EQ(person->m_Sounds.size(), step.sounds) << step.timeMs;
    }
    ASSERT_FALSE(person->m_Sounds.empty());
    // Not the player's person: never the failing fart, needs untouched.
    EXPECT_EQ(person->m_Sounds[0], Symbol("SOUND_AMBIENT_SFXFARTING"));
    EXPECT_TRUE(person->m_MotiveSets.empty());
    person->SetModel(nullptr);
}

// A scene whose player's person the test chooses.
class LoopAnimPlayerScene final : public test::PeopleSceneBase {
public:
    IZebObject* GetPlayerZeb() const override { return m_Player; }

    // A plain pointer that keeps nobody alive; the test must reset it before the person goes.
    IZebObject* m_Player = nullptr;
};

TEST_F(LoopAnim, OnlyThePlayersPersonFartsBadlyAndLosesExactlyOneHygiene)
{
    // Declared outside the loop because the people made inside it refer to the scene and must go
    // first.
    LoopAnimPlayerScene scene;
    Random::Seed(11);
    for (const bool selected : {true, false}) {
        qf::Ref<LoopAnimZeb> person = new LoopAnimZeb(&scene, LoopAnimRecord("ZEB_A"));
        person->Init(Symbol("ZEB_A"), Symbol("OBJECT_ADULT"));
        person->m_ActionQueue.clear();
        person->m_Active = true;
        scene.m_Player = selected ? person.get() : nullptr;
        const midp::ReferenceCountedPointer<Model> model(new Model());
        person->SetModel(model.get());
        QueueAtPhase(*person, "ACTION_FART", nullptr, 0);
        constexpr int kFarts = 400;
        int failed = 0;
        for (int fart = 0; fart < kFarts; ++fart) {
            person->m_Sounds.clear();
            // Starting the animation again makes its sound due once more. Without this, only the
            // first of the 400 rounds would be heard.
            person->SetAnimation(Symbol("ANIM_FART"), true);
            model->GetAnimPlayer()->m_ClipStart = 0;
            // Anything past 800 ms will do, since the sound is due from that moment onwards.
            model->GetAnimPlayer()->m_Time = 900;
            person->GetLoopAnimations().CheckOneShotFeedback();
            ASSERT_EQ(person->m_Sounds.size(), 1u);
            failed += person->m_Sounds[0] == Symbol("SOUND_AMBIENT_SFXFARTINGFAIL");
        }
        // A percentage of 24 or less: a quarter of the farts.
        if (selected) {
            // The values 0 to 24 are 25 of 100, so about 100 of the 400 farts fail; a deviation of
            // 20 is allowed.
            EXPECT_NEAR(failed, kFarts / 4, kFarts / 20);
        } else {
            EXPECT_EQ(failed, 0);
        }
        // Each failed fart lowers a need once, and a successful one lowers none.
        ASSERT_EQ(person->m_MotiveSets.size(), size_t(failed));
        for (const auto& [motive, level] : person->m_MotiveSets) {
            EXPECT_EQ(motive, Symbol("MOTIVE_HYGIENE"));
            // The record holds no motives: a need not held is at half.
            EXPECT_FLOAT_EQ(level, 0.5f - 1.0f);
        }
        person->SetModel(nullptr);
        // The scene forgets its player before the person it names goes.
        scene.m_Player = nullptr;
    }
}

// Covers triggers that an animation raises by name. Hiding has two names and showing has one; the
// treasure and fish triggers also depend on the person's state and on the action's entry.
TEST_F(LoopAnim, TriggersHideShowAndNeedAFish)
{
    qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
    ActionData& entry = QueueAtPhase(*person, "ACTION_TEST_FISH", nullptr, 0);
    person->OnAnimTrigger(Symbol("MAKE_ZEB_INVISIBLE"));
    EXPECT_TRUE(person->IsHidden());
    person->OnAnimTrigger(Symbol("REAPPEAR"));
    EXPECT_FALSE(person->IsHidden());
    person->OnAnimTrigger(Symbol("DISAPPEAR"));
    EXPECT_TRUE(person->IsHidden());
    // Treasure only outside the catch-up.
    person->OnAnimTrigger(Symbol("TRIGGER_TREASURE"));
    person->SetAbstractUpdate(true);
    person->OnAnimTrigger(Symbol("TRIGGER_TREASURE"));
    person->SetAbstractUpdate(false);
    // Two triggers were sent, and only the one outside the catch-up counts.
    EXPECT_EQ(person->m_Treasures, 1);
    // A fish appears only with a fish type; without one the phase fails.
    entry.m_Arg4 = Symbol("OBJECT_FISH_TROUT");
    person->OnAnimTrigger(Symbol("APPEAR_FISH"));
    EXPECT_EQ(person->GetZebPhaseID(), Symbol(PHASE_SINGLEANIM));
    // The type is taken away while the phase still runs, so leaving the single animation can only
    // be due to the missing fish.
    entry.m_Arg4 = Symbol();
    person->OnAnimTrigger(Symbol("APPEAR_FISH"));
    EXPECT_NE(person->GetZebPhaseID(), Symbol(PHASE_SINGLEANIM));
}

// Plays vocalisations from a small database written for the test and checks three things after
// each request: what reached the handle, which sound is waiting and how long it still has to wait.
TEST_F(LoopAnim, VocalisationsWaitForTheirStartAndRepeatByFrequency)
{
    const std::string folder = zt::MakeTempDir("loopanim-audio");
    {
        serialization::Database database;
        serialization::Array vocalisations = test::ObjectArray(database.GetRoot(), "vocalisations");
        // Start and frequency are written in seconds, while the person's countdown runs in
        // milliseconds: 2 becomes 2000 and 3 becomes 3000.
        const struct {
            const char* id;
            int start;
            int frequency;
        } entries[] = {{"VOCAL_NOW", 0, 0}, {"VOCAL_LATER", 2, 0}, {"VOCAL_REPEAT", 0, 3}};
        for (const auto& entry : entries) {
            serialization::Object vocal = test::AppendObject(vocalisations);
            vocal.Set("vocal_id", Symbol(entry.id));
            vocal.Set<int32_t>("start_time", entry.start);
            vocal.Set<int32_t>("frequency", entry.frequency);
            // One sample for either sex: the person says it.
            const std::string said = std::string(entry.id) + "_SAID";
            // Both lists get the same sample, so the result does not depend on the sex of the
            // person made.
            for (const char* list : {"male_voices", "female_voices"})
                vocal.GetOrCreateArray(list, serialization::FieldType(serialization::TYPE_SYMBOL, 0), 1)
                    .Set(0, Symbol(said.c_str()));
        }
        ASSERT_TRUE(database.Save(CString(("@" + folder + "/audio.sb").c_str())));
    }
    // The handle keeps what it was asked to play.
    sound::RecordingSoundManager sounds;
    AudioData audio;
    audio.AddDatabase(("@" + folder + "/audio.sb").c_str());
    // The instance is shared by the program, so the earlier one is kept and put back at the end,
    // before the local database it is replaced with goes.
    AudioData* before = AudioData::m_Instance;
    AudioData::m_Instance = &audio;

    struct Case {
        const char* what;
        const char* sound;
        // A value of -1 means that nothing is waiting. With 1500 already running, even a
        // vocalisation without a start time has to wait, and the countdown is left at 1500.
        int countdownBefore;
        const char* heard;
        const char* delayedAfter;
        int countdownAfter;
    } cases[] = {
        {"plays its sample at once and ends", "VOCAL_NOW", -1, "VOCAL_NOW_SAID", "", 0},
        {"waits for its start", "VOCAL_LATER", -1, "", "VOCAL_LATER", 2000},
        {"repeats by its frequency", "VOCAL_REPEAT", -1, "VOCAL_REPEAT_SAID", "VOCAL_REPEAT", 3000},
        {"a running countdown is not shortened", "VOCAL_NOW", 1500, "", "VOCAL_NOW", 1500},
        {"not a vocalisation: the object's sound", "SOUND_DOOR", -1, "SOUND_DOOR", "", -1},
        {"empty: nothing", "", -1, "", "", -1},
    };
    for (const Case& c : cases) {
        qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
        person->m_DelayedSoundCountdown = c.countdownBefore;
        person->PlaySound(Symbol(c.sound));
        EXPECT_EQ(person->GetSoundHandle().GetSound(), Symbol(c.heard)) << c.what;
        EXPECT_EQ(person->m_DelayedSound, Symbol(c.delayedAfter)) << c.what;
        EXPECT_EQ(person->m_DelayedSoundCountdown, c.countdownAfter) << c.what;
        m_Scene.m_People.clear();
    }
    // The countdown reaching 0 plays the waiting one.
    qf::Ref<LoopAnimZeb> person = MakeLoopZeb("ZEB_A", Tile(4, 4, 0));
    // This leaves VOCAL_LATER waiting with its two seconds. Setting the countdown to 0 then
    // imitates the end of the wait, and the same sound is played instead of being put off again.
    person->BeginVocalisation(Symbol("VOCAL_LATER"));
    person->m_DelayedSoundCountdown = 0;
    // The argument is the person's own waiting field, which is empty once the call is done, so the
    // name must be used before that field is cleared.
    person->PlaySound(person->m_DelayedSound);
    EXPECT_EQ(person->GetSoundHandle().GetSound(), Symbol("VOCAL_LATER_SAID"));
    EXPECT_EQ(person->m_DelayedSound, Symbol());
    // Muted exactly while catching up.
    person->SetAbstractUpdate(true);
    // The sound is still requested during the catch-up, only muted; the next request after it must
    // clear the mute again.
    person->PlaySound(Symbol("SOUND_DOOR"));
    EXPECT_TRUE(person->GetSoundHandle().IsMuted());
    person->SetAbstractUpdate(false);
    person->PlaySound(Symbol("SOUND_DOOR"));
    EXPECT_FALSE(person->GetSoundHandle().IsMuted());
    AudioData::m_Instance = before;
}

} // namespace
} // namespace qf::app
