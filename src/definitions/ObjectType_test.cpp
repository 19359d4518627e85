// Tests of object types along their parent chains, and of the buildable-lot
// data's house costs and data-set updates.
#include "definitions/BuildableLotData.h"
#include "definitions/ObjectFactory.h"
#include "definitions/ObjectType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::app::BuildableLotData;
using qf::app::Cost;
using qf::app::ObjectFactory;
using qf::app::ObjectType;
using qf::app::Symbol;

// Checks the ancestor test on types made by a factory and on a loop linked by hand, then the house
// costs and update paths of the lot data. The factory case defines parents before children, since
// a parent counts only if it is already there. No case reads a file, so each builds its own data
// in code.
TEST(ObjectType, IsTypeOfItselfAndEveryAncestor)
{
    ObjectFactory factory;
    factory.AddObjectType(Symbol("OBJECT_TEST_BUILDING"));
    factory.AddObjectType(Symbol("OBJECT_TEST_HOUSE"), Symbol("OBJECT_TEST_BUILDING"));
    factory.AddObjectType(Symbol("OBJECT_TEST_MANSION"), Symbol("OBJECT_TEST_HOUSE"));
    // The parent is never defined, so this type must come out without one.
    factory.AddObjectType(Symbol("OBJECT_TEST_STRAY"), Symbol("OBJECT_TEST_UNDEFINED"));

    const ObjectType* mansion = factory.GetObjectType(Symbol("OBJECT_TEST_MANSION"));
    ASSERT_NE(mansion, nullptr);
    struct Case {
        const char* m_Type;
        bool m_Expected;
    };
    // The mansion reaches the building in two steps up. The empty symbol must fail although the
    // chain ends in null, because the walk stops there without comparing.
    for (const Case& c : { Case { "OBJECT_TEST_MANSION", true }, { "OBJECT_TEST_HOUSE", true },
                           { "OBJECT_TEST_BUILDING", true }, { "OBJECT_TEST_STRAY", false }, { "", false } })
        EXPECT_EQ(mansion->IsType(Symbol(c.m_Type)), c.m_Expected) << c.m_Type;

    const ObjectType* stray = factory.GetObjectType(Symbol("OBJECT_TEST_STRAY"));
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->GetParent(), nullptr) << "a parent not yet defined does not count";
    EXPECT_EQ(factory.GetObjectType(Symbol("OBJECT_TEST_UNDEFINED")), nullptr);
}

TEST(ObjectType, ParentLoopEndsTheWalk)
{
    ObjectType first(Symbol("OBJECT_TEST_LOOP_A"), nullptr);
    ObjectType second(Symbol("OBJECT_TEST_LOOP_B"), &first);
    // Closes the loop A to B to A. B is found on the second step, while an identifier outside the
    // loop is refused only once the walk reaches kMaxChainLength.
    first.SetParent(&second);
    EXPECT_TRUE(first.IsType(Symbol("OBJECT_TEST_LOOP_B")));
    EXPECT_FALSE(first.IsType(Symbol("OBJECT_TEST_ELSEWHERE")));
}

TEST(BuildableLotData, HouseCostsPointAtStableCopies)
{
    BuildableLotData lots;
    lots.SetHouseCost(Symbol("HOUSE_04"), Cost { 0, 20000, 0 });
    // A hundred more insertions give the container reason to grow. The pointer stored for HOUSE_04
    // must still lead to its 20000 afterwards.
    for (int i = 0; i < 100; ++i)
        lots.SetHouseCost(Symbol(("HOUSE_TEST_" + std::to_string(i)).c_str()), Cost { i, i, i });
    const Cost* reference = lots.GetHouseCosts().at(Symbol("HOUSE_04"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_ZebcoinCost, 20000);
    EXPECT_EQ(lots.GetHouseCosts().at(Symbol("HOUSE_TEST_99"))->m_TownValue, 99);

    EXPECT_STREQ(BuildableLotData::kDataSetName, "buildable_lots");
    // The test looks only at the recorded path, which must be kept exactly as given.
    lots.ApplyDatabaseUpdate("/updates/buildable_lots.sb");
    EXPECT_EQ(lots.GetAppliedPaths(), (vnstl::vector<qf::CString> { "/updates/buildable_lots.sb" }));
}

} // namespace
