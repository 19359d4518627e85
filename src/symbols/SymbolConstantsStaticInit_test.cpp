// A static initialiser of an ordinary file, which runs after the predefined
// table is built, resolves constants and reads the global symbols.
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const int s_EatValue = int(qf::app::Symbol(qf::app::ACTION_EAT));
const std::string s_LastText = qf::app::Symbol(qf::app::ACTION_THE_END_IS_NIGH).c_str();
const int s_GemValue = int(qf::app::SYMBOL_USERID_MOOD_GEM_MESH);

TEST(SymbolConstants, StaticInitialisersOfOtherFilesFindTheTableBuilt)
{
    EXPECT_EQ(s_EatValue, 68);
    EXPECT_EQ(s_LastText, "ACTION_THE_END_IS_NIGH");
    EXPECT_EQ(s_GemValue, 1859);
}

} // namespace
