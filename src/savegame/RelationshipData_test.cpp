// Relationship states: trigger qualification on whole levels, the level
// clamp, the status shown to the player, the progress during a conversation,
// and the shipped relationships database.
#include "savegame/RelationshipData.h"

#include "savegame/RelationshipTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/ZebRecord.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "tests/RecordingSceneGame.h"
#include "tests/TestAppEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf::app {
namespace {

using test::MakeRelationship;
using test::RelationshipDatabaseBuilder;
using test::StoreRelationshipLevels;

// Each case puts one relationship in a state that has a single trigger, then asks for both the
// list of satisfied triggers and the next state, so the two answers have to agree on the same
// levels.
TEST(RelationshipData, TriggersQualifyOnLevelsTruncatedTowardZero)
{
    // The numbers of a trigger are its friendship and romance thresholds. BOTH needs friendship at
    // 10 or above and romance at -5 or below at the same time, while the 0 in UP and DOWN leaves
    // romance free.
    RelationshipDatabaseBuilder builder;
    builder.AddState("UP", {{30, 0, nullptr, "HIGH"}});
    builder.AddState("DOWN", {{-20, 0, nullptr, "LOW"}});
    builder.AddState("BOTH", {{10, -5, nullptr, "MIXED"}});
    RelationshipData data(builder.Get());
    ASSERT_TRUE(data.IsLoaded());

    struct Case {
        const char* m_State;
        float m_Friendship;
        float m_Romance;
        bool m_Qualifies;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 30.9 counts as 30 and meets the threshold, 29.9 counts as 29 and misses it. -19.5 becomes
    // -19, still above -20; rounding down would give -20 and wrongly qualify. 1e30 and -1e30 lie
    // beyond the int range and are held to its ends, so they still qualify, and not-a-number
    // counts as 0. In BOTH, -5.9 becomes -5 and passes, -4.9 becomes -4 and fails, and 9.9 fails
    // on friendship although romance -6 passes.
    const Case cases[] = {
        {"UP", 30.9f, 0.0f, true},
        {"UP", 29.9f, 0.0f, false},
        {"UP", 1e30f, 0.0f, true},
        {"UP", nan, 0.0f, false},
        {"DOWN", -20.0f, 0.0f, true},
        {"DOWN", -25.0f, 0.0f, true},
        {"DOWN", -19.5f, 0.0f, false},
        {"DOWN", -1e30f, 0.0f, true},
        {"BOTH", 10.0f, -5.9f, true},
        {"BOTH", 10.0f, -4.9f, false},
        {"BOTH", 9.9f, -6.0f, false},
    };
    serialization::Database save;
    // The state and both levels are written again on every pass, so a case doesn't depend on what
    // the one before it stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_State << " " << c.m_Friendship << " " << c.m_Romance);
        ZebRelationship relationship = MakeRelationship(save);
        relationship.SetRelationshipState(Symbol(c.m_State));
        StoreRelationshipLevels(relationship, c.m_Friendship, c.m_Romance);
        vnstl::vector<serialization::Object> triggers;
        data.GetStateChangeTriggers(relationship, triggers);
        EXPECT_EQ(triggers.size(), c.m_Qualifies ? 1u : 0u);
        // An unsatisfied trigger leaves the relationship where it is: the transition answers with
        // the current state, not with an empty symbol.
        const Symbol expected = c.m_Qualifies ? data.GetState(Symbol(c.m_State)).m_Triggers[0].m_TransitionState
                                              : Symbol(c.m_State);
        EXPECT_EQ(data.GetStateTransition(relationship), expected);
    }
}

// Plain triggers and those that need an action share one list, but each lookup must pass over the
// other kind and stop at its own first match in file order.
TEST(RelationshipData, TransitionsTakeTheFirstQualifyingTriggerOfTheirKind)
{
    RelationshipDatabaseBuilder builder;
    // A hug trigger comes first on purpose: a plain lookup that ignored the required action would
    // answer HUGGED. The second hug trigger shows in the same way that the action lookup stops at
    // the earlier one.
    builder.AddState("S", {{5, 0, "ACTION_HUG", "HUGGED"},
                           {10, 0, nullptr, "FIRST"},
                           {5, 0, nullptr, "SECOND"},
                           {5, 0, "ACTION_HUG", "HUGGED_AGAIN"}});
    RelationshipData data(builder.Get());
    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    relationship.SetRelationshipState(Symbol("S"));

    // At 12 all four thresholds are met, so the order in the list alone decides: FIRST for the
    // plain lookup, HUGGED for the hug.
    StoreRelationshipLevels(relationship, 12.0f, 0.0f);
    EXPECT_EQ(data.GetStateTransition(relationship), Symbol("FIRST"));
    EXPECT_EQ(data.GetStateTransitionByAction(relationship, Symbol("ACTION_HUG")), Symbol("HUGGED"));
    EXPECT_TRUE(data.HasActionTrigger(relationship, Symbol("ACTION_HUG")));
    EXPECT_FALSE(data.HasActionTrigger(relationship, Symbol("ACTION_KISS")));

    // 7 misses the 10 of FIRST, and the search goes on to SECOND, which asks for 5.
    StoreRelationshipLevels(relationship, 7.0f, 0.0f);
    EXPECT_EQ(data.GetStateTransition(relationship), Symbol("SECOND"));

    // 4 meets no threshold. The two lookups report this differently: the plain one returns the
    // current state, the one by action an empty symbol.
    StoreRelationshipLevels(relationship, 4.0f, 0.0f);
    EXPECT_EQ(data.GetStateTransition(relationship), Symbol("S"));
    EXPECT_EQ(data.GetStateTransitionByAction(relationship, Symbol("ACTION_HUG")), Symbol());
}

// Checks that the bound closest to zero wins on each side, and that friendship and romance are
// clamped by their own thresholds.
TEST(RelationshipData, ClampStopsAtTheNearestThresholdInEitherDirection)
{
    RelationshipDatabaseBuilder builder;
    // Friendship has ceilings 40 and 60 and floors -10 and -5, which leaves -5 to 40. Romance has
    // 25 and -30, and its zeros set no bound. The 40 belongs to a trigger that needs an action and
    // still counts as a ceiling.
    builder.AddState("S", {{40, 0, "ACTION_HUG", "A"}, {60, 25, nullptr, "B"}, {-10, -30, nullptr, "C"},
                           {-5, 0, nullptr, "D"}});
    RelationshipData data(builder.Get());
    struct Case {
        float m_Value;
        float m_Friendship;
        float m_Romance;
    };
    // The same value goes through both clamps. 75 stops at 40 for friendship and 25 for romance,
    // and infinity does the same. -7 is raised to -5 for friendship but lies within the romance
    // range and stays. Not-a-number becomes 0.
    const Case cases[] = {
        {75.0f, 40.0f, 25.0f},
        {20.0f, 20.0f, 20.0f},
        {-50.0f, -5.0f, -30.0f},
        {-7.0f, -5.0f, -7.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 40.0f, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Value);
        EXPECT_EQ(data.ClampFriendshipLevel(Symbol("S"), c.m_Value), c.m_Friendship);
        EXPECT_EQ(data.ClampRomanceLevel(Symbol("S"), c.m_Value), c.m_Romance);
    }
    // A state without triggers holds nothing back.
    EXPECT_EQ(data.ClampFriendshipLevel(Symbol("UNKNOWN"), 1000.0f), 1000.0f);
}

// Progress toward a trigger is the level divided by its threshold, and the trigger with the
// highest share gives the next state, the progress and whether an action is needed.
TEST(RelationshipData, StatusFollowsTheTriggerWithTheMostProgress)
{
    RelationshipDatabaseBuilder builder;
    builder.AddState("NONE");
    builder.AddState("FAR", {{100, 0, nullptr, "FIRST"}, {0, 100, nullptr, "SECOND"}});
    // At 10 and 10 both triggers stand at 0.5; the earlier one must win, which also keeps the
    // action flag false.
    builder.AddState("TIE", {{20, 0, nullptr, "EARLIER"}, {0, 20, "ACTION_KISS", "LATER"}});
    // With friendship 10 and romance 8 the shares are 10/20 = 0.5 and 8/10 = 0.8, so the later
    // trigger wins and the status asks for its action.
    builder.AddState("ACTION", {{20, 0, nullptr, "SLOW"}, {0, 10, "ACTION_KISS", "KISSED"}});
    // A negative threshold is approached from above: -10 of -20 is 0.5 toward WORSE, and 30 of 40
    // is 0.75 toward BETTER.
    builder.AddState("DOWN", {{-20, 0, nullptr, "WORSE"}, {40, 0, nullptr, "BETTER"}});
    RelationshipData data(builder.Get());

    struct Case {
        const char* m_State;
        int m_Friendship;
        int m_Romance;
        const char* m_Next;
        float m_Progress;
        bool m_NeedsAction;
    };
    // A state without triggers and an unknown state are both full, with themselves as next state.
    // For FAR, 1 of 100 is expected as progress 0 rather than 0.01, with the first trigger's state
    // still named.
    const Case cases[] = {
        {"NONE", 50, 50, "NONE", 1.0f, false},
        {"UNKNOWN", 0, 0, "UNKNOWN", 1.0f, false},
        {"FAR", 1, 1, "FIRST", 0.0f, false},
        {"FAR", 50, 10, "FIRST", 0.5f, false},
        {"FAR", 10, 50, "SECOND", 0.5f, false},
        {"TIE", 10, 10, "EARLIER", 0.5f, false},
        {"ACTION", 10, 8, "KISSED", 0.8f, true},
        {"DOWN", -10, 0, "WORSE", 0.5f, false},
        {"DOWN", 30, 0, "BETTER", 0.75f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_State << " " << c.m_Friendship << " " << c.m_Romance);
        const RelationshipStatus status = data.GetRelationshipStatus(Symbol(c.m_State), c.m_Friendship, c.m_Romance);
        EXPECT_EQ(status.GetState(), Symbol(c.m_State));
        EXPECT_EQ(status.GetNextState(), Symbol(c.m_Next));
        EXPECT_FLOAT_EQ(status.GetProgress(), c.m_Progress);
        EXPECT_EQ(status.NeedsAction(), c.m_NeedsAction);
    }

    // The relationship's own status truncates its levels first.
    serialization::Database save;
    // 50.9 counts as 50, giving 50/100 = 0.5 rather than 0.509, and the not-a-number romance
    // counts as 0 and can't take the lead.
    ZebRelationship relationship = MakeRelationship(save);
    relationship.SetRelationshipState(Symbol("FAR"));
    StoreRelationshipLevels(relationship, 50.9f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(data.GetRelationshipStatus(relationship).GetProgress(), 0.5f);
}

// Also covers an id that is defined twice, and what the getters answer for an empty or unknown id.
TEST(RelationshipData, StatesReadTheirFieldsWithFlagsTranslatedByName)
{
    RelationshipDatabaseBuilder builder;
    // The same id is added again below with level 2. The lookup is expected to give 2, so the
    // later definition replaces the earlier one.
    serialization::Object first = builder.AddState("RELATIONSHIP_FRIEND");
    first.Set<int32_t>("level", 1);
    serialization::Object friendState = builder.AddState("RELATIONSHIP_FRIEND");
    friendState.Set<int32_t>("level", 2);
    // The stored bits are built from flag names, and GetFlags must return the program's own values
    // for those names: 1 + 16 + 64 = 81.
    friendState.Set<int32_t>("flags", builder.FlagBits({"Positive", "Friend", "Maximum"}));
    friendState.Set("description", Symbol("STR_FRIEND"));
    friendState.Set("transition_description", Symbol("STR_FRIEND_NEW"));
    friendState.Set<int32_t>("transition_zebcoins", 25);
    friendState.Set<int32_t>("transition_xp", 10);
    friendState.Set("transition_share_twitter_text", Symbol("STR_FRIEND_TWEET"));
    friendState.Set("transition_share_facebook_caption", Symbol("STR_FRIEND_CAPTION"));
    friendState.Set("transition_share_facebook_icon", "friend.png");
    RelationshipData data(builder.Get());

    const Symbol id("RELATIONSHIP_FRIEND");
    EXPECT_EQ(data.GetLevel(id), 2);
    EXPECT_EQ(data.GetFlags(id), RelationshipData::Positive | RelationshipData::Friend | RelationshipData::Maximum);
    EXPECT_EQ(data.GetDescription(id), Symbol("STR_FRIEND"));
    EXPECT_EQ(data.GetTransitionDescription(id), Symbol("STR_FRIEND_NEW"));
    EXPECT_EQ(data.GetStateTransitionZebcoins(id), 25);
    EXPECT_EQ(data.GetStateTransitionXP(id), 10);
    EXPECT_EQ(data.GetTransitionShareTwitterText(id), Symbol("STR_FRIEND_TWEET"));
    EXPECT_EQ(data.GetTransitionShareFacebookCaption(id), Symbol("STR_FRIEND_CAPTION"));
    EXPECT_STREQ(data.GetTransitionShareFacebookIcon(id).c_str(), "friend.png");

    // Neither the empty symbol nor an unknown id is an error: rewards and level read as 0 and the
    // description as the empty symbol.
    EXPECT_EQ(data.GetStateTransitionZebcoins(Symbol()), 0);
    EXPECT_EQ(data.GetStateTransitionXP(Symbol()), 0);
    EXPECT_EQ(data.GetLevel(Symbol("UNKNOWN")), 0);
    EXPECT_EQ(data.GetDescription(Symbol("UNKNOWN")), Symbol());
}

TEST(RelationshipData, AFileThatDoesNotLoadHoldsNoStates)
{
    // Failure to load shows only through IsLoaded and the missing states; construction itself
    // succeeds and the lookups stay usable.
    RelationshipData data(CString("/nowhere/relationships.sb"));
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_TRUE(data.GetStateIds().empty());
    // With no states each id is unknown, so even a familiar one reports full progress.
    EXPECT_EQ(data.GetRelationshipStatus(Symbol("RELATIONSHIP_FRIEND"), 10, 10).GetProgress(), 1.0f);
}

// A conversation between the player's Zeb and another, with an action of the
// conversation type whose effect raises friendship by 2.
class RelationshipRealtimeTest : public testing::Test {
public:
    // The order matters: the action database must be applied before Talk looks an action up, and
    // m_Save must exist before MakeZeb creates objects in it.
    void SetUp() override
    {
        test::ActionDatabaseBuilder actions;
        actions.Add("ACTION_CONVERSATION");
        actions.Add("ACTION_EAT");
        serialization::Object chat = actions.Add("ACTION_CONVERSATION_BENICE", "ACTION_CONVERSATION");
        serialization::Object effect = test::ActionDatabaseBuilder::AddElement(chat, "relationship_effects");
        effect.Set<float>("affect_friendship_amount", 2.0f);
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        m_Effect = ActionRelationshipEffect(effect, 0);

        RelationshipDatabaseBuilder states;
        // With friendship at 5 the progress is 5/10 = 0.5, and the effect of 2 predicts 7/10 =
        // 0.7. The tests below build on these two numbers.
        states.AddState("S", {{10, 0, nullptr, "T"}});
        states.AddState("NONE");
        m_Data = std::make_unique<RelationshipData>(states.Get());
        // GetRealtimeProgress takes the definitions from RelationshipData::m_Instance, not from
        // the status it is called on, so these must be in place as the instance.
        m_Scoped = std::make_unique<test::ScopedRelationshipData>(m_Data.get());

        m_Save = std::make_shared<serialization::Database>();
        m_Player = MakeZeb("ADULT_1");
        m_Other = MakeZeb("ADULT_2");
        // The progress code finds the player through the engine's scene; without both of these
        // calls no conversation would count as the player's.
        m_Scene.SetPlayerZeb(m_Player->m_Zeb.get());
        m_Engine.SetSceneGame(&m_Scene);

        // The other Zeb talks to the player; the relationship is toward it.
        Talk(*m_Other->m_Zeb, m_Player->m_Zeb.get());
        // The target must be the id of the Zeb that is asked about, here the other one, or the
        // conversation is ignored.
        m_Relationship = MakeRelationship(*m_Save, "ADULT_2");
        m_Relationship.SetRelationshipState(Symbol("S"));
        StoreRelationshipLevels(m_Relationship, 5.0f, 0.0f);
    }

    // Ends the scope while the definitions, which it received as a raw pointer, still exist.
    void TearDown() override { m_Scoped.reset(); }

    // The fake Zeb keeps a raw pointer to the record. Members are destroyed in reverse order, so
    // the record has to be declared first to outlive it.
    struct Zeb {
        std::unique_ptr<ZebRecord> m_Record;
        std::unique_ptr<test::FakeZebObject> m_Zeb;
    };

    std::unique_ptr<Zeb> MakeZeb(const char* id)
    {
        serialization::Object object = m_Save->CreateObject();
        object.Set("zebid", Symbol(id));
        auto zeb = std::make_unique<Zeb>();
        zeb->m_Record = std::make_unique<ZebRecord>(nullptr, m_Save, object);
        zeb->m_Zeb = std::make_unique<test::FakeZebObject>(Symbol(id), zeb->m_Record.get());
        return zeb;
    }

    // Sets every value that the progress calculation reads from a speaker, except whether it
    // supports another Zeb. The completion of 0.5 makes the progress go half of the way to the
    // prediction.
    void Talk(test::FakeZebObject& speaker, IZebObject* listener)
    {
        speaker.m_Action = m_Actions.GetAction(Symbol("ACTION_CONVERSATION_BENICE"));
        speaker.m_ActionID = Symbol("ACTION_CONVERSATION_BENICE");
        speaker.m_PersonArgument = listener;
        speaker.m_Effect = m_Effect;
        speaker.m_Completion = 0.5f;
    }

    // m_Actions comes before the Zebs, which hold pointers to its actions, and m_Data before
    // m_Scoped, so that each is destroyed after its users.
    ActionFactory m_Actions;
    ActionRelationshipEffect m_Effect;
    std::unique_ptr<RelationshipData> m_Data;
    std::unique_ptr<test::ScopedRelationshipData> m_Scoped;
    std::shared_ptr<serialization::Database> m_Save;
    std::unique_ptr<Zeb> m_Player;
    std::unique_ptr<Zeb> m_Other;
    RecordingSceneGame m_Scene;
    TestAppEngine m_Engine;
    ZebRelationship m_Relationship;
};

TEST_F(RelationshipRealtimeTest, ProgressMovesTowardThePredictionByTheActionsCompletion)
{
    const RelationshipStatus status = m_Data->GetRelationshipStatus(m_Relationship);
    ASSERT_FLOAT_EQ(status.GetProgress(), 0.5f);
    Symbol next("UNTOUCHED");
    // The start is 0.5 and the prediction 0.7; at half completion this gives 0.5 + (0.7 - 0.5) *
    // 0.5 = 0.6.
    EXPECT_FLOAT_EQ(status.GetRealtimeProgress(m_Relationship, m_Other->m_Zeb.get(), next), 0.6f);
    EXPECT_EQ(next, Symbol("T"));
}

// Each case breaks one condition for a conversation that counts. The result must then be the plain
// progress, with the caller's next state left as it was.
TEST_F(RelationshipRealtimeTest, NoConversationKeepsTheProgressAndTheNextState)
{
    const RelationshipStatus status = m_Data->GetRelationshipStatus(m_Relationship);
    struct Case {
        const char* m_Name;
        void (*m_Change)(RelationshipRealtimeTest&);
        bool m_AskPlayer;
    };
    // In "not the target" the player is the one asked about: it does talk to the other Zeb, but
    // its id is ADULT_1 while the relationship targets ADULT_2.
    const Case cases[] = {
        {"no action", [](RelationshipRealtimeTest& t) { t.m_Other->m_Zeb->m_Action = nullptr; }, false},
        {"no person", [](RelationshipRealtimeTest& t) { t.m_Other->m_Zeb->m_PersonArgument = nullptr; }, false},
        {"not the target", [](RelationshipRealtimeTest& t) { t.Talk(*t.m_Player->m_Zeb, t.m_Other->m_Zeb.get()); },
         true},
        {"player not involved", [](RelationshipRealtimeTest& t) { t.m_Scene.SetPlayerZeb(nullptr); }, false},
        {"not a conversation",
         [](RelationshipRealtimeTest& t) { t.m_Other->m_Zeb->m_Action = t.m_Actions.GetAction(Symbol("ACTION_EAT")); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Restores the working conversation and the player, undoing the change of the case before,
        // so that each case fails for its own reason.
        Talk(*m_Other->m_Zeb, m_Player->m_Zeb.get());
        m_Scene.SetPlayerZeb(m_Player->m_Zeb.get());
        c.m_Change(*this);
        Symbol next("UNTOUCHED");
        const IZebObject* zeb = c.m_AskPlayer ? m_Player->m_Zeb.get() : m_Other->m_Zeb.get();
        EXPECT_FLOAT_EQ(status.GetRealtimeProgress(m_Relationship, zeb, next), 0.5f);
        EXPECT_EQ(next, Symbol("UNTOUCHED"));
    }
    Symbol next;
    // An invalid relationship is the exception: it gives 0 and not the status's own progress, even
    // though the conversation itself would count.
    EXPECT_EQ(status.GetRealtimeProgress(ZebRelationship(), m_Other->m_Zeb.get(), next), 0.0f);
}

TEST_F(RelationshipRealtimeTest, ASupportingZebFollowsTheZebItSupports)
{
    // The other Zeb supports the player's conversation with it.
    test::FakeZebObject& other = *m_Other->m_Zeb;
    // The supporter's own effect is emptied and its completion set to 0, so 0.6 can come only from
    // the values of the player it supports. Its person argument still points to the player from
    // SetUp, and that is how the speaker is found.
    other.m_SupportAction = true;
    other.m_Effect = ActionRelationshipEffect();
    other.m_Completion = 0.0f;
    Talk(*m_Player->m_Zeb, &other);
    const RelationshipStatus status = m_Data->GetRelationshipStatus(m_Relationship);
    Symbol next;
    EXPECT_FLOAT_EQ(status.GetRealtimeProgress(m_Relationship, &other, next), 0.6f);
    EXPECT_EQ(next, Symbol("T"));
    // A supported Zeb without a person argument gives 0.
    m_Player->m_Zeb->m_PersonArgument = nullptr;
    // The supporter still has its own person, so the conversation counts; it is the missing
    // listener of the supported Zeb that gives 0.
    EXPECT_EQ(status.GetRealtimeProgress(m_Relationship, &other, next), 0.0f);
}

TEST_F(RelationshipRealtimeTest, AFullStatusThatTheConversationLeavesStartsFromZero)
{
    // The status is full, but the levels predict T at 0.7. The start drops to 0, giving 0.7 * 0.5
    // = 0.35; without the drop it would be 1 + (0.7 - 1) * 0.5 = 0.85.
    const RelationshipStatus full(Symbol("S"), Symbol("S"), 1.0f, false);
    Symbol next;
    EXPECT_FLOAT_EQ(full.GetRealtimeProgress(m_Relationship, m_Other->m_Zeb.get(), next), 0.35f);
    EXPECT_EQ(next, Symbol("T"));
    // A prediction that stays in the state keeps the full start.
    m_Relationship.SetRelationshipState(Symbol("NONE"));
    // NONE has no triggers, so the prediction is full as well and names the same state: 1 + (1 -
    // 1) * 0.5 stays 1.
    const RelationshipStatus stays(Symbol("NONE"), Symbol("NONE"), 1.0f, false);
    EXPECT_FLOAT_EQ(stays.GetRealtimeProgress(m_Relationship, m_Other->m_Zeb.get(), next), 1.0f);
    EXPECT_EQ(next, Symbol("NONE"));
}

using RelationshipContentTest = test::SaveGameTest;

// Guards the shipped data itself: a change to the states, their flags or the first friendship
// threshold has to be matched here.
TEST_F(RelationshipContentTest, ShippedStatesLeadOnlyToShippedStates)
{
    RelationshipData data(CString("/published/data/relationships.sb"));
    ASSERT_TRUE(data.IsLoaded());
    const vnstl::vector<Symbol> ids = data.GetStateIds();
    EXPECT_EQ(ids.size(), 17u);
    for (const Symbol& id : ids) {
        SCOPED_TRACE(id.c_str());
        EXPECT_NE(data.GetDescription(id), Symbol());
        // An unknown id gives a default state with an empty m_ID, so comparing the ids catches a
        // trigger that names a state the file doesn't define.
        for (const RelationshipData::Trigger& trigger : data.GetState(id).m_Triggers)
            EXPECT_EQ(data.GetState(trigger.m_TransitionState).m_ID, trigger.m_TransitionState);
    }
    EXPECT_EQ(data.GetFlags(SYMBOL_RELATIONSHIP_FRIEND), RelationshipData::Positive | RelationshipData::Friend);
    EXPECT_EQ(data.GetFlags(SYMBOL_RELATIONSHIP_NEMESIS),
              RelationshipData::Negative | RelationshipData::Enemy | RelationshipData::Maximum);
    EXPECT_GT(data.GetCommodities().Size(), 0);

    serialization::Database save;
    // No state is set here, so the transition starts from the one MakeRelationship provides;
    // friendship 10 must be enough to leave it.
    ZebRelationship relationship = MakeRelationship(save);
    StoreRelationshipLevels(relationship, 10.0f, 0.0f);
    EXPECT_EQ(data.GetStateTransition(relationship), SYMBOL_RELATIONSHIP_ACQUAINTANCE);
}

} // namespace
} // namespace qf::app
