// Tests of action type tests along the chain of parents.
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::app::Action;
using qf::app::ActionFactory;
using qf::app::Symbol;

Symbol ActionTestSymbol(int index)
{
    return Symbol(("ACTION_TEST_CHAIN_" + std::to_string(index)).c_str());
}

// Installs a factory for one test and takes it away again.
class ActionChain : public ::testing::Test {
protected:
    void SetUp() override { ActionFactory::m_Instance = &m_Factory; }
    void TearDown() override { ActionFactory::m_Instance = nullptr; }

    ActionFactory m_Factory;
};

TEST_F(ActionChain, MatchesOwnSymbolAndAncestorsUpToElevenParentSteps)
{
    // Action i names action i + 1 as its parent.
    for (int i = 0; i < 20; ++i)
        m_Factory.AddAction(ActionTestSymbol(i), ActionTestSymbol(i + 1));
    const Action* first = m_Factory.GetAction(ActionTestSymbol(0));
    ASSERT_NE(first, nullptr);

    struct Case {
        int m_Ancestor;
        bool m_Expected;
    };
    // Eleven look-ups reach action 11, whose parent's symbol (12) is still
    // compared; 13 lies beyond the walk.
    const Case cases[] = { { 0, true }, { 1, true }, { 2, true }, { 11, true }, { 12, true }, { 13, false },
                           { 19, false } };
    for (const Case& c : cases)
        EXPECT_EQ(first->IsType(ActionTestSymbol(c.m_Ancestor)), c.m_Expected) << "ancestor " << c.m_Ancestor;
    EXPECT_FALSE(first->IsType(Symbol("ACTION_TEST_UNRELATED")));
}

TEST_F(ActionChain, SelfParentEndsTheWalkWithFalse)
{
    const Action& loop = m_Factory.AddAction(Symbol("ACTION_TEST_LOOP"), Symbol("ACTION_TEST_LOOP"));
    EXPECT_TRUE(loop.IsType(Symbol("ACTION_TEST_LOOP")));
    EXPECT_FALSE(loop.IsType(Symbol("ACTION_TEST_ELSEWHERE")));
}

TEST_F(ActionChain, UnknownParentOrNoFactoryStopsAtTheParentSymbol)
{
    const Action& orphan = m_Factory.AddAction(Symbol("ACTION_TEST_ORPHAN"), Symbol("ACTION_TEST_MISSING"));
    EXPECT_TRUE(orphan.IsType(Symbol("ACTION_TEST_MISSING")));
    EXPECT_FALSE(orphan.IsType(Symbol("ACTION_TEST_BEYOND")));
    ActionFactory::m_Instance = nullptr;
    EXPECT_TRUE(orphan.IsType(Symbol("ACTION_TEST_ORPHAN")));
    EXPECT_EQ(m_Factory.GetAction(Symbol("ACTION_TEST_NONE")), nullptr);
}

TEST(ActionFactory, RecordsThePathsOfNewerActionData)
{
    ActionFactory factory;
    EXPECT_STREQ(ActionFactory::kDataSetName, "actions");
    factory.ApplyDatabaseUpdate("/updates/actions.sb");
    factory.ApplyDatabaseUpdate("/published/data/actions.sb");
    const vnstl::vector<qf::CString> expected = { "/updates/actions.sb", "/published/data/actions.sb" };
    EXPECT_EQ(factory.GetAppliedPaths(), expected);
}

} // namespace
