// The character-creation camera's changes, ratio, placement and events.
#include "worldview/ui/gamecamera/GameCameraMAZ.h"

#include "world/model/AnimPlayer3D.h"
#include "world/model/ModelManager.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <optional>
#include <string>

namespace qf::app::gamecamera {

namespace {

// Drives a camera from an animated scene: the clip moves the scene's nodes, the locators read eye,
// aim and field of view from them, and UpdateCamera turns these into the transform and projection
// of an m3g camera. State changes go through the TransitionController base, for which
// DoTransition, DoSnap and GetCurrentTransitionRatio supply the clip handling. All of them share
// one player, whose flags and time tell whether a change still runs. Update must run every frame,
// since it advances the clip, ends finished changes and then places the camera.
constexpr float kMazCameraNear = 10.0f;
constexpr float kMazCameraFar = 500.0f;
// The characters before a camera clip's channel name ("AC_").
constexpr size_t kMazAnimationPrefix = 3;

} // namespace

GameCameraMAZ::GameCameraMAZ(::m3g::Node& node, float aspect)
    : TransitionController(Symbol()), m_Camera(new ::m3g::Camera()), m_Player(new AnimPlayer3D()), m_Aspect(aspect)
{
    // The locators must be found before UpdateCamera below reads them.
    m_Locators.Locate(&node);
    // The callback holds a bare pointer to this object, so the destructor has to clear it.
    m_Player->SetTimeCallback([this](int32_t previousTime) { OnAnimTimeAdvanced(previousTime); });
    m_Player->SetNode(&node);
    UpdateCamera();
}

GameCameraMAZ::~GameCameraMAZ()
{
    // The player may outlive the camera in a scene that still holds it.
    m_Player->SetTimeCallback(nullptr);
}

void GameCameraMAZ::AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, bool reversed)
{
    TransitionController::AddTransition(from, to, animation, reversed ? kTransitionReverse : kTransitionNormal);
}

void GameCameraMAZ::SetCameraAnimation(const Symbol& state)
{
    TransitionToState(state);
}

void GameCameraMAZ::LoadAnimData3DForCameraScene(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot counts only after the last slash: "a/scene.m3g" gives "a/scene.bin", while "a.b/scene"
    // keeps its folder and gives "a.b/scene.bin".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    m_AnimData.Load((hasExtension ? path.substr(0, dot) : path) + ".bin");
}

bool GameCameraMAZ::DoTransition(const Transition& transition, bool turnBack)
{
    // The time is read before the restart below and put back after it; otherwise a change turned
    // round midway would jump to an end of the clip.
    std::optional<int32_t> time;
    if (turnBack)
        time = m_Player->GetAnimTime();
    const bool reversedRow = (transition.m_Type & kTransitionReverse) != 0;
    // Two reversals cancel out: turning back a row that already plays in reverse runs its clip
    // forwards.
    m_Player->SetReverse(turnBack != reversedRow);
    m_Player->StartAnim(transition.m_Animation, AnimPlayer3D::OPTION_RESTART);
    if (time)
        m_Player->SetAnimTime(*time);
    return true;
}

bool GameCameraMAZ::DoSnap(const Transition& transition)
{
    // A state's symbol doubles as the name of its own clip, so the row's transition animation is
    // not used here.
    const bool reversedRow = (transition.m_Type & kTransitionReverse) != 0;
    m_Player->StartAnim(reversedRow ? transition.m_From : transition.m_To,
                        AnimPlayer3D::OPTION_RESTART | AnimPlayer3D::OPTION_LOOP);
    return true;
}

float GameCameraMAZ::GetCurrentTransitionRatio(const Transition&) const
{
    if (!(m_Player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING))
        return 1.0f;
    // An empty clip counts as finished, which also keeps the division below from dividing by zero.
    const int32_t duration = m_Player->GetAnimDuration();
    if (duration <= 0)
        return 1.0f;
    const float fraction = float(m_Player->GetAnimTime()) / float(duration);
    // A reversed clip counts its time down, so at 250 of 1000 it has come 0.75 of the way, not
    // 0.25.
    return (m_Player->m_StateFlags & AnimPlayer3D::FLAG_REVERSE) ? 1.0f - fraction : fraction;
}

void GameCameraMAZ::Update(const Timestep& step)
{
    m_Player->UpdateAnim(step.GetMilliseconds(), false);
    // Differing states mean that a change is under way; a clip that stops while they are equal
    // ends nothing.
    if (m_SourceState != m_TargetState && !(m_Player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING))
        OnTransitionAnimFinished();
    // Placed last, so that the camera shows the pose of this step and not of the one before.
    UpdateCamera();
}

void GameCameraMAZ::UpdateCamera()
{
    Vectormath::Aos::Point3 eye = m_Locators.GetEye();
    Vectormath::Aos::Point3 aim = m_Locators.GetAim();
    float fov = m_Locators.GetFieldOfView(m_Aspect);
    // The tuned values replace the locators' eye, aim and field of view completely; the scene's
    // animation then no longer moves the camera.
    if (Tweaks::MAZ_CAMERA_TWEAK_ENABLED) {
        // Tuned framings, close on the head or of the whole person.
        if (m_SourceState == Symbol(AC_MAZCAMERA_IDLE_HEADANDHAIR)) {
            eye = Vectormath::Aos::Point3(Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_X, Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_Y,
                                          Tweaks::MAZ_CAMERA_TWEAK_NEAR_FROM_Z);
            aim = Vectormath::Aos::Point3(Tweaks::MAZ_CAMERA_TWEAK_NEAR_AT_X, Tweaks::MAZ_CAMERA_TWEAK_NEAR_AT_Y,
                                          Tweaks::MAZ_CAMERA_TWEAK_NEAR_AT_Z);
            fov = Tweaks::MAZ_CAMERA_TWEAK_NEAR_FOVY;
        } else {
            eye = Vectormath::Aos::Point3(Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_X, Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_Y,
                                          Tweaks::MAZ_CAMERA_TWEAK_FAR_FROM_Z);
            aim = Vectormath::Aos::Point3(Tweaks::MAZ_CAMERA_TWEAK_FAR_AT_X, Tweaks::MAZ_CAMERA_TWEAK_FAR_AT_Y,
                                          Tweaks::MAZ_CAMERA_TWEAK_FAR_AT_Z);
            fov = Tweaks::MAZ_CAMERA_TWEAK_FAR_FOVY;
        }
        // A perspective needs a positive angle, so a tuned value below 1 is raised to 1; the
        // locators' own value passes unchanged.
        if (fov < 1.0f)
            fov = 1.0f;
    }
    const float from[3] = {eye.getX(), eye.getY(), eye.getZ()};
    const float at[3] = {aim.getX(), aim.getY(), aim.getZ()};
    ::m3g::Transform transform;
    ModelManager::CreateLookAtTransform(&transform, from, at);
    m_Camera->SetTransform(&transform);
    m_Camera->SetPerspective(fov, m_Aspect, kMazCameraNear, kMazCameraFar);
}

void GameCameraMAZ::OnAnimTimeAdvanced(int32_t previousTime)
{
    if (!m_EventCallback)
        return;
    const std::string animation = m_Player->m_CurrentAnim.c_str();
    const Symbol channelName(animation.size() > kMazAnimationPrefix ? animation.substr(kMazAnimationPrefix).c_str()
                                                                    : "");
    // The end is reported before the event keys passed in the same step.
    if (m_Player->m_Time == m_Player->m_ClipEnd)
        m_EventCallback(Symbol(TRIGGER_ANIM_END));
    // A missing frame length counts as 1, so the divisions below stay valid.
    const int32_t frameLength = m_Player->m_FrameLength > 0 ? m_Player->m_FrameLength : 1;
    // Keys fire in the half-open range from first up to end. With frames of 40, a step from 70 to
    // 130 covers frames 1 and 2; frame 3 is left to the next step, which starts there, so no key
    // fires twice as time runs on.
    const int64_t first = previousTime / frameLength;
    const int64_t end = m_Player->m_Time / frameLength;
    const AnimData3D::AnimChannel& channel = m_AnimData.GetChannel(channelName);
    for (const std::shared_ptr<AnimData3D::AnimTrigger>& key : channel.m_Triggers) {
        if (key && key->m_AtFrame >= first && key->m_AtFrame < end)
            m_EventCallback(Symbol(key->m_Id.c_str()));
    }
}

} // namespace qf::app::gamecamera
