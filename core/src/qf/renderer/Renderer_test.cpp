// The render front end through a recording back end: the camera and the
// tiling matrix, which nodes of a tree become records and with which
// matrices, depths and levels of detail, and how records are drawn.
#include "qf/renderer/Renderer.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/RendererTestSupport.h"
#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using m3g::test::MakeAppearance;
using m3g::test::MakeMesh;
using m3g::test::RecordedCall;
using m3g::test::RecordingRenderer;
using vmtest::Near;

// Holds the top of each scene and the objects whose reference counts are checked; children are
// passed to their parents as raw pointers.
template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// The renderer counts its own references, so each test gets a fresh one with an empty call list
// that goes away with the last pointer.
boost::intrusive_ptr<RecordingRenderer> MakeRenderer()
{
    return boost::intrusive_ptr<RecordingRenderer>(new RecordingRenderer());
}

// Reduces the calls to their kinds, so that one comparison checks both which calls were made and
// their order.
std::vector<RecordedCall::Kind> Kinds(const RecordingRenderer& renderer)
{
    std::vector<RecordedCall::Kind> kinds;
    for (const RecordedCall& call : renderer.m_Calls)
        kinds.push_back(call.kind);
    return kinds;
}

// The translations of the pushed matrices, in order.
std::vector<Vector3> PushedTranslations(const RecordingRenderer& renderer)
{
    std::vector<Vector3> pushed;
    for (const RecordedCall& call : renderer.m_Calls) {
        // The projection is stored in the same matrix field, so the kind has to be checked to keep
        // it out of the result.
        if (call.kind == RecordedCall::kPush)
            pushed.push_back(call.matrix.getTranslation());
    }
    return pushed;
}

// Compares element by element with a tolerance. The sizes are compared first, which keeps the
// index into expected within range.
bool SameTranslations(const std::vector<Vector3>& actual, const std::vector<Vector3>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!Near(actual[i], expected[i], 1e-5f))
            return false;
    }
    return true;
}

// Follows one camera through being set, set again and replaced by null, checking what reaches the
// back end, the scope taken from the camera and the reference the renderer holds.
TEST(Renderer, SetCameraHandsOnTheProjectionAndTheInverseCameraTransform)
{
    auto renderer = MakeRenderer();
    Ptr<m3g::Camera> camera(new m3g::Camera());
    const Matrix4 projection = Matrix4::frustum(-1.0f, 1.0f, -0.5f, 0.5f, 1.0f, 50.0f);
    camera->SetGeneric(projection);
    camera->SetScope(6);
    // A rotation together with a translation makes the inverse differ from a mere sign change of
    // the position, so a view built by negating the translation alone would fail.
    const Matrix4 cameraMatrix =
        Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f)) * Matrix4::rotationY(0.5f);
    m3g::Transform cameraTransform(cameraMatrix);
    // Taken while the test's own pointer already holds the camera, so the one extra reference
    // found later is the renderer's.
    const int countBefore = camera->GetReferenceCount();

    renderer->SetCamera(camera, &cameraTransform);
    ASSERT_EQ(Kinds(*renderer), std::vector<RecordedCall::Kind>{RecordedCall::kProjectionAndView});
    EXPECT_TRUE(Near(renderer->m_Calls[0].matrix, projection, 1e-6f));
    EXPECT_TRUE(Near(renderer->m_Calls[0].view, inverse(cameraMatrix), 1e-5f));
    EXPECT_EQ(renderer->GetScope(), 6);
    EXPECT_EQ(camera->GetReferenceCount(), countBefore + 1);
    // GetCamera gives back the camera's transform as it was set, not the inverted view, and
    // accepts a null output when only the camera is wanted.
    m3g::Transform out;
    EXPECT_EQ(renderer->GetCamera(&out), camera.get());
    EXPECT_TRUE(Near(out.GetMatrix(), cameraMatrix, 1e-6f));
    EXPECT_EQ(renderer->GetCamera(nullptr), camera.get());

    // The same camera again takes no second reference.
    renderer->SetCamera(camera, nullptr);
    EXPECT_EQ(camera->GetReferenceCount(), countBefore + 1);
    // A null transform stands for identity. The tolerance of 0 asks for an exact identity, with no
    // rounding from an inversion.
    EXPECT_TRUE(Near(renderer->m_Calls.back().view, Matrix4::identity(), 0.0f));

    // Without a camera the projection is identity and the scope returns to -1, but the given
    // transform still determines the view. The depth test below relies on this to set a view with
    // no camera.
    renderer->SetCamera(nullptr, &cameraTransform);
    EXPECT_EQ(camera->GetReferenceCount(), countBefore);
    EXPECT_EQ(renderer->GetScope(), -1);
    EXPECT_TRUE(Near(renderer->m_Calls.back().matrix, Matrix4::identity(), 0.0f));
    EXPECT_TRUE(Near(renderer->m_Calls.back().view, inverse(cameraMatrix), 1e-5f));
}

// The pair of layer bounds 0 and -1 is an empty range, which the layer filter takes as no
// filtering, as the filter test below shows. The scope of -1 has every bit set and so shares a bit
// with any scope that is not 0.
TEST(Renderer, StartsWithTheDefaultsItsMenuEntriesShow)
{
    auto renderer = MakeRenderer();
    EXPECT_TRUE(renderer->GetMergeDrawCalls());
    EXPECT_EQ(renderer->GetMergeMeshPrimitiveLimit(), 16);
    EXPECT_EQ(renderer->GetMaxPrimitives(), -1);
    EXPECT_EQ(renderer->GetMinLayer(), 0);
    EXPECT_EQ(renderer->GetMaxLayer(), -1);
    EXPECT_EQ(renderer->GetDebugDrawCallCount(), -1);
    EXPECT_EQ(renderer->GetDebugSkipDrawCallCount(), 0);
    EXPECT_EQ(renderer->GetScope(), -1);
    EXPECT_EQ(renderer->GetCamera(nullptr), nullptr);
    EXPECT_FALSE(renderer->IsTiledRendering());
}

// Checks both ends of the ownership: copying the pointer raises the renderer's count to 2, and
// when both copies are gone the destructor gives up its reference to the camera.
TEST(Renderer, TheLastIntrusivePointerDeletesItAndReleasesTheCamera)
{
    Ptr<m3g::Camera> camera(new m3g::Camera());
    const int countBefore = camera->GetReferenceCount();
    {
        // Held as the base type, so the derived recorder is destroyed through a Renderer pointer.
        boost::intrusive_ptr<m3g::Renderer> renderer(new RecordingRenderer());
        boost::intrusive_ptr<m3g::Renderer> second = renderer;
        EXPECT_EQ(renderer->GetReferenceCount(), 2);
        renderer->SetCamera(camera, nullptr);
        EXPECT_EQ(camera->GetReferenceCount(), countBefore + 1);
    }
    // Both pointers went out of scope with the block; a camera reference still held would show
    // here as one too many.
    EXPECT_EQ(camera->GetReferenceCount(), countBefore);
}

// Clip space from -1 to 1 is cut into tilesX by tilesY slices, and the matrix must stretch the
// chosen slice over the whole range. Tile rows count from the bottom, since tileY 0 starts at y =
// -1.
TEST(Renderer, TilingMapsTheTilesSliceOfClipSpaceOntoTheWholeRange)
{
    struct Case {
        int tilesX, tilesY, tileX, tileY;
    };
    // Covers each tile of a 2 by 2 grid, uneven grids where one axis stays whole, and a single
    // tile, for which the matrix must change nothing.
    const Case cases[] = {
        {2, 2, 1, 0}, {2, 2, 0, 0}, {2, 2, 1, 1}, {2, 2, 0, 1}, {3, 1, 2, 0}, {1, 4, 0, 3}, {1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        auto renderer = MakeRenderer();
        renderer->SetupTiledRendering(c.tilesX, c.tilesY);
        renderer->SetTile(c.tileX, c.tileY);
        const Matrix4 tiling = renderer->GetTilingProjectionMatrix();
        // The slice's edges are worked out separately from the matrix. For tile 2 of 3, x0 = -1 +
        // 4/3 = 1/3 and x1 = 1; a scale of 3 and an offset of -2 take these to -1 and 1.
        const float x0 = -1.0f + 2.0f * static_cast<float>(c.tileX) / static_cast<float>(c.tilesX);
        const float x1 = -1.0f + 2.0f * static_cast<float>(c.tileX + 1) / static_cast<float>(c.tilesX);
        const float y0 = -1.0f + 2.0f * static_cast<float>(c.tileY) / static_cast<float>(c.tilesY);
        const float y1 = -1.0f + 2.0f * static_cast<float>(c.tileY + 1) / static_cast<float>(c.tilesY);
        // Two opposite corners fix the scale and offset of both axes. Their z values differ, 0.25
        // and -0.5, to show that depth passes through untouched.
        const Vector4 low = tiling * Vector4(x0, y0, 0.25f, 1.0f);
        const Vector4 high = tiling * Vector4(x1, y1, -0.5f, 1.0f);
        EXPECT_TRUE(Near(low, Vector4(-1.0f, -1.0f, 0.25f, 1.0f), 1e-5f))
            << c.tilesX << "x" << c.tilesY << " tile " << c.tileX << "," << c.tileY;
        EXPECT_TRUE(Near(high, Vector4(1.0f, 1.0f, -0.5f, 1.0f), 1e-5f))
            << c.tilesX << "x" << c.tilesY << " tile " << c.tileX << "," << c.tileY;
    }
}

// Joins tiling and camera: the tiling matrix has to reach the back end as part of the projection
// that SetCamera sends.
TEST(Renderer, TiledCameraProjectsTheLowerRightQuarterOfTwoByTwoOntoTheView)
{
    auto renderer = MakeRenderer();
    Ptr<m3g::Camera> camera(new m3g::Camera());
    // An orthographic volume 8 wide and 4 high keeps w at 1, so the corners can be compared
    // without a perspective divide.
    const Matrix4 projection = Matrix4::orthographic(-4.0f, 4.0f, -2.0f, 2.0f, 1.0f, 10.0f);
    camera->SetGeneric(projection);

    renderer->SetupTiledRendering(2, 2);
    renderer->SetTile(1, 0);
    renderer->SetCamera(camera, nullptr);
    const Matrix4 tiled = renderer->m_Calls.back().matrix;
    // The tiling stands on the left and so acts after the projection, on clip coordinates; in the
    // other order it would scale eye space instead.
    EXPECT_TRUE(Near(tiled, renderer->GetTilingProjectionMatrix() * projection, 1e-6f));
    // The lower-right quarter of the picture (x from 0 to 4, y from -2 to
    // 0) fills the view; its centre is the view's centre.
    EXPECT_TRUE(Near(tiled * Vector4(0.0f, -2.0f, -1.0f, 1.0f), Vector4(-1.0f, -1.0f, -1.0f, 1.0f), 1e-5f));
    EXPECT_TRUE(Near(tiled * Vector4(4.0f, 0.0f, -1.0f, 1.0f), Vector4(1.0f, 1.0f, -1.0f, 1.0f), 1e-5f));
    // The projection takes (2, -1) to (0.5, -0.5); doubling and shifting by -1 in x and +1 in y
    // then gives (0, 0).
    EXPECT_TRUE(Near(tiled * Vector4(2.0f, -1.0f, -1.0f, 1.0f), Vector4(0.0f, 0.0f, -1.0f, 1.0f), 1e-5f));

    // The tile only changes what the next SetCamera projects.
    renderer->SetTile(0, 1);
    // The last recorded projection is still the one for tile (1, 0), so a caller has to set the
    // camera again after each change of tile.
    EXPECT_TRUE(Near(renderer->m_Calls.back().matrix, tiled, 0.0f));

    // The matrix returns to identity although tile (0, 1) is still the last one set, and the next
    // SetCamera sends the plain projection.
    renderer->DisableTiledRendering();
    EXPECT_TRUE(Near(renderer->GetTilingProjectionMatrix(), Matrix4::identity(), 0.0f));
    renderer->SetCamera(camera, nullptr);
    EXPECT_TRUE(Near(renderer->m_Calls.back().matrix, projection, 1e-6f));

    // A count below 1 would divide by zero: refused.
    renderer->SetupTiledRendering(0, 2);
    // Tiling was off before this call, so a refused count leaves it off; the next case has the bad
    // count on the other axis.
    EXPECT_FALSE(renderer->IsTiledRendering());
    renderer->SetupTiledRendering(2, -1);
    EXPECT_FALSE(renderer->IsTiledRendering());
}

// Compiles a small tree with one flag switched off at a time and compares the meshes that became
// records. Nothing is drawn, so the result depends on the tree walk alone.
TEST(Renderer, NodesWithAClearFlagAddNothingForThemselvesOrTheirSubtree)
{
    // The root is held by a counted pointer and the others hang below it, so the raw pointers stay
    // valid while the Scene lives.
    struct Scene {
        Ptr<m3g::Group> root{new m3g::Group()};
        m3g::Group* inner = new m3g::Group();
        m3g::Mesh* deep = MakeMesh();
        m3g::Mesh* sibling = MakeMesh();
        Scene()
        {
            root->AddChild(inner);
            inner->AddChild(deep);
            root->AddChild(sibling);
        }
    };
    struct Case {
        const char* name;
        // Takes lambdas without captures, which convert to plain function pointers; each one gets
        // the scene of its own case.
        void (*change)(Scene&);
        bool deepDrawn;
        bool siblingDrawn;
    };
    // A flag on the mesh or on the inner group removes only deep, while one on the root removes
    // both. The sibling guards against a walk that stops at the first hidden node.
    const Case cases[] = {
        {"all set", [](Scene&) {}, true, true},
        {"mesh rendering off", [](Scene& s) { s.deep->SetRenderingEnable(false); }, false, true},
        {"mesh parent visibility off", [](Scene& s) { s.deep->SetParentVisibility(false); }, false, true},
        {"inner group rendering off", [](Scene& s) { s.inner->SetRenderingEnable(false); }, false, true},
        {"inner group parent visibility off", [](Scene& s) { s.inner->SetParentVisibility(false); }, false, true},
        {"root rendering off", [](Scene& s) { s.root->SetRenderingEnable(false); }, false, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the change switches flags that would otherwise carry
        // over to the next one.
        Scene scene;
        c.change(scene);
        auto renderer = MakeRenderer();
        m3g::RenderNodeList list;
        renderer->CompileRenderableNodeList(scene.root, list);
        std::vector<const m3g::Mesh*> meshes;
        for (const m3g::SortedRenderNode& node : list)
            meshes.push_back(node.mesh);
        // Filled in the order of the walk, inner's subtree before the sibling, so the comparison
        // checks the order of the records too.
        std::vector<const m3g::Mesh*> expected;
        if (c.deepDrawn)
            expected.push_back(scene.deep);
        if (c.siblingDrawn)
            expected.push_back(scene.sibling);
        EXPECT_EQ(meshes, expected) << c.name;
    }
}

// Scopes act as bit masks, and a mesh is taken when it shares a bit with the camera. The skinned
// mesh fails that test itself, but the walk still has to reach the mesh that hangs from its
// skeleton.
TEST(Renderer, ScopeFiltersMeshesButASkinnedMeshOutOfScopeStillVisitsItsSkeleton)
{
    Ptr<m3g::Group> root(new m3g::Group());
    m3g::Mesh* outside = MakeMesh();
    outside->SetScope(2);
    m3g::Mesh* inside = MakeMesh();
    inside->SetScope(3);
    m3g::Group* skeleton = new m3g::Group();
    skeleton->SetName("J_Root");
    // Keeps the default scope of -1, so it is in scope for both camera scopes used here.
    m3g::Mesh* carried = MakeMesh(nullptr, 0.0f, 1.0f, 0.0f);
    skeleton->AddChild(carried);
    m3g::SkinnedMesh* skinned = new m3g::SkinnedMesh(skeleton, true);
    skinned->AddSubmesh(new m3g::Submesh(new m3g::IndexBuffer(), MakeAppearance(0, 0)));
    skinned->SetScope(2);
    skinned->SetTranslation(10.0f, 0.0f, 0.0f);
    root->AddChild(outside);
    root->AddChild(inside);
    root->AddChild(skinned);

    Ptr<m3g::Camera> camera(new m3g::Camera());
    // Against a camera scope of 1, the scope 2 of outside and skinned gives 2 & 1 = 0, while the 3
    // of inside gives 1. Only inside and carried are left.
    camera->SetScope(1);
    auto renderer = MakeRenderer();
    renderer->SetCamera(camera, nullptr);
    m3g::RenderNodeList list;
    renderer->CompileRenderableNodeList(root, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mesh, inside);
    EXPECT_EQ(list[1].mesh, carried);
    // The skeleton hangs from the skinned mesh's world transform.
    EXPECT_TRUE(Near(list[1].modelMatrix->getTranslation(), Vector3(10.0f, 1.0f, 0.0f), 1e-6f));

    // In scope, the skinned mesh is drawn through the skinned draw.
    camera->SetScope(2);
    // The camera is set again after its scope has changed, so that the renderer works with the new
    // value.
    renderer->SetCamera(camera, nullptr);
    renderer->m_Calls.clear();
    renderer->Render(root, nullptr);
    // With scope 2 all four meshes share a bit with the camera: 2 & 2, 3 & 2 and -1 & 2 each give
    // 2. That makes one skinned draw and three plain ones.
    std::vector<RecordedCall::Kind> draws;
    for (const RecordedCall& call : renderer->m_Calls) {
        if (call.kind == RecordedCall::kDraw || call.kind == RecordedCall::kSkinnedDraw)
            draws.push_back(call.kind);
    }
    // The outside mesh and the skeleton's mesh (scope -1) are plain draws.
    EXPECT_EQ(std::count(draws.begin(), draws.end(), RecordedCall::kSkinnedDraw), 1);
    EXPECT_EQ(std::count(draws.begin(), draws.end(), RecordedCall::kDraw), 3);
}

// A node instance places a shared subtree: records below it carry the instance's matrix as the
// outer one and their own matrix counted from identity. The shared group's translation of 100 must
// therefore appear nowhere.
TEST(Renderer, NodeInstanceDrawsItsSubtreeFromIdentityUnderTheInstancesMatrix)
{
    Ptr<m3g::Group> shared(new m3g::Group());
    shared->SetTranslation(100.0f, 0.0f, 0.0f);
    m3g::Mesh* placed = MakeMesh(nullptr, 1.0f, 0.0f, 0.0f);
    m3g::Mesh* worldSpace = MakeMesh(nullptr, 2.0f, 0.0f, 0.0f);
    // Such a mesh is drawn without its own matrix, so its translation of 2 must not show up among
    // the pushes.
    worldSpace->SetUseWorldSpaceTransform(true);
    shared->AddChild(placed);
    shared->AddChild(worldSpace);

    Ptr<m3g::Group> root(new m3g::Group());
    m3g::NodeInstance* instance = new m3g::NodeInstance(shared);
    instance->SetTranslation(5.0f, 0.0f, 0.0f);
    root->AddChild(instance);
    // An instance that refers to no node; it must add no record and do no harm, so the list still
    // has two entries.
    root->AddChild(new m3g::NodeInstance());

    auto renderer = MakeRenderer();
    m3g::RenderNodeList list;
    renderer->CompileRenderableNodeList(root, list);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(list[0].parentMatrix, nullptr);
    // Compares addresses: the record points at the matrix inside the instance and does not copy
    // it, so the scene must outlive the list and keep its transforms until the list is drawn.
    EXPECT_EQ(list[0].parentMatrix, &instance->GetWorldTransform()->GetMatrix());
    EXPECT_TRUE(Near(list[0].parentMatrix->getTranslation(), Vector3(5.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near(list[0].modelMatrix->getTranslation(), Vector3(1.0f, 0.0f, 0.0f), 1e-6f));

    // The outer matrix is pushed and popped around each record separately, which is why x = 5
    // appears twice among the pushes.
    renderer->RenderRenderNodeList(list);
    // The placed mesh gets the outer and its own matrix; the world-space
    // mesh only the outer one.
    EXPECT_EQ(Kinds(*renderer),
              (std::vector<RecordedCall::Kind>{RecordedCall::kPush, RecordedCall::kPush, RecordedCall::kDraw,
                                               RecordedCall::kPop, RecordedCall::kPop, RecordedCall::kPush,
                                               RecordedCall::kDraw, RecordedCall::kPop}));
    EXPECT_TRUE(SameTranslations(PushedTranslations(*renderer),
                                 {Vector3(5.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f)}));

    // Without an outer matrix a world-space mesh is drawn with nothing pushed.
    renderer->m_Calls.clear();
    // The list is emptied as well as the calls, since compiling appends and the records of the
    // first pass would be drawn again.
    list.clear();
    renderer->CompileRenderableNodeList(shared, list);
    renderer->RenderRenderNodeList(list);
    EXPECT_EQ(Kinds(*renderer), (std::vector<RecordedCall::Kind>{RecordedCall::kPush, RecordedCall::kDraw,
                                                                 RecordedCall::kPop, RecordedCall::kDraw}));
}

// Compiles the same tree twice, without and with a starting transform, and checks where the mesh
// at the bottom ends up.
TEST(Renderer, ChildTransformsAccumulateBelowTheGivenTransform)
{
    Ptr<m3g::Group> root(new m3g::Group());
    // A large offset that would be plain to see in the results if the top node's own transform
    // were applied.
    root->SetTranslation(50.0f, 0.0f, 0.0f);
    m3g::Group* arm = new m3g::Group();
    arm->SetTranslation(0.0f, 3.0f, 0.0f);
    m3g::Mesh* hand = MakeMesh(nullptr, 0.0f, 0.0f, 4.0f);
    root->AddChild(arm);
    arm->AddChild(hand);

    struct Case {
        bool withTransform;
        Vector3 expected;
    };
    // The top node's own transform is never applied: the given transform
    // stands for it.
    const Case cases[] = {{false, Vector3(0.0f, 3.0f, 4.0f)}, {true, Vector3(-7.0f, 3.0f, 4.0f)}};
    for (const Case& c : cases) {
        auto renderer = MakeRenderer();
        m3g::Transform start(Matrix4::translation(Vector3(-7.0f, 0.0f, 0.0f)));
        m3g::RenderNodeList list;
        renderer->CompileRenderableNodeList(list, root, c.withTransform ? &start : nullptr, nullptr, -1, 0);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(Near(list[0].modelMatrix->getTranslation(), c.expected, 1e-6f)) << c.withTransform;
        // The accumulated matrix is stored in the node and the record points to it. Compiling
        // again overwrites it, so a list is only good until the same tree is compiled under
        // another transform.
        EXPECT_EQ(list[0].modelMatrix, &hand->GetWorldTransform()->GetMatrix());
    }
}

// The depth is the dot product of the mesh's translation with the first three elements of the
// view's third row, and a positive result becomes 0. The sign is that of eye space, where what
// lies ahead is negative.
TEST(Renderer, DepthIsTheTranslationAlongTheViewsThirdRowClampedAtZero)
{
    struct Case {
        const char* name;
        float cameraDegreesY;
        Vector3 cameraPosition;
        Vector3 meshPosition;
        float depth;
    };
    // With the camera turned by 90 degrees the view's third row is (1, 0, 0), so a mesh at (-4, 0,
    // 1) gets -4 and one at x = 4 is clamped to 0. With no turn the row is (0, 0, 1): a mesh at z
    // = 3 gets 0 even for a camera at z = 10, because the camera's position does not count.
    const Case cases[] = {
        {"in front", 0.0f, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, -5.0f), -5.0f},
        // The view's own translation is not added.
        {"camera moved back", 0.0f, Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, -5.0f), -5.0f},
        {"behind the plane", 0.0f, Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 3.0f), 0.0f},
        {"turned to -x", 90.0f, Vector3(0.0f, 0.0f, 0.0f), Vector3(-4.0f, 0.0f, 1.0f), -4.0f},
        {"turned, behind", 90.0f, Vector3(0.0f, 0.0f, 10.0f), Vector3(4.0f, 0.0f, 0.0f), 0.0f},
        // Every product is -0: the sum is -0, which is stored as +0.
        {"negative zero", 0.0f, Vector3(0.0f, 0.0f, 0.0f), Vector3(-0.0f, -0.0f, -0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        auto renderer = MakeRenderer();
        const float radians = c.cameraDegreesY * 3.14159265358979f / 180.0f;
        m3g::Transform camera(Matrix4::translation(c.cameraPosition) * Matrix4::rotationY(radians));
        // A null camera is enough here, as the transform alone determines the view.
        renderer->SetCamera(nullptr, &camera);
        Ptr<m3g::Mesh> mesh(MakeMesh());
        m3g::RenderNodeList list;
        const Matrix4 model = Matrix4::translation(c.meshPosition);
        EXPECT_EQ(renderer->AddToRenderNodeList(list, *mesh, model, 0, nullptr), 1) << c.name;
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_NEAR(list[0].depth, c.depth, 1e-5f) << c.name;
        // EXPECT_NEAR takes -0 and +0 as equal, so the sign bit is checked separately.
        EXPECT_FALSE(std::signbit(list[0].depth) && list[0].depth == 0.0f) << c.name;
    }
}

// Checks what one mesh's submeshes leave in their records, and that the numbering goes on from
// what the list already holds.
TEST(Renderer, RecordsCarryTheAppearancesKeysAndTheListPosition)
{
    m3g::Appearance* blended = MakeAppearance(3, m3g::CompositingMode::ALPHA_ADD);
    m3g::Appearance* plain = MakeAppearance(-2, 0);
    // The mesh starts with one drawable submesh; of the two added next, only the second has
    // indices. The two plain submeshes share an appearance, so the expected count of records shows
    // that one was skipped.
    Ptr<m3g::Mesh> mesh(MakeMesh(blended));
    mesh->AddSubmesh(new m3g::Submesh(nullptr, plain));  // no index buffer: no draw
    mesh->AddSubmesh(new m3g::Submesh(new m3g::IndexBuffer(), plain));
    auto renderer = MakeRenderer();
    m3g::RenderNodeList list(1);  // one record already there
    const Matrix4 model = Matrix4::identity();
    // The result is 3, the size of the list afterwards, and not the 2 records added.
    EXPECT_EQ(renderer->AddToRenderNodeList(list, *mesh, model, 0, &model), 3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].appearance, blended);
    EXPECT_EQ(list[1].layer, 3);
    EXPECT_EQ(list[1].blending, m3g::CompositingMode::ALPHA_ADD);
    // Orders count from 1: the record at index 1 has order 2. The skipped submesh uses up no
    // number, so the next one has 3.
    EXPECT_EQ(list[1].order, 2);
    EXPECT_EQ(list[1].vertexBuffer, mesh->GetVertexBuffer());
    EXPECT_EQ(list[1].parentMatrix, &model);
    EXPECT_FALSE(list[1].skinned);
    EXPECT_EQ(list[2].appearance, plain);
    EXPECT_EQ(list[2].layer, -2);
    // An appearance without a compositing mode is recorded as REPLACE.
    EXPECT_EQ(list[2].blending, m3g::CompositingMode::REPLACE);
    EXPECT_EQ(list[2].order, 3);

    // A mesh without submeshes returns 0 and not the list's size, and leaves the list as it was.
    Ptr<m3g::Mesh> empty(new m3g::Mesh());
    EXPECT_EQ(renderer->AddToRenderNodeList(list, *empty, model, 0, nullptr), 0);
    EXPECT_EQ(list.size(), 3u);
}

// Both the group and the mesh can ask for a level, and the higher number, meaning the coarser one,
// is used whichever of the two it comes from.
TEST(Renderer, TheCoarsestLevelOfDetailOnThePathIsDrawn)
{
    struct Case {
        int groupLevel;
        int meshLevel;
        int drawnLevel;
    };
    // The pairs {1, 2} and {2, 1} both give 2, which rules out that the innermost or the outermost
    // node simply wins.
    const Case cases[] = {{0, 0, 0}, {2, 0, 2}, {0, 1, 1}, {1, 2, 2}, {2, 1, 2}};
    for (const Case& c : cases) {
        // Three separate index buffers, so that the address in the record tells which level was
        // picked.
        m3g::IndexBuffer* levels[3] = {new m3g::IndexBuffer(), new m3g::IndexBuffer(), new m3g::IndexBuffer()};
        m3g::Submesh* submesh = new m3g::Submesh(levels[0], MakeAppearance(0, 0));
        submesh->SetLODCount(2);
        // Level 0 is the submesh's own index buffer, and the extra levels are stored from slot 0,
        // so slot 0 holds level 1 and slot 1 holds level 2.
        submesh->SetLOD(0, levels[1]);
        submesh->SetLOD(1, levels[2]);
        m3g::Mesh* mesh = new m3g::Mesh();
        mesh->AddSubmesh(submesh);
        mesh->SetLevelOfDetail(c.meshLevel);
        Ptr<m3g::Group> root(new m3g::Group());
        m3g::Group* group = new m3g::Group();
        group->SetLevelOfDetail(c.groupLevel);
        root->AddChild(group);
        group->AddChild(mesh);

        auto renderer = MakeRenderer();
        m3g::RenderNodeList list;
        renderer->CompileRenderableNodeList(root, list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].indexBuffer, levels[c.drawnLevel]) << c.groupLevel << " " << c.meshLevel;
    }
}

// Draws four meshes on layers -1, 0, 2 and 3 and reads back the layers that came through. Both
// bounds are inclusive.
TEST(Renderer, TheLayerFilterDrawsOnlyLayersBetweenItsBounds)
{
    struct Case {
        int minimum, maximum;
        std::vector<int> drawn;
    };
    // A maximum below the minimum, as in {0, -1} and {5, 4}, switches the filter off and lets all
    // four layers through; {-1, 0} shows that a negative minimum is an ordinary bound.
    const Case cases[] = {
        {0, -1, {-1, 0, 2, 3}}, {2, 2, {2}}, {-1, 0, {-1, 0}}, {3, 100, {3}}, {5, 4, {-1, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        Ptr<m3g::Group> root(new m3g::Group());
        // Added in ascending order of layer, so the expected lists hold whether the draws follow
        // the tree or the layers.
        for (int layer : {-1, 0, 2, 3})
            root->AddChild(MakeMesh(MakeAppearance(layer, 0)));
        auto renderer = MakeRenderer();
        renderer->SetLayerFilter(c.minimum, c.maximum);
        renderer->Render(root, nullptr);
        std::vector<int> drawn;
        // Reads through the recorded pointers, which works because root is still alive here and
        // keeps the appearances.
        for (const m3g::AppearanceBase* appearance : renderer->DrawnAppearances())
            drawn.push_back(appearance->GetLayer());
        EXPECT_EQ(drawn, c.drawn) << c.minimum << ".." << c.maximum;
    }
}

// Fills the records by hand with orders that the compile step would not produce, then draws the
// same list with merging off and on.
TEST(Renderer, WithoutMergingRecordsOutsideTheListsPositionsAreSkipped)
{
    // Held here because no mesh owns these three appearances.
    Ptr<m3g::Appearance> first(MakeAppearance(0, 0));
    Ptr<m3g::Appearance> second(MakeAppearance(0, 0));
    Ptr<m3g::Appearance> third(MakeAppearance(0, 0));
    Ptr<m3g::Mesh> mesh(MakeMesh());
    const Matrix4 model = Matrix4::identity();
    m3g::RenderNodeList list(3);
    // The list has four records when it is drawn and orders count from 1, so 0 lies below the
    // range, 5 above it, and only 2 is a valid position.
    const int orders[] = {0, 2, 5};
    m3g::Appearance* appearances[] = {first, second, third};
    for (size_t i = 0; i < 3; ++i) {
        list[i].mesh = mesh;
        list[i].modelMatrix = &model;
        list[i].appearance = appearances[i];
        list[i].order = orders[i];
    }
    // A copy of the valid record that differs only in its null mesh; it must be passed over in
    // both modes.
    list.push_back(list[1]);
    list.back().mesh = nullptr;

    auto renderer = MakeRenderer();
    renderer->SetMergeDrawCalls(false);
    renderer->RenderRenderNodeList(list);
    EXPECT_EQ(renderer->DrawnAppearances(), (std::vector<const m3g::AppearanceBase*>{second}));

    // Until batches are merged, merging draws every record with a mesh.
    renderer->m_Calls.clear();
    // With merging on, the orders 0 and 5 no longer keep a record from being drawn, so all three
    // appearances come out in list order.
    renderer->SetMergeDrawCalls(true);
    renderer->RenderRenderNodeList(list);
    EXPECT_EQ(renderer->DrawnAppearances(), (std::vector<const m3g::AppearanceBase*>{first, second, third}));
}

// Passes a single mesh as the top node and checks that its alpha factor and buffers arrive
// unchanged at the plain draw.
TEST(Renderer, DrawsPassTheMeshAlphaAndTheRecordsBuffers)
{
    Ptr<m3g::Mesh> mesh(MakeMesh());
    mesh->SetAlphaFactor(0.25f);
    auto renderer = MakeRenderer();
    renderer->Render(mesh, nullptr);
    ASSERT_EQ(renderer->DrawnAppearances().size(), 1u);
    // The draw is the second call, after the push of the model matrix; no camera was set, so no
    // projection call comes first. The assertion above makes sure that a draw exists.
    const RecordedCall& draw = renderer->m_Calls[1];
    EXPECT_EQ(draw.kind, RecordedCall::kDraw);
    EXPECT_FLOAT_EQ(draw.alpha, 0.25f);
    EXPECT_EQ(draw.vertexBuffer, mesh->GetVertexBuffer());
    EXPECT_EQ(draw.indexBuffer, mesh->GetIndexBuffer(0));
    EXPECT_EQ(draw.appearance, mesh->GetAppearance(0));
}

// Rendering a world takes the view from its active camera, so the camera has to be part of the
// world's tree. The projection is sent first, then the background is cleared, then the meshes are
// drawn.
TEST(Renderer, RenderingAWorldSetsItsCameraClearsItsBackgroundAndDraws)
{
    Ptr<m3g::World> world(new m3g::World());
    m3g::Camera* camera = new m3g::Camera();
    camera->SetTranslation(0.0f, 0.0f, 10.0f);
    // Puts the camera one level down, so that its view has to include the transform of its parent.
    m3g::Group* rig = new m3g::Group();
    rig->SetTranslation(1.0f, 0.0f, 0.0f);
    rig->AddChild(camera);
    world->AddChild(rig);
    world->AddChild(MakeMesh());
    m3g::Background* background = new m3g::Background();
    world->SetBackground(background);

    auto renderer = MakeRenderer();
    world->SetActiveCamera(camera);
    renderer->Render(world.get());
    ASSERT_EQ(Kinds(*renderer),
              (std::vector<RecordedCall::Kind>{RecordedCall::kProjectionAndView, RecordedCall::kClearBackground,
                                               RecordedCall::kPush, RecordedCall::kDraw, RecordedCall::kPop}));
    // The rig's (1, 0, 0) and the camera's (0, 0, 10) add up to a position of (1, 0, 10), whose
    // inverse moves by (-1, 0, -10).
    EXPECT_TRUE(Near(renderer->m_Calls[0].view, Matrix4::translation(Vector3(-1.0f, 0.0f, -10.0f)), 1e-5f));
    EXPECT_EQ(renderer->m_Calls[1].object, background);
    EXPECT_EQ(renderer->GetCamera(nullptr), camera);

    // A camera outside the world, or none: nothing is cleared or drawn.
    Ptr<m3g::Camera> stray(new m3g::Camera());
    // The cast gives both list elements the same type, without which the loop's initializer list
    // could not be deduced.
    for (m3g::Camera* active : {stray.get(), static_cast<m3g::Camera*>(nullptr)}) {
        renderer->m_Calls.clear();
        world->SetActiveCamera(active);
        renderer->Render(world.get());
        EXPECT_TRUE(renderer->m_Calls.empty());
    }
}

} // namespace
