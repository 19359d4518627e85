// The animated camera over a real scene file: its eye locator flies from
// z 100 to z 500 in a 400 ms clip; the player steps by the frame time at its
// speed (128 is 1.0), stops at the end of a clip that does not loop, and the
// camera node and frustum follow the locators.
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

#include "SceneGraphWriter.h"
#include "TestSupport.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qf::app::Symbol;
using qf::app::gamecamera::GameCameraAnimating;
using Vectormath::Aos::Point3;

const char* const kFlyClip = "ANIM_FLY_IN";

m3g::Group* AddLocator(m3g::Group* parent, int userID, float x, float y, float z)
{
    auto* node = new m3g::Group();
    node->SetUserID(userID);
    node->SetTranslation(x, y, z);
    parent->AddChild(node);
    return node;
}

// The scene file: eye, aim and field-of-view locators (45 degrees at aspect
// 1) and one clip that moves the eye.
std::string WriteFlyInScene()
{
    midp::ReferenceCountedPointer<m3g::Group> root = new m3g::Group();
    m3g::Group* eye = AddLocator(root.get(), int(Symbol(qf::app::USERID_CAMERA_STATIC_POSITION)), 0, 0, 100);
    AddLocator(root.get(), int(Symbol(qf::app::USERID_CAMERA_STATIC_AIM)), 0, 0, 0);
    AddLocator(root.get(), int(Symbol(qf::app::USERID_NODE_CAMERA_FOV)), 0, 0, 0)->SetScale(45, 1, 1);

    zm3g::KeyframeData flight;
    flight.m_Times = {0, 400};
    flight.m_Values = {0, 0, 100, 0, 0, 500};
    auto* sequence = new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR);
    for (int k = 0; k < 2; ++k)
        sequence->SetKeyframe(k, flight.m_Times[k], &flight.m_Values[size_t(k) * 3]);
    sequence->SetDuration(401);
    sequence->SetValidRange(0, 1);
    root->AddAnimationTarget(eye, m3g::TRANSLATION, sequence, 0);
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    m3g::Animation fly;
    fly.m_Flags = 0;
    fly.m_Start = 0;
    fly.m_Duration = 400;
    (*clips)[qf::Symbol(kFlyClip)] = fly;
    root->SetAnimationMap(clips);

    zm3g::SceneGraphWriter writer;
    writer.SetKeyframes(sequence, flight);
    EXPECT_TRUE(writer.AddRoot(root.get())) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    const std::string path = zt::MakeTempDir("camera-anim") + "/fly_in.m3g";
    EXPECT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    return "@" + path;
}

TEST(GameCameraAnimating, StepsTheClipByFrameTimeAtItsSpeed)
{
    const std::string path = WriteFlyInScene();
    struct Case {
        const char* name;
        int speed;
        int flags;
        int frames;    // of 40 ms
        int time;      // animation time after them
        bool playing;
    };
    const Case cases[] = {
        {"normal speed", 128, 0, 3, 120, true},
        {"half speed", 64, 0, 3, 60, true},
        {"paused", 0, 0, 3, 0, true},
        {"once: holds at the end", 128, 0, 12, 400, false},
        {"looping: wraps after its end", 128, GameCameraAnimating::kAnimLoop, 12, 79, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameCameraAnimating camera(path.c_str());
        EXPECT_EQ(camera.GetAnimDataPath(), path.substr(0, path.size() - 4) + ".bin");
        camera.SetAspectRatio(1.0f);
        camera.SetFarDistance(50000);
        camera.StartAnim(Symbol(kFlyClip), c.flags);
        camera.SetAnimSpeed(c.speed);
        for (int frame = 0; frame < c.frames; ++frame)
            camera.Update(qf::Timestep(camera.GetFrameLength()));
        EXPECT_EQ(camera.GetAnimTime(), c.time);
        EXPECT_EQ(camera.GetAnimTime() / camera.GetFrameLength(), c.time / 40) << "the frame events count";
        EXPECT_EQ(camera.IsAnimPlaying(), c.playing);

        // The eye follows the clip, and the camera node sits on the eye
        // looking at the aim, which its frustum sees.
        const float z = 100.0f + float(c.time);
        EXPECT_NEAR(camera.GetLookFromPos().getZ(), z, 1e-3f);
        float matrix[16];
        m3g::Transform transform;
        camera.GetM3GCamera()->GetCompositeTransform(&transform);
        transform.Get(matrix);
        EXPECT_NEAR(matrix[11], z, 1e-3f) << "row-major translation z";
        EXPECT_TRUE(camera.GetFrustum().TestPoint(Point3(0.0f, 0.0f, 0.0f), 0.0f));
        EXPECT_FALSE(camera.GetFrustum().TestPoint(Point3(0.0f, 0.0f, z + 1.0f), 0.0f));
    }
}

TEST(GameCameraAnimating, WithoutAspectOrSceneTheNodeStaysPut)
{
    GameCameraAnimating camera(WriteFlyInScene().c_str());
    camera.StartAnim(Symbol(kFlyClip), 0);
    camera.Update(qf::Timestep(80));
    EXPECT_EQ(camera.GetAnimTime(), 80) << "the clip plays";
    m3g::Transform transform;
    camera.GetM3GCamera()->GetCompositeTransform(&transform);
    float matrix[16];
    transform.Get(matrix);
    EXPECT_EQ(matrix[11], 0.0f) << "no aspect yet: the node is not placed";

    // A file that is no scene: nothing to play or place, and no crash.
    const std::string folder = zt::MakeTempDir("camera-anim-bad");
    ASSERT_TRUE(zt::WriteFile(folder + "/bad.m3g", std::string(100, 'x')));
    GameCameraAnimating broken(("@" + folder + "/bad.m3g").c_str());
    broken.SetAspectRatio(1.0f);
    broken.StartAnim(Symbol(kFlyClip), 0);
    broken.Update(qf::Timestep(40));
    EXPECT_EQ(broken.GetLookFromPos().getZ(), 0.0f);
}

} // namespace
