// The mood gem grows with the camera's distance (twice as large on the town
// map), is lifted by its size, and a disabled gem neither moves nor shows.
#include "worldview/ui/Moodgem.h"

#include "WorldspaceTestScene.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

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

class MoodgemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedTuning = Tweaks::MOODGEM_SCALE;
        Tweaks::MOODGEM_SCALE = 1.0f;
    }
    void TearDown() override
    {
        Tweaks::MOODGEM_SCALE = m_SavedTuning;
    }
    float m_SavedTuning = 0.0f;
};

TEST_F(MoodgemTest, AnEnabledGemIsScaledAndLiftedByItsDistanceFromTheCamera)
{
    WorldspaceTestScene scene;
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> model(new ::m3g::Group());
    Moodgem gem(root.get(), model.get());
    ASSERT_NE(gem.GetNode(), nullptr);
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

} // namespace
} // namespace qf::app
