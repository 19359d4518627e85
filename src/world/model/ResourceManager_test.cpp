// Readying loaded trees: user ids from names over a model's nodes, the
// camera-aligned groups, lighting by blending, paths under the published
// data, and the scene-tree utilities (Clean, the skinned mesh, the walk over
// the meshes, named groups, visibility and world transforms).
#include "world/model/MeshUtil.h"
#include "world/model/ResourceManager.h"

#include "game/CameraAlignedGroup.h"
#include "game/IGameApplication.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;

::m3g::Group* Child(::m3g::Group* parent, const char* name)
{
    // The parent holds the new group from AddChild on, so the returned pointer is borrowed and
    // lasts only as long as something holds the group. A null name leaves it unnamed, the case in
    // which ApplyUserIDs keeps the id at 0.
    auto* group = new ::m3g::Group();
    if (name)
        group->SetName(name);
    parent->AddChild(group);
    return group;
}

::m3g::Object3D* AtIndex(::m3g::Group* group, int index)
{
    return group->GetChild(index);
}

// Counts the groups registered at this moment, whoever made them, so callers compare with a count
// taken earlier instead of expecting an absolute number.
int CountRegistered()
{
    int registered = 0;
    CameraAlignedGroup::ForEachRegistered([&registered](CameraAlignedGroup&) { ++registered; });
    return registered;
}

// One tree holds every naming case at once: predefined, unknown, missing, already numbered, and
// two camera-aligned siblings with a plain group between them. The pass runs twice over it, and
// then the tree is released to see its registrations go.
TEST(ResourceManager, ApplyUserIDsNumbersAModelsNodesFromTheirNames)
{
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    ::m3g::Group* hotspot = Child(root.get(), "USERID_NODE_HOTSPOT_01");
    ::m3g::Group* partA = Child(root.get(), "model_part_unknown");
    ::m3g::Group* partB = Child(hotspot, "model_part_unknown");
    ::m3g::Group* unnamed = Child(root.get(), nullptr);
    ::m3g::Group* numbered = Child(root.get(), "USERID_NODE_HOTSPOT_02");
    // Given before the pass, so NumberFromName refuses this node and its children are not walked.
    // That is why belowNumbered is expected to stay 0 although it has a name.
    numbered->SetUserID(77);
    ::m3g::Group* belowNumbered = Child(numbered, "USERID_FOOD_NODE");
    ::m3g::Group* holder = Child(root.get(), "holder");
    ::m3g::Group* alignedA = Child(holder, "USERID_CAMERA_ALIGNED");
    ::m3g::Group* between = Child(holder, "between");
    ::m3g::Group* alignedB = Child(holder, "USERID_CAMERA_ALIGNED");
    ::m3g::Group* light = Child(alignedB, "USERID_ADDITIVE_FX");

    const int before = CountRegistered();
    ResourceManager::ApplyUserIDs(root.get());

    const int unknown = int(Symbol("model_part_unknown"));
    // A name outside the predefined symbols still makes a symbol, with a value from
    // kFirstIdentityValue upwards, and the same name gives the same value wherever it occurs in
    // the tree.
    EXPECT_GE(unknown, Symbol::kFirstIdentityValue);
    struct Case {
        const char* what;
        ::m3g::Object3D* node;
        int expected;
    };
    const Case cases[] = {
        {"predefined name", hotspot, int(Symbol(USERID_NODE_HOTSPOT_01))},
        {"unknown name", partA, unknown},
        {"the same unknown name deeper", partB, unknown},
        {"unnamed", unnamed, 0},
        {"unnamed root", root.get(), 0},
        {"numbered before", numbered, 77},
        {"below a numbered node", belowNumbered, 0},
        {"camera aligned", alignedA, 1692},
        {"below a camera-aligned node", light, int(Symbol(USERID_ADDITIVE_FX))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->GetUserID(), c.expected) << c.what;
    EXPECT_EQ(int(Symbol(USERID_CAMERA_ALIGNED)), 1692);

    // Each camera-aligned child sits in a group of its own, in its former place.
    ASSERT_EQ(holder->GetChildCount(), 3);
    // The interposed group takes over its child's index, so the list stays three long and the
    // plain sibling keeps place 1. If the walk did not step past the new group, the children after
    // it would be visited at the wrong index.
    EXPECT_EQ(AtIndex(holder, 1), between);
    for (const auto& [index, child] : {std::pair<int, ::m3g::Group*>{0, alignedA}, {2, alignedB}}) {
        auto* aligned = ::m3g::m3g_cast<CameraAlignedGroup>(AtIndex(holder, index));
        ASSERT_NE(aligned, nullptr) << index;
        ASSERT_EQ(aligned->GetChildCount(), 1);
        EXPECT_EQ(aligned->GetChild(0), child);
        EXPECT_EQ(child->GetParent(), aligned);
    }
    // The subtree is walked before its top node is moved under the new group, so the child below
    // was numbered and still hangs where it did.
    EXPECT_EQ(alignedB->GetChild(0), light);
    EXPECT_EQ(CountRegistered(), before + 2);

    // A second pass changes nothing: numbered nodes keep their ids and the
    // aligned children their one group.
    ResourceManager::ApplyUserIDs(root.get());
    // The unnamed root still has id 0 and is walked again, but holder now has an id, so the walk
    // stops there and does not reach the aligned children.
    EXPECT_EQ(holder->GetChildCount(), 3);
    EXPECT_EQ(alignedA->GetParent()->GetParent(), holder);
    EXPECT_EQ(CountRegistered(), before + 2);
    // Releases the last reference to the tree. The raw node pointers above dangle from here on, so
    // only the registry is looked at afterwards.
    root = nullptr;
    EXPECT_EQ(CountRegistered(), before) << "the groups go with their model";
    // Null is accepted: NumberFromName refuses it, nothing is pushed, and the loop has no work.
    ResourceManager::ApplyUserIDs(nullptr);
}

// A single mesh carries one submesh for each row, so one pass decides the lighting of all of them.
// ApplyUserIDs turns lighting on and never off, so the unlit rows also rely on a new appearance
// starting unlit.
TEST(ResourceManager, OpaqueAppearancesAreLitAndBlendedOnesAreNot)
{
    struct Case {
        const char* what;
        int blending; // 0: no compositing mode
        bool lit;
    };
    const Case cases[] = {
        {"no compositing mode", 0, true},
        {"replace", ::m3g::CompositingMode::REPLACE, true},
        {"alpha", ::m3g::CompositingMode::ALPHA, false},
        {"additive", 80, false},
    };
    ReferenceCountedPointer<::m3g::Mesh> mesh(new ::m3g::Mesh());
    mesh->SetName("USERID_MESH_SHADOW_FLOOR");
    // Borrowed pointers in the order of the cases, so one index serves the row, the appearance and
    // the submesh. The submeshes in the mesh keep the appearances alive.
    std::vector<::m3g::Appearance*> appearances;
    for (const Case& c : cases) {
        auto* appearance = new ::m3g::Appearance();
        appearance->SetName("USERID_MESH_FLOOR");
        // With 0 the appearance has no compositing mode at all, a separate branch from REPLACE
        // that ApplyUserIDs also treats as opaque.
        if (c.blending) {
            auto* mode = new ::m3g::CompositingMode();
            mode->SetBlending(c.blending);
            appearance->SetCompositingMode(mode);
        }
        ReferenceCountedPointer<::m3g::Submesh> submesh(new ::m3g::Submesh(nullptr, appearance));
        submesh->SetName("submesh");
        mesh->AddSubmesh(submesh);
        appearances.push_back(appearance);
    }
    ResourceManager::ApplyUserIDs(mesh.get());
    EXPECT_EQ(mesh->GetUserID(), int(Symbol(USERID_MESH_SHADOW_FLOOR)));
    for (size_t i = 0; i < appearances.size(); ++i) {
        EXPECT_EQ(appearances[i]->IsLightingEnabled(), cases[i].lit) << cases[i].what;
        EXPECT_EQ(appearances[i]->GetUserID(), int(Symbol(USERID_MESH_FLOOR))) << cases[i].what;
        EXPECT_EQ(mesh->GetSubmesh(int(i))->GetUserID(), int(Symbol("submesh")));
    }
}

// An object cache that records the paths asked for and answers from a table.
class RecordingCache : public qf::m3g::ObjectCache {
public:
    // Filled in LoadFile, so it lists the files the cache had to load, not every request; a file
    // answered from the cache adds nothing.
    std::vector<std::string> m_Paths;

protected:
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        m_Paths.emplace_back(path.c_str());
        qf::m3g::Object3DVector roots;
        // The first match decides: "grass" or "image" anywhere in the path gives a 2 x 2 image,
        // "missing" gives no roots, and any other path gives a group.
        const std::string text(path.c_str());
        if (text.find("grass") != std::string::npos || text.find("image") != std::string::npos)
            roots.emplace_back(new ::m3g::Image2D(::m3g::Image2D::RGBA, 2, 2));
        else if (text.find("missing") == std::string::npos) {
            auto* group = new ::m3g::Group();
            // A named child with no id yet, so that a test can tell whether the loaded tree went
            // through ApplyUserIDs.
            Child(group, "USERID_NODE_HOTSPOT_01");
            roots.emplace_back(group);
        }
        return roots;
    }
};

// Registered for its lifetime, also when a test stops early.
class CacheApplication final : public IGameApplication {
public:
    // Registering makes this the application that ResourceManager finds, so its cache is in use as
    // soon as the constructor has run.
    explicit CacheApplication(qf::m3g::ObjectCache* cache) : m_Cache(cache) { RegisterApplication(this); }
    ~CacheApplication() { DeregisterApplication(this); }
    CacheApplication(const CacheApplication&) = delete;
    CacheApplication& operator=(const CacheApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return m_Cache; }

private:
    // Not owned. The cache has to outlive this object, so a test declares the cache first and the
    // application is deregistered before the cache goes.
    qf::m3g::ObjectCache* m_Cache;
};

TEST(ResourceManager, FilesComeFromThePublishedDataThroughTheApplicationsCache)
{
    // Must run before the application below exists: with none registered, LoadM3GFile returns an
    // empty list instead of failing.
    EXPECT_TRUE(ResourceManager::LoadM3GFile("models/door.m3g").empty()) << "no application";
    RecordingCache cache;
    CacheApplication application(&cache);

    EXPECT_EQ(ResourceManager::LoadM3GFile("models/door.m3g").size(), 1u);
    ReferenceCountedPointer<::m3g::Node> node = ResourceManager::LoadM3GNode("models/lamp.m3g");
    ASSERT_TRUE(node);
    auto* group = static_cast<::m3g::Group*>(node.get());
    EXPECT_EQ(group->GetChild(0)->GetUserID(), int(Symbol(USERID_NODE_HOTSPOT_01))) << "numbered";
    // Compares pointers: the second load gives back the very node that the first one numbered, so
    // a change made by one caller is seen by the others.
    EXPECT_EQ(ResourceManager::LoadM3GNode("models/lamp.m3g"), node) << "the cache's shared instance";
    EXPECT_FALSE(ResourceManager::LoadM3GNode("models/missing.m3g"));
    // This file does load, but its root is an Image2D, so the cast to Node gives null. The missing
    // file above gives null earlier, from its empty list of roots.
    EXPECT_FALSE(ResourceManager::LoadM3GNode("models/image.m3g")) << "not a node";

    ReferenceCountedPointer<::m3g::Texture2D> texture = ResourceManager::LoadM3GTexture2D("grass.m3g");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->GetImage());
    // The path holds none of the special words, so the root is a group, and the texture is made
    // without an image instead of being refused.
    ReferenceCountedPointer<::m3g::Texture2D> imageless = ResourceManager::LoadM3GTexture2D("scene.m3g");
    ASSERT_TRUE(imageless);
    EXPECT_FALSE(imageless->GetImage());
    EXPECT_TRUE(ResourceManager::LoadM3GImage2D("models/image.m3g"));
    EXPECT_FALSE(ResourceManager::LoadM3GImage2D("models/door.m3g"));

    // First loads in call order. The lamp was asked for twice and appears once, and the texture's
    // path shows "/textures/" joined below "/published/".
    const std::vector<std::string> expected = {"/published/models/door.m3g",    "/published/models/lamp.m3g",
                                               "/published/models/missing.m3g", "/published/models/image.m3g",
                                               "/published/textures/grass.m3g"};
    // The scene's texture is loaded after these five, so the list may be longer. The check also
    // keeps the begin() + 5 below within the vector.
    ASSERT_GE(cache.m_Paths.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(cache.m_Paths.begin(), cache.m_Paths.begin() + 5), expected);
}

TEST(MeshUtil, CleanRemovesBranchesOfEmptyGroupsOnly)
{
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    ::m3g::Group* empty = Child(root.get(), "empty");
    // Makes a chain of three groups with nothing in them, so the whole branch has to go, not just
    // its innermost group.
    Child(Child(empty, nullptr), nullptr);
    ::m3g::Group* withMesh = Child(root.get(), "with mesh");
    ::m3g::Group* meshHolder = Child(withMesh, nullptr);
    meshHolder->AddChild(new ::m3g::Mesh());
    Child(withMesh, "empty sibling");
    ::m3g::Group* animated = Child(root.get(), "animated");
    // Has no children either, but its animation track is enough for Clean to keep it.
    animated->AddAnimationTrack(new ::m3g::AnimationTrack());

    // False says that the root itself still holds something. The group behind the pointer named
    // empty has lost its parent here, so that pointer is not used again.
    EXPECT_FALSE(MeshUtil::Clean(root.get()));
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0), withMesh);
    EXPECT_EQ(root->GetChild(1), animated);
    ASSERT_EQ(withMesh->GetChildCount(), 1);
    EXPECT_EQ(withMesh->GetChild(0), meshHolder);

    ReferenceCountedPointer<::m3g::Group> bare(new ::m3g::Group());
    Child(Child(bare.get(), nullptr), nullptr);
    // True says that nothing is left below the root. The root itself stays, held by this test,
    // with its children removed.
    EXPECT_TRUE(MeshUtil::Clean(bare.get()));
    EXPECT_EQ(bare->GetChildCount(), 0);
}

// Two groups named "joints" sit under one parent, so the test can tell which is taken and where
// the new mesh goes.
TEST(MeshUtil, AJointsGroupBecomesTheSkeletonOfANewSkinnedMesh)
{
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    ::m3g::Group* body = Child(root.get(), "body");
    ::m3g::Group* early = Child(body, "joints");
    Child(early, "J_unused");
    ::m3g::Group* joints = Child(body, "joints");
    Child(joints, "J_pelvis");
    Child(body, "after");

    ::m3g::SkinnedMesh* mesh = MeshUtil::GetOrCreateSkinnedMesh(root.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSkeleton(), joints) << "the last joints group";
    // Still three: the later joints group left the list to become the skeleton and the mesh was
    // appended, which leaves early, after and the mesh.
    ASSERT_EQ(body->GetChildCount(), 3);
    EXPECT_EQ(body->GetChild(2), mesh) << "the last child of the former parent";
    EXPECT_EQ(body->GetChild(1)->GetName(), CString("after"));
    // The early joints group is still in the tree, so this also shows that an existing skinned
    // mesh is preferred to making another from it.
    EXPECT_EQ(MeshUtil::GetOrCreateSkinnedMesh(root.get()), mesh) << "found the second time";

    ReferenceCountedPointer<::m3g::Group> plain(new ::m3g::Group());
    // One letter short of "joints": a partial match must not produce a mesh.
    Child(plain.get(), "joint");
    EXPECT_EQ(MeshUtil::GetOrCreateSkinnedMesh(plain.get()), nullptr);
}

// Every mesh in tree order: into groups, hidden ones too, and from a skinned
// mesh into its skeleton after the skinned mesh itself.
TEST(MeshUtil, ForEachMeshVisitsTheMeshesInTreeOrderAndTheSkeletonsMeshes)
{
    const auto mesh = [](::m3g::Group* parent, const char* name) {
        auto* added = new ::m3g::Mesh();
        added->SetName(name);
        parent->AddChild(added);
        return added;
    };
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    mesh(root.get(), "first");
    ::m3g::Group* hidden = Child(root.get(), "hidden");
    hidden->SetRenderingEnable(false);
    mesh(Child(hidden, nullptr), "inside hidden");
    // Never added to the root, so the mesh on it can be met only by following the skinned mesh to
    // its skeleton.
    ReferenceCountedPointer<::m3g::Group> joints(new ::m3g::Group());
    mesh(Child(joints.get(), "J_hand"), "on the skeleton");
    auto* skinned = new ::m3g::SkinnedMesh();
    skinned->SetName("skinned");
    skinned->SetSkeleton(joints.get());
    root->AddChild(skinned);
    Child(root.get(), "empty");
    mesh(root.get(), "last");

    std::vector<std::string> met;
    MeshUtil::ForEachMesh(root.get(), [&met](::m3g::Mesh& each) { met.emplace_back(each.GetName().c_str()); });
    EXPECT_EQ(met, (std::vector<std::string>{"first", "inside hidden", "skinned", "on the skeleton", "last"}));

    met.clear();
    MeshUtil::ForEachMesh(skinned, [&met](::m3g::Mesh& each) { met.emplace_back(each.GetName().c_str()); });
    EXPECT_EQ(met, (std::vector<std::string>{"skinned", "on the skeleton"})) << "a mesh as the root";
    MeshUtil::ForEachMesh(nullptr, [&met](::m3g::Mesh&) { met.emplace_back("from nothing"); });
    // Two names are left from the walk before, so an unchanged size shows that the null root
    // called nothing.
    EXPECT_EQ(met.size(), 2u);
}

TEST(MeshUtil, NamedGroupsLocatorsVisibilityAndWorldTransforms)
{
    ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    ::m3g::Group* first = Child(root.get(), "A");
    ::m3g::Group* hidden = Child(root.get(), "hidden");
    ::m3g::Group* second = Child(hidden, "A");
    Child(root.get(), nullptr);

    const MeshUtil::GroupLocatorMap locators = MeshUtil::GetGroupLocators(root.get());
    // Four groups lie below the root, but the two named "A" share a key and the unnamed one has
    // none, which leaves "A" and "hidden".
    EXPECT_EQ(locators.size(), 2u);
    EXPECT_EQ(locators.at(Symbol("A")), second) << "the later one in pre-order";
    // The opposite choice to the map: the search stops at the first match, while the map lets a
    // later group replace an earlier one.
    EXPECT_EQ(MeshUtil::FindFirstLocator(root.get(), Symbol("A")), first);
    std::vector<ReferenceCountedPointer<::m3g::Node>> found;
    MeshUtil::GetLocatorsByName(root.get(), found, Symbol("A"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], second);

    hidden->SetRenderingEnable(false);
    EXPECT_TRUE(MeshUtil::IsVisible(first));
    // Its own rendering flag is still on; the switched-off parent is what makes it invisible.
    EXPECT_FALSE(MeshUtil::IsVisible(second));
    EXPECT_FALSE(MeshUtil::IsVisible(nullptr));

    first->SetTranslation(1.0f, 2.0f, 3.0f);
    second->SetTranslation(5.0f, 0.0f, 0.0f);
    // The matrix acts as the parent of the root, so the first group ends at x = 10 + 1 = 11 and y
    // = 0 + 2 = 2. The second would reach 15 if hidden branches were walked, but stays at 0.
    MeshUtil::UpdateWorldTransform(root.get(), Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(10, 0, 0)));
    EXPECT_FLOAT_EQ(first->GetWorldTransform()->GetMatrix().getTranslation().getX(), 11.0f);
    EXPECT_FLOAT_EQ(first->GetWorldTransform()->GetMatrix().getTranslation().getY(), 2.0f);
    EXPECT_FLOAT_EQ(second->GetWorldTransform()->GetMatrix().getTranslation().getX(), 0.0f) << "hidden: untouched";
}

} // namespace
} // namespace qf::app
