// The assembled model over the shipped world content: the door's clips and
// their trigger, the TV's screens, the lamp's ON and OFF roots, the hotspots
// and benchtops the recipes place, the boxes without the floor shadows, and
// the person stub made through the factory (hotspots by joint, censor, box).
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/PersonStubModels.h"

#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Group.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = Model::Point3;

struct Expected {
    float m_X, m_Y, m_Z;
};

void ExpectPoint(const Point3& actual, const Expected& expected, const std::string& what)
{
    EXPECT_NEAR(actual.getX(), expected.m_X, 1e-3f) << what;
    EXPECT_NEAR(actual.getY(), expected.m_Y, 1e-3f) << what;
    EXPECT_NEAR(actual.getZ(), expected.m_Z, 1e-3f) << what;
}

// The rotation about y of a node's own orientation, in degrees.
float YawOf(const ::m3g::Node* node)
{
    float quat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    node->GetOrientationQuat(quat);
    return 2.0f * std::atan2(quat[1], quat[3]) * 180.0f / float(M_PI);
}

// A tree of the content mounted at "/published", read through a real object
// cache that the application hands out.
class ModelContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimData3D::ClearCache();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    }
    void TearDown() override
    {
        qf::VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
};

::m3g::Node* Locator(const Model& model, const char* name)
{
    return model.GetLocator(int(Symbol(name)));
}

TEST_F(ModelContentTest, ShippedModelsAssembleWithTheirHiddenNodesHotspotsBenchtopsAndBoxes)
{
    struct Case {
        const char* m_Model;
        std::vector<const char*> m_Shown;
        std::vector<const char*> m_Hidden;
        std::vector<Expected> m_Hotspots;
        std::vector<Expected> m_Benchtops;
        // Tinted parts: the appearances the model keeps copies of.
        std::vector<const char*> m_Tinted;
        Expected m_BoxMin, m_BoxMax;
    };
    const Case cases[] = {
        {"door_basic.m3g",
         {"USERID_NODE_DOOR"},
         {},
         {{0, 0, 16}, {0, 0, -16}},
         {},
         {"USERID_MESH_DOOR_NORTHFACES_FRAME", "USERID_MESH_DOOR_SOUTHFACES_FRAME"},
         {-16, 0, -2},
         {16, 64, 2}},
        // The screens that are on start hidden; the floor shadow (32 wide)
        // stays out of the box.
        {"tv_basic.m3g",
         {"USERID_MESH_SCREEN_OFF", "USERID_MESH_SHADOW_FLOOR"},
         {"USERID_MESH_SCREEN_ON_ACTION", "USERID_MESH_SCREEN_ON_COMEDY"},
         {},
         {},
         {},
         {-14, 0, -7},
         {14, 36, 7}},
        // The lamp starts off: its ON root hidden, its light below it.
        {"lamp_floor.m3g",
         {"USERID_NODE_MODEL_OFF"},
         {"USERID_NODE_MODEL_ON"},
         {},
         {},
         {},
         {-12, 0, -12},
         {12, 55, 12}},
        {"stove_basic.m3g", {"USERID_NODE_FIRE_FX"}, {}, {{0, 0, 24}}, {{0, 29, 0}}, {}, {-15, 0, -14}, {15, 29, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Model);
        Model model;
        model.AssembleObject(c.m_Model, "", Symbol(), false, false);
        ASSERT_EQ(model.GetAssemblyKind(), Model::KIND_OBJECT);
        for (const char* name : c.m_Shown) {
            ASSERT_NE(Locator(model, name), nullptr) << name;
            EXPECT_TRUE(Locator(model, name)->GetRenderingEnable()) << name;
        }
        for (const char* name : c.m_Hidden) {
            ASSERT_NE(Locator(model, name), nullptr) << name;
            EXPECT_FALSE(Locator(model, name)->GetRenderingEnable()) << name;
        }
        ASSERT_EQ(model.GetHotspotCount(), int(c.m_Hotspots.size()));
        for (size_t i = 0; i < c.m_Hotspots.size(); ++i)
            ExpectPoint(model.GetHotspot(int(i), true), c.m_Hotspots[i], "hotspot " + std::to_string(i));
        ASSERT_EQ(model.GetBenchtopCount(), int(c.m_Benchtops.size()));
        for (size_t i = 0; i < c.m_Benchtops.size(); ++i)
            ExpectPoint(model.GetBenchtop(int(i)), c.m_Benchtops[i], "benchtop " + std::to_string(i));
        std::vector<int> tinted, expected;
        for (const Model::CachedAppearance& cached : model.GetCachedAppearances())
            tinted.push_back(cached.m_UserID);
        for (const char* name : c.m_Tinted)
            expected.push_back(int(Symbol(name)));
        EXPECT_EQ(tinted, expected);
        EXPECT_TRUE(model.IsMeshBoxValid());
        ExpectPoint(model.GetBoundingBoxMin(), c.m_BoxMin, "box minimum");
        ExpectPoint(model.GetBoundingBoxMax(), c.m_BoxMax, "box maximum");
    }
}

TEST_F(ModelContentTest, TheLampSwitchesBetweenItsOnAndOffRoots)
{
    Model lamp;
    lamp.AssembleObject("lamp_floor.m3g", "", Symbol(), false, false);
    ::m3g::Node* on = Locator(lamp, "USERID_NODE_MODEL_ON");
    ::m3g::Node* off = Locator(lamp, "USERID_NODE_MODEL_OFF");
    ASSERT_TRUE(on && off);
    lamp.SwitchRoot(Symbol(USERID_NODE_MODEL_ON));
    EXPECT_TRUE(on->GetRenderingEnable());
    EXPECT_FALSE(off->GetRenderingEnable());
    // The light hangs below the ON root and is found there.
    ::m3g::Node* light = Locator(lamp, "USERID_ADDITIVE_FX");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetParent(), on);
    lamp.SwitchRoot(Symbol(USERID_NODE_MODEL_OFF));
    EXPECT_FALSE(on->GetRenderingEnable());
    EXPECT_TRUE(off->GetRenderingEnable());
}

// Each door clip swings the door node from its start to its end angle in 12
// frames, fires its sound at frame 1 and ends with TRIGGER_ANIM_END.
TEST_F(ModelContentTest, DoorClipsSwingTheDoorAndFireTheirTriggers)
{
    struct Case {
        const char* m_Clip;
        float m_Start, m_Middle, m_End;
    };
    const Case cases[] = {
        {"ANIM_DOOR_OPEN", 0, 45, 90},
        {"ANIM_DOOR_OPEN_BACKWARD", 0, -45, -90},
        {"ANIM_DOOR_CLOSE", 90, 45, 0},
        {"ANIM_DOOR_CLOSE_BACKWARD", -90, -45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Clip);
        Model door;
        door.AssembleObject("door_basic.m3g", "", Symbol(), false, false);
        ASSERT_TRUE(door.GetAnimData());
        ASSERT_TRUE(door.GetAnimData()->GetChannelIsValid(Symbol(c.m_Clip)));
        std::vector<std::string> fired;
        door.SetTriggerCallback([&fired](const Symbol& trigger) { fired.emplace_back(trigger.c_str()); });
        AnimPlayer3D* player = door.GetAnimPlayer();
        ASSERT_TRUE(player->HasAnim(Symbol(c.m_Clip)));
        player->StartAnim(Symbol(c.m_Clip), AnimPlayer3D::OPTION_NO_BLENDING);
        door.UpdateAnim(0, false);
        ::m3g::Node* panel = Locator(door, "USERID_NODE_DOOR");
        ASSERT_NE(panel, nullptr);
        EXPECT_NEAR(YawOf(panel), c.m_Start, 0.5f);
        for (int frame = 0; frame < 6; ++frame)
            door.UpdateAnim(40, false);
        EXPECT_NEAR(YawOf(panel), c.m_Middle, 0.5f);
        EXPECT_EQ(fired, std::vector<std::string>{"TRIGGER_DOOR_SOUND"});
        for (int frame = 0; frame < 8; ++frame)
            door.UpdateAnim(40, false);
        EXPECT_NEAR(YawOf(panel), c.m_End, 0.5f);
        EXPECT_EQ(fired, (std::vector<std::string>{"TRIGGER_DOOR_SOUND", "TRIGGER_ANIM_END"}));
        EXPECT_EQ(player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING, 0u) << "the clip does not loop";
    }
}

// The TV's clip loops; its screens switch by rendering flag as the TV does.
TEST_F(ModelContentTest, TheTvLoopsItsClipAndShowsOneScreen)
{
    Model tv;
    tv.AssembleObject("tv_basic.m3g", "", Symbol(), false, false);
    AnimPlayer3D* player = tv.GetAnimPlayer();
    ASSERT_TRUE(player->HasAnim(Symbol("ANIM_TV")));
    player->StartAnim(Symbol("ANIM_TV"), AnimPlayer3D::OPTION_LOOP);
    for (int frame = 0; frame < 60; ++frame)
        tv.UpdateAnim(40, false);
    EXPECT_NE(player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING, 0u);
    EXPECT_LT(player->GetAnimTime(), player->GetAnimDuration());
    tv.SetNodeRenderingEnable(int(Symbol(USERID_MESH_SCREEN_OFF)), false);
    tv.SetNodeRenderingEnable(int(Symbol(USERID_MESH_SCREEN_ON_COMEDY)), true);
    EXPECT_TRUE(Locator(tv, "USERID_MESH_SCREEN_ON_COMEDY")->GetRenderingEnable());
    EXPECT_FALSE(Locator(tv, "USERID_MESH_SCREEN_ON_ACTION")->GetRenderingEnable());
    EXPECT_FALSE(Locator(tv, "USERID_MESH_SCREEN_OFF")->GetRenderingEnable());
}

// The person stub of the fixture, made by the factory's installed functions:
// its hotspots are the head, right knee and pelvis joints of its skeleton,
// the censor falls back to the pelvis, and the box spans the joints, 8 wider
// in x and z.
TEST_F(ModelContentTest, ThePersonStubHasJointHotspotsACensorAtThePelvisAndAWidenedBox)
{
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_FIXTURES_DIR "/person-stub", "/published");
    MAZModelFactory factory;
    m_Application.m_Factory = &factory;
    PersonStubModels::Install(factory, "person_stub.m3g");
    MAZDescription description;
    description.m_Age = Symbol("adult");
    description.m_Sex = Symbol("female");

    Model person;
    person.AssembleZeb(description, 0);
    m_Application.m_Factory = nullptr;
    ASSERT_EQ(person.GetAssemblyKind(), Model::KIND_ZEB);
    EXPECT_TRUE(person.HasSkinnedMesh());
    ASSERT_EQ(person.GetHotspotCount(), 3);
    const char* joints[] = {"J_head", "J_right_knee", "J_pelvis"};
    const Expected at[] = {{0, 58, 0}, {4, 12, 0}, {0, 28, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(person.GetHotspotNode(i)->GetName().c_str(), joints[i]);
        ExpectPoint(person.GetHotspot(i, true), at[i], joints[i]);
    }
    EXPECT_EQ(person.GetLocator(int(Symbol(USERID_CENSOR_NODE))), person.GetHotspotNode(2));
    ExpectPoint(person.GetBoundingBoxMin(), {-8, 12, -8}, "box minimum");
    ExpectPoint(person.GetBoundingBoxMax(), {12, 58, 8}, "box maximum");
    ASSERT_TRUE(person.GetAnimData());
    EXPECT_TRUE(person.GetAnimData()->GetChannelIsValid(Symbol("ANIM_IDLE")));
    EXPECT_TRUE(person.GetAnimData()->GetChannelIsValid(Symbol("ANIM_WALK")));

    // Walking moves the knee; its footsteps fire at frames 6 and 18.
    std::vector<std::string> fired;
    person.SetTriggerCallback([&fired](const Symbol& trigger) { fired.emplace_back(trigger.c_str()); });
    person.GetAnimPlayer()->StartAnim(Symbol("ANIM_WALK"), AnimPlayer3D::OPTION_LOOP | AnimPlayer3D::OPTION_NO_BLENDING);
    for (int frame = 0; frame < 20; ++frame)
        person.UpdateAnim(40, false);
    EXPECT_EQ(fired, (std::vector<std::string>{"TRIGGER_FOOTSTEP", "TRIGGER_FOOTSTEP"}));
}

} // namespace
} // namespace qf::app
