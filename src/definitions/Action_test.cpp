// The action factory over databases built in code: inheritance in file
// order, flags by name, phase copies and their overrides, the type test
// along super types, and reloads in place.
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "people/ActionLength.h"
#include "people/IZebObject.h"
#include "symbols/Tweaks.h"
#include "world/IMapObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;

// Builds action databases entry by entry, applies them to a factory and checks what the resulting
// actions report: inherited fields, translated flags, type walks, and the formulas for experience,
// time and price. Entry order matters, because on a first load a super type resolves only when it
// is already in the table. The formula tests replace process-wide state, namely the tuning values,
// the action length function and the services, and their fixture puts it back. They add entries
// first and then call Load, which applies the database once; the fake length they share is set
// before the formulas that depend on it.
std::string ActionTestChainId(int index)
{
    return "ACTION_TEST_CHAIN_" + std::to_string(index);
}

// The same base is named by a child listed before it and by one listed after it; only the second
// finds it in the table and takes over its fields.
TEST(ActionFactory, ChildInheritsEmptyFieldsOnlyFromAnEarlierSuperType)
{
    ActionDatabaseBuilder data;
    data.Add("ACTION_TEST_EARLY_CHILD", "ACTION_TEST_BASE");
    serialization::Object base = data.Add("ACTION_TEST_BASE");
    // Each field gets a value naming its own key, so a child that picked up the wrong field would
    // show it.
    for (const char* key : {"group", "arg", "description", "inv_description", "fmt_description", "age", "learning",
                            "persona_required", "icongroupid", "queue_icon", "eventTrigger"})
        base.Set(key, (std::string("BASE_") + key).c_str());
    base.Set("forceGroup", true);
    base.Set<int32_t>("xp", 100);
    base.Set<int32_t>("lsp_cost", 7);
    base.Set<int32_t>("unlocked_at_level", 3);
    base.GetOrCreateObject("extra").Set("note", "base");
    data.SetActionFlags(base, {"Solo"});
    data.SetActorFlags(base, {"Adult"});
    ActionDatabaseBuilder::AddElement(base, "relationship_effects").Set("affect_friendship_amount", 2.0f);
    data.Add("ACTION_TEST_LATE_CHILD", "ACTION_TEST_BASE").Set("group", "OWN_GROUP");

    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* earlyChild = factory.GetAction(Symbol("ACTION_TEST_EARLY_CHILD"));
    const Action* lateChild = factory.GetAction(Symbol("ACTION_TEST_LATE_CHILD"));
    const Action* super = factory.GetAction(Symbol("ACTION_TEST_BASE"));
    ASSERT_TRUE(earlyChild && lateChild && super);

    EXPECT_EQ(earlyChild->GetSuperAction(), nullptr);
    EXPECT_EQ(earlyChild->GetDescription(), Symbol());
    EXPECT_FALSE(factory.ValidateAction(*earlyChild)) << "its super type exists but was not resolved";
    EXPECT_TRUE(factory.ValidateAction(*lateChild));

    EXPECT_EQ(lateChild->GetSuperAction(), super);
    EXPECT_EQ(lateChild->GetGroup(), Symbol("OWN_GROUP")) << "a field of its own is kept";
    EXPECT_EQ(lateChild->GetArg(), Symbol("BASE_arg"));
    EXPECT_EQ(lateChild->GetDescription(), Symbol("BASE_description"));
    EXPECT_EQ(lateChild->GetInvDescription(), Symbol("BASE_inv_description"));
    EXPECT_EQ(lateChild->GetFmtDescription(), Symbol("BASE_fmt_description"));
    EXPECT_EQ(lateChild->GetAge(), Symbol("BASE_age"));
    EXPECT_EQ(lateChild->GetPersonaRequired(), Symbol("BASE_persona_required"));
    EXPECT_EQ(lateChild->GetIconGroupID(), Symbol("BASE_icongroupid"));
    EXPECT_EQ(lateChild->GetQueueIcon(), Symbol("BASE_queue_icon"));
    EXPECT_EQ(lateChild->GetEventTrigger(), Symbol("BASE_eventTrigger"));
    EXPECT_TRUE(lateChild->GetForceGroup());
    EXPECT_EQ(lateChild->GetFlags(), uint32_t(Action::Solo));
    EXPECT_EQ(lateChild->GetActorFlags(), uint32_t(Action::ActorAdult));
    EXPECT_EQ(lateChild->GetLSPCostValue(), 7);
    EXPECT_EQ(lateChild->GetUnlockedAtLevel(), 3);
    EXPECT_EQ(lateChild->GetFixedXP(), 0) << "experience is never inherited";
    EXPECT_EQ(lateChild->GetExtra().Get<CString>("note", CString()), CString("base"));
    ASSERT_EQ(lateChild->GetRelationshipEffectCount(), 1);
    EXPECT_EQ(lateChild->GetRelationshipEffect(0).GetAffectFriendshipAmount(), 2.0f);
}

// Stored bits depend on the file's member order while the table expects the program's own masks,
// so equality proves a translation by name.
TEST(ActionFactory, FlagsTranslateByNameWhateverTheStoredOrder)
{
    ActionDatabaseBuilder data;
    struct Case {
        const char* m_Id;
        std::initializer_list<const char*> m_ActionFlags;
        std::initializer_list<const char*> m_ActorFlags;
        uint32_t m_Flags;
        uint32_t m_Actor;
    };
    // Names combine by OR: 0x8000 with 0x4 gives 0x8004, and the two cleaner kinds together still
    // give 1024, not 2048.
    const Case cases[] = {
        {"ACTION_TEST_FLAGS_CHAT", {"Zeb", "Uncancellable"}, {"Adult", "AdultFemale"}, 0x80000002u, 8u | 32u},
        {"ACTION_TEST_FLAGS_SCENE", {"ChangesScene", "Idle"}, {"Infant", "Dog"}, 0x8000u | 0x4u, 1u | 64u},
        // Both cleaner kinds share the one bit 1024.
        {"ACTION_TEST_FLAGS_POOL", {"HiddenAction"}, {"PoolCleaner"}, 0x10u, 1024u},
        {"ACTION_TEST_FLAGS_PEE", {}, {"PeeCleaner"}, 0u, 1024u},
        {"ACTION_TEST_FLAGS_BOTH", {}, {"PoolCleaner", "PeeCleaner"}, 0u, 1024u},
    };
    for (const Case& c : cases) {
        serialization::Object entry = data.Add(c.m_Id);
        data.SetActionFlags(entry, c.m_ActionFlags);
        data.SetActorFlags(entry, c.m_ActorFlags);
    }
    serialization::Object walker = data.Add("ACTION_TEST_FLAGS_WALK");
    walker.Set("walk_speed_flags", test::StoredBits(data.GetWalkSpeedEnum(), {"Run", "Walk"}));
    // A stored bit beyond the stored names adds nothing.
    data.Add("ACTION_TEST_FLAGS_UNKNOWN").Set<int32_t>("flags", 1 << 20);
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Id);
        const Action* action = factory.GetAction(Symbol(c.m_Id));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetFlags(), c.m_Flags);
        EXPECT_EQ(action->GetActorFlags(), c.m_Actor);
    }
    EXPECT_EQ(factory.GetAction(Symbol("ACTION_TEST_FLAGS_WALK"))->GetWalkSpeedFlags(), 16u | 2u);
    EXPECT_EQ(factory.GetAction(Symbol("ACTION_TEST_FLAGS_UNKNOWN"))->GetFlags(), 0u);
}

TEST(ActionFactory, EntriesWithoutIdAreSkippedAndUnknownIdsAreNull)
{
    ActionDatabaseBuilder data;
    // Without an id there is nothing to key the entry by, so it is left out and only the second
    // one counts.
    data.Add(nullptr).Set("group", "ORPHAN");
    data.Add("ACTION_TEST_ONLY");
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    EXPECT_EQ(factory.GetActions().size(), 1u);
    EXPECT_EQ(factory.GetAction(Symbol()), nullptr);
    EXPECT_EQ(factory.GetAction(Symbol("ACTION_TEST_MISSING")), nullptr);
    // A file that does not load changes nothing.
    factory.ApplyDatabaseUpdate(CString("/nowhere/actions.sb"));
    EXPECT_EQ(factory.GetActions().size(), 1u);
}

// Each action on the way is tested by its own name and that of its super type, and the number of
// steps is capped so that a loop cannot hold the walk.
TEST(ActionType, WalksAtMostTwelveActionsAlongSuperTypes)
{
    // Action i names action i + 1 as its super type; listed from the top so
    // that each super action resolves.
    ActionDatabaseBuilder data;
    // Action 19 is added first and names 20, which does not exist; each later one finds its super
    // type already in the table.
    for (int i = 19; i >= 0; --i)
        data.Add(ActionTestChainId(i).c_str(), ActionTestChainId(i + 1).c_str());
    data.Add("ACTION_TEST_SELF", "ACTION_TEST_SELF");
    data.Add("ACTION_TEST_ORPHAN", "ACTION_TEST_MISSING");
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* first = factory.GetAction(Symbol(ActionTestChainId(0).c_str()));
    ASSERT_NE(first, nullptr);

    struct Case {
        int m_Ancestor;
        bool m_Expected;
    };
    // The eleventh ancestor (11) is the last examined: its super type (12)
    // is found, nothing above it is.
    const Case cases[] = {{0, true}, {1, true}, {10, true}, {11, true}, {12, true}, {13, false}, {19, false}};
    for (const Case& c : cases)
        EXPECT_EQ(first->IsType(Symbol(ActionTestChainId(c.m_Ancestor).c_str())), c.m_Expected)
            << "ancestor " << c.m_Ancestor;
    EXPECT_FALSE(first->IsType(Symbol("ACTION_TEST_UNRELATED")));

    const Action* self = factory.GetAction(Symbol("ACTION_TEST_SELF"));
    EXPECT_TRUE(self->IsType(Symbol("ACTION_TEST_SELF")));
    EXPECT_FALSE(self->IsType(Symbol("ACTION_TEST_ELSEWHERE")));
    EXPECT_FALSE(factory.ValidateAction(*self));
    const Action* orphan = factory.GetAction(Symbol("ACTION_TEST_ORPHAN"));
    // The name alone matches, although no action with that id was loaded.
    EXPECT_TRUE(orphan->IsType(Symbol("ACTION_TEST_MISSING")));
    EXPECT_FALSE(orphan->IsType(Symbol("ACTION_TEST_BEYOND")));
    EXPECT_TRUE(factory.ValidateAction(*orphan)) << "a super type the table lacks is no fault";
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

// A live Zeb whose record standing the test sets as well.
class ActionTestZeb : public test::FakeZebObject {
public:
    // Kept apart from the standing so that a test can fill in bonuses and still report that no
    // record exists.
    bool m_HasRecord = false;
    ActionZebStanding m_Standing;
};

// Milliseconds reported for each action in these tests. The fixture does not reset it, so a test
// sets it before relying on it.
uint32_t s_ActionTestLength = 0;

uint32_t ActionTestLength(const IZebObject*, const Action*, const IMapObject*, const IObjectType*)
{
    return s_ActionTestLength;
}

// Valid only for Zebs made as ActionTestZeb, because the cast is unchecked. The standing is
// written even when the result is false, which lets a test confirm that the result decides.
bool ActionTestStanding(const IZebObject& zeb, ActionZebStanding& out)
{
    const auto& fake = static_cast<const ActionTestZeb&>(zeb);
    out = fake.m_Standing;
    return fake.m_HasRecord;
}

// Installs a fixed action length, test answers for the services and the
// tuning values the formulas read, and restores them afterwards.
class ActionFormulaTest : public ::testing::Test {
protected:
    // Saves the tuning values before overwriting them, in the same order as TearDown reads them
    // back.
    void SetUp() override
    {
        m_Tunings[0] = Tweaks::XP_DEFAULT_FACTOR;
        m_Tunings[1] = Tweaks::ZEB_AT_HOME_XP_BONUS;
        m_Tunings[2] = Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        // These factors are exact in binary, so the halves in the cases are true ties and the
        // rounding direction is what gets tested.
        Tweaks::XP_DEFAULT_FACTOR = 2.5f;
        Tweaks::ZEB_AT_HOME_XP_BONUS = 1.5f;
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = 2.0f;
        SetActionLengthFunction(&ActionTestLength);
        ActionServices services;
        // Level 4 lies just under one required level used below and equals another, which tests
        // both sides of the comparison.
        services.m_GetPlayerLevel = [] { return 4; };
        // The added 1 separates a price computed for zero hours from the 0 given when no price
        // function is installed.
        services.m_GetLPCostForHours = [](unsigned hours) { return int(hours) * 10 + 1; };
        services.m_IsHobby = [](const Symbol& id) { return id == Symbol("HOBBY_TEST_KNOWN"); };
        services.m_GetZebStanding = &ActionTestStanding;
        InstallActionServices(services);
    }
    // Runs after failed tests too, so later tests, among them the one for default answers, start
    // without these replacements.
    void TearDown() override
    {
        Tweaks::XP_DEFAULT_FACTOR = m_Tunings[0];
        Tweaks::ZEB_AT_HOME_XP_BONUS = m_Tunings[1];
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = m_Tunings[2];
        SetActionLengthFunction(nullptr);
        InstallActionServices(ActionServices());
    }
    // Applies the database on the first call only, so entries must be added to m_Data before any
    // Load, and `id` must name one of them. The reference points into m_Factory and lasts as long
    // as the fixture.
    const Action& Load(const char* id)
    {
        if (!m_Loaded) {
            EXPECT_TRUE(m_Factory.ApplyDatabase(m_Data.Get()));
            m_Loaded = true;
        }
        const Action* action = m_Factory.GetAction(Symbol(id));
        EXPECT_NE(action, nullptr) << id;
        return *action;
    }

    float m_Tunings[3] = {};
    ActionDatabaseBuilder m_Data;
    ActionFactory m_Factory;
    bool m_Loaded = false;
};

// The length is cut to whole seconds, multiplied by factor and quality, and rounded once at the
// end; a stored amount bypasses all of it.
TEST_F(ActionFormulaTest, ExperienceRoundsWholeSecondsTimesFactorAndQuality)
{
    m_Data.Add("ACTION_TEST_XP");
    m_Data.Add("ACTION_TEST_FIXED").Set<int32_t>("xp", 25);
    const Action& computed = Load("ACTION_TEST_XP");
    const Action& fixed = Load("ACTION_TEST_FIXED");

    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* m_Name;
        bool m_HasType;
        int32_t m_Quality;
        float m_Factor;
        uint32_t m_Milliseconds;
        int m_Expected;
    };
    // Traced: 10999 ms is 10 s, times 1.5 times 2 is 30. 5 s times 0.5 is 2.5 and becomes 3, and
    // -2.5 becomes -3. Without a type the quality counts as 1, so 3 s times 2.5 is 7.5 and becomes
    // 8. 10 s times 1e30 times 3 is far beyond an int and ends at INT_MAX.
    const Case cases[] = {
        {"10 whole seconds x 1.5 x 2", true, 2, 1.5f, 10999, 30},
        {"halves away from zero", true, 1, 0.5f, 5000, 3},
        {"negative halves away from zero", true, 1, -0.5f, 5000, -3},
        {"default factor 2.5 without a type", false, 0, 0.0f, 3000, 8},
        {"not-a-number factor gives 0", true, 2, notANumber, 10000, 0},
        {"huge factor is held to the int range", true, 3, 1e30f, 10000, INT_MAX},
        {"hugely negative factor too", true, 3, -1e30f, 10000, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        s_ActionTestLength = c.m_Milliseconds;
        const test::FakeObjectType type(Symbol("OBJECT_TEST_XP"), nullptr, c.m_Quality, c.m_Factor);
        test::FakePlacedObject placed(c.m_HasType ? &type : nullptr);
        EXPECT_EQ(computed.GetXP(nullptr, &placed), c.m_Expected);
        EXPECT_EQ(computed.GetXP(nullptr, c.m_HasType ? &type : nullptr), c.m_Expected);
        EXPECT_EQ(fixed.GetXP(nullptr, &placed), 25);
    }
    // 4 s times the default 2.5 is 10. The cast picks the map-object overload, since a bare
    // nullptr would fit both.
    s_ActionTestLength = 4000;
    EXPECT_EQ(computed.GetXP(nullptr, static_cast<IMapObject*>(nullptr)), 10);
}

// Each bonus truncates its own result before the next applies: 7 x 1.5 is cut to 10 and doubled to
// 20, where a single truncation at the end would give 21.
TEST_F(ActionFormulaTest, AtHomeAndPlatinumBonusesTruncateAndApplyOnce)
{
    m_Data.Add("ACTION_TEST_BONUS").Set<int32_t>("xp", 7);
    serialization::Object travelling = m_Data.Add("ACTION_TEST_TRAVEL");
    m_Data.SetActionFlags(travelling, {"ChangesScene"});
    travelling.Set<int32_t>("xp", 7);
    const Action& bonus = Load("ACTION_TEST_BONUS");
    const Action& travel = Load("ACTION_TEST_TRAVEL");
    const test::FakeObjectType type(Symbol("OBJECT_TEST_BONUS"), nullptr, 1, 1.0f);
    test::FakePlacedObject placed(&type);

    struct Case {
        const char* m_Name;
        const Action& m_Action;
        bool m_HasRecord;
        bool m_AtHome;
        bool m_PlatinumMood;
        bool m_PlatinumCurrent;
        const char* m_CurrentAction;
        int m_Expected;
    };
    // In the first case the standing says home and platinum, yet without a record neither counts.
    // A platinum current action works without a record but only when its id is this action's; with
    // the platinum mood as well the amount is still doubled once, 14 and not 28.
    const Case cases[] = {
        {"no record, no bonus", bonus, false, true, true, false, "", 7},
        {"at home: 7 x 1.5 truncated", bonus, true, true, false, false, "", 10},
        {"scene changers get no at-home bonus", travel, true, true, false, false, "", 7},
        {"platinum mood", bonus, true, false, true, false, "", 14},
        {"platinum current action is this one", bonus, false, false, false, true, "ACTION_TEST_BONUS", 14},
        {"platinum current action is another", bonus, false, false, false, true, "ACTION_TEST_OTHER", 7},
        {"both platinum reasons: once", bonus, true, false, true, true, "ACTION_TEST_BONUS", 14},
        {"at home then platinum", bonus, true, true, true, false, "", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        ActionTestZeb zeb;
        zeb.m_HasRecord = c.m_HasRecord;
        zeb.m_Standing.m_AtHome = c.m_AtHome;
        zeb.m_Standing.m_PlatinumMood = c.m_PlatinumMood;
        zeb.m_Platinum = c.m_PlatinumCurrent;
        zeb.m_ActionID = Symbol(c.m_CurrentAction);
        EXPECT_EQ(c.m_Action.GetXP(&zeb, &placed), c.m_Expected);
        EXPECT_EQ(zeb.m_CheckedObject, &placed) << "the Zeb's own check has the last word";
        EXPECT_EQ(c.m_Action.GetXP(&zeb, &type), 7) << "the type form has no bonuses";
    }
}

// Loop times are summed until an end phase that has another phase before it; unset times add
// nothing, and when no phase has a set time the action length is used.
TEST_F(ActionFormulaTest, IdealizedTimeStopsAtALaterEndPhase)
{
    serialization::Object ends = m_Data.Add("ACTION_TEST_ENDS");
    // 5 and 7 add up to 12; the end phase stops the sum before the 100.
    ActionDatabaseBuilder::AddPhase(ends, "PHASE_TEST_A").Set<int32_t>("loop_time", 5);
    ActionDatabaseBuilder::AddPhase(ends, "PHASE_TEST_B").Set<int32_t>("loop_time", 7);
    ActionDatabaseBuilder::AddPhase(ends, "PHASE_ENDACTION").Set<int32_t>("loop_time", -1);
    ActionDatabaseBuilder::AddPhase(ends, "PHASE_TEST_AFTER").Set<int32_t>("loop_time", 100);
    serialization::Object early = m_Data.Add("ACTION_TEST_EARLY_END");
    // This end phase comes first and is passed over; the sum takes 4 and stops at the second one,
    // before the 50.
    ActionDatabaseBuilder::AddPhase(early, "PHASE_ENDACTION");
    ActionDatabaseBuilder::AddPhase(early, "PHASE_TEST_A").Set<int32_t>("loop_time", 4);
    ActionDatabaseBuilder::AddPhase(early, "PHASE_ENDACTION").Set<int32_t>("loop_time", 50);
    serialization::Object unset = m_Data.Add("ACTION_TEST_UNSET");
    ActionDatabaseBuilder::AddPhase(unset, "PHASE_TEST_A").Set<int32_t>("loop_time", -1);
    serialization::Object quality = m_Data.Add("ACTION_TEST_QUALITY");
    serialization::Object medium = ActionDatabaseBuilder::AddPhase(quality, "PHASE_TEST_A");
    medium.Set<int32_t>("loop_time", 3);
    // Used in place of 3 when the object's quality is 2.
    medium.GetOrCreateObject("phase_extra").Set<int32_t>("loop_time_medium_quality", 8);
    s_ActionTestLength = 9500;

    EXPECT_EQ(Load("ACTION_TEST_ENDS").GetIdealizedTime(nullptr, nullptr), 12.0f);
    EXPECT_EQ(Load("ACTION_TEST_EARLY_END").GetIdealizedTime(nullptr, nullptr), 4.0f)
        << "an end phase with nothing before it is no stop";
    EXPECT_EQ(Load("ACTION_TEST_UNSET").GetIdealizedTime(nullptr, nullptr), 9.0f) << "the length's whole seconds";
    const test::FakeObjectType medium2(Symbol("OBJECT_TEST_MEDIUM"), nullptr, 2, 0.0f);
    const test::FakePlacedObject placed(&medium2);
    EXPECT_EQ(Load("ACTION_TEST_QUALITY").GetIdealizedTime(nullptr, &placed), 8.0f);
    EXPECT_EQ(Load("ACTION_TEST_QUALITY").GetIdealizedTime(nullptr, nullptr), 3.0f);
}

TEST_F(ActionFormulaTest, LifestyleCostLevelsHobbiesAndPhaseLookups)
{
    m_Data.Add("ACTION_TEST_LONG").Set<int32_t>("unlocked_at_level", 5);
    m_Data.Add("ACTION_TEST_PRICED").Set<int32_t>("lsp_cost", 4);
    serialization::Object motives = m_Data.Add("ACTION_TEST_MOTIVES");
    motives.Set("learning", "HOBBY_TEST_KNOWN");
    motives.Set<int32_t>("unlocked_at_level", 4);
    // The first phase has no motive, the second one only in its extra object and the third one of
    // its own; the lookup stops at the first phase that yields either.
    ActionDatabaseBuilder::AddPhase(motives, "PHASE_TEST_NONE");
    ActionDatabaseBuilder::AddPhase(motives, "PHASE_TEST_SUPPORT")
        .GetOrCreateObject("phase_extra")
        .Set("support_motive", "MOTIVE_TEST_SUPPORT");
    ActionDatabaseBuilder::AddPhase(motives, "PHASE_TEST_OWN").Set("motive", "MOTIVE_TEST_OWN");
    m_Data.Add("ACTION_TEST_UNKNOWN_HOBBY").Set("learning", "HOBBY_TEST_UNKNOWN");
    const Action& longOne = Load("ACTION_TEST_LONG");

    struct Case {
        uint32_t m_Milliseconds;
        int m_Expected;
    };
    // The fake price is hours x 10 + 1.
    for (const Case& c : {Case{7199000, 11}, Case{7200000, 21}, Case{3599999, 1}, Case{4294967295u, 11931}}) {
        // Milliseconds are cut to whole hours: 7199000 is 1 hour and gives 11, 7200000 is 2 and
        // gives 21, 3599999 is 0 and gives 1. The largest unsigned 32-bit length, which a signed
        // one could not hold, is 1193 hours and gives 11931.
        s_ActionTestLength = c.m_Milliseconds;
        EXPECT_EQ(longOne.GetLSPCost(nullptr, nullptr), c.m_Expected) << c.m_Milliseconds;
    }
    // The length still stands at its maximum, so 4 shows that a stored price is taken instead of a
    // computed one.
    EXPECT_EQ(Load("ACTION_TEST_PRICED").GetLSPCost(nullptr, nullptr), 4);

    const Action& withMotives = Load("ACTION_TEST_MOTIVES");
    EXPECT_EQ(withMotives.GetMotiveAffected(), Symbol("MOTIVE_TEST_SUPPORT"));
    EXPECT_EQ(longOne.GetMotiveAffected(), Symbol());
    EXPECT_FALSE(longOne.IsUnlocked());
    EXPECT_TRUE(withMotives.IsUnlocked());
    EXPECT_EQ(withMotives.GetLearningHobby(), Symbol("HOBBY_TEST_KNOWN"));
    EXPECT_EQ(Load("ACTION_TEST_UNKNOWN_HOBBY").GetLearningHobby(), Symbol());

    EXPECT_EQ(withMotives.GetPhasePosition(Symbol("PHASE_TEST_OWN")), 2);
    EXPECT_EQ(withMotives.GetPhasePosition(Symbol("PHASE_TEST_MISSING")), -1);
    // One below and one past the three phases: both give a default phase by value instead of
    // failing.
    for (int index : {-1, 3}) {
        const Phase fallback = withMotives.GetPhase(index);
        EXPECT_EQ(fallback.GetID(), Symbol());
        EXPECT_EQ(fallback.GetLoopTime(), -1);
        EXPECT_FALSE(fallback.GetExtra().IsValid());
    }
}

// Runs outside the fixture, so no answers are installed and the actions must cope with null
// function pointers.
TEST(ActionServices, DefaultsWithoutInstalledAnswers)
{
    ActionDatabaseBuilder data;
    serialization::Object entry = data.Add("ACTION_TEST_DEFAULTS");
    entry.Set("learning", "HOBBY_TEST_KNOWN");
    entry.Set<int32_t>("unlocked_at_level", 1);
    data.Add("ACTION_TEST_OPEN");
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* action = factory.GetAction(Symbol("ACTION_TEST_DEFAULTS"));
    EXPECT_EQ(action->GetLearningHobby(), Symbol());
    EXPECT_FALSE(action->IsUnlocked()) << "level 0";
    EXPECT_TRUE(factory.GetAction(Symbol("ACTION_TEST_OPEN"))->IsUnlocked());
    EXPECT_EQ(action->GetLSPCost(nullptr, nullptr), 0);
    ActionTestZeb zeb;
    zeb.m_HasRecord = true;
    zeb.m_Standing.m_AtHome = true;
    action = factory.GetAction(Symbol("ACTION_TEST_OPEN"));
    // Compared with the amount for no Zeb instead of a number, because the tuning values and the
    // length are not fixed here.
    EXPECT_EQ(action->GetXP(&zeb, static_cast<IMapObject*>(nullptr)), action->GetXP(nullptr, static_cast<IMapObject*>(nullptr)))
        << "no record without the installed answer";
}

} // namespace
} // namespace qf::app
