// Merging one skinned body into another over the target's skeleton, the
// merges refused with the target left as it was, and moving a node's
// animation onto another.
#include "world/model/MeshUtil.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;

// A body over a skeleton of the named "J_" bones (each a child of the
// skeleton group), with `vertices` SHORT positions at scale 1 and a bone
// index per vertex (the palette slot `bone`), and one submesh drawing the
// vertices through explicit indices.
ReferenceCountedPointer<::m3g::SkinnedMesh> MakeBody(std::initializer_list<const char*> bones, int vertices, int bone,
                                                     int positionType = ::m3g::VertexArray::SHORT,
                                                     float scale = 1.0f)
{
    ::m3g::Group* joints = test::AddGroup(nullptr, "joints");
    // The order of the names decides the palette slots. In {"J_root", "J_arm"} the arm is slot 1,
    // and in {"J_arm"} it is slot 0, which is what the merge test relies on.
    for (const char* name : bones)
        test::AddGroup(joints, name);
    ReferenceCountedPointer<::m3g::SkinnedMesh> body(new ::m3g::SkinnedMesh(joints, true));
    auto* buffer = new ::m3g::VertexBuffer();
    auto* positions = new ::m3g::VertexArray(vertices, 3, positionType);
    // The positions are all zero because the tests compare counts, types, scales and indices,
    // never coordinates. The size comes from the array's own stride, so the fill covers whatever
    // element size `positionType` asks for.
    std::memset(positions->GetData(), 0, size_t(vertices) * positions->GetVertexStride());
    buffer->SetPositions(positions, scale, nullptr);
    // One index and one weight per vertex bind it wholly to a single bone. The weight 127 is the
    // largest value a signed byte holds.
    auto* indices = new ::m3g::VertexArray(vertices, 1, ::m3g::VertexArray::BYTE);
    auto* weights = new ::m3g::VertexArray(vertices, 1, ::m3g::VertexArray::BYTE);
    for (int vertex = 0; vertex < vertices; ++vertex) {
        static_cast<int8_t*>(indices->GetData())[vertex * indices->GetVertexStride()] = int8_t(bone);
        static_cast<int8_t*>(weights->GetData())[vertex * weights->GetVertexStride()] = 127;
    }
    buffer->SetBoneInfluences(indices, weights);
    body->SetVertexBuffer(buffer);
    // The indices run 0, 1, 2 and so on, so the vertex count has to be a multiple of three: 6
    // vertices give 6 indices and 6 / 3 = 2 triangles.
    midp::array<int> order(vertices);
    for (int vertex = 0; vertex < vertices; ++vertex)
        order[vertex] = vertex;
    ReferenceCountedPointer<::m3g::IndexBuffer> triangles(
        new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, vertices / 3, order, true));
    body->AddSubmesh(ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(triangles.get(), test::MakeAppearance())));
    return body;
}

// Reads the palette slot as a signed byte, so it fits only bodies whose index array is of type
// BYTE, as MakeBody makes them. The stride steps over any padding between vertices.
int BoneIndex(const ::m3g::SkinnedMesh& body, int vertex)
{
    const ::m3g::VertexArray* indices = body.GetVertexBuffer()->GetSkinIndices();
    return static_cast<const int8_t*>(indices->GetData())[vertex * indices->GetVertexStride()];
}

TEST(MeshUtil, AMergedBodyAddsItsVerticesAndSubmeshesOnTheTargetsBones)
{
    ReferenceCountedPointer<::m3g::SkinnedMesh> target = MakeBody({"J_root", "J_arm"}, 3, 0);
    // The two palettes disagree about J_arm on purpose: slot 0 here, slot 1 in the target. Indices
    // copied over without being remapped would leave vertex 3 at 0, which is J_root in the target.
    ReferenceCountedPointer<::m3g::SkinnedMesh> source = MakeBody({"J_arm"}, 6, 0);
    // Held, as another mesh sharing it would hold it.
    const ReferenceCountedPointer<::m3g::VertexBuffer> before(target->GetVertexBuffer());

    ASSERT_TRUE(MeshUtil::MergeSkinnedMeshes(target.get(), source.get(), true));
    EXPECT_NE(target->GetVertexBuffer(), before.get()) << "a vertex buffer of its own, so a shared one stays as it was";
    EXPECT_EQ(before->GetVertexCount(), 3);
    EXPECT_EQ(target->GetVertexBuffer()->GetVertexCount(), 9);
    EXPECT_EQ(target->GetBonePaletteSize(), 2) << "the source's bone is the target's of the same name";
    EXPECT_EQ(BoneIndex(*target, 0), 0);
    EXPECT_EQ(BoneIndex(*target, 3), 1) << "the source's slot 0 is J_arm, the target's slot 1";
    ASSERT_EQ(target->GetSubmeshCount(), 2);
    // The source's indices 0 to 5 move up by the target's 3 vertices and become 3 to 8. Without
    // that shift the new submesh would draw the target's own triangle.
    const midp::array<unsigned short>& indices = target->GetSubmesh(1)->GetIndexBuffer()->GetIndices();
    ASSERT_EQ(indices.Length(), 6);
    EXPECT_EQ(indices[0], 3) << "the source's indices follow the target's vertices";
    EXPECT_EQ(indices[5], 8);
    EXPECT_NE(target->GetSubmesh(1), source->GetSubmesh(0)) << "a copy; the source keeps its own";
}

TEST(MeshUtil, MergesThatDoNotFitLeaveTheTargetAsItWas)
{
    struct Case {
        const char* m_What;
        // A function rather than a finished mesh, so the body is built when its row runs and no
        // row can see what another did to it.
        std::function<ReferenceCountedPointer<::m3g::SkinnedMesh>()> m_Source;
        bool m_ShareSkeleton;
    };
    // Apart from the first row, the sources use J_root, which the target has. The difference named
    // in the row is then the one thing left that can cause the refusal.
    const Case cases[] = {
        {"a bone the target's skeleton lacks", [] { return MakeBody({"J_tail"}, 3, 0); }, true},
        {"positions of another type",
         [] { return MakeBody({"J_root"}, 3, 0, ::m3g::VertexArray::FLOAT); }, true},
        {"positions at another scale", [] { return MakeBody({"J_root"}, 3, 0, ::m3g::VertexArray::SHORT, 2.0f); },
         true},
        {"without a shared skeleton", [] { return MakeBody({"J_root"}, 3, 0); }, false},
    };
    for (const Case& row : cases) {
        ReferenceCountedPointer<::m3g::SkinnedMesh> target = MakeBody({"J_root", "J_arm"}, 3, 0);
        ::m3g::VertexBuffer* before = target->GetVertexBuffer();
        ReferenceCountedPointer<::m3g::SkinnedMesh> source = row.m_Source();
        EXPECT_FALSE(MeshUtil::MergeSkinnedMeshes(target.get(), source.get(), row.m_ShareSkeleton)) << row.m_What;
        // Comparing the pointer is enough to tell a refusal from a merge, since a merge that
        // succeeds gives the target a new buffer.
        EXPECT_EQ(target->GetVertexBuffer(), before) << row.m_What;
        EXPECT_EQ(target->GetSubmeshCount(), 1) << row.m_What;
        EXPECT_EQ(target->GetBonePaletteSize(), 2) << row.m_What;
    }
    // A mesh merged into itself and a null source are refused too, even with the skeleton shared.
    ReferenceCountedPointer<::m3g::SkinnedMesh> itself = MakeBody({"J_root"}, 3, 0);
    EXPECT_FALSE(MeshUtil::MergeSkinnedMeshes(itself.get(), itself.get(), true));
    EXPECT_FALSE(MeshUtil::MergeSkinnedMeshes(itself.get(), nullptr, true));
}

TEST(MeshUtil, AMovedAnimationGroupKeepsItsTargetsAndClipsOnTheNewNode)
{
    ReferenceCountedPointer<::m3g::Group> target(test::AddGroup(nullptr, "group"));
    ReferenceCountedPointer<::m3g::Group> prop(test::AddGroup(nullptr, "prop_bottle"));
    ::m3g::Group* cap = test::AddGroup(prop.get(), "cap");
    // Two targets, the node itself and a child, show that the move takes the whole list and keeps
    // its order: the cap is still at index 1 afterwards.
    prop->AddAnimationTarget(prop.get(), 0, nullptr, 1);
    prop->AddAnimationTarget(cap, 0, nullptr, 0);
    // The test keeps its own reference to the map, so it can check below that the very same map,
    // and not a copy, has arrived on the new node.
    auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    (*clips)[qf::Symbol("ANIM_PROP")] = ::m3g::Animation();
    prop->SetAnimationMap(clips);

    MeshUtil::MoveAnimationGroup(target.get(), prop.get());
    // The source has lost its group here, which makes the second call below one with nothing to
    // move. The count then stays at 2.
    EXPECT_FALSE(prop->HasAnimationGroup());
    ASSERT_TRUE(target->HasAnimationGroup());
    ASSERT_EQ(target->GetAnimationGroup()->GetTargetCount(), 2);
    EXPECT_EQ(target->GetAnimationGroup()->GetTarget(1).m_Object, cap);
    EXPECT_EQ(target->GetAnimationGroup()->GetAnimationMap(), clips) << "the clips, as the target had none";

    // Nothing to move: nothing changes.
    MeshUtil::MoveAnimationGroup(target.get(), prop.get());
    EXPECT_EQ(target->GetAnimationGroup()->GetTargetCount(), 2);
}

} // namespace
} // namespace qf::app
