// The bar on a small lot: the bartender waiting in its state, customers
// handing their orders to it, and its break releasing the customers, also
// while it catches up.
#include "people/live/LooksTestLot.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

class Bartend : public LooksTestLot {
protected:
    void SetUp() override
    {
        LooksTestLot::SetUp();
        Add("ACTION_BECOMEBARTENDER", {"PHASE_COMPETE", "PHASE_BARTENDER_AUTONOMY"});
        Add("ACTION_TEST_ORDER", {"PHASE_BARTENDER_DO", "PHASE_COMPETE"})[0].Set("inject_action",
                                                                             Symbol("ACTION_TEST_DRINK"));
        Add("ACTION_TEST_ORDER_NOTHING", {"PHASE_BARTENDER_DO", "PHASE_COMPETE"});
        Add("ACTION_TEST_DRINK", {"PHASE_COMPETE"});
        Add("ACTION_TEST_BREAK", {"PHASE_BARTENDER_BREAKWAIT", "PHASE_COMPETE"});
        // A customer that walks up, orders, waits in a state and leaves.
        Add("ACTION_TEST_AT_BAR", {"PHASE_COMPETE", "PHASE_BARTENDER_DO", "PHASE_CHANGESTATE", "PHASE_COMPETE"});
        Add("ACTION_TEST_ELSEWHERE", {"PHASE_COMPETE"});
        Load();
        m_Bar = PlaceObject("OBJECT_TEST_BAR");
    }

    // A bartender tending the bar in its waiting phase, its tending action
    // kept as the shell action it serves from.
    qf::Ref<ZebObject> MakeBartender()
    {
        qf::Ref<ZebObject> bartender = MakeZeb("BARTENDER");
        EXPECT_EQ(Begin(*bartender, "ACTION_BECOMEBARTENDER", m_Bar.get(), 1), LooksOutcome::Runs);
        bartender->m_ShellAction = bartender->GetActionQueue().front();
        return bartender;
    }

    qf::Ref<MapObject> m_Bar;
};

TEST_F(Bartend, TheBartenderWaitsInItsStateUntilItsStateEndsThePhase)
{
    qf::Ref<ZebObject> bartender = MakeZeb("BARTENDER");
    EXPECT_EQ(Begin(*bartender, "ACTION_BECOMEBARTENDER", m_Bar.get(), 1), LooksOutcome::Runs);
    EXPECT_EQ(bartender->GetCurrentState(), Symbol(ZEB_STATE_BARTENDER));
    EXPECT_TRUE(bartender->IsInBartendingState());
}

TEST_F(Bartend, AnOrderGoesToTheBartenderAsASubActionOnlyWithAnOrderAndABartender)
{
    struct Case {
        const char* name;
        const char* action;
        bool bartender;
        LooksOutcome outcome;
    };
    const Case cases[] = {
        {"order served", "ACTION_TEST_ORDER", true, LooksOutcome::Ends},
        {"no order", "ACTION_TEST_ORDER_NOTHING", true, LooksOutcome::Fails},
        {"no bartender on the lot", "ACTION_TEST_ORDER", false, LooksOutcome::Fails},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_People.clear();
        qf::Ref<ZebObject> bartender = c.bartender ? MakeBartender() : MakeZeb("IDLE_BARTENDER");
        const ActionData* tending = bartender->GetCurrentActionData();
        const int32_t tendingPhase = tending ? tending->m_PhaseIndex : -1;
        qf::Ref<ZebObject> customer = MakeZeb("CUSTOMER");

        const std::shared_ptr<ActionData> shell = bartender->m_ShellAction;
        EXPECT_EQ(Begin(*customer, c.action, m_Bar.get()), c.outcome) << LooksOutcomeName(c.outcome);
        if (c.outcome == LooksOutcome::Ends) {
            EXPECT_EQ(ActionOf(*customer), Symbol("ACTION_TEST_ORDER"));
            EXPECT_EQ(customer->GetZebActionArg4(), Symbol("BARTENDER"));
            EXPECT_EQ(ActionOf(*bartender), Symbol("ACTION_TEST_DRINK"));
            EXPECT_EQ(bartender->GetZebActionArg1(), customer.get());
            // It repeats its waiting phase once the drink is served.
            EXPECT_EQ(shell->m_PhaseIndex, tendingPhase - 1);
        } else {
            // The bartender is untouched.
            EXPECT_EQ(bartender->GetCurrentActionData(), tending);
            if (tending) {
                EXPECT_EQ(tending->m_PhaseIndex, tendingPhase);
            }
        }
    }
}

TEST_F(Bartend, TwoOrdersInARowEachStepTheBartendersPhaseBackOnce)
{
    qf::Ref<ZebObject> bartender = MakeBartender();
    qf::Ref<ZebObject> first = MakeZeb("FIRST");
    qf::Ref<ZebObject> second = MakeZeb("SECOND");
    const std::shared_ptr<ActionData> tending = bartender->GetActionQueue().front();

    EXPECT_EQ(Begin(*first, "ACTION_TEST_ORDER", m_Bar.get()), LooksOutcome::Ends);
    EXPECT_EQ(tending->m_PhaseIndex, 0);
    const std::shared_ptr<ActionData> firstDrink = bartender->GetActionQueue().front();
    EXPECT_EQ(firstDrink->m_PhaseIndex, 0);

    EXPECT_EQ(Begin(*second, "ACTION_TEST_ORDER", m_Bar.get()), LooksOutcome::Ends);
    // The second order steps back the phase the bartender was then in: the
    // first drink's, before its own drink replaces it.
    EXPECT_EQ(firstDrink->m_PhaseIndex, -1);
    EXPECT_EQ(bartender->GetZebActionArg1(), second.get());
}

TEST_F(Bartend, ABreakReleasesTheCustomersAtTheBarAndThenEndsItsOwnPhase)
{
    struct Case {
        const char* name;
        bool catchingUp;
        int32_t customerPhase;
        // Where the customer at the bar stands afterwards.
        int32_t phaseAfter;
    };
    const Case cases[] = {
        // Ordering: its order phase and then its state change end.
        {"ordering", false, 1, 3},
        {"in its state change", false, 2, 3},
        // Not yet at its order: only a catch-up moves it on.
        {"walking up", false, 0, 0},
        {"walking up while catching up", true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_People.clear();
        qf::Ref<ZebObject> bartender = MakeZeb("BARTENDER");
        qf::Ref<ZebObject> customer = MakeZeb("CUSTOMER");
        qf::Ref<ZebObject> elsewhere = MakeZeb("ELSEWHERE");
        qf::Ref<MapObject> otherBar = PlaceObject("OBJECT_TEST_BAR");
        // An order phase begun without a bartender fails: the customer is
        // put in it directly.
        QueueAtPhase(*customer, "ACTION_TEST_AT_BAR", m_Bar.get(), c.customerPhase).m_AlreadyBegun = true;
        EXPECT_EQ(Begin(*elsewhere, "ACTION_TEST_ELSEWHERE", otherBar.get()), LooksOutcome::Runs);

        bartender->SetAbstractUpdate(c.catchingUp);
        EXPECT_EQ(Begin(*bartender, "ACTION_TEST_BREAK", m_Bar.get()), LooksOutcome::Ends);
        bartender->SetAbstractUpdate(false);

        ASSERT_EQ(ActionOf(*customer), Symbol("ACTION_TEST_AT_BAR"));
        EXPECT_EQ(customer->GetCurrentActionData()->m_PhaseIndex, c.phaseAfter);
        EXPECT_EQ(elsewhere->GetCurrentActionData()->m_PhaseIndex, 0);
    }
}

TEST_F(Bartend, ABreakWithNoCustomersOnlyEndsTheBartendersPhase)
{
    qf::Ref<ZebObject> bartender = MakeZeb("BARTENDER");
    EXPECT_EQ(Begin(*bartender, "ACTION_TEST_BREAK", m_Bar.get()), LooksOutcome::Ends);
    EXPECT_EQ(ActionOf(*bartender), Symbol("ACTION_TEST_BREAK"));
}

} // namespace
} // namespace qf::app::test
