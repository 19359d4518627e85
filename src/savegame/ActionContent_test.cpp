// The shipped actions and chat selection load as the game reads them: stored
// enums in orders of their own, inheritance and overrides, and the numbers
// the experience, time and lifestyle-point formulas give over them.
#include "savegame/GameDefinitions.h"
#include "savegame/SaveGameTestSupport.h"
#include "data/MetascoreData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ChatSelectionData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "people/ActionLength.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// The length hook is a plain function pointer and can carry no state, so tests pass the length
// they want through this variable.
uint32_t s_ContentActionLength = 0;

uint32_t ContentActionLength(const IZebObject*, const Action*, const IMapObject*, const IObjectType*)
{
    return s_ContentActionLength;
}

class ActionContentTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Factory.ApplyDatabaseUpdate(CString("/published/data/actions.sb"));
        SetActionLengthFunction(&ContentActionLength);
    }
    // The length function and the services are set outside the fixture and would outlive it, so
    // both are reset here for the tests that follow.
    void TearDown() override
    {
        SetActionLengthFunction(nullptr);
        InstallActionServices(ActionServices());
        test::SaveGameTest::TearDown();
    }
    // An unknown id is reported as a failure, but the caller still gets a usable reference, so the
    // test runs on instead of reading through null.
    const Action& Get(const char* id) const
    {
        const Action* action = m_Factory.GetAction(Symbol(id));
        EXPECT_NE(action, nullptr) << id;
        static const ActionFactory kEmpty;
        static const Action kMissing(kEmpty);
        return action ? *action : kMissing;
    }

    ActionFactory m_Factory;
};

TEST_F(ActionContentTest, LoadsConsistentlyWithInheritanceAndOverrides)
{
    const vnstl::vector<const Action*> all = m_Factory.GetActions();
    // A lower bound, so that actions can be added to the data without changing the test.
    EXPECT_GE(all.size(), 30u);
    for (const Action* action : all)
        EXPECT_TRUE(m_Factory.ValidateAction(*action)) << action->GetID().c_str();

    const Action& eat = Get("ACTION_EAT");
    const Action& bistro = Get("ACTION_BISTRO_CUSTOMER_EAT");
    EXPECT_EQ(bistro.GetSuperAction(), &eat);
    // The derived action's flags replace those of its super action and are not merged with them:
    // neither Active nor NotInfant shows up here.
    EXPECT_EQ(bistro.GetFlags(), uint32_t(Action::Visitor));
    EXPECT_EQ(eat.GetFlags(), uint32_t(Action::Active | Action::NotInfant));
    EXPECT_EQ(bistro.GetActorFlags(), uint32_t(Action::ActorAdult | Action::ActorTween | Action::ActorToddler));
    EXPECT_EQ(bistro.GetGroup(), Symbol("GROUP_FOOD"));
    EXPECT_EQ(bistro.GetMotiveAffected(), Symbol(MOTIVE_HUNGER));
    // The position found in the super action is used below to index the phases of both, which
    // holds only while their counts match. These checks end the test before a bad index is used.
    ASSERT_EQ(bistro.GetPhaseCount(), eat.GetPhaseCount());
    const int loop = eat.GetPhasePosition(Symbol(PHASE_LOOPANIM));
    ASSERT_GE(loop, 0);
    EXPECT_EQ(bistro.GetPhase(loop).GetAnim(), Symbol("ANIM_EAT_BISTRO"));
    EXPECT_EQ(bistro.GetPhase(loop).GetLoopTime(), 20);
    EXPECT_EQ(bistro.GetPhase(loop).GetSound(), Symbol("SOUND_BISTRO_CUTLERY"));
    EXPECT_EQ(bistro.GetPhase(loop).GetLoopRepeats(), 2);
    EXPECT_FALSE(bistro.GetPhase(loop).UseHobbyClothes());
    // The super action must still have its own animation and sound, so an override may not write
    // through to the phase it was derived from.
    EXPECT_EQ(eat.GetPhase(loop).GetAnim(), Symbol("ANIM_EAT"));
    EXPECT_EQ(eat.GetPhase(loop).GetSound(), Symbol("SOUND_EAT_CHEW"));
    EXPECT_EQ(eat.GetPhase(loop).GetNumAnimVariations(), 3);
    EXPECT_EQ(eat.GetPhase(loop).GetAnimVariation(2).m_Flags, int32_t(Phase::Toddler));

    EXPECT_EQ(Get("ACTION_POOL_CLEANER_RUN").GetActorFlags(), 1024u);
    EXPECT_EQ(Get("ACTION_PEE_CLEANER_RUN").GetActorFlags(), 1024u);
    EXPECT_EQ(Get("ACTION_WALKTO_AVOID").GetWalkSpeedFlags(), uint32_t(Action::WalkSpeedRun | Action::WalkSpeedRandom));
    EXPECT_TRUE(Get("ACTION_LEAVEAREA").IsType(Symbol(ACTION_WALKTO)));
    EXPECT_TRUE(Get("ACTION_IDLE_CHAT").HasFlag(Action::Idle));
    EXPECT_EQ(Get("ACTION_CONVERSATION_BENICE").GetRelationshipEffectCount(), 3);
    EXPECT_EQ(Get("ACTION_CONVERSATION_BEFUNNY").GetRelationshipEffectCount(), 1);
    const ActionRelationshipEffect friendly = Get("ACTION_CONVERSATION_BENICE").GetRelationshipEffect(0);
    EXPECT_TRUE(friendly.GetConditionRelationshipStateMatches(Symbol(RELATIONSHIP_GOODFRIEND)));
    EXPECT_FALSE(friendly.GetConditionRelationshipStateMatches(Symbol(RELATIONSHIP_ENEMY)));
    // This effect accepts a stranger but not an enemy, so its condition admits more than a single
    // state.
    const ActionRelationshipEffect notEnemies = Get("ACTION_CONVERSATION").GetRelationshipEffect(1);
    EXPECT_TRUE(notEnemies.GetConditionRelationshipStateMatches(Symbol(RELATIONSHIP_STRANGER)));
    EXPECT_FALSE(notEnemies.GetConditionRelationshipStateMatches(Symbol(RELATIONSHIP_ENEMY)));
}

TEST_F(ActionContentTest, FormulasGiveTheirNumbers)
{
    const test::FakeObjectType table(Symbol("OBJECT_CONTENT_TABLE"), nullptr, 2, 1.5f);
    test::FakePlacedObject placed(&table);
    // The value is one short of 11000: counted in whole thousands it gives 10, and rounding up
    // would give 11.
    s_ContentActionLength = 10999;
    EXPECT_EQ(Get("ACTION_EAT").GetXP(nullptr, &placed), 30);
    EXPECT_EQ(Get("ACTION_CLUB_ORDERDRINK").GetXP(nullptr, &placed), 15);
    EXPECT_EQ(Get("ACTION_BARTENDER_MAKEDRINK").GetXP(nullptr, &placed), 30) << "experience is never inherited";
    // The result is 12 although the length hook answers 10999, so the idealized time does not come
    // from that hook.
    EXPECT_EQ(Get("ACTION_EAT").GetIdealizedTime(nullptr, nullptr), 12.0f);

    // The level table's price of one hour, through the game's wiring.
    MetascoreData metascore;
    metascore.LoadMetascoreData();
    // The global instance is pointed at a local object, so the old pointer has to be put back
    // before the test returns, or it would dangle. TearDown does not do this. The checks in
    // between are EXPECTs, which do not leave early on a failure.
    MetascoreData* previous = MetascoreData::m_Instance;
    MetascoreData::m_Instance = &metascore;
    InstallDefinitionServices();
    // In milliseconds this is 1 h 59 min 59 s, one second short of two hours. The expected price
    // is that of one hour, so the started second hour is not charged.
    s_ContentActionLength = 7199000;
    EXPECT_EQ(Get("ACTION_NAP").GetLSPCost(nullptr, nullptr), metascore.GetLPCostForHours(1));
    // If one and two hours cost the same, the check above could not tell rounding down from
    // rounding up.
    EXPECT_NE(metascore.GetLPCostForHours(1), metascore.GetLPCostForHours(2));
    EXPECT_EQ(Get("ACTION_BISTRO_CUSTOMER_EAT").GetLSPCost(nullptr, nullptr), 3);
    MetascoreData::m_Instance = previous;
}

// Counting up from move 12, move 1 is 11 steps away, the club dance 12 and the abstract event 13,
// which is out of reach. From move 11 the abstract event is 12 steps away and is still found.
TEST_F(ActionContentTest, DanceMovesWalkTwelveActionsAlongTheirSuperTypes)
{
    // Each move derives from the one before; the first from the club dance,
    // which derives from the abstract event.
    const Action& twelfth = Get("ACTION_CLUB_DANCE_MOVE_12");
    EXPECT_TRUE(twelfth.IsType(Symbol("ACTION_CLUB_DANCE_MOVE_1")));
    EXPECT_TRUE(twelfth.IsType(Symbol(ACTION_CLUB_DANCE))) << "the super type of the eleventh ancestor";
    EXPECT_FALSE(twelfth.IsType(Symbol(ACTION_ABSTRACT_EVENT))) << "above the walk";
    EXPECT_TRUE(Get("ACTION_CLUB_DANCE_MOVE_11").IsType(Symbol(ACTION_ABSTRACT_EVENT)));
    const int loop = twelfth.GetPhasePosition(Symbol(PHASE_LOOPANIM));
    ASSERT_GE(loop, 0);
    EXPECT_EQ(twelfth.GetPhase(loop).GetAnim(), Symbol("ANIM_DANCE_MOVE_12"));
    EXPECT_EQ(twelfth.GetPhase(loop).GetLoopTime(), 42);
    // The position found in the twelfth move is used on the club dance too, so the loop phase must
    // keep its place along the whole chain.
    EXPECT_EQ(Get("ACTION_CLUB_DANCE").GetPhase(loop).GetAnim(), Symbol("ANIM_DANCE"));
    EXPECT_EQ(twelfth.GetExtra().Get<Symbol>("celebrate_action", Symbol()), Symbol(ACTION_IDLE_DANCING));
}

TEST_F(ActionContentTest, ChatSelectionLoadsItsTriggers)
{
    ChatSelectionData chat;
    chat.LoadDatabase(CString("/published/data/chat_selection.sb"));
    const ChatSelectionData::Distribution* conversation = chat.GetDistribution(Symbol(ACTION_CONVERSATION));
    ASSERT_NE(conversation, nullptr);
    // The count is asserted before item 0 is read, and it sets the slot range tested below.
    ASSERT_EQ(conversation->GetCount(), 3u);
    EXPECT_EQ(conversation->GetItem(0), Symbol(ACTION_CONVERSATION_BENICE));
    // The slots are drawn at random, so only their range, 0 to 2, is tested and not how often each
    // one comes up.
    for (int draw = 0; draw < 20; ++draw) {
        const int slot = conversation->GetRandomSlot();
        EXPECT_TRUE(slot >= 0 && slot < 3);
    }
}

} // namespace
} // namespace qf::app
