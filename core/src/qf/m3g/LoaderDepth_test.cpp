// Node hierarchies at and past the loader's depth limit: files deeper than
// the limit are refused whole, files at it load, animate and are released.
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "qf/m3g/LoaderTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace m3gfiles;

// A file of `depth` groups, each the only child of the next (record 2 is the
// innermost); a skinned mesh on top takes the chain as its skeleton.
std::string ChainFile(int depth, bool skinnedTop = false)
{
    std::vector<std::string> records;
    records.reserve(static_cast<size_t>(depth) + 1);
    records.push_back(GroupRecord({}, 1));
    for (int level = 2; level <= depth; ++level)
        records.push_back(GroupRecord({static_cast<uint32_t>(level)}, static_cast<uint32_t>(level)));
    if (skinnedTop) {
        Bytes mesh;
        mesh.Text(NodeParts(7)).U32(0).U32(0).U32(static_cast<uint32_t>(depth + 1)).U32(0).U32(0).I32(0);
        records.push_back(Record(16, mesh));
    }
    return File(records);
}

// The levels below and including `node`, counted without recursion.
int CountLevels(m3g::Node* node)
{
    int levels = 0;
    while (node) {
        ++levels;
        m3g::Group* group = node->AsGroup();
        node = group && group->GetChildCount() > 0 ? group->GetChild(0) : nullptr;
    }
    return levels;
}

TEST(LoaderDepth, HierarchiesDeeperThanTheLimitAreRefusedWhole)
{
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"one level past the limit", ChainFile(Loader::kMaxNodeDepth + 1)},
        {"5,000 levels", ChainFile(5000)},
        {"200,000 levels", ChainFile(200000)},
        {"a skinned mesh over a skeleton at the limit", ChainFile(Loader::kMaxNodeDepth, true)},
    };
    for (const Case& c : cases) {
        // A sound record after the damage is not read either: the file
        // gives no objects.
        EXPECT_TRUE(LoadBytes(c.file).empty()) << c.name;
    }
}

TEST(LoaderDepth, HierarchiesAtTheLimitLoadAnimateAndRelease)
{
    for (int depth : {Loader::kMaxNodeDepth - 1, Loader::kMaxNodeDepth}) {
        Object3DVector roots = LoadBytes(ChainFile(depth));
        m3g::Group* top = Only<m3g::Group>(roots);
        ASSERT_NE(top, nullptr) << depth;
        EXPECT_EQ(top->GetUserID(), depth);
        EXPECT_EQ(CountLevels(top), depth);
        top->Animate(0);
        roots.clear();
    }
    // The skinned mesh adds its own level over the skeleton.
    const Object3DVector skinned = LoadBytes(ChainFile(Loader::kMaxNodeDepth - 1, true));
    m3g::SkinnedMesh* mesh = Only<m3g::SkinnedMesh>(skinned);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetUserID(), 7);
}

TEST(LoaderDepth, TargetChecksOfADeepWideSceneStayBounded)
{
    // 2 to 20001: leaves; 20002: a sequence; 20003: their group; then a
    // chain of groups, each targeting its child (held) and the sequence
    // (held by nothing it holds), so that every check would walk the wide
    // bottom of the scene again.
    constexpr int kLeaves = 20000;
    constexpr int kChain = Loader::kMaxNodeDepth - 2;
    std::vector<std::string> records;
    std::vector<uint32_t> leaves;
    for (int i = 0; i < kLeaves; ++i) {
        records.push_back(GroupRecord({}));
        leaves.push_back(static_cast<uint32_t>(2 + i));
    }
    const uint32_t sequence = 2 + kLeaves;
    records.push_back(SequenceRecord({{0, {1, 2, 3}}}, 3));
    records.push_back(GroupRecord(leaves));
    for (int level = 1; level <= kChain; ++level) {
        const uint32_t child = sequence + static_cast<uint32_t>(level);
        Bytes block;
        block.I16(2).I32(275).U32(child).U32(sequence).I32(0).I32(275).U32(sequence).U32(sequence).I32(0).I16(0);
        const std::string text = block.Get();
        records.push_back(GroupRecord({child}, static_cast<uint32_t>(level), &text));
    }
    const Object3DVector roots = LoadBytes(File(records));
    m3g::Group* top = Only<m3g::Group>(roots);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetUserID(), kChain);
    // Every group keeps the target of its child and none keeps the sequence.
    int level = kChain;
    for (m3g::Node* node = top; level >= 1; node = node->AsGroup()->GetChild(0), --level) {
        const m3g::AnimationGroup* group = node->GetAnimationGroup();
        ASSERT_NE(group, nullptr) << level;
        ASSERT_EQ(group->GetTargetCount(), 1) << level;
        EXPECT_EQ(group->GetTarget(0).m_Object, node->AsGroup()->GetChild(0)) << level;
    }
}

} // namespace
