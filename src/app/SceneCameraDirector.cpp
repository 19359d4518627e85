// The game scene's camera: zoom limits, look-at and follow through the
// follow filter, profile changes, the intro's animated camera and the
// navigation gestures.
#include "app/SceneCameraDirector.h"

#include "app/SceneGame.h"

#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/Tier.h"
#include "buildmode/live/BuildMode.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/LogBuffer.h"
#include "qf/Timestep.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "qf/math/AABB.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/model/AnimData3D.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// The share of the zoom range that build mode keeps back from the closest
// zoom while the camera is not on the build profile.
constexpr float kCameraBuildZoomRaise = 0.25f;
// Two fingers closer than this turn the camera far more slowly.
constexpr float kCameraCloseFingers = 2.0f;
// Divides a pinch or twist that stays inside its dead zone. Such a movement is slowed to an
// eighth, not dropped.
constexpr float kCameraDeadZoneDamping = 8.0f;
// Takes the place of the dead-zone divisor when both apply; the two are not multiplied.
constexpr float kCameraCloseFingersDamping = 24.0f;
// Added to the floor's world height when the camera is sent to a bare x and z point.
constexpr float kCameraLookAtHeight = 32.0f;
constexpr int32_t kCameraIntroFarDistance = 50000;

float CameraFingerDistance(const GameInputPoint& a, const GameInputPoint& b)
{
    const float dx = float(a.m_X) - float(b.m_X);
    const float dy = float(a.m_Y) - float(b.m_Y);
    return std::sqrt(dx * dx + dy * dy);
}

// The direction from the first finger to the second in radians, between -pi and pi. Swapping the
// fingers turns the result by half a circle, so callers must keep the same order in both angles
// they compare.
float CameraFingerAngle(const GameInputPoint& first, const GameInputPoint& second)
{
    return std::atan2(float(second.m_Y) - float(first.m_Y), float(second.m_X) - float(first.m_X));
}

} // namespace

// The hooks are called without a test for being set, so each one used must be filled in before the
// director runs.
SceneCameraDirector::SceneCameraDirector(SceneGame& scene, Hooks hooks) : m_Scene(scene), m_Hooks(std::move(hooks)) {}

SceneCameraDirector::~SceneCameraDirector() = default;

// Asked of the scene on every call and not kept, since the scene may have no world yet. Each user
// has to allow for null.
ZebWorld* SceneCameraDirector::World() const
{
    return m_Scene.GetZebWorld();
}

bool SceneCameraDirector::IsBuildModeActive() const
{
    const BuildMode* buildMode = m_Scene.GetBuildMode();
    return buildMode && buildMode->IsActive();
}

// ---- zoom -----------------------------------------------------------------

float SceneCameraDirector::GetCameraMaxZoom() const
{
    // Large screens are decided first, so build mode has no maximum of its own there. On the
    // small-screen path build mode comes before map mode.
    if (m_Hooks.m_UsesLargeScreenZoomLevels())
        return m_Scene.IsMapMode() ? Tweaks::CAMERA_MAX_ZOOM_MAP_IPAD : Tweaks::CAMERA_MAX_ZOOM_IPAD;
    if (IsBuildModeActive())
        return Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE;
    return m_Scene.IsMapMode() ? Tweaks::CAMERA_MAX_ZOOM_MAP_IPHONE : Tweaks::CAMERA_MAX_ZOOM_IPHONE;
}

float SceneCameraDirector::GetCameraMinZoom() const
{
    const bool buildActive = IsBuildModeActive();
    float minimum = 0.0f;
    if (m_Hooks.m_UsesLargeScreenZoomLevels())
        minimum = m_Scene.IsMapMode() ? Tweaks::CAMERA_MIN_ZOOM_MAP_IPAD : Tweaks::CAMERA_MIN_ZOOM_IPAD;
    else if (buildActive)
        minimum = Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE;
    else
        minimum = m_Scene.IsMapMode() ? Tweaks::CAMERA_MIN_ZOOM_MAP_IPHONE : Tweaks::CAMERA_MIN_ZOOM_IPHONE;
    // Until the build profile is in use, a quarter of the range is cut off at the minimum end.
    // With a minimum of 0.2 and a maximum of 0.6 the result is 0.2 + 0.4 * 0.25 = 0.3. This
    // applies to large screens too.
    if (buildActive && !IsBuildProfileCurrent())
        minimum += (m_Scene.GetCameraMaxZoom() - minimum) * kCameraBuildZoomRaise;
    return minimum;
}

// Zoom is the boom's place along its spline, from 0 to 1. The answer is also 0 during a mode fade
// or without a boom, so a 0 does not prove that the camera stands at that end.
float SceneCameraDirector::GetZoom() const
{
    const gamecamera::BoomSplineController* boom = World() ? World()->GetBoomSpline().get() : nullptr;
    if (m_Hooks.m_IsGameModeFading() || !boom)
        return 0.0f;
    return boom->m_SplineTime;
}

void SceneCameraDirector::SetZoom(float zoom)
{
    gamecamera::BoomSplineController* boom = World() ? World()->GetBoomSpline().get() : nullptr;
    if (m_Hooks.m_IsGameModeFading() || !boom)
        return;
    // Limited to the spline's own range, not to the minimum and maximum zoom of the current mode.
    // A caller that needs those limits has to apply them first. During a fade the request is
    // dropped, not kept for later.
    boom->m_SplineTime = std::clamp(zoom, 0.0f, 1.0f);
}

bool SceneCameraDirector::IsBuildProfileCurrent() const
{
    // The camera's profile has to be non-null before it is compared. Otherwise a camera without a
    // profile would match a world without a build profile.
    return m_GameCamera && World() && m_GameCamera->GetProfile() &&
           m_GameCamera->GetProfile() == World()->GetBuildProfile();
}

// ---- the camera and its frustum ---------------------------------------------

void SceneCameraDirector::InitCamera()
{
    // A second call keeps the existing camera and only hands it to the world again, so a world
    // created later can be given the same one.
    if (!m_GameCamera)
        m_GameCamera = std::make_shared<gamecamera::Camera>(m_Hooks.m_CameraFilePath());
    // Every profile change made through this transition sets both members to the same length
    // first. SetProfile is given the address of this one member, so a later change writes over the
    // earlier one's timing.
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (World())
        World()->SetGameCamera(m_GameCamera);
}

// The intro's camera wins while it exists, in the same order as the frame update picks which
// camera to advance.
gamecamera::Frustum SceneCameraDirector::GetCameraFrustum() const
{
    if (m_IntroCamera)
        return m_IntroCamera->GetFrustum();
    return m_GameCamera ? m_GameCamera->GetFrustum() : gamecamera::Frustum();
}

// Hands the dolly the target it already has, so the destination stays the same.
// ResetCameraVelocity differs in that it gives up the destination and uses the present position.
void SceneCameraDirector::SnapCameraPosition()
{
    if (gamecamera::DollyController* dolly = World() ? World()->GetDolly().get() : nullptr)
        dolly->ResetTargetPosition(dolly->m_Target, true, false);
}

void SceneCameraDirector::ResetCameraVelocity()
{
    if (!World())
        return;
    // With its present position as target the dolly has no distance left to travel.
    if (gamecamera::DollyController* dolly = World()->GetDolly().get())
        dolly->ResetTargetPosition(dolly->m_Position, true, false);
    // The turn stops where it is: no step left to coast on.
    if (gamecamera::YawController* yaw = World()->GetYaw().get())
        yaw->m_PreviousRotation = yaw->m_Rotation;
}

// ---- look-at and follow -----------------------------------------------------

void SceneCameraDirector::CalcCameraDest()
{
    // Without a target or an offset controller nothing is written, and the filter keeps its last
    // target values.
    gamecamera::OffsetController* offset = World() ? World()->GetOffset().get() : nullptr;
    if (!m_CameraTarget || !offset)
        return;
    const Point3 target = m_CameraTarget->GetCameraFollowPosition();
    // The target is set again on every call, so the filter chases a moving object. The values read
    // below are the filtered ones, which may lag behind the object, and they decide both the floor
    // and the offset.
    m_FollowFilter.GetAxis(0).SetTargetValue(target.getX(), kFollowSeconds);
    m_FollowFilter.GetAxis(1).SetTargetValue(target.getY(), kFollowSeconds);
    m_FollowFilter.GetAxis(2).SetTargetValue(target.getZ(), kFollowSeconds);
    const Vector3 filtered(m_FollowFilter.GetAxis(0).GetValue(), m_FollowFilter.GetAxis(1).GetValue(),
                           m_FollowFilter.GetAxis(2).GetValue());
    World()->UpdateFloorFromPosition(filtered);
    offset->m_Offset = filtered;
}

// Null lets go of the target, any other object takes over. Letting go when there was no target
// returns early, which is why the gesture code can call this on every drag step without restarting
// the transition.
void SceneCameraDirector::SetCameraLookAt(MapObject* object)
{
    MapObject* previous = m_CameraTarget;
    m_CameraTarget = object;
    // Decided before any profile is changed below. The build profile survives only if the scene is
    // in build mode and the camera is already on that profile.
    const bool keepBuild = m_Scene.GetState() == SceneGame::kStateBuildMode && IsBuildProfileCurrent();
    if (!object) {
        if (!previous)
            return;
        m_CameraTransition.m_Elapsed = 0.0f;
        gamecamera::OffsetController* offset = World() ? World()->GetOffset().get() : nullptr;
        if (!offset)
            return;
        // The dolly takes over at the point the offset last followed, so the view goes on from
        // there and not from where the dolly stood before the follow began. On the build profile
        // the dolly is left alone.
        if (!keepBuild) {
            if (gamecamera::DollyController* dolly = World()->GetDolly().get())
                dolly->ResetTargetPosition(Point3(offset->m_Offset), true, true);
        }
        // Letting go uses its own length, separate from the one used when a target is taken.
        m_CameraTransition.m_Elapsed = kLookBackSeconds;
        m_CameraTransition.m_Duration = kLookBackSeconds;
        if (m_GameCamera)
            m_GameCamera->SetProfile(keepBuild ? World()->GetBuildProfile() : World()->GetModeProfile(),
                                     &m_CameraTransition);
        return;
    }
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (m_GameCamera && World())
        m_GameCamera->SetProfile(keepBuild ? World()->GetBuildProfile() : World()->GetFocusProfile(),
                                 &m_CameraTransition);
    const Point3 position = object->GetCameraFollowPosition();
    // The filter must be reset before CalcCameraDest reads it. Otherwise the offset would start
    // from wherever the previous target left the filter and slide across the map.
    m_FollowFilter.GetAxis(0).Reset(position.getX());
    m_FollowFilter.GetAxis(1).Reset(position.getY());
    m_FollowFilter.GetAxis(2).Reset(position.getZ());
    if (World())
        World()->UpdateFloorFromPosition(Vector3(position));
    CalcCameraDest();
}

// An open context menu blocks the whole call, so the present target stays. Otherwise the old
// target is released first, and a null object does no more than that release.
void SceneCameraDirector::SetCameraFollow(MapObject* object)
{
    if (m_Scene.IsContextMenuOpen())
        return;
    m_Hooks.m_ClearFocusObject();
    m_Scene.SetCameraLookAt(nullptr);
    m_Scene.SetCameraLookAt(object);
    if (!object)
        return;
    const Point3 position = object->GetCameraFollowPosition();
    if (World())
        World()->UpdateFloorFromPosition(Vector3(position));
    // A time of zero is given here in place of kFollowSeconds, because the camera should begin at
    // the object and not ease towards it.
    m_FollowFilter.GetAxis(0).SetTargetValue(position.getX(), 0.0f);
    m_FollowFilter.GetAxis(1).SetTargetValue(position.getY(), 0.0f);
    m_FollowFilter.GetAxis(2).SetTargetValue(position.getZ(), 0.0f);
}

void SceneCameraDirector::SetCameraLookAtPoint(float x, float z)
{
    gamecamera::DollyController* dolly = World() ? World()->GetDolly().get() : nullptr;
    if (!dolly)
        return;
    // Height comes from the floor the world currently shows, since the caller gives only x and z.
    // The followed object, if any, is not released here.
    const float y = FloorToWorldY(World()->GetCurrentFloor()) + kCameraLookAtHeight;
    dolly->ResetTargetPosition(Point3(x, y, z), false, false);
}

// Brings the camera back to the player's person: the offset is lined up with the dolly, the camera
// is focused on the person, and then it follows them. Without a save, a player or a world only the
// transition's elapsed time has been changed.
void SceneCameraDirector::SetFindMyZebCameraLookat()
{
    m_CameraTransition.m_Elapsed = 0.0f;
    const std::shared_ptr<SaveGame> save = m_Hooks.m_Save();
    ZebObject* player = save ? m_Scene.GetZeb(save->GetPlayerZeb()) : nullptr;
    if (!player || !World())
        return;
    const gamecamera::DollyController* dolly = World()->GetDolly().get();
    // The release inside SetCameraFollow reads the offset to place the dolly when there was an
    // earlier target, so the offset has to be filled before that call.
    if (gamecamera::OffsetController* offset = World()->GetOffset().get(); offset && dolly)
        offset->m_Offset = Vector3(dolly->m_Position);
    m_Scene.FocusCameraOnPosition(player->GetPos());
    // An open context menu stops only this follow. The focus above has been made by then.
    m_Scene.SetCameraFollow(player);
}

// The focus profile is set without a transition, the dolly is moved, and then the mode profile is
// set with one. The order matters: the timed change must start from the new position.
void SceneCameraDirector::FocusCameraOnPosition(const Point3& position)
{
    if (!World())
        return;
    if (m_GameCamera)
        m_GameCamera->SetProfile(World()->GetFocusProfile(), nullptr);
    if (gamecamera::DollyController* dolly = World()->GetDolly().get())
        dolly->ResetTargetPosition(position, true, true);
    m_CameraTransition.m_Elapsed = kLookAtSeconds;
    m_CameraTransition.m_Duration = kLookAtSeconds;
    if (m_GameCamera)
        m_GameCamera->SetProfile(World()->GetModeProfile(), &m_CameraTransition);
}

// False tells the caller that no intro camera exists and nothing was resumed.
bool SceneCameraDirector::ContinueIntroCamera()
{
    if (!m_IntroCamera)
        return false;
    m_IntroCamera->SetAnimSpeed(gamecamera::GameCameraAnimating::kAnimSpeedNormal);
    return true;
}

// ---- the intro's camera and the frame ---------------------------------------

void SceneCameraDirector::StartAnimatingCamera(const char* file)
{
    ::m3g::World* graph = World() ? World()->GetWorld() : nullptr;
    // The camera it replaces leaves the world's graph with it.
    if (graph && m_IntroCamera && m_IntroCamera->GetM3GCamera() &&
        m_IntroCamera->GetM3GCamera()->GetParent() == graph)
        graph->RemoveChild(m_IntroCamera->GetM3GCamera().get());
    // Assigned only after the earlier camera has been taken out of the graph, because this may
    // drop the last reference to it. A null file is passed as an empty name.
    m_IntroCamera = std::make_shared<gamecamera::GameCameraAnimating>(file ? file : "");
    const auto [width, heightPixels] = m_Hooks.m_Viewport();
    const float height = float(heightPixels);
    // The casts keep the fraction: 960 by 640 gives 1.5, where whole-number division would give 1.
    // A height of zero gives a ratio of 0 instead of a division by zero.
    m_IntroCamera->SetAspectRatio(height != 0.0f ? float(width) / height : 0.0f);
    m_IntroCamera->SetFarDistance(kCameraIntroFarDistance);
    // The world draws and projects through the intro's camera while it flies.
    if (graph) {
        // M3G expects a world's active camera to be part of that world's graph, so the camera is
        // added before it is made active.
        graph->AddChild(m_IntroCamera->GetM3GCamera().get());
        graph->SetActiveCamera(m_IntroCamera->GetM3GCamera().get());
    }
    m_IntroAnimData = m_Hooks.m_LoadIntroAnimData(m_IntroCamera->GetAnimDataPath());
}

// Fires the triggers the clip passed between two frame numbers. It is called once per update, with
// the frame before and after the step.
void SceneCameraDirector::FireIntroEvents(int32_t fromFrame, int32_t toFrame)
{
    if (!m_IntroCamera || !m_IntroAnimData)
        return;
    // A clip without a channel gets the default one, which has no triggers.
    const AnimData3D::AnimChannel& channel = m_IntroAnimData->GetChannel(m_IntroCamera->GetAnimName());
    for (const std::shared_ptr<AnimData3D::AnimTrigger>& trigger : channel.m_Triggers) {
        // The start counts and the end does not. A trigger at frame 12 stays silent for 10 to 12
        // and fires for 12 to 15, so steps that follow on from each other neither repeat nor miss
        // it. When both frames are equal nothing fires.
        if (trigger && trigger->m_AtFrame >= fromFrame && trigger->m_AtFrame < toFrame)
            m_Hooks.m_OnIntroCameraEvent(Symbol(trigger->m_Id.c_str()));
    }
}

void SceneCameraDirector::UpdateCamera(int32_t ms)
{
    const float seconds = float(ms) * 0.001f;
    // The filter moves on before CalcCameraDest reads it in the same frame. The time is in seconds
    // here, so 16 ms becomes 0.016.
    m_FollowFilter.Update(seconds);
    // A camera with nothing to drive (no target, intro or game camera, and a
    // world without boom or dolly) only has the world follow it up; that
    // frame answers here, before any of the driven frame's set-up. Each of
    // those is read again every frame, so whichever appears drives the
    // camera on the frame it appears.
    if (m_CameraTarget || m_IntroCamera || m_GameCamera) {
        UpdateDrivenCamera(ms, seconds);
        return;
    }
    ZebWorld* world = World();
    if (!world)
        return;
    if (world->GetBoomSpline() || world->GetDolly()) {
        UpdateDrivenCamera(ms, seconds);
        return;
    }
    world->UpdateCameraPos(ms);
}

// The order is follow target, controller limits, camera step, and last the world's own camera
// update. The limits set for this frame are thus in place before the camera is moved.
void SceneCameraDirector::UpdateDrivenCamera(int32_t ms, float seconds)
{
    if (m_CameraTarget)
        CalcCameraDest();
    // The world is asked once for its controllers; the intro's step below
    // may run its hooks, so it is asked again after that one (the game
    // camera's step only moves the camera).
    ZebWorld* world = World();
    if (world) {
        // The height of the boom's second point is written again every frame from the world's
        // saved value, so a change made directly to that point does not last.
        if (gamecamera::BoomSplineController* boom = world->GetBoomSpline().get())
            boom->m_Points[1].setY(world->GetSavedBoomHeight());
        if (gamecamera::DollyController* dolly = world->GetDolly().get()) {
            // The box is read every frame because it is the current one and may differ from the
            // last frame's.
            const math::AABB box = world->GetCurrentCameraBoundingBox();
            dolly->SetBounds(Point3(box.m_Min), Point3(box.m_Max));
        }
    }
    if (m_IntroCamera) {
        // At least 1, so a clip that reports a zero frame length cannot cause a division by zero.
        // With a length of 33, a step from time 100 to 134 goes from frame 3 to frame 4 and fires
        // the triggers at frame 3.
        const int32_t frameLength = std::max(1, m_IntroCamera->GetFrameLength());
        const int32_t fromFrame = m_IntroCamera->GetAnimTime() / frameLength;
        m_IntroCamera->Update(Timestep(ms));
        const int32_t toFrame = m_IntroCamera->GetAnimTime() / frameLength;
        // The clip plays in any state, but its events are passed on only for the town map intro.
        if (m_Scene.GetStateAfterLoading() == SceneGame::kStateTownmapIntro)
            FireIntroEvents(fromFrame, toFrame);
        world = World();
    } else if (m_GameCamera) {
        m_GameCamera->Update(seconds);
    }
    if (world)
        world->UpdateCameraPos(ms);
}

// ---- navigation -------------------------------------------------------------

void SceneCameraDirector::ProcessInputCameraNavigation(int32_t code, const GameInputEventArg& arg)
{
    // The intro's flight must not be disturbed by touches. Codes above the last three-finger one
    // are not navigation and are left to others.
    if (m_Scene.GetState() == SceneGame::kStateTownmapIntro || code > Scene::kInputThreeFingerDragEnd)
        return;
    switch (code) {
    case Scene::kInputPress:
        // A touch stops the automatic turning at once, even if no drag follows.
        if (gamecamera::YawController* yaw = World() ? World()->GetYaw().get() : nullptr)
            yaw->m_AutoRotate = false;
        break;
    case Scene::kInputRelease:
        // The dolly works out a new target from its velocity, so the map coasts on after the
        // finger lifts.
        if (gamecamera::DollyController* dolly = World() ? World()->GetDolly().get() : nullptr)
            dolly->CalculateTargetFromVelocity();
        break;
    case Scene::kInputDragStart:
        m_Scene.SetCameraLookAt(nullptr);
        break;
    case Scene::kInputDragUpdate: {
        // The end of a two-finger drag starts this cooldown. Without it, the finger that lifts
        // last would count as a one-finger drag and pull the map along.
        if (m_Scene.GetNavigationCooldown() > 0)
            break;
        m_Scene.SetCameraLookAt(nullptr);
        // Done before the target is read below, so the drag is measured from where the dolly is
        // and not from where it was still heading.
        ResetCameraVelocity();
        gamecamera::DollyController* dolly = World() ? World()->GetDolly().get() : nullptr;
        if (!dolly)
            break;
        const GameInputPointerTrack& track = arg.m_Tracks[0];
        // Both screen points are turned into world points, so the same finger movement covers more
        // ground when the camera is further away.
        const Point3 from = World()->CoordScreenToWorld(track.m_Points[1].m_X, track.m_Points[1].m_Y);
        const Point3 to = World()->CoordScreenToWorld(track.m_Points[2].m_X, track.m_Points[2].m_Y);
        // The camera moves against the finger so that the ground seems to stick to it. A finger
        // that moves 3 units along x takes the target 3 units back.
        const Point3 target = dolly->m_Target - (to - from);
        // The camera stops under an open menu but does not move.
        if (m_Scene.IsContextMenuOpen())
            break;
        dolly->ResetTargetPosition(target, true, false);
        break;
    }
    case Scene::kInputTwoFingerDragStart:
    case Scene::kInputThreeFingerDragStart:
        m_Scene.SetCameraLookAt(nullptr);
        ResetCameraVelocity();
        // Cleared so that a new gesture can again become a pitch, a zoom or a turn.
        m_GestureMode = kGestureNone;
        break;
    case Scene::kInputTwoFingerDragUpdate:
        NavigateTwoFingers(arg);
        break;
    case Scene::kInputTwoFingerDragEnd:
        m_GestureMode = kGestureNone;
        m_Scene.SetNavigationCooldown(kNavigationCooldownMs);
        break;
    case Scene::kInputThreeFingerDragUpdate:
        // While build mode is zoomed out, three fingers leave both the followed object and the
        // motion as they are.
        if (IsBuildModeActive() && m_Scene.GetBuildMode()->IsZoomedOut())
            break;
        m_Scene.SetCameraLookAt(nullptr);
        ResetCameraVelocity();
        break;
    case Scene::kInputThreeFingerDragEnd:
        m_GestureMode = kGestureNone;
        m_Hooks.m_PointerReset();
        break;
    default:
        break;
    }
}

// One update may pitch, or else zoom, and then tries to turn. The helpers share m_GestureMode:
// once one of them claims the gesture, the others return early until the mode is cleared.
void SceneCameraDirector::NavigateTwoFingers(const GameInputEventArg& arg)
{
    // Read before SetCameraLookAt, which may switch the camera to another profile and so change
    // the answer.
    const bool keepBuild = IsBuildProfileCurrent();
    m_Scene.SetCameraLookAt(nullptr);
    ResetCameraVelocity();
    const bool pitched = PitchByDrag(arg);
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    const float sep0 = CameraFingerDistance(first[0], second[0]);
    const float sep1 = CameraFingerDistance(first[1], second[1]);
    const float sep2 = CameraFingerDistance(first[2], second[2]);
    const float pinch = ((sep0 - sep2) + (sep2 - sep1)) * Tweaks::CAMERA_BOOM_FUDGE;
    if (keepBuild) {
        gamecamera::OffsetController* build = World() ? World()->GetBuildOffset().get() : nullptr;
        // On the build profile a pinch changes the weight of the build offset within that
        // controller's own limits. The boom's zoom is not touched.
        if (build && !pitched)
            build->m_Weight = std::clamp(build->m_Weight + pinch, build->m_MinWeight, build->m_MaxWeight);
    } else if (!pitched) {
        ZoomByPinch(pinch);
    }
    // Needs no test of `pitched`, since a pitch has already claimed the gesture and RotateByTwist
    // returns by itself.
    RotateByTwist(arg);
}

// True means this update was used for pitching, and the caller then skips the zoom. False covers
// both a missing controller and fingers that do not move together.
bool SceneCameraDirector::PitchByDrag(const GameInputEventArg& arg)
{
    gamecamera::PitchController* pitch = World() ? World()->GetPitch().get() : nullptr;
    if (!pitch || (m_GestureMode != kGestureNone && m_GestureMode != kGesturePitching) ||
        World()->IsDebugCameraStateToggled())
        return false;
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    const float dy1 = float(first[2].m_Y) - float(first[1].m_Y);
    const float dy2 = float(second[2].m_Y) - float(second[1].m_Y);
    // Both fingers must move up or both down. A finger that stays level gives 0, matches neither
    // case and leaves the gesture to zoom or turn.
    const bool together = (dy1 > 0.0f && dy2 > 0.0f) || (dy1 < 0.0f && dy2 < 0.0f);
    if (!together || m_CameraMode != kCamModeRemoveFingers)
        return false;
    m_GestureMode = kGesturePitching;
    // The mean of the two movements drives the pitch: steps of 4 and 6 give 5, which is then
    // scaled by the tweak and 180 and kept between the controller's limits.
    pitch->m_Pitch = std::clamp(pitch->m_Pitch + (dy1 + dy2) * 0.5f * Tweaks::CAMERA_PITCH_FUDGE * 180.0f,
                                pitch->m_Min, pitch->m_Max);
    return true;
}

// The pinch is added to the boom's spline time, then limited first to the spline's range and then
// to the zoom range of the current mode.
void SceneCameraDirector::ZoomByPinch(float pinch)
{
    gamecamera::BoomSplineController* boom = World() ? World()->GetBoomSpline().get() : nullptr;
    if (!boom || World()->IsDebugCameraStateToggled() ||
        (m_GestureMode != kGestureNone && m_GestureMode != kGestureZooming) || m_CameraMode == kCamModeZoomSlider ||
        (IsBuildModeActive() && m_Hooks.m_IsBuildCategoryZoomOutOnly()))
        return;
    float divisor = 1.0f;
    // The tweak is in thousandths: a value of 5 means 0.005. A pinch of 0.004 then moves the zoom
    // by only 0.0005 and does not claim the gesture, so it can still turn into a twist.
    if (std::fabs(pinch) < Tweaks::CAMERA_ZOOM_DEADZONE * 0.001f)
        divisor = kCameraDeadZoneDamping;
    else if (m_CameraMode == kCamModeRemoveFingers)
        m_GestureMode = kGestureZooming;
    const float zoom = std::clamp(boom->m_SplineTime + pinch / divisor, 0.0f, 1.0f);
    const float minimum = m_Scene.GetCameraMinZoom();
    const float maximum = m_Scene.GetCameraMaxZoom();
    const float before = boom->m_SplineTime;
    // The minimum is tested first and wins if the two limits ever cross. std::clamp must not be
    // used here unless minimum <= maximum is certain, as its result is undefined otherwise.
    boom->m_SplineTime = zoom < minimum ? minimum : std::min(zoom, maximum);
    // Logged only on a real change, so a pinch held against a limit does not fill the log.
    if (boom->m_SplineTime != before)
        log::info.GetStream() << "SceneGame: camera zoom " << boom->m_SplineTime << " within [" << minimum << ", "
                              << maximum << "]\n";
}

void SceneCameraDirector::RotateByTwist(const GameInputEventArg& arg)
{
    gamecamera::YawController* yaw = World() ? World()->GetYaw().get() : nullptr;
    if (!yaw || World()->IsDebugCameraStateToggled() ||
        (m_GestureMode != kGestureNone && m_GestureMode != kGestureRotating))
        return;
    const auto& first = arg.m_Tracks[0].m_Points;
    const auto& second = arg.m_Tracks[1].m_Points;
    // The change of the line between the fingers from point 1 to point 2, in radians. Sliding both
    // fingers the same way leaves the line as it was and gives 0.
    const float turn = CameraFingerAngle(first[2], second[2]) - CameraFingerAngle(first[1], second[1]);
    float divisor = 1.0f;
    // The same scheme as in ZoomByPinch, but with the tweak in hundredths. A turn outside the dead
    // zone claims the gesture only in the mode tested here.
    if (std::fabs(turn) < Tweaks::CAMERA_ROTATE_DEADZONE * 0.01f)
        divisor = kCameraDeadZoneDamping;
    else if (m_CameraMode == kCamModeRemoveFingers)
        m_GestureMode = kGestureRotating;
    // Fingers this close make the angle jump for tiny movements. The test comes last so that it
    // overrides the divisor chosen above: a turn of 0.24 becomes 0.01.
    if (CameraFingerDistance(first[2], second[2]) < kCameraCloseFingers)
        divisor = kCameraCloseFingersDamping;
    yaw->IncrementYaw(turn / divisor, false);
}

// ---- the scene's own answers to the director's hooks -------------------------

gamecamera::Frustum SceneGame::GetCameraFrustum() const
{
    return m_Camera.GetCameraFrustum();
}

bool SceneGame::IsPointInCameraFrustum(const Point3& point) const
{
    return GetCameraFrustum().TestPoint(point, 0.0f);
}

bool SceneGame::UsesLargeScreenZoomLevels() const
{
    Application* application = Application::Get();
    // Without an application the answer is false, which selects the small-screen limits.
    return application && application->GetTier().UseIPadZoomLevels();
}

bool SceneGame::IsGameModeFading() const
{
    const GameLayer* layer = GameLayer::GetInstance();
    // The mode being left and the one being entered are joined before the test, so a fade flag on
    // either side is enough. Outside a mode change the flag alone does not count.
    return layer && layer->IsChangingGameMode() &&
           ((layer->GetGameMode() | layer->GetTargetGameMode()) & GameLayer::GAME_MODE_FADE) != 0;
}

std::string SceneGame::GetNextZoomMapID() const
{
    // An empty string stands for no engine, so callers need no test of their own for one.
    return GetEngine() ? GetEngine()->GetNextZoomMapID() : std::string();
}

int32_t SceneGame::GetGameLayerWidth() const
{
    // Zero when there is no engine. Code that divides by a layer size has to allow for that, as it
    // does for the height below.
    return GetEngine() ? int32_t(GetEngine()->GetWidth()) : 0;
}

int32_t SceneGame::GetGameLayerHeight() const
{
    return GetEngine() ? int32_t(GetEngine()->GetHeight()) : 0;
}

std::shared_ptr<AnimData3D> SceneGame::LoadIntroAnimData(const std::string& path)
{
    return AnimData3D::GetAnimData3D(path);
}

} // namespace qf::app
