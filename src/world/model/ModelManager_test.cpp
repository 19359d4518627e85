// The model manager: which appearances highlight and tint touch, the tint's
// alpha, textures by user id, hemisphere maps by the minute they were made,
// floor shadows, the particle file cache and the look-at transform.
#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "world/model/ModelTestSupport.h"

#include "FailingFileSystem.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/Transform.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/VFS.h"
#include "qf/particles/ParticleTestSupport.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
using test::AddGroup;
using test::AddMesh;
using test::AppearanceOf;
using test::MakeAppearance;

// Three corners as x, y, z. The tests that use it look at appearances, textures and vertex
// buffers, so the shape itself plays no part; the bounding box test brings its own positions.
const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Highlight, tint and IsColourSkipped are held to one rule. Each row becomes one mesh, the calls
// run once on the root, and m_Changed then serves as the expected answer for all three.
TEST(ModelManager, HighlightAndTintSkipAdditiveModulatingAndExcludedAppearances)
{
    struct Case {
        const char* m_What;
        int m_Blending;
        bool m_Excluded;
        bool m_Changed;
    };
    // Modulate x2 is changed although it multiplies too, since only 65, 66, 80 and 81 are skipped
    // by blending. The last row uses REPLACE, which the third row shows being changed, so only the
    // loader's flag can account for the skip.
    const Case cases[] = {
        {"no compositing mode", 0, false, true},
        {"alpha", ::m3g::CompositingMode::ALPHA, false, true},
        {"replace", ::m3g::CompositingMode::REPLACE, false, true},
        {"modulate x2", ::m3g::CompositingMode::MODULATE_X2, false, true},
        {"alpha add", ::m3g::CompositingMode::ALPHA_ADD, false, false},
        {"modulate", ::m3g::CompositingMode::MODULATE, false, false},
        {"engine blending 80", 80, false, false},
        {"engine blending 81", 81, false, false},
        {"excluded by the loader", ::m3g::CompositingMode::REPLACE, true, false},
    };
    // AddGroup with no parent returns a node that nothing else holds, so the test keeps the root
    // itself. The plain pointers below stay usable as long as this tree does.
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    // One mesh per row, a group between, so that the walk goes down.
    ::m3g::Group* holder = AddGroup(root.get(), "holder");
    std::vector<::m3g::Appearance*> appearances;
    for (const Case& c : cases) {
        ::m3g::Appearance* appearance = MakeAppearance(c.m_Blending);
        appearance->SetExcluded(c.m_Excluded);
        AddMesh(holder, c.m_What, kTriangle, {appearance});
        appearances.push_back(appearance);
    }

    ModelManager::EnableHighlight(root.get(), 0xFF00FF00u);
    ModelManager::ApplyTintColor(root.get(), 0xFF336699u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        float colour[4];
        appearances[i]->GetColor(colour);
        EXPECT_EQ(appearances[i]->IsHighlightEnabled(), c.m_Changed) << c.m_What;
        // Red 0x33 is 51 / 255 = 0.2. Comparing the outcome of the test with m_Changed checks both
        // directions: a tinted row must have this red and a skipped row must not.
        EXPECT_EQ(std::fabs(colour[0] - 0x33 / 255.0f) < 1e-6f, c.m_Changed) << c.m_What;
        EXPECT_EQ(ModelManager::IsColourSkipped(appearances[i]), !c.m_Changed) << c.m_What;
    }
    // Turned off only where the rule lets it touch.
    for (::m3g::Appearance* appearance : appearances)
        appearance->EnableHighlight(0xFF0000FFu);
    // Every appearance was highlighted directly just above, past the skip rule, so that the
    // skipped ones have something to lose. After this call the expected flags are the reverse of
    // m_Changed: touched rows are off, skipped rows still on.
    ModelManager::DisableHighlight(root.get());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(appearances[i]->IsHighlightEnabled(), !cases[i].m_Changed) << cases[i].m_What;

    // A copy keeps the loader's flag.
    ReferenceCountedPointer<::m3g::Appearance> copy(
        ::m3g::m3g_cast<::m3g::Appearance>(appearances.back()->Duplicate()));
    // back() is the excluded appearance only because that row is the last in the table; a row
    // added after it would break this check.
    EXPECT_TRUE(copy->IsExcluded());
}

// The tint 0x00102030 has no alpha of its own, so whatever alpha comes out must be the mesh's.
// With the vertex default colour 0x80FFFFFF the result is 0x80102030, an alpha of 128 / 255, about
// 0.502.
TEST(ModelManager, TintKeepsTheAlphaOfTheVertexDefaultColour)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    ::m3g::Mesh* mesh = AddMesh(root.get(), "glass", kTriangle, {MakeAppearance()}, 0x80FFFFFFu);
    ModelManager::ApplyTintColor(root.get(), 0x00102030u);
    float colour[4];
    AppearanceOf(mesh)->GetColor(colour);
    EXPECT_FLOAT_EQ(colour[3], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(colour[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], 0x30 / 255.0f);

    // On one appearance the tint is taken as given.
    ReferenceCountedPointer<::m3g::Appearance> single(MakeAppearance());
    // There is no mesh here to take alpha from, so the zero alpha of the tint stays. The same
    // pointer comes back.
    EXPECT_EQ(ModelManager::ApplyTintColor(single.get(), 0x00102030u), single.get());
    single->GetColor(colour);
    EXPECT_FLOAT_EQ(colour[3], 0.0f);
    // The cast picks the overload: a bare nullptr would fit both the Node and the Appearance
    // version and not compile.
    EXPECT_EQ(ModelManager::ApplyTintColor(static_cast<::m3g::Appearance*>(nullptr), 0xFFFFFFFFu), nullptr);
}

TEST(ModelManager, ReplaceTextureByUserID)
{
    test::TreeCache cache;
    // The key is the full path that ReplaceTexture builds from "wood.m3g". The loader makes a new
    // image each time it runs, so images can be told apart by pointer.
    cache.m_Files["/published/textures/wood.m3g"] = [] {
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(new ::m3g::Image2D(99, 4, 4))};
    };
    // Declared after the cache, so it is destroyed first and never outlives the cache it points
    // to.
    test::CacheApplication application(&cache);
    const int floor = int(Symbol(USERID_MESH_FLOOR));

    // m_FloorChanged speaks for appearances 0 and 2, which carry the floor's user id, and
    // m_OtherChanged for appearance 1 with the id 77.
    struct Case {
        const char* m_What;
        Symbol m_UserID;
        const char* m_Texture;
        bool m_FloorChanged;
        bool m_OtherChanged;
    };
    const Case cases[] = {
        {"the empty symbol: every appearance", Symbol(), "wood.m3g", true, true},
        {"USERID_MESH_FLOOR: only the floor", Symbol(USERID_MESH_FLOOR), "wood.m3g", true, false},
        {"a texture that does not load", Symbol(), "missing.m3g", false, false},
    };
    for (const Case& c : cases) {
        // A new tree for each row, so that a texture set by an earlier row cannot pass for a
        // change in this one.
        ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
        ::m3g::Mesh* mesh = AddMesh(AddGroup(root.get(), "inner"), "mesh", kTriangle,
                                    {MakeAppearance(0, floor), MakeAppearance(0, 77), MakeAppearance(0, floor)});
        ModelManager::GetInstance()->ReplaceTexture(root.get(), c.m_Texture, c.m_UserID);
        ::m3g::Texture2D* first = AppearanceOf(mesh, 0)->GetTexture(0);
        EXPECT_EQ(first != nullptr, c.m_FloorChanged) << c.m_What;
        EXPECT_EQ(AppearanceOf(mesh, 1)->GetTexture(0) != nullptr, c.m_OtherChanged) << c.m_What;
        // In the row whose texture does not load there is nothing further to compare, and the
        // checks below would follow a null pointer.
        if (!first)
            continue;
        EXPECT_EQ(first->GetImageFilter(), 209) << c.m_What;
        EXPECT_NE(first, AppearanceOf(mesh, 2)->GetTexture(0)) << c.m_What << ": a texture of its own";
        // The texture objects differ but share one image, so changing one texture's settings
        // leaves the other alone without holding the pixels twice.
        EXPECT_EQ(first->GetImage(), AppearanceOf(mesh, 2)->GetTexture(0)->GetImage()) << c.m_What;
    }
}

TEST(ModelManager, HemisphereImageChosenByTheMinuteWhenFirstAsked)
{
    test::TreeCache cache;
    ReferenceCountedPointer<::m3g::Image2D> day(new ::m3g::Image2D(99, 2, 2));
    ReferenceCountedPointer<::m3g::Image2D> night(new ::m3g::Image2D(99, 2, 2));
    ReferenceCountedPointer<::m3g::Image2D> burnt(new ::m3g::Image2D(99, 2, 2));
    // These loaders hand out the same image at each call, unlike one that makes a new image, so
    // comparing pointers tells which file was chosen.
    cache.m_Files["/published/textures/texture_envmap_garage_day.m3g"] = [&] {
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(day.get())};
    };
    cache.m_Files["/published/textures/texture_envmap_garage_night.m3g"] = [&] {
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(night.get())};
    };
    cache.m_Files["/published/textures/texture_objectpaintover_burnt.m3g"] = [&] {
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(burnt.get())};
    };
    test::CacheApplication application(&cache);
    TestAppEngine engine;
    RecordingSceneGame scene;
    engine.SetSceneGame(&scene);

    struct Case {
        int m_Minute;
        bool m_Night;
    };
    // The rows sit on both sides of each switch: day runs from minute 361 to 1139, that is 06:01
    // to 18:59, and night from 1140 through midnight to 360.
    const Case cases[] = {{0, true}, {360, true}, {361, false}, {720, false}, {1139, false}, {1140, true}, {1439, true}};
    for (const Case& c : cases) {
        // A manager keeps its first choice, so each row needs a new one.
        ModelManager manager;
        scene.m_GameTime = c.m_Minute;
        EXPECT_EQ(manager.GetHemisphereMapImage(), c.m_Night ? night : day) << c.m_Minute;
        // Not revised while it stays set, nor by Unload.
        scene.m_GameTime = c.m_Night ? 720 : 0;
        // The clock has been moved to the other half of the day, 720 after a night row and 0 after
        // a day row. Choosing again would therefore give the other image and fail the check below.
        manager.Unload();
        EXPECT_EQ(manager.GetHemisphereMapImage(), c.m_Night ? night : day) << c.m_Minute;
    }

    // The maps: the chosen image added, the burnt one as a decal; only
    // meshes whose first appearance is marked take it, in unit 1 of copies.
    ModelManager manager;
    // Set before this manager is first asked for a map, since that moment fixes its image. At 720
    // it must be the day image.
    scene.m_GameTime = 720;
    for (bool burning : {false, true}) {
        ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
        ::m3g::Appearance* marked = MakeAppearance();
        marked->SetUserData(ModelManager::kHemisphereMapUserData, qf::MemoryBuffer("x", 1));
        ::m3g::Mesh* shiny = AddMesh(AddGroup(root.get(), "inner"), "shiny", kTriangle, {marked});
        // Three normals of three signed bytes, one per corner. Both meshes get the same array, so
        // the plain one differs from the shiny one in its missing mark and not in lacking normals.
        auto* normals = new ::m3g::VertexArray(3, 3, ::m3g::VertexArray::BYTE);
        shiny->GetVertexBuffer()->SetNormals(normals);
        ::m3g::Mesh* plain = AddMesh(root.get(), "plain", kTriangle, {MakeAppearance()});
        plain->GetVertexBuffer()->SetNormals(normals);

        ReferenceCountedPointer<::m3g::Texture2D> map = manager.AddHemisphereMap(root.get(), burning);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->GetImage(), burning ? burnt.get() : day.get());
        // 226 is the decal blend and 224 the additive one.
        EXPECT_EQ(map->GetBlending(), burning ? 226 : 224);
        EXPECT_EQ(map->GetImageFilter(), 209);
        EXPECT_NE(AppearanceOf(shiny), marked) << "a copy";
        EXPECT_EQ(AppearanceOf(shiny)->GetTexture(1), map.get());
        // One scale followed by a bias for each of the three components.
        float scaleBias[4];
        // The normals themselves serve as the coordinates of unit 1, with no second array. The
        // scale 1 / 127.5 brings signed bytes to about -1 to 1; 127 becomes 0.996 before the bias.
        EXPECT_EQ(shiny->GetVertexBuffer()->GetTexCoords(1, scaleBias), normals);
        EXPECT_FLOAT_EQ(scaleBias[0], 1.0f / 127.5f);
        EXPECT_EQ(AppearanceOf(plain)->GetTexture(1), nullptr);
    }
}

// The shadow, the sofa and the frame start with one shared appearance. That way a fix written to
// the shared object instead of a copy would show up on the sofa.
TEST(ModelManager, FloorShadowsDrawBelowWithoutDepthWritesOnPrivateAppearances)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    // Held by the test as well, so it can still be inspected once the shadow and frame meshes have
    // let go of it.
    ReferenceCountedPointer<::m3g::Appearance> shared(MakeAppearance(::m3g::CompositingMode::ALPHA));
    ::m3g::Group* shadow = AddGroup(root.get(), "USERID_MESH_SHADOW_FLOOR");
    ::m3g::Mesh* shadowMesh = AddMesh(shadow, "shadow", kTriangle, {shared.get()});
    ::m3g::Mesh* sofa = AddMesh(root.get(), "sofa", kTriangle, {shared.get()});
    ::m3g::Group* frame = AddGroup(root.get(), "USERID_MESH_DOOR_NORTHFACES_FRAME");
    ::m3g::Mesh* frameMesh = AddMesh(frame, "frame", kTriangle, {shared.get()});
    ::m3g::Mesh* glow = AddMesh(root.get(), "glow", kTriangle, {MakeAppearance(::m3g::CompositingMode::MODULATE)});
    // Done before ApplyAppearances, so that both groups carry a name and the matching user id when
    // the tree is walked.
    for (::m3g::Group* group : {shadow, frame})
        group->SetUserID(int(Symbol(group->GetName())));

    ModelManager::GetInstance()->ApplyAppearances(root.get(), -1);

    ::m3g::Appearance* own = AppearanceOf(shadowMesh);
    ASSERT_NE(own, shared.get());
    // Lower layers are drawn first, so -1 puts the shadow before everything left on layer 0.
    EXPECT_EQ(own->GetLayer(), -1);
    ASSERT_TRUE(own->GetCompositingMode());
    // Duplicating an appearance copies only the reference to its compositing mode. The mode needs
    // a copy of its own, or switching off depth writes here would also switch them off for the
    // sofa.
    EXPECT_NE(own->GetCompositingMode(), shared->GetCompositingMode());
    // A negative offset pulls the shadow slightly nearer in depth, so it wins against the floor it
    // lies on. With factor 0 the shift does not depend on the slope.
    EXPECT_FLOAT_EQ(own->GetCompositingMode()->GetDepthOffsetUnits(), -5.0f);
    EXPECT_FLOAT_EQ(own->GetCompositingMode()->GetDepthOffsetFactor(), 0.0f);
    EXPECT_FALSE(own->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_EQ(own->GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::ALPHA);
    // Nothing else that shared the appearance moved.
    EXPECT_EQ(AppearanceOf(sofa), shared.get());
    EXPECT_EQ(shared->GetLayer(), 0);
    EXPECT_TRUE(shared->GetCompositingMode()->IsDepthWriteEnabled());
    // Frames get their own copy, unchanged otherwise.
    EXPECT_NE(AppearanceOf(frameMesh), shared.get());
    EXPECT_EQ(AppearanceOf(frameMesh)->GetLayer(), 0);
    // Modulating surfaces stop writing depth.
    EXPECT_FALSE(AppearanceOf(glow)->GetCompositingMode()->IsDepthWriteEnabled());
}

TEST(ModelManager, ParticleFileReadOncePerPathAndScaleEachCallANewEffect)
{
    particles::test::EffectFile file;
    // Add returns a number by which a parent refers to its child, so the file is built from the
    // leaves up: emission and particle, then emitter, effect and root.
    const uint32_t emission = file.Add("EmissionDefinition", {particles::test::F("EmissionRate", 10.0f)});
    const uint32_t particle = file.Add("ParticleDefinition", {particles::test::F("MeanLifetime", 1.0f)});
    const uint32_t emitter = file.Add("Emitter", {particles::test::U("ParticleType", 0), particles::test::U("ParticleCount", 2),
                                                  particles::test::Children({emission, particle})});
    const uint32_t effect = file.Add("Effect", {particles::test::Children({emitter})});
    const std::vector<uint8_t> bytes = file.Write(file.Add("Root", {particles::test::Children({effect})}));
    // A well-formed file whose root holds an emitter directly and no effect. It can be read, yet
    // must yield null.
    particles::test::EffectFile other;
    const std::vector<uint8_t> notEffect =
        other.Write(other.Add("Root", {particles::test::Children({other.Add("Emitter", {})})}));

    const std::string dir = zt::MakeTempDir("particles");
    ASSERT_TRUE(zt::WriteFile(dir + "/steam.bin", std::string(bytes.begin(), bytes.end())));
    ASSERT_TRUE(zt::WriteFile(dir + "/broken.bin", std::string(notEffect.begin(), notEffect.end())));
    // Wraps the real file system in order to count Open calls; no failure is set up here.
    auto counting = std::make_shared<zt::FailingFileSystem>(std::make_shared<qf::PosixFileSystem>());
    qf::VFS::GetVFS()->Mount(counting, qf::CString(dir.c_str()), "/model-manager-particles");
    const qf::CString steam("/model-manager-particles/steam.bin");
    // The cache is static and shared by all managers, so an entry left from elsewhere could hide
    // the first read.
    ModelManager::s_EffectCaches.clear();
    counting->Reset();

    ModelManager& manager = *ModelManager::GetInstance();
    ReferenceCountedPointer<::m3g::Node> first = manager.LoadParticleSystem(steam, 1.0f);
    ReferenceCountedPointer<::m3g::Node> second = manager.LoadParticleSystem(steam, 1.0f);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second) << "each call a new effect";
    EXPECT_EQ(counting->GetCallCount(zt::FailingFileSystem::Operation::Open), 1);
    // "%f" prints six decimals, so 1.0f ends the key in "_1.000000", while 1.5f below ends it in
    // "_1.500000" and gets an entry of its own.
    EXPECT_TRUE(ModelManager::s_EffectCaches.count("/model-manager-particles/steam.bin_1.000000"));

    EXPECT_TRUE(manager.LoadParticleSystem(steam, 1.5f));
    // The counter was not reset since the first scale, so one more read makes two.
    EXPECT_EQ(counting->GetCallCount(zt::FailingFileSystem::Operation::Open), 2) << "another scale, another read";

    for (const char* failing : {"/model-manager-particles/missing.bin", "/model-manager-particles/broken.bin"}) {
        counting->Reset();
        EXPECT_FALSE(manager.LoadParticleSystem(failing, 1.0f)) << failing;
        EXPECT_FALSE(manager.LoadParticleSystem(failing, 1.0f)) << failing;
        // At most one, because a missing file need not reach Open at all. What matters is that the
        // second request does not try again.
        EXPECT_LE(counting->GetCallCount(zt::FailingFileSystem::Operation::Open), 1) << failing << ": kept as failed";
    }
    // The mount sits in the global file system and would otherwise remain after this test.
    qf::VFS::GetVFS()->Clear();
}

// The transform's axes and position read from its matrix columns.
struct Placed {
    float m_X[3], m_Y[3], m_Z[3], m_At[3];
};

// The matrix comes out row by row, so element row * 4 + column walks down a column: columns 0 to 2
// are the axes and column 3 is the position.
Placed ReadPlaced(const ::m3g::Transform& transform)
{
    float m[16];
    transform.Get(m);
    Placed placed;
    for (int row = 0; row < 3; ++row) {
        placed.m_X[row] = m[row * 4 + 0];
        placed.m_Y[row] = m[row * 4 + 1];
        placed.m_Z[row] = m[row * 4 + 2];
        placed.m_At[row] = m[row * 4 + 3];
    }
    return placed;
}

TEST(ModelManager, LookAtFacesTheTargetAndStaysFiniteAboveBelowAndAtTheEye)
{
    struct Case {
        const char* m_What;
        float m_Eye[3];
        float m_Target[3];
        float m_X[3];
        float m_Y[3];
        float m_Z[3];
    };
    // Z points from the target back to the eye, and Y is Z cross X. Straight above, Z is (0, -1,
    // 0) and X is fixed at (1, 0, 0), which gives Y = (0, 0, 1). In the last row there is no
    // direction at all, so the axes stay those of the new identity transform.
    const Case cases[] = {
        {"ahead along -z", {1, 2, 3}, {1, 2, -7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"towards +x", {0, 0, 0}, {5, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"straight above", {0, 0, 0}, {0, 4, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"straight below", {3, 9, 3}, {3, 1, 3}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"at the eye", {4, 5, 6}, {4, 5, 6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ::m3g::Transform transform;
        ModelManager::CreateLookAtTransform(&transform, c.m_Eye, c.m_Target);
        float m[16];
        transform.Get(m);
        // Covers all sixteen values, including the bottom row that ReadPlaced leaves out. A
        // zero-length direction that was divided by its length would show up here.
        for (float value : m)
            ASSERT_TRUE(std::isfinite(value)) << c.m_What;
        const Placed placed = ReadPlaced(transform);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(placed.m_X[i], c.m_X[i], 1e-5f) << c.m_What << " x axis " << i;
            EXPECT_NEAR(placed.m_Y[i], c.m_Y[i], 1e-5f) << c.m_What << " y axis " << i;
            EXPECT_NEAR(placed.m_Z[i], c.m_Z[i], 1e-5f) << c.m_What << " z axis " << i;
            EXPECT_NEAR(placed.m_At[i], c.m_Eye[i], 1e-4f) << c.m_What << " position " << i;
        }
    }
}

// The two points (-1, 2, 3) and (4, -5, 6) are doubled and then biased by (10, 0, -1), giving (8,
// 4, 5) and (18, -10, 11). Taken per axis, the minimum is (8, -10, 5) and the maximum (18, 4, 11).
TEST(ModelManager, BoundingBoxOfScaledAndBiasedPositions)
{
    ReferenceCountedPointer<::m3g::Mesh> mesh(AddMesh(nullptr, "box", {-1, 2, 3, 4, -5, 6}, {MakeAppearance()}));
    const float bias[3] = {10.0f, 0.0f, -1.0f};
    // Sets the same array again, now with scale and bias. The null argument asks for no scale and
    // bias back, and its cast names the overload.
    mesh->GetVertexBuffer()->SetPositions(mesh->GetVertexBuffer()->GetPositions(static_cast<float*>(nullptr)), 2.0f,
                                          bias);
    float box[6];
    ModelManager::GetBoundingBox(box, mesh.get());
    const float expected[6] = {8.0f, -10.0f, 5.0f, 18.0f, 4.0f, 11.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(box[i], expected[i]) << i;
    // The box still holds the previous result, so the zeros must really be written and not just
    // left in place.
    ReferenceCountedPointer<::m3g::Mesh> empty(AddMesh(nullptr, "empty", {}, {}));
    ModelManager::GetBoundingBox(box, empty.get());
    for (float value : box)
        EXPECT_EQ(value, 0.0f);
}

TEST(ModelManager, OrphanNodeLeavesOnlyAGroupParent)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    // The test's own reference keeps the child alive once the root has dropped it, so its parent
    // can be checked afterwards.
    ReferenceCountedPointer<::m3g::Group> child(AddGroup(root.get(), "child"));
    ModelManager::OrphanNode(child.get());
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(child->GetParent(), nullptr);
    // By now the child has no parent, so this call and the null one below must simply return.
    ModelManager::OrphanNode(child.get());
    ModelManager::OrphanNode(nullptr);
}

} // namespace
} // namespace qf::app
