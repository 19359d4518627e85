// Zeb models assembled by the appearance model factory's model side: the file
// a base model's group names, copied per Zeb; groups extending others, props
// and merged bodies; which submeshes a record shows and what each texture
// unit holds; the floor shadow and camera-aligned nodes by display flag; the
// effect mask stream; the deferred texture releases; and the background
// loader building while a database update lands.
#include "world/model/AnimData3D.h"
#include "world/model/AnimDataTestFile.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/MAZModelTestSupport.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include "TestSupport.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3gext/Visit.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
namespace serialization = qf::serialization;

// The files of MAZModelFiles, clips beside each Zeb file, and the assembly
// installed on the factory.
class MAZModelAssemblyTest : public ::testing::Test {
protected:
    // The VFS and the animation data cache are reached through static calls and so outlive a
    // fixture, while "/published" stands for a new temporary directory in each test. The cache is
    // cleared first, or clips read under the same path in an earlier test could be handed out
    // here.
    void SetUp() override
    {
        AnimData3D::ClearCache();
        // Both directories have to exist before a test ships anything: the clips are written to
        // "models" by plain file path, not through the mount.
        zt::RunCommand("mkdir -p '" + m_Dir + "/data' '" + m_Dir + "/models'");
        // From here on "/published/models/x.bin" reads the file models/x.bin under the temporary
        // directory, so helpers write with m_Dir and the code under test reads with "/published".
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Dir.c_str()), "/published");
        m_Application.m_Factory = &m_Factory;
        // The tests mostly go through the factory, as the game does. The assembly is kept beside
        // it for what only the assembly tells: the release queue and whether a base model is
        // loaded.
        m_Assembly = MAZModelAssembly::Install(m_Factory);
    }
    // Drops the mount so that the next test's "/published" does not still lead to this test's
    // directory.
    void TearDown() override { VFS::GetVFS()->Clear(); }

    // The clips of a Zeb file: the ".bin" beside it.
    void WriteClips(const char* file)
    {
        // Only the text after the last dot is replaced: "adult_female.m3g" keeps its first 12
        // characters and becomes "adult_female.bin".
        std::string bin = std::string(file);
        bin = bin.substr(0, bin.find_last_of('.')) + ".bin";
        test::AnimModelRow rows;
        // One channel is enough: the tests ask for "ANIM_IDLE" by name to prove that the clips
        // beside the Zeb file were found.
        rows.m_Channels.push_back({"ANIM_IDLE", 1, 25, true, 50, false, false, {}, {}, {}});
        // A failed ASSERT in a helper returns from the helper alone. The failure is recorded, but
        // the calling test runs on.
        ASSERT_TRUE(test::AnimDataFile::WriteFile(m_Dir + "/models/" + bin, test::AnimDataFile::Write(rows)));
    }

    // Ships model and clips together, for tests that choose the body's submeshes themselves;
    // ShipAdultFemale is the counterpart with a complete set of parts.
    void ShipZeb(const char* file, std::initializer_list<const char*> submeshIDs)
    {
        m_Files.ShipZeb(file, submeshIDs);
        WriteClips(file);
    }

    void ShipAdultFemale()
    {
        ASSERT_TRUE(m_Files.ShipAdultFemale());
        WriteClips("adult_female.m3g");
    }

    static MAZDescription AdultFemale() { return test::MAZModelFiles::AdultFemale(); }

    // The texture's file name without its folder, or an empty string when the unit holds none,
    // which is how the expected tables spell an unused unit.
    std::string Unit(const ::m3g::Submesh& submesh, int unit) const { return m_Files.TextureOn(submesh, unit); }

    // Every submesh of the tree by its user id (the first of an id).
    static std::map<int, ::m3g::Submesh*> Submeshes(::m3g::Node* root)
    {
        // Holds plain pointers into the tree, so the map is good only while the caller keeps the
        // root alive.
        std::map<int, ::m3g::Submesh*> found;
        MeshUtil::ForEachMesh(root, [&](::m3g::Mesh& mesh) {
            for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
                ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
                // Submeshes without an id would all fall on key 0, so they are left out and
                // checked separately. emplace does not overwrite, which is what keeps the first of
                // two submeshes sharing an id.
                if (submesh && submesh->GetUserID() != 0)
                    found.emplace(submesh->GetUserID(), submesh);
            }
        });
        return found;
    }

    // Goes by the user id, in spite of its name. The visit is not cut short, so the test on found
    // keeps the first match; the result is null when no mesh has the id.
    static ::m3g::Mesh* MeshNamed(::m3g::Node* root, int userID)
    {
        ::m3g::Mesh* found = nullptr;
        MeshUtil::ForEachMesh(root, [&](::m3g::Mesh& mesh) {
            if (!found && mesh.GetUserID() == userID)
                found = &mesh;
        });
        return found;
    }

    // How every mesh of the tree is drawn, in visiting order: its rendering
    // switch, and each submesh's id, visibility and the textures of its
    // three units.
    std::vector<std::string> Dressed(::m3g::Node* root) const
    {
        // Two models are compared by comparing these lists, so order counts as well as content: a
        // mesh missing from one tree shifts the lines after it and shows up as a difference.
        std::vector<std::string> lines;
        MeshUtil::ForEachMesh(root, [&](::m3g::Mesh& mesh) {
            lines.push_back(std::string(mesh.GetName().c_str()) + (mesh.GetRenderingEnable() ? " drawn" : " off"));
            for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
                const ::m3g::Submesh& submesh = *mesh.GetSubmesh(i);
                // A torso with skin and clothing but no effect ends in " shown
                // skin_torso.png||tee_blue.png": the empty unit 1 leaves the two bars side by
                // side.
                lines.push_back("  " + std::to_string(submesh.GetUserID()) + (submesh.IsVisible() ? " shown " : " hidden ") +
                                Unit(submesh, 0) + "|" + Unit(submesh, 1) + "|" + Unit(submesh, 2));
            }
        });
        return lines;
    }

    static int CameraAlignedCount(::m3g::Node* root)
    {
        int count = 0;
        // Returning false lets the visit go on to the end, which a count needs; the search for the
        // gun effect further down returns true to stop at its find.
        qf::m3g::Visit<::m3g::Group>(root, [&](::m3g::Group* group) {
            count += group->GetUserID() == USERID_CAMERA_ALIGNED ? 1 : 0;
            return false;
        });
        return count;
    }

    // Members are built in this order and destroyed in reverse. The application takes the cache's
    // address, and the shipped files take references to the cache and the factory, so those two
    // must stay declared before their users.
    std::string m_Dir = zt::MakeTempDir("mazmodels");
    test::TreeCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    MAZModelFactory m_Factory;
    test::MAZModelFiles m_Files{m_Cache, m_Factory};
    std::shared_ptr<MAZModelAssembly> m_Assembly;
};

// Two Zebs of one record must share the clips but not the meshes, or dressing one would change the
// other.
TEST_F(MAZModelAssemblyTest, EveryZebIsACopyOfItsBaseModelWithTheGroupsClips)
{
    ShipAdultFemale();
    // The order matters in these tests: the databases are shipped first and the update is applied
    // after, since the update makes the assembly forget what it had loaded and read again at the
    // next request.
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    Model first;
    first.AssembleZeb(AdultFemale(), 0);
    Model second;
    second.AssembleZeb(AdultFemale(), 0);
    ASSERT_EQ(first.GetAssemblyKind(), Model::KIND_ZEB);
    ASSERT_EQ(second.GetAssemblyKind(), Model::KIND_ZEB);
    ASSERT_TRUE(first.GetAnimData());
    EXPECT_TRUE(first.GetAnimData()->GetChannelIsValid(Symbol("ANIM_IDLE")));
    ASSERT_FALSE(first.GetMeshes().empty());
    // Compares addresses: equal looks are expected, the same mesh object is not.
    EXPECT_NE(first.GetMeshes().front(), second.GetMeshes().front()) << "each Zeb has a copy of its own";

    // The body is found by its tagging name.
    ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), false));
    ASSERT_TRUE(node);
    ::m3g::SkinnedMesh* body = MeshUtil::GetOrCreateSkinnedMesh(node.get());
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetName().c_str(), MAZModelAssembly::kBodyName);

    MAZDescription unknown = AdultFemale();
    // The base model follows from sex and age, so this record asks for an adult male, for which
    // nothing was shipped.
    unknown.m_Sex = Symbol("male");
    EXPECT_EQ(m_Factory.CreateModel(unknown, false), nullptr) << "a base model without an entry has no model";
    EXPECT_FALSE(m_Factory.GetAnimData3D(unknown));
    ReferenceCountedPointer<::m3g::Node> kept(m_Factory.CreateModel(AdultFemale(), false));
    // Equality of shared pointers means the same object: the factory hands out the very animation
    // data the first Zeb holds, not an equal copy.
    EXPECT_EQ(m_Factory.GetAnimData3D(AdultFemale()), first.GetAnimData());
}

// Runs each record twice, once as a new model and once laid over a model already dressed as the
// adult female, and checks both against the same expected rows.
TEST_F(MAZModelAssemblyTest, SubmeshesShowWhatTheRecordsPartsNameWithTheirTextureUnits)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    // What one submesh should look like. Unit 0 holds the skin, or the clothing where no skin lies
    // beneath it; unit 1 holds the effect; unit 2 holds the clothing laid over skin. m_Unit1Set is
    // the texture coordinate set unit 1 reads, and counts only for a visible submesh.
    struct Unitwise {
        const char* m_Submesh;
        bool m_Visible;
        const char* m_Units[3];
        int m_Unit1Set;
    };
    // m_Expected need not name the whole body: submeshes it leaves out are not compared.
    struct Case {
        const char* m_What;
        MAZDescription m_Record;
        std::vector<Unitwise> m_Expected;
    };
    MAZDescription skirt = AdultFemale();
    skirt.m_Legs = Symbol("skirt");
    skirt.m_LegsColor = Symbol("legs_black");
    MAZDescription glowing = AdultFemale();
    glowing.m_Fx = Symbol("glow");
    glowing.m_FxColor = Symbol("fx_gold");
    MAZDescription bare = AdultFemale();
    // Part and colour are emptied together, so the slot names neither a submesh to show nor a
    // texture to lay.
    bare.m_Torso = Symbol();
    bare.m_TorsoColor = Symbol();
    const Case cases[] = {
        {"clothing over the skin on the torso; legs without overlay show the clothing alone",
         AdultFemale(),
         {
             {"USERID_SM_TORSO_TEE", true, {"skin_torso.png", "", "tee_blue.png"}, 0},
             {"USERID_SM_TORSO_SCHOOL", false, {"", "", ""}, 0},
             {"USERID_SM_LEGS_JEANS", true, {"jeans_blue.png", "", ""}, 0},
             {"USERID_SM_LEGS_SKIRT", false, {"", "", ""}, 0},
             {"USERID_SM_HEAD", true, {"skin_head.png", "", "head_plain.png"}, 0},
             {"USERID_SM_HEAD_DEFAULT", false, {"", "", ""}, 0},
             {"USERID_SM_FEET_SNEAKERS", true, {"sneakers_white.png", "", ""}, 0},
             // A left eye without a mesh id dresses the default eye submeshes.
             {"USERID_SM_EYE_LEFT", true, {"eye_brown.png", "", ""}, 0},
             {"USERID_SM_EYE_RIGHT", true, {"eye_brown.png", "", ""}, 0},
             {"USERID_SM_UNNAMED", false, {"", "", ""}, 0},
         }},
        {"legs with overlay put the skin under the clothing",
         skirt,
         {
             {"USERID_SM_LEGS_SKIRT", true, {"skin_legs.png", "", "skirt_black.png"}, 0},
             {"USERID_SM_LEGS_JEANS", false, {"", "", ""}, 0},
         }},
        {"a head effect draws the default head with the effect on unit 1 read through the mask set",
         glowing,
         {
             {"USERID_SM_HEAD_DEFAULT", true, {"skin_head.png", "fx_gold.png", ""}, 1},
             {"USERID_SM_HEAD", false, {"", "", ""}, 0},
             // The mapping is the effect's on every layered slot.
             {"USERID_SM_TORSO_TEE", true, {"skin_torso.png", "", "tee_blue.png"}, 1},
         }},
        {"a slot the record leaves empty dresses nothing",
         bare,
         {
             {"USERID_SM_TORSO_TEE", false, {"", "", ""}, 0},
             {"USERID_SM_UNNAMED", false, {"", "", ""}, 0},
         }},
    };
    for (const Case& row : cases) {
        // The model comes back with a count of 0, so it goes straight into a counted pointer,
        // which both keeps it alive and frees it at the end of the row.
        ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(row.m_Record, false));
        ASSERT_TRUE(node) << row.m_What;
        const auto submeshes = Submeshes(node.get());
        for (const Unitwise& expected : row.m_Expected) {
            // A submesh's user id is the number of the symbol with its name, so the table can use
            // readable names and convert them here.
            const auto found = submeshes.find(int(Symbol(expected.m_Submesh)));
            // This has to be an ASSERT, because the iterator is dereferenced in the lines that
            // follow.
            ASSERT_NE(found, submeshes.end()) << row.m_What << ": " << expected.m_Submesh;
            EXPECT_EQ(found->second->IsVisible(), expected.m_Visible) << row.m_What << ": " << expected.m_Submesh;
            for (int unit = 0; unit < 3; ++unit)
                EXPECT_EQ(Unit(*found->second, unit), expected.m_Units[unit])
                    << row.m_What << ": " << expected.m_Submesh << " unit " << unit;
            // A hidden submesh is not drawn, so its coordinate set and mapping are left unchecked;
            // the 0 in those rows is a filler, as for USERID_SM_HEAD in the head effect's row.
            if (expected.m_Visible) {
                const auto* appearance = ::m3g::m3g_cast<::m3g::Appearance>(found->second->GetAppearance());
                // In the effect's row the torso has no texture on unit 1 and still must read set 1
                // with the Left mapping, since the effect decides both for the layered slots. In
                // the other rows the pair is set 0 and Mirrored.
                EXPECT_EQ(appearance->GetTexCoordIndex(1), expected.m_Unit1Set) << row.m_What;
                // The effect's stored mapping is translated by its constant's name.
                EXPECT_EQ(appearance->GetTexCoordMapping(),
                          expected.m_Unit1Set == 1 ? MAZDescription::Left : MAZDescription::Mirrored)
                    << row.m_What;
            }
        }
        // A submesh without an id is named by no part, whatever the record
        // leaves out.
        bool unnamedShown = false;
        // Looks at skinned meshes alone. Meshes hung on the body follow other rules: the
        // attachment test expects the milk bottle to stay shown, for example.
        MeshUtil::ForEachMesh(node.get(), [&](::m3g::Mesh& mesh) {
            for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
                if (mesh.AsSkinnedMesh() && mesh.GetSubmesh(i)->GetUserID() == 0)
                    unnamedShown = unnamedShown || mesh.GetSubmesh(i)->IsVisible();
            }
        });
        EXPECT_FALSE(unnamedShown) << row.m_What;
        // Re-dressing a model in place gives what a new model has.
        ReferenceCountedPointer<::m3g::Node> redressed(m_Factory.CreateModel(AdultFemale(), false));
        // The model already wears the adult female's clothes, so a re-dressing has to take away as
        // well as add: the skirt must hide the jeans, and the bare torso must hide the tee and
        // clear its unit 2.
        m_Factory.ModifyModel(redressed.get(), row.m_Record, false);
        const auto again = Submeshes(redressed.get());
        for (const Unitwise& expected : row.m_Expected) {
            // at() throws when the id is missing, so a submesh lost in re-dressing fails the test
            // and is not passed over.
            EXPECT_EQ(again.at(int(Symbol(expected.m_Submesh)))->IsVisible(), expected.m_Visible)
                << row.m_What << " (modified): " << expected.m_Submesh;
            EXPECT_EQ(Unit(*again.at(int(Symbol(expected.m_Submesh))), 2), expected.m_Units[2])
                << row.m_What << " (modified): " << expected.m_Submesh;
        }
    }
}

// A colour alone changes only its own slot on a dressed model; whatever
// else changed since the model's last dressing (its part, its age, the
// databases, a slot laid on attachments too) dresses it as a new model of
// the record would be.
TEST_F(MAZModelAssemblyTest, ARedressLaysOnlyTheChangedColourAndNeverGoesStale)
{
    ShipAdultFemale();
    // The tween's group uses the adult's model file, so submesh ids are the same for both ages and
    // only the textures can tell a tween from an adult.
    ASSERT_TRUE(m_Files.ShipMeshGroups({{"tween_female", "", {"adult_female.m3g"}}}, {{"tween_female", "tween_female"}},
                                       "maz_mesh_groups_tween"));
    // These parts and colours carry the names the adult record uses, so changing the age alone
    // gives a complete tween record. A re-dressing that missed the age would leave "tee_blue.png"
    // where "tween_tee_blue.png" belongs.
    ASSERT_TRUE(m_Files.ShipParts(
        "tween_female",
        {{"Eye", "eye_brown", "", {{"texture", "tween_eye.png"}}, {}},
         {"Skin", "skin_light", "",
          {{"head_texture", "tween_head.png"}, {"torso_texture", "tween_torso.png"},
           {"legs_texture", "tween_legs.png"}, {"feet_texture", "tween_feet.png"}},
          {}},
         {"Hair", "hair_short", "USERID_SM_HAIR_SHORT", {}, {{"hair_brown", "tween_hair.png"}}},
         {"Head", "head_round", "USERID_SM_HEAD", {}, {{"head_plain", "tween_plain.png"}}},
         {"Torso", "tee", "USERID_SM_TORSO_TEE", {},
          {{"torso_white", "tween_tee_white.png"}, {"torso_blue", "tween_tee_blue.png"}}},
         {"Legs", "jeans", "USERID_SM_LEGS_JEANS", {}, {{"legs_blue", "tween_jeans.png"}}},
         {"Feet", "sneakers", "USERID_SM_FEET_SNEAKERS", {}, {{"feet_white", "tween_sneakers.png"}}}}));
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    // The colour alone: the torso's unit 2 takes the new colour, and no other
    // submesh is given a new appearance.
    ReferenceCountedPointer<::m3g::Node> model(m_Factory.CreateModel(AdultFemale(), false));
    ASSERT_TRUE(model);
    // The addresses are only compared later, not followed. A submesh dressed anew would have
    // another appearance object even if its textures came out equal.
    std::map<int, const ::m3g::Object3D*> looks;
    for (const auto& [id, submesh] : Submeshes(model.get()))
        looks[id] = submesh->GetAppearance();
    MAZDescription white = AdultFemale();
    white.m_TorsoColor = Symbol("torso_white");
    m_Factory.ModifyModel(model.get(), white, false);
    const int torso = int(Symbol("USERID_SM_TORSO_TEE"));
    // Texture names would not be enough here: a full re-dressing gives the same names, and only
    // the unchanged address proves that the slot was not touched.
    for (const auto& [id, submesh] : Submeshes(model.get())) {
        if (id != torso) {
            EXPECT_EQ(submesh->GetAppearance(), looks[id]) << id;
        }
    }
    const ::m3g::Submesh& top = *Submeshes(model.get()).at(torso);
    // The skin below must survive the colour change, as the tee lies over it on unit 2.
    EXPECT_EQ(Unit(top, 0), "skin_torso.png");
    EXPECT_EQ(Unit(top, 2), "tee_white.png");
    // The temporary counted pointer lives to the end of the full expression, so the new model is
    // still there while Dressed walks it.
    EXPECT_EQ(Dressed(model.get()), Dressed(ReferenceCountedPointer<::m3g::Node>(m_Factory.CreateModel(white, false)).get()));

    // Built on the white record, so the step from white to school changes part and colour at once.
    MAZDescription school = white;
    school.m_Torso = Symbol("school");
    school.m_TorsoColor = Symbol("torso_navy");
    MAZDescription tween = AdultFemale();
    tween.m_Age = MAZDescription::AgeTween;
    // No shipped database has this colour yet; it arrives with addRed.
    MAZDescription red = AdultFemale();
    red.m_TorsoColor = Symbol("torso_red");
    // The hair colour is worn by separate hair meshes as well as by the body's own slot, so
    // re-dressing that slot alone would leave the attachments brown.
    MAZDescription blackHair = AdultFemale();
    blackHair.m_HairColor = Symbol("hair_black");
    // m_Before runs just ahead of its dressing; an empty function means that nothing happens in
    // between.
    struct Step {
        MAZDescription m_Record;
        std::function<void()> m_Before;
    };
    struct Case {
        const char* m_What;
        std::vector<Step> m_Steps;
        // The top's colour texture at the end, where the row looks at it.
        const char* m_Top = nullptr;
    };
    // A red top comes with a later database.
    const auto addRed = [&] {
        ASSERT_TRUE(m_Files.ShipParts("adult_female",
                                      {{"Torso", "tee", "USERID_SM_TORSO_TEE", {}, {{"torso_red", "tee_red.png"}}}},
                                      "maz_adult_female_more"));
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    };
    // The update row is the subtle one. Its two dressings use equal records, so comparing records
    // would find nothing to do; only the assembly's count of database loads and updates tells that
    // the first dressing is out of date.
    const Case cases[] = {
        {"a part change after a colour change", {{white, nullptr}, {school, nullptr}}},
        {"a part change and back", {{white, nullptr}, {school, nullptr}, {white, nullptr}}},
        {"an age change", {{white, nullptr}, {tween, nullptr}}},
        {"a database update between two dressings of the same record", {{red, nullptr}, {red, addRed}}, "tee_red.png"},
        {"a colour laid on the hair's attachments too", {{blackHair, nullptr}}},
    };
    for (const Case& row : cases) {
        // A new model for every row, so no row inherits the dressing that an earlier one left
        // behind.
        ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), false));
        ASSERT_TRUE(node) << row.m_What;
        for (const Step& step : row.m_Steps) {
            if (step.m_Before)
                step.m_Before();
            m_Factory.ModifyModel(node.get(), step.m_Record, false);
        }
        // Made after the steps, so that it is built from the databases as they stand at the end;
        // one made before addRed would lack the red top and agree with a stale model.
        ReferenceCountedPointer<::m3g::Node> fresh(m_Factory.CreateModel(row.m_Steps.back().m_Record, false));
        ASSERT_TRUE(fresh) << row.m_What;
        EXPECT_EQ(Dressed(node.get()), Dressed(fresh.get())) << row.m_What;
        if (row.m_Top) {
            // Two models that both lack the red texture would still be equal, so the row also
            // names the file it expects.
            EXPECT_EQ(Unit(*Submeshes(node.get()).at(torso), 2), row.m_Top) << row.m_What;
        }
    }
}

// The flag works in opposite directions: with display set the floor shadow goes and the
// camera-aligned nodes stay, without it the shadow stays and those nodes are stripped.
TEST_F(MAZModelAssemblyTest, AttachmentsShadowAndCameraAlignedNodesFollowTheDisplayFlag)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    // The counts are 1 and 2 because the file has two camera-aligned groups in reach of the flag's
    // test: the one inside the gun effect, which survives either way, and one elsewhere, which
    // survives only for display.
    struct Case {
        bool m_Display;
        bool m_ShadowShown;
        int m_CameraAligned;
    };
    // The gun effect keeps its camera-aligned node on any model.
    for (const Case& row : {Case{false, true, 1}, Case{true, false, 2}}) {
        ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), row.m_Display));
        ASSERT_TRUE(node);
        ::m3g::Mesh* shadow = MeshNamed(node.get(), USERID_MESH_SHADOW_FLOOR);
        ASSERT_NE(shadow, nullptr);
        // The mesh and its submesh have separate switches, and the assembly is expected to set
        // both alike.
        EXPECT_EQ(shadow->GetRenderingEnable(), row.m_ShadowShown) << row.m_Display;
        EXPECT_EQ(shadow->GetSubmesh(0)->IsVisible(), row.m_ShadowShown) << row.m_Display;
        const auto* shadowLook = test::AppearanceOf(shadow);
        ASSERT_NE(shadowLook->GetCompositingMode(), nullptr);
        // The shadow darkens what lies under it by multiplication, writes no depth that could hide
        // later surfaces, and sits in layer -1 to be drawn ahead of layer 0. This look is expected
        // even when the shadow is hidden.
        EXPECT_EQ(shadowLook->GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::MODULATE);
        EXPECT_FALSE(shadowLook->GetCompositingMode()->IsDepthWriteEnabled());
        EXPECT_EQ(shadowLook->GetLayer(), -1);

        // The chosen hair's attachment is drawn, the other hidden; the milk
        // bottle is left as it is.
        ::m3g::Mesh* shortHair = MeshNamed(node.get(), int(Symbol("USERID_SM_HAIR_SHORT")));
        ::m3g::Mesh* longHair = MeshNamed(node.get(), int(Symbol("USERID_SM_HAIR_LONG")));
        // Both pointers are followed below, so a missing attachment has to end the test here.
        ASSERT_TRUE(shortHair && longHair);
        EXPECT_TRUE(shortHair->GetRenderingEnable());
        // An attachment has no skin beneath it, so its colour texture goes to unit 0.
        EXPECT_EQ(Unit(*shortHair->GetSubmesh(0), 0), "hair_brown.png");
        EXPECT_FALSE(longHair->GetRenderingEnable());
        // Starts as false, so a bottle that is missing altogether fails the check just as a hidden
        // one does.
        bool bottleShown = false;
        MeshUtil::ForEachMesh(node.get(), [&](::m3g::Mesh& mesh) {
            if (std::strcmp(mesh.GetName().c_str(), "bottle") == 0)
                bottleShown = mesh.GetRenderingEnable() && mesh.GetSubmesh(0)->IsVisible();
        });
        EXPECT_TRUE(bottleShown);

        EXPECT_EQ(CameraAlignedCount(node.get()), row.m_CameraAligned) << row.m_Display;
        ::m3g::Group* gun = nullptr;
        qf::m3g::Visit<::m3g::Group>(node.get(), [&](::m3g::Group* group) {
            if (group->GetUserID() == USERID_GHOST_GUN_EFFECT)
                gun = group;
            // True ends the visit as soon as the effect's group is found.
            return gun != nullptr;
        });
        ASSERT_NE(gun, nullptr);
        // The child must still be there in both rows, which shows that stripping does not reach
        // into the gun effect.
        EXPECT_EQ(gun->GetChildCount(), 1);
    }
}

// Head effects read this mask through texture coordinate set 1, so it has to lie in the body's own
// vertex buffer with one entry for each vertex.
TEST_F(MAZModelAssemblyTest, TheMaskStreamMarksTheSideOfEveryBodyVertex)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), false));
    ASSERT_TRUE(node);
    ::m3g::SkinnedMesh* body = MeshUtil::GetOrCreateSkinnedMesh(node.get());
    ASSERT_NE(body, nullptr);
    float scaleBias[4] = {};
    ::m3g::VertexArray* mask = body->GetVertexBuffer()->GetTexCoords(1, scaleBias);
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->GetVertexCount(), 3);
    EXPECT_EQ(mask->GetComponentType(), ::m3g::VertexArray::BYTE);
    // With a scale of 1 the stored bytes are the values the unit reads, so they can be compared
    // directly.
    EXPECT_EQ(scaleBias[0], 1.0f);
    // x = 0, 1 and 4 at scale 0.5 and bias -1: -1, -0.5 and 1.
    const auto* sides = static_cast<const int8_t*>(mask->GetData());
    // The side is taken from the decoded position, not the stored one. Stored 1 is above zero, but
    // 1 * 0.5 - 1 = -0.5 lies on the negative side and gives 0; stored 4 gives 4 * 0.5 - 1 = 1 and
    // so 127. The stride steps from one vertex to the next in bytes.
    EXPECT_EQ(sides[0], 0);
    EXPECT_EQ(sides[mask->GetVertexStride()], 0);
    EXPECT_EQ(sides[2 * mask->GetVertexStride()], 127);
}

TEST_F(MAZModelAssemblyTest, GroupsExtendTheirBaseTakePropsAsChildrenAndMergeFurtherBodies)
{
    ShipZeb("adult_female.m3g", {"USERID_SM_TORSO_TEE"});
    ShipZeb("extra_body.m3g", {"USERID_SM_TORSO_SCHOOL"});
    // The prop goes into the cache by hand and without clips, since it has no skinned body and
    // brings only a mesh. The function builds a new tree on each call.
    m_Cache.m_Files["/published/models/prop_bottle.m3g"] = [] {
        ReferenceCountedPointer<::m3g::Group> prop(test::AddGroup(nullptr, "prop_bottle"));
        test::AddMesh(prop.get(), "bottle_mesh", {}, {test::MakeAppearance()});
        // Makes the prop a target of its own animation group, so that there is something to move
        // when it is hung under the group's node.
        prop->AddAnimationTarget(prop.get(), 0, nullptr, 0);
        return qf::m3g::Object3DVector{ReferenceCountedPointer<::m3g::Object3D>(prop.get())};
    };
    // The second list maps base models to groups, and the two male entries are there to fail:
    // adult_male leads into the loop and tween_male to a group that does not exist. Neither may
    // keep the female models from loading.
    m_Files.ShipMeshGroups(
        {
            {"adult_female", "", {"adult_female.m3g", "prop_bottle.m3g", "extra_body.m3g"}},
            // A group with a base and no meshes is a copy of its base.
            {"tween_female", "adult_female", {}},
            // Groups that extend each other (or a group not yet met) add no model.
            {"loop_a", "loop_b", {}},
            {"loop_b", "loop_a", {}},
        },
        {{"adult_female", "adult_female"}, {"tween_female", "tween_female"}, {"adult_male", "loop_a"},
         {"tween_male", "missing_group"}});
    // Only the torso has a record. The other parts of the adult record then find nothing, and the
    // model must still be made.
    ASSERT_TRUE(m_Files.ShipParts("adult_female", {{"Torso", "tee", "USERID_SM_TORSO_TEE", {}, {}}}));
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");

    MAZDescription adult = AdultFemale();
    ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(adult, false));
    ASSERT_TRUE(node);
    ::m3g::Group* root = node->AsGroup();
    ASSERT_NE(root, nullptr);
    ::m3g::Node* prop = nullptr;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        if (std::strcmp(root->GetChild(i)->GetName().c_str(), "prop_bottle") == 0)
            prop = root->GetChild(i);
    }
    ASSERT_NE(prop, nullptr) << "a prop is a child of the group's node";
    EXPECT_FALSE(prop->HasAnimationGroup()) << "its animation moved onto the group's node";
    ASSERT_TRUE(root->HasAnimationGroup());
    // The prop's target has to arrive on the root and not just vanish from the prop, which the
    // check before alone would allow.
    EXPECT_GE(root->GetAnimationGroup()->GetTargetCount(), 1);
    ::m3g::SkinnedMesh* body = MeshUtil::GetOrCreateSkinnedMesh(node.get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetSubmeshCount(), 2) << "the further body is merged into the group's skinned mesh";
    // The cache's instance of the file stays as the file made it.
    const qf::m3g::Object3DVector cached = m_Cache.GetObjects("/published/models/adult_female.m3g");
    ASSERT_FALSE(cached.empty());
    ::m3g::SkinnedMesh* cachedBody = MeshUtil::GetOrCreateSkinnedMesh(::m3g::m3g_cast<::m3g::Node>(cached.front().get()));
    ASSERT_NE(cachedBody, nullptr);
    EXPECT_STREQ(cachedBody->GetName().c_str(), "body");
    EXPECT_EQ(cachedBody->GetSubmeshCount(), 1);
    // Three vertices from each file: the merged indices of the further body therefore begin at 3.
    EXPECT_EQ(body->GetVertexBuffer()->GetVertexCount(), 6);
    ASSERT_NE(body->GetSubmesh(1)->GetIndexBuffer(), nullptr);
    EXPECT_EQ(body->GetSubmesh(1)->GetIndexBuffer()->GetFirstIndex(), 3) << "its vertices follow the group's";

    MAZDescription tween = adult;
    tween.m_Age = MAZDescription::AgeTween;
    ReferenceCountedPointer<::m3g::Node> tweenNode(m_Factory.CreateModel(tween, false));
    ASSERT_TRUE(tweenNode);
    EXPECT_NE(tweenNode.get(), node.get());
    EXPECT_TRUE(m_Factory.GetAnimData3D(tween));
    // The tween's group adds no meshes, so it has no clips of its own to load.
    EXPECT_EQ(m_Factory.GetAnimData3D(tween), m_Factory.GetAnimData3D(adult)) << "the base's animation data, shared";

    MAZDescription looped = adult;
    looped.m_Sex = Symbol("male");
    EXPECT_EQ(m_Factory.CreateModel(looped, false), nullptr) << "a group in a loop";
    // The sex stays male from above, so the record now asks for tween_male.
    looped.m_Age = MAZDescription::AgeTween;
    EXPECT_EQ(m_Factory.CreateModel(looped, false), nullptr) << "a base model naming a missing group";
}

// The countdown is followed through the cache's record of loads: a request that loads nothing
// proves that the texture is still cached.
TEST_F(MAZModelAssemblyTest, OneColourChangeReleasesItsOldTextureOnTheSecondUpdate)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), true));
    ASSERT_TRUE(node);
    MAZDescription white = AdultFemale();
    white.m_TorsoColor = Symbol("torso_white");
    // The release is queued while the model still wears the blue texture; the countdown of 2
    // leaves time for the re-dressing that follows.
    m_Factory.UncacheTextures(AdultFemale(), white);
    m_Factory.ModifyModel(node.get(), white, true);

    const std::string blue = std::string(MAZModelAssembly::kTextureFolder) + "/tee_blue.png";
    ASSERT_EQ(m_Assembly->GetReleaseQueue().size(), 1u);
    EXPECT_EQ(std::string(m_Assembly->GetReleaseQueue()[0].m_Path.c_str()), blue);
    EXPECT_EQ(m_Assembly->GetReleaseQueue()[0].m_Countdown, 2);

    // m_Paths grows by a load, not by a request, so asking for a cached path leaves this count as
    // it was.
    const auto loads = [&] {
        return std::count(m_Cache.m_Paths.begin(), m_Cache.m_Paths.end(), blue);
    };
    const auto loadsBefore = loads();
    m_Factory.OnUpdate();
    // The first update takes the countdown from 2 to 1, so the entry is still waiting.
    ASSERT_EQ(m_Assembly->GetReleaseQueue().size(), 1u);
    m_Cache.GetObjects(CString(blue.c_str()));
    EXPECT_EQ(loads(), loadsBefore) << "still cached after one update";
    m_Factory.OnUpdate();
    EXPECT_TRUE(m_Assembly->GetReleaseQueue().empty());
    // This request is itself the load that the next line counts, and it puts the texture back in
    // the cache.
    m_Cache.GetObjects(CString(blue.c_str()));
    EXPECT_EQ(loads(), loadsBefore + 1) << "released on the second update";

    // The model side keeps no image past its release: dressed in blue again,
    // the Zeb's texture is asked of the cache, which loads it anew.
    m_Cache.ReleaseObjects(CString(blue.c_str()));
    m_Factory.ModifyModel(node.get(), AdultFemale(), true);
    // One load from the check and one from this dressing. An image still held by the assembly
    // would leave the count at one.
    EXPECT_EQ(loads(), loadsBefore + 2);
    EXPECT_EQ(Unit(*Submeshes(node.get()).at(int(Symbol("USERID_SM_TORSO_TEE"))), 2), "tee_blue.png");
}

// Each row queues one kind of release and compares the names in queue order, then drains the queue
// for the next row.
TEST_F(MAZModelAssemblyTest, ReleasesQueuedPerChangeAndPerRecord)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    // Effect and accessory are filled in so that their slots have textures to release as well.
    MAZDescription adult = AdultFemale();
    adult.m_Fx = Symbol("glow");
    adult.m_FxColor = Symbol("fx_gold");
    adult.m_Accessory = Symbol("cap");
    adult.m_AccessoryColor = Symbol("cap_red");
    MAZDescription tween = adult;
    tween.m_Age = MAZDescription::AgeTween;
    MAZDescription newEyesAndSkirt = adult;
    // Two changes at once, an eye and the legs, of which only the legs may queue a release.
    newEyesAndSkirt.m_LeftEye = Symbol("eye_green");
    newEyesAndSkirt.m_Legs = Symbol("skirt");
    newEyesAndSkirt.m_LegsColor = Symbol("legs_black");
    // The order is part of the expectation, as the queue is compared oldest first: four skin
    // textures, then hair, head, torso, legs, feet, effect and accessory. The eye texture is left
    // out on purpose.
    const std::vector<std::string> everything = {
        "skin_head.png", "skin_torso.png", "skin_legs.png", "skin_feet.png", "hair_brown.png", "head_plain.png",
        "tee_blue.png",  "jeans_blue.png", "sneakers_white.png", "fx_gold.png", "cap_red.png"};

    struct Case {
        const char* m_What;
        std::function<void()> m_Queue;
        std::vector<std::string> m_Expected;
    };
    const Case cases[] = {
        {"another base model releases every texture of the old record",
         [&] { m_Factory.UncacheTextures(adult, tween); }, everything},
        {"eyes are never released; a changed part releases its old colour",
         [&] { m_Factory.UncacheTextures(adult, newEyesAndSkirt); }, {"jeans_blue.png"}},
        {"the whole record", [&] { m_Factory.UncacheTextures(adult); }, everything},
        {"one skin", [&] { m_Factory.UncacheTextures(Symbol("adult_female"), MAZDescription::SkinType,
                                                      Symbol("skin_light"), Symbol()); },
         {"skin_head.png", "skin_torso.png", "skin_legs.png", "skin_feet.png"}},
        {"an eye part queues nothing", [&] { m_Factory.UncacheTextures(Symbol("adult_female"),
                                                                         MAZDescription::LeftEyeType,
                                                                         Symbol("eye_brown"), Symbol()); },
         {}},
        {"an unchanged record queues nothing", [&] { m_Factory.UncacheTextures(adult, adult); }, {}},
    };
    for (const Case& row : cases) {
        row.m_Queue();
        std::vector<std::string> queued;
        for (const MAZModelAssembly::DelayedTextureRelease& release : m_Assembly->GetReleaseQueue())
            queued.push_back(std::string(release.m_Path.c_str()).substr(std::strlen(MAZModelAssembly::kTextureFolder) + 1));
        EXPECT_EQ(queued, row.m_Expected) << row.m_What;
        // Entries start at 2, so two updates empty the queue; anything left would show up in the
        // next row's list.
        m_Factory.OnUpdate();
        m_Factory.OnUpdate();
        EXPECT_TRUE(m_Assembly->GetReleaseQueue().empty()) << row.m_What;
    }
}

// An update only forgets. Loading waits for the next request, so the base model is absent between
// the two, while the model made earlier stays held by its pointer.
TEST_F(MAZModelAssemblyTest, ADatabaseUpdateMakesTheNextRequestReloadTheModels)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    ReferenceCountedPointer<::m3g::Node> first(m_Factory.CreateModel(AdultFemale(), false));
    ASSERT_TRUE(first);
    EXPECT_TRUE(m_Assembly->HasBaseModel(Symbol("adult_female")));
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    EXPECT_FALSE(m_Assembly->HasBaseModel(Symbol("adult_female")));
    ReferenceCountedPointer<::m3g::Node> second(m_Factory.CreateModel(AdultFemale(), false));
    EXPECT_TRUE(second);
    EXPECT_TRUE(m_Assembly->HasBaseModel(Symbol("adult_female")));
}

// The background Zeb loader builds models while the run-loop thread applies
// database updates: the model side's lock keeps the two apart (this test is
// the one the thread sanitizer watches).
TEST_F(MAZModelAssemblyTest, TheBackgroundLoaderBuildsWhileAnUpdateLands)
{
    ShipAdultFemale();
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    constexpr int kModels = 40;
    // Both counters are written by the loader thread, and built is read by the loop below while it
    // runs, so they are atomic.
    std::atomic<int> built{0};
    std::atomic<int> missing{0};
    std::thread loader([&] {
        for (int i = 0; i < kModels; ++i) {
            ReferenceCountedPointer<::m3g::Node> node(m_Factory.CreateModel(AdultFemale(), false));
            // A missing model is counted here and judged after the join, which keeps the test's
            // expectations on the main thread.
            if (!node)
                ++missing;
            // Counted even when the model is missing; otherwise a single failure would keep the
            // update loop from ending.
            ++built;
        }
    });
    // Updates land until the loader is done, at least a few of them while it builds.
    int updates = 0;
    // Both conditions are needed: if the loader finishes after one update, two more still run, and
    // if three updates pass quickly, they go on until all 40 requests are done.
    while (built.load() < kModels || updates < 3) {
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        ++updates;
    }
    // The join comes before the results are read and before the fixture's factory goes away, which
    // the loader still uses.
    loader.join();
    EXPECT_EQ(missing.load(), 0) << "every model was built from complete lists";
    EXPECT_GE(updates, 3);
}

} // namespace
} // namespace qf::app
