// The assembled model: file and animation data paths, hidden nodes, the
// locator caches, root switching, a person's hotspots and box, the tinted
// appearance cache, boxes, support models, particle time, triggers, town-map
// buildings and the tree dumps.
#include "world/model/AnimData3D.h"
#include "world/model/AnimDataTestFile.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/PersonStubModels.h"

#include "TestSupport.h"
#include "house/IMeshCompactor.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/particles/ParticleTestSupport.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
using Point3 = Model::Point3;
using test::AddGroup;
using test::AddMesh;
using test::MakeAppearance;

::m3g::Group* Named(::m3g::Group* parent, const char* name, float x = 0.0f, float y = 0.0f, float z = 0.0f)
{
    ::m3g::Group* group = AddGroup(parent, name);
    // The id is the symbol of the name, set here because the tests look nodes up by id. The door
    // tree below sets names only and its nodes are still found by id once the tree has gone
    // through the object cache; the trees handed to a model as nodes bring the id with them
    // instead.
    group->SetUserID(int(Symbol(name)));
    group->SetTranslation(x, y, z);
    return group;
}

// A cube of side 2 around the point.
::m3g::Mesh* Cube(::m3g::Group* parent, const char* name, float x, float y, float z)
{
    ::m3g::Mesh* mesh = AddMesh(parent, name, {x - 1, y - 1, z - 1, x + 1, y + 1, z + 1}, {MakeAppearance()});
    // Two opposite corners are enough, as these tests only measure boxes: around (0, 10, 0) they
    // are (-1, 9, -1) and (1, 11, 1). With a null name the mesh keeps no id of its own, which the
    // appearance cache test needs to see an id taken from a group above.
    if (name)
        mesh->SetUserID(int(Symbol(name)));
    return mesh;
}

// Compares the components separately and without stopping, so one wrong point reports all the axes
// that differ, with the label telling which point it was.
void ExpectPoint(const Point3& actual, float x, float y, float z, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.getX(), x) << what;
    EXPECT_FLOAT_EQ(actual.getY(), y) << what;
    EXPECT_FLOAT_EQ(actual.getZ(), z) << what;
}

// Model files come from a tree cache; animation data from a folder mounted
// at "/published".
class ModelFileTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the temporary folder already exists when it is mounted.
    void SetUp() override
    {
        // The cache is static and outlives a test. Since each test of this fixture mounts its own
        // folder under the same "/published", data loaded by an earlier test must not answer for a
        // later one.
        AnimData3D::ClearCache();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Dir.c_str()), "/published");
    }
    // The file system object is shared by the whole process, so without this the mount of this
    // test's folder would still be there for the next test.
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Writes the data where the model will look for it: "models/support_mop.bin" lands in the
    // temporary folder and is read as "/published/models/support_mop.bin".
    void WriteAnimData(const std::string& relative, const test::AnimModelRow& model)
    {
        const std::string path = m_Dir + "/" + relative;
        // A slash is always found, because the path has just been joined with one; the part before
        // it is the folder to create.
        const size_t slash = path.rfind('/');
        zt::RunCommand("mkdir -p '" + path.substr(0, slash) + "'");
        // The assertion returns from this helper only. A failed write marks the test as failed,
        // but the calling test carries on.
        ASSERT_TRUE(test::AnimDataFile::WriteFile(path, test::AnimDataFile::Write(model)));
    }

    // The three members depend on their order. The application takes the cache's address, so the
    // cache comes first; on destruction the application deregisters before the cache it hands out
    // is gone.
    std::string m_Dir = zt::MakeTempDir("models");
    test::TreeCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
};

// A door-like model: hidden parts, cached locators, a shadow and custom
// bounds.
qf::m3g::Object3DVector DoorTree()
{
    // The counted pointer owns the root while the tree is built. The children are owned by their
    // parents, so plain pointers do for them.
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "door"));
    ::m3g::Group* on = AddGroup(root.get(), "USERID_NODE_MODEL_ON");
    // Sits under the part that assembly hides, and is the only mesh reaching y 11, so the box
    // check can tell whether hidden parts count.
    Cube(on, "lit", 0, 10, 0);
    AddGroup(root.get(), "USERID_NODE_MODEL_OFF");
    AddGroup(root.get(), "USERID_NODE_MESH_FLOOR");
    // Hotspot 02 is added before 01 on purpose: the test then tells order by number from order in
    // the tree.
    AddGroup(root.get(), "USERID_NODE_HOTSPOT_02")->SetTranslation(5, 0, 0);
    AddGroup(root.get(), "USERID_NODE_HOTSPOT_01")->SetTranslation(-5, 0, 0);
    AddGroup(root.get(), "USERID_NODE_BENCHTOP_01")->SetTranslation(0, 30, 0);
    Cube(root.get(), "panel", 0, 0, 0);
    ::m3g::Group* shadow = AddGroup(root.get(), "USERID_MESH_SHADOW_FLOOR");
    // Far out at x 100, so that a box counting the shadow would end at x 101 instead of 1.
    Cube(shadow, "shadow", 100, 0, 0);
    ::m3g::Group* custom = AddGroup(root.get(), "USERID_NODE_CUSTOM_BOUNDS");
    // The offset is on the group and the cube is at its origin, so the expected z range of 49 to
    // 51 comes out only if the group's translation is applied.
    custom->SetTranslation(0, 0, 50);
    Cube(custom, "custom", 0, 0, 0);
    // The vector takes its own reference before the local pointer drops its one, so the tree
    // survives the return.
    return {ReferenceCountedPointer<::m3g::Object3D>(root.get())};
}

TEST_F(ModelFileTest, AssemblyReadsTheModelAndTheAnimationDataBesideIt)
{
    // The cache is keyed by the full path, while the model is given only "support_mop.m3g"; the
    // model has to add the folder itself for the lookup to hit.
    m_Cache.m_Files["/published/models/support_mop.m3g"] = DoorTree;
    m_Cache.m_Files["/published/models/v1.2/lamp"] = DoorTree;
    test::AnimModelRow mop;
    // The channel is written as "ANIM3D_MOP" but asked for below as "ANIM_MOP": loading the data
    // turns the first form of the name into the second.
    mop.m_Channels.push_back({"ANIM3D_MOP", 1, 20, false, 50, false, false, {{"TRIGGER_SPLASH", 3}}, {}, {}});
    WriteAnimData("models/support_mop.bin", mop);
    test::AnimModelRow lamp;
    lamp.m_Channels.push_back({"ANIM_LAMP", 1, 10, true, 50, false, false, {}, {}, {}});
    // The name of the data comes from cutting the model path at its last dot and adding ".bin".
    // For "v1.2/lamp" that dot is in the folder name, which gives "v1.bin" and not
    // "v1.2/lamp.bin".
    WriteAnimData("models/v1.bin", lamp);

    Model model;
    model.AssembleObject("support_mop.m3g", "", Symbol(), false, false);
    ASSERT_EQ(model.GetAssemblyKind(), Model::KIND_OBJECT);
    ASSERT_TRUE(model.GetAnimData());
    EXPECT_TRUE(model.GetAnimData()->GetChannelIsValid(Symbol("ANIM_MOP")));
    // The cache notes paths in the order they are asked for, so the first entry is the one the
    // first assembly produced.
    EXPECT_EQ(m_Cache.m_Paths.front(), "/published/models/support_mop.m3g");

    // A dot in a folder and none in the file name: cut at the folder's dot.
    Model dotted;
    dotted.AssembleObject("v1.2/lamp", "", Symbol(), false, false);
    ASSERT_TRUE(dotted.GetAnimData());
    EXPECT_TRUE(dotted.GetAnimData()->GetChannelIsValid(Symbol("ANIM_LAMP")));

    // The copy is the model's own; hidden parts, locators and boxes.
    ASSERT_EQ(model.GetNode()->AsGroup()->GetChildCount(), 1);
    // The child is compared with what the cache holds under the same path. Sharing that object
    // would let one model's hidden parts or colours show in another model made from the same file.
    EXPECT_NE(static_cast<::m3g::Object3D*>(model.GetNode()->AsGroup()->GetChild(0)), m_Cache.GetObjects("/published/models/support_mop.m3g").front().get());
    for (SymbolConstant hidden : {USERID_NODE_MODEL_ON, USERID_NODE_MESH_FLOOR}) {
        // Asserted rather than expected, since the next line dereferences the locator. That the
        // lookup succeeds also shows that hiding a part does not remove it from the locators.
        ASSERT_TRUE(model.GetLocator(int(Symbol(hidden))));
        EXPECT_FALSE(model.GetLocator(int(Symbol(hidden)))->GetRenderingEnable()) << Symbol(hidden).c_str();
    }
    EXPECT_TRUE(model.GetLocator(int(Symbol(USERID_NODE_MODEL_OFF)))->GetRenderingEnable());
    ASSERT_EQ(model.GetHotspotCount(), 2);
    ExpectPoint(model.GetHotspot(0, false), -5, 0, 0, "hotspot 01 first");
    ExpectPoint(model.GetHotspot(1, false), 5, 0, 0, "hotspot 02 second");
    ASSERT_EQ(model.GetBenchtopCount(), 1);
    ExpectPoint(model.GetBenchtop(0), 0, 30, 0, "benchtop");
    // The shadow does not count; the hidden lit part does; custom bounds too.
    EXPECT_TRUE(model.IsMeshBoxValid());
    // The panel gives -1 to 1 on the three axes, the lit cube raises the y maximum to 11 and the
    // custom cube raises the z maximum to 51. The shadow leaves the x maximum at 1.
    ExpectPoint(model.GetBoundingBoxMin(), -1, -1, -1, "box minimum");
    ExpectPoint(model.GetBoundingBoxMax(), 1, 11, 51, "box maximum");
    ASSERT_EQ(model.GetCustomBoxes().size(), 1u);
    ExpectPoint(model.GetCustomBoxes()[0].first, -1, -1, 49, "custom minimum");

    // A file that does not load leaves the model as it was.
    ::m3g::Node* before = model.GetNode()->AsGroup()->GetChild(0);
    // The tree cache returns an empty vector for a path it does not know. The kind, the child node
    // and the animation data must all survive that, so the load has to be checked before anything
    // old is let go.
    model.AssembleObject("missing.m3g", "", Symbol(), false, false);
    EXPECT_EQ(model.GetAssemblyKind(), Model::KIND_OBJECT);
    EXPECT_EQ(model.GetNode()->AsGroup()->GetChild(0), before);
    EXPECT_TRUE(model.GetAnimData()->GetChannelIsValid(Symbol("ANIM_MOP")));
}

TEST_F(ModelFileTest, PeopleComeFromTheInstalledFactoryFunctions)
{
    // Only the joints are named here, without ids, because a person's hotspots are found by joint
    // name. The unnamed cube gives the person a mesh whose colour can be read back later.
    m_Cache.m_Files["/published/models/person_stub.m3g"] = [] {
        ReferenceCountedPointer<::m3g::Group> person(AddGroup(nullptr, "person_stub"));
        AddGroup(person.get(), "J_head")->SetTranslation(0, 60, 0);
        AddGroup(person.get(), "J_right_knee")->SetTranslation(4, 20, 0);
        AddGroup(person.get(), "J_pelvis")->SetTranslation(0, 30, 0);
        Cube(person.get(), nullptr, 0, 30, 0);
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(person.get())};
    };
    test::AnimModelRow clips;
    clips.m_Channels.push_back({"ANIM_IDLE", 1, 25, true, 50, false, false, {}, {}, {}});
    WriteAnimData("models/person_stub.bin", clips);
    MAZModelFactory factory;
    // The model gets its factory from the registered application, so it must be set before the
    // first person is assembled.
    m_Application.m_Factory = &factory;
    // The record is shared with the installed functions, which note in it the descriptions they
    // are given; the test reads them from there.
    const std::shared_ptr<PersonStubModels::Record> record = PersonStubModels::Install(factory, "person_stub.m3g");

    MAZDescription description;
    description.m_Age = Symbol("adult");
    description.m_Sex = Symbol("male");
    description.m_Skin = Symbol("skin_dark");
    Model model;
    model.AssembleZeb(description, 0);
    ASSERT_EQ(model.GetAssemblyKind(), Model::KIND_ZEB);
    // Head, leg and pelvis, in that order; hotspot 2 is therefore the pelvis in the checks below.
    ASSERT_EQ(model.GetHotspotCount(), 3);
    ExpectPoint(model.GetHotspot(0, true), 0, 60, 0, "head");
    EXPECT_EQ(model.GetLocator(int(Symbol(USERID_CENSOR_NODE))), model.GetHotspotNode(2)) << "censor at the pelvis";
    // The joints span x 0 to 4, y 20 to 60 and z 0. Widened by 8 in x and z but not in y, the
    // minimum becomes (-8, 20, -8).
    ExpectPoint(model.GetBoundingBoxMin(), -8, 20, -8, "person box minimum");
    ASSERT_TRUE(model.GetAnimData());
    EXPECT_TRUE(model.GetAnimData()->GetChannelIsValid(Symbol("ANIM_IDLE")));

    model.ModifyZeb(description, 0);
    ASSERT_EQ(record->m_Modified.size(), 1u);
    // The factory gets the editor's normalised copy: without appearance
    // data the editor keeps no skin part.
    EXPECT_EQ(record->m_Modified[0].m_Age, Symbol("adult"));
    // Stops here when there is no mesh, because front() on an empty list is undefined.
    ASSERT_FALSE(model.GetMeshes().empty());
    float colour[4];
    test::AppearanceOf(model.GetMeshes().front())->GetColor(colour);
    // Red is bits 16 to 23 of the packed colour, divided by 255 to match the float that GetColor
    // gives. The expected colour uses the recorded skin and not the one in the description, since
    // that is what the factory was asked to apply.
    EXPECT_FLOAT_EQ(colour[0], float((PersonStubModels::SkinColour(record->m_Modified[0].m_Skin) >> 16) & 0xFF) / 255.0f);

    // A person already made is changed in place; an object becomes one.
    ::m3g::Node* person = model.GetNode()->AsGroup()->GetChild(0);
    // The same child pointer afterwards shows that no new person was built, and the 7 is kept as
    // the appearance state.
    model.SetZebAppearance(description, 7, 0);
    EXPECT_EQ(model.GetNode()->AsGroup()->GetChild(0), person);
    EXPECT_EQ(model.GetAppearanceState(), 7);
    Model object;
    ReferenceCountedPointer<::m3g::Group> chair(AddGroup(nullptr, "chair"));
    object.AssembleObject(chair.get(), false, false);
    // Unlike the call above this has to build a person from nothing, so it needs the factory to be
    // installed still. The chair gives way to a person with the three hotspots.
    object.SetZebAppearance(description, 3, 0);
    EXPECT_EQ(object.GetAssemblyKind(), Model::KIND_ZEB);
    EXPECT_EQ(object.GetHotspotCount(), 3);
    // The factory is local to this test while the application belongs to the fixture and lives
    // longer, so the pointer is cleared before the factory is destroyed.
    m_Application.m_Factory = nullptr;
}

// Two nodes share one id at different depths. The test also draws the line between ids that have a
// cached slot and ids that are searched for on demand.
TEST(Model, LocatorsCachedAndSearchedTheLaterNodeWinning)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    ::m3g::Group* first = Named(root.get(), "USERID_ADDITIVE_FX", 1, 0, 0);
    ::m3g::Group* later = Named(Named(root.get(), "holder"), "USERID_ADDITIVE_FX", 2, 0, 0);
    Model model;
    // A tree given as a node is used as it is, not copied as a file's tree is. That is why the
    // tests can compare locators with the pointers they built and can edit the tree after
    // assembly.
    EXPECT_TRUE(model.AssembleObject(root.get(), false, false));
    EXPECT_EQ(model.GetCachedLocatorSlotCount(), Model::kCachedLocatorCount);
    EXPECT_NE(model.GetLocator(int(Symbol(USERID_ADDITIVE_FX))), first);
    EXPECT_EQ(model.GetLocator(int(Symbol(USERID_ADDITIVE_FX))), later);

    // Added after caching: a cached id's empty slot is not searched, an
    // uncached id is.
    Named(root.get(), "USERID_NODE_WALK_TO");
    ::m3g::Group* food = Named(root.get(), "USERID_FOOD_NODE", 0, 7, 0);
    // The node is in the tree, yet the answer is null: whoever adds a node with a cached id after
    // assembly must not expect it to be found until the locators are cached again.
    EXPECT_EQ(model.GetLocator(int(Symbol(USERID_NODE_WALK_TO))), nullptr);
    EXPECT_EQ(model.GetLocator(int(Symbol(USERID_FOOD_NODE))), food);
    ExpectPoint(model.GetLocatorPos(int(Symbol(USERID_FOOD_NODE)), true), 0, 7, 0, "found position");
    // A missing locator gives the origin rather than an error, so a caller cannot tell it from a
    // node that really stands at (0, 0, 0).
    ExpectPoint(model.GetLocatorPos(int(Symbol("USERID_NODE_HOTSPOT_03")), true), 0, 0, 0, "missing position");
    // Callers get a usable node even from a model without hotspots. To learn whether a hotspot
    // exists they have to compare the result with the root or look at the count.
    EXPECT_EQ(model.GetHotspotNode(0), model.GetNode()) << "no hotspots: the root";

    // After unloading no slot is cached: every id is searched (and the
    // root holds nothing).
    model.Unload();
    EXPECT_EQ(model.GetCachedLocatorSlotCount(), 0);
    EXPECT_EQ(model.GetLocator(int(Symbol(USERID_ADDITIVE_FX))), nullptr);
    EXPECT_EQ(model.GetAssemblyKind(), Model::KIND_UNLOADED);
}

TEST(Model, SwitchRootShowsTheChosenRootAndHidesItsSiblings)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    ::m3g::Group* on = Named(root.get(), "USERID_NODE_MODEL_ON");
    ::m3g::Group* off = Named(root.get(), "USERID_NODE_MODEL_OFF");
    ::m3g::Group* floor = Named(root.get(), "USERID_NODE_MODEL_FLOOR");
    ::m3g::Group* wall = Named(root.get(), "USERID_NODE_MODEL_WALL");
    ::m3g::Group* bush = Named(root.get(), "USERID_NODE_BUSH");
    // Both hotspots have the same id and differ only in x, 3 below OFF and 9 below ON, so the
    // position tells which root the locators were taken from.
    Named(off, "USERID_NODE_HOTSPOT_01", 3, 0, 0);
    Named(on, "USERID_NODE_HOTSPOT_01", 9, 0, 0);
    Model model;
    model.AssembleObject(root.get(), false, false);
    EXPECT_FALSE(on->GetRenderingEnable()) << "hidden by assembly";

    // Switching does more than change what is drawn: the locators are gathered again from the
    // chosen root, which is why the hotspot is checked afterwards too.
    model.SwitchRoot(Symbol(USERID_NODE_MODEL_OFF));
    EXPECT_TRUE(off->GetRenderingEnable());
    // The floor, wall and bush roots were never chosen, and they are hidden along with ON.
    for (::m3g::Group* hidden : {on, floor, wall, bush})
        EXPECT_FALSE(hidden->GetRenderingEnable()) << hidden->GetName().c_str();
    ASSERT_EQ(model.GetHotspotCount(), 1);
    ExpectPoint(model.GetHotspot(0, true), 3, 0, 0, "the OFF root's hotspot");

    // ON is searched below the OFF root and not found there: the root
    // group stands in again, ON is shown and its hotspot comes first.
    model.SwitchRoot(Symbol(USERID_NODE_MODEL_ON));
    EXPECT_TRUE(on->GetRenderingEnable());
    EXPECT_FALSE(off->GetRenderingEnable());
    // One hotspot is listed and not both, although the switch had to go back to the root group
    // that holds the two roots.
    ASSERT_EQ(model.GetHotspotCount(), 1);
    ExpectPoint(model.GetHotspot(0, true), 9, 0, 0, "the ON root's hotspot");
}

// Placing a model passes hidden parts by; one shown later (a lamp switched
// on, a TV's screen) stands under its parent at once, not at the origin.
TEST(Model, APartShownAfterPlacingStandsWhereItsParentIs)
{
    struct Case {
        const char* m_What;
        bool m_BySwitch;
    };
    // Both ways of showing a part must bring its world transform up to date, so the same checks
    // run over SwitchRoot and over SetNodeRenderingEnable.
    const Case cases[] = {{"a switched root", true}, {"a shown node", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
        ::m3g::Group* on = Named(root.get(), "USERID_NODE_MODEL_ON");
        ::m3g::Group* shade = Named(on, "shade", 0, 50, 0);
        Named(root.get(), "USERID_NODE_MODEL_OFF");
        Model model;
        model.AssembleObject(root.get(), false, false);
        // Moved only after assembly has hidden the ON part. The update on the next line skips
        // hidden nodes, so the part's world transform is out of date when it is shown.
        root->SetTranslation(100.0f, 0.0f, -40.0f);
        MeshUtil::UpdateWorldTransform(root.get(), Vectormath::Aos::Matrix4::identity());
        // Guards the setup: if the part were visible here, the update above would already have
        // placed it and the test would prove nothing.
        ASSERT_FALSE(on->GetRenderingEnable()) << "hidden by assembly";

        if (c.m_BySwitch)
            model.SwitchRoot(Symbol(USERID_NODE_MODEL_ON));
        else
            model.SetNodeRenderingEnable(int(Symbol(USERID_NODE_MODEL_ON)), true);
        ASSERT_TRUE(on->GetRenderingEnable());
        // Column 3 of the matrix is the translation. The shade's own (0, 50, 0) under the root's
        // (100, 0, -40) gives (100, 50, -40). Looking at the shade, a child of the shown part,
        // checks that the whole branch is updated and not just its top node.
        const Vectormath::Aos::Vector4 at = shade->GetWorldTransform()->GetMatrix().getCol3();
        EXPECT_FLOAT_EQ(at.getX(), 100.0f);
        EXPECT_FLOAT_EQ(at.getY(), 50.0f);
        EXPECT_FLOAT_EQ(at.getZ(), -40.0f);
    }
}

TEST(Model, PersonHotspotsByJointNamesCensorFallbackAndWidenedBox)
{
    struct Case {
        const char* m_What;
        std::vector<const char*> m_Joints;
        bool m_Head, m_Leg, m_Pelvis;
    };
    // The three flags say which of head, leg and pelvis a set of names yields. "Midback" serves as
    // the head when there is no head joint, "J_body" as the pelvis, and a left knee alone counts
    // as no leg.
    const Case cases[] = {
        {"the stub's joints", {"J_head", "J_right_knee", "J_pelvis"}, true, true, true},
        {"other names", {"Midback", "Lknee", "Pelvis"}, true, true, true},
        {"female leg, body", {"J_right_toe_female", "J_body"}, false, true, true},
        {"no joints", {"J_left_knee"}, false, false, false},
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "person"));
        // The joints get different heights, 10, 20 and 30, so they do not all stand in one place.
        float y = 10.0f;
        for (const char* joint : c.m_Joints) {
            AddGroup(root.get(), joint)->SetTranslation(1.0f, y, 2.0f);
            y += 10.0f;
        }
        Model model;
        model.AssembleObject(root.get(), false, false);
        // Must follow the assembly, which supplies the tree; this call then replaces the hotspots
        // found by id with those found by joint name.
        model.CacheZebLocators();
        // The count is 3 even when no joint matches. A joint that is not found leaves the root in
        // its slot, which the loop below uses as the sign of a miss.
        ASSERT_EQ(model.GetHotspotCount(), 3) << c.m_What;
        const bool found[3] = {c.m_Head, c.m_Leg, c.m_Pelvis};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(model.GetHotspotNode(i) != model.GetNode(), found[i]) << c.m_What << " hotspot " << i;
        ::m3g::Node* censor = model.GetLocator(int(Symbol(USERID_CENSOR_NODE)));
        // The censor has no such fallback: without a pelvis the locator is null, so callers must
        // check it.
        EXPECT_EQ(censor != nullptr, c.m_Pelvis) << c.m_What;
        if (c.m_Pelvis) {
            EXPECT_EQ(censor, model.GetHotspotNode(2)) << c.m_What;
        }
    }

    // The stub: the box spans the three joints, 8 wider in x and z.
    Model stub;
    // In x the joints span 0 to 4, which becomes -8 to 12; in z they span -2 to 1, which becomes
    // -10 to 9; y stays 20 to 60.
    test::AssemblePersonStub(stub, Point3(0, 60, 0), Point3(4, 20, -2), Point3(0, 30, 1));
    ExpectPoint(stub.GetBoundingBoxMin(), -8, 20, -10, "stub minimum");
    ExpectPoint(stub.GetBoundingBoxMax(), 12, 60, 9, "stub maximum");

    // With two hotspot locators: the mesh box moved to the root, widened.
    ReferenceCountedPointer<::m3g::Group> two(AddGroup(nullptr, "two"));
    Named(two.get(), "USERID_NODE_HOTSPOT_01");
    Named(two.get(), "USERID_NODE_HOTSPOT_02");
    Cube(two.get(), nullptr, 0, 5, 0);
    Model located;
    located.AssembleObject(two.get(), false, false);
    // The root moves after assembly, so the box has to be calculated again. In x it is 100 - 1 - 8
    // = 91 to 100 + 1 + 8 = 109, in z -9 to 9, and y keeps the cube's 4 to 6.
    located.GetNode()->SetTranslation(100, 0, 0);
    located.CalculateZebBoundingBox();
    ExpectPoint(located.GetBoundingBoxMin(), 91, 4, -9, "two hotspots minimum");
    ExpectPoint(located.GetBoundingBoxMax(), 109, 6, 9, "two hotspots maximum");
}

TEST(Model, AppearanceCacheOverTheTintedPartsWithTheUpstairsRule)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    ::m3g::Group* frame = Named(root.get(), "USERID_MESH_DOOR_NORTHFACES_FRAME");
    ::m3g::Mesh* frameMesh = Cube(AddGroup(frame, "inner"), nullptr, 0, 0, 0);
    ::m3g::Group* upstairs = Named(root.get(), "USERID_LOCATOR_UPSTAIRS");
    ::m3g::Group* upFrame = Named(upstairs, "USERID_MESH_DOOR_NORTHFACES_FRAME");
    // Has both a tinted id just above it and the upstairs locator further up; the nearer id must
    // win.
    Cube(upFrame, nullptr, 0, 0, 0);
    ::m3g::Mesh* unnamed = Cube(upstairs, nullptr, 0, 0, 0);
    // Has an id, but not one of a tinted part, so it must stay out of the cache.
    Cube(root.get(), "plain", 0, 0, 0);
    ::m3g::Appearance* loaded = test::AppearanceOf(frameMesh);

    // The frame's appearance was noted just before this, because assembly replaces it with a copy.
    // Without the copy, tinting one door would colour the others that share the loaded appearance.
    Model model;
    model.AssembleObject(root.get(), false, false);
    const std::vector<Model::CachedAppearance>& cached = model.GetCachedAppearances();
    const int frameID = int(Symbol(USERID_MESH_DOOR_NORTHFACES_FRAME));
    const int upstairsID = int(Symbol(USERID_LOCATOR_UPSTAIRS));
    // The entries are in walk order, which the indexed checks below rely on.
    ASSERT_EQ(cached.size(), 3u);
    EXPECT_EQ(cached[0].m_UserID, frameID) << "inherited through a group";
    EXPECT_EQ(cached[1].m_UserID, frameID) << "own id below the upstairs locator";
    EXPECT_EQ(cached[2].m_UserID, upstairsID) << "an unnamed mesh below the upstairs locator";
    // The cache must hold the very appearance the mesh now draws with; an entry for the loaded one
    // would be coloured without any effect on screen.
    EXPECT_EQ(cached[2].m_Appearance.get(), test::AppearanceOf(unnamed));
    EXPECT_NE(test::AppearanceOf(frameMesh), loaded) << "a copy of its own";
}

TEST(Model, SupportModelReleaseByEndState)
{
    struct Case {
        Model::SupportAnimEndState m_End;
        int32_t m_Time;
        bool m_Animating;
    };
    // The clip runs from 100 to 900 and is at 400 when the support model is let go. START puts it
    // at 100 and END at 900, both stopped; CONTINUE leaves it at 400 and running.
    const Case cases[] = {
        {Model::SUPPORT_END_START, 100, false},
        {Model::SUPPORT_END_END, 900, false},
        {Model::SUPPORT_END_CONTINUE, 400, true},
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<::m3g::Group> mopNode(AddGroup(nullptr, "mop"));
        Cube(mopNode.get(), nullptr, 0, 0, 0);
        // Counted, since the host holds it too while attached. The test's own reference keeps the
        // model, and the player pointer taken from it, valid after the release.
        ReferenceCountedPointer<Model> mop(new Model());
        mop->AssembleObject(mopNode.get(), false, false);
        AnimPlayer3D* player = mop->GetAnimPlayer();
        // The clip is set straight on the player, so no animation data is needed to test the
        // release.
        player->m_ClipStart = 100;
        player->m_ClipEnd = 900;
        player->m_Time = 400;
        player->SetAnimating(true);

        Model host;
        ReferenceCountedPointer<::m3g::Group> hostNode(AddGroup(nullptr, "host"));
        host.AssembleObject(hostNode.get(), false, false);
        host.SetSupportModel(mop.get(), c.m_End, 0);
        EXPECT_TRUE(mop->IsDrivenByHost());
        EXPECT_TRUE(host.IsSupportAttached());
        host.ReleaseSupportModel();
        EXPECT_FALSE(mop->IsDrivenByHost()) << c.m_End;
        EXPECT_EQ(host.GetSupportModel(), nullptr) << c.m_End;
        EXPECT_EQ(player->m_Time, c.m_Time) << c.m_End;
        EXPECT_EQ((player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) != 0, c.m_Animating) << c.m_End;
    }
}

// Triggers fire by frame, from the previous frame inclusive to the current one exclusive.
// Consecutive steps therefore fire a trigger once: 0 to 80 stops short of frame 2 and 80 to 160
// starts with it.
TEST(Model, TriggersFireForFramesFromThePreviousUpToTheCurrentOne)
{
    const std::string dir = zt::MakeTempDir("triggers");
    test::AnimModelRow data;
    data.m_Channels.push_back(
        {"ANIM_DOOR_OPEN", 1, 25, false, 50, false, false, {{"TRIGGER_A", 2}, {"TRIGGER_B", 3}, {"TRIGGER_C", 5}}, {}, {}});
    ASSERT_TRUE(test::AnimDataFile::WriteFile(dir + "/door.bin", test::AnimDataFile::Write(data)));
    auto loaded = std::make_shared<AnimData3D>();
    // Nothing is mounted in this test, so the path names the temporary file directly, behind an
    // "@".
    ASSERT_TRUE(loaded->Load("@" + dir + "/door.bin"));

    struct Case {
        const char* m_What;
        int32_t m_Previous;
        int32_t m_Time;
        std::vector<std::string> m_Fired;
    };
    // A frame lasts 40: times 80 to 119 are frame 2, 120 is frame 3 and 240 is frame 6. In the
    // last case 200 is frame 5, so the trigger there still fires, and reaching the clip's end at
    // 1000 adds the end trigger in front of it. Going backwards fires nothing.
    const Case cases[] = {
        {"frames 0 to 2: none yet", 0, 80, {}},
        {"frames 2 to 4", 80, 160, {"TRIGGER_A", "TRIGGER_B"}},
        {"within frame 2", 80, 119, {}},
        {"frames 3 to 6", 120, 240, {"TRIGGER_B", "TRIGGER_C"}},
        {"backwards", 240, 80, {}},
        {"at the clip's end", 200, 1000, {"TRIGGER_ANIM_END", "TRIGGER_C"}},
    };
    for (const Case& c : cases) {
        Model model;
        model.SetAnimData(loaded);
        std::vector<std::string> fired;
        model.SetTriggerCallback([&fired](const Symbol& trigger) { fired.emplace_back(trigger.c_str()); });
        AnimPlayer3D* player = model.GetAnimPlayer();
        player->m_CurrentAnim = Symbol("ANIM_DOOR_OPEN");
        player->m_ClipStart = 0;
        player->m_ClipEnd = 1000;
        // The player is already at the new time and the call is told the old one. That is the
        // order the model expects: first the time moves, then the triggers are worked out.
        player->m_Time = c.m_Time;
        model.OnAnimTimeAdvanced(c.m_Previous);
        EXPECT_EQ(fired, c.m_Fired) << c.m_What;
    }
}

TEST_F(ModelFileTest, ParticleTimeAdvancesByAtMost200AndNeverBack)
{
    particles::test::EffectFile file;
    // Adding an item returns a number by which its parent refers to it, so the file is built from
    // the inside out: the definitions, the emitter, the effect and then the root.
    const uint32_t emitter = file.Add(
        "Emitter", {particles::test::U("ParticleType", 0), particles::test::U("ParticleCount", 2),
                    particles::test::Children({file.Add("EmissionDefinition", {particles::test::F("EmissionRate", 1.0f)}),
                                               file.Add("ParticleDefinition", {particles::test::F("MeanLifetime", 1.0f)})})});
    const std::vector<uint8_t> bytes = file.Write(
        file.Add("Root", {particles::test::Children({file.Add("Effect", {particles::test::Children({emitter})})})}));
    zt::RunCommand("mkdir -p '" + m_Dir + "/particles'");
    // Written under "particles" in the mounted folder, because the model is given the bare file
    // name and looks there.
    ASSERT_TRUE(zt::WriteFile(m_Dir + "/particles/model_fx.bin", std::string(bytes.begin(), bytes.end())));

    Model model;
    ReferenceCountedPointer<::m3g::Group> node(AddGroup(nullptr, "lamp"));
    model.AssembleObject(node.get(), false, false);
    model.CreateParticleSystem("model_fx.bin", Point3(3, 4, 5), 1.0f);
    ASSERT_TRUE(model.GetParticleSystem());
    ExpectPoint(Model::GetLocatorPos(model.GetNode(), false), 3, 4, 5, "the root moves to the effect");
    struct Step {
        int32_t m_Elapsed;
        int32_t m_Time;
    };
    // The steps add up: 5000 is cut to 200, -40 leaves it at 200, 50 gives 250, and 200, exactly
    // the limit, passes whole and gives 450.
    const Step steps[] = {{5000, 200}, {-40, 200}, {50, 250}, {200, 450}};
    for (const Step& step : steps) {
        model.UpdateAnim(step.m_Elapsed, false);
        EXPECT_EQ(model.GetParticleTime(), step.m_Time) << step.m_Elapsed;
    }
    // A failed load here drops the effect the model had. This differs from AssembleObject, which
    // keeps the old model when its file is missing.
    model.CreateParticleSystem("missing_fx.bin", Point3(0, 0, 0), 1.0f);
    EXPECT_FALSE(model.GetParticleSystem());
}

// Every appearance below the node (submeshes, skeletons too), in walk order.
void CollectAppearances(::m3g::Node* node, std::vector<::m3g::Appearance*>& out)
{
    // Null is allowed because a skinned mesh may have no skeleton, and the recursion below passes
    // it on unchecked.
    if (!node)
        return;
    if (::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            CollectAppearances(group->GetChild(i), out);
        return;
    }
    ::m3g::Mesh* mesh = node->AsMesh();
    // Nodes that are neither groups nor meshes have no appearance.
    if (!mesh)
        return;
    // Submeshes without an appearance are left out, so the list has no null entries and its size
    // can be compared with a fixed count.
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        if (auto* appearance = ::m3g::m3g_cast<::m3g::Appearance>(mesh->GetSubmesh(i)->GetAppearance()))
            out.push_back(appearance);
    }
    // A skeleton hangs on its mesh and is nobody's child in a group, so the group walk alone would
    // miss the meshes in it.
    if (::m3g::SkinnedMesh* skinned = mesh->AsSkinnedMesh())
        CollectAppearances(skinned->GetSkeleton(), out);
}

// The model's tint reaches exactly the appearances, with exactly the colours,
// that the manager's walk from the root gives: at every stage of a model's
// life that changes its tree.
TEST_F(ModelFileTest, TintReachesWhatTheWalkFromTheRootReaches)
{
    zt::RunCommand("mkdir -p '" + m_Dir + "/particles'");
    particles::test::EffectFile file;
    const uint32_t emitter = file.Add(
        "Emitter", {particles::test::U("ParticleType", 0), particles::test::U("ParticleCount", 2),
                    particles::test::Children({file.Add("EmissionDefinition", {particles::test::F("EmissionRate", 1.0f)}),
                                               file.Add("ParticleDefinition", {particles::test::F("MeanLifetime", 1.0f)})})});
    const std::vector<uint8_t> bytes = file.Write(
        file.Add("Root", {particles::test::Children({file.Add("Effect", {particles::test::Children({emitter})})})}));
    ASSERT_TRUE(zt::WriteFile(m_Dir + "/particles/tint_fx.bin", std::string(bytes.begin(), bytes.end())));
    m_Cache.m_Files["/published/models/support_tray.m3g"] = [] {
        ReferenceCountedPointer<::m3g::Group> tray(AddGroup(nullptr, "tray"));
        Cube(tray.get(), nullptr, 0, 0, 0);
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(tray.get())};
    };

    // Plain, skipped (additive, modulating, excluded) and half-transparent
    // parts, a skinned mesh whose skeleton holds a mesh, and a holder that
    // parts are attached under later.
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "lamp"));
    ::m3g::Group* holder = Named(root.get(), "USERID_FOOD_NODE");
    // The three submeshes share one vertex buffer whose default colour has alpha 0x80, and only
    // the plain one should take the tint.
    AddMesh(AddGroup(root.get(), "shade"), "shade", {0, 0, 0, 1, 1, 1},
            {MakeAppearance(), MakeAppearance(::m3g::CompositingMode::ALPHA_ADD),
             MakeAppearance(::m3g::CompositingMode::MODULATE)},
            0x80FFFFFFu);
    ::m3g::Appearance* excluded = MakeAppearance();
    excluded->SetExcluded(true);
    AddMesh(root.get(), "glass", {0, 0, 0}, {excluded, MakeAppearance(::m3g::CompositingMode::ALPHA)});
    ReferenceCountedPointer<::m3g::Group> skeleton(AddGroup(nullptr, "joints"));
    AddMesh(AddGroup(skeleton.get(), "J_bulb"), "bulb", {0, 0, 0}, {MakeAppearance()}, 0x40FFFFFFu);
    auto* skinned = new ::m3g::SkinnedMesh();
    skinned->SetVertexBuffer(new ::m3g::VertexBuffer());
    skinned->AddSubmesh(ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(nullptr, MakeAppearance())));
    skinned->SetSkeleton(skeleton.get());
    root->AddChild(skinned);

    Model model;
    model.AssembleObject(root.get(), false, false);
    // Painted on all the appearances before both passes. One that a pass skips keeps this colour,
    // so comparing the colours also compares which appearances were reached.
    const uint32_t sentinel = 0x11223344u;
    uint32_t tint = 0x00A0B0C0u;
    // The appearances below `looked` (the model's root unless given), as
    // the model's tint and as the walk leave them.
    auto expectSameAsTheWalk = [&](const char* stage, ::m3g::Node* looked = nullptr) {
        // A new tint at each stage, one higher in red, green and blue, first 0x00A1B1C1. A model
        // that wrongly kept the colours of the stage before would then differ from the walk.
        tint += 0x00010101u;
        std::vector<::m3g::Appearance*> appearances;
        // Gathered anew each time, since the stages add and remove parts.
        CollectAppearances(looked ? looked : model.GetNode(), appearances);
        auto colours = [&] {
            std::vector<std::vector<float>> all;
            for (::m3g::Appearance* appearance : appearances) {
                std::vector<float> rgba(4);
                appearance->GetColor(rgba.data());
                all.push_back(rgba);
            }
            return all;
        };
        for (::m3g::Appearance* appearance : appearances)
            appearance->SetColor(sentinel);
        model.SetTint(tint);
        const std::vector<std::vector<float>> tinted = colours();
        for (::m3g::Appearance* appearance : appearances)
            appearance->SetColor(sentinel);
        // The walk starts from the model's root even when another tree is looked at. For the
        // former tree after unloading both passes must therefore leave the sentinel alone.
        ModelManager::ApplyTintColor(model.GetNode(), tint);
        EXPECT_EQ(tinted, colours()) << stage;
        // The count lets the caller check that the stage really changed the tree; equal colours
        // over an unchanged tree would prove little.
        return appearances.size();
    };
    // Three on the shade, two on the glass, one on the skinned mesh and one on the bulb in its
    // skeleton.
    EXPECT_EQ(expectSameAsTheWalk("assembled"), 7u);
    model.AttachUnderLocator(AddMesh(nullptr, "attached", {0, 0, 0}, {MakeAppearance()}), Symbol(USERID_FOOD_NODE));
    EXPECT_EQ(holder->GetChildCount(), 1);
    EXPECT_EQ(expectSameAsTheWalk("a part attached"), 8u);
    // The result is false here although the tray does get hung under the root: the next count
    // rises by its one appearance.
    EXPECT_FALSE(model.CreateSupportModel("support_tray.m3g", Model::SUPPORT_END_START, 0));
    EXPECT_EQ(expectSameAsTheWalk("a support model hung under the root"), 9u);
    model.CreateParticleSystem("tint_fx.bin", Point3(0, 0, 0), 1.0f);
    ASSERT_TRUE(model.GetParticleSystem());
    // A second effect joins the first in the tree and does not replace it there, so the count goes
    // from 9 to 11.
    model.CreateParticleSystem("tint_fx.bin", Point3(0, 0, 0), 2.0f);
    EXPECT_EQ(expectSameAsTheWalk("two effects hung under the root"), 11u);
    model.ReleaseSupportModel();
    expectSameAsTheWalk("the support model released");
    // Unloaded, the model holds nothing to tint: the tree it held is left
    // as it was.
    model.Unload();
    EXPECT_EQ(expectSameAsTheWalk("unloaded"), 0u);
    // The seven from the start and the attached part, which hangs below the holder in this tree.
    // The effects hung under the model's own root and so are not counted.
    EXPECT_EQ(expectSameAsTheWalk("unloaded, its former tree", root.get()), 8u);
}

// Between two tints the tree is edited behind the model's back, each edit
// of a kind that changes what a tint reaches or the colour it gives: every
// tint still colours what the walk from the root colours, as the walk does.
TEST(Model, TintAfterEditsOfTheTreeBehindTheModelsBack)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "chair"));
    ::m3g::Mesh* seat = AddMesh(AddGroup(root.get(), "seat"), "seat", {0, 0, 0}, {MakeAppearance()}, 0x80FFFFFFu);
    ::m3g::Mesh* back = AddMesh(root.get(), "back", {0, 0, 0}, {MakeAppearance(), MakeAppearance()});
    ReferenceCountedPointer<::m3g::Group> skeleton(AddGroup(nullptr, "joints"));
    AddMesh(skeleton.get(), "joint", {0, 0, 0}, {MakeAppearance()}, 0x20FFFFFFu);
    Model model;
    model.AssembleObject(root.get(), false, false);
    // What the model hangs under its own root stays out of its mesh list.
    ::m3g::Group* top = ::m3g::m3g_cast<::m3g::Group>(model.GetNode());
    ASSERT_TRUE(top);
    // The skinned mesh, the loose mesh and the mode are owned by the test, because the cases put
    // them into the tree and some take them out again before a later case ends.
    ReferenceCountedPointer<::m3g::SkinnedMesh> skinned(new ::m3g::SkinnedMesh());
    skinned->SetVertexBuffer(new ::m3g::VertexBuffer());
    skinned->AddSubmesh(ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(nullptr, MakeAppearance())));
    ReferenceCountedPointer<::m3g::Mesh> loose(AddMesh(nullptr, "loose", {0, 0, 0}, {MakeAppearance()}, 0x40FFFFFFu));
    ReferenceCountedPointer<::m3g::CompositingMode> additive(new ::m3g::CompositingMode());
    additive->SetBlending(::m3g::CompositingMode::ALPHA_ADD);
    // Looks the appearance up at the time of the call. The cases replace submeshes and
    // appearances, so a pointer taken once at the start would soon name one no longer in the tree.
    auto backLook = [&](int index) {
        return ::m3g::m3g_cast<::m3g::Appearance>(back->GetSubmesh(index)->GetAppearance());
    };

    struct Case {
        const char* m_Edit;
        std::function<void()> m_Apply;
    };
    // The cases are steps on one tree and depend on their order. The back starts with two
    // submeshes, goes to three, then two, then one, so only index 0 is left for the later cases;
    // the skeleton is set once its mesh hangs in the tree; "its mode" is the one the case before
    // put on.
    const Case cases[] = {
        {"none", [] {}},
        {"a submesh's appearance replaced", [&] { seat->GetSubmesh(0)->SetAppearance(MakeAppearance()); }},
        {"a mesh's appearance set by index", [&] { back->SetAppearance(1, MakeAppearance()); }},
        {"a default colour changed", [&] { seat->GetVertexBuffer()->SetDefaultColor(0x30FFFFFFu); }},
        {"a vertex buffer replaced", [&] {
             auto* buffer = new ::m3g::VertexBuffer();
             buffer->SetDefaultColor(0x10FFFFFFu);
             back->SetVertexBuffer(buffer);
         }},
        {"a submesh added", [&] {
             back->AddSubmesh(ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(nullptr, MakeAppearance())));
         }},
        {"a submesh set by index", [&] {
             back->SetSubmesh(0, ReferenceCountedPointer<::m3g::Submesh>(new ::m3g::Submesh(nullptr, MakeAppearance())));
         }},
        {"a submesh removed", [&] { back->RemoveSubmesh(back->GetSubmesh(1)); }},
        {"the submesh count cut", [&] { back->SetSubmeshCount(1); }},
        {"a mesh hung under the root", [&] { top->AddChild(loose.get()); }},
        {"a skinned mesh hung under the root", [&] { top->AddChild(skinned.get()); }},
        {"its skeleton set", [&] { skinned->SetSkeleton(skeleton.get()); }},
        {"the mesh taken from the root", [&] { top->RemoveChild(loose.get()); }},
        // Whether a tint skips an appearance changes with no edit of the tree.
        {"an appearance made additive", [&] { backLook(0)->SetCompositingMode(additive.get()); }},
        {"its mode's blending made plain", [&] { additive->SetBlending(::m3g::CompositingMode::ALPHA); }},
        {"its mode's blending made modulating", [&] { additive->SetBlending(::m3g::CompositingMode::MODULATE); }},
        {"its mode taken away", [&] { backLook(0)->SetCompositingMode(nullptr); }},
        {"an appearance excluded", [&] { backLook(0)->SetExcluded(true); }},
        {"its exclusion lifted", [&] { backLook(0)->SetExcluded(false); }},
    };
    uint32_t tint = 0x00102030u;
    for (const Case& c : cases) {
        // The model is not told of the edit. It has to notice by itself that anything it
        // remembered about the tree no longer holds.
        c.m_Apply();
        std::vector<::m3g::Appearance*> appearances;
        // After the edit, so that newly hung appearances are compared too.
        CollectAppearances(top, appearances);
        auto colours = [&] {
            std::vector<std::vector<float>> all;
            for (::m3g::Appearance* appearance : appearances) {
                std::vector<float> rgba(4);
                appearance->GetColor(rgba.data());
                all.push_back(rgba);
            }
            return all;
        };
        tint += 0x00010101u;
        // Painted afresh before both passes, as an appearance one pass skips must show the
        // sentinel and not the colour of the other pass.
        for (::m3g::Appearance* appearance : appearances)
            appearance->SetColor(0x11223344u);
        model.SetTint(tint);
        const std::vector<std::vector<float>> tinted = colours();
        for (::m3g::Appearance* appearance : appearances)
            appearance->SetColor(0x11223344u);
        ModelManager::ApplyTintColor(model.GetNode(), tint);
        EXPECT_EQ(tinted, colours()) << c.m_Edit;
    }
}

// Notes the names of the nodes it is asked to collect, in call order, which makes the order of
// assembly visible to the test.
class RecordingCompactor final : public IMeshCompactor {
public:
    void CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance*, std::vector<SubmeshInstance>& out) override
    {
        m_Collected.emplace_back(node->GetName().c_str());
        // One entry per call, so the sizes of the model's lists can be counted. Its pointers are
        // null and must not be followed.
        out.push_back(SubmeshInstance{nullptr, nullptr});
    }
    void SetMeshVisibility(const std::vector<SubmeshInstance>&, bool) override {}
    std::vector<std::string> m_Collected;
};

// The town's mesh compactor orphans a building's original meshes once the
// town is batched; the building's model still switches the drawing of its
// children when the building changes state, so it keeps them alive.
TEST(Model, TownMapBuildingKeepsItsChildrenAliveWhenTheTownDropsThem)
{
    ReferenceCountedPointer<::m3g::Group> town(AddGroup(nullptr, "town"));
    ::m3g::Group* building = AddGroup(town.get(), "building");
    ::m3g::Group* spawned = Named(building, "USERID_SPAWNED_MAP_OBJECT");
    ::m3g::Group* below = AddGroup(spawned, "below");
    // Taken before assembly, so the check below sees just the one reference the model adds,
    // whatever the town holds.
    const int32_t heldByTheTown = below->GetReferenceCount();
    Model model;
    model.AssembleMacromap(building, nullptr, nullptr);
    ASSERT_EQ(below->GetReferenceCount(), heldByTheTown + 1);
    // This drops the town's reference. The model's is then the last, and the count of 1 shows that
    // it is still held.
    spawned->RemoveChild(below);
    ASSERT_EQ(below->GetReferenceCount(), 1);
    // Follows the stored pointers as a change of building state does. Without the model's own
    // references this would write to a node already freed.
    for (::m3g::Node* child : model.GetMacromapChildren(Model::BUILDING_FINISHED))
        child->SetRenderingEnable(false);
    EXPECT_FALSE(below->GetRenderingEnable());
}

TEST(Model, TownMapBuildingAssembledConstructionFirstAndKeptOnUnload)
{
    ReferenceCountedPointer<::m3g::Group> town(AddGroup(nullptr, "town"));
    ::m3g::Group* building = AddGroup(town.get(), "building");
    Named(building, "USERID_NODE_HOTSPOT_BOUNDING_TL", -10, 0, -20);
    Named(building, "USERID_NODE_HOTSPOT_BOUNDING_BR", 10, 0, 20);
    Named(building, "USERID_NODE_HOTSPOT_BOUNDING_HEIGHT", 0, 30, 0);
    ::m3g::Group* spawned = Named(building, "USERID_SPAWNED_MAP_OBJECT");
    ::m3g::Group* below = AddGroup(spawned, "below");
    ::m3g::Group* empty = AddGroup(town.get(), "empty");
    ::m3g::Group* site = AddGroup(town.get(), "site");
    // Additive parts are collected into a list of their own, apart from the submeshes of the site
    // itself.
    Named(site, "USERID_ADDITIVE_FX");

    RecordingCompactor compactor;
    Model model;
    // A first pass without a compactor: assembly must go through and leave the submesh lists
    // empty. The same model is then assembled again without being unloaded.
    model.AssembleMacromap(building, empty, site);
    EXPECT_TRUE(compactor.m_Collected.empty()) << "no compactor installed: nothing collected";
    EXPECT_TRUE(model.GetMacromapSubmeshes(Model::BUILDING_FINISHED).empty());

    SetMeshCompactorAccessor([&compactor]() -> IMeshCompactor* { return &compactor; });
    model.AssembleMacromap(building, empty, site);
    // The accessor is global and captures the local compactor by reference, so it is taken out
    // before anything can call it after the test.
    SetMeshCompactorAccessor(nullptr);
    // The construction site comes first, with its additive part ahead of it, then the empty lot
    // and last the finished building. The finished one being last is what leaves the root and the
    // bounds on it.
    const std::vector<std::string> order = {"USERID_ADDITIVE_FX", "site", "empty", "building"};
    EXPECT_EQ(compactor.m_Collected, order);
    EXPECT_EQ(model.GetMacromapAdditives(Model::BUILDING_CONSTRUCTION).size(), 1u);
    EXPECT_EQ(model.GetMacromapSubmeshes(Model::BUILDING_EMPTY).size(), 1u);
    EXPECT_EQ(model.GetNode(), building) << "the root ends as the finished building";
    EXPECT_TRUE(model.IsMacromapAssembled());
    // The spawned object and what is below it are listed flat, parents first. The three bounds
    // nodes are children of the building too but are not in the list.
    EXPECT_EQ(model.GetMacromapChildren(Model::BUILDING_FINISHED), (std::vector<::m3g::Node*>{spawned, below}));
    // Three and not six, although the building was assembled twice: a new assembly starts its
    // lists afresh.
    ASSERT_EQ(model.GetMacroMapBoundsCount(), 3);
    // Taken component by component over the three nodes: the corners give x -10 to 10 and z -20 to
    // 20, and the height node lifts the y maximum from 0 to 30.
    ExpectPoint(model.GetBoundingBoxMin(), -10, 0, -20, "bounds minimum");
    ExpectPoint(model.GetBoundingBoxMax(), 10, 30, 20, "bounds maximum");
    EXPECT_EQ(model.GetHotspotNode(0), model.GetLocator(int(Symbol(USERID_NODE_HOTSPOT_BOUNDING_HEIGHT))));

    const int children = building->GetChildCount();
    model.Unload();
    EXPECT_EQ(building->GetChildCount(), children) << "the town scene's nodes stay";
}

TEST(Model, OneTownMapBoundsNodeIsBothCorners)
{
    ReferenceCountedPointer<::m3g::Group> building(AddGroup(nullptr, "building"));
    Named(building.get(), "USERID_NODE_HOTSPOT_BOUNDING_TL", 10, 0, 20);
    // Well away from the bounds node, so a box that took in the mesh would reach 51. Bounds nodes
    // take the place of the mesh box here, and that box is reported as not valid.
    Cube(building.get(), nullptr, 50, 50, 50);
    Model model;
    model.AssembleMacromap(building.get(), nullptr, nullptr);
    ASSERT_EQ(model.GetMacroMapBoundsCount(), 1);
    ExpectPoint(model.GetBoundingBoxMin(), 10, 0, 20, "minimum");
    ExpectPoint(model.GetBoundingBoxMax(), 10, 0, 20, "maximum");
    EXPECT_FALSE(model.IsMeshBoxValid());
}

TEST(Model, DumpTreeMatchesItsGoldenText)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "chair"));
    ::m3g::Group* seat = AddGroup(root.get(), "seat");
    seat->SetTranslation(1, 2, 3);
    ::m3g::Mesh* leg = Cube(seat, nullptr, 0, 0, 0);
    leg->SetName("leg");
    Model model;
    model.AssembleObject(root.get(), false, false);
    // Hidden after assembly. The dump marks the leg with (-) as well, though its own flag is still
    // on: the sign tells whether the node is drawn given its parents. The submesh line keeps its
    // (+).
    seat->SetRenderingEnable(false);

    // Addresses change from run to run, so both printed forms, hexadecimal and null, become "(@)"
    // before the comparison.
    const std::string text =
        std::regex_replace(model.DumpTreeText(">"), std::regex("\\(0x[0-9a-f]+\\)|\\(nil\\)"), "(@)");
    // Builds the four rows of a matrix without rotation, the translation in the last column. The
    // indent grows by two spaces per level and comes before the two spaces that open a row.
    auto rows = [&](const char* indent, float x, float y, float z) {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer),
                      ">%s  1.000000 0.000000 0.000000 %f\n>%s  0.000000 1.000000 0.000000 %f\n"
                      ">%s  0.000000 0.000000 1.000000 %f\n>%s  0.000000 0.000000 0.000000 1.000000\n",
                      indent, double(x), indent, double(y), indent, double(z), indent);
        return std::string(buffer);
    };
    std::string expected;
    expected += ">\t(+)Group:  (@)\n>\t Local:\n" + rows("\t", 0, 0, 0) + ">\t World:\n" + rows("\t", 0, 0, 0);
    expected += ">\t  (+)Group: chair (@)\n>\t   Local:\n" + rows("\t  ", 0, 0, 0) + ">\t   World:\n" +
                rows("\t  ", 0, 0, 0);
    expected += ">\t    (-)Group: seat (@)\n>\t     Local:\n" + rows("\t    ", 1, 2, 3) + ">\t     World:\n" +
                rows("\t    ", 1, 2, 3);
    // The leg has no translation of its own, so its local matrix is the identity while its world
    // matrix carries the seat's (1, 2, 3).
    expected += ">\t      (-)Mesh: leg (@)\n>\t       Local:\n" + rows("\t      ", 0, 0, 0) + ">\t       World:\n" +
                rows("\t      ", 1, 2, 3);
    expected += ">\t        (+)Submesh:  (@)\n";
    EXPECT_EQ(text, expected);
}

TEST(Model, VisualDumpDrawsLinesMarkersTransformsAndNames)
{
    ReferenceCountedPointer<::m3g::Group> root(AddGroup(nullptr, "root"));
    ::m3g::Group* arm = AddGroup(root.get(), "arm");
    arm->SetTranslation(0, 10, 0);
    ::m3g::Group* offset = AddGroup(arm, "locator_offset");
    offset->SetTranslation(5, 0, 0);
    offset->SetRenderingEnable(false);
    // Without a name and in the same place as its parent: it should still give a line, of zero
    // length, and a transform, but no marker and no text.
    AddGroup(arm, nullptr);

    test::RecordingVisualDump dump;
    dump.m_Highlighted = {"arm"};
    // Works on a bare tree, with no model assembled. Positions are in world space: the offset of 5
    // below the arm at height 10 is drawn at (5, 10, 0).
    Model::VisualDumpTree(root.get(), root.get(), dump);
    const std::vector<std::string> expected = {
        "transform (0 0 0)",
        "text root (0 0 0)",
        "line (0 0 0) (0 10 0) rgba(255 0 255 255)",
        "marker (0 10 0) rgba(255 255 0 255)",
        "transform (0 10 0)",
        "text arm (0 10 0)",
        "line (0 10 0) (5 10 0) rgba(127 0 127 255)",
        "marker (5 10 0) rgba(0 255 0 255)",
        "transform (5 10 0)",
        "text locator_offset (5 10 0)",
        "line (0 10 0) (0 10 0) rgba(255 0 255 255)",
        "transform (0 10 0)",
    };
    // Compared as a whole because the order counts: a node's line, marker, transform and name come
    // before its children. The start node has no line, the line to the hidden node is at half
    // brightness, the highlighted arm has a yellow marker, and "locator_offset" has a green one
    // without being highlighted.
    EXPECT_EQ(dump.m_Calls, expected);
}

} // namespace
} // namespace qf::app
