// The cameras that take their place from an animated scene, over the scene
// files the content writes with the model tool: the portrait camera's kept
// positions and blend, the town-map intro's far distance and aspect before
// its owner sets them, and the character-creation camera's changes,
// turning round, ratio, tuned framings and event keys.
#include "worldview/ui/gamecamera/GameCameraAnimating.h"
#include "worldview/ui/gamecamera/GameCameraLookAt.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"

#include "world/model/AnimPlayer3D.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "qf/Timestep.h"
#include "qf/m3g/M3GLoader.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::app::AnimPlayer3D;
using qf::app::Symbol;
using qf::app::Tweaks;
using namespace qf::app::gamecamera;

std::string PublishedModel(const char* name)
{
    return std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/models/" + name;
}

midp::ReferenceCountedPointer<m3g::Node> LoadScene(const char* name)
{
    const qf::m3g::Object3DVector roots = m3g::Loader::Load(qf::CString(PublishedModel(name).c_str()));
    EXPECT_FALSE(roots.empty()) << name;
    return roots.empty() ? nullptr : m3g::m3g_cast<m3g::Node>(roots[0].get());
}

// The camera node's translation (world) and the perspective it was given.
struct NodeView {
    float x, y, z;
    float fov, aspect, nearDistance, farDistance;
};

NodeView ReadNode(const m3g::Camera& camera)
{
    m3g::Transform transform;
    camera.GetCompositeTransform(&transform);
    float matrix[16];
    transform.Get(matrix);
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    camera.GetProjection(params);
    return {matrix[3], matrix[7], matrix[11], params[0], params[1], params[2], params[3]};
}

TEST(GameCameraLookAt, KeepsPositionsOfAnimationFramesAndBlendsWithASmoothStep)
{
    // The portrait scene's eye moves from z 40 at frame 0 to z 30 at frame
    // 10, looking at (0, 62, 0) with 60 degrees of view at aspect 1.
    midp::ReferenceCountedPointer<m3g::Node> scene = LoadScene("camera_portrait_adult.m3g");
    ASSERT_TRUE(scene);
    GameCameraLookAt camera(scene.get(), 1.0f);
    const Symbol wide("LOOKATCAM_WIDE");
    const Symbol close("LOOKATCAM_CLOSE");
    camera.AddPosition(wide, 0);
    EXPECT_FLOAT_EQ(camera.GetCurrent().m_Eye.getZ(), 40.0f) << "the first position is the current one";
    camera.AddPosition(close, 10);
    EXPECT_FLOAT_EQ(camera.GetCurrent().m_Eye.getZ(), 40.0f) << "a later one is not";
    EXPECT_FLOAT_EQ(camera.GetPositions().at(close).m_Eye.getZ(), 30.0f);
    EXPECT_FLOAT_EQ(camera.GetPositions().at(close).m_Aim.getY(), 62.0f);
    EXPECT_FLOAT_EQ(camera.GetPositions().at(close).m_Fov, 60.0f);

    // At once, whatever came before; the node sits on the eye.
    camera.SetNextCamera(close);
    NodeView view = ReadNode(*camera.GetCameraNode());
    EXPECT_NEAR(view.y, 62.0f, 1e-4f);
    EXPECT_NEAR(view.z, 30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(view.fov, 60.0f);
    EXPECT_FLOAT_EQ(view.aspect, 1.0f);
    EXPECT_FLOAT_EQ(view.nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(view.farDistance, 500.0f);

    // Over two seconds, a quarter of the way in time is 0.15625 of the way
    // (3t² - 2t³), half way in time is half way.
    camera.SetNextCamera(wide, 2.0f);
    camera.Update(qf::Timestep(500));
    EXPECT_NEAR(camera.GetCurrent().m_Eye.getZ(), 30.0f + 10.0f * 0.15625f, 1e-4f);
    camera.Update(qf::Timestep(500));
    EXPECT_NEAR(ReadNode(*camera.GetCameraNode()).z, 35.0f, 1e-4f);
    camera.Update(qf::Timestep(1000));
    EXPECT_NEAR(camera.GetCurrent().m_Eye.getZ(), 40.0f, 1e-4f);

    // An id never kept blends towards the zero position (kept as it is).
    camera.SetNextCamera(Symbol("LOOKATCAM_NEVER_ADDED"));
    EXPECT_FLOAT_EQ(camera.GetCurrent().m_Eye.getZ(), 0.0f);
    EXPECT_EQ(camera.GetPositions().size(), 3u);
}

TEST(GameCameraAnimating, TownMapIntroLoadsWithFarFiveHundredAndWaitsForItsAspect)
{
    GameCameraAnimating camera(PublishedModel("camera_townmap_intro.m3g").c_str());
    EXPECT_EQ(camera.GetFarDistance(), 500);
    EXPECT_EQ(camera.GetAspectRatio(), 0.0f);
    EXPECT_EQ(camera.GetAnimDataPath(), PublishedModel("camera_townmap_intro.bin"));
    // Started without an aspect: the clip runs, the node is not placed.
    camera.StartAnim(Symbol("ANIM_TOWNMAP_INTRO_CAMERA"), 0);
    EXPECT_EQ(ReadNode(*camera.GetM3GCamera()).z, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetLookFromPos().getZ(), 3600.0f);
    // Once the owner gives one, the camera stands on the eye.
    camera.SetAspectRatio(1.5f);
    camera.Update(qf::Timestep(40));
    const NodeView view = ReadNode(*camera.GetM3GCamera());
    EXPECT_NEAR(view.z, camera.GetLookFromPos().getZ(), 1e-3f);
    EXPECT_LT(view.z, 3600.0f);
    EXPECT_FLOAT_EQ(view.fov, 40.0f) << "x scale 60 over aspect 1.5";
}

class MazCamera : public testing::Test {
protected:
    static constexpr float kAspect = 1.0f;

    void SetUp() override
    {
        m_Scene = LoadScene("camera_maz_adult.m3g");
        ASSERT_TRUE(m_Scene);
        m_Camera = std::make_unique<GameCameraMAZ>(*m_Scene, kAspect);
        m_Camera->LoadAnimData3DForCameraScene(PublishedModel("camera_maz_adult.m3g"));
        m_Camera->m_EventCallback = [this](const Symbol& key) { m_Events.push_back(key.c_str()); };
        // First a way into full height that is no turned-round row: snapping
        // to full height plays its idle.
        m_Camera->AddTransition(Symbol(qf::app::AC_MAZCAMERA_IDLE_PERSONALITY),
                                Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT),
                                Symbol(qf::app::AC_MAZCAMERA_TRANSITION_ZOOMBACK_FROM_PERSONALITY), false);
        m_Camera->AddTransition(Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT),
                                Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR),
                                Symbol(qf::app::AC_MAZCAMERA_TRANSITION_ZOOM_HEADANDHAIR), false);
        // The way back plays the zoom clip backwards.
        m_Camera->AddTransition(Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR),
                                Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT),
                                Symbol(qf::app::AC_MAZCAMERA_TRANSITION_ZOOM_HEADANDHAIR), true);
        m_Camera->SnapToState(Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT));
        m_Camera->Update(qf::Timestep(0));
    }

    void Frames(int count, int milliseconds = 40)
    {
        for (int i = 0; i < count; ++i)
            m_Camera->Update(qf::Timestep(milliseconds));
    }
    float EyeZ() const { return ReadNode(*m_Camera->GetCameraNode()).z; }

    midp::ReferenceCountedPointer<m3g::Node> m_Scene;
    std::unique_ptr<GameCameraMAZ> m_Camera;
    std::vector<std::string> m_Events;
};

TEST_F(MazCamera, PlaysAChangeReportsItsKeysAndSettlesInTheNewState)
{
    // Full height: the eye 420 in front of the person.
    EXPECT_NEAR(EyeZ(), 420.0f, 1e-3f);

    m_Camera->SetCameraAnimation(Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR));
    AnimPlayer3D& player = m_Camera->GetPlayer();
    EXPECT_EQ(player.m_CurrentAnim, Symbol(qf::app::AC_MAZCAMERA_TRANSITION_ZOOM_HEADANDHAIR));
    EXPECT_FALSE(player.m_StateFlags & AnimPlayer3D::FLAG_REVERSE);
    Frames(5);
    EXPECT_NEAR(m_Camera->GetCurrentTransitionRatio({}), 200.0f / 800.0f, 1e-4f);
    EXPECT_LT(EyeZ(), 420.0f);
    EXPECT_GT(EyeZ(), 120.0f);
    EXPECT_TRUE(m_Events.empty());
    // The key at frame 10 falls into the frames [5, 11) of the next step.
    Frames(1, 240);
    EXPECT_EQ(m_Events, std::vector<std::string>{"camera_halfway_head"});

    Frames(30);
    EXPECT_EQ(m_Events.back(), "TRIGGER_ANIM_END");
    EXPECT_EQ(m_Camera->GetSourceState(), Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR));
    EXPECT_FALSE(m_Camera->IsTransitioning());
    EXPECT_NEAR(EyeZ(), 120.0f, 1e-3f);
}

TEST_F(MazCamera, ARequestBackMidwayReversesFromWhereTheCameraStands)
{
    m_Camera->SetCameraAnimation(Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR));
    Frames(5);
    const float midway = EyeZ();
    const int32_t time = m_Camera->GetPlayer().GetAnimTime();
    EXPECT_EQ(time, 200);

    // Less than half way: the change is turned round, from its current time.
    m_Camera->SetCameraAnimation(Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT));
    AnimPlayer3D& player = m_Camera->GetPlayer();
    EXPECT_TRUE(player.m_StateFlags & AnimPlayer3D::FLAG_REVERSE);
    EXPECT_EQ(player.GetAnimTime(), time);
    m_Camera->Update(qf::Timestep(0));
    EXPECT_NEAR(EyeZ(), midway, 1e-3f) << "no jump";
    // Playing backwards, the ratio is one less the time's share.
    Frames(1);
    EXPECT_NEAR(m_Camera->GetCurrentTransitionRatio({}), 1.0f - 160.0f / 800.0f, 1e-4f);
    Frames(10);
    EXPECT_EQ(m_Camera->GetSourceState(), Symbol(qf::app::AC_MAZCAMERA_IDLE_FULLHEIGHT));
    EXPECT_EQ(m_Camera->GetCurrentTransitionRatio({}), 1.0f);
    EXPECT_NEAR(EyeZ(), 420.0f, 1e-3f);
}

TEST_F(MazCamera, TunedFramingsReplaceTheScenesCloseAndFar)
{
    struct Saved {
        bool enabled = Tweaks::MAZ_CAMERA_TWEAK_ENABLED;
        float nearZ = Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_Z, farZ = Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_Z;
        float nearFov = Tweaks::MAZ_CAMERA_TWEAK_NEAR_FOVY, farFov = Tweaks::MAZ_CAMERA_TWEAK_FAR_FOVY;
        ~Saved()
        {
            Tweaks::MAZ_CAMERA_TWEAK_ENABLED = enabled;
            Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_Z = nearZ;
            Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_Z = farZ;
            Tweaks::MAZ_CAMERA_TWEAK_NEAR_FOVY = nearFov;
            Tweaks::MAZ_CAMERA_TWEAK_FAR_FOVY = farFov;
        }
    } saved;
    Tweaks::MAZ_CAMERA_TWEAK_ENABLED = true;
    Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_Z = 77.0f;
    Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_Z = 555.0f;
    Tweaks::MAZ_CAMERA_TWEAK_NEAR_FOVY = 30.0f;
    Tweaks::MAZ_CAMERA_TWEAK_FAR_FOVY = 0.25f;

    m_Camera->UpdateCamera();
    NodeView view = ReadNode(*m_Camera->GetCameraNode());
    EXPECT_NEAR(view.z, 555.0f, 1e-3f) << "far set away from the head";
    EXPECT_FLOAT_EQ(view.fov, 1.0f) << "a tuned view below 1 degree is raised to 1";

    m_Camera->SnapToState(Symbol(qf::app::AC_MAZCAMERA_IDLE_HEADANDHAIR));
    m_Camera->UpdateCamera();
    view = ReadNode(*m_Camera->GetCameraNode());
    EXPECT_NEAR(view.z, 77.0f, 1e-3f);
    EXPECT_FLOAT_EQ(view.fov, 30.0f);
}

} // namespace
