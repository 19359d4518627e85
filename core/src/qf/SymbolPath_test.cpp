// Tests of the symbol path table: its two root records, the path hash and
// the path equality.
#include "qf/SymbolPath.h"

#include <gtest/gtest.h>

namespace {

using qf::SymbolPath;
using qf::SymbolPathData;

// The fixture brings the path table up before a test and takes it down after, so the static root
// records are valid only inside the test body. The tests read those records directly, build child
// records on the stack, and pass both to the hash and equality functors. The last test calls Init
// and Shutdown itself, so it does without the fixture.
class SymbolPathTest : public testing::Test {
protected:
    void SetUp() override { SymbolPath::Init(); }
    void TearDown() override { SymbolPath::Shutdown(); }
};

TEST_F(SymbolPathTest, InitMakesTheRootsAndDotSymbols)
{
    ASSERT_NE(SymbolPath::s_EmptyPathData, nullptr);
    ASSERT_NE(SymbolPath::s_RootPathData, nullptr);
    EXPECT_NE(SymbolPath::s_Empty, SymbolPath::s_Root);
    EXPECT_EQ(SymbolPath::s_Empty.GetData(), SymbolPath::s_EmptyPathData);
    EXPECT_EQ(SymbolPath::s_Root.GetData(), SymbolPath::s_RootPathData);
    EXPECT_EQ(SymbolPath(), SymbolPath::s_Empty);

    const SymbolPathData& empty = *SymbolPath::s_EmptyPathData;
    const SymbolPathData& root = *SymbolPath::s_RootPathData;
    EXPECT_EQ(empty.m_Parent, nullptr);
    EXPECT_EQ(root.m_Parent, nullptr);
    EXPECT_EQ(empty.m_Name, qf::Symbol::s_EmptyName);
    EXPECT_EQ(root.m_Name, qf::Symbol::s_EmptyName);
    // Parent and name are the same in both roots, so this flag is the only field that differs.
    EXPECT_EQ(empty.m_Flag, 1);
    EXPECT_EQ(root.m_Flag, 0);

    EXPECT_EQ(SymbolPath::s_Dot, qf::Symbol("."));
    EXPECT_EQ(SymbolPath::s_DoubleDot, qf::Symbol(".."));
}

TEST_F(SymbolPathTest, HashAndEquality)
{
    SymbolPathData* root = SymbolPath::s_RootPathData;
    SymbolPathData* empty = SymbolPath::s_EmptyPathData;
    // The symbol table owns the text, so the pointer outlives the temporary Symbol.
    const char* a = qf::Symbol("a").c_str();
    const char* b = qf::Symbol("b").c_str();
    SymbolPathData rootA{root, a, 0};
    SymbolPathData rootA2{root, a, 0};
    SymbolPathData rootB{root, b, 0};
    SymbolPathData emptyA{empty, a, 0};
    SymbolPathData rootAB{&rootA, b, 0};
    // Matches the root field for field but lives at another address; the table below expects it to
    // be unequal.
    SymbolPathData rootLookalike{nullptr, qf::Symbol::s_EmptyName, 0};

    const qf::SymbolPathDataHash hash;
    // A record without a parent hashes to the bare start value, so the two roots collide and
    // equality has to separate them.
    EXPECT_EQ(hash(root), 2166136261u);
    EXPECT_EQ(hash(empty), 2166136261u);
    // One level multiplies the parent's hash by 16777619, then XORs in the low 32 bits of the
    // name's address. Addresses vary between runs, so the expected value is computed here.
    const uint32_t expectedA = (2166136261u * 16777619u) ^ uint32_t(reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(hash(&rootA), expectedA);
    EXPECT_EQ(hash(&rootAB), (expectedA * 16777619u) ^ uint32_t(reinterpret_cast<uintptr_t>(b)));

    struct Case {
        const SymbolPathData* left;
        const SymbolPathData* right;
        bool equal;
    };
    const Case cases[] = {
        {root, root, true},
        {root, empty, false},
        {&rootLookalike, root, false},
        {&rootA, &rootA2, true},
        {&rootA, &rootB, false},
        // Same name under the two different roots.
        {&rootA, &emptyA, false},
        {&rootAB, &rootA, false},
    };
    const qf::SymbolPathDataEqual equal;
    for (const Case& c : cases) {
        EXPECT_EQ(equal(c.left, c.right), c.equal);
        EXPECT_EQ(equal(c.right, c.left), c.equal);
    }
}

TEST(SymbolPath, ShutdownLeavesNullPathsAndInitRestoresThem)
{
    SymbolPath::Init();
    SymbolPath::Shutdown();
    EXPECT_EQ(SymbolPath::s_EmptyPathData, nullptr);
    EXPECT_EQ(SymbolPath::s_Root.GetData(), nullptr);
    EXPECT_EQ(SymbolPath::s_Dot, qf::Symbol());
    SymbolPath::Init();
    EXPECT_NE(SymbolPath::s_Root.GetData(), nullptr);
    EXPECT_EQ(SymbolPath::s_Dot, qf::Symbol("."));
    SymbolPath::Shutdown();
}

} // namespace
