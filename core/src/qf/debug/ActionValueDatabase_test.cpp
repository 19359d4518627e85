// The developer menu's saved values on disk: written and read back, values
// of other entries kept on a later save, and a damaged file giving nothing.
#include "qf/debug/ActionValueDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using qf::CString;
using qf::debug::ActionValueDatabase;

TEST(ActionValueDatabase, ValuesAreSavedReadBackAndKeptAcrossSaves)
{
    const std::string path = zt::MakeTempDir("menuvalues") + "/" + ActionValueDatabase::kFileName;
    ActionValueDatabase store(CString(path.c_str()));
    EXPECT_EQ(store.Load("Core"), nullptr);

    auto first = store.CreateValues();
    const double drawCalls = 12;
    const double colour[4] = { 1, 2, 3, 255 };
    first->SetValues("Core/Draw Calls", &drawCalls, 1);
    first->SetValues("Core/Debug Menu/Colour", colour, 4);
    ASSERT_TRUE(store.Save(*first));

    auto second = store.CreateValues();
    const double slider = -0.25;
    second->SetValues("Game/Slider", &slider, 1);
    ASSERT_TRUE(store.Save(*second));

    auto loaded = store.Load("Core");
    ASSERT_NE(loaded, nullptr);
    double one = 0;
    EXPECT_TRUE(loaded->GetValues("Core/Draw Calls", &one, 1));
    EXPECT_EQ(one, 12);
    double four[4] = {};
    EXPECT_TRUE(loaded->GetValues("Core/Debug Menu/Colour", four, 4));
    EXPECT_EQ(four[3], 255);
    EXPECT_TRUE(loaded->GetValues("Game/Slider", &one, 1));
    EXPECT_EQ(one, -0.25);
    // A count that differs from the saved one reads nothing.
    EXPECT_FALSE(loaded->GetValues("Core/Draw Calls", four, 2));
    EXPECT_FALSE(loaded->GetValues("Missing", &one, 1));
    EXPECT_EQ(store.Load("Nothing/Here"), nullptr);
}

TEST(ActionValueDatabase, ADamagedFileLoadsNothing)
{
    const std::string path = zt::MakeTempDir("menuvaluesdamaged") + "/" + ActionValueDatabase::kFileName;
    std::ofstream(path, std::ios::binary) << "not a database at all";
    ActionValueDatabase store(CString(path.c_str()));
    EXPECT_EQ(store.Load(""), nullptr);
    // Saving replaces the damaged file with a good one.
    auto values = store.CreateValues();
    const double value = 1;
    values->SetValues("Core/Flag", &value, 1);
    ASSERT_TRUE(store.Save(*values));
    EXPECT_NE(store.Load("Core"), nullptr);
}

} // namespace
