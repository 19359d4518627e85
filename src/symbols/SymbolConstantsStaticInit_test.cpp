// Static initialisers of another file resolve constants and read the global
// symbols: an ordinary one, which runs after the table is built, and one that
// runs before the table's own initialiser and so builds it on demand.
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EarlyReader {
    EarlyReader()
        : m_Eat(int(qf::app::Symbol(qf::app::ACTION_EAT))),
          m_GlobalText(qf::app::SYMBOL_ACTION_THE_END_IS_NIGH.c_str())
    {
    }
    int m_Eat;
    std::string m_GlobalText;
};
EarlyReader s_Early __attribute__((init_priority(500)));

const int s_EatValue = int(qf::app::Symbol(qf::app::ACTION_EAT));
const std::string s_LastText = qf::app::Symbol(qf::app::ACTION_THE_END_IS_NIGH).c_str();
const int s_GemValue = int(qf::app::SYMBOL_USERID_MOOD_GEM_MESH);

TEST(SymbolConstants, StaticInitialisersOfOtherFilesFindTheTableBuilt)
{
    EXPECT_EQ(s_EatValue, 68);
    EXPECT_EQ(s_LastText, "ACTION_THE_END_IS_NIGH");
    EXPECT_EQ(s_GemValue, 1859);
}

TEST(SymbolConstants, InitialiserRunningBeforeTheTableBuildsItOnDemand)
{
    EXPECT_EQ(s_Early.m_Eat, 68);
    EXPECT_EQ(s_Early.m_GlobalText, "ACTION_THE_END_IS_NIGH");
    // The build on demand is the only one: the global objects still hold it.
    EXPECT_EQ(int(qf::app::SYMBOL_ACTION_EAT), 68);
}

} // namespace
