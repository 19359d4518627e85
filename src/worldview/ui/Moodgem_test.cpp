// The mood gem grows with the camera's distance (twice as large on the town
// map), is lifted by its size, spins while enabled, hangs under the world's
// root, and a disabled gem neither moves, spins nor shows.
#include "worldview/ui/Moodgem.h"

#include "WorldspaceTestScene.h"

#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace qf::app {
namespace {

TEST(Moodgem, ScaleFollowsTheCameraDistance)
{
    struct Case {
        float m_Distance;
        float m_Tuning;
        bool m_MapMode;
        float m_Scale;
    };
    const Case cases[] = {
        {171, 1, false, 0.7f}, {752, 1, false, 1.7f}, {752, 1, true, 3.4f}, {752, 2, false, 2.7f}, {0, 0, false, 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Moodgem::ScaleAtDistance(c.m_Distance, c.m_Tuning, c.m_MapMode), c.m_Scale, 1e-5f)
            << c.m_Distance << " " << c.m_Tuning << " " << c.m_MapMode;
}

// A scene whose world root takes the gem.
class WorldRootScene : public WorldspaceTestScene {
public:
    bool AddWorldNode(::m3g::Node* node) override
    {
        m_Root->AddChild(node);
        return true;
    }
    midp::ReferenceCountedPointer<::m3g::Group> m_Root{new ::m3g::Group()};
};

// The published gem model, through the content mounted at "/published".
class MoodgemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedTuning = Tweaks::MOODGEM_SCALE;
        Tweaks::MOODGEM_SCALE = 1.0f;
        AnimData3D::ClearCache();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    }
    void TearDown() override
    {
        qf::VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
        Tweaks::MOODGEM_SCALE = m_SavedTuning;
    }
    static std::array<float, 4> SpinOf(const Moodgem& gem)
    {
        std::array<float, 4> q{};
        if (::m3g::Node* mesh = gem.GetNode()->FindNode(int(Symbol(USERID_MOOD_GEM_MESH))))
            mesh->GetOrientationQuat(q.data());
        return q;
    }

    float m_SavedTuning = 0.0f;
    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
};

TEST_F(MoodgemTest, AnEnabledGemIsScaledAndLiftedByItsDistanceFromTheCamera)
{
    WorldspaceTestScene scene;
    midp::ReferenceCountedPointer<::m3g::Group> parent(new ::m3g::Group());
    Moodgem gem(parent.get(), CString("mood_gem.m3g"));
    ASSERT_NE(gem.GetNode(), nullptr);
    EXPECT_EQ(gem.GetNode()->GetParent(), parent.get()) << "no world to take it: under the group given";
    float t[3] = {0, 0, 0};

    // Disabled at first: neither moves nor shows.
    gem.Update(Vectormath::Aos::Point3(10, 20, 30));
    gem.GetNode()->GetTranslation(t);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_FALSE(gem.GetNode()->GetRenderingEnable());

    gem.SetEnabled(true);
    EXPECT_TRUE(gem.GetNode()->GetRenderingEnable());
    // The camera 171 units from where the gem stands: scale 0.7, 0.8 up.
    scene.m_CameraPosition = Vectormath::Aos::Point3(0, 171, 0);
    gem.Update(Vectormath::Aos::Point3(10, 20, 30));
    EXPECT_NEAR(gem.GetScale(), 0.7f, 1e-5f);
    gem.GetNode()->GetTranslation(t);
    EXPECT_FLOAT_EQ(t[0], 10);
    EXPECT_NEAR(t[1], 20.8f, 1e-4f);
    EXPECT_FLOAT_EQ(t[2], 30);

    // The distance is measured from the previous placement.
    scene.m_CameraPosition = Vectormath::Aos::Point3(10, 20.8f + 752, 30);
    scene.m_MapMode = true;
    gem.Update(Vectormath::Aos::Point3(10, 20, 30));
    EXPECT_NEAR(gem.GetScale(), 3.4f, 1e-4f);

    gem.SetEnabled(false);
    gem.Update(Vectormath::Aos::Point3(99, 99, 99));
    gem.GetNode()->GetTranslation(t);
    EXPECT_FLOAT_EQ(t[0], 10) << "a disabled gem stays";
}

TEST_F(MoodgemTest, TheGemHangsUnderTheWorldRootAndSpinsOnlyWhileEnabled)
{
    WorldRootScene scene;
    midp::ReferenceCountedPointer<::m3g::Group> person(new ::m3g::Group());
    {
        Moodgem gem(person.get(), CString("mood_gem.m3g"));
        ASSERT_NE(gem.GetNode(), nullptr);
        EXPECT_EQ(gem.GetNode()->GetParent(), scene.m_Root.get());
        EXPECT_EQ(person->GetChildCount(), 0);
        ASSERT_NE(gem.GetNode()->FindNode(int(Symbol(USERID_MOOD_GEM_MESH))), nullptr);

        const std::array<float, 4> start = SpinOf(gem);
        gem.UpdateAnim(300);
        EXPECT_EQ(SpinOf(gem), start) << "a disabled gem does not spin";

        gem.SetEnabled(true);
        gem.UpdateAnim(300);
        const std::array<float, 4> turned = SpinOf(gem);
        EXPECT_NE(turned, start);
        // Hidden, its spin goes on: it shows further on once visible again.
        const AnimPlayer3D& player = *gem.GetModel()->GetAnimPlayer();
        const int32_t shownTime = player.GetAnimTime();
        gem.SetVisible(false);
        gem.UpdateAnim(300);
        EXPECT_EQ(player.GetAnimTime(), shownTime + 300);
        gem.SetVisible(true);
        gem.UpdateAnim(0);
        EXPECT_NE(SpinOf(gem), turned);
        // Disabled again, it stops where it is.
        gem.SetEnabled(false);
        gem.UpdateAnim(300);
        EXPECT_EQ(player.GetAnimTime(), shownTime + 300);
    }
    EXPECT_EQ(scene.m_Root->GetChildCount(), 0) << "a destroyed gem leaves the world";
}

} // namespace
} // namespace qf::app
